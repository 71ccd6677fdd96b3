// The Settings panel's file actions, checked through the files: backup and
// restore of the profile (a zip that is no backup changes nothing), changing
// and moving the media folder with storage.xml written and the originals
// removed, a move that fails leaving the old folder in use and the new one
// as it was, the media-folder label, and the problem report. The process
// runs with a private home.

#include "app/MediaFolderMover.h"
#include "app/MediaWriteHold.h"
#include "app/ProfileBackups.h"
#include "app/ProfileStore.h"
#include "app/StorageXml.h"
#include "jam/JamAutosave.h"
#include "sources/RiffRecorder.h"
#include "settings/SettingsComponent.h"
#include "settings/SettingsInspector.h"
#include "settings/UserGuide.h"
#include "support/BareDisplay.h"
#include "support/StubOpeners.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace testsupport;

namespace
{
    // Index 0 is the front-most modal component. The cast gives null when nothing is modal, or
    // when something other than an alert is, so the result has to be tested before use.
    juce::AlertWindow* topAlert()
    {
        return dynamic_cast<juce::AlertWindow*> (juce::ModalComponentManager::getInstance()->getModalComponent (0));
    }

    juce::StringArray buttonTexts (juce::AlertWindow& alert)
    {
        juce::StringArray texts;
        for (auto* child : alert.getChildren())
            if (auto* button = dynamic_cast<juce::Button*> (child))
                texts.add (button->getButtonText());
        return texts;
    }

    // The alert's description begins with its title and ". ", so the message is what follows.
    // Without that prefix the result is empty.
    juce::String messageOf (const juce::AlertWindow& alert)
    {
        return alert.getDescription().fromFirstOccurrenceOf (alert.getName() + ". ", false, false);
    }

    // Clicks the alert's button of that text and waits for the alert to go.
    void press (juce::AlertWindow& alert, const juce::String& text)
    {
        // Closing the alert deletes it and turns this pointer null, so the caller must not use its
        // reference after press returns. With no button of that text the wait runs out after 5 s
        // and fails.
        juce::Component::SafePointer<juce::Component> gone (&alert);

        for (auto* child : alert.getChildren())
            if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getButtonText() == text)
                button->triggerClick();

        ASSERT_TRUE (pumpUntil ([&] { return gone == nullptr; }, 5000)) << text;
    }

    juce::File storageFile()   { return ProfileStore::getDataRoot().getChildFile ("storage.xml"); }

    // The panel is a member, so it is built before SetUp runs. The profile, the data root and the
    // default media folder are shared by the tests, and a folder setting or media left in them
    // would change the next one.
    class SettingsFileActionsGui : public testing::Test
    {
    protected:
        static void SetUpTestSuite() { prepareBareDisplay(); }

        void SetUp() override
        {
            // Without storage.xml the default media folder is in use. The presets file gives a
            // backup something to hold.
            storageFile().deleteFile();
            profile().getChildFile ("presets.xml").replaceWithText ("<PRESETS version=\"1\"/>");
        }

        void TearDown() override
        {
            // A test that stopped early may leave its alert up, and that would be the top one in
            // the next test. Where the alert offers a choice, the last button is Cancel or Close.
            while (auto* alert = topAlert())
                press (*alert, buttonTexts (*alert)[buttonTexts (*alert).size() - 1]);

            storageFile().deleteFile();
        }

        static juce::File profile()   { return ProfileStore::getActiveProfileFolder(); }

        // Runs a media move to the root through its confirmation and waits for its status.
        juce::String moveTo (const juce::File& newRoot, const juce::String& expectedTitle)
        {
            // Taken before the move, as the wait below ends when the status differs from it. A
            // move that ends with the text already shown would wait the full 30 s.
            const auto before = panel.getStatusText();
            panel.confirmMediaFolderChange (newRoot);
            auto* alert = topAlert();

            if (alert == nullptr)
                return "no confirmation";

            EXPECT_EQ (alert->getName(), expectedTitle);
            // The button is the title's first word: "Move Files" is confirmed with "Move", "Change
            // Folder" with "Change". press waits for the alert alone; the move may still be
            // running after it.
            press (*alert, expectedTitle.upToFirstOccurrenceOf (" ", false, false));
            pumpUntil ([&] { return panel.getStatusText() != before; }, 30000);
            return panel.getStatusText();
        }

        // The inspector is built from the panel, so the panel has to be declared first.
        SettingsComponent panel;
        SettingsComponentInspector in { panel };
    };
}

