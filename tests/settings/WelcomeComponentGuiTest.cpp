// The Welcome: when it shows, its four steps, the audio step without a
// device and its input meter, and the plug-in scan of the fixture plug-ins,
// which runs each file in a scanner process: a plug-in that crashes while
// scanned is skipped and named, and the application lives on.

#include "app/ProfileStore.h"
#include "app/UiSettings.h"
#include "audio/PluginManager.h"
#include "settings/WelcomeComponent.h"
#include "support/BareDisplay.h"
#include "look/Palette.h"
#include "settings/UserGuide.h"
#include "support/StubOpeners.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace testsupport;

// Lets a test read and drive a WelcomeComponent from within. The buttons come back as references,
// so triggerClick goes through the component's own handlers. The visibility getters use isVisible,
// which reports a control's own flag whatever its parents do, so no window has to be on screen.
class WelcomeComponentInspector
{
public:
    explicit WelcomeComponentInspector (WelcomeComponent& w) : welcome (w) {}

    juce::String title() const           { return welcome.title.getText(); }
    juce::String subtitle() const        { return welcome.subtitle.getText(); }
    juce::String status() const          { return welcome.statusText; }
    bool audioOk() const                 { return welcome.audioOk; }
    bool signalSeen() const              { return welcome.signalSeen; }
    float shownLevel() const             { return welcome.shownLevel; }
    void tick()                          { welcome.timerCallback(); }
    juce::TextButton& back()             { return welcome.backButton; }
    juce::TextButton& skip()             { return welcome.skipButton; }
    juce::TextButton& next()             { return welcome.continueButton; }
    juce::TextButton& scan()             { return welcome.scanButton; }
    juce::ComboBox& input()              { return welcome.inputBox; }
    juce::Label& scanStatus()            { return welcome.scanStatus; }
    juce::Label& scanDetail()            { return welcome.scanDetail; }
    // One card answers for all of them.
    bool cardsShown() const              { return welcome.playCard.isVisible(); }
    bool driverShown() const             { return welcome.driverBox.isVisible(); }
    bool guideShown() const              { return welcome.userGuideButton.isVisible(); }
    juce::Label& driverHint()            { return welcome.driverHint; }
    juce::Label& closingNote()           { return welcome.closingNote; }
    juce::TextButton& userGuide()        { return welcome.userGuideButton; }

private:
    WelcomeComponent& welcome;
};

namespace
{
    class WelcomeComponentGui : public testing::Test
    {
    protected:
        // Runs once, before the first test of the suite builds a component.
        static void SetUpTestSuite() { prepareBareDisplay(); }

        // Names the application's own executable as the program that scans, and gives a log
        // function that does nothing, so scans stay quiet. It is static and needs no fixture
        // state, as it is called while the members are being initialised.
        static PluginScanner::Options scannerProcess()
        {
            PluginScanner::Options options;
            options.executable = appExecutable();
            options.log = [] (const juce::String&) {};
            return options;
        }

        // Declared before plugins, which keeps its files in this folder. Members are destroyed in
        // reverse order, so the manager is gone before the folder is.
        TempFolder profile;
        // Never initialised in this file, so no audio device is open in these tests.
        juce::AudioDeviceManager devices;
        PluginManager plugins { profile.get(), profile.get(), scannerProcess() };
    };
}

TEST_F (WelcomeComponentGui, ShowsUntilCompletedThenOnlyWhenAskedFor)
{
    // This file belongs to the active profile, not to the fixture's temporary folder. Deleting it
    // gives the state of a first start.
    const auto settings = ProfileStore::getActiveProfileFolder().getChildFile ("ui_settings.xml");
    settings.deleteFile();
    EXPECT_TRUE (shouldShowWelcome());

    // A profile from before the Welcome is taken as done.
    UiSettings::setScale (1.0f);
    // Setting the scale has just written a settings file that says nothing about the Welcome,
    // which is what marks an older profile.
    UiSettings::migrateWelcomeCompleted();
    EXPECT_FALSE (shouldShowWelcome());

    settings.deleteFile();
    // A stored false still shows the Welcome, so it is the value that counts and not merely that
    // the file exists.
    UiSettings::setWelcomeCompleted (false);
    EXPECT_TRUE (shouldShowWelcome());
    markWelcomeCompleted();
    EXPECT_FALSE (shouldShowWelcome());
    // The wish to see it at startup outweighs having completed it.
    UiSettings::setShowWelcomeAtStartup (true);
    EXPECT_TRUE (shouldShowWelcome());
    // Switched off again, because the setting would stay in the profile for later tests.
    UiSettings::setShowWelcomeAtStartup (false);
}

