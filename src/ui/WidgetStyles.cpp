/*
 * Paints text editors, labels, combo boxes, sliders and other small widgets, and works out a few
 * sizes for them. The look of a widget is picked from properties stored on the component itself,
 * read here with has or through LF, so the code keeps no state between calls. Several functions
 * work in pairs and must agree on fonts and margins: positionComboBoxTextStyle places the text
 * around which drawComboBoxStyle puts its arrows, and getTooltipStyleBounds sizes the window that
 * drawTooltipStyle fills. A slider is painted in two steps, the body by drawLinearSliderStyle and
 * then the number by drawLabelStyle, because the text box is a child label of the slider.
 */
#include "ui/WidgetStyles.h"
#include "app/AlertLayout.h"
#include "ui/LogoAndBadges.h"
#include "look/Palette.h"
#include "ui/StrumhallLookAndFeel.h"
#include "ui/StyleDrawing.h"
#include "look/ToolIcons.h"

namespace
{
    using LF = StrumhallLookAndFeel;
    using juce::Rectangle;
    using juce::Point;
    using namespace styledrawing;

    bool has (const juce::Component& c, const juce::Identifier& name)   { return LF::flag (c, name); }

    // Shared by the text placement and the arrow drawing, so both switch to the narrow layout at
    // the same width.
    bool isCompactCentred (const juce::ComboBox& box)
    {
        return has (box, StyleProperty::centred) && box.getWidth() < 120;
    }

    // The label of a combo box's text, which positionComboBoxText sizes.
    float comboTextWidth (const juce::ComboBox& box)
    {
        // Measured with the font that positionComboBoxTextStyle gives the label, otherwise arrows
        // placed from this width would overlap the text or drift away from it.
        return getComboTextFont (box).getStringWidthFloat (box.getText());
    }

    // Icon on the left, text in what remains. A 100 by 24 label with the default icon height gets
    // a 24 by 20 icon at y 2, a gap of 8, and text from x 32 with a width of 68.
    void drawModeIconLabel (juce::Graphics& g, juce::Label& label)
    {
        const float w = (float) label.getWidth(), h = (float) label.getHeight();
        const auto iconHeight = (float) LF::integer (label, StyleProperty::modeIconHeight, 20);
        // Keeps at least 2 px free above and below the icon, whatever height the property asks
        // for.
        const float ih = juce::jmin (h - 4.0f, iconHeight);
        const float iw = 1.2f * ih;
        const float iy = (h - ih) / 2.0f;
        const auto colour = label.isEnabled() ? Palette::accent : Palette::textSecondary;
        const auto mode = LF::text (label, StyleProperty::modeIcon);

        // Too narrow for text: the icon is centred alone and the text is left out.
        if (w < 60.0f)
        {
            drawModeIcon (g, mode, rect ((w - iw) / 2.0f, iy, iw, ih), colour);
            return;
        }

        // An icon wider than the label takes the whole width, so the remaining width cannot go
        // negative.
        const float column = juce::jmin (w, iw);
        drawModeIcon (g, mode, rect (0.0f, iy, iw, ih), colour);

        const float rest = w - column;
        const float gap = juce::jmin (rest, 8.0f);
        const auto area = rect (column + gap, 0.0f, rest - gap, h);

        auto font = label.getFont();
        const auto textWidth = font.getStringWidthFloat (label.getText());
        // Shrinks the font towards the available width, but never below 80 percent. With 68 px
        // free, a 75 px text is scaled by about 0.91; a 100 px text stops at 0.8 and is still too
        // wide, which leaves the rest to drawFittedText.
        if (textWidth > area.getWidth() && textWidth > 0.0f)
            font = font.withHeight (font.getHeight() * juce::jmax (area.getWidth() / textWidth, 0.8f));

        g.setFont (font);
        g.setColour (label.findColour (juce::Label::textColourId));
        g.drawFittedText (label.getText(), area.toNearestInt(), juce::Justification::centredLeft, 1);
    }

