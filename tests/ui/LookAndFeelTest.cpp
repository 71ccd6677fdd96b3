/*
 * Checks how a widget's component ID, toggle state and properties turn into a button style and a
 * colour, and how a requested font turns into a real typeface. The style and colour tests set up a
 * component and then ask StrumhallLookAndFeel's static functions, which read the component at the
 * moment of the call, so the ID and properties must be set first. The font tests first look at the
 * juce::Font that the helpers ask for, then at the typeface getTypefaceForFont resolves it to,
 * down to glyph outlines and widths. Two of them skip themselves where the Windows font they
 * expect to be missing is installed.
 */
#include <gtest/gtest.h>
#include "ui/StrumhallLookAndFeel.h"
#include "look/Palette.h"
#include "look/FallbackTypeface.h"
#include "look/UiFonts.h"

using Style = StrumhallLookAndFeel::ButtonStyle;

TEST (LookAndFeel, ComponentIdsSelectTheirButtonStyle)
{
    // Several IDs may share a style, as the three iconButton rows do, and an ID need not resemble
    // its style: "linkTab" gives linkBadge. The trailing space in "sceneLetter " is deliberate and
    // must prevent a match.
    const std::pair<const char*, Style> cases[] = {
        { "toggleSwitch", Style::toggleSwitch },   { "appModeLink", Style::appModeLink },
        { "rigTab", Style::rigTab },               { "rigPathDot", Style::rigPathDot },
        { "modeToggle", Style::modeToggle },       { "controlMuteLed", Style::controlMuteLed },
        { "statusDeviceLink", Style::statusDeviceLink }, { "sceneLetter", Style::sceneLetter },
        { "addScene", Style::addScene },           { "presetName", Style::presetName },
        { "practiceMarker", Style::practiceTool }, { "linkTab", Style::linkBadge },
        { "controlNext", Style::controlIcon },     { "presetSave", Style::iconButton },
        { "toolMetronome", Style::iconButton },    { "pluginEdit", Style::iconButton },
        // Exact and case-sensitive; anything else is the widget's default style.
        { "SceneLetter", Style::defaultPad },      { "sceneLetter ", Style::defaultPad },
        { "somethingElse", Style::defaultPad },    { "", Style::defaultPad },
        { "jamScene", Style::defaultPad },
    };

    for (auto& [id, style] : cases)
    {
        juce::TextButton b;
        b.setComponentID (id);
        EXPECT_EQ (StrumhallLookAndFeel::buttonStyleFor (b), style) << id;
    }

    // "jamScene" means something only to a combo box; the table above expects a button with that
    // ID to get the default style. A box without an ID is standard.
    juce::ComboBox box;
    EXPECT_EQ (StrumhallLookAndFeel::comboStyleFor (box), StrumhallLookAndFeel::ComboStyle::standard);
    box.setComponentID ("jamScene");
    EXPECT_EQ (StrumhallLookAndFeel::comboStyleFor (box), StrumhallLookAndFeel::ComboStyle::jamScene);
}

TEST (LookAndFeel, PropertiesSelectTheDrawnColour)
{
    // A null property means that none is set on the button; value is then ignored.
    struct Case { const char* id; const char* property; juce::var value; bool toggled; juce::Colour expected; };
    // The rows also fix the precedence for controlMuteLed: toggled on wins over loading, and
    // loading wins over the normal green, so loading and toggled together give red. For
    // sceneLetter an index past the last scene, such as 7, and a missing index both give the
    // secondary text colour; a missing index isn't read as scene 0.
    const Case cases[] = {
        { "controlMuteLed", nullptr, {}, false, Palette::green },
        { "controlMuteLed", "loading", true, false, Palette::yellow },
        { "controlMuteLed", "loading", true, true, Palette::red },
        { "rigPathDot", nullptr, {}, false, Palette::green },
        { "rigPathDot", "pathMuted", true, false, Palette::textSecondary },
        { "sceneLetter", "sceneIndex", 0, false, Palette::sceneA },
        { "sceneLetter", "sceneIndex", 3, false, Palette::sceneD },
        { "sceneLetter", "sceneIndex", 7, false, Palette::textSecondary },
        { "sceneLetter", nullptr, {}, false, Palette::textSecondary },
        // Properties mean nothing to a style that does not read them.
        { "unknown", "pathMuted", true, false, Palette::textPrimary },
    };

    StrumhallLookAndFeel lf;
    for (auto& c : cases)
    {
        juce::TextButton b;
        b.setLookAndFeel (&lf);
        b.setComponentID (c.id);
        b.setToggleState (c.toggled, juce::dontSendNotification);
        // Without a property nothing is stored at all, not even an empty value, so these rows
        // exercise the path for a missing property.
        if (c.property != nullptr)
            b.getProperties().set (c.property, c.value);
        EXPECT_EQ (StrumhallLookAndFeel::ledColour (b), c.expected) << c.id << " " << (c.property ? c.property : "");
        // Detached while both still exist; lf is declared outside the loop and outlives each
        // button.
        b.setLookAndFeel (nullptr);
    }
}