TEST_F (SettingsFileActionsGui, BackupAndRestoreBringTheProfileBack)
{
    int saves = 0, reloads = 0;
    panel.onSaveAll = [&saves] { ++saves; };
    panel.onProfileRestored = [&reloads] { ++reloads; };

    const auto presets = profile().getChildFile ("presets.xml");
    // The note tells the versions apart: the zip holds "backed up", the profile then gets "changed
    // since", and the restore has to bring the first one back.
    presets.replaceWithText ("<PRESETS version=\"1\" note=\"backed up\"/>");
    TempFolder temp;
    const auto zip = temp / "profile.zip";
    panel.backupTo (zip);
    EXPECT_EQ (panel.getStatusText(), "Backup saved");
    EXPECT_FALSE (panel.isStatusError());
    ASSERT_TRUE (zip.existsAsFile());

    presets.replaceWithText ("<PRESETS version=\"1\" note=\"changed since\"/>");
    panel.confirmRestore (zip);
    auto* alert = topAlert();
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (alert->getName(), "Restore Default profile");
    EXPECT_EQ (buttonTexts (*alert), juce::StringArray ({ "Restore", "Cancel" }));
    press (*alert, "Restore");

    EXPECT_EQ (panel.getStatusText(), "Restored into Default");
    EXPECT_EQ (saves, 1);
    EXPECT_EQ (reloads, 1);
    EXPECT_TRUE (profile().getChildFile ("presets.xml").loadFileAsString().contains ("backed up"));

    // The settings replaced went into a safety backup first.
    EXPECT_GE (ProfileBackups::getBackupsFolder().findChildFiles (juce::File::findFiles, false, "Tonmarr-Default-before-restore-*.zip").size(), 1);

    // A backup that cannot be written says why, in red.
    const auto blocker = temp / "not a folder";
    blocker.replaceWithText ("x");
    // The target's parent is a plain file, so the zip cannot be created. The wording of the reason
    // is left open.
    panel.backupTo (blocker.getChildFile ("profile.zip"));
    EXPECT_TRUE (panel.isStatusError());
    EXPECT_NE (panel.getStatusText(), "Backup saved");
    EXPECT_NE (panel.getStatusText(), "");
}

TEST_F (SettingsFileActionsGui, ARestoreOfAZipThatIsNoBackupChangesNothing)
{
    const auto presets = profile().getChildFile ("presets.xml");
    presets.replaceWithText ("<PRESETS version=\"1\" note=\"keep me\"/>");
    TempFolder temp;
    const auto zip = temp / "holiday.zip";
    // A valid zip with one foreign entry, so it is refused for what it holds and not because it
    // can't be read.
    juce::ZipFile::Builder builder;
    const auto photo = temp / "photo.jpg";
    photo.replaceWithText ("not a profile");
    builder.addFile (photo, 0, "photo.jpg");
    juce::FileOutputStream out (zip);
    ASSERT_TRUE (builder.writeToStream (out, nullptr));
    // The stream is still open when the restore reads the file, so its buffer has to be written
    // out by now.
    out.flush();

    int reloads = 0;
    panel.onProfileRestored = [&reloads] { ++reloads; };
    panel.restoreFrom (zip);
    EXPECT_EQ (panel.getStatusText(), "That zip does not contain Tonmarr settings.");
    EXPECT_TRUE (panel.isStatusError());
    EXPECT_EQ (reloads, 0);
    EXPECT_TRUE (presets.loadFileAsString().contains ("keep me"));

    panel.restoreFrom (temp / "gone.zip");
    EXPECT_EQ (panel.getStatusText(), "Backup file not found.");
}

