/*
 * Paints a title bar button from its fixed kind and the document window around it, which is looked
 * up again at each paint. A hover or press lays down a flat fill first; the glyph then goes on
 * top, dimmed in an inactive window unless it is a hovered close button.
 */
#include "ui/TitleBarButton.h"
#include "look/SystemFontNames.h"
#include "ui/LogoAndBadges.h"
#include "look/Palette.h"
#include "ui/StrumhallLookAndFeel.h"

namespace
{
    juce::String nameOf (int kind)
    {
        switch (kind)
        {
            case juce::DocumentWindow::minimiseButton: return "Minimize";
            case juce::DocumentWindow::maximiseButton: return "Maximize";
            default:                                   return "Close";
        }
    }

    // The icon font of the title bar, decided once.
    const juce::String& glyphFont()
    {
        // Chosen at the first paint and kept until the program ends, so a font installed later is
        // not noticed.
        static const juce::String name = SystemFontNames::contains ("Segoe Fluent Icons")
                                             ? "Segoe Fluent Icons" : "Segoe MDL2 Assets";
        return name;
    }
}

TitleBarButton::TitleBarButton (int buttonKind) : juce::Button (nameOf (buttonKind)), kind (buttonKind)
{
    setWantsKeyboardFocus (false);
}

void TitleBarButton::paintButton (juce::Graphics& g, bool hovered, bool pressed)
{
    auto* window = findParentComponentOfClass<juce::DocumentWindow>();
    // Outside a document window the button counts as active.
    const bool active = window == nullptr || window->isActiveWindow();
    const bool close = kind == juce::DocumentWindow::closeButton;

    if (hovered || pressed)
    {
        // Pressing weakens the fill: close drops from alpha 1.0 to 0.85, the others from 0.1 to
        // 0.06.
        g.setColour (close ? Palette::closeRed.withAlpha (pressed ? 0.85f : 1.0f)
                           : Palette::textPrimary.withAlpha (pressed ? 0.06f : 0.1f));
        g.fillRect (getLocalBounds());
    }

    juce::juce_wchar glyph = 0xE8BB;
    if (kind == juce::DocumentWindow::minimiseButton)
        glyph = 0xE921;
    else if (kind == juce::DocumentWindow::maximiseButton)
        glyph = window != nullptr && StrumhallLookAndFeel::flag (*window, StyleProperty::showRestoreGlyph) ? 0xE923 : 0xE922;

    const auto colour = close && hovered ? juce::Colours::white : (active ? Palette::textPrimary : Palette::textSecondary);
    // In a button 46 wide the glyph's box spans x 18 to 28.
    drawIconGlyph (g, glyph, glyphFont(), juce::Rectangle<float> (10.0f, 10.0f).withCentre (getLocalBounds().toFloat().getCentre()),
                   colour);
}
