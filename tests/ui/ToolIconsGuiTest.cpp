/*
 * Checks how the look-and-feel draws icon buttons by rendering them into images in memory and
 * reading pixels back. The button tests give a TextButton an ID, a size and a state, render it
 * through the fixture's draw, then count pixels of an expected colour or compare whole images.
 * Counts are judged against the panel colour, or the window colour for setlistExpand, which has no
 * pad. The last test calls paintToolIcon directly, with no button. Colour distances add up the
 * red, green and blue differences, so thresholds sit on a scale from 0 to 765.
 */
#include "ui/BareDisplay.h"
#include "look/Palette.h"
#include "ui/StyleImages.h"
#include "look/ToolIcons.h"

#include <map>

namespace
{
    using styleimages::distance;
    using styleimages::sameImage;

    // Pixels nearer to the colour than to the background they were drawn on.
    int countNear (const juce::Image& image, juce::Colour colour, juce::Colour background,
                   juce::Rectangle<int> area = {})
    {
        // An empty area stands for the whole image. A given area is not clipped to the image, so
        // callers pass one that lies inside it.
        if (area.isEmpty())
            area = image.getBounds();

        int n = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto p = image.getPixelAt (x, y);
                // The first test lets half-covered edge pixels count; the limit of 120 drops
                // pixels of some third colour that merely happens to lie nearer to the icon colour
                // than to the background.
                if (distance (p, colour) < distance (p, background) && distance (p, colour) < 120)
                    ++n;
            }
        return n;
    }

    struct ButtonCase
    {
        const char* id;
        int w, h;
    };

    // The sizes the header, preset bar and chain rows give these buttons.
    const ButtonCase iconButtons[] = {
        { "toolMetronome", 36, 36 }, { "toolTuner", 36, 36 },    { "toolRecorder", 36, 36 },
        { "toolPin", 32, 32 },       { "toolSettings", 32, 32 }, { "presetSave", 34, 34 },
        { "presetBrowse", 34, 34 },  { "presetRevert", 34, 34 }, { "presetPrev", 34, 34 },
        { "presetNext", 34, 34 },    { "setlistExpand", 34, 34 }, { "managePlugins", 30, 28 },
        { "pluginEdit", 30, 30 },
    };
}

// Calls the look-and-feel's two drawing methods itself, so no button has to be on screen or under
// a mouse. Hover and press are therefore arguments to draw, while the toggle, enablement and style
// properties must be set on the button beforehand.
class ToolIconsGui : public LookAndFeelGuiTest
{
protected:
    // The button drawn as its owner would show it, over the window colour.
    juce::Image draw (juce::TextButton& b, bool hovered = false, bool pressed = false)
    {
        juce::Image image (juce::Image::ARGB, b.getWidth(), b.getHeight(), true);
        juce::Graphics g (image);
        g.fillAll (Palette::window);
        lookAndFeel.drawButtonBackground (g, b, b.findColour (juce::TextButton::buttonColourId), hovered, pressed);
        lookAndFeel.drawButtonText (g, b, hovered, pressed);
        return image;
    }

    static void make (juce::TextButton& b, const ButtonCase& c)
    {
        // The ID selects the icon, so it has to be set before drawing; a button without one gets a
        // plain pad.
        b.setComponentID (c.id);
        b.setSize (c.w, c.h);
    }

    // Inside the pad's outline, where only the icon can be.
    static juce::Rectangle<int> inner (const juce::TextButton& b)   { return b.getLocalBounds().reduced (3); }
};

