// The windows in which Tonmarr FX shows its hosted plug-ins' editors.

#include "FxTestKit.h"
#include "audio/PluginChain.h"
#include "fxplugin/HostedEditorWindows.h"
#include "support/BareDisplay.h"

#include <gtest/gtest.h>

using namespace fxtest;

namespace
{
    // Finds hidden windows as well, so a null result means that no such window is on the desktop,
    // not merely that it can't be seen.
    juce::DocumentWindow* windowTitled (const juce::String& title)
    {
        auto& desktop = juce::Desktop::getInstance();

        for (int i = desktop.getNumComponents(); --i >= 0;)
            if (auto* w = dynamic_cast<juce::DocumentWindow*> (desktop.getComponent (i)))
                if (w->getName() == title)
                    return w;

        return nullptr;
    }

    juce::Rectangle<int> usableArea()
    {
        return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    }
}

class HostedEditorWindowsGui : public testing::Test
{
protected:
    void SetUp() override   { prepareBareDisplay(); }
};

TEST_F (HostedEditorWindowsGui, OpensOneWindowPerPluginAndDeletesClosedOnesLater)
{
    auto gain = loadPlugin (fixture ("TonmarrTestGain"));
    ASSERT_NE (gain, nullptr);
    // Declared after the plug-in and so destroyed before it: JUCE requires an editor to be deleted
    // before its processor.
    HostedEditorWindows windows;

    ASSERT_EQ (windows.open (*gain, "Gain - Tonmarr FX", nullptr), "");
    EXPECT_TRUE (windows.isOpen (gain.get()));
    // Opening the same plug-in again succeeds but must reuse its window, so the count stays at 1.
    ASSERT_EQ (windows.open (*gain, "Gain - Tonmarr FX", nullptr), "");
    EXPECT_EQ (windows.getNumWindows(), 1);

    // A plug-in without an editor of its own gets the generic one, on top.
    auto* window = windowTitled ("Gain - Tonmarr FX");
    ASSERT_NE (window, nullptr);
    EXPECT_NE (dynamic_cast<juce::GenericAudioProcessorEditor*> (window->getContentComponent()), nullptr);
    EXPECT_TRUE (window->isAlwaysOnTop());

    // Closed: hidden at once, deleted later; reopening at once makes a new one.
    dynamic_cast<HostedEditorWindows::Window*> (window)->closeButtonPressed();
    EXPECT_FALSE (windows.isOpen (gain.get()));
    ASSERT_EQ (windows.open (*gain, "Gain - Tonmarr FX", nullptr), "");
    EXPECT_TRUE (windows.isOpen (gain.get()));
    // The closed window may still be counted beside the new one, so the count is polled while
    // messages run. The check after it shows that the window left over is the new one.
    EXPECT_TRUE (pumpUntil ([&] { return windows.getNumWindows() == 1; }, 5000));
    EXPECT_TRUE (windows.isOpen (gain.get()));

    // Unlike the close button, this has to delete at once: no messages are pumped before the
    // checks.
    windows.deleteFor (gain.get());
    EXPECT_EQ (windows.getNumWindows(), 0);
    EXPECT_EQ (windowTitled ("Gain - Tonmarr FX"), nullptr);
}

TEST_F (HostedEditorWindowsGui, CentresNewWindowsAndPullsThemBackOntoTheScreen)
{
    auto gain = loadPlugin (fixture ("TonmarrTestGain"));
    HostedEditorWindows windows;

    juce::Component reference;
    reference.setBounds (100, 100, 460, 400);
    reference.addToDesktop (0);
    reference.setVisible (true);

    ASSERT_EQ (windows.open (*gain, "Placed", &reference), "");
    auto* window = windowTitled ("Placed");
    ASSERT_NE (window, nullptr);
    const auto area = usableArea();
    // The reference's own centre is at (330, 300), but the window is expected in the middle of the
    // usable screen area. The tolerance of 2 pixels absorbs the rounding when odd sizes are
    // halved.
    EXPECT_NEAR (window->getBounds().getCentreX(), area.getCentreX(), 2);
    EXPECT_NEAR (window->getBounds().getCentreY(), area.getCentreY(), 2);

    // Dragged half off the screen, then opened again.
    window->setTopLeftPosition (area.getRight() - 40, area.getBottom() - 30);
    ASSERT_EQ (windows.open (*gain, "Placed", &reference), "");
    EXPECT_TRUE (area.contains (window->getBounds())) << window->getBounds().toString();
    // The window had only 40 pixels of its width on the screen. Equal right edges show it was
    // moved just as far left as needed, not centred again.
    EXPECT_EQ (window->getBounds().getRight(), area.getRight());
}

TEST_F (HostedEditorWindowsGui, LeavesACrashedPluginsWindowAloneForGood)
{
    // Both variables are set before the plug-in is loaded and stay set until the test ends, so
    // they cover the editor's whole life.
    ScopedEnv editor ("TONMARR_FIXTURE_CRASH_EDITOR", "1");
    ScopedEnv crashAt ("TONMARR_FIXTURE_CRASH_AT", "2");
    PluginKit crashKit { "TonmarrTestCrash" };
    PluginChain chain (PluginChain::guitar);
    chain.setPluginLookup (PluginChain::lookupIn (crashKit.known));
    chain.prepareToPlay (48000.0, 128, 2);
    ASSERT_EQ (chain.insertPlugin (crashKit.get ("TonmarrTestCrash"), crashKit.formats, {}, false, -1), "");

    HostedEditorWindows windows;
    ASSERT_EQ (windows.open (*chain.getInstance (0), "Crash - Tonmarr FX", nullptr), "");
    auto* window = windowTitled ("Crash - Tonmarr FX");
    ASSERT_NE (window, nullptr);
    // Lets the window's pending messages run while the plug-in still works; after the crash
    // nothing may paint it.
    pump (300);

    juce::AudioBuffer<float> block (2, 128);
    juce::MidiBuffer midi;

    for (int i = 0; i < 3; ++i)
        chain.process (block, midi, nullptr);

    // The fault stays inside the chain, which marks the slot and lets the test go on. Everything
    // below is about a crashed plug-in, so the test stops here if the slot isn't marked.
    ASSERT_TRUE (chain.isSlotCrashed (0));

    // Its window leaves the screen and the list, but nothing of the plug-in
    // is asked to hide, paint or go: its editor faults when painted or deleted.
    windows.closeFor (chain.getInstanceUnchecked (0));
    EXPECT_EQ (windows.getNumWindows(), 0);
    EXPECT_FALSE (windows.isOpen (chain.getInstanceUnchecked (0)));
    EXPECT_TRUE (window->isVisible());   // JUCE was not told
    windows.closeAll();
    pump (500);
    // The pump gave any postponed deletion time to run. Finding the same pointer on the desktop
    // shows that the window was left undeleted on purpose, even by closeAll.
    EXPECT_EQ (windowTitled ("Crash - Tonmarr FX"), window);
}
