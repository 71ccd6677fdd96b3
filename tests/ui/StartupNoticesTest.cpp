// The notices told after start-up and while playing: which one shows, with
// which text and buttons, and what the buttons do, on real alert windows.

#include "ui/StartupNotices.h"
#include "app/AlertLayout.h"
#include "app/LaunchGuard.h"
#include "app/ProfileBackups.h"
#include "app/ProfileStore.h"
#include "app/UiSettings.h"
#include "audio/PluginChain.h"
#include "support/BareDisplay.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace testsupport;

namespace
{
    // Checks the start-up and fault notices in two ways: plain tests compare the choice of notice
    // and its wording, and tests on real alert windows answer them by key or button and watch what
    // follows. The alerts open asynchronously and are reached through JUCE's modal stack, where
    // index 0 is the one in front, so a test shows a notice, fetches the alert, presses a key and
    // pumps messages until the effect arrives. That stack is shared by the whole process; an alert
    // left open would be taken for the next test's, which is why the owner closes leftovers when
    // it goes.
    juce::AlertWindow* modalAlert (int index = 0)
    {
        auto* manager = juce::ModalComponentManager::getInstance();
        if (index >= manager->getNumModalComponents())
            return nullptr;
        return dynamic_cast<juce::AlertWindow*> (manager->getModalComponent (index));
    }

    // JUCE describes an alert to screen readers as its title, a full stop, a space and then the
    // message. Cutting after "Crash Report. ", for example, leaves the message alone. If the title
    // is not found that way the result is empty, so a comparison fails instead of passing on the
    // wrong text.
    juce::String messageOf (const juce::AlertWindow& alert)
    {
        return alert.getDescription().fromFirstOccurrenceOf (alert.getName() + ". ", false, false);
    }

    juce::StringArray buttonNames (const juce::AlertWindow& alert)
    {
        juce::StringArray names;
        for (auto* b : getAlertButtons (alert))
            names.add (b->getButtonText());
        return names;
    }

    // A key as the alert window gets it.
    void press (juce::AlertWindow* alert, int key)
    {
        // AlertWindow narrows the access to its keyPressed, while Component's is public. The call
        // is virtual, so it still ends in the alert's own handling of Return, Escape and
        // shortcuts.
        static_cast<juce::Component*> (alert)->keyPressed (juce::KeyPress (key));
    }

    // Closes every alert left open and lets their deletion run.
    void closeAlerts()
    {
        // Leaving the modal state takes an alert off the stack at once, so the loop moves on to
        // the next. The deletion comes later through the message loop, hence the pump. The loop
        // also stops at a modal component that is not an alert window.
        while (auto* alert = modalAlert())
            alert->exitModalState (0);
        pump (50);
    }

    // Alert windows on a bare X server: the atoms a window manager would
    // have made, on a connection kept open so the server keeps them.
    class StartupNoticesGui : public testing::Test
    {
    protected:
        // Runs once, before the first test of this suite creates a window.
        static void SetUpTestSuite()   { prepareBareDisplay(); }
    };

    // The component that the notices belong to. It is held by pointer so that a test can destroy
    // it while an alert is still open, and it can start off screen to check that notices wait.
    struct Owner
    {
        explicit Owner (bool onScreen = true)
        {
            component = std::make_unique<juce::Component>();
            component->setSize (600, 400);
            if (onScreen)
                putOnScreen();
        }

        void putOnScreen()
        {
            component->setVisible (true);
            component->addToDesktop (0);
        }

        // The body runs before the member is destroyed, so open alerts are closed while their
        // owner still exists.
        ~Owner()  { closeAlerts(); }
        std::unique_ptr<juce::Component> component;
    };

    // The file has to exist, since a path to a missing report counts as no report. Its fixed name
    // is quoted in the expected texts.
    juce::File makeReport (TempFolder& temp)
    {
        auto report = (temp / "crash-2026-12-21-101010.txt");
        report.replaceWithText ("report");
        return report;
    }
}