TEST_F (SettingsFileActionsGui, ChangingAndMovingTheMediaFolderWritesStorageAndMovesTheFiles)
{
    TempFolder temp;
    const auto defaultRoot = ProfileStore::getDefaultMediaFolder();
    const auto newRoot = temp / "Elsewhere";
    juce::Array<std::pair<juce::File, juce::File>> changes;
    // Collects the old and the new folder of each change, in order; the number of entries tells
    // which steps counted as a change.
    panel.onMediaFolderChanged = [&changes] (const juce::File& from, const juce::File& to) { changes.add ({ from, to }); };

    // No media yet: a change of folder only.
    for (auto* sub : { "Recordings", "Loops", "Jams", "Riffs" })
        defaultRoot.getChildFile (sub).deleteRecursively();

    // With nothing to move, the title and the status speak of a change. The "Move Files" title
    // further down appears because a take is there by then.
    EXPECT_EQ (moveTo (newRoot, "Change Folder"), "Recordings folder changed");
    EXPECT_FALSE (panel.isStatusError());
    auto xml = juce::parseXML (storageFile());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("mediaFolder"), newRoot.getFullPathName());
    EXPECT_EQ (ProfileStore::getMediaFolder(), newRoot);
    ASSERT_EQ (changes.size(), 1);
    EXPECT_EQ (changes[0].first, defaultRoot);
    EXPECT_EQ (changes[0].second, newRoot);
    EXPECT_TRUE (in.mediaFolder().getTooltip() == newRoot.getFullPathName());

    // With a take in it, back to the default folder: the take moves and storage.xml names no folder.
    const auto take = newRoot.getChildFile ("Recordings/take 1.wav");
    take.getParentDirectory().createDirectory();
    take.replaceWithText ("RIFF");
    EXPECT_EQ (moveTo (defaultRoot, "Move Files"), "Moved 1 file");
    xml = juce::parseXML (storageFile());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "Storage");
    // The default folder is stored as no attribute at all, so a media folder still named here
    // would mean the way back was not recorded.
    EXPECT_FALSE (xml->hasAttribute ("mediaFolder"));
    EXPECT_TRUE (defaultRoot.getChildFile ("Recordings/take 1.wav").existsAsFile());
    EXPECT_FALSE (take.exists());
    EXPECT_EQ (ProfileStore::getMediaFolder(), defaultRoot);
    EXPECT_EQ (changes.size(), 2);

    // The same folder again: the mover's reason, and nothing happens.
    panel.confirmMediaFolderChange (defaultRoot);
    // The refusal is an alert with nothing to confirm. moveTo is no use for it, as it would look
    // for a button named after the title's first word and then wait for a new status.
    auto* alert = topAlert();
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (alert->getName(), "Recordings Folder");
    EXPECT_EQ (messageOf (*alert), "Your recordings and jams are already saved there.");
    press (*alert, "OK");
    EXPECT_EQ (changes.size(), 2);
    // The take is now in the default folder, which no TempFolder removes.
    defaultRoot.getChildFile ("Recordings").deleteRecursively();
}

TEST_F (SettingsFileActionsGui, AMoveThatFailsKeepsTheOldFolderAndTakesItsCopiesBack)
{
    TempFolder temp;
    const auto defaultRoot = ProfileStore::getDefaultMediaFolder();
    const auto take = defaultRoot.getChildFile ("Recordings/kept.wav");
    const auto loop = defaultRoot.getChildFile ("Loops/kept loop.wav");
    const auto riff = defaultRoot.getChildFile ("Riffs/riff 1/riff.wav");
    // One file in each of three folders, so the failure at Riffs can come after the other two were
    // copied; those copies are what has to be taken back.
    for (auto& file : { take, loop, riff })
    {
        file.getParentDirectory().createDirectory();
        file.replaceWithText ("RIFF");
    }

    // Riffs can't be copied there: a file holds its name.
    const auto newRoot = temp / "Blocked";
    ASSERT_TRUE (newRoot.createDirectory());
    // With a plain file named Riffs in the target, no folder of that name can be made, so "riff
    // 1/riff.wav" has nowhere to go.
    ASSERT_TRUE (newRoot.getChildFile ("Riffs").replaceWithText ("in the way"));

    int changed = 0;
    panel.onMediaFolderChanged = [&changed] (const juce::File&, const juce::File&) { ++changed; };
    const auto status = moveTo (newRoot, "Move Files");
    EXPECT_TRUE (status.startsWith ("Nothing moved: could not copy ")) << status;
    EXPECT_TRUE (status.endsWith (". Your recordings and jams are still in the old folder.")) << status;
    EXPECT_TRUE (panel.isStatusError());
    EXPECT_EQ (changed, 0);

    // The old folder stays in use with every file, and the new one holds no copies.
    EXPECT_FALSE (storageFile().exists());
    EXPECT_EQ (ProfileStore::getMediaFolder(), defaultRoot);
    for (auto& file : { take, loop, riff })
        EXPECT_TRUE (file.existsAsFile()) << file.getFullPathName();
    EXPECT_FALSE (newRoot.getChildFile ("Recordings/kept.wav").exists());
    EXPECT_FALSE (newRoot.getChildFile ("Loops/kept loop.wav").exists());
    EXPECT_FALSE (newRoot.getChildFile (MediaFolderMover::markerName).exists());

    for (auto* sub : { "Recordings", "Loops", "Riffs" })
        defaultRoot.getChildFile (sub).deleteRecursively();
}