    void drawSliderTextBox (juce::Graphics& g, juce::Label& label, const juce::Slider& slider)
    {
        // An opaque component has to paint all of its pixels. The box below leaves its corners
        // open, and the vertical style paints no background at all, so the slider must show
        // through.
        if (label.isOpaque())
            label.setOpaque (false);

        const float w = (float) label.getWidth(), h = (float) label.getHeight();
        const bool vertical = has (slider, StyleProperty::verticalStepper);

        // In a vertical stepper the number stands directly on what the slider painted, without a
        // box of its own.
        if (! vertical)
        {
            // The same corner rule as the slider body: 30 percent of the height up to 6, so 5.4 at
            // a height of 18 and 6 from 20 upwards.
            const float r = juce::jmin (0.3f * h, 6.0f);
            g.setColour (label.findColour (juce::Label::backgroundColourId));
            g.fillRoundedRectangle (rect (0.0f, 0.0f, w, h), r);
            g.setColour (label.findColour (juce::Label::outlineColourId));
            g.drawRoundedRectangle (rect (0.5f, 0.5f, w - 1.0f, h - 1.0f), r, 1.0f);
        }

        auto colour = label.findColour (juce::Label::textColourId);
        if (! label.isEnabled())
            colour = colour.withMultipliedAlpha (0.5f);

        g.setColour (colour);
        // The text grows with the box until 12.5: a height of 16 gives 10.88, and the limit is
        // reached at a height of about 18.4.
        g.setFont (vertical ? getLabelStyleFont (label) : headingFont (juce::jmin (0.68f * h, 12.5f), juce::Font::bold));
        g.drawFittedText (label.getText(), rect (4.0f, 0.0f, w - 8.0f, h).toNearestInt(), juce::Justification::centred, 1, 0.85f);
    }

    // Paints the two buttons over a body that is already drawn. The coordinates must be those of
    // the slider, because the hover test compares them with the mouse position relative to it.
    void drawStepperButtons (juce::Graphics& g, float x, float y, float w, float h, float a, juce::Slider& slider)
    {
        const auto mouse = slider.getMouseXYRelative().toFloat();
        // Counts the child text box as part of the slider. The mouse position is available even
        // when the pointer is over something else on top, so the position alone would not prove a
        // hover.
        const bool over = slider.isMouseOver (true);
        const auto shade = [&] (Rectangle<float> area)
        {
            return (over && area.contains (mouse) ? Palette::textPrimary : Palette::textSecondary).withMultipliedAlpha (a);
        };

        if (has (slider, StyleProperty::verticalStepper))
        {
            // The button column takes a third of the width, at most 30 px: 20 px of a 60 px
            // slider, 30 px of a 120 px one. The upper and lower halves of the column are the two
            // buttons.
            const float xb = x + w - (float) juce::jmin ((int) w / 3, 30);
            const float mid = y + h / 2.0f;

            g.setColour (Palette::outline.withMultipliedAlpha (a));
            g.drawVerticalLine (juce::roundToInt (xb), y + 1.0f, y + h - 1.0f);
            g.drawHorizontalLine (juce::roundToInt (mid), xb, x + w - 1.0f);

            const auto upper = rect (xb, y, x + w - xb, h / 2.0f);
            const auto lower = rect (xb, mid, x + w - xb, h / 2.0f);
            // The sign of n turns the chevron: with -1.8 the middle point lies above the ends and
            // it points up, with 1.8 it points down.
            for (auto [half, n] : { std::pair<Rectangle<float>, float> { upper, -1.8f }, { lower, 1.8f } })
            {
                const auto c = half.getCentre();
                g.setColour (shade (half));
                strokePolyline (g, { { c.x - 4.0f, c.y - n }, { c.x, c.y + n }, { c.x + 4.0f, c.y - n } }, 1.3f);
            }
            return;
        }

        // A quarter of the width per button, at most 22 px: 20 at a width of 80, 22 at 100.
        const float bw = (float) juce::jmin ((int) w / 4, 22);
        g.setColour (Palette::outline.withMultipliedAlpha (a));
        // Both dividers lie just inside the middle part, one right after the left button and one
        // right before the right button, which is why the second is moved back by its own 1 px.
        g.fillRect (rect (x + bw, y + h / 4.0f, 1.0f, h / 2.0f));
        g.fillRect (rect (x + w - bw - 1.0f, y + h / 4.0f, 1.0f, h / 2.0f));

        // Half the length of the minus and plus strokes. A height of 24 gives 3.84, so strokes of
        // 7.68 px.
        const float m = juce::jlimit (3.0f, 5.0f, 0.16f * h);
        const float cy = y + h / 2.0f;
        const float xr = x + w - bw / 2.0f;

        g.setColour (shade (rect (x, y, bw, h)));
        g.fillRect (rect (x + bw / 2.0f - m, cy - 0.75f, 2.0f * m, 1.5f));

        // The plus is two crossed bars filled with the same shade, set once for both.
        g.setColour (shade (rect (x + w - bw, y, bw, h)));
        g.fillRect (rect (xr - m, cy - 0.75f, 2.0f * m, 1.5f));
        g.fillRect (rect (xr - 0.75f, cy - m, 1.5f, 2.0f * m));
    }
}

