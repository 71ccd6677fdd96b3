// Every button style rendered into an image and read back at a few pixels:
// the pad of each style (fill, outline, glow, by state) and its content (the
// caption, icon, LED or badge it shows, in the colour its properties choose),
// plus the caption fonts and the key-hint badge.

#include "ui/BareDisplay.h"
#include "ui/ButtonStyles.h"
#include "ui/StyleImages.h"

#include <vector>

using namespace styleimages;

namespace
{
    struct Prop
    {
        const char* name;
        juce::var value;
    };

    // The one interaction state a button is painted in. Hovered and pressed reach the painter as
    // flags, while disabled is set on the button itself, so a pressed button here is not also
    // hovered. describe() prints the value as a number: 0 idle, 1 hovered, 2 pressed, 3 disabled.
    enum State { idle, hovered, pressed, disabled };

    // Everything that decides how one button is drawn, filled by position in the tables. Rows may
    // stop early, leaving no properties, off and idle; a row that needs a later field must fill
    // the ones before it, as in { "practiceFit", "", 40, 30, {}, false, hovered }.
    struct Look
    {
        // The component ID, which selects the style; empty means the ordinary button. Like text it
        // is a bare pointer that is not copied, so the string must outlive the Look, as the
        // literals used here do.
        const char* id;
        const char* text;
        int w, h;
        std::vector<Prop> props;
        bool on = false;
        State state = idle;
    };

    // getARGB() is unsigned 32-bit, and juce::var has no constructor for that. An opaque colour
    // such as 0xff000000 is also above the range of a signed int, so the value is widened to 64
    // bits and stays positive.
    juce::var argb (juce::Colour c)   { return (juce::int64) c.getARGB(); }

    class ButtonStylesGui : public LookAndFeelGuiTest
    {
    protected:
        // Turns a Look into a real button without showing it or giving it a parent. The toggle
        // state is set silently, and with no parent the enabled state depends on the button alone.
        std::unique_ptr<juce::TextButton> make (const Look& look)
        {
            auto b = std::make_unique<juce::TextButton> (look.text);
            b->setComponentID (look.id);
            b->setSize (look.w, look.h);
            b->setToggleState (look.on, juce::dontSendNotification);
            b->setEnabled (look.state != disabled);
            for (auto& p : look.props)
                b->getProperties().set (p.name, p.value);
            return b;
        }

        // Paints a fresh button on each call, so no button state carries over from one picture to
        // the next. prepare runs after the properties are set and just before painting, for what a
        // Look cannot hold, such as the button's own colours.
        juce::Image draw (const Look& look, std::function<void (juce::TextButton&)> prepare = {})
        {
            auto b = make (look);
            if (prepare)
                prepare (*b);
            return drawButton (lookAndFeel, *b, look.state == hovered, look.state == pressed);
        }

        // Names a Look in failure messages, since a table loop reports the same source line for
        // each of its rows. A switched-on toggle reads: toggleSwitch "" 100x40 on state 0.
        static juce::String describe (const Look& look)
        {
            juce::String s;
            s << (*look.id != 0 ? look.id : "plain") << " \"" << look.text << "\" " << look.w << "x" << look.h
              << (look.on ? " on" : "") << " state " << (int) look.state;
            for (auto& p : look.props)
                s << " " << p.name << "=" << p.value.toString();
            return s;
        }
    };

    // The colour behind the button in the test images. A point outside a pad must show it
    // unchanged, and a translucent fill is expected as that fill laid over it.
    const auto D = page;
}