TEST_F (SettingsFileActionsGui, AJamSavedDuringAMoveLandsInTheNewFolderAndALinkedLibraryStaysPut)
{
    TempFolder temp;
    const auto defaultRoot = ProfileStore::getDefaultMediaFolder();
    const auto newRoot = temp / "Moved";
    const auto library = temp / "Sample Library";
    // The library lies outside both roots and is reached through the link in Loops. A move that
    // followed the link would copy or remove these files, which the end of the test rules out.
    ASSERT_TRUE (library.getChildFile ("Kits").createDirectory().wasOk());
    library.getChildFile ("kick.wav").replaceWithText ("kick");
    library.getChildFile ("Kits/snare.wav").replaceWithText ("snare");
    ASSERT_TRUE (defaultRoot.getChildFile ("Loops").createDirectory().wasOk());
    ASSERT_TRUE (library.createSymbolicLink (defaultRoot.getChildFile ("Loops/Library"), true));
    defaultRoot.getChildFile ("Recordings").createDirectory();
    defaultRoot.getChildFile ("Recordings/take.wav").replaceWithText ("RIFF");

    // The program's jam library (its media in the folder in use) and the
    // Jam view's autosave of the looper.
    RiffManager jams;
    RiffRecorder looper;
    looper.prepare (8000.0, 128, 2);
    // The autosave is given the library and the looper, so both are declared before it and outlive
    // it.
    JamAutosave autosave { jams, looper };
    // Answers that the folder is there, so a save held back during the move can't be put down to a
    // missing folder.
    autosave.getTakeSave().isMediaFolderMissing = [] { return false; };
    int saves = 0;
    autosave.onSaved = [&saves] { ++saves; };
    panel.onMediaFolderChanged = [&jams] (const juce::File&, const juce::File&) { jams.reload(); };

    // The jam view's clock: while the move runs a loop is recorded, and its
    // save comes due before the move is over.
    bool recordedDuringMove = false;
    int savesDuringMove = 0;
    // The autosave gets this counter as its clock, not the real time. It goes up by 250 at each
    // call of a 5 ms timer, so a save comes due within a short test.
    juce::uint32 clock = 1000;
    struct Ticker : juce::Timer
    {
        std::function<void()> tick;
        void timerCallback() override   { tick(); }
    } ticker;

    // Set before the timer starts, since calling an empty std::function throws. The callbacks run
    // on the message thread, so they come in while moveTo pumps the messages.
    ticker.tick = [&]
    {
        clock += 250;

        // Records once, at the first tick that finds the hold taken. If the looper refuses, the
        // flag stays false and the next tick tries again; a move that is over before any tick
        // fails the assertion after it.
        if (MediaWriteHold::isHeld() && ! recordedDuringMove)
        {
            // 16000 samples at 8000 Hz are 2 s. The sawtooth climbs from -0.25 to just below 0.25
            // every 40 samples, so the part isn't silent.
            juce::AudioBuffer<float> audio (2, 16000);
            for (int i = 0; i < audio.getNumSamples(); ++i)
                for (int ch = 0; ch < 2; ++ch)
                    audio.setSample (ch, i, 0.25f * (float) ((i % 40) - 20) / 20.0f);

            recordedDuringMove = looper.replacePartAudio (0, audio.getReadPointer (0), audio.getReadPointer (1), 16000, 1);
        }

        autosave.autosave (clock, false);

        // Keeps the count seen at the latest tick within the hold. Afterwards it stays as it is,
        // while saves goes on to 1.
        if (MediaWriteHold::isHeld())
            savesDuringMove = saves;
    };
    ticker.startTimer (5);

    // The take, the link and what the profile's start put into Jams.
    const auto moved = MediaFolderMover::collectMediaFiles (defaultRoot).size();
    // The number is counted from the folder beforehand, because the folder holds files this test
    // did not make.
    EXPECT_EQ (moveTo (newRoot, "Move Files"), "Moved " + juce::String (moved) + " files");
    ASSERT_TRUE (recordedDuringMove);
    EXPECT_EQ (savesDuringMove, 0);
    ASSERT_TRUE (pumpUntil ([&] { return saves == 1; }, 10000));
    ticker.stopTimer();

    // The jam went to the folder in use after the move, not into the old one.
    juce::Array<juce::File> parts;
    // Part 0 is the one the ticker recorded, so a jam counts here when it has audio for that part.
    // Exactly one means the held save was neither lost nor made twice.
    for (int i = 0; i < jams.getNumJams(); ++i)
        if (const auto part = jams.jamAudioFile (jams.getJam (i)->name, 0); part.existsAsFile())
            parts.add (part);

    ASSERT_EQ (parts.size(), 1);
    EXPECT_TRUE (parts[0].isAChildOf (newRoot)) << parts[0].getFullPathName();
    EXPECT_FALSE (MediaFolderMover::hasMedia (defaultRoot));

    // The linked library moved as a link; its files are where they were.
    // (Loops is the older layout's: the start moves it into Jams/Exports.)
    juce::Array<juce::File> links;
    // Links are not followed, so the iterator reports Library itself and does not go into the
    // folder behind it.
    for (const auto& e : juce::RangedDirectoryIterator (newRoot, true, "*", juce::File::findDirectories,
                                                        juce::File::FollowSymlinks::no))
        if (e.getFile().isSymbolicLink())
            links.add (e.getFile());

    ASSERT_EQ (links.size(), 1);
    EXPECT_EQ (links[0].getFileName(), "Library");
    EXPECT_EQ (links[0].getLinkedTarget(), library);
    EXPECT_EQ (library.getChildFile ("kick.wav").loadFileAsString(), "kick");
    EXPECT_EQ (library.getChildFile ("Kits/snare.wav").loadFileAsString(), "snare");
    EXPECT_EQ (newRoot.getChildFile ("Recordings/take.wav").loadFileAsString(), "RIFF");

    // Back home, so the other tests find the default folder in use.
    EXPECT_EQ (moveTo (defaultRoot, "Move Files").upToFirstOccurrenceOf (" ", false, false), "Moved");
    // The way back compared just the first word, as the jam has added files. "Moved;" with its
    // semicolon, the status for originals left behind, would not have matched.
    for (auto* sub : { "Recordings", "Loops", "Jams", "Riffs" })
        defaultRoot.getChildFile (sub).deleteRecursively();
}