//==============================================================================
void drawTextEditorBackgroundStyle (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    // Rounded corners show the parent through.
    if (editor.isOpaque())
        editor.setOpaque (false);

    g.setColour (editor.findColour (juce::TextEditor::backgroundColourId));
    g.fillRoundedRectangle (rect (0.0f, 0.0f, (float) width, (float) height), 6.0f);

    // The icon covers x 10 to 24 and is centred vertically, at y 8 in an editor 30 px high. The
    // text is not moved here, so the editor's left indent has to clear it.
    if (has (editor, StyleProperty::searchIcon))
        drawIconGlyph (g, 0xE721, "Segoe MDL2 Assets", rect (10.0f, ((float) height - 14.0f) / 2.0f, 14.0f, 14.0f),
                       Palette::textSecondary);
}

void drawTextEditorOutlineStyle (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    if (! editor.isEnabled())
        return;

    // Focus may sit in a child of the editor, so children count too. A read-only editor keeps the
    // normal outline, since typing would change nothing.
    const bool focused = editor.hasKeyboardFocus (true) && ! editor.isReadOnly();
    const auto colour = editor.findColour (focused ? juce::TextEditor::focusedOutlineColourId : juce::TextEditor::outlineColourId);
    // Setting the outline colour to fully transparent switches the outline off for that state.
    if (colour.isTransparent())
        return;

    g.setColour (colour);
    g.drawRoundedRectangle (rect (0.5f, 0.5f, (float) width - 1.0f, (float) height - 1.0f), 6.0f, focused ? 1.5f : 1.0f);
}

// The mode icon is tested first, so a label with that property is drawn as one even inside a
// slider.
bool drawLabelStyle (juce::Graphics& g, juce::Label& label)
{
    if (LF::text (label, StyleProperty::modeIcon).isNotEmpty())
    {
        drawModeIconLabel (g, label);
        return true;
    }

    if (auto* slider = dynamic_cast<juce::Slider*> (label.getParentComponent()))
    {
        // During editing the label's text editor shows the number; painting the text box as well
        // would put the old value behind it.
        if (label.isBeingEdited())
            return false;

        drawSliderTextBox (g, label, *slider);
        return true;
    }

    return false;
}

// Gives the fixed heading font only to a label directly inside a vertical stepper;
// drawSliderTextBox asks here for the same case.
juce::Font getLabelStyleFont (juce::Label& label)
{
    if (auto* slider = dynamic_cast<juce::Slider*> (label.getParentComponent()))
        if (has (*slider, StyleProperty::verticalStepper))
            return headingFont (14.0f, juce::Font::bold);

    return label.getFont();
}

juce::Font getComboTextFont (const juce::ComboBox& box)
{
    return has (box, StyleProperty::nameDropdown) ? semiBoldFont (14.0f) : uiFont (14.0f, juce::Font::bold);
}

// The arrows hug the centred text. In a box 200 wide with 60 px of text the offset is 46, so the
// areas are x 42 to 66 and x 134 to 158, each 4 px from the text. Long text counts as at most the
// width less 76, which stops the areas 10 px from the edges.
juce::Rectangle<float> getCycleArrowArea (const juce::ComboBox& box, int direction)
{
    const float w = (float) box.getWidth();
    const float m = juce::jmin (comboTextWidth (box), juce::jmax (w - 76.0f, 0.0f));
    const float offset = m / 2.0f + 16.0f;
    const float left = w / 2.0f + (direction < 0 ? -offset : offset) - 12.0f;
    return rect (left, 0.0f, 24.0f, (float) box.getHeight());
}