//==============================================================================
TEST_F (ButtonStylesGui, PadsFillAndOutlineByStyleAndState)
{
    struct Case { Look look; int x, y; juce::Colour expected; };
    const auto P = Palette::panel;
    // Pad points keep clear of captions, and some fall just either side of an edge. The switch's
    // thumb covers 33.7 to 48.7 when off, so pixel 34 is thumb and 49 is track; when on it covers
    // 51.3 to 66.3, so 50 is track and 65 is thumb. Points at y 0 read the outline. A scene index
    // of 9 has no colour of its own and falls back to the secondary text colour.
    const Case cases[] = {
        // Fit pad: translucent panel, more opaque under the pointer.
        { { "practiceFit", "", 40, 30 }, 4, 15, over (D, P.withAlpha (0.7f)) },
        { { "practiceFit", "", 40, 30, {}, false, hovered }, 4, 15, over (D, P.withAlpha (0.95f)) },
        // Toggle switch 100 x 40: track (31.2, 10, 37.6, 20), thumb 15 px at x 33.7 off, 51.3 on.
        { { "toggleSwitch", "", 100, 40 }, 64, 20, over (D, P.brighter (0.06f)) },
        { { "toggleSwitch", "", 100, 40 }, 41, 20, over (over (D, P.brighter (0.06f)), Palette::textPrimary.withAlpha (0.75f)) },
        { { "toggleSwitch", "", 100, 40, {}, false, hovered }, 64, 20, over (D, P.brighter (0.12f)) },
        { { "toggleSwitch", "", 100, 40, {}, true }, 40, 20, Palette::accent },
        { { "toggleSwitch", "", 100, 40, {}, true }, 59, 20, juce::Colours::white },
        { { "toggleSwitch", "", 100, 40, {}, true }, 65, 20, juce::Colours::white },
        { { "toggleSwitch", "", 100, 40, {}, true }, 50, 20, Palette::accent },
        { { "toggleSwitch", "", 100, 40 }, 34, 20, over (over (D, P.brighter (0.06f)), Palette::textPrimary.withAlpha (0.75f)) },
        { { "toggleSwitch", "", 100, 40 }, 49, 20, over (D, P.brighter (0.06f)) },
        { { "toggleSwitch", "", 100, 40, {}, true, disabled }, 40, 20, over (D, Palette::accent.withAlpha (0.4f)) },
        // Part name: a pad only under the pointer.
        { { "partName", "Verse", 120, 30 }, 110, 4, D },
        { { "partName", "Verse", 120, 30, {}, false, hovered }, 110, 4, P.brighter (0.04f) },
        { { "partName", "Verse", 120, 30, {}, false, pressed }, 110, 4, P.brighter (0.08f) },
        // Mode link: panel when selected, window colour under the pointer.
        { { "appModeLink", "PLAY", 90, 60, { { "modeIcon", "play" } }, true }, 4, 30, P },
        { { "appModeLink", "PLAY", 90, 60, { { "modeIcon", "play" } }, false, hovered }, 4, 30, Palette::window },
        { { "appModeLink", "PLAY", 90, 60, { { "modeIcon", "play" } } }, 4, 30, D },
        // Sidebar tab: tinted with an accent underline when selected.
        { { "sidebarTab", "SONGS", 100, 32, {}, true }, 4, 16, over (D, Palette::accent.withAlpha (0.1f)) },
        { { "sidebarTab", "SONGS", 100, 32, {}, true }, 50, 28, Palette::accent },
        { { "sidebarTab", "SONGS", 100, 32 }, 4, 16, D },
        { { "sidebarTab", "SONGS", 100, 32, {}, false, hovered }, 4, 16, P },
        // Rig tab: panel when selected, half a panel under the pointer.
        { { "rigTab", "GUITAR", 110, 32, {}, true }, 3, 16, P },
        { { "rigTab", "GUITAR", 110, 32, {}, false, hovered }, 3, 16, over (D, P.withAlpha (0.5f)) },
        { { "rigTab", "GUITAR", 110, 32 }, 3, 16, D },
        // Path dot: green dot, a halo under the pointer, a flat grey LED when muted.
        { { "rigPathDot", "", 24, 24 }, 12, 12, over (D, Palette::green.withAlpha (0.8f)) },
        { { "rigPathDot", "", 24, 24, {}, false, hovered }, 18, 12, over (D, Palette::textPrimary.withAlpha (0.12f)) },
        { { "rigPathDot", "", 24, 24, { { "pathMuted", true } } }, 12, 12, over (D, Palette::textSecondary.withAlpha (0.18f)) },
        // Styles without a pad, in every state.
        { { "modeToggle", "", 60, 24, {}, false, hovered }, 2, 2, D },
        { { "setlistExpand", "", 34, 34, {}, false, pressed }, 2, 2, D },
        { { "controlMuteLabel", "", 40, 16, {}, false, hovered }, 2, 2, D },
        { { "controlMuteLed", "", 22, 22, {}, true }, 1, 1, D },
        { { "statusDeviceLink", "", 120, 20, {}, false, hovered }, 2, 2, D },
        // Power pad: panel, a little brighter under the pointer and pressed.
        { { "pluginPower", "", 30, 30 }, 3, 15, P },
        { { "pluginPower", "", 30, 30, {}, false, hovered }, 3, 15, P.brighter (0.03f) },
        { { "pluginPower", "", 30, 30, {}, false, pressed }, 3, 15, P.brighter (0.06f) },
        // Scene letters: a tile only in the scene bar, filled when active.
        { { "sceneLetter", "C", 20, 20, { { "sceneIndex", 2 } } }, 2, 2, D },
        { { "sceneLetter", "C", 40, 30, { { "sceneIndex", 2 }, { "sceneBar", true }, { "sceneActive", true } } }, 3, 3, Palette::sceneC },
        { { "sceneLetter", "C", 40, 30, { { "sceneIndex", 2 }, { "sceneBar", true } } }, 3, 3, over (D, Palette::sceneC.withAlpha (0.16f)) },
        { { "sceneLetter", "C", 40, 30, { { "sceneIndex", 2 }, { "sceneBar", true } }, false, hovered }, 3, 3,
          over (D, Palette::sceneC.withAlpha (0.28f)) },
        { { "sceneLetter", "C", 40, 30, { { "sceneIndex", 2 }, { "sceneBar", true } }, false, pressed }, 3, 3,
          over (D, Palette::sceneC.withAlpha (0.16f).brighter (0.08f)) },
        { { "sceneLetter", "X", 40, 30, { { "sceneIndex", 9 }, { "sceneBar", true }, { "sceneActive", true } } }, 3, 3,
          Palette::textSecondary },
        // Glows outline the default pad in their colour: accent, record red, the given colour.
        { { "", "LOOP", 90, 32, { { "glow", true } } }, 45, 0, Palette::accent },
        { { "", "REC", 90, 32, { { "glow", true }, { "recGlow", true } } }, 45, 0, Palette::recordRed },
        { { "recorderRecBtn", "REC", 110, 36, { { "glow", true } } }, 55, 0, Palette::recordRed },
        { { "", "A", 90, 32, { { "glow", true }, { "glowColour", argb (Palette::sceneD) } } }, 45, 0, Palette::sceneD },
    };

    // The limit of 6 leaves room for rounding when translucent layers are blended. The message
    // draws the button again, but Google Test evaluates it only when the check fails.
    for (auto& c : cases)
        EXPECT_LE (distance (draw (c.look).getPixelAt (c.x, c.y), c.expected), 6)
            << describe (c.look) << " at " << c.x << "," << c.y << ": " << draw (c.look).getPixelAt (c.x, c.y).toDisplayString (true)
            << " for " << c.expected.toDisplayString (true);
}