TEST_F (SettingsFileActionsGui, TheStatusTellsEveryOutcomeOfAMove)
{
    MediaFolderMover::Result result;
    // describeMediaMove writes this through a reference. The loop doesn't reset it, so the fifth
    // case, a success right after an error, shows that it is set to false as well.
    bool isError = false;
    struct Case { std::function<void (MediaFolderMover::Result&)> set; bool saved; const char* text; bool error; };
    // A file already there or a failed copy is named by its first entry. An empty result that was
    // not saved is a failed setting; saved, it means there was nothing to move. With 3 removed and
    // 2 not removed the text counts the 2, and it is an error although the setting was saved.
    const Case cases[] = {
        { [] (auto& r) { r.alreadyThere = { "Jams/a.xml" }; }, false,
          "Nothing moved: the new folder already has Jams/a.xml. Choose an empty folder.", true },
        { [] (auto& r) { r.alreadyThere = { "Jams/a.xml", "Jams/b.xml" }; }, false,
          "Nothing moved: the new folder already has Jams/a.xml and other files. Choose an empty folder.", true },
        { [] (auto& r) { r.failed = { "Loops/x.wav" }; }, false,
          "Nothing moved: could not copy Loops/x.wav. Your recordings and jams are still in the old folder.", true },
        { [] (auto&) {}, false, "Could not save the new folder setting; nothing was moved.", true },
        { [] (auto&) {}, true, "Recordings folder changed", false },
        { [] (auto& r) { r.removed = 3; }, true, "Moved 3 files", false },
        { [] (auto& r) { r.removed = 1; }, true, "Moved 1 file", false },
        { [] (auto& r) { r.removed = 3; r.notRemoved = 2; }, true, "Moved; 2 originals could not be removed from the old folder.", true },
        { [] (auto& r) { r.removed = 3; r.notRemoved = 1; }, true, "Moved; 1 original could not be removed from the old folder.", true },
    };

    for (auto& c : cases)
    {
        // Emptied first, or the lists and counts of the case before would still be in it.
        result = {};
        c.set (result);
        EXPECT_EQ (SettingsComponent::describeMediaMove (result, c.saved, isError), c.text);
        EXPECT_EQ (isError, c.error) << c.text;
    }
}

