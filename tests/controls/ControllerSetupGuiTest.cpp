// The footswitch set-up wizard on a controller played through the input
// callback: it learns one switch per step, in one or two control sets, says
// when a switch moved from an earlier step or came from another device,
// walks back and skips, saves each switch as it is learned, and takes back
// only its own learns and roles unless DONE is clicked.

#include "ControlPagesRig.h"
#include "controls/ControllerSetupComponent.h"
#include "ControlsInspector.h"
#include "rig/PresetLibrary.h"

using namespace controlpages;

class ControllerSetupInspector
{
public:
    using Wizard = ControllerSetupComponent;
    static int step (Wizard& w)                      { return w.currentStep; }
    static juce::String prompt (Wizard& w)           { return w.prompt.getText(); }
    static juce::String status (Wizard& w)           { return w.status.getText(); }
    static juce::String stepText (Wizard& w, int i)  { return w.stepMappingText (i); }
    static juce::TextButton& back (Wizard& w)        { return w.backButton; }
    static juce::TextButton& skip (Wizard& w)        { return w.skipButton; }
    static juce::TextButton& done (Wizard& w)        { return w.doneButton; }
    static juce::TextButton& hold (Wizard& w)        { return w.holdButton; }
};

using I = ControllerSetupInspector;

namespace
{
    const juce::String fbv ("alsa:FBV:0"), fbvPort2 ("alsa:FBV:1"), other ("alsa:Keys:0");

    class ControllerSetupGui : public LookAndFeelGuiTest
    {
    protected:
        void SetUp() override
        {
            LookAndFeelGuiTest::SetUp();
            rig.plug (fbv, "FBV", false);
            rig.plug (fbvPort2, "FBV (Port 2)", false);
        }

        std::unique_ptr<Shown<ControllerSetupComponent>> showWizard()
        {
            auto wizard = std::make_unique<ControllerSetupComponent> (rig.midi, fbv, "FBV");
            wizard->onDone = [this] { ++doneCalls; };
            auto shown = std::make_unique<Shown<ControllerSetupComponent>> (std::move (wizard));
            EXPECT_TRUE (pumpUntil ([&] { return shown->page.isShowing(); }, waitMs));
            EXPECT_TRUE (rig.midi.isLearning());
            // The wizard gave the controller's ports Host: they open on the worker's thread.
            EXPECT_TRUE (pumpUntil ([&] { return rig.ports->isOpen (fbv) && rig.ports->isOpen (fbvPort2); }, waitMs));
            return shown;
        }

        // A footswitch press and release; the wizard moves past "Got it." to the next step.
        void press (ControllerSetupComponent& w, int number, const juce::String& device = fbv)
        {
            const auto before = I::step (w);
            rig.send (device, cc (1, number, 127));
            rig.send (device, cc (1, number, 0));
            ASSERT_TRUE (pumpUntil ([&] { return I::step (w) == before + 1; }, waitMs));

            if (I::step (w) < ControllerSetupComponent::numSteps)
                ASSERT_TRUE (pumpUntil ([&] { return I::prompt (w) != "Got it." && rig.midi.isLearning(); }, waitMs))
                    << I::prompt (w);
        }

        MidiRig rig;
        int doneCalls = 0;
    };
}

TEST_F (ControllerSetupGui, OneSetWhenTheSetSwitchIsSkippedAndTheSiblingPortLetGo)
{
    auto shown = showWizard();
    auto& w = shown->page;

    // Every port of the controller answers while the wizard runs.
    EXPECT_TRUE (rig.device (fbv).host);
    EXPECT_TRUE (rig.device (fbvPort2).host);
    EXPECT_EQ (I::prompt (w), "Press the switch for Scene A (on an FBV: A)");
    EXPECT_FALSE (I::back (w).isEnabled());
    I::back (w).onClick();
    EXPECT_EQ (I::step (w), 0);

    for (int i = 0; i < 7; ++i)
        press (w, 20 + i);

    EXPECT_TRUE (I::hold (w).isVisible());
    I::skip (w).onClick();
    EXPECT_EQ (I::prompt (w), "Press the switch for Play / pause (on an FBV: A)");

    for (int i = 0; i < 5; ++i)
        press (w, 30 + i);

    EXPECT_EQ (I::prompt (w), "All set. Click DONE.");
    EXPECT_FALSE (I::skip (w).isEnabled());

    // Each switch is written as it is learned; the other port's Host role is not.
    EXPECT_TRUE (rig.settingsFile().loadFileAsString().contains ("action=\"undoLoop\""));
    EXPECT_TRUE (rig.settingsFile().loadFileAsString().contains ("id=\"" + fbvPort2 + "\" name=\"FBV (Port 2)\" host=\"0\""));

    I::done (w).onClick();
    EXPECT_EQ (doneCalls, 1);
    EXPECT_EQ (rig.mappingsText(), "Scene A@0, Scene B@0, Scene C@0, Scene D@0, Tap tempo@0, Previous preset/song@0, "
                                   "Next preset/song@0, Play@0, Stop@0, Record@0, Loop on/off@0, Undo overdub@0");
    EXPECT_TRUE (rig.device (fbv).host);
    EXPECT_FALSE (rig.device (fbvPort2).host);
    const auto xml = rig.settingsFile().loadFileAsString();
    EXPECT_TRUE (xml.contains ("action=\"undoLoop\"")) << xml;
}