TEST_F (ButtonStylesGui, LoopPadsTakeTheButtonsOwnColour)
{
    const auto c = Palette::green;
    // The colour is set on the button as its text colour, not as a property, so it has to go in
    // through prepare. Both the pad and the outline are expected to take it from there.
    auto withColour = [c] (juce::TextButton& b) { b.setColour (juce::TextButton::textColourOffId, c); };

    // The loop pad: tinted and outlined in the button's colour when on.
    const auto on = draw ({ "", "A-B", 60, 30, { { "practiceLoop", true } }, true }, withColour);
    EXPECT_LE (distance (on.getPixelAt (4, 15), Palette::panel.interpolatedWith (c, 0.18f)), 6);
    EXPECT_LE (distance (on.getPixelAt (30, 0), c), 30);
    const auto off = draw ({ "", "A-B", 60, 30, { { "practiceLoop", true } } }, withColour);
    EXPECT_LE (distance (off.getPixelAt (4, 15), Palette::panel), 3);
    const auto hoveredOff = draw ({ "", "A-B", 60, 30, { { "practiceLoop", true } }, false, hovered }, withColour);
    // Only the direction is fixed here: under the pointer the outline must come closer to the
    // button's colour than when idle, whatever the exact shade.
    EXPECT_LT (distance (hoveredOff.getPixelAt (30, 0), c), distance (off.getPixelAt (30, 0), c));

    // With practiceLoopText the hover outline and a capital caption take it too, the caption brightened.
    const auto text = draw ({ "", "LOOP", 90, 32, { { "practiceLoopText", true } }, false, hovered }, withColour);
    EXPECT_LE (distance (text.getPixelAt (45, 0), over (over (D, Palette::panel.withAlpha (0.5f)), c.withAlpha (0.65f))), 12);
    EXPECT_GT (countNear (text, c.brighter (0.35f), 30), 8);
    const auto plainText = draw ({ "", "LOOP", 90, 32, { { "practiceLoopText", true } } }, withColour);
    // The brightened shade belongs to the hover state alone. Idle, the caption has the colour
    // itself, and the tighter limit of 20 keeps that from being counted as the brighter shade.
    EXPECT_EQ (countNear (plainText, c.brighter (0.35f), 20), 0);
    EXPECT_GT (countNear (plainText, c, 30), 8);
}

