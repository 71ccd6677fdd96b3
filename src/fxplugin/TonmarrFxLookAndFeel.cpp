/*
 * Loads JUCE's colour table once in the constructor and then draws by hand the button, combo box,
 * menu and tooltip shapes that the table alone cannot give. The drawing code partly reads that
 * table back through findColour and partly uses the palette directly, so a colour changed on one
 * component reaches only the parts that look it up. Tooltip measuring and tooltip painting share
 * one text layout and the same margins, and have to change together. Fonts asked for by any of
 * these methods pass through getTypefaceForFont, which adds the fallback face.
 */
#include "fxplugin/TonmarrFxLookAndFeel.h"
#include "look/FallbackTypeface.h"
#include "look/Palette.h"
#include "look/UiFonts.h"

#include <cmath>

namespace
{
    // Fill of buttons, combo boxes and text fields. paintButtonBody uses this constant and not the
    // button's colour ids, so setting buttonColourId on a single button does not change its body.
    const juce::Colour raised { 0xff18202b };
}

TonmarrFxLookAndFeel::TonmarrFxLookAndFeel()
{
    using namespace juce;
    setDefaultSansSerifTypefaceName (uiTypefaceName());

    // Button text has one colour for both toggle states, because the toggle is shown by the
    // outline and tint in paintButtonBody.
    const std::pair<int, Colour> colours[] = {
        { ResizableWindow::backgroundColourId, Palette::darkest },
        { TextButton::buttonColourId, raised },
        { TextButton::buttonOnColourId, raised },
        { TextButton::textColourOffId, Palette::textPrimary },
        { TextButton::textColourOnId, Palette::textPrimary },
        { ComboBox::backgroundColourId, raised },
        { ComboBox::textColourId, Palette::textPrimary },
        { ComboBox::outlineColourId, Palette::outline },
        { ComboBox::arrowColourId, Palette::textSecondary },
        { PopupMenu::backgroundColourId, Palette::window },
        { PopupMenu::textColourId, Palette::textPrimary },
        { PopupMenu::headerTextColourId, Palette::textSecondary },
        { PopupMenu::highlightedBackgroundColourId, Palette::accent.withAlpha (0.3f) },
        { PopupMenu::highlightedTextColourId, Palette::textPrimary },
        { Label::textColourId, Palette::textPrimary },
        { ScrollBar::thumbColourId, Palette::outline.brighter (0.2f) },
        { TooltipWindow::backgroundColourId, Palette::window },
        { TooltipWindow::textColourId, Palette::textPrimary },
        { TooltipWindow::outlineColourId, Palette::outline },
        { AlertWindow::backgroundColourId, Palette::window },
        { AlertWindow::textColourId, Palette::textPrimary },
        { AlertWindow::outlineColourId, Palette::outline },
        { TextEditor::backgroundColourId, raised },
        { TextEditor::textColourId, Palette::textPrimary },
        { TextEditor::outlineColourId, Palette::outline },
        { TextEditor::focusedOutlineColourId, Palette::accent },
        { TextEditor::highlightColourId, Palette::accent.withAlpha (0.35f) },
        { CaretComponent::caretColourId, Palette::accent },
    };

    for (const auto& [id, colour] : colours)
        setColour (id, colour);
}

juce::Typeface::Ptr TonmarrFxLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    // The search for the interface's own face may give null; JUCE's choice then takes its place,
    // and either one is wrapped so that the fallback applies to both.
    auto face = findUiTypeface (font);
    return FallbackTypeface::wrap (face != nullptr ? face : LookAndFeel_V4::getTypefaceForFont (font), font);
}

//==============================================================================
void TonmarrFxLookAndFeel::paintButtonBody (juce::Graphics& g, juce::Button& button, bool highlighted, bool down)
{
    const auto bounds = button.getLocalBounds().toFloat();
    // The half-pixel inset centres a one-pixel outline on whole pixels, which keeps it sharp: a
    // 100 x 30 button gets a body of 99 x 29 at (0.5, 0.5). The lower limit of 0 keeps a button
    // without a size from giving a negative width.
    const juce::Rectangle<float> body (bounds.getX() + 0.5f, bounds.getY() + 0.5f,
                                       juce::jmax (0.0f, bounds.getWidth() - 1.0f), juce::jmax (0.0f, bounds.getHeight() - 1.0f));
    constexpr float radius = 6.0f;
    // Pressed wins over hovered, since a pressed button is normally hovered as well.
    const auto base = down ? raised.brighter (0.06f) : highlighted ? raised.brighter (0.03f) : raised;
    const auto toggled = button.getToggleState();
    // A property that was never set reads as a void value, and that selects the plain look below.
    const auto& tint = button.getProperties()[tintProperty];

    if (tint.isVoid())
    {
        const auto factor = button.isEnabled() ? 1.0f : 0.45f;
        g.setColour (base.withMultipliedAlpha (factor));
        g.fillRoundedRectangle (body, radius);

        const auto outline = toggled ? Palette::accent : highlighted ? Palette::outline.brighter (0.35f) : Palette::outline;
        g.setColour (outline.withMultipliedAlpha (factor));
        g.drawRoundedRectangle (body, radius, toggled ? 1.4f : 1.0f);
        return;
    }

    // The cast goes through 64 bits because an opaque ARGB value does not fit a signed 32-bit
    // integer. Cutting it to 32 bits gives the same colour for either way of storing it:
    // 0xff18202b may arrive as 4279771179 or as -15196117.
    const juce::Colour colour ((juce::uint32) (juce::int64) tint);
    g.setColour (toggled ? base.interpolatedWith (colour, 0.28f) : base);
    g.fillRoundedRectangle (body, radius);
    g.setColour (toggled ? colour : colour.withAlpha (highlighted ? 0.6f : 0.35f));
    g.drawRoundedRectangle (body, radius, toggled ? 1.5f : 1.0f);
}

void TonmarrFxLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                                 bool highlighted, bool down)
{
    paintButtonBody (g, button, highlighted, down);
}

juce::Font TonmarrFxLookAndFeel::getTextButtonFont (juce::TextButton&, int)
{
    return headingFont (11.5f, juce::Font::bold);
}

//==============================================================================
void TonmarrFxLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.fillAll (Palette::window);
    g.setColour (Palette::accent.withAlpha (0.55f));
    g.drawRect (0, 0, width, height, 1);
}

juce::Font TonmarrFxLookAndFeel::getPopupMenuFont()
{
    return semiBoldFont (14.0f);
}

void TonmarrFxLookAndFeel::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                                      int& idealWidth, int& idealHeight)
{
    // The base class measures first, so long texts keep their width; only the height of real items
    // is raised to 28, and separators stay thin.
    LookAndFeel_V4::getIdealPopupMenuItemSize (text, isSeparator, standardMenuItemHeight, idealWidth, idealHeight);

    if (! isSeparator)
        idealHeight = juce::jmax (idealHeight, 28);
}

//==============================================================================
void TonmarrFxLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                         juce::ComboBox& box)
{
    const juce::Rectangle<float> rect (0.5f, 0.5f, juce::jmax (0.0f, (float) width - 1.0f), juce::jmax (0.0f, (float) height - 1.0f));
    constexpr float radius = 6.0f;

    g.setColour (box.findColour (juce::ComboBox::backgroundColourId));
    g.fillRoundedRectangle (rect, radius);

    // Passing true counts the children too. The text label covers most of the box, and without it
    // the highlight would vanish over the text.
    g.setColour (box.isMouseOver (true) ? Palette::outline.brighter (0.35f) : box.findColour (juce::ComboBox::outlineColourId));
    g.drawRoundedRectangle (rect, radius, 1.0f);

    // The arrow spans 4 px to each side of this centre and has to stay clear of the label placed
    // by positionComboBoxText. In a box 200 px wide the label ends at 174 and the arrow runs from
    // 177.5 to 185.5.
    const auto cx = (float) width - 18.5f;
    const auto top = (float) height / 2.0f - 2.5f;
    juce::Path arrow;
    arrow.startNewSubPath (cx - 4.0f, top);
    arrow.lineTo (cx, top + 5.0f);
    arrow.lineTo (cx + 4.0f, top);
    g.setColour (box.findColour (juce::ComboBox::arrowColourId));
    g.strokePath (arrow, juce::PathStrokeType (1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

juce::Font TonmarrFxLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return uiFont (14.0f, juce::Font::bold);
}

void TonmarrFxLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // The 36 px taken off the width are 10 before the text and 26 for the arrow.
    label.setBounds (10, 1, box.getWidth() - 36, box.getHeight() - 2);
    label.setFont (getComboBoxFont (box));
}

//==============================================================================
juce::TextLayout TonmarrFxLookAndFeel::layoutTooltip (const juce::String& text)
{
    juce::AttributedString s;
    s.setJustification (juce::Justification::topLeft);
    s.append (text, uiFont (13.0f), Palette::textPrimary);

    juce::TextLayout layout;
    // Lines wrap at 320 px, and measuring and drawing both use this width, so the line breaks
    // agree.
    layout.createLayout (s, 320.0f);
    return layout;
}

juce::Rectangle<int> TonmarrFxLookAndFeel::placeTooltip (juce::Point<int> textSize, juce::Point<int> mouse,
                                                          juce::Rectangle<int> parentArea)
{
    const auto w = textSize.x, h = textSize.y;
    // The added 16 and 10 are the margins around the text. With a parent area of 460 x 600, the
    // mouse at (400, 100) and a text of 120 x 15, the mouse is right of the centre and above it: x
    // = 400 - 136 - 12 = 252 and y = 106, which gives a box of 136 x 25.
    const auto x = mouse.x <= parentArea.getCentreX() ? mouse.x + 24 : mouse.x - (w + 16) - 12;
    const auto y = mouse.y <= parentArea.getCentreY() ? mouse.y + 6 : mouse.y - h - 16;

    return juce::Rectangle<int> (x, y, w + 16, h + 10).constrainedWithin (parentArea)
                                                       .getIntersection (parentArea);
}

juce::Rectangle<int> TonmarrFxLookAndFeel::getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                                             juce::Rectangle<int> parentArea)
{
    const auto layout = layoutTooltip (tipText);
    // Rounded up, because a fraction cut off here would make the box smaller than its text.
    return placeTooltip ({ (int) std::ceil (layout.getWidth()), (int) std::ceil (layout.getHeight()) }, screenPos, parentArea);
}

void TonmarrFxLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    g.fillAll (Palette::window);
    g.setColour (Palette::accent.withAlpha (0.55f));
    g.drawRect (0, 0, width, height, 1);

    // Starts at half of the margins that placeTooltip added, which centres the text block in the
    // box.
    layoutTooltip (text).draw (g, juce::Rectangle<float> (8.0f, 5.0f, (float) width - 16.0f, (float) height - 10.0f));
}
