// The widgets other than buttons rendered and read back: text fields,
// labels, combo boxes, sliders and knobs, tooltips, alerts, call-outs, table
// headers, tree openers and resize grips.

#include "ui/BareDisplay.h"
#include "ui/StyleImages.h"
#include "ui/WidgetStyles.h"
#include "support/TestSupport.h"

using namespace styleimages;
using testsupport::pumpUntil;

namespace
{
    // Draws widgets through the app's look and feel without a user at them, then judges the
    // resulting images by single pixels, by counts of pixels near a palette colour inside a
    // rectangle, and by comparing distances between colours. A test usually builds one widget and
    // moves it through several states by changing its size, value, enabled flag or style
    // properties. An image shows the state at the moment it was taken, so a new one is needed
    // after a change. Where the widget's own painting is not needed, the drawing method is called
    // straight into a blank image.
    class WidgetStylesGui : public LookAndFeelGuiTest {};

    // The colour behind whatever is drawn. A pixel exactly equal to it was left untouched, which
    // is how the tests recognise bare corners and missing fills.
    const auto D = page;

    // The x of the arrow of a combo box drawn into an image: the mean x of its arrow-coloured pixels.
    float arrowX (const juce::Image& image)
    {
        // The mean runs over the whole image, so anything else within 40 of this grey, such as the
        // text, would pull the result away from the arrow.
        return meanXNear (image, Palette::textSecondary, 40);
    }
}

TEST_F (WidgetStylesGui, TextFieldsAreRoundedAndOutlinedByEnabledStateAndFocus)
{
    juce::TextEditor editor;
    editor.setSize (200, 28);
    editor.setText ("Clean Tone");

    const auto shot = snapshot (editor);
    EXPECT_EQ (shot.getPixelAt (0, 0), D) << "rounded corners show the parent";
    // JUCE does not paint the parent behind an opaque component, so the rounded corners depend on
    // this being false.
    EXPECT_FALSE (editor.isOpaque());
    // At x 190 and half height the point is right of the short text and inside the border, so it
    // reads the plain body. The next check takes the middle of the top edge, away from the
    // corners.
    EXPECT_LE (distance (shot.getPixelAt (190, 14), Palette::panel), 3);
    EXPECT_LE (distance (shot.getPixelAt (100, 0), Palette::outline), 6);

    editor.setEnabled (false);
    EXPECT_LE (distance (snapshot (editor).getPixelAt (100, 0), Palette::panel), 6) << "no outline when disabled";
    editor.setEnabled (true);

    // Emptied first so that no letters can add to the pixels counted for the glyph. The searched
    // square, 14 px from y 7, sits in the middle of the 28 px height.
    editor.setText ({});
    editor.getProperties().set (StyleProperty::searchIcon, true);
    EXPECT_GT (countNear (snapshot (editor), Palette::textSecondary, 40, { 10, 7, 14, 14 }), 4) << "the search glyph";

}

// Focus is the display's to give: with other programs' windows about, only
// a window manager and one test at a time make it certain.
class WidgetStylesWm : public LookAndFeelGuiTest {};

TEST_F (WidgetStylesWm, AFocusedFieldIsOutlinedInTheAccentUnlessItIsReadOnly)
{
    juce::DocumentWindow window ("Rename", Palette::window, juce::DocumentWindow::closeButton, true);
    // A plain new is right here: setContentOwned below hands the editor to the window, which
    // deletes it. Its size is set before that because the window fits itself to its content.
    auto* editor = new juce::TextEditor();
    editor->setSize (200, 28);
    editor->setText ("Clean Tone");
    window.setContentOwned (editor, true);
    window.setVisible (true);
    window.toFront (true);
    editor->grabKeyboardFocus();
    // Focus is asked for again at each poll, since a request made before the window is active can
    // be lost. The test stops if it never arrives, as the accent outline could not appear.
    ASSERT_TRUE (pumpUntil ([&] { editor->grabKeyboardFocus(); return editor->hasKeyboardFocus (true); }, 10000))
        << "the field never had the focus";

    EXPECT_LE (distance (snapshot (*editor).getPixelAt (100, 0), Palette::accent), 8);
    // The field is not made to give up the focus here, so the change of outline comes from the
    // read-only flag.
    editor->setReadOnly (true);
    EXPECT_LE (distance (snapshot (*editor).getPixelAt (100, 0), Palette::outline), 6) << "a read-only field keeps the plain outline";
}