//==============================================================================
TEST_F (ButtonStylesGui, ContentColoursFollowStyleStateAndProperties)
{
    const auto P = Palette::panel;
    // area is searched for pixels near expected, and at least atLeast of them must be found. Text
    // and icons have soft edges, so a count is used in place of a single point; a 1 x 1 area with
    // atLeast 1 is still a point check, and 4 in a 2 x 2 area demands the whole square.
    struct Case { Look look; juce::Rectangle<int> area; juce::Colour expected; int atLeast; };
    // Some rows together fix which property wins. The mute LED is green when off, yellow while
    // loading, and red when on even while loading. A link icon without hasLink counts as linked;
    // with hasLink false it has the secondary text colour until the pointer is over it. The
    // drop-down mark is sought from 23 px before the right edge of a 180 px button but from 17 px
    // before that of a 100 px one.
    const Case cases[] = {
        { { "floatingBarClose", "", 20, 20 }, { 8, 8, 4, 4 }, Palette::textPrimary, 1 },
        { { "floatingBarClose", "", 20, 20, {}, false, disabled }, { 8, 8, 4, 4 }, Palette::textSecondary, 1 },
        { { "moreMenu", "", 32, 32 }, { 16, 16, 1, 1 }, over (P, Palette::textPrimary.withAlpha (0.8f)), 1 },
        { { "moreMenu", "", 32, 32, {}, false, hovered }, { 16, 16, 1, 1 }, over (P.brighter (0.03f), Palette::textPrimary), 1 },
        { { "addScene", "+", 30, 30 }, { 11, 14, 2, 2 }, over (P, Palette::textPrimary.withAlpha (0.85f)), 1 },
        { { "jamDrums", "ROCK 1", 160, 40 }, { 10, 8, 38, 24 }, Palette::textPrimary, 10 },
        { { "jamDrums", "ROCK 1", 160, 40 }, { 136, 15, 11, 10 }, Palette::textSecondary, 3 },
        { { "jamDrums", "ROCK 1", 160, 40, { { "glow", true } } }, { 10, 8, 38, 24 }, Palette::accent, 10 },
        { { "partName", "Chorus", 120, 30, { { "current", true } } }, { 4, 0, 60, 30 }, Palette::accent, 10 },
        { { "practiceExplorer", "", 32, 32 }, { 11, 21, 1, 1 }, over (P, Palette::textPrimary.withAlpha (0.8f)), 1 },
        { { "practiceJournal", "", 32, 32, { { "glow", true } } }, { 5, 8, 22, 16 }, Palette::accent, 10 },
        { { "practiceUp", "", 24, 24 }, { 0, 0, 18, 18 }, Palette::textPrimary, 4 },
        { { "practiceDown", "", 24, 24, {}, false, hovered }, { 0, 0, 18, 18 }, Palette::accent, 4 },
        { { "practiceDocument", "", 24, 24, {}, false, disabled }, { 0, 0, 18, 18 }, Palette::textSecondary, 4 },
        { { "practiceMarker", "", 24, 24, {}, false, pressed }, { 3, 3, 18, 18 }, Palette::accent, 4 },
        { { "practiceFit", "", 40, 30, {}, false, hovered }, { 11, 6, 18, 18 }, Palette::accent, 4 },
        { { "linkLesson", "", 20, 20 }, { 3, 8, 2, 2 }, Palette::red, 4 },
        { { "linkLesson", "", 20, 20 }, { 9, 9, 1, 1 }, juce::Colours::white, 1 },
        { { "linkLesson", "", 20, 20, { { "hasLink", false } } }, { 3, 8, 2, 2 }, Palette::textSecondary, 4 },
        { { "linkLesson", "", 20, 20, { { "hasLink", false } }, false, hovered }, { 3, 8, 2, 2 }, Palette::red, 4 },
        { { "linkTab", "", 20, 20 }, { 0, 0, 18, 18 }, Palette::accent, 4 },
        { { "controlIncrease", "", 28, 28 }, { 14, 14, 1, 1 }, Palette::textPrimary, 1 },
        { { "controlNext", "", 28, 28, {}, false, hovered }, { 4, 4, 20, 20 }, Palette::accent, 4 },
        { { "sceneLetter", "C", 40, 30, { { "sceneIndex", 2 }, { "sceneBar", true }, { "sceneActive", true } } },
          { 10, 5, 20, 20 }, Palette::darkest, 4 },
        { { "sceneLetter", "C", 40, 30, { { "sceneIndex", 2 }, { "sceneBar", true } } }, { 10, 5, 20, 20 }, Palette::sceneC, 4 },
        { { "sceneLetter", "C", 20, 20, { { "sceneIndex", 2 } } }, { 2, 2, 16, 16 }, over (D, Palette::sceneC.withAlpha (0.4f)), 3 },
        { { "appModeLink", "PLAY", 90, 60, { { "modeIcon", "play" } }, true }, { 4, 40, 82, 17 }, Palette::textPrimary, 10 },
        { { "appModeLink", "PLAY", 90, 60, { { "modeIcon", "play" } }, true }, { 4, 3, 82, 36 }, Palette::accent, 20 },
        { { "appModeLink", "JAM", 90, 60, { { "modeIcon", "jam" } } }, { 4, 40, 82, 17 }, over (D, Palette::textPrimary.withAlpha (0.72f)), 10 },
        { { "sidebarTab", "SONGS", 100, 32, {}, true }, { 0, 0, 100, 26 }, Palette::accent, 10 },
        { { "rigTab", "KEYS", 110, 32, {}, true }, { 8, 0, 20, 32 }, Palette::accent, 10 },
        { { "rigTab", "GUITAR", 110, 32, { { "pathMuted", true } } }, { 30, 0, 80, 32 }, Palette::textSecondary, 10 },
        { { "riffPlayMode", "SONG", 100, 32, { { "jamWorkspaceTab", true }, { "glowColour", argb (Palette::orange) } }, true },
          { 0, 0, 100, 32 }, Palette::orange, 10 },
        { { "controlMuteLed", "", 22, 22 }, { 11, 11, 1, 1 }, Palette::green.brighter (0.6f), 1 },
        { { "controlMuteLed", "", 22, 22, { { "loading", true } } }, { 11, 11, 1, 1 }, Palette::yellow.brighter (0.6f), 1 },
        { { "controlMuteLed", "", 22, 22, { { "loading", true } }, true }, { 11, 11, 1, 1 }, Palette::red.brighter (0.6f), 1 },
        { { "presetName", "Clean", 220, 40, { { "subtitle", "2 plug-ins missing" }, { "subtitleWarn", true } } },
          { 14, 22, 200, 14 }, Palette::yellow, 10 },
        { { "presetName", "Clean", 220, 40, { { "subtitle", "Song 2 of 5" } } }, { 14, 22, 200, 14 }, Palette::textSecondary, 10 },
        { { "presetName", "Clean", 220, 40, { { "accentSuffix", " *" } } }, { 14, 0, 200, 40 }, Palette::accent, 4 },
        { { "", "Clean Tone", 180, 32, { { "dropdown", true }, { "placeholder", true } } }, { 0, 0, 150, 32 }, Palette::textSecondary, 10 },
        { { "", "Clean Tone", 180, 32, { { "dropdown", true } } }, { 157, 12, 11, 8 }, Palette::textSecondary, 3 },
        { { "", "Rock", 100, 28, { { "dropdown", true } } }, { 83, 10, 11, 8 }, Palette::textSecondary, 3 },
    };

    for (auto& c : cases)
        EXPECT_GE (countNear (draw (c.look), c.expected, 36, c.area), c.atLeast) << describe (c.look);

    // Colours that must stay away.
    const Case absent[] = {
        { { "practiceUp", "", 24, 24, {}, false, hovered }, { 0, 0, 18, 18 }, Palette::textPrimary, 0 },
        { { "", "Clean Tone", 180, 32, { { "dropdown", true }, { "placeholder", true } } }, { 0, 0, 150, 32 }, Palette::textPrimary, 0 },
        { { "presetName", "Clean", 220, 40 }, { 0, 0, 220, 40 }, Palette::accent, 0 },
        { { "presetName", "Clean", 220, 40, { { "subtitle", "Song 2 of 5" } } }, { 0, 0, 220, 40 }, Palette::yellow, 0 },
        { { "appModeLink", "PLAY", 90, 60, { { "modeIcon", "play" } } }, { 0, 0, 90, 60 }, Palette::accent, 0 },
    };
    // A single pixel near the colour fails the row. The limit is narrower than above so that
    // blends which only resemble the colour do not count.
    for (auto& c : absent)
        EXPECT_EQ (countNear (draw (c.look), c.expected, 20, c.area), 0) << describe (c.look);
}

