/*
 * Runs the FILE menu's exports from the menu choice to the written WAV and the status message.
 * runMenuResult passes an export step to withJamExportFolder, which finds or asks for the jam's
 * name, opens the folder and hands it on. The steps then let the engine write the audio, either to
 * a file the player chooses or, for Practice, to a free name. Because menus, dialogs and choosers
 * return later, conditions are tested again when their results arrive. Paths that may leave a new
 * folder unused finish with discardEmptyExportFolder.
 */
#include "jam/JamExports.h"
#include "app/AlertLayout.h"
#include "audio/Transport.h"
#include "sources/JamLoopFile.h"
#include "sources/RiffRecorder.h"
#include "ui/DialogHelpers.h"
#include "ui/DialogHost.h"

const juce::Colour JamExports::successColour { 0xff39b3e6 };
const juce::Colour JamExports::failureColour { 0xffe25555 };

JamExports::JamExports (juce::Component& owner, RiffRecorder& jam, Transport& t, juce::File exportsRoot)
    : view (owner), engine (jam), transport (t), exportFolder (std::move (exportsRoot)),
      dialogs (std::make_unique<DialogHost> (owner))
{
    chooseSaveFile = [this] (const juce::String& title, const juce::File& proposal,
                             std::function<void (const juce::File&)> chosen)
    {
        // The chooser is a member because JUCE needs the FileChooser to stay alive until its
        // callback has run; a local would be gone when launchAsync returns.
        chooser = std::make_unique<juce::FileChooser> (title, proposal, "*.wav");
        chooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                                  | juce::FileBrowserComponent::warnAboutOverwriting,
                              [open = dialogs->openness(), chosen = std::move (chosen)] (const juce::FileChooser& fc)
                              {
                                  // Asked before chosen runs, as the callbacks passed in capture
                                  // this and may come back after the view has closed its dialogs.
                                  if (open() && chosen != nullptr)
                                      chosen (fc.getResult());
                              });
    };
}

JamExports::~JamExports()
{
    // Closing the dialogs first makes late menu and chooser results stop at their open() test.
    dialogs->close();
}

void JamExports::status (const juce::String& text, juce::Colour colour)
{
    if (showStatus != nullptr)
        showStatus (text, colour);
}

//==============================================================================
bool JamExports::canExportLoops() const
{
    // No export starts during a capture; otherwise one loop in either part is enough.
    return ! capturing() && (engine.partHasLoop (0) || engine.partHasLoop (1));
}

bool JamExports::canExportMix() const
{
    return ! capturing() && engine.hasSomethingToPlay();
}

void JamExports::showFileMenu (juce::Component& fileButton)
{
    juce::PopupMenu menu;
    menu.addItem (exportLoopsId, "Export loops...", canExportLoops());
    menu.addItem (exportMixId, "Export mix...", canExportMix());

    if (sendToPractice != nullptr)
        menu.addItem (sendToPracticeId, "Send mix to Practice", canExportMix());

    menu.addSeparator();
    // Clearing needs the same state as exporting loops: at least one loop and no capture running.
    menu.addItem (clearAllId, "Clear all loops...", canExportLoops());

    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&fileButton),
                        [open = dialogs->openness(), this] (int id)
                        {
                            if (open())
                                runMenuResult (id);
                        });
}

void JamExports::runMenuResult (int id)
{
    switch (id)
    {
        case exportLoopsId:
            // Tested again although the item was enabled, since a capture may have begun while the
            // menu was open.
            if (canExportLoops())
                withJamExportFolder ([this] (const juce::File& folder) { exportLoops (folder); });
            break;

        case exportMixId:
            if (canExportMix())
                withJamExportFolder ([this] (const juce::File& folder) { exportMix (folder); });
            break;

        case sendToPracticeId:
            if (canExportMix() && sendToPractice != nullptr)
                withJamExportFolder ([this] (const juce::File& folder) { sendMixToPractice (folder); });
            break;

        case clearAllId:
            if (canExportLoops() && clearAllLoops != nullptr)
                clearAllLoops();
            break;

        default:
            break;
    }
}

//==============================================================================
void JamExports::withJamExportFolder (std::function<void (const juce::File&)> then)
{
    // The name comes from the saved jam, then from the last folder opened for an unsaved jam, and
    // only then from the player. A second export of an unsaved jam therefore does not ask again
    // until resetJamName.
    auto name = getSavedJamName != nullptr ? getSavedJamName() : juce::String();

    if (name.isEmpty())
        name = exportFolder.getJamName();

    if (name.isNotEmpty())
    {
        openFolderNamed (name, std::move (then));
        return;
    }

    auto* alert = new juce::AlertWindow ("Name this jam", "WAV files will be saved in a folder with this name.",
                                         juce::MessageBoxIconType::NoIcon, &view);
    alert->addTextEditor ("name", {}, "Jam name");
    alert->addButton ("Continue", 1, juce::KeyPress (juce::KeyPress::returnKey));
    alert->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    layoutDialogFields (*alert, 360);

    dialogs->runModal (alert, [this, then = std::move (then)] (int result, juce::AlertWindow* shown)
    {
        // Cancel or Escape gives 0 and ends here, before any folder has been created.
        if (result == 1 && shown != nullptr)
            openFolderNamed (shown->getTextEditorContents ("name"), then);
    });

    // JUCE gives keyboard focus only to a component that is showing, so this comes after runModal.
    if (auto* editor = alert->getTextEditor ("name"))
        editor->grabKeyboardFocus();
}