TEST_F (WidgetStylesGui, ModeIconLabelsShowTheirTextFromSixtyPixels)
{
    juce::Label label ({}, "PRACTICE");
    label.setFont (headingFont (13.0f, juce::Font::bold));
    label.getProperties().set (StyleProperty::modeIcon, "practice");

    // 59 and 60 sit on either side of the limit. At 59 the centred icon starts at (59 - 24) / 2 =
    // 17.5, so the strip searched below runs from x 17 to 41.
    label.setSize (59, 28);
    const auto narrow = snapshot (label);
    label.setSize (60, 28);
    const auto wide = snapshot (label);

    // The icon in the accent, 24 px wide (1.2 x 20): centred when narrow, at the left from 60 px.
    EXPECT_GT (countNear (narrow, Palette::accent, 30, { 17, 0, 25, 28 }), 20);
    EXPECT_EQ (countNear (narrow, Palette::textPrimary, 60), 0);
    EXPECT_GT (countNear (wide, Palette::accent, 30, { 0, 0, 24, 28 }), 20);
    // The text starts at 24 + 8 = 32, which leaves 28 of the 60 px for it.
    EXPECT_GT (countNear (wide, Palette::textPrimary, 60, { 32, 0, 28, 28 }), 4) << "the text after 8 px";

    label.setEnabled (false);
    EXPECT_EQ (countNear (snapshot (label), Palette::accent, 30), 0);
    EXPECT_GT (countNear (snapshot (label), Palette::textSecondary, 30, { 0, 0, 24, 28 }), 20);
}

TEST_F (WidgetStylesGui, ASlidersTextBoxIsARoundedBoxExceptOnAVerticalStepper)
{
    juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::TextBoxRight);
    slider.setRange (0.0, 200.0, 1.0);
    slider.setValue (120.0);
    // Colours are set on the slider, and its value box has to pick them up. Green stands well
    // apart from the ordinary outline, so finding it shows that the slider's own colour was used.
    slider.setColour (juce::Slider::textBoxBackgroundColourId, Palette::panel);
    slider.setColour (juce::Slider::textBoxOutlineColourId, Palette::green);
    slider.setSize (200, 28);

    // The value box is the slider's first child. The cast and the assertion stop the test if that
    // order or type ever changes.
    auto* box = dynamic_cast<juce::Label*> (slider.getChildComponent (0));
    ASSERT_NE (box, nullptr);
    // Cut from a picture of the whole slider, so the box is seen as it appears in place.
    // Coordinates from here on are relative to the box.
    const auto shot = snapshot (slider).getClippedImage (box->getBounds());
    EXPECT_LE (distance (shot.getPixelAt (3, box->getHeight() / 2), Palette::panel), 6);
    EXPECT_LE (distance (shot.getPixelAt (box->getWidth() / 2, 0), Palette::green), 40);
    EXPECT_GT (countNear (shot, Palette::textPrimary, 40), 6);

    // The property is set on the slider, although it is the label whose font and drawing are
    // checked.
    slider.getProperties().set (StyleProperty::verticalStepper, true);
    EXPECT_EQ (lookAndFeel.getLabelFont (*box), headingFont (14.0f, juce::Font::bold));
    // The same green and tolerance found the top edge above, so a count of zero means the outline
    // is gone.
    EXPECT_EQ (countNear (snapshot (slider).getClippedImage (box->getBounds()), Palette::green, 40), 0) << "no box";
}