TEST_F (ButtonStylesGui, LoopRecordAndTransportIconsSitWhereTheirGroupIsCentred)
{
    // The icon and caption of a loop button are centred together: the icon starts at L.
    const auto font = headingFont (14.0f, juce::Font::bold);
    // Half the button's 110 px less half the group, which is icon, 8 px gap and caption. With an
    // 18 px icon and a caption 41 px wide the group is 67 px and starts at 55 - 33.5 = 21.5.
    auto left = [&] (const char* text, float iconWidth) { return 55.0f - (iconWidth + 8.0f + font.getStringWidthFloat (text)) / 2.0f; };

    // dx runs from the icon's left edge to a point where the symbol is solid: the middle, 9 of 18,
    // for rec and stop, but 6 for the play triangle and 16.5 of 24 for dub.
    struct Case { const char* icon; const char* text; float iconWidth, dx; juce::Colour expected; };
    const Case cases[] = {
        { "rec", "REC", 18.0f, 9.0f, Palette::recordRed },
        { "dub", "DUB", 24.0f, 16.5f, Palette::recordRed },
        { "play", "PLAY", 18.0f, 6.0f, Palette::green },
        { "stop", "STOP", 18.0f, 9.0f, Palette::textPrimary },
    };
    for (auto& c : cases)
    {
        const auto image = draw ({ "freeLoopBtn", c.text, 110, 40, { { "loopIcon", c.icon } } });
        // Pixel n has its centre at n + 0.5, hence the half taken off before rounding. For rec
        // with a 41 px caption, 21.5 + 9 - 0.5 = 30, the pixel whose centre is at 30.5.
        const auto x = juce::roundToInt (left (c.text, c.iconWidth) + c.dx - 0.5f);
        EXPECT_LE (distance (image.getPixelAt (x, 20), c.expected), 10) << c.icon;
    }

    const auto loop = draw ({ "freeLoopBtn", "LOOP", 110, 40, { { "loopIcon", "loop" } } });
    EXPECT_GT (countNear (loop, Palette::green, 40), 20);
    const auto disabledRec = draw ({ "freeLoopBtn", "REC", 110, 40, { { "loopIcon", "rec" } }, false, disabled });
    // 8.5 is rec's dx of 9 less the half pixel, so this reads the same spot as the enabled icon:
    // being disabled must fade it, not move it.
    const auto recX = juce::roundToInt (left ("REC", 18.0f) + 8.5f);
    EXPECT_LE (distance (disabledRec.getPixelAt (recX, 20), over (Palette::panel, Palette::recordRed.withAlpha (0.35f))), 10);

    // The recorder's record button: a red dot, a primary square for STOP, the caption in the icon colour.
    const auto recLeft = [&] (const char* text) { return 55.0f - (18.0f + 8.0f + font.getStringWidthFloat (text)) / 2.0f; };
    const auto rec = draw ({ "recorderRecBtn", "REC", 110, 36 });
    EXPECT_LE (distance (rec.getPixelAt (juce::roundToInt (recLeft ("REC") + 8.5f), 18), Palette::recordRed), 10);
    const auto stop = draw ({ "recorderRecBtn", "STOP", 110, 36, { { "glow", true } } });
    EXPECT_LE (distance (stop.getPixelAt (juce::roundToInt (recLeft ("STOP") + 8.5f), 18), Palette::textPrimary), 10);
    // 26 is the 18 px icon plus the 8 px gap, so the area starts at the caption and the square
    // cannot add to the count.
    EXPECT_GT (countNear (stop, Palette::recordRed, 30, { juce::roundToInt (recLeft ("STOP") + 26.0f), 8, 50, 20 }), 10)
        << "a glowing record button's caption is record red";

    // The looper's button shows a green play triangle when PLAY comes next.
    const auto next = draw ({ "riffDubRec", "PLAY", 90, 32, { { "looperNext", "PLAY" } } });
    EXPECT_GT (countNear (next, Palette::green, 30), 10);
    EXPECT_EQ (countNear (draw ({ "riffDubRec", "REC", 90, 32 }), Palette::green, 30), 0);

    // Stop is a square; with restartMode a bar and a triangle, which leave the centre's right side open.
    const auto square = draw ({ "riffStop", "", 36, 36 });
    const auto restart = draw ({ "riffStop", "", 36, 36, { { "restartMode", true } } });
    EXPECT_LE (distance (square.getPixelAt (18, 18), Palette::textPrimary), 10);
    EXPECT_FALSE (sameImage (square, restart));
    EXPECT_LE (distance (restart.getPixelAt (10, 18), Palette::textPrimary), 30) << "the restart bar";
}

