// The Audio Settings panel's layout: the input choice and JUCE's controls share
// one column from the caption column to 16 px before the right edge, that
// column is empty when the panel is narrower than the captions, and the empty
// MIDI output reads "No MIDI output".

#include "support/TestSupport.h"
#include "ui/AudioSettingsPanel.h"
#include "ui/BareDisplay.h"
#include "ui/SelectorControls.h"

#include <gtest/gtest.h>

using namespace testsupport;
using namespace selectorcontrols;

namespace
{
    class AudioSettingsPanelGui : public LookAndFeelGuiTest
    {
    protected:
        juce::AudioDeviceManager devices;
    };
}

TEST_F (AudioSettingsPanelGui, TheInputChoiceAndTheSelectorShareOneColumn)
{
    AudioSettingsPanel panel (devices);
    panel.setSize (500, 560);
    panel.fitToSelector();

    auto* input = dynamic_cast<juce::ComboBox*> (panel.findChildWithID ("audioInputChannel"));
    auto* types = boxFor (panel, "Audio device type:");
    auto* midiOutput = boxFor (panel, "MIDI Output:");
    ASSERT_NE (input, nullptr);
    ASSERT_NE (types, nullptr);
    ASSERT_NE (midiOutput, nullptr);

    EXPECT_EQ (input->getRight(), 484);
    EXPECT_EQ (input->getY(), 30);
    const auto typesInPanel = panel.getLocalArea (types->getParentComponent(), types->getBounds());
    EXPECT_NEAR (typesInPanel.getX(), input->getX(), 1);
    EXPECT_NEAR (typesInPanel.getRight(), input->getRight(), 1);
    EXPECT_GE (typesInPanel.getY(), 60);

    // The panel follows the selector's height.
    auto* selector = types->getParentComponent();
    EXPECT_EQ (panel.getHeight(), selector->getBottom());

    // Without an output device there is no input to choose.
    EXPECT_EQ (input->getNumItems(), 0);
    EXPECT_FALSE (input->isEnabled());
    EXPECT_EQ (midiOutput->getText(), "No MIDI output");

    // Narrower than the caption column: the column has no width left.
    panel.setSize (100, panel.getHeight());
    EXPECT_EQ (input->getWidth(), 0);
    EXPECT_EQ (selector->getWidth(), 0);
}
