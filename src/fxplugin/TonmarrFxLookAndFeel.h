#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The look of the Tonmarr FX editor: the application's dark palette and its
// flat, rounded buttons, combo boxes, popup menus and tooltips, without the
// application's window chrome. Each editor owns one, sets it on itself (its
// children inherit it) and on every popup menu it opens. Buttons with the
// component property "tint" (an ARGB integer: the scene buttons) are drawn
// in that colour. Message thread.
class TonmarrFxLookAndFeel : public juce::LookAndFeel_V4
{
public:
    static inline const juce::Identifier tintProperty { "tint" };

    TonmarrFxLookAndFeel();

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool highlighted, bool down) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    juce::Font getPopupMenuFont() override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;

    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;

    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;

    // The shared background of the plain buttons (the plus button and the
    // rows' edit buttons draw it too).
    static void paintButtonBody (juce::Graphics&, juce::Button&, bool highlighted, bool down);

    // The rule of the application's tooltips: beside the mouse, away from the
    // nearer edges, inside the parent area.
    static juce::Rectangle<int> placeTooltip (juce::Point<int> textSize, juce::Point<int> mouse,
                                              juce::Rectangle<int> parentArea);

private:
    static juce::TextLayout layoutTooltip (const juce::String& text);

    JUCE_DECLARE_NON_COPYABLE (TonmarrFxLookAndFeel)
};