TEST_F (WelcomeComponentGui, GuidesThroughTheFourSteps)
{
    WelcomeComponent welcome (devices, plugins, {});
    WelcomeComponentInspector in (welcome);
    int skipped = 0, finished = 0;
    welcome.onSkip = [&skipped] { ++skipped; };
    welcome.onFinish = [&finished] { ++finished; };
    EXPECT_EQ (welcome.getWidth(), 600);
    EXPECT_EQ (welcome.getHeight(), 500);

    // What one step should show; next is the caption of the button that leads on.
    struct Step { const char* title; bool cards, driver, guide, back, skip; const char* next; };
    const Step steps[] = {
        { "Welcome to Tonmarr", true, false, false, false, true, "CONTINUE" },
        { "Check your audio", false, true, false, true, false, "CONTINUE" },
        { "Find your plugins", false, false, false, true, false, "CONTINUE" },
        { "You're ready to play.", false, false, true, true, false, "START PLAYING" },
    };

    for (int i = 0; i < 4; ++i)
    {
        auto& s = steps[i];
        SCOPED_TRACE (s.title);
        EXPECT_EQ (welcome.getStep(), i);
        EXPECT_EQ (in.title(), s.title);
        EXPECT_EQ (in.cardsShown(), s.cards);
        EXPECT_EQ (in.driverShown(), s.driver);
        EXPECT_EQ (in.guideShown(), s.guide);
        EXPECT_EQ (in.back().isVisible(), s.back);
        EXPECT_EQ (in.skip().isVisible(), s.skip);
        EXPECT_EQ (in.next().getButtonText(), s.next);
        // triggerClick only posts the click, so the messages must be pumped before the next round
        // looks at the new step.
        in.next().triggerClick();
        pump (20);
    }

    // The fourth click, on the last step, calls onFinish and leaves the step at 3, which is why
    // going back leads to 2.
    EXPECT_EQ (finished, 1);
    in.back().triggerClick();
    pump (20);
    EXPECT_EQ (welcome.getStep(), 2);
    // The skip button is offered on the first step only.
    welcome.goToStep (0);
    in.skip().triggerClick();
    pump (20);
    EXPECT_EQ (skipped, 1);
}

TEST_F (WelcomeComponentGui, WithoutADeviceTheAudioStepSaysSoAndTheMeterWatchesTheInput)
{
    float level = 0.0f;
    // The meter's source captures level by reference, so changing the variable between ticks
    // changes the input it sees.
    WelcomeComponent welcome (devices, plugins, [&level] { return level; });
    WelcomeComponentInspector in (welcome);
    welcome.goToStep (1);
    EXPECT_EQ (in.status(), "No audio device is open. Choose your interface below, or carry on and fix it later in Audio Settings.");
    EXPECT_FALSE (in.audioOk());
    EXPECT_FALSE (in.input().isEnabled());

    // About -48.2 dB is not yet a signal; -47.96 dB is.
    level = 0.0039f;
    // The level is taken up in the timer's callback, so each new value needs a tick before
    // anything can be checked.
    in.tick();
    EXPECT_FALSE (in.signalSeen());
    level = 0.004f;
    in.tick();
    EXPECT_TRUE (in.signalSeen());

    // Silence lets the bar fall by 15 % a tick; the signal stays seen.
    level = 0.0f;
    const auto before = in.shownLevel();
    in.tick();
    // The fall is relative to the bar's present height: two silent ticks leave 0.85 times 0.85,
    // about 72 %.
    EXPECT_FLOAT_EQ (in.shownLevel(), before * 0.85f);
    EXPECT_TRUE (in.signalSeen());
}

