#include "tools/ToolPanelLook.h"
#include "ui/Palette.h"
#include "ui/UiFonts.h"

namespace ToolPanelLook
{
    void caption (juce::Label& label, const juce::String& text)
    {
        label.setText (text, juce::dontSendNotification);
        label.setFont (headingFont (9.5f, juce::Font::bold));
        label.setJustificationType (juce::Justification::centred);
        label.setColour (juce::Label::textColourId, Palette::textSecondary);
        label.setInterceptsMouseClicks (false, false);
    }

    void textButton (juce::TextButton& b)
    {
        b.setColour (juce::TextButton::buttonColourId, Palette::panel);
        b.setColour (juce::TextButton::textColourOffId, Palette::textPrimary);
        b.setColour (juce::TextButton::textColourOnId, Palette::accent);
    }

    juce::Rectangle<int> centredIn (juce::Rectangle<int> slot, int w, int h, int y)
    {
        return { slot.getX() + (slot.getWidth() - w) / 2, y, w, h };
    }

    bool inNativeInteraction (const juce::Component& c)
    {
        auto* top = c.getTopLevelComponent();
        return top != nullptr && (bool) top->getProperties()["nativeWindowInteraction"];
    }
}
