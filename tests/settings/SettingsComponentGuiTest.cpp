// The Settings panel: its sections and texts at the width the window gives
// it, the ENGINE LOAD readout from its source, the buttons' hooks, the KEYS
// RIG and AUTO switches, and its shortcut.

#include "app/UiSettings.h"
#include "controls/ShortcutManager.h"
#include "settings/SettingsComponent.h"
#include "settings/SettingsInspector.h"
#include "support/BareDisplay.h"
#include "support/TestSupport.h"
#include "ui/SettingsWiring.h"

#include <atomic>

#include <gtest/gtest.h>

namespace
{
    // The fixture holds no state: the display is prepared once, before the first test, and a test
    // builds its own panel and inspector. What outlives a panel is the stored UiSettings, so a
    // test that relies on one of them reads or sets it first.
    class SettingsComponentGui : public testing::Test
    {
    protected:
        static void SetUpTestSuite() { prepareBareDisplay(); }
    };

    // A JACK device whose load is the one value that varies. 128 samples at 48 kHz last 2.67 ms
    // and the 256 of the round trip 5.33 ms, which are the numbers the readout is checked for.
    SettingsComponent::AudioPerformanceInfo jackInfo (double load)
    {
        SettingsComponent::AudioPerformanceInfo info;
        info.cpuLoad = load;
        info.sampleRate = 48000.0;
        info.bufferSize = 128;
        info.roundTripSamples = 256;
        info.driverXRuns = 2;
        info.callbackOverruns = 1;
        info.deviceName = "system";
        info.deviceTypeName = "JACK";
        return info;
    }
}

TEST_F (SettingsComponentGui, EverySectionShowsItsTextsInOrder)
{
    SettingsComponent panel;
    SettingsComponentInspector in (panel);
    EXPECT_EQ (panel.getWidth(), 480);
    EXPECT_EQ (panel.getHeight(), 828);
    EXPECT_EQ (panel.getHeightForWidth(), 828);

    const auto texts = in.texts();
    const juce::StringArray expected {
        "AUDIO", "AUDIO SETTINGS", "RIG & CONTROLS", "KEYS RIG: OFF", "MANAGERS", "PRESETS", "SETLISTS", "PLUGINS",
        "PRACTICE", "JAM", "FILES & BACKUP", "OPEN", "CHANGE...", "BACKUP", "RESTORE", "OPEN FOLDER", "HELP & FEEDBACK",
        "USER GUIDE", "GETTING STARTED", "SEND FEEDBACK", "REPORT A PROBLEM", "TONMARR", "ABOUT TONMARR", "CHECK NOW"
    };

    // Each in this order among the panel's texts.
    int at = 0;
    for (const auto& text : expected)
    {
        // The search starts at the last hit. A missing text gives -1, and jmax then keeps the
        // start where it was, so one missing caption fails alone and the later ones are still
        // looked for from the right place.
        const auto found = texts.indexOf (text, false, at);
        EXPECT_GE (found, 0) << text << " missing or out of order in: " << texts.joinIntoString (" | ");
        at = juce::jmax (at, found);
    }

    EXPECT_TRUE (texts.contains ("ENGINE LOAD"));
    EXPECT_EQ (in.updates(), "UPDATES   Tonmarr 1.1.2");
    EXPECT_TRUE (in.mediaFolder().getText().startsWith ("Recordings & jams: "));
    EXPECT_TRUE (panel.getStatusText().startsWith ("Backups are saved in "));
    EXPECT_TRUE (panel.getStatusText().endsWith ("/Tonmarr/Backups"));

    // The fixed rows of the 480 px layout.
    EXPECT_EQ (in.loadBox(), juce::Rectangle<int> (16, 80, 448, 96));
    // The right edge is 480 - 16 = 464: CHANGE... ends there (368 + 96), and OPEN ends 8 px before
    // it (288 + 72 = 360).
    EXPECT_EQ (in.button ("CHANGE...")->getBounds(), juce::Rectangle<int> (368, 434, 96, 32));
    EXPECT_EQ (in.button ("OPEN")->getBounds(), juce::Rectangle<int> (288, 434, 72, 32));
    // The status line has two lines, and the checker's sentences a row of their own.
    EXPECT_EQ (in.status().getBounds(), juce::Rectangle<int> (16, 620, 448, 34));
    EXPECT_EQ (in.updatesBox().getBounds(), juce::Rectangle<int> (16, 728, 448, 44));
    EXPECT_EQ (in.autoCheck().getBounds(), juce::Rectangle<int> (16, 780, 220, 32));
    EXPECT_EQ (in.button ("CHECK NOW")->getBounds(), juce::Rectangle<int> (244, 780, 220, 32));
    // Two to a row are 220 px wide with 8 px between, so the second starts at 16 + 220 + 8 = 244.
    // Three to a row are 144 px, and the third starts at 16 + 2 * (144 + 8) = 320.
    EXPECT_EQ (in.button ("KEYBOARD & MIDI")->getBounds(), juce::Rectangle<int> (16, 254, 220, 32));
    EXPECT_EQ (in.button ("MIDI DEVICES")->getBounds(), juce::Rectangle<int> (244, 254, 220, 32));
    EXPECT_EQ (in.button ("PRESETS")->getBounds(), juce::Rectangle<int> (16, 324, 144, 32));
    EXPECT_EQ (in.button ("PLUGINS")->getBounds(), juce::Rectangle<int> (320, 324, 144, 32));
    EXPECT_TRUE (in.button ("OPEN")->getTooltip().endsWith ("file manager"));
    EXPECT_TRUE (in.button ("USER GUIDE")->getTooltip().contains ("(F1)"));

    // A window lower than the content scrolls, and narrower rows keep every control.
    panel.setSize (400, 500);
    // Setting the size lays the panel out at once, so no messages need pumping. At the old width
    // PLUGINS ended at 464, past this edge.
    EXPECT_LT (in.button ("PLUGINS")->getRight(), 400);
    EXPECT_GT (in.button ("PLUGINS")->getWidth(), 0);
}