TEST_F (SettingsFileActionsGui, TheMediaLabelAndChangeFollowTheFolder)
{
    // Configured but absent: named in red with the reason.
    const juce::File gone ("/nonexistent/Tonmarr media");
    ASSERT_TRUE (StorageXml::writeStorageXml (gone));
    // The folder could be written to storage.xml although it does not exist, which is how a
    // missing drive is set up here. The label is brought up to date by this call, repeated after
    // each change below.
    panel.refreshMediaFolderLabel();
    EXPECT_EQ (in.mediaFolder().getText(), "Recordings & jams: " + gone.getFullPathName());
    EXPECT_EQ (in.mediaFolder().findColour (juce::Label::textColourId), juce::Colour (0xffe25555));
    EXPECT_TRUE (in.mediaFolder().getTooltip().endsWith ("Jams and riffs are not saved until it's back or you choose another folder."));

    // Inside the home folder the label names the path below it.
    storageFile().deleteFile();
    panel.refreshMediaFolderLabel();
    EXPECT_EQ (in.mediaFolder().getText(), "Recordings & jams: Documents/Tonmarr");
    EXPECT_NE (in.mediaFolder().findColour (juce::Label::textColourId), juce::Colour (0xffe25555));
    EXPECT_TRUE (in.changeMedia().isEnabled());

    // While recording, CHANGE... only says why not.
    panel.getMediaChangeBlocker = [] { return juce::String ("Stop recording before changing the folder."); };
    // A blocker that answers with a text stops this before any dialog: the reason goes to the
    // status line and no alert comes up.
    panel.chooseMediaFolder();
    EXPECT_EQ (panel.getStatusText(), "Stop recording before changing the folder.");
    EXPECT_TRUE (panel.isStatusError());
    EXPECT_EQ (topAlert(), nullptr);

    // The demo profile keeps its media in the profile.
    const auto demo = profile().getChildFile ("demo_profile.xml");
    // The presence of this file makes the active profile the demo one. It is deleted again below,
    // as other tests use the same profile.
    demo.replaceWithText ("<DEMO/>");
    panel.refreshMediaFolderLabel();
    EXPECT_FALSE (in.changeMedia().isEnabled());
    demo.deleteFile();
}

TEST_F (SettingsFileActionsGui, AProblemReportIsSavedAndShown)
{
    StubOpeners openers;
    panel.showReportProblem();
    EXPECT_TRUE (panel.getStatusText().startsWith ("Report saved: Tonmarr-diagnostic-")) << panel.getStatusText();
    // Part of the name can't be known here, so it is taken from the status and looked for below
    // the data root, where exactly one file must have it.
    const auto name = panel.getStatusText().fromFirstOccurrenceOf ("Report saved: ", false, false);
    const auto reports = ProfileStore::getDataRoot().findChildFiles (juce::File::findFiles, true, name);
    ASSERT_EQ (reports.size(), 1);
    EXPECT_GT (reports[0].getSize(), 0);

    auto* alert = topAlert();
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (alert->getName(), "Report a Problem");
    EXPECT_EQ (buttonTexts (*alert), juce::StringArray ({ "Email Report", "Show Report", "Close" }));
    press (*alert, "Show Report");
    // Show Report opens the folder the report is in, not the report itself.
    EXPECT_EQ (openers.openedLink(), reports[0].getParentDirectory().getFullPathName());
}