//==============================================================================
TEST (StartupNotices, OneNoticeAtTheEndOfStartupInItsOrder)
{
    TempFolder temp;
    const auto report = makeReport (temp);
    const juce::File noReport;
    const juce::StringArray scan { "/plugins/Bad.vst3" }, unreadable { "presets.xml" }, none;
    using N = StartupNotices::StartupNotice;

    struct Case { juce::StringArray scan; juce::File report; juce::StringArray unreadable; N expected; };
    // The first three rows take away one cause at a time: the scan crash wins over the report, and
    // the report wins over unreadable files. The fourth names a report that was never written,
    // which must give no notice, just like the empty path in the last row.
    const Case cases[] {
        { scan, report, unreadable, N::scanCrash },
        { none, report, unreadable, N::crashReport },
        { none, noReport, unreadable, N::unreadableData },
        { none, (temp / "gone.txt"), none, N::none },
        { none, noReport, none, N::none },
    };

    for (auto& c : cases)
        EXPECT_EQ (StartupNotices::chooseStartupNotice (c.scan, c.report, c.unreadable), c.expected);
}

TEST (StartupNotices, ScanCrashTextCountsThePlugins)
{
    TempFolder temp;
    const auto report = makeReport (temp);

    // One plugin gives the singular wording, and an empty report path gives the ending without a
    // word about a report.
    const auto one = StartupNotices::scanCrashText ({ "Bad" }, juce::File());
    EXPECT_EQ (one, "Tonmarr closed while scanning plugins last time, reading Bad. That plugin is skipped from now on "
                    "(Plugin Manager lists it), and the plugins found so far are kept.\n\nContinue the scan to find the rest.");

    // Two names are joined by a comma and change the grammar to "Those plugins are" and "lists
    // them". The report adds a last paragraph with its file name only, not its folder.
    const auto two = StartupNotices::scanCrashText ({ "Bad", "Worse" }, report);
    EXPECT_TRUE (two.startsWith ("Tonmarr closed while scanning plugins last time, reading Bad, Worse. Those plugins are "
                                 "skipped from now on (Plugin Manager lists them)"));
    EXPECT_TRUE (two.endsWith ("\n\nA crash report was saved (crash-2026-12-21-101010.txt). Sending it helps fix the "
                               "problem. Nothing is sent until you send the email yourself."));
}

TEST (StartupNotices, NamesAndFilesAsThePlayerKnowsThem)
{
    juce::AudioPluginFormatManager formats;
    formats.addDefaultFormats();
    // A plugin known by its file is shown without folder and extension; an identifier that is no
    // path is shown as it stands.
    EXPECT_EQ (StartupNotices::scanEntryName ("/usr/lib/vst3/Big Amp.vst3", formats), "Big Amp");
    EXPECT_EQ (StartupNotices::scanEntryName ("SomeIdentifier", formats), "SomeIdentifier");

    const juce::File profile ("/home/p/profile");
    // There are five places, one per kind of file, and an empty path means that kind could be
    // read. Two empty ones among them must neither leave gaps nor change the order of the rest.
    EXPECT_EQ (StartupNotices::unreadableFileNames (profile.getChildFile ("presets.xml"), {}, profile.getChildFile ("setlists.xml"),
                                                    {}, profile.getChildFile ("plugin_prefs.xml")),
               juce::StringArray ({ "presets.xml", "setlists.xml", "plugin_prefs.xml" }));
    EXPECT_TRUE (StartupNotices::unreadableFileNames ({}, {}, {}, {}, {}).isEmpty());

    EXPECT_TRUE (StartupNotices::safeModeText (LaunchGuard::safeModeAfterFailedLaunches)
                     .startsWith ("Tonmarr closed during startup more than once, so it has started in safe mode. No plugins"));
    EXPECT_TRUE (StartupNotices::safeModeText (LaunchGuard::safeModeRequested)
                     .startsWith ("Tonmarr started in safe mode. No plugins were loaded and the signal chain is empty.\n\n"));
}