TEST_F (WelcomeComponentGui, ScansTheFixturePluginsInAScannerProcess)
{
    // One fixture crashes while it is created: only its scanner process dies.
    ScopedEnv crash ("TONMARR_FIXTURE_CREATE_FAULT", "crash");
    WelcomeComponent welcome (devices, plugins, {});
    WelcomeComponentInspector in (welcome);
    welcome.goToStep (2);
    EXPECT_EQ (in.scan().getButtonText(), "SCAN FOR PLUGINS");
    EXPECT_EQ (in.scanStatus().getText(), "Not scanned yet.");

    // Only the fixtures folder is searched, so the result does not depend on the plug-ins
    // installed on the machine. The crash variable is set before this call because a child process
    // normally takes its environment from its parent when it starts.
    welcome.startScan (juce::FileSearchPath (juce::File (TONMARR_FIXTURES_DIR).getFullPathName()));
    // Checked without pumping, so startScan itself has to switch the state. The disabled button
    // keeps a second scan from being clicked while one is running.
    EXPECT_TRUE (welcome.isScanning());
    EXPECT_FALSE (in.scan().isEnabled());
    EXPECT_TRUE (in.scanStatus().getText().startsWith ("Scanning... "));

    // Away from the step and back, the scan goes on.
    welcome.goToStep (1);
    welcome.goToStep (2);
    // Allows four minutes, as processes are started for the files. ASSERT, because everything
    // below reads the finished result.
    ASSERT_TRUE (pumpUntil ([&] { return ! welcome.isScanning(); }, 240000));

    const auto count = plugins.getKnownPluginList().getNumTypes();
    // A lower bound, so fixtures can be added without touching the test; the status text is then
    // compared with the actual count.
    EXPECT_GE (count, 8);
    EXPECT_EQ (in.scanStatus().getText(), juce::String (count) + " plugins found");
    EXPECT_EQ (in.scanStatus().findColour (juce::Label::textColourId), juce::Colour (0xff5ecf8a));
    // The one skipped file is the fixture that crashes, and the wording is singular to match.
    EXPECT_EQ (in.scanDetail().getText(), "1 file could not be read and was skipped. Plugin Manager lists them.");
    EXPECT_TRUE (in.scan().isEnabled());
    EXPECT_EQ (in.scan().getButtonText(), "RESCAN");

    // Looks through the whole list by part of the name: a plug-in that crashed must not be offered
    // as known.
    bool createFaultListed = false;
    for (const auto& type : plugins.getKnownPluginList().getTypes())
        createFaultListed = createFaultListed || type.name.contains ("CreateFault");
    EXPECT_FALSE (createFaultListed);

    // The manager saved the list.
    EXPECT_TRUE (pumpUntil ([&] { return plugins.getKnownListFile().loadFileAsString().contains ("TonmarrTestGain"); }, 10000));
}

TEST_F (WelcomeComponentGui, TheDriverAdviceHasRoomForItsSentenceAndAFailedOpenIsTold)
{
    WelcomeComponent welcome (devices, plugins, {});
    WelcomeComponentInspector in (welcome);
    welcome.goToStep (1);

    // The longest advice, on two lines of the hint's width, never squeezed, above the next row.
    auto& hint = in.driverHint();
    const auto advice = juce::String ("ALSA keeps the interface for Tonmarr alone. Choose JACK to share it with other programs.");
    // Set by hand, so the check does not depend on which audio driver the machine has.
    hint.setText (advice, juce::dontSendNotification);
    // A new text in a label does not lay out its parent, so the layout is run explicitly before
    // measuring.
    welcome.resized();
    const auto font = hint.getFont();
    // The text is drawn inside the label's border, so only the width within it counts.
    const auto lineWidth = (float) hint.getBorderSize().subtractedFrom (hint.getLocalBounds()).getWidth();
    // Rounded up to whole pixels: a font height of 14.5 needs 29 for two lines.
    EXPECT_GE (hint.getHeight(), (int) std::ceil (2.0f * font.getHeight()));
    EXPECT_LE (font.getStringWidthFloat (advice), 2.0f * lineWidth * 0.95f);
    // A JUCE label may squeeze its text sideways down to this scale; 1.0 rules that out, so the
    // advice has to fit at full width.
    EXPECT_EQ (hint.getMinimumHorizontalScale(), 1.0f);
    EXPECT_LE (hint.getBottom(), in.input().getY());

    // No browser for the guide: the last step's note says what to do instead, in red.
    testsupport::StubOpeners openers;
    // The stub's exit code 3 plays the missing browser. It is set before the click, which is what
    // starts the opener.
    testsupport::ScopedEnv failing ("STUB_EXIT", "3");
    welcome.goToStep (3);
    in.userGuide().triggerClick();
    // Both the click and the opener's failure arrive through later messages, so the wait is on the
    // note's own text.
    ASSERT_TRUE (pumpUntil ([&] { return in.closingNote().getText().startsWith ("Could not open the user guide."); }, 10000));
    EXPECT_EQ (in.closingNote().getText(), "Could not open the user guide. Open it in your browser: " + UserGuide::getPageFile().getFullPathName());
    EXPECT_EQ (in.closingNote().findColour (juce::Label::textColourId), Palette::recordRed);
}