TEST (LookAndFeel, MissingPropertiesReadAsTheirDefaults)
{
    juce::Component c;
    EXPECT_FALSE (StrumhallLookAndFeel::flag (c, StyleProperty::glow));
    // The last argument is what comes back when the property is absent. Without it, as in the line
    // above, flag falls back to false.
    EXPECT_TRUE (StrumhallLookAndFeel::flag (c, StyleProperty::hasLink, true));
    EXPECT_EQ (StrumhallLookAndFeel::integer (c, StyleProperty::modeIconHeight, 20), 20);
    EXPECT_TRUE (StrumhallLookAndFeel::text (c, StyleProperty::keyHint).isEmpty());

    // A stored false must win over a default of true, so the lookup has to tell "absent" from "set
    // to false".
    c.getProperties().set (StyleProperty::hasLink, false);
    EXPECT_FALSE (StrumhallLookAndFeel::flag (c, StyleProperty::hasLink, true));
}

TEST (LookAndFeel, ColourIdsFollowThePalette)
{
    StrumhallLookAndFeel lf;
    const std::pair<int, juce::Colour> cases[] = {
        { juce::ResizableWindow::backgroundColourId, Palette::darkest },
        { juce::TextButton::buttonColourId, Palette::panel },
        { juce::ComboBox::arrowColourId, Palette::textSecondary },
        { juce::PopupMenu::backgroundColourId, Palette::window },
        { juce::PopupMenu::highlightedBackgroundColourId, Palette::accent.withAlpha (0.3f) },
        { juce::TextEditor::highlightColourId, Palette::accent.withAlpha (0.35f) },
        { juce::TableHeaderComponent::highlightColourId, Palette::accent.withAlpha (0.12f) },
        { juce::ScrollBar::thumbColourId, Palette::textSecondary.withAlpha (0.45f) },
        { juce::ScrollBar::trackColourId, juce::Colours::transparentBlack },
        { juce::AlertWindow::outlineColourId, Palette::outline },
    };
    // Colours are compared exactly, alpha included, so a changed transparency fails just as a
    // changed hue does.
    for (auto& [id, colour] : cases)
        EXPECT_EQ (lf.findColour (id), colour) << std::hex << id;

    EXPECT_FALSE (lf.isDrawingKeyHint());
}

TEST (LookAndFeel, SceneColours)
{
    // Indices 0 to 3 are valid. Scene 1 uses the general green of the palette, and an index on
    // either side of the range gives the secondary text colour instead of wrapping or clamping to
    // a neighbour.
    EXPECT_EQ (sceneColour (0), Palette::sceneA);
    EXPECT_EQ (sceneColour (1), Palette::green);
    EXPECT_EQ (sceneColour (2), Palette::sceneC);
    EXPECT_EQ (sceneColour (3), Palette::sceneD);
    EXPECT_EQ (sceneColour (-1), Palette::textSecondary);
    EXPECT_EQ (sceneColour (4), Palette::textSecondary);
}

TEST (LookAndFeel, FontsWithoutTheHeadingTypeface)
{
    if (juce::Font::findAllTypefaceNames().contains ("Bahnschrift", false))
        GTEST_SKIP() << "Bahnschrift is installed here";

    // Without Bahnschrift the heading font has to be the body font in every respect, which
    // includes having no extra letter spacing.
    const auto heading = headingFont (12.0f, juce::Font::bold);
    const auto body = uiFont (12.0f, juce::Font::bold);
    EXPECT_EQ (heading, body);
    // This is the name the font asks for, not the face it ends up with, so the check also holds on
    // machines without Segoe UI.
    EXPECT_EQ (body.getTypefaceName(), "Segoe UI");
    // The helpers enlarge the size they are given by 1.15: 12 becomes 13.8 here, and 14 becomes
    // 16.1 for the semi-bold font below.
    EXPECT_NEAR (body.getHeight(), 13.8f, 1.0e-4f);
    EXPECT_TRUE (body.isBold());
    EXPECT_EQ (heading.getExtraKerningFactor(), 0.0f);

    const auto semi = semiBoldFont (14.0f);
    EXPECT_EQ (semi.getTypefaceName(), "Segoe UI");
    EXPECT_EQ (semi.getTypefaceStyle(), "Semibold");
    EXPECT_NEAR (semi.getHeight(), 16.1f, 1.0e-4f);
}