TEST_F (ToolIconsGui, EveryIconButtonDrawsItsOwnIcon)
{
    juce::TextButton blank;
    blank.setSize (34, 34);
    const auto pad = draw (blank);
    // The control case: with no ID and no text the inside of the pad holds no light pixels, so
    // those counted below come from the icons.
    EXPECT_EQ (countNear (pad, Palette::textPrimary, Palette::panel, inner (blank)), 0);

    std::map<juce::String, juce::Image> drawn;
    for (auto& c : iconButtons)
    {
        juce::TextButton b;
        make (b, c);
        const auto image = draw (b);
        const auto background = juce::String (c.id) == "setlistExpand" ? Palette::window : Palette::panel;
        EXPECT_GT (countNear (image, Palette::textPrimary, background, inner (b)), 12) << c.id;
        // Every draw makes a new image, so the stored ones stay independent. Images of different
        // sizes never compare equal, so the pairwise check below tells apart buttons of one size,
        // such as the three of 36 by 36.
        drawn[c.id] = image;
    }

    // Each button has a picture of its own: a wrong table entry shows as a twin.
    for (auto& [id, image] : drawn)
        for (auto& [other, otherImage] : drawn)
            if (id < other)
                EXPECT_FALSE (sameImage (image, otherImage)) << id << " and " << other;

    // Icon buttons show no caption, even when they carry one.
    juce::TextButton captioned ("SAVE");
    // Entry 5 is presetSave, counting from 0. It must stay in step with the table, because the
    // comparison needs the same ID and the same 34 by 34 size.
    make (captioned, iconButtons[5]);
    EXPECT_TRUE (sameImage (draw (captioned), drawn["presetSave"]));
}

TEST_F (ToolIconsGui, IconColourFollowsStateHoverAndPress)
{
    // On, enabled and glow are set on the button, while hovered and pressed go to draw. The
    // expected colour is the icon's own, before it is blended with what lies behind it.
    struct Case { const char* id; bool on, hovered, pressed, enabled, glow; juce::Colour expected; };
    const Case cases[] = {
        { "toolMetronome", false, false, false, true, false, Palette::textPrimary },
        { "toolMetronome", true,  false, false, true, false, Palette::accent },
        { "toolPin",       true,  false, false, true, false, Palette::accent },
        { "toolRecorder",  true,  false, false, true, false, Palette::accent },
        { "toolSettings",  false, true,  false, true, false, Palette::accent.withAlpha (0.85f) },
        { "presetSave",    false, false, true,  true, false, Palette::accent },
        { "presetSave",    false, false, false, true, true,  Palette::accent },
        // Disabled wins over everything, the toggle and the glow too.
        { "toolTuner",     true,  false, false, false, true, Palette::textSecondary },
        // Toggling a button that is not a tool does not light its icon.
        { "setlistExpand", true,  false, false, true, false, Palette::textPrimary },
    };

    for (auto& c : cases)
    {
        juce::TextButton b;
        b.setComponentID (c.id);
        b.setSize (36, 36);
        b.setToggleState (c.on, juce::dontSendNotification);
        b.setEnabled (c.enabled);
        b.getProperties().set (StyleProperty::glow, c.glow);

        const auto image = draw (b, c.hovered, c.pressed);
        const auto background = juce::String (c.id) == "setlistExpand" ? Palette::window : Palette::panel;
        // A translucent colour has to be compared as it ends up on the pad: the hovered accent at
        // 0.85 alpha shows as about 85% accent and 15% panel. Opaque colours come through
        // unchanged.
        const auto shown = background.overlaidWith (c.expected);

        // Edges of a light icon blend toward grey, so only the two bright
        // colours are told apart by their absence.
        EXPECT_GT (countNear (image, shown, background, inner (b)), 12) << c.id;
        // Colours within 60 of the shown one are skipped, since they could not be told apart. The
        // area starts 5 pixels in from the edge, 3 from inner and 2 more, which keeps an accent
        // outline out of the count: the disabled tuner with glow has one around a grey icon.
        for (auto other : { Palette::textPrimary, Palette::accent })
            if (distance (other, shown) > 60)
                EXPECT_EQ (countNear (image, other, background, inner (b).reduced (2)), 0)
                    << c.id << " shows " << other.toDisplayString (true);
    }
}