void drawComboBoxStyle (juce::Graphics& g, int width, int height, juce::ComboBox& box)
{
    const float w = (float) width, h = (float) height;
    const auto pad = rect (0.5f, 0.5f, w - 1.0f, h - 1.0f);

    g.setColour (box.findColour (juce::ComboBox::backgroundColourId));
    g.fillRoundedRectangle (pad, 6.0f);
    g.setColour (box.findColour (juce::ComboBox::outlineColourId));
    g.drawRoundedRectangle (pad, 6.0f, 1.0f);

    // While hovered, an enabled cycling box shows previous and next arrows in place of the
    // drop-down arrow.
    if (has (box, StyleProperty::hoverCycle) && has (box, StyleProperty::cycleHovered) && box.isEnabled())
    {
        g.setColour (Palette::textPrimary);
        paintToolIcon (g, 9, Rectangle<float> (16.0f, 16.0f).withCentre (getCycleArrowArea (box, -1).getCentre()));
        paintToolIcon (g, 10, Rectangle<float> (16.0f, 16.0f).withCentre (getCycleArrowArea (box, 1).getCentre()));
        return;
    }

    // The middle of the drop-down arrow. In the compact layout it follows the text, which is
    // centred in the width less 16: at a width of 100 with 40 px of text it is 42 + 20 + 12 = 74,
    // 12 px after the text ends. The cap of w - 8.5 keeps it inside the box when the text is long.
    float d;
    if (isCompactCentred (box))
        d = juce::jmin ((w - 16.0f) / 2.0f + comboTextWidth (box) / 2.0f + 12.0f, w - 8.5f);
    else
        d = w >= 80.0f ? w - 18.5f : w - 12.5f;

    const float top = h / 2.0f - 2.5f;
    g.setColour (box.findColour (juce::ComboBox::arrowColourId));
    strokePolyline (g, { { d - 4.0f, top }, { d, top + 5.0f }, { d + 4.0f, top } }, 1.6f);
}

// The cases are tested from special to general: cycling boxes, then narrow centred ones, then the
// margin table. A box that matches several gets the first.
void positionComboBoxTextStyle (juce::ComboBox& box, juce::Label& label)
{
    const int w = box.getWidth(), h = box.getHeight();
    // The label looks up its own colour id, so the box's text colour has to be copied over.
    label.setColour (juce::Label::textColourId, box.findColour (juce::ComboBox::textColourId));

    if (has (box, StyleProperty::hoverCycle))
    {
        // At their outermost, the 16 px cycle icons span 14 to 30 px from either edge of a box at
        // least 76 wide, so 33 px margins clear them.
        label.setBounds (33, 1, juce::jmax (w - 66, 1), h - 2);
        label.setFont (getComboTextFont (box));
        label.setJustificationType (juce::Justification::centred);
        return;
    }

    if (isCompactCentred (box))
    {
        // Keeps 16 px on the right for the arrow. The arrow position in drawComboBoxStyle assumes
        // this same width, so the two must change together.
        label.setBounds (0, 1, juce::jmax (w - 16, 1), h - 2);
        label.setFont (getComboTextFont (box));
        label.setJustificationType (juce::Justification::centred);
        return;
    }

    const bool compact = box.getComponentID() == "jamScene" || has (box, StyleProperty::compactPicker);
    const bool centred = has (box, StyleProperty::centred);
    const bool name = has (box, StyleProperty::nameDropdown);
    // Margins for the remaining boxes. A centred box that gets this far is at least 120 wide, as
    // narrower ones have already returned.
    int left = 12, right = 40;

    if (has (box, StyleProperty::drumPattern))
    {
        right = 26;
        left = compact ? 6 : centred ? 26 : name ? 8 : (w < 80 ? 6 : 12);
    }
    else if (compact)
    {
        left = 6;
        right = 28;
    }
    else if (w < 80)
    {
        right = 18;
        left = name ? 8 : 6;
    }
    else
    {
        // Equal margins keep centred text on the middle of the box: at a width of 160 the label is
        // 80 wide from x 40. A name picker of that width starts at 8 and gets 112.
        right = 40;
        left = centred ? 40 : name ? 8 : 12;
    }

    label.setBounds (left, 1, juce::jmax (w - left - right, 1), h - 2);
    label.setFont (name ? semiBoldFont (14.0f) : uiFont (14.0f, juce::Font::bold));
    // Centring is within the label, not the box: with margins of 12 and 40 the text sits 14 px
    // left of the box's middle.
    label.setJustificationType (name && ! centred ? juce::Justification::centredLeft : juce::Justification::centred);
}