TEST (LookAndFeel, BodyFontIsTheEmbeddedOneWhereSegoeIsMissing)
{
    if (juce::Font::findAllTypefaceNames().contains ("Segoe UI", false))
        GTEST_SKIP() << "Segoe UI is installed here";

    StrumhallLookAndFeel lf;
    auto regular = lf.getTypefaceForFont (uiFont (12.0f));
    auto bold = lf.getTypefaceForFont (uiFont (12.0f, juce::Font::bold));
    // A plain juce::Font names no particular family, so this covers text drawn without uiFont. It
    // must resolve to the very same typeface object as the regular body font, even though the
    // sizes differ.
    auto viaDefault = lf.getTypefaceForFont (juce::Font (14.0f));
    ASSERT_NE (regular, nullptr);
    ASSERT_NE (bold, nullptr);
    EXPECT_EQ (regular->getName(), "Noto Sans");
    EXPECT_EQ (viaDefault.get(), regular.get());
    EXPECT_NE (bold.get(), regular.get());

    // Text really measures and draws with it.
    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    regular->getGlyphPositions ("T", glyphs, offsets);
    ASSERT_EQ (glyphs.size(), 1);
    juce::Path outline;
    EXPECT_TRUE (regular->getOutlineForGlyph (glyphs[0], outline));
    EXPECT_FALSE (outline.isEmpty());
}

TEST (LookAndFeel, CharactersTheBodyFaceLacksComeFromTheNotoFaces)
{
    StrumhallLookAndFeel lf;
    auto face = lf.getTypefaceForFont (uiFont (14.0f));
    // A raw pointer into the object that face owns, valid only as long as face is held.
    auto* fallback = dynamic_cast<FallbackTypeface*> (face.get());
    ASSERT_NE (fallback, nullptr);
    EXPECT_EQ (lf.getTypefaceForFont (uiFont (14.0f)).get(), face.get()) << "one wrapper for the face";

    // Latin stays the body face's; the arrow and the player's CJK names fall back.
    EXPECT_EQ (fallback->faceFor ('A'), 0);
    EXPECT_EQ (fallback->faceFor (0x00e9), 0);
    EXPECT_GT (fallback->faceFor (0x2192), 0);
    EXPECT_GT (fallback->faceFor (0x591c), 0);
    EXPECT_GT (fallback->faceFor (0x30b8), 0);

    // What draws is each character's own outline, not one face's missing-glyph box.
    auto outlineOf = [&] (juce::juce_wchar c)
    {
        juce::Array<int> glyphs;
        juce::Array<float> offsets;
        face->getGlyphPositions (juce::String::charToString (c), glyphs, offsets);
        juce::Path path;
        EXPECT_EQ (glyphs.size(), 1);
        EXPECT_GT (offsets.getLast(), 0.0f);
        EXPECT_TRUE (face->getOutlineForGlyph (glyphs[0], path));
        return path;
    };

    // A private-use code point at the very end of Unicode, taken here as a character none of the
    // faces has. Its outline is the reference that the real characters must differ from.
    const auto missing = outlineOf (0x10fffd);
    for (auto c : { (juce::juce_wchar) 0x2192, (juce::juce_wchar) 0x591c, (juce::juce_wchar) 0x30b8, (juce::juce_wchar) 'A' })
    {
        const auto path = outlineOf (c);
        EXPECT_FALSE (path.isEmpty()) << (int) c;
        EXPECT_NE (path, missing) << (int) c;
    }

    // A run of mixed text keeps its order and its widths add up.
    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    // The escapes are the UTF-8 bytes of U+2192 and U+591C. The string is 11 bytes but 7
    // characters, so 7 glyphs are expected, one for each character, whichever face it comes from.
    const auto text = juce::String::fromUTF8 ("Jam \xe2\x86\x92 \xe5\xa4\x9c");
    face->getGlyphPositions (text, glyphs, offsets);
    ASSERT_EQ (glyphs.size(), text.length());
    // Strictly rising offsets show that positions carry on across a change of face instead of
    // starting again at zero, and that no character has zero width.
    for (int i = 1; i < offsets.size(); ++i)
        EXPECT_GT (offsets[i], offsets[i - 1]);
    EXPECT_FLOAT_EQ (face->getStringWidth (text), offsets.getLast());
}