TEST_F (ControllerSetupGui, ASetSwitchMakesASecondSetAndHoldLearnsAMomentarySwitch)
{
    auto shown = showWizard();
    auto& w = shown->page;

    for (int i = 0; i < 7; ++i)
        press (w, 20 + i);

    // HOLD restarts the learn as a momentary-switch learn.
    I::hold (w).setToggleState (true, juce::dontSendNotification);
    I::hold (w).onClick();
    EXPECT_TRUE ((bool) I::hold (w).getProperties()["glow"]);
    press (w, 20);
    EXPECT_EQ (I::stepText (w, 7), "CC 20 | ch 1 (hold)");
    EXPECT_EQ (I::prompt (w), "Set 2: Press the switch for Play / pause (on an FBV: A)");

    press (w, 20);   // scene A's switch, now Play in set 2
    I::skip (w).onClick();
    I::skip (w).onClick();
    I::skip (w).onClick();
    I::skip (w).onClick();

    // BACK from the end keeps the last assignment listed.
    I::back (w).onClick();
    EXPECT_EQ (I::step (w), 12);
    I::done (w).onClick();

    EXPECT_EQ (rig.mappingsText(), "Scene A@1, Scene B@1, Scene C@1, Scene D@1, Tap tempo@1, Previous preset/song@1, "
                                   "Next preset/song@1, Switch control set@0 hold, Play@2");
    EXPECT_EQ (rig.midi.getControlSet(), 1);
}

TEST_F (ControllerSetupGui, ASwitchUsedAgainMovesAndAnotherDeviceIsTakenAnyway)
{
    rig.plug (other, "Keys", true);
    auto shown = showWizard();
    auto& w = shown->page;

    press (w, 20);
    press (w, 20);
    EXPECT_EQ (I::status (w), "That switch was Scene A; it is Scene B now.");
    EXPECT_EQ (I::stepText (w, 0), "");

    // BACK shows the previous step with its switch still listed.
    I::back (w).onClick();
    EXPECT_EQ (I::step (w), 1);
    EXPECT_EQ (I::stepText (w, 1), "CC 20 | ch 1");
    EXPECT_EQ (I::status (w), "");

    press (w, 40, other);
    EXPECT_EQ (I::status (w), "That came from another MIDI device; it is assigned anyway.");
}

TEST_F (ControllerSetupGui, GoingWithoutDoneKeepsNothing)
{
    rig.plug (other, "Keys", true);
    rig.midi.saveSettings();
    const auto before = rig.settingsFile().loadFileAsString();
    const auto mappingsBefore = rig.mappingsText();

    {
        auto shown = showWizard();
        press (shown->page, 20);
        press (shown->page, 21);
        EXPECT_TRUE (rig.device (fbvPort2).host);
        // Saved as learned: a program that stops now keeps them.
        EXPECT_TRUE (rig.settingsFile().loadFileAsString().contains ("action=\"sceneB\""));

        // Closed by its title bar.
        shown->window.closeButtonPressed();
        EXPECT_FALSE (rig.midi.isLearning());
    }

    EXPECT_EQ (rig.mappingsText(), mappingsBefore);
    EXPECT_FALSE (rig.device (fbv).host);
    EXPECT_FALSE (rig.device (fbvPort2).host);
    EXPECT_TRUE (rig.device (other).host);
    EXPECT_EQ (rig.settingsFile().loadFileAsString(), before);

    // Saves work again once it has gone.
    rig.midi.setDeviceRoles (fbv, false, true);
    EXPECT_NE (rig.settingsFile().loadFileAsString(), before);
}

TEST_F (ControllerSetupGui, AMappingLearnedOnTheControlsPageWhileTheWizardIsOpenOutlivesItsCancel)
{
    rig.plug (other, "Keys", true);
    TempFolder libraryFolder;
    PresetLibrary library { libraryFolder.get() };
    Shown<ControlsComponent> page (std::make_unique<ControlsComponent> (&rig.midi, &library, nullptr));

    {
        auto shown = showWizard();
        auto& w = shown->page;
        press (w, 20);

        // The KEYBOARD & MIDI page learns Tap tempo meanwhile: the wizard's
        // learn gives way and starts again afterwards.
        ControlsInspector::midi (page.page, SM::tapTempo).onClick();
        rig.send (other, cc (1, 50, 127));
        ASSERT_TRUE (pumpUntil ([&] { return ! rig.midi.isLearning(); }, waitMs));
        ASSERT_TRUE (pumpUntil ([&] { return rig.midi.isLearning() && I::step (w) == 1; }, waitMs));
        press (w, 21);

        // Cancelled by the window's close button.
        shown->window.closeButtonPressed();
    }

    // Quit.
    rig.midi.stop();

    EXPECT_EQ (rig.mappingsText(), "Tap tempo@0");
    const auto xml = rig.settingsFile().loadFileAsString();
    EXPECT_TRUE (xml.contains ("action=\"tapTempo\"")) << xml;
    EXPECT_FALSE (xml.contains ("action=\"sceneA\"")) << xml;
    EXPECT_FALSE (xml.contains ("action=\"sceneB\"")) << xml;
    EXPECT_FALSE (rig.device (fbv).host);
    EXPECT_FALSE (rig.device (fbvPort2).host);
}