// Decides before painting anything, so a false result leaves a clean surface for the default
// drawing. The order matters afterwards: the outline covers the edge of the bar, and the buttons
// come last.
bool drawLinearSliderStyle (juce::Graphics& g, int xi, int yi, int wi, int hi, float sliderPos, juce::Slider& slider)
{
    const bool stepper = has (slider, StyleProperty::stepper);
    const bool valueBar = has (slider, StyleProperty::valueBar);
    if (! stepper && ! valueBar)
        return false;

    const float x = (float) xi, y = (float) yi, w = (float) wi, h = (float) hi;
    const float r = juce::jmin (0.3f * h, 6.0f);
    const float a = slider.isEnabled() ? 1.0f : 0.5f;
    const auto body = rect (x, y, w, h);

    g.setColour (Palette::panel);
    g.fillRoundedRectangle (body, r);

    if (valueBar)
    {
        // The clip gives the bar the rounded corners of the body. It ends with this block, so the
        // outline drawn next is not cut off.
        juce::Graphics::ScopedSaveState saved (g);
        juce::Path clip;
        clip.addRoundedRectangle (body, r);
        g.reduceClipRegion (clip);
        g.setColour (Palette::accent.withAlpha (0.32f * a));
        // sliderPos is a pixel position, not a fraction; clamping keeps the bar's width between 0
        // and w.
        g.fillRect (rect (x, y, juce::jlimit (x, x + w, sliderPos) - x, h));
    }

    g.setColour (slider.isMouseOverOrDragging() ? Palette::outline.brighter (0.35f) : Palette::outline);
    g.drawRoundedRectangle (rect (x + 0.5f, y + 0.5f, w - 1.0f, h - 1.0f), r, 1.0f);

    if (stepper)
        drawStepperButtons (g, x, y, w, h, a, slider);

    return true;
}

// Angles are in radians, clockwise from the top, as JUCE passes them. The parts are concentric:
// the track, the value arc over it, then the knob and its pointer.
void drawRotarySliderStyle (juce::Graphics& g, int xi, int yi, int wi, int hi, float position,
                            float start, float end, juce::Slider& slider)
{
    const float x = (float) xi, y = (float) yi, w = (float) wi, h = (float) hi;
    const float m = juce::jmin (w, h);
    // Scales line widths and gaps with the knob: 1 at 104 px and above, 0.5 at 52, never below
    // 0.32. At 52 px the track radius is 26 - 2 - 1 = 23, its stroke 1.5 and the knob radius 19.
    const float e = juce::jlimit (0.32f, 1.0f, m / 104.0f);
    const Point<float> c (x + w / 2.0f, y + h / 2.0f);
    const float ring = m / 2.0f - 4.0f * e;
    const float l = ring - 2.0f * e;
    const float st = juce::jmax (3.0f * e, 1.4f);
    const float u = start + position * (end - start);

    juce::Path track;
    track.addCentredArc (c.x, c.y, l, l, 0.0f, start, end, true);
    g.setColour (Palette::outline);
    g.strokePath (track, stroke (st));

    const float mid = (start + end) / 2.0f;
    // By default the arc grows from the middle of the range in either direction. With a range of
    // 1.2 to 2.8 pi and a position of 0.25, u is 1.6 pi and the arc runs from there to 2 pi. The
    // property makes it grow from the start instead.
    const float from = has (slider, StyleProperty::rotaryFillFromStart) ? start : juce::jmin (u, mid);
    const float to = has (slider, StyleProperty::rotaryFillFromStart) ? u : juce::jmax (u, mid);
    // A value at the origin of the arc has nothing to show, so no near-zero arc is stroked.
    if (to - from > 0.001f)
    {
        juce::Path value;
        value.addCentredArc (c.x, c.y, l, l, 0.0f, from, to, true);
        g.setColour (Palette::accent);
        g.strokePath (value, stroke (st));
    }

    const float knob = juce::jmax (l - 8.0f * e, 4.0f);
    const auto knobArea = Rectangle<float> (2.0f * knob, 2.0f * knob).withCentre (c);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff2b3239), c.x, knobArea.getY(),
                                             juce::Colour (0xff14181d), c.x, knobArea.getBottom(), false));
    g.fillEllipse (knobArea);
    g.setColour (juce::Colour (0xff363d46));
    g.drawEllipse (knobArea, juce::jmax (e, 0.8f));

    const float pw = juce::jmax (2.4f * e, 1.4f);
    // The pointer is built upright around the origin, where negative y is up, then rotated and
    // only then moved to the centre; moving first would swing it around the component's corner. At
    // 52 px it runs from -16.5 to about -4.7.
    const float inner = -knob + juce::jmax (5.0f * e, 2.0f);
    juce::Path pointer;
    pointer.addRoundedRectangle (-pw / 2.0f, inner, pw, 0.62f * knob, pw / 2.0f);
    g.setColour (Palette::textPrimary);
    g.fillPath (pointer, juce::AffineTransform::rotation (u).translated (c));
}