//==============================================================================
TEST_F (StartupNoticesGui, ScanCrashWinsOverTheCrashReportAndOffersItsMail)
{
    TempFolder temp;
    const auto report = makeReport (temp);
    Owner owner;
    juce::AudioPluginFormatManager formats;
    int scans = 0;
    StartupNotices::Actions actions;
    actions.continueScan = [&] { ++scans; };

    // All three causes are given at once. Only the scan prompt may open now; the report is offered
    // through its button, and the unreadable file has to wait for the answer.
    StartupNotices::showStartupNotice (*owner.component, { "/plugins/Bad Amp.vst3" }, report, { "presets.xml" }, formats, actions);

    ASSERT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 1);
    auto* alert = modalAlert();
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (alert->getName(), "Plugin Scan");
    EXPECT_EQ (messageOf (*alert), StartupNotices::scanCrashText ({ "Bad Amp" }, report));
    EXPECT_EQ (buttonNames (*alert), juce::StringArray ({ "Continue Scan", "Email Report", "Later" }));

    // Return continues the scan; then the file that could not be read is told.
    press (alert, juce::KeyPress::returnKey);
    // By the time the scan has been continued, the notice about the unreadable file must already
    // be open, as it is fetched right after this without another wait.
    ASSERT_TRUE (pumpUntil ([&] { return scans == 1; }, 5000));
    alert = modalAlert();
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (alert->getName(), "Some saved data could not be read");
    EXPECT_TRUE (messageOf (*alert).startsWith ("Tonmarr could not read presets.xml."));
    press (alert, juce::KeyPress::returnKey);
    ASSERT_TRUE (pumpUntil ([] { return modalAlert() == nullptr; }, 5000));

    // Without a report there is nothing to mail; Escape is "Later".
    StartupNotices::showScanCrashPrompt (*owner.component, { "A", "B" }, juce::File(), actions);
    alert = modalAlert();
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (buttonNames (*alert), juce::StringArray ({ "Continue Scan", "Later" }));
    press (alert, juce::KeyPress::escapeKey);
    ASSERT_TRUE (pumpUntil ([] { return modalAlert() == nullptr; }, 5000));
    // Still 1 from the first prompt: Escape must not start a second scan.
    EXPECT_EQ (scans, 1);
}

TEST_F (StartupNoticesGui, CrashReportPromptAndItsButtons)
{
    TempFolder temp;
    const auto report = makeReport (temp);
    Owner owner;
    juce::AudioPluginFormatManager formats;
    // Takes the file that the callback hands over, and stays an empty path as long as the callback
    // has not run.
    juce::File told;
    StartupNotices::Actions actions;
    actions.tellUsWhatHappened = [&] (const juce::File& f) { told = f; };

    StartupNotices::showStartupNotice (*owner.component, {}, report, { "presets.xml" }, formats, actions);
    auto* alert = modalAlert();
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (alert->getName(), "Crash Report");
    EXPECT_TRUE (messageOf (*alert).contains ("A crash report was also saved (crash-2026-12-21-101010.txt)."));
    EXPECT_EQ (buttonNames (*alert), juce::StringArray ({ "Tell Us What Happened", "Email Report", "Show Report", "Close" }));

    press (alert, juce::KeyPress::returnKey);
    ASSERT_TRUE (pumpUntil ([&] { return told == report; }, 5000));

    // A pending report does not hide the files that could not be read: they follow.
    alert = modalAlert();
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (alert->getName(), "Some saved data could not be read");
    press (alert, juce::KeyPress::returnKey);
    ASSERT_TRUE (pumpUntil ([] { return modalAlert() == nullptr; }, 5000));

    // Closed with Escape: nothing is done; a gone owner drops the choice.
    told = juce::File();
    StartupNotices::showCrashReportPrompt (*owner.component, report, actions);
    press (modalAlert(), juce::KeyPress::escapeKey);
    ASSERT_TRUE (pumpUntil ([] { return modalAlert() == nullptr; }, 5000));

    StartupNotices::showCrashReportPrompt (*owner.component, report, actions);
    alert = modalAlert();
    ASSERT_NE (alert, nullptr);
    // The alert outlives its owner here. Its button is then clicked for real, and the callback has
    // to notice that the owner is gone and leave the action alone.
    owner.component.reset();
    alert->triggerButtonClick ("Tell Us What Happened");
    pumpUntil ([] { return modalAlert() == nullptr; }, 5000);
    EXPECT_EQ (told, juce::File());
}