TEST_F (WidgetStylesGui, ComboBoxTextAndArrowFollowWidthAndProperties)
{
    juce::ComboBox box;
    box.addItemList ({ "A" }, 1);
    box.setSelectedId (1);
    box.setColour (juce::ComboBox::textColourId, Palette::red);   // far from the arrow's grey
    box.setSize (200, 30);
    auto* label = dynamic_cast<juce::Label*> (box.getChildComponent (0));
    ASSERT_NE (label, nullptr);
    EXPECT_EQ (lookAndFeel.getComboBoxFont (box), uiFont (14.0f, juce::Font::bold));

    // One row gives the box's width, style properties and component ID, then the bounds its text
    // label must get. The boxes are 30 px high, so a label at y 1 with height 28 leaves 1 px above
    // and below.
    struct Case { int width; std::vector<std::pair<const char*, juce::var>> props; const char* id; juce::Rectangle<int> bounds; };
    // Read x plus width as the text's right end: the plain 200 px box ends at 160, leaving 40 px
    // for the arrow, and the drum pattern one at 174, leaving 26. Centred boxes keep equal
    // margins, 40 and 40 at width 200, down to 120 px. At 119 the text area becomes 0 to 103, with
    // 16 px left at the right.
    const Case cases[] = {
        { 200, {}, "", { 12, 1, 148, 28 } },
        { 200, { { "nameDropdown", true } }, "", { 8, 1, 152, 28 } },
        { 200, { { "centred", true } }, "", { 40, 1, 120, 28 } },
        { 120, { { "centred", true } }, "", { 40, 1, 40, 28 } },
        { 119, { { "centred", true } }, "", { 0, 1, 103, 28 } },
        { 70, {}, "", { 6, 1, 46, 28 } },
        { 70, { { "nameDropdown", true } }, "", { 8, 1, 44, 28 } },
        { 120, {}, "jamScene", { 6, 1, 86, 28 } },
        { 120, { { "compactPicker", true } }, "", { 6, 1, 86, 28 } },
        { 200, { { "drumPattern", true } }, "", { 12, 1, 162, 28 } },
        { 200, { { "drumPattern", true }, { "centred", true } }, "", { 26, 1, 148, 28 } },
        { 200, { { "drumPattern", true }, { "compactPicker", true } }, "", { 6, 1, 168, 28 } },
        { 200, { { "hoverCycle", true } }, "", { 33, 1, 134, 28 } },
    };
    for (auto& c : cases)
    {
        // The same box serves all the rows, so the previous row's properties must go first. A
        // property newly used in the table has to be added to this list and to the one after the
        // loop, or it leaks into later checks.
        for (auto* name : { "nameDropdown", "centred", "compactPicker", "drumPattern", "hoverCycle" })
            box.getProperties().remove (name);
        for (auto& [name, value] : c.props)
            box.getProperties().set (name, value);
        box.setComponentID (c.id);
        box.setSize (c.width, 30);
        // Called by hand because setSize does nothing when the size is unchanged, as between
        // neighbouring rows of 200 px, and the label would keep the previous row's bounds.
        box.resized();
        EXPECT_EQ (label->getBounds(), c.bounds) << c.width << " " << c.id << " " << (c.props.empty() ? "" : c.props[0].first);
    }

    // The arrow: 18.5 px from the right from 80 px, else 12.5; a compact centred box keeps it 12 px after the text.
    for (auto* name : { "nameDropdown", "centred", "compactPicker", "drumPattern", "hoverCycle" })
        box.getProperties().remove (name);
    box.setComponentID ({});
    box.setSize (200, 30);
    // The last 0.5 turns a position into a pixel index: a centre at 200 - 18.5 = 181.5 lies in the
    // middle of column 181.
    EXPECT_NEAR (arrowX (snapshot (box)), 200 - 18.5f - 0.5f, 1.0f);
    box.setSize (70, 30);
    EXPECT_NEAR (arrowX (snapshot (box)), 70 - 12.5f - 0.5f, 1.0f);

    box.getProperties().set (StyleProperty::centred, true);
    box.setSize (119, 30);
    const auto tw = getComboTextFont (box).getStringWidthFloat ("A");
    // The text area is 119 - 16 = 103 px wide, so its centre is 51.5; half the text and 12 px are
    // added to that. The cap at 110.5 would take over for text wider than 94 px, which a single A
    // is not.
    EXPECT_NEAR (arrowX (snapshot (box)), juce::jmin ((119 - 16) / 2.0f + tw / 2.0f + 12.0f, 119 - 8.5f) - 0.5f, 1.0f);

    // Hovered with cycle arrows: two chevrons in the arrow areas, no drop-down arrow.
    box.getProperties().set (StyleProperty::centred, false);
    box.getProperties().set (StyleProperty::hoverCycle, true);
    // The hover state is a property, so it can be set here without a real pointer.
    box.getProperties().set (StyleProperty::cycleHovered, true);
    box.setSize (200, 30);
    const auto cycling = snapshot (box);
    const auto previous = getCycleArrowArea (box, -1).toNearestInt(), next = getCycleArrowArea (box, 1).toNearestInt();
    EXPECT_EQ (previous.getWidth(), 24);
    // Both sides are distances from the middle of the box, so the two arrow areas must mirror each
    // other.
    EXPECT_EQ (next.getCentreX() - box.getWidth() / 2, box.getWidth() / 2 - previous.getCentreX());
    EXPECT_GT (countNear (cycling, Palette::textPrimary, 40, previous), 4);
    EXPECT_GT (countNear (cycling, Palette::textPrimary, 40, next), 4);
    // The drop-down arrow would be centred near x 181, inside this strip.
    EXPECT_EQ (countNear (cycling, Palette::textSecondary, 30, { 170, 0, 30, 30 }), 0);
    // cycleHovered is still set, so this also shows that being disabled wins over hovering.
    box.setEnabled (false);
    EXPECT_GT (countNear (snapshot (box), Palette::textSecondary, 40, { 170, 0, 30, 30 }), 3) << "disabled: the plain arrow";
}