// The text colour is stored in the layout, so the caller needs no setColour before drawing it.
juce::TextLayout createTooltipLayout (const juce::String& text, float maximumWidth)
{
    juce::AttributedString s;
    s.setJustification (juce::Justification::topLeft);
    s.setWordWrap (juce::AttributedString::byWord);
    s.append (text, uiFont (13.0f, juce::Font::plain), Palette::textPrimary);

    juce::TextLayout layout;
    layout.createLayout (s, maximumWidth);
    return layout;
}

juce::Rectangle<int> getTooltipStyleBounds (const juce::String& text, juce::Point<int> pointer, juce::Rectangle<int> parent)
{
    // Must use the same wrap width as drawTooltipStyle, or the text would break into other lines
    // than the ones measured here.
    const auto layout = createTooltipLayout (text, 320.0f);
    // Adds the 8 px side and 5 px top and bottom insets of drawTooltipStyle. Rounding up avoids a
    // box a fraction too small: text of 100.2 by 15.1 gives 117 by 26.
    const int bw = (int) std::ceil (layout.getWidth()) + 16;
    const int bh = (int) std::ceil (layout.getHeight()) + 10;

    // The tip opens towards the roomier side. In a parent 1000 wide from 0, a 117 px tip goes to x
    // 771 for a pointer at 900, and to x 124 for one at 100.
    int left = pointer.x > parent.getCentreX() ? pointer.x - bw - 12 : pointer.x + 24;
    int top = pointer.y > parent.getCentreY() ? pointer.y - bh - 6 : pointer.y + 6;
    // The jmax keeps the range valid when the tip is larger than the parent; it then starts at the
    // parent's edge and is cut to the parent's size below.
    left = juce::jlimit (parent.getX(), parent.getX() + juce::jmax (0, parent.getWidth() - bw), left);
    top = juce::jlimit (parent.getY(), parent.getY() + juce::jmax (0, parent.getHeight() - bh), top);

    return { left, top, juce::jmin (bw, parent.getWidth()), juce::jmin (bh, parent.getHeight()) };
}

void drawTooltipStyle (juce::Graphics& g, const juce::String& text, int width, int height)
{
    g.fillAll (Palette::window);
    g.setColour (Palette::accent.withAlpha (0.55f));
    g.drawRect (0, 0, width, height, 1);
    createTooltipLayout (text, 320.0f).draw (g, rect (8.0f, 5.0f, (float) width - 16.0f, (float) height - 10.0f));
}

void drawAlertBoxStyle (juce::Graphics& g, juce::AlertWindow& alert)
{
    const auto w = alert.getWidth(), h = alert.getHeight();
    g.fillAll (alert.findColour (juce::AlertWindow::backgroundColourId));
    g.setColour (Palette::accent.withAlpha (0.65f));
    g.drawRect (alert.getLocalBounds(), 2);
    // The text is laid out again at each paint from the window's current width, with 20 px left
    // free on both sides.
    createAlertTextLayout (alert, w).draw (g, rect (20.0f, 14.0f, (float) w - 40.0f, (float) h));
}