TEST_F (SettingsFileActionsGui, WhenNoProgramOpensTheStatusSaysWhatToDoInstead)
{
    StubOpeners openers;

    // An opener that answers: nothing to say.
    in.button ("USER GUIDE")->triggerClick();
    EXPECT_EQ (openers.openedLink(), UserGuide::getPageFile().getFullPathName());
    // A failure reaches the status some time after the click, so its absence is checked after a
    // wait.
    pump (300);
    EXPECT_FALSE (panel.isStatusError());

    ScopedEnv failing ("STUB_EXIT", "3");
    const auto waitForError = [&]
    {
        pumpUntil ([&] { return panel.isStatusError(); }, 10000);
        const auto text = panel.getStatusText();
        // Cleared after reading, or the next wait would end at once on this error.
        panel.setStatus ({}, false);
        return text;
    };

    in.button ("USER GUIDE")->triggerClick();
    EXPECT_EQ (waitForError(), "Could not open the user guide. Open it in your browser: " + UserGuide::getPageFile().getFullPathName());
    // The message sends the user to this file, so it has to be there even though nothing opened
    // it.
    EXPECT_TRUE (UserGuide::getPageFile().existsAsFile());

    in.button ("OPEN")->triggerClick();
    EXPECT_EQ (waitForError(), "Could not open your file manager. Your recordings and jams are in "
                                   + ProfileStore::getMediaFolder().getFullPathName());

    ProfileBackups::getBackupsFolder().createDirectory();
    in.button ("OPEN FOLDER")->triggerClick();
    EXPECT_EQ (waitForError(), "Could not open your file manager. Your backups are in "
                                   + ProfileBackups::getBackupsFolder().getFullPathName());

    panel.showReportProblem();
    // Read before Email Report is pressed, because the error then replaces the status that holds
    // the name.
    const auto name = panel.getStatusText().fromFirstOccurrenceOf ("Report saved: ", false, false);
    const auto report = ProfileStore::getDataRoot().findChildFiles (juce::File::findFiles, true, name)[0];
    press (*topAlert(), "Email Report");
    EXPECT_EQ (waitForError(), "Could not open your mail app. Email the report to support@tonmarr.app: " + report.getFullPathName());

    // The line has room for these: two lines, never squeezed.
    EXPECT_EQ (in.status().getHeight(), 34);
    EXPECT_EQ (in.status().getMinimumHorizontalScale(), 1.0f);
}

// There is no fixture here, so nothing is set up or removed around the test; its last line deletes
// storage.xml for those that follow.
TEST (StorageXml, NamesTheMediaRootOnlyWhenItIsNotTheDefault)
{
    const auto defaultRoot = ProfileStore::getDefaultMediaFolder();
    // The default folder and an empty File both give an element without the attribute; another
    // folder gives its full path.
    EXPECT_FALSE (StorageXml::makeStorageElement (defaultRoot)->hasAttribute ("mediaFolder"));
    EXPECT_FALSE (StorageXml::makeStorageElement ({})->hasAttribute ("mediaFolder"));
    EXPECT_EQ (StorageXml::makeStorageElement (juce::File ("/srv/music"))->getStringAttribute ("mediaFolder"), "/srv/music");

    ASSERT_TRUE (StorageXml::writeStorageXml (juce::File ("/srv/music")));
    EXPECT_EQ (readConfiguredMediaFolder(), juce::File ("/srv/music"));
    const auto text = storageFile().loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    ASSERT_TRUE (StorageXml::writeStorageXml (defaultRoot));
    // The file is there but names no folder, and that reads back as an empty File rather than as
    // the default folder's path.
    EXPECT_EQ (readConfiguredMediaFolder(), juce::File());
    storageFile().deleteFile();
}