TEST_F (ButtonStylesGui, ModeToggleDetailSitsAfterASeparator)
{
    const auto font = headingFont (12.0f, juce::Font::bold);
    const auto image = draw ({ "modeToggle", "SETLIST", 200, 24, { { "detail", "Friday gig" } } });
    // The caption starts at the left edge and its width is rounded up, then come 1 px and a 7 px
    // gap. A caption 52.3 px wide puts the separator at 53 + 1 + 7 = 61. The font must match the
    // one the painter uses, or the column is missed.
    const auto separator = (int) std::ceil (font.getStringWidthFloat ("SETLIST")) + 1 + 7;

    EXPECT_LE (distance (image.getPixelAt (separator, 12), Palette::outline.brighter (0.3f)), 6);
    // Twelve pixels centred in a height of 24 cover rows 6 to 17, so row 4 must already show the
    // page.
    EXPECT_LE (distance (image.getPixelAt (separator, 4), D), 6) << "the separator is 12 px high";
    EXPECT_GT (countNear (image, Palette::textPrimary, 40, { separator + 9, 0, 80, 24 }), 10) << "the detail";
    EXPECT_EQ (countNear (draw ({ "modeToggle", "SETLIST", 200, 24 }), Palette::outline.brighter (0.3f), 6,
                          { separator, 0, 1, 24 }), 0);
}