TEST_F (WidgetStylesGui, LinearSlidersDrawTheirBarAndSteppers)
{
    juce::Slider slider (juce::Slider::LinearBar, juce::Slider::NoTextBox);
    slider.setRange (0.0, 1.0);
    slider.setValue (0.5);
    slider.setSize (160, 28);
    // Calls the drawing method directly with the position in pixels, so 80 of 160 is half way
    // whatever the slider's value. The slider is captured by reference, and property or enabled
    // changes made between calls show in the next image.
    auto body = [&] (int w, int h, float position)
    {
        return drawInto (w, h, [&] (juce::Graphics& g)
        {
            lookAndFeel.drawLinearSlider (g, 0, 0, w, h, position, 0.0f, 0.0f, juce::Slider::LinearBar, slider);
        });
    };

    // Without a style of ours: JUCE's drawing.
    const auto plain = body (160, 24, 80.0f);
    // The plain image had to be drawn before this property was set, as it is the reference for
    // JUCE's own look.
    slider.getProperties().set (StyleProperty::valueBar, true);
    const auto bar = body (160, 24, 80.0f);
    EXPECT_FALSE (sameImage (plain, bar));

    // The bar fills from the left to the value; the body is panel, outlined.
    EXPECT_LE (distance (bar.getPixelAt (40, 12), over (Palette::panel, Palette::accent.withAlpha (0.32f))), 6);
    EXPECT_LE (distance (bar.getPixelAt (120, 12), Palette::panel), 4);
    EXPECT_LE (distance (bar.getPixelAt (120, 0), Palette::outline), 6);
    EXPECT_LE (distance (body (160, 24, 500.0f).getPixelAt (150, 12), over (Palette::panel, Palette::accent.withAlpha (0.32f))), 6)
        << "a position past the end fills to the end";
    // Disabled, the fill has half the strength, 0.16 instead of 0.32.
    slider.setEnabled (false);
    EXPECT_LE (distance (body (160, 24, 80.0f).getPixelAt (40, 12), over (Palette::panel, Palette::accent.withAlpha (0.16f))), 6);
    slider.setEnabled (true);

    // A stepper: minus and plus at the ends, grey while the pointer is elsewhere, with dividers.
    slider.getProperties().set (StyleProperty::valueBar, false);
    slider.getProperties().set (StyleProperty::stepper, true);
    const auto stepper = body (160, 28, 80.0f);
    // min (160 / 4, 22) = min (40, 22) = 22, so the dividers are expected at columns 22 and 160 -
    // 22 - 1 = 137, and the glyphs are centred about 11 px from either end.
    const int bw = juce::jmin (160 / 4, 22);
    EXPECT_GT (countCloser (stepper, Palette::textSecondary, Palette::panel, { 6, 12, 10, 4 }), 6) << "minus";
    EXPECT_GT (countCloser (stepper, Palette::textSecondary, Palette::panel, { 147, 9, 3, 3 }), 2) << "plus, its upright";
    // The same rows, 9 to 11, hold the plus's upright on the other side, so this tells the two
    // glyphs apart.
    EXPECT_EQ (countCloser (stepper, Palette::textSecondary, Palette::panel, { 6, 9, 10, 3 }), 0) << "minus has none";
    EXPECT_LE (distance (stepper.getPixelAt (bw, 14), Palette::outline), 6) << "divider";
    EXPECT_LE (distance (stepper.getPixelAt (160 - bw - 1, 14), Palette::outline), 6) << "divider";
    EXPECT_LE (distance (stepper.getPixelAt (bw / 2, 5), Palette::panel), 4);

    // The vertical stepper: a column of up and down halves at the right.
    slider.getProperties().set (StyleProperty::verticalStepper, true);
    const auto vertical = body (120, 40, 60.0f);
    // 120 - min (40, 30) = 90 is the column's left edge. The halves meet at y 20, half of 40, and
    // the glyph areas below stop short of that line on both sides.
    const int xb = 120 - juce::jmin (120 / 3, 30);
    EXPECT_LE (distance (vertical.getPixelAt (xb, 10), Palette::outline), 6);
    EXPECT_LE (distance (vertical.getPixelAt (110, 20), Palette::outline), 6);
    EXPECT_GT (countCloser (vertical, Palette::textSecondary, Palette::panel, { xb + 1, 1, 28, 18 }), 4);
    EXPECT_GT (countCloser (vertical, Palette::textSecondary, Palette::panel, { xb + 1, 21, 28, 18 }), 4);
}