TEST_F (StartupNoticesGui, UnreadableFilesAreNamedAndNothingShowsWithoutACause)
{
    TempFolder temp;
    Owner owner;
    juce::AudioPluginFormatManager formats;

    // The report path names a file that was never created, and both lists are empty, so there is
    // no cause left. The pump gives a wrongly shown alert time to appear before the count.
    StartupNotices::showStartupNotice (*owner.component, {}, (temp / "none.txt"), {}, formats, {});
    pump (50);
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);

    StartupNotices::showStartupNotice (*owner.component, {}, {}, { "presets.xml", "setlists.xml" }, formats, {});
    auto* alert = modalAlert();
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (alert->getName(), "Some saved data could not be read");
    EXPECT_TRUE (messageOf (*alert).startsWith ("Tonmarr could not read presets.xml, setlists.xml. It may be damaged"));
    // The advice leads to the backups that exist, not to a page that does not.
    EXPECT_TRUE (messageOf (*alert).contains (ProfileBackups::getBackupsFolder().getChildFile ("Automatic").getFullPathName()));
    EXPECT_TRUE (messageOf (*alert).contains (ProfileStore::getActiveProfileFolder().getFullPathName()));
    EXPECT_FALSE (messageOf (*alert).contains ("Settings >"));
    EXPECT_EQ (buttonNames (*alert), juce::StringArray ({ "OK" }));
    closeAlerts();

    StartupNotices::showSafeModeNotice (*owner.component, StartupNotices::safeModeText (LaunchGuard::safeModeRequested));
    alert = modalAlert();
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (alert->getName(), "Safe Mode");
    EXPECT_EQ (messageOf (*alert), StartupNotices::safeModeText (LaunchGuard::safeModeRequested));
}

