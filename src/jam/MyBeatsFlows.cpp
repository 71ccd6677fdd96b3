/*
 * Takes beats from a file into My Beats and from there onto a part, with dialogs that answer
 * later. An import parses the file and passes the beat to saveBeatToMyBeats, which asks for a
 * plain confirmation or, for a duplicate, a new name; a refused name starts that offer again. The
 * save, rename and delete answers compare the profile folder with the one they were opened for
 * before touching the store. beatOfferOpen keeps save offers to one at a time.
 */
#include "jam/MyBeatsFlows.h"
#include "app/AlertLayout.h"
#include "app/ProfileStore.h"
#include "audio/Transport.h"
#include "jam/MyBeatsStore.h"
#include "sources/RiffRecorder.h"
#include "ui/DialogHelpers.h"
#include "ui/DialogHost.h"

const char* const MyBeatsFlows::savedMessage = "Saved to My Beats - choose it from a part's drum picker";

MyBeatsFlows::MyBeatsFlows (juce::Component& owner, RiffRecorder& jam, Transport& t)
    : view (owner), engine (jam), transport (t), dialogs (std::make_unique<DialogHost> (owner))
{
}

MyBeatsFlows::~MyBeatsFlows()
{
    // Closed in the destructor's body, while the members that the dialogs' answers use still
    // exist.
    dialogs->close();
}

juce::File MyBeatsFlows::profile() const
{
    return getProfileFolder != nullptr ? getProfileFolder() : ProfileStore::getActiveProfileFolder();
}

// Worked out on each call, so it follows a change of the active profile.
juce::File MyBeatsFlows::beatsFolder() const
{
    return MyBeatsStore::folderIn (profile());
}

void MyBeatsFlows::status (const juce::String& text)
{
    if (showStatus != nullptr)
        showStatus (text);
}

// An empty text means success, which lets callers pass a store result straight in.
void MyBeatsFlows::warn (const juce::String& error)
{
    if (error.isNotEmpty())
        dialogs->showOk (juce::MessageBoxIconType::WarningIcon, "My Beats", error);
}

bool MyBeatsFlows::isDuplicate (const BeatProject& beat) const
{
    const auto folder = beatsFolder();
    // A beat counts as a duplicate by title or by identity. find returns an unused path when
    // nothing matches, hence the test that the file exists.
    return MyBeatsStore::hasTitle (folder, beat.title) || MyBeatsStore::find (folder, beat).existsAsFile();
}

//==============================================================================
void MyBeatsFlows::importBeatFile()
{
    // Kept in a member because launchAsync returns at once and the chooser must live until the
    // answer.
    chooser = std::make_unique<juce::FileChooser> ("Import beat to My Beats",
                                                   juce::File::getSpecialLocation (juce::File::userHomeDirectory),
                                                   "*.tonmarr.json;*.json");
    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                          [this, open = dialogs->openness(), captured = profile()] (const juce::FileChooser& fc)
                          {
                              // open() comes first, since profile() goes through this object. A
                              // cancelled chooser gives an empty file, which fails the last test.
                              if (open() && profile() == captured && fc.getResult().existsAsFile())
                                  importBeatFrom (fc.getResult());
                          });
}

void MyBeatsFlows::importBeatFrom (const juce::File& file)
{
    // Checked before loading, so an oversized file is never read into memory.
    if (file.getSize() > MyBeatsStore::maxFileBytes)
    {
        status ("Beat file exceeds 64 KB.");
        return;
    }

    BeatProject beat;
    juce::MemoryBlock bytes;
    // The size is tested again on the loaded bytes because the file may have grown since. A failed
    // read gives the same message as an invalid beat.
    const auto error = file.loadFileAsData (bytes) && (juce::int64) bytes.getSize() <= MyBeatsStore::maxFileBytes
                           ? readBeatProject (bytes.toString(), beat)
                           : juce::String (invalidBeatMessage);

    if (error.isNotEmpty())
        status (error);
    else
        saveBeatToMyBeats (beat);
}