TEST_F (ButtonStylesGui, KeyHintBadgeFromFiftySixPixelsShiftsTheContentLeft)
{
    // The badge's width, as drawn on its own.
    juce::Image scratch (juce::Image::ARGB, 200, 40, true);
    juce::Graphics g (scratch);
    // The area is a 120 px button less 6 px on each side. The width is measured rather than
    // assumed, so the shifts expected below follow the badge if its size changes.
    const auto badge = drawKeyHintBadge (g, { 6.0f, 0.0f, 108.0f, 32.0f }, "S", true);
    EXPECT_EQ (drawKeyHintBadge (g, { 0.0f, 0.0f, 100.0f, 30.0f }, "", true), 0.0f);
    EXPECT_GE (badge, 16.0f);

    // The badge's right outline sits 6 px inside the button; the caption moves half its room left.
    const auto plain = draw ({ "", "SAVE", 120, 32 });
    const auto hinted = draw ({ "", "SAVE", 120, 32, { { "keyHint", "S" } } });
    // The button is 120 px wide, so 6 px inside its right edge is x 114 and the outline's last
    // pixel is 113.
    EXPECT_LE (distance (hinted.getPixelAt (113, 16), over (Palette::panel, Palette::outline.brighter (0.35f))), 24);
    const auto shift = meanXNear (hinted, Palette::textPrimary, 30) - meanXNear (plain, Palette::textPrimary, 30);
    // The badge takes its width plus 4 px from the right, and content centred in what remains
    // moves by half of that. A 20 px badge gives -(20 + 4) / 2 = -12, negative meaning left.
    EXPECT_NEAR (shift, -(badge + 4.0f) / 2.0f, 2.0f);

    // An icon button with a hint shifts its icon the same way.
    const auto icon = draw ({ "presetSave", "", 80, 34 });
    const auto iconHinted = draw ({ "presetSave", "", 80, 34, { { "keyHint", "S" } } });
    EXPECT_NEAR (meanXNear (iconHinted, Palette::textPrimary, 30) - meanXNear (icon, Palette::textPrimary, 30),
                 -(badge + 4.0f) / 2.0f, 2.5f);

    // 55 px wide or less: no badge, nothing moves.
    EXPECT_TRUE (sameImage (draw ({ "", "OK", 55, 32, { { "keyHint", "S" } } }), draw ({ "", "OK", 55, 32 })));
    EXPECT_FALSE (sameImage (draw ({ "", "OK", 56, 32, { { "keyHint", "S" } } }), draw ({ "", "OK", 56, 32 })));
    // The look-and-feel is shared by all pictures in a test, so a flag left set by one hinted
    // button would still be set for the next one drawn.
    EXPECT_FALSE (lookAndFeel.isDrawingKeyHint());
}