TEST_F (ToolIconsGui, PowerButtonShowsPlayingAndBypassed)
{
    juce::TextButton power;
    power.setComponentID ("pluginPower");
    power.setButtonText ("ON");
    power.setSize (30, 30);

    power.setToggleState (true, juce::dontSendNotification);
    const auto playing = draw (power);
    power.setToggleState (false, juce::dontSendNotification);
    const auto bypassed = draw (power);
    // Still toggled off, so only the hover flag can make this differ from the bypassed picture.
    const auto hoveredBypassed = draw (power, true);

    EXPECT_GT (countNear (playing, Palette::accent, Palette::panel, inner (power)), 15);
    EXPECT_GT (countNear (bypassed, Palette::textSecondary, Palette::panel, inner (power)), 15);
    EXPECT_EQ (countNear (bypassed, Palette::accent, Palette::panel, inner (power)), 0);
    EXPECT_FALSE (sameImage (hoveredBypassed, bypassed));

    // A ring around (15, 15.5) with a bar down from its open top; between
    // them the pad shows. No caption.
    EXPECT_EQ (countNear (playing, Palette::textPrimary, Palette::panel), 0);
    // Pixel centres lie half a pixel in, so (8, 15) is 6.5 left of the ring's centre and (15, 21)
    // is 6 below it, both on the stroke. (11, 15) is only 3.5 left, in the gap between ring and
    // bar.
    EXPECT_LT (distance (playing.getPixelAt (8, 15), Palette::accent), 60);
    EXPECT_LT (distance (playing.getPixelAt (15, 21), Palette::accent), 60);
    EXPECT_LT (distance (playing.getPixelAt (11, 15), Palette::panel), 40);
    // Columns 14 to 16 and rows 9 to 14, 18 pixels in the ring's opening, where the bar runs.
    EXPECT_GT (countNear (playing, Palette::accent, Palette::panel, { 14, 9, 3, 6 }), 3);
}

TEST_F (ToolIconsGui, GlowLightsTheSaveButton)
{
    juce::TextButton save;
    save.setComponentID ("presetSave");
    save.setSize (34, 34);

    const auto plain = draw (save);
    save.getProperties().set (StyleProperty::glow, true);
    const auto glowing = draw (save);

    EXPECT_FALSE (sameImage (plain, glowing));
    // The outline and the icon both turn accent.
    EXPECT_LT (distance (glowing.getPixelAt (17, 0), Palette::accent), 80);
    // (17, 0) is the middle of the top edge, so it samples the outline alone. The limits of 80 and
    // 150 leave a gap between lit and unlit.
    EXPECT_GT (distance (plain.getPixelAt (17, 0), Palette::accent), 150);
    EXPECT_GT (countNear (glowing, Palette::accent, Palette::panel, inner (save)), 12);
    EXPECT_EQ (countNear (glowing, Palette::textPrimary, Palette::panel, inner (save).reduced (2)), 0);

    // The glow outlines a disabled button too, whose icon stays grey.
    save.setEnabled (false);
    // The glow property is still set from above, so this draws a button both glowing and disabled.
    const auto disabled = draw (save);
    EXPECT_LT (distance (disabled.getPixelAt (17, 0), Palette::accent), 80);
    EXPECT_EQ (countNear (disabled, Palette::accent, Palette::panel, inner (save).reduced (2)), 0);
}

TEST_F (ToolIconsGui, PadAnswersHoverAndPress)
{
    juce::TextButton b;
    b.setComponentID ("toolSettings");
    b.setSize (32, 32);

    const auto idle = draw (b);
    const auto hovered = draw (b, true);
    const auto pressed = draw (b, false, true);

    // Fill brightens a little; the outline takes the accent.
    EXPECT_EQ (idle.getPixelAt (4, 16), Palette::panel);
    // (4, 16) lies between the outline and the icon, on flat fill, which is why an exact colour
    // can be expected here.
    EXPECT_EQ (hovered.getPixelAt (4, 16), Palette::panel.brighter (0.03f));
    EXPECT_EQ (pressed.getPixelAt (4, 16), Palette::panel.brighter (0.06f));
    EXPECT_GT (distance (idle.getPixelAt (16, 0), Palette::accent), 150);
    EXPECT_LT (distance (pressed.getPixelAt (16, 0), Palette::accent), 150);

    // A state fill holds in every state.
    b.getProperties().set (StyleProperty::stateFill, (juce::int64) Palette::green.getARGB());
    // Three tenths of the way from panel to green. Hover and press together must give the same
    // value as idle, so the fill is not brightened on top.
    const auto filled = Palette::panel.interpolatedWith (Palette::green, 0.3f);
    EXPECT_EQ (draw (b).getPixelAt (4, 16), filled);
    EXPECT_EQ (draw (b, true, true).getPixelAt (4, 16), filled);
}