TEST_F (SettingsComponentGui, TheEngineLoadReadsItsSource)
{
    SettingsComponent panel;
    SettingsComponentInspector in (panel);

    // Before any source.
    EXPECT_EQ (in.loadValue(), "--");
    EXPECT_EQ (in.loadDetail(), "No active audio device");
    EXPECT_EQ (in.engineLoad(), 0.0);

    struct Case { SettingsComponent::AudioPerformanceInfo info; const char* value; const char* detail; };
    // A null detail skips that check. 25% of 2.67 ms is 0.67 ms, and loads outside 0 to 1 are held
    // to 0% and 100%. The empty info has a sample rate of 0, which has to read as 0.00 ms, and its
    // 0% differs from the "--" shown before any source.
    const Case cases[] = {
        { jackInfo (0.25), "25%",
          "Processing time 0.67 / 2.67 ms | 10 s peak 25%\nJACK | system | 128 @ 48.0 kHz | 5.3 ms round trip\n"
          "Driver xruns 2 | callback overruns 1" },
        { jackInfo (1.7), "100%", nullptr },
        { jackInfo (-0.2), "0%", nullptr },
        { {}, "0%", "Processing time 0.00 / 0.00 ms | 10 s peak 0%\nAudio | No device | 0 @ 0.0 kHz\n"
                    "Driver xruns unavailable | callback overruns 0" },
    };

    for (auto& c : cases)
    {
        auto info = c.info;
        // Setting a source reads it without a tick and starts the peak afresh: the last case
        // expects a peak of 0% although a load of 1.7 went before it on the same panel.
        panel.setAudioPerformanceSource ([info] { return info; });
        EXPECT_EQ (in.loadValue(), c.value);
        if (c.detail != nullptr)
            EXPECT_EQ (in.loadDetail(), c.detail);
    }

    // A latency of 0 adds no round trip.
    auto quiet = jackInfo (0.1);
    quiet.roundTripSamples = 0;
    panel.setAudioPerformanceSource ([quiet] { return quiet; });
    EXPECT_FALSE (in.loadDetail().contains ("round trip"));
}