TEST_F (ButtonStylesGui, CaptionFontsAndAlertButtons)
{
    struct Case { Look look; juce::Font expected; };
    // The rows fix three rules: compactShortcut and jamControl have fonts of their own, captions
    // in capitals take the heading font and others the interface font, and size grows with height
    // but not in step, from 10 to 12.5 for capitals as the height doubles. A digit beside
    // capitals, as in SAVE 2, changes nothing.
    const Case cases[] = {
        { { "", "Set key", 90, 28, { { "compactShortcut", true } } }, semiBoldFont (12.0f) },
        { { "", "TAP", 90, 32, { { "jamControl", true } } }, headingFont (14.0f, juce::Font::bold) },
        { { "", "SAVE", 90, 20 }, headingFont (10.0f, juce::Font::bold) },
        { { "", "SAVE 2", 90, 40 }, headingFont (12.5f, juce::Font::bold) },
        { { "", "Rescan", 90, 20 }, uiFont (11.0f, juce::Font::bold) },
        { { "", "Rescan", 90, 40 }, uiFont (14.0f, juce::Font::bold) },
        { { "", "123", 90, 40 }, uiFont (14.0f, juce::Font::bold) },   // capitals need a letter
    };
    for (auto& c : cases)
    {
        auto b = make (c.look);
        EXPECT_EQ (lookAndFeel.getTextButtonFont (*b, c.look.h), c.expected) << describe (c.look);
    }

    // Inside an alert every caption is written in capitals in the heading font;
    // elsewhere a mixed-case "Ok" keeps JUCE's own drawing.
    juce::AlertWindow alert ("Rename", "", juce::MessageBoxIconType::NoIcon);
    juce::TextButton upper ("OK"), mixed ("Ok"), outside ("Ok"), outsideUpper ("OK");
    for (auto* b : { &upper, &mixed })
    {
        b->setSize (84, 28);
        alert.addAndMakeVisible (b);
    }
    outside.setSize (84, 28);
    outsideUpper.setSize (84, 28);
    // Three comparisons are needed: Ok and OK look alike in the alert, Ok changes when it is
    // outside the alert, and there Ok and OK stay different, so capitals are not forced
    // everywhere.
    EXPECT_TRUE (sameImage (drawButton (lookAndFeel, upper), drawButton (lookAndFeel, mixed)));
    EXPECT_FALSE (sameImage (drawButton (lookAndFeel, outside), drawButton (lookAndFeel, mixed)));
    EXPECT_FALSE (sameImage (drawButton (lookAndFeel, outside), drawButton (lookAndFeel, outsideUpper)));
    // This detaches the buttons without deleting them, which matters because they are locals of
    // the test.
    alert.removeAllChildren();
}

TEST_F (ButtonStylesGui, AToggleButtonNamedToggleSwitchIsTheSwitchNotATickBox)
{
    // The Welcome's and the feedback form's switches are toggle buttons: drawn
    // exactly as the Jam's text-button switch of the same size and state.
    for (const bool on : { false, true })
    {
        // Both passes fail on the same lines, so the trace says which state a failure belongs to.
        SCOPED_TRACE (on ? "on" : "off");
        // The toggle has a text and the button it is compared with has none, so equal pictures
        // also show that the text is not drawn.
        juce::ToggleButton toggle ("Show Welcome at startup");
        toggle.setComponentID ("toggleSwitch");
        toggle.setSize (40, 22);
        toggle.setToggleState (on, juce::dontSendNotification);
        toggle.setLookAndFeel (&lookAndFeel);

        const auto drawn = drawInto (40, 22, [&] (juce::Graphics& g) { lookAndFeel.drawToggleButton (g, toggle, false, false); });
        const auto sameAsSwitch = draw ({ "toggleSwitch", "", 40, 22, {}, on });
        EXPECT_TRUE (sameImage (drawn, sameAsSwitch));
        // One check serves both passes: more than 40 accent pixels when on, 40 or fewer when off.
        EXPECT_EQ (countNear (drawn, Palette::accent, 10) > 40, on);
        toggle.setLookAndFeel (nullptr);
    }

    // Any other toggle button keeps its tick box and text.
    juce::ToggleButton plain ("Metronome");
    plain.setSize (110, 26);
    const auto tick = drawInto (110, 26, [&] (juce::Graphics& g) { lookAndFeel.drawToggleButton (g, plain, false, false); });
    EXPECT_FALSE (sameImage (tick, drawInto (110, 26, [] (juce::Graphics&) {})));
}