void MyBeatsFlows::saveBeatToMyBeats (const BeatProject& beat)
{
    // A second offer is dropped without a message; it is not queued.
    if (beatOfferOpen)
        return;

    beatOfferOpen = true;
    // The profile at the time of asking. If it differs when the answer comes, nothing is saved, so
    // the beat cannot land in another profile's folder.
    const auto captured = profile();

    if (isDuplicate (beat))
    {
        auto* alert = new juce::AlertWindow ("Rename imported beat",
                                             "A matching beat already exists in My Beats. Give the imported beat a "
                                             "different name to save a separate copy.",
                                             juce::MessageBoxIconType::QuestionIcon, &view);
        alert->addTextEditor ("name", beat.title, "New beat name");
        alert->addButton ("Save", 1, juce::KeyPress (juce::KeyPress::returnKey));
        alert->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
        layoutDialogFields (*alert, 420);

        // The flag is cleared even when the view has gone meanwhile.
        dialogs->runModal (alert, [this, beat, captured] (int result, juce::AlertWindow* shown)
        {
            // Cleared on Cancel as well, otherwise later offers would be ignored.
            beatOfferOpen = false;

            if (result == 1 && shown != nullptr && profile() == captured)
                saveRenamedCopy (beat, shown->getTextEditorContents ("name"));
        });
        return;
    }

    showConfirmation (juce::MessageBoxIconType::QuestionIcon, "Save to My Beats",
                      "Save " + beat.title + " to My Beats? Choose it later from either part's drum picker.", &view,
                      [this, open = dialogs->openness(), beat, captured] (int result)
                      {
                          // Returns before any member is touched, the flag included.
                          if (! open())
                              return;

                          // Has to come before the repeated offer below, which would return at
                          // once while the flag is set.
                          beatOfferOpen = false;

                          if (result != 1 || profile() != captured)
                              return;

                          // The store may have gained a matching beat while the question was open.
                          // Asking again then leads to the rename dialog.
                          if (isDuplicate (beat))
                          {
                              saveBeatToMyBeats (beat);
                              return;
                          }

                          const auto error = MyBeatsStore::save (beatsFolder(), beat, false);
                          status (error.isEmpty() ? juce::String (savedMessage) : error);
                      });
}

void MyBeatsFlows::saveRenamedCopy (const BeatProject& beat, const juce::String& typed)
{
    // Trimmed before the checks, so a name of spaces alone counts as empty.
    const auto name = typed.trim();

    if (! MyBeatsStore::isValidName (name) || MyBeatsStore::hasTitle (beatsFolder(), name))
    {
        status ("Choose a different, non-empty beat name (up to 160 characters).");
        // Starts over from the original beat: the duplicate check runs again, and a rename dialog
        // shows the old title, not the refused text.
        dialogs->post ([this, beat] { saveBeatToMyBeats (beat); });
        return;
    }

    BeatProject copy;
    // The copy gets a new identity. With the old one, save without overwriting would refuse it
    // whenever that identity is already stored.
    auto error = MyBeatsStore::retitled (beat, name, true, copy);

    if (error.isEmpty())
        error = MyBeatsStore::save (beatsFolder(), copy, false);

    status (error.isEmpty() ? juce::String (savedMessage) : error);
}

//==============================================================================
void MyBeatsFlows::useBeat (int part, const BeatProject& beat)
{
    // Ignored without a message while the view is disabled or a capture is running.
    if (! view.isEnabled() || (isCapturing != nullptr && isCapturing()))
        return;

    if (transport.getNumerator() != 4 || transport.getDenominator() != 4 || engine.isLooperMode())
    {
        status ("Choose SONG mode and 4/4 before using this beat.");
        return;
    }

    // On an error the method ends here, so the drum switch and the kit are left as they were.
    const auto error = engine.setPartBeat (part, beat.json);

    if (error.isNotEmpty())
    {
        status (error);
        return;
    }

    // Switched on only once the part has accepted the beat.
    engine.setPartDrums (part, true);

    // A JSON beat plays on the sample kits; the synthesised kit becomes the first of them.
    if (engine.getDrumKit() <= 0)
    {
        // A kit number above 0 is kept; 0 or less becomes 2, and only that change marks the loops
        // unsaved here.
        engine.setDrumKit (2);
        engine.markLoopsUnsaved();
    }

    // Comes after the engine calls, so the controls are refreshed from the new state.
    if (refreshControls != nullptr)
        refreshControls();

    status ("Using " + beat.title + " - save the Jam to keep its own copy");
}

//==============================================================================
void MyBeatsFlows::showRenameBeatDialog (const BeatProject& beat, const juce::File& profileFolder)
{
    auto* alert = new juce::AlertWindow ("Rename beat", "Saved Jams keep their own copy.", juce::MessageBoxIconType::NoIcon, &view);
    alert->addTextEditor ("name", beat.title, "Beat name");
    alert->addButton ("Rename", 1);
    alert->addButton ("Cancel", 0);
    layoutDialogFields (*alert, 420);

    dialogs->runModal (alert, [this, beat, profileFolder] (int result, juce::AlertWindow* shown)
    {
        // Compares with the folder the caller passed in, not one noted when the dialog opened. The
        // typed name goes on unchecked, as rename trims and validates it; a refusal shows as a
        // warning and success shows nothing.
        if (result == 1 && shown != nullptr && profile() == profileFolder)
            warn (MyBeatsStore::rename (MyBeatsStore::folderIn (profileFolder), beat, shown->getTextEditorContents ("name")));
    });
}

void MyBeatsFlows::confirmDeleteBeat (const BeatProject& beat, const juce::File& profileFolder)
{
    dialogs->confirm (juce::MessageBoxIconType::QuestionIcon, "Delete beat",
                      "Delete " + beat.title + " from My Beats? Saved Jams keep their own copy.",
                      [this, beat, profileFolder] (int result)
                      {
                          // A beat that has already gone counts as deleted, so it brings no
                          // warning.
                          if (result == 1 && profile() == profileFolder)
                              warn (MyBeatsStore::remove (MyBeatsStore::folderIn (profileFolder), beat));
                      });
}