// Returns one width per button in the same order; the pointers must not be null. Text is measured
// in upper case with 36 px added and a minimum of 84: 60 px of text gives 96, 40 px gives 84.
juce::Array<int> getAlertButtonWidths (const juce::Array<juce::TextButton*>& buttons)
{
    const auto font = headingFont (12.5f, juce::Font::bold);
    juce::Array<int> widths;
    for (auto* b : buttons)
        widths.add (juce::jmax ((int) std::ceil (font.getStringWidthFloat (b->getButtonText().toUpperCase())) + 36, 84));
    return widths;
}

// JUCE's path holds the box and its arrow in one shape, so a single fill and outline cover both.
void drawCallOutBoxStyle (juce::Graphics& g, const juce::Path& boxPath)
{
    g.setColour (Palette::window);
    g.fillPath (boxPath);
    g.setColour (Palette::accent.withAlpha (0.55f));
    g.strokePath (boxPath, juce::PathStrokeType (1.0f));
}

void drawTableHeaderColumnStyle (juce::Graphics& g, const juce::String& name, int width, int height,
                                 bool over, bool down, int columnFlags)
{
    const float w = (float) width, h = (float) height;

    if (over || down)
    {
        // A pressed column stays at the stronger tint even while the pointer is over it.
        g.setColour (Palette::accent.withAlpha (down ? 0.18f : 0.1f));
        g.fillRect (rect (0.0f, 0.0f, w, h));
    }

    float tw = juce::jmax (w - 16.0f, 0.0f);
    const bool forwards = (columnFlags & juce::TableHeaderComponent::sortedForwards) != 0;
    const bool backwards = (columnFlags & juce::TableHeaderComponent::sortedBackwards) != 0;

    if (forwards || backwards)
    {
        // The arrow takes the last 10 px of the text area, 8 of them painted. At a width of 100 it
        // spans x 82 to 90 and the name keeps x 8 to 82. In a very narrow column the jmin stops it
        // from starting left of x 8.
        const float left = (w <= 16.0f ? 8.0f : w - 8.0f) - juce::jmin (tw, 10.0f);
        const float top = h / 2.0f - 2.0f;
        juce::Path arrow;
        // Forwards points up, backwards down; if both flags were set, forwards would win.
        if (forwards)
            arrow.addTriangle (left, top + 4.0f, left + 8.0f, top + 4.0f, left + 4.0f, top);
        else
            arrow.addTriangle (left, top, left + 8.0f, top, left + 4.0f, top + 4.0f);
        g.setColour (Palette::accent);
        g.fillPath (arrow);
        tw -= juce::jmin (tw, 10.0f);
    }

    g.setColour (Palette::textSecondary);
    g.setFont (headingFont (10.5f, juce::Font::bold));
    g.drawText (name.toUpperCase(), rect (8.0f, 0.0f, tw, h), juce::Justification::centredLeft, true);
}

// The chevron has a fixed size and uses only the centre of the area: down when open, right when
// closed.
void drawTreeviewOpenerStyle (juce::Graphics& g, juce::Rectangle<float> area, bool isOpen, bool isMouseOver)
{
    const auto c = area.getCentre();
    g.setColour (isMouseOver ? Palette::accent : Palette::textSecondary);

    if (isOpen)
        strokePolyline (g, { { c.x - 4.0f, c.y - 2.0f }, { c.x, c.y + 2.5f }, { c.x + 4.0f, c.y - 2.0f } }, 1.6f);
    else
        strokePolyline (g, { { c.x - 2.0f, c.y - 4.0f }, { c.x + 2.5f, c.y }, { c.x - 2.0f, c.y + 4.0f } }, 1.6f);
}

void drawResizeGrip (juce::Graphics& g, juce::Rectangle<float> area, bool hovered, bool dragging)
{
    // Dragging counts separately because the pointer can leave the grip during a drag.
    g.setColour (hovered || dragging ? Palette::accent.withAlpha (0.95f) : Palette::textSecondary.withAlpha (0.85f));
    const float right = area.getRight() - 3.0f, bottom = area.getBottom() - 3.0f;

    for (int i = 0; i < 3; ++i)
    {
        // Three parallel diagonals at 5, 10 and 15 px from the inset corner. For an area ending at
        // 100, 100 the shortest runs from 92, 97 to 97, 92.
        const float d = 5.0f * (float) i + 5.0f;
        strokePolyline (g, { { right - d, bottom }, { right, bottom - d } }, 2.0f);
    }
}