TEST_F (StartupNoticesGui, PluginFaultsAreToldOncePerFault)
{
    // Both are set ahead of the scans and inserts below, so the fixtures find them whenever they
    // read them.
    ScopedEnv crashAt ("TONMARR_FIXTURE_CRASH_AT", "1");
    ScopedEnv nanAfter ("TONMARR_FIXTURE_NAN_AFTER", "1");

    juce::AudioPluginFormatManager formats;
    formats.addFormat (new juce::VST3PluginFormat());
    juce::KnownPluginList known;
    juce::PluginDescription crash, nan, synth;
    // What a scan finds goes into the known list, which the chains look plugins up in, and is
    // copied for the inserts below. If a fixture held several plugins, the last one would be used.
    for (auto* d : scan (fixture ("TonmarrTestCrash")))   { known.addType (*d); crash = *d; }
    for (auto* d : scan (fixture ("TonmarrTestNaN")))     { known.addType (*d); nan = *d; }
    for (auto* d : scan (fixture ("TonmarrTestSynth")))   { known.addType (*d); synth = *d; }

    PluginChain guitar (PluginChain::guitar), keys (PluginChain::keys);
    for (auto* chain : { &guitar, &keys })
    {
        chain->setPluginLookup (PluginChain::lookupIn (known));
        // Rate, block size and channels are set before plugins are inserted; the blocks sent later
        // keep to the same 128 samples and 2 channels.
        chain->prepareToPlay (48000.0, 128, 2);
    }

    // An empty string is success, anything else the error text. Position -1 appends, so these two
    // land in slots 0 and 1, as the names given next expect.
    ASSERT_EQ (guitar.insertPlugin (crash, formats, {}, false, -1), "");
    ASSERT_EQ (guitar.insertPlugin (crash, formats, {}, false, -1), "");
    guitar.setSlotDisplayName (0, "Fuzz");
    guitar.setSlotDisplayName (1, "Delay");

    // Sends three silent blocks straight through a chain, without an audio device. The faults
    // arise in here, and the notices are then asked for on the same thread once the blocks are
    // done.
    auto runBlocks = [] (PluginChain& chain)
    {
        for (int i = 0; i < 3; ++i)
        {
            juce::AudioBuffer<float> buffer (2, 128);
            buffer.clear();
            juce::MidiBuffer midi;
            chain.process (buffer, midi, nullptr);
        }
    };

    Owner owner;
    // One entry per callback: the chain, and true for a crash or false for invalid audio.
    std::vector<std::pair<PluginChain*, bool>> faulted;
    auto onFault = [&] (PluginChain& chain, bool crashed) { faulted.push_back ({ &chain, crashed }); };

    // Nothing has happened: no notice.
    StartupNotices::showPluginFaultNotices (*owner.component, guitar, keys, onFault);
    EXPECT_EQ (modalAlert(), nullptr);

    runBlocks (guitar);
    StartupNotices::showPluginFaultNotices (*owner.component, guitar, keys, onFault);
    auto* alert = modalAlert();
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (alert->getName(), "Plugin crashed");
    EXPECT_EQ (messageOf (*alert), StartupNotices::crashedText ({ "Fuzz", "Delay" }));
    EXPECT_TRUE (messageOf (*alert).startsWith ("Fuzz, Delay crashed while processing audio and has been switched off"));
    // Two plugins crashed, but the callback comes once for their chain, just as they share one
    // alert.
    EXPECT_EQ (faulted, (std::vector<std::pair<PluginChain*, bool>> { { &guitar, true } }));
    closeAlerts();

    // Told once; a later crash names only itself, invalid audio gets its own notice.
    StartupNotices::showPluginFaultNotices (*owner.component, guitar, keys, onFault);
    // The two crashed plugins are still in the chain, so it is the fault having been told, and not
    // its absence, that keeps a second alert away.
    EXPECT_EQ (modalAlert(), nullptr);

    ASSERT_EQ (guitar.insertPlugin (crash, formats, {}, false, -1), "");
    guitar.setSlotDisplayName (2, "Reverb");
    // The synth takes slot 0, which puts the plugin named Organ below in slot 1, behind one that
    // gives it sound to work on.
    ASSERT_EQ (keys.insertPlugin (synth, formats, {}, false, -1), "");
    ASSERT_EQ (keys.insertPlugin (nan, formats, {}, false, -1), "");
    keys.setSlotDisplayName (1, "Organ");
    runBlocks (guitar);
    runBlocks (keys);

    faulted.clear();
    StartupNotices::showPluginFaultNotices (*owner.component, guitar, keys, onFault);
    // One call now opens two alerts, because a crash and muted output have different titles and
    // texts.
    ASSERT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 2);
    juce::StringArray titles, texts;
    for (int i = 0; i < 2; ++i)
    {
        titles.add (modalAlert (i)->getName());
        texts.add (messageOf (*modalAlert (i)));
    }
    // Sorted, and the texts searched rather than indexed, so the test does not depend on which
    // alert is in front.
    titles.sort (false);
    EXPECT_EQ (titles, juce::StringArray ({ "Plugin crashed", "Plugin output muted" }));
    EXPECT_TRUE (texts.contains (StartupNotices::crashedText ({ "Reverb" })));
    EXPECT_TRUE (texts.contains (StartupNotices::invalidAudioText ({ "Organ" })));
    // The order is part of the check: the invalid audio in the keys chain is reported before the
    // crash in the guitar chain. The crash text above names Reverb alone, as Fuzz and Delay were
    // told earlier.
    EXPECT_EQ (faulted, (std::vector<std::pair<PluginChain*, bool>> { { &keys, false }, { &guitar, true } }));
    closeAlerts();
}