TEST_F (SettingsComponentGui, ThePeakHoldsForTwentyTicks)
{
    SettingsComponent panel;
    SettingsComponentInspector in (panel);
    double load = 0.8;
    // The 0.8 is read as the source is set. The load is captured by reference, so the ticks read
    // the later 0.1.
    panel.setAudioPerformanceSource ([&load] { return jackInfo (load); });
    load = 0.1;

    // Ticks 1 to 19 must still show 80% while the load is already 10%; the 20th drops it. Ten
    // seconds over twenty ticks makes a tick half a second.
    for (int tick = 1; tick < 20; ++tick)
    {
        in.tick();
        ASSERT_TRUE (in.loadDetail().contains ("10 s peak 80%")) << tick;
    }

    in.tick();
    EXPECT_TRUE (in.loadDetail().contains ("10 s peak 10%")) << in.loadDetail();
    EXPECT_EQ (in.loadValue(), "10%");
}

TEST_F (SettingsComponentGui, EachButtonRunsItsHook)
{
    SettingsComponent panel;
    SettingsComponentInspector in (panel);
    juce::StringArray ran;
    auto note = [&ran] (const char* name) { return [&ran, name] { ran.add (name); }; };
    panel.onAudioSettings = note ("audio");
    panel.onKeyboardAndMidi = note ("keys");
    panel.onMidiDevices = note ("midi");
    panel.onPresetManager = note ("presets");
    panel.onSetlistManager = note ("setlists");
    panel.onPluginManager = note ("plugins");
    panel.onJamManager = note ("jam");
    panel.onPracticeManager = note ("practice");
    panel.onAbout = note ("about");
    panel.onSendFeedback = note ("feedback");
    panel.onCheckForUpdates = note ("updates");
    panel.onGettingStarted = note ("welcome");

    const std::pair<const char*, const char*> rows[] = {
        { "AUDIO SETTINGS", "audio" }, { "KEYBOARD & MIDI", "keys" }, { "MIDI DEVICES", "midi" }, { "PRESETS", "presets" },
        { "SETLISTS", "setlists" }, { "PLUGINS", "plugins" }, { "JAM", "jam" }, { "PRACTICE", "practice" },
        { "ABOUT TONMARR", "about" }, { "SEND FEEDBACK", "feedback" }, { "CHECK NOW", "updates" },
        { "GETTING STARTED", "welcome" },
    };

    for (auto& [text, hook] : rows)
    {
        auto* button = in.button (text);
        ASSERT_NE (button, nullptr) << text;
        // Emptied for each row, so the list has to hold exactly this row's hook: a button that
        // runs two hooks, or another's, fails.
        ran.clear();
        button->triggerClick();
        // triggerClick only posts the click; it arrives when the message loop runs.
        testsupport::pump (20);
        EXPECT_EQ (ran, juce::StringArray (hook)) << text;
    }

    // Busy, CHECK NOW waits; the answer comes back into the row.
    panel.setUpdateStatus ("Checking...", true);
    EXPECT_EQ (in.updates(), "UPDATES   Checking...");
    EXPECT_FALSE (in.checkNow().isEnabled());
    panel.setUpdateStatus ("You have the latest version.", false);
    EXPECT_TRUE (in.checkNow().isEnabled());
}

TEST_F (SettingsComponentGui, TheSwitchesTellTheirStateAndTheShortcutHides)
{
    SettingsComponent panel;
    SettingsComponentInspector in (panel);
    juce::Array<bool> keys;
    panel.onKeysRigChanged = [&keys] (bool on) { keys.add (on); };

    in.keysRig().triggerClick();
    testsupport::pump (20);
    EXPECT_EQ (in.keysRig().getButtonText(), "KEYS RIG: ON");
    EXPECT_EQ (keys, juce::Array<bool> ({ true }));

    // Set from outside: the caption follows, the hook is not run.
    panel.setKeysRigEnabled (false);
    EXPECT_EQ (in.keysRig().getButtonText(), "KEYS RIG: OFF");
    // A hook run here would send the state back to the code that has just set it.
    EXPECT_EQ (keys.size(), 1);

    // This switch is stored in UiSettings, so its state depends on what ran before. The test reads
    // it, checks both captions against it, and the second click puts it back.
    const auto before = UiSettings::getUpdateAutoCheck();
    EXPECT_EQ (in.autoCheck().getButtonText(), before ? "AUTO: ON" : "AUTO: OFF");
    in.autoCheck().triggerClick();
    testsupport::pump (20);
    EXPECT_EQ (UiSettings::getUpdateAutoCheck(), ! before);
    EXPECT_EQ (in.autoCheck().getButtonText(), before ? "AUTO: OFF" : "AUTO: ON");
    in.autoCheck().triggerClick();
    testsupport::pump (20);

    int hidden = 0;
    panel.onSettingsShortcut = [&hidden] { ++hidden; };
    // True tells JUCE the key is used up. F6 returns false and is left to other handlers, and the
    // count of 1 shows that it ran nothing.
    EXPECT_TRUE (panel.keyPressed (juce::KeyPress (juce::KeyPress::F5Key)));
    EXPECT_FALSE (panel.keyPressed (juce::KeyPress (juce::KeyPress::F6Key)));
    EXPECT_EQ (hidden, 1);
}