TEST_F (ToolIconsGui, SetlistChevronFollowsStateAndSidebar)
{
    juce::TextButton b;
    b.setComponentID ("setlistExpand");
    b.setSize (34, 34);

    // The steps build on each other: off is down, on is up, on with the sidebar property is left,
    // and off with it is right.
    const auto down = draw (b);
    b.setToggleState (true, juce::dontSendNotification);
    const auto up = draw (b);
    b.getProperties().set (StyleProperty::horizontalSidebar, true);
    const auto left = draw (b);
    b.setToggleState (false, juce::dontSendNotification);
    const auto right = draw (b);

    // No pad: the corners stay the window colour.
    EXPECT_EQ (down.getPixelAt (2, 2), Palette::window);

    // The tip of each chevron, on the line through the middle, lies on the
    // side it points to.
    auto tip = [] (const juce::Image& im, bool vertical)
    {
        // Averages the position along the pointing axis over the two middle lines, 16 and 17 of
        // 34. There a chevron's stroke is crossed only near its tip, so the mean lands on the side
        // it points to.
        float sum = 0.0f;
        int n = 0;
        for (int a = 0; a < 34; ++a)
            for (int across = 16; across <= 17; ++across)
            {
                const auto p = vertical ? im.getPixelAt (across, a) : im.getPixelAt (a, across);
                if (distance (p, Palette::textPrimary) < distance (p, Palette::window))
                {
                    sum += (float) a;
                    ++n;
                }
            }
        // With nothing drawn the result is the centre, 17, which fails both the above 18 and the
        // below 16 checks.
        return n > 0 ? sum / (float) n : 17.0f;
    };

    EXPECT_GT (tip (down, true), 18.0f);
    EXPECT_LT (tip (up, true), 16.0f);
    EXPECT_LT (tip (left, false), 16.0f);
    EXPECT_GT (tip (right, false), 18.0f);
}

TEST_F (ToolIconsGui, ToolIconsDrawInTheCentredSquareOnly)
{
    auto render = [] (int icon, juce::Rectangle<float> area)
    {
        juce::Image image (juce::Image::RGB, 48, 30, true);
        juce::Graphics g (image);
        g.fillAll (juce::Colours::black);
        // Half-transparent green over black leaves red and blue at 0, so an icon that sets a
        // colour of its own, such as white, shows up in those channels.
        g.setColour (juce::Colour (0xff00ff00).withAlpha (0.5f));
        paintToolIcon (g, icon, area);
        return image;
    };

    // Valid icons are 0 to 25. This bound and the 26 used below as the first index past the end
    // must change together when icons are added.
    for (int icon = 0; icon < 26; ++icon)
    {
        const auto image = render (icon, { 0.0f, 0.0f, 48.0f, 30.0f });
        int inside = 0, outside = 0;
        bool ownColour = true;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 48; ++x)
            {
                const auto p = image.getPixelAt (x, y);
                // Any green at all counts as drawn, so even a faint edge outside the square fails.
                // The centred 30 by 30 square covers columns 9 to 38, and the test below allows
                // one more on each side.
                if (p.getGreen() == 0)
                    continue;
                (x >= 8 && x < 40 ? inside : outside)++;
                ownColour = ownColour && p.getRed() == 0 && p.getBlue() == 0;
            }

        EXPECT_GT (inside, 20) << icon;
        EXPECT_EQ (outside, 0) << icon;
        EXPECT_TRUE (ownColour) << icon;
    }

    // Beyond the set, or with no room, nothing at all.
    for (auto [icon, area] : { std::pair<int, juce::Rectangle<float>> { -1, { 0, 0, 48, 30 } },
                               { 26, { 0, 0, 48, 30 } }, { 7, { 10, 10, 0, 20 } } })
    {
        // Icon 7 is a valid index, so its case tests the zero-width area alone.
        const auto image = render (icon, area);
        bool empty = true;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 48; ++x)
                empty = empty && image.getPixelAt (x, y) == juce::Colours::black;
        EXPECT_TRUE (empty) << icon;
    }
}