TEST_F (WidgetStylesGui, KnobsShowTheirValueArcFromTheCentreOrTheStart)
{
    juce::Slider knob (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    knob.setRange (0.0, 1.0);
    knob.setSize (104, 104);

    knob.setValue (0.5);
    const auto middle = snapshot (knob);
    // By default the arc grows from the middle of the range, so at 0.5 it has no length.
    EXPECT_EQ (countNear (middle, Palette::accent, 40), 0) << "no value arc at the middle";
    EXPECT_GT (countNear (middle, Palette::outline, 10), 40) << "the track";
    EXPECT_LE (distance (middle.getPixelAt (52, 52 - 20), Palette::textPrimary), 40) << "the pointer, straight up";
    // The knob: a gradient from the top to the bottom colour.
    EXPECT_LT (distance (middle.getPixelAt (52, 18), juce::Colour (0xff2b3239)), distance (middle.getPixelAt (52, 18), juce::Colour (0xff14181d)));
    // Asks which end of the gradient is nearer instead of an exact shade. The points at y 18 and
    // 86 are both 34 px from the centre at 52.
    EXPECT_LT (distance (middle.getPixelAt (52, 86), juce::Colour (0xff14181d)), distance (middle.getPixelAt (52, 86), juce::Colour (0xff2b3239)));

    knob.setValue (0.75);
    const auto right = snapshot (knob);
    // In JUCE's default sweep of 1.2 pi to 2.8 pi, 0.75 falls at 2.4 pi, 72 degrees right of the
    // top, so the arc ends a little above the middle height.
    EXPECT_GT (countNear (right, Palette::accent, 40, { 52, 0, 52, 60 }), 20) << "arc from the top to the right";
    // Stops at x 49, short of the centre line at 52, where the arc begins and its edge may spill
    // over.
    EXPECT_EQ (countNear (right, Palette::accent, 40, { 0, 0, 50, 104 }), 0);

    // The value stays at 0.75; only the arc's origin moves.
    knob.getProperties().set (StyleProperty::rotaryFillFromStart, true);
    const auto fromStart = snapshot (knob);
    EXPECT_GT (countNear (fromStart, Palette::accent, 40, { 0, 0, 50, 104 }), 20) << "arc from the start, at the lower left";
}

TEST_F (WidgetStylesGui, TooltipsOpenAwayFromTheCornerTheyAreNear)
{
    const juce::Rectangle<int> screen (0, 0, 1920, 1080);
    const juce::String tip ("Always on top");
    const auto layout = createTooltipLayout (tip, 320.0f);
    // The expected size is the text layout rounded up plus 16 px across and 10 px down. The layout
    // comes from the same helper, so the test does not depend on the font's exact measurements.
    const int bw = (int) std::ceil (layout.getWidth()) + 16, bh = (int) std::ceil (layout.getHeight()) + 10;

    // Near the lower right the tip opens up and to the left, 12 and 6 px from the pointer. Near
    // the upper left it opens down and to the right, 24 and 6 px away: 100 + 24 = 124 and 100 + 6
    // = 106.
    EXPECT_EQ (lookAndFeel.getTooltipBounds (tip, { 1900, 1070 }, screen), juce::Rectangle<int> (1900 - bw - 12, 1070 - bh - 6, bw, bh));
    EXPECT_EQ (lookAndFeel.getTooltipBounds (tip, { 100, 100 }, screen), juce::Rectangle<int> (124, 106, bw, bh));
    // Kept inside the area.
    EXPECT_EQ (lookAndFeel.getTooltipBounds (tip, { 2, 1079 }, screen).getX(), 26);
    // 961 is right of this area's middle at 500, so the tip opens to the left.
    EXPECT_EQ (lookAndFeel.getTooltipBounds (tip, { 961, 2 }, { 0, 0, 1000, 500 }).getX(), 961 - bw - 12);
    // The 440 characters cannot fit on one line, so the text has to wrap within the given width.
    EXPECT_LE (createTooltipLayout (juce::String::repeatedString ("long words ", 40), 320.0f).getWidth(), 320.0f);

    const auto image = drawInto (bw, bh, [&] (juce::Graphics& g) { lookAndFeel.drawTooltip (g, tip, bw, bh); });
    EXPECT_LE (distance (image.getPixelAt (bw / 2, 0), over (Palette::window, Palette::accent.withAlpha (0.55f))), 6);
    EXPECT_LE (distance (image.getPixelAt (3, bh / 2), Palette::window), 3);
    EXPECT_GT (countNear (image, Palette::textPrimary, 40), 10);
}

TEST_F (WidgetStylesGui, AlertsCallOutsTableHeadersOpenersAndGrips)
{
    // Alert: window colour, a 2 px accent frame; button widths from their capitals.
    juce::AlertWindow alert ("Delete Preset", "Delete \"Clean\"?", juce::MessageBoxIconType::NoIcon);
    alert.setSize (320, 160);
    // The text layout passed in is empty, so the title found below must be drawn from the alert
    // itself. The temporary lives until the call has returned, which keeps the reference valid.
    const auto box = drawInto (320, 160, [&] (juce::Graphics& g) { lookAndFeel.drawAlertBox (g, alert, {}, *std::make_unique<juce::TextLayout>()); });
    // Row 1 is the second row of the 2 px frame, so a frame only 1 px thick would fail here.
    EXPECT_LE (distance (box.getPixelAt (160, 1), over (Palette::window, Palette::accent.withAlpha (0.65f))), 6);
    EXPECT_LE (distance (box.getPixelAt (5, 150), Palette::window), 3);
    EXPECT_GT (countNear (box, Palette::textPrimary, 40, { 20, 14, 280, 20 }), 10) << "the title";
    EXPECT_EQ (lookAndFeel.getAlertWindowTitleFont(), headingFont (15.0f, juce::Font::bold));
    EXPECT_EQ (lookAndFeel.getAlertWindowMessageFont(), semiBoldFont (14.0f));

    juce::TextButton ok ("Ok"), long_ ("Import into the selected song");
    const auto widths = lookAndFeel.getWidthsForTextButtons (alert, { &ok, &long_ });
    // OK with its margins would be narrower than this, so 84 acts as the least width; the long
    // name is measured in capitals plus 36 px.
    EXPECT_EQ (widths[0], 84);
    EXPECT_EQ (widths[1], (int) std::ceil (headingFont (12.5f, juce::Font::bold).getStringWidthFloat ("IMPORT INTO THE SELECTED SONG")) + 36);

    // Call-out: window colour inside an accent outline; corners of 8.
    juce::Path bubble;
    bubble.addRoundedRectangle (10.0f, 10.0f, 100.0f, 60.0f, 8.0f);
    const auto callout = drawInto (120, 80, [&] (juce::Graphics& g) { drawCallOutBoxStyle (g, bubble); });
    EXPECT_LE (distance (callout.getPixelAt (60, 40), Palette::window), 3);
    // The outline lies on the bubble's edge and may blend with what is around it, so the check
    // asks for a colour at least 60 nearer the accent than the bare window colour is, not for the
    // accent itself.
    const auto windowToAccent = distance (Palette::window, Palette::accent);
    EXPECT_LT (distance (callout.getPixelAt (60, 10), Palette::accent), windowToAccent - 60) << "the outline";

    // Table header: highlight over and down; the sort arrow; the name in capitals.
    auto column = [&] (bool over_, bool down, int flags)
    {
        // The trailing underscore keeps the parameter from hiding the over() colour helper used in
        // the checks below.
        return drawInto (120, 26, [&] (juce::Graphics& g) { drawTableHeaderColumnStyle (g, "Name", 120, 26, over_, down, flags); });
    };
    EXPECT_LE (distance (column (true, false, 0).getPixelAt (110, 3), over (D, Palette::accent.withAlpha (0.1f))), 4);
    // Pressing wins over hovering: 0.18 with or without the pointer over the column. The point
    // (110, 3) is clear of the sort arrow, which covers x 102 to 109 and starts at y 11.
    EXPECT_LE (distance (column (true, true, 0).getPixelAt (110, 3), over (D, Palette::accent.withAlpha (0.18f))), 4);
    EXPECT_LE (distance (column (false, true, 0).getPixelAt (110, 3), over (D, Palette::accent.withAlpha (0.18f))), 4);
    EXPECT_EQ (column (false, false, 0).getPixelAt (110, 3), D);
    const auto up = column (false, false, juce::TableHeaderComponent::sortedForwards);
    const auto downwards = column (false, false, juce::TableHeaderComponent::sortedBackwards);
    // Triangle 8 x 4 at (102, 11): pointing up it is wide at the bottom.
    EXPECT_GT (countNear (up, Palette::accent, 40, { 102, 14, 8, 1 }), countNear (up, Palette::accent, 40, { 102, 11, 8, 1 }));
    // The triangle fills rows 11 to 14. Comparing its first and last rows gives the direction
    // without relying on exact pixel counts.
    EXPECT_LT (countNear (downwards, Palette::accent, 40, { 102, 14, 8, 1 }), countNear (downwards, Palette::accent, 40, { 102, 11, 8, 1 }));
    EXPECT_GT (countNear (up, Palette::textSecondary, 40, { 8, 0, 80, 26 }), 10);

    // Tree openers: grey, accent under the pointer; grips: three lines in the corner.
    const auto opener = drawInto (20, 20, [] (juce::Graphics& g) { drawTreeviewOpenerStyle (g, { 0.0f, 0.0f, 20.0f, 20.0f }, false, true); });
    EXPECT_GT (countCloser (opener, Palette::accent, Palette::textSecondary), 4);
    const auto quiet = drawInto (20, 20, [] (juce::Graphics& g) { drawTreeviewOpenerStyle (g, { 0.0f, 0.0f, 20.0f, 20.0f }, true, false); });
    // Each pixel is assigned to the nearer of the two colours, so the opener must hold nothing
    // that leans towards the accent.
    EXPECT_EQ (countCloser (quiet, Palette::accent, Palette::textSecondary), 0);
    EXPECT_GT (countCloser (quiet, Palette::textSecondary, D), 6);
    const auto grip = drawInto (28, 28, [] (juce::Graphics& g) { drawResizeGrip (g, { 0.0f, 0.0f, 28.0f, 28.0f }, false, false); });
    // Goes through the look and feel's corner resizer instead of drawResizeGrip, which also shows
    // that the hover state reaches the grip's colour.
    const auto hot = drawInto (28, 28, [&] (juce::Graphics& g) { lookAndFeel.drawCornerResizer (g, 28, 28, true, false); });
    EXPECT_LE (distance (grip.getPixelAt (22, 22), over (D, Palette::textSecondary.withAlpha (0.85f))), 30) << "the shortest line";
    EXPECT_LE (distance (hot.getPixelAt (22, 22), over (D, Palette::accent.withAlpha (0.95f))), 30);
    // Far from the bottom right corner, so the background must be unchanged.
    EXPECT_EQ (grip.getPixelAt (5, 5), D);
}