TEST_F (SettingsComponentGui, CheckNowWaitsForTheDailyCheckThenAnswers)
{
    // A last check at 0, with the automatic check on, makes the check below due.
    UiSettings::setLastUpdateCheck (0);
    UpdateChecker::setAutoCheckEnabled (true);
    // The fetch runs on another thread while the test goes on, hence the atomics. They are
    // declared before the checker so that they outlive it.
    std::atomic<bool> release { false };
    std::atomic<int> fetches { 0 };
    UpdateChecker checker ([&]
    {
        ++fetches;
        // Holds the daily check open until it is released, but for no more than 2000 * 5 ms, about
        // 10 s, so a failed test still ends.
        for (int i = 0; i < 2000 && ! release; ++i)
            juce::Thread::sleep (5);
        return UpdateChecker::FetchResult { true, 200, "{\"version\":\"1.1.2\",\"url\":\"https://tonmarr.app/download\",\"notes\":\"\"}" };
    }, "1.1.2");

    SettingsComponent panel;
    SettingsComponentInspector in (panel);
    juce::Component::SafePointer<SettingsComponent> safe (&panel);

    // The daily check runs when the player asks.
    checker.checkIfDue (juce::Time::getCurrentTime());
    ASSERT_TRUE (checker.isBusy());
    // Asked while the first fetch is still held: the row goes busy at once and does not wait for
    // that fetch to finish.
    SettingsWiring::checkForUpdates (safe, checker);
    EXPECT_EQ (in.updates(), "UPDATES   Checking...");
    EXPECT_FALSE (in.checkNow().isEnabled());

    release = true;
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return in.checkNow().isEnabled(); }, 20000)) << in.updates();
    // The request is not answered from the check already running but gets a fetch of its own,
    // which makes two.
    EXPECT_EQ (fetches.load(), 2);
    EXPECT_NE (in.updates(), "UPDATES   Checking...");
}

TEST_F (SettingsComponentGui, CheckNowAsksAboutANewerVersionUnlessItWasSkipped)
{
    UpdateChecker checker ([]
    {
        return UpdateChecker::FetchResult { true, 200, "{\"version\":\"1.2.0\",\"url\":\"https://tonmarr.app/download\",\"notes\":\"\"}" };
    }, "1.1.2");

    SettingsComponent panel;
    SettingsComponentInspector in (panel);
    juce::Component::SafePointer<SettingsComponent> safe (&panel);
    int prompts = 0;

    // The skipped version is a stored setting; one left over from before could keep the prompt
    // away.
    UiSettings::setSkippedUpdate ({});
    SettingsWiring::checkForUpdates (safe, checker, [&] { ++prompts; });
    // The button is disabled by the time checkForUpdates returns, so its being enabled again means
    // the answer is in.
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return in.checkNow().isEnabled(); }, 20000));
    EXPECT_EQ (in.updates(), "UPDATES   Tonmarr 1.2.0 is available.");
    EXPECT_EQ (prompts, 1);

    // Skipped: named, but not asked about again.
    checker.skipVersion ("1.2.0");
    // The checker and its answer are the same as before; the skipped version alone makes the
    // difference, so the row still names 1.2.0 and the count stays at 1.
    SettingsWiring::checkForUpdates (safe, checker, [&] { ++prompts; });
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return in.checkNow().isEnabled(); }, 20000));
    EXPECT_EQ (in.updates(), "UPDATES   Tonmarr 1.2.0 is available.");
    EXPECT_EQ (prompts, 1);
    UiSettings::setSkippedUpdate ({});
}
