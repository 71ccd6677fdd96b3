/*
 * Applies one set of fonts, colours and measurements to labels and buttons that the panels own,
 * keeping no state between calls. A panel calls header() before layoutHeader(), which measures the
 * title with the font and text set there.
 */
#include "tools/ToolPanelLook.h"
#include "look/Palette.h"
#include "look/UiFonts.h"

namespace ToolPanelLook
{
    void header (juce::Label& title, const juce::String& text, juce::TextButton& expandButton)
    {
        title.setText (text, juce::dontSendNotification);
        title.setFont (headingFont (12.0f, juce::Font::bold));
        title.setColour (juce::Label::textColourId, Palette::textSecondary);
        title.setInterceptsMouseClicks (false, false);

        expandButton.setComponentID ("setlistExpand");
        // The button flips its own state before onClick runs, so a handler can read the new state
        // from it.
        expandButton.setClickingTogglesState (true);
        expandButton.setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
    }

    void layoutHeader (juce::Rectangle<int> strip, juce::Label& title, juce::TextButton& expandButton)
    {
        title.setBounds (strip.removeFromLeft (juce::jmin (strip.getWidth(), title.getFont().getStringWidth (title.getText()) + 10)));
        expandButton.setBounds (strip.removeFromLeft (juce::jmin (18, strip.getWidth())).withSizeKeepingCentre (18, 18));
    }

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
        // Integer division drops the half pixel: a 40 px box in a 101 px slot at x = 10 lands at
        // 10 + 30 = 40.
        return { slot.getX() + (slot.getWidth() - w) / 2, y, w, h };
    }

    bool inNativeInteraction (const juce::Component& c)
    {
        auto* top = c.getTopLevelComponent();
        // A property that was not set reads as a void var, which converts to false, so such a
        // window holds no timer back.
        return top != nullptr && (bool) top->getProperties()["nativeWindowInteraction"];
    }
}