void JamExports::openFolderNamed (const juce::String& name, std::function<void (const juce::File&)> then)
{
    juce::String error;
    const auto folder = exportFolder.open (name, error);

    // An error is reported, but a name that cleans to nothing returns an empty File without one,
    // and the export ends quietly.
    if (error.isNotEmpty())
    {
        showOkAlert (juce::MessageBoxIconType::WarningIcon, "Save failed", error, &view, nullptr);
        return;
    }

    if (folder != juce::File() && then != nullptr)
        then (folder);
}

void JamExports::exportLoops (const juce::File& folder)
{
    const auto hasA = engine.partHasLoop (0), hasB = engine.partHasLoop (1);

    if (! hasA && ! hasB)
        return;

    // With a loop in just one part there is nothing to ask, so that part goes straight to its save
    // chooser.
    if (hasA != hasB)
    {
        exportLoop (folder, hasA ? 0 : 1, nullptr);
        return;
    }

    auto* alert = new juce::AlertWindow ("Export loops", "Export which loop?", juce::MessageBoxIconType::NoIcon, &view);
    alert->addButton ("A", 1);
    alert->addButton ("B", 2);
    alert->addButton ("Both", 3);
    alert->addButton ("Cancel", 0);
    layoutAlertWindow (*alert);

    dialogs->runModal (alert, [this, folder] (int result, juce::AlertWindow*)
    {
        // Button results are one above the part numbers: 1 is part 0 (A) and 2 is part 1 (B).
        if (result == 1 || result == 2)
            exportLoop (folder, result - 1, nullptr);
        else if (result == 3)
            exportLoop (folder, 0, [this, folder] { exportLoop (folder, 1, nullptr); });
        else
            discardEmptyExportFolder (folder);
    });
}

// Asks where to save one part's loop, writes it and then runs the following step. The folder must
// already be open, as the proposed file lies inside it.
void JamExports::exportLoop (const juce::File& folder, int part, std::function<void()> then)
{
    const auto label = getPartLabel != nullptr ? getPartLabel (part) : juce::String (part == 0 ? "Loop A" : "Loop B");
    const auto proposal = JamExportFolder::loopFile (folder, label);

    chooseSaveFile (part == 0 ? "Export loop A" : "Export loop B", proposal,
                    [this, folder, part, then = std::move (then)] (const juce::File& file)
    {
        // The file is empty when the chooser was cancelled, and a capture may have started while
        // it was open.
        if (file != juce::File() && ! capturing())
        {
            if (engine.savePartWav (part, file, false))
            {
                // The status names the file with its WAV extension, which the player may not have
                // typed.
                const auto written = JamLoopFile::withWavExtension (file);
                status ("Exported  " + written.getFileName(), successColour);

                if (refreshControls != nullptr)
                    refreshControls();

                if (refreshSidebar != nullptr)
                    refreshSidebar();
            }
            else
            {
                // Told, unlike a silent failure: the player would take the loop for saved.
                status ("Loop export failed  " + file.getFileName(), failureColour);
            }
        }

        // The next step runs even if this loop was cancelled or failed, so "Both" still offers B.
        // The empty-folder check is then left to the last step, since the next export still needs
        // the folder.
        if (then != nullptr && ! capturing())
            then();
        else
            discardEmptyExportFolder (folder);
    });
}

bool JamExports::bounceMix (const juce::File& file)
{
    // The mix uses the transport's tempo and time signature at this moment; during a capture the
    // engine is not called at all.
    return ! capturing() && engine.exportMix (file, transport.getBpm(), transport.getNumerator(), transport.getDenominator());
}

void JamExports::exportMix (const juce::File& folder)
{
    chooseSaveFile ("Export mix", JamExportFolder::mixFile (folder), [this, folder] (const juce::File& chosen)
    {
        if (capturing() || chosen == juce::File())
        {
            discardEmptyExportFolder (folder);
            return;
        }

        // Set before the bounce, so the file written and the name in the status are the same.
        const auto file = chosen.withFileExtension (".wav");
        const auto done = bounceMix (file);
        status (done ? "Exported mix  " + file.getFileName() : juce::String ("Mix export failed"),
                done ? successColour : failureColour);
        // Needed after success too: the player may have saved somewhere else, leaving the new
        // folder empty.
        discardEmptyExportFolder (folder);

        if (done && refreshSidebar != nullptr)
            refreshSidebar();
    });
}

void JamExports::sendMixToPractice (const juce::File& folder)
{
    // No chooser is shown here, so a free name is picked and earlier practice mixes are not
    // overwritten.
    const auto file = JamExportFolder::practiceFile (folder);

    if (! bounceMix (file))
    {
        status ("Mix export failed", failureColour);
        discardEmptyExportFolder (folder);
        return;
    }

    const auto preset = currentPresetName != nullptr ? currentPresetName() : juce::String();
    // The WAV is already written at this point. If Practice refuses it or the hook is unset, the
    // file stays and the status says so, and the sidebar is refreshed either way.
    const auto added = sendToPractice != nullptr && sendToPractice (file, folder.getFileName(), preset);
    status ((added ? "Added to Practice  " : "Mix saved, but Practice could not add it  ") + file.getFileName(),
            added ? successColour : failureColour);

    if (refreshSidebar != nullptr)
        refreshSidebar();
}