TEST_F (StartupNoticesGui, ANoticeWaitsForTheWindowToShowButNotForEver)
{
    Owner owner (false);
    StartupNotices::showUnreadableDataNotice (*owner.component, { "presets.xml" });
    // The owner exists but is not on screen, so for these 300 ms the notice has to hold back.
    pump (300);
    EXPECT_EQ (modalAlert(), nullptr);

    owner.putOnScreen();
    ASSERT_TRUE (pumpUntil ([] { return modalAlert() != nullptr; }, 5000));
    closeAlerts();

    // Never shown: it appears anyway after about 10 s.
    Owner hidden (false);
    StartupNotices::showSafeModeNotice (*hidden.component, "text");
    // Two seconds are well inside the wait of about 10 s, so nothing may show yet. The 15 s limit
    // further down leaves room for a slow machine.
    pump (2000);
    EXPECT_EQ (modalAlert(), nullptr);
    ASSERT_TRUE (pumpUntil ([] { return modalAlert() != nullptr; }, 15000));
    EXPECT_EQ (modalAlert()->getName(), "Safe Mode");
    closeAlerts();

    // A notice whose window went first is dropped.
    auto gone = std::make_unique<Owner> (false);
    StartupNotices::showSafeModeNotice (*gone->component, "text");
    // Destroys the owner while its notice is still waiting for it. Half a second later there must
    // be neither an alert nor an access to the component that is gone.
    gone.reset();
    pump (500);
    EXPECT_EQ (modalAlert(), nullptr);
}

TEST_F (StartupNoticesGui, ATakeSavedAtQuitIsToldOnceAtTheNextStart)
{
    Owner owner;
    const auto take = ProfileStore::getActiveProfileFolder().getSiblingFile ("Recordings").getChildFile ("Take 3.wav");
    // Only the path is stored and no sound file is written: the notice gets its name and folder
    // from the setting alone.
    UiSettings::setRecorderQuitTake (take.getFullPathName());

    StartupNotices::showRecorderQuitNotice (*owner.component);
    auto* alert = modalAlert();
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (alert->getName(), "Recording saved");
    EXPECT_EQ (messageOf (*alert), "Tonmarr was closed while the recorder held an unsaved take. It was saved as "
                                   "Take 3.wav in " + take.getParentDirectory().getFullPathName() + ".");
    press (alert, juce::KeyPress::returnKey);
    ASSERT_TRUE (pumpUntil ([] { return modalAlert() == nullptr; }, 5000));

    // Told once; a take that could not be written says why.
    StartupNotices::showRecorderQuitNotice (*owner.component);
    pump (50);
    EXPECT_EQ (modalAlert(), nullptr);
    // Telling the take also clears the setting. If it stayed, the same notice would come back at
    // every start.
    EXPECT_EQ (UiSettings::getRecorderQuitTake(), juce::String());

    UiSettings::setRecorderQuitError ("/media/usb/Tonmarr isn't available.");
    StartupNotices::showRecorderQuitNotice (*owner.component);
    alert = modalAlert();
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (alert->getName(), "Recording not saved");
    EXPECT_TRUE (messageOf (*alert).endsWith ("It could not be saved: /media/usb/Tonmarr isn't available."));
    // Checked while the alert is still open: the error is cleared when the notice is shown, not
    // when it is answered, so quitting with the alert open does not repeat it.
    EXPECT_EQ (UiSettings::getRecorderQuitError(), juce::String());
    press (alert, juce::KeyPress::returnKey);
    ASSERT_TRUE (pumpUntil ([] { return modalAlert() == nullptr; }, 5000));

    // Kept elsewhere when Recordings could not have it: both are said.
    const auto kept = ProfileStore::getDataRoot().getChildFile ("Recovered Takes/Take 4.wav");
    // With both settings present the title is still "Recording saved", since the take exists, and
    // the error becomes the reason why it lies in another folder. With the error alone, as above,
    // the title says that it was not saved.
    UiSettings::setRecorderQuitError ("/media/usb/Tonmarr isn't available.");
    UiSettings::setRecorderQuitTake (kept.getFullPathName());
    StartupNotices::showRecorderQuitNotice (*owner.component);
    alert = modalAlert();
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (alert->getName(), "Recording saved");
    EXPECT_TRUE (messageOf (*alert).endsWith ("It could not be saved in Recordings: /media/usb/Tonmarr isn't available. "
                                              "It was kept as Take 4.wav in " + kept.getParentDirectory().getFullPathName()
                                              + " instead.")) << messageOf (*alert);
    EXPECT_EQ (UiSettings::getRecorderQuitTake(), juce::String());
}
