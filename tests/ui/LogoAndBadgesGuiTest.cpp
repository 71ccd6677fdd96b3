// The logo and logo mark from the embedded artwork and their per-size caches,
// the rank badge's colour scale, the favourite star, the play badge, the mode
// icons and the icon-font glyphs.

#include "ui/BareDisplay.h"
#include "ui/IconGlyphs.h"
#include "ui/LogoAndBadges.h"
#include "ui/StyleImages.h"

using namespace styleimages;

namespace
{
    class LogoAndBadgesGui : public LookAndFeelGuiTest {};

    // The colour drawInto leaves on pixels nothing has painted; the tests below compare against it
    // to prove that an area stayed empty.
    const auto D = page;

    // The expected colour scale, worked out here independently of drawRankBadge. Rank is clamped
    // to 1..200 and mapped to t in 0..1, then blended low to yellow in the first half and yellow
    // to high in the second. Rank 1 gives t = 0, the low colour; rank 200 gives t = 1, the high
    // one. Rank 101 gives t = 100/199, about 0.5025, so the second branch goes only 0.005 of the
    // way from yellow to high.
    juce::Colour rankBase (int rank)
    {
        const auto low = Palette::green.interpolatedWith (Palette::accent, 0.35f);
        const auto high = Palette::red.interpolatedWith (Palette::textPrimary, 0.18f);
        const auto t = (float) (juce::jlimit (1, 200, rank) - 1) / 199.0f;
        return t <= 0.5f ? low.interpolatedWith (Palette::yellow, 2.0f * t)
                         : Palette::yellow.interpolatedWith (high, 2.0f * (t - 0.5f));
    }
}

TEST_F (LogoAndBadgesGui, TheLogoIsCutFromTheArtworkAndCachedPerPixelSize)
{
    const auto logo = getLogoImage();
    ASSERT_TRUE (logo.isValid()) << "the embedded artwork decodes";
    EXPECT_EQ (logo.getWidth(), 1345);
    EXPECT_EQ (logo.getHeight(), 429);

    // Nothing for an empty rectangle, and nothing cached.
    const auto before = getNumCachedLogoImages (1);
    const auto empty = drawInto (10, 40, [] (juce::Graphics& g) { drawLogo (g, { 0.0f, 0.0f, 0.0f, 40.0f }, 1); });
    EXPECT_EQ (countNear (empty, D, 0), 10 * 40);
    EXPECT_EQ (getNumCachedLogoImages (1), before);

    // Fitted and centred: a wide rectangle leaves its sides empty.
    const auto wide = drawInto (300, 48, [] (juce::Graphics& g) { drawLogo (g, { 0.0f, 0.0f, 300.0f, 48.0f }, 1); });
    // The height decides the fit here: 1345 * 48 / 429 is about 150.5, which rounds to 150. That
    // leaves 75 pixels on each side, and the check takes one fewer, 74 columns by 48 rows, so that
    // a softened edge of the artwork can't fail it.
    const int placedWidth = juce::roundToInt (1345.0f * 48.0f / 429.0f);
    EXPECT_EQ (countNear (wide, D, 0, { 0, 0, (300 - placedWidth) / 2 - 1, 48 }), ((300 - placedWidth) / 2 - 1) * 48);
    EXPECT_GT (countNear (wide, Palette::textPrimary, 60), 20) << "TON";
    EXPECT_GT (countNear (wide, Palette::accent, 60), 20) << "MARR and the mark";
    EXPECT_EQ (getNumCachedLogoImages (1), before + 1);

    // The same place at 1.5 display scale keeps a second image in the slot;
    // drawing again at either scale adds none, nor does the other slot's use.
    juce::Image scaled (juce::Image::ARGB, 450, 72, true);
    {
        // 450 by 72 is the 300 by 48 rectangle at 1.5, so the logo rectangle is the same in
        // logical units and only the pixel size differs. The cache therefore has to look at the
        // transform of the Graphics, not just at the rectangle.
        juce::Graphics g (scaled);
        g.addTransform (juce::AffineTransform::scale (1.5f));
        drawLogo (g, { 0.0f, 0.0f, 300.0f, 48.0f }, 1);
        drawLogo (g, { 0.0f, 0.0f, 300.0f, 48.0f }, 1);
    }
    // Back at scale 1 after the scaled drawing: the count stays at two more than before only if
    // the first size was kept and not replaced by the second.
    drawInto (300, 48, [] (juce::Graphics& g) { drawLogo (g, { 0.0f, 0.0f, 300.0f, 48.0f }, 1); });
    EXPECT_EQ (getNumCachedLogoImages (1), before + 2);
    const auto otherSlot = getNumCachedLogoImages (0);
    // The same rectangle and scale as in slot 1, yet slot 0 gains an image of its own, so the
    // slots share nothing even for equal sizes.
    drawInto (300, 48, [] (juce::Graphics& g) { drawLogo (g, { 0.0f, 0.0f, 300.0f, 48.0f }, 0); });
    EXPECT_EQ (getNumCachedLogoImages (0), otherSlot + 1);
    EXPECT_EQ (getNumCachedLogoImages (1), before + 2);

    // The mark alone: the plectrum in the accent, none of the word's primary colour.
    const auto mark = drawInto (64, 60, [] (juce::Graphics& g) { drawLogoMark (g, { 0.0f, 0.0f, 64.0f, 60.0f }); });
    EXPECT_GT (countCloser (mark, Palette::accent, D), 400);
    EXPECT_EQ (countNear (mark, Palette::textPrimary, 60), 0);
}

TEST_F (LogoAndBadgesGui, RankBadgesRunFromGreenThroughYellowToRed)
{
    struct Case { int rank; juce::Colour base; float fontSize; };
    // The end colours are written out instead of taken from rankBase, so the ends of the scale are
    // checked without the helper. Ranks 5000 and -3 lie outside 1..200 and must get the colours of
    // 200 and 1.
    const Case cases[] = {
        { 1, Palette::green.interpolatedWith (Palette::accent, 0.35f), 14.0f },
        { 101, rankBase (101), 12.0f },
        { 200, Palette::red.interpolatedWith (Palette::textPrimary, 0.18f), 12.0f },
        { 5000, Palette::red.interpolatedWith (Palette::textPrimary, 0.18f), 12.0f },
        { -3, Palette::green.interpolatedWith (Palette::accent, 0.35f), 14.0f },
    };
    EXPECT_LE (distance (rankBase (101), Palette::yellow), 8) << "101 is almost exactly yellow";

    for (auto& c : cases)
    {
        const auto image = drawInto (48, 28, [&] (juce::Graphics& g) { drawRankBadge (g, { 0.0f, 0.0f, 48.0f, 28.0f }, c.rank); });
        // Row 14 is half the height and column 3 lies left of the number, so this pixel shows the
        // plain fill: the base colour at 16% over the page.
        EXPECT_LE (distance (image.getPixelAt (3, 14), over (D, c.base.withAlpha (0.16f))), 4) << c.rank;
        EXPECT_GT (countNear (image, c.base.interpolatedWith (Palette::textPrimary, 0.65f), 30), 6) << c.rank;

        // The number is written unclamped, in the size its rank chooses.
        juce::Image expected (juce::Image::ARGB, 48, 28, true);
        {
            // Draws the same badge by hand, fill first and text over it, for a pixel-by-pixel
            // comparison. The text uses c.rank as it is, so 5000 and -3 must appear as such
            // although their colours are clamped. The inner scope ends the Graphics before the
            // image is compared.
            juce::Graphics g (expected);
            g.fillAll (D);
            g.setColour (c.base.withAlpha (0.16f));
            g.fillRoundedRectangle (0.0f, 0.0f, 48.0f, 28.0f, 4.0f);
            g.setColour (c.base.interpolatedWith (Palette::textPrimary, 0.65f));
            g.setFont (headingFont (c.fontSize, juce::Font::bold));
            g.drawText (juce::String (c.rank), 0, 0, 48, 28, juce::Justification::centred, false);
        }
        EXPECT_TRUE (sameImage (image, expected)) << c.rank;
    }
}

TEST_F (LogoAndBadgesGui, StarsPlayBadgesAndModeIcons)
{
    const auto on = drawInto (24, 24, [] (juce::Graphics& g) { drawFavouriteStar (g, { 0.0f, 0.0f, 24.0f, 24.0f }, true); });
    const auto off = drawInto (24, 24, [] (juce::Graphics& g) { drawFavouriteStar (g, { 0.0f, 0.0f, 24.0f, 24.0f }, false); });
    EXPECT_EQ (on.getPixelAt (12, 12), Palette::accent) << "filled";
    // A box two pixels wide and three high at the top centre; a star turned by half a point would
    // leave it empty.
    EXPECT_GT (countCloser (on, Palette::accent, D, { 11, 0, 2, 3 }), 0) << "the first point straight up";
    EXPECT_EQ (on.getPixelAt (12, 22), D) << "between the two lower points";
    EXPECT_EQ (off.getPixelAt (12, 12), D) << "outlined only";
    EXPECT_GT (countCloser (off, Palette::textSecondary, D), 20);
    EXPECT_EQ (countNear (off, Palette::accent, 60), 0);

    const auto play = drawInto (28, 28, [] (juce::Graphics& g) { drawPlayBadge (g, { 0.0f, 0.0f, 28.0f, 28.0f }, Palette::red); });
    // Three samples tell the parts apart: the disc left of the symbol has the colour passed in,
    // the symbol in the centre is white whatever that colour is, and the corner is left unpainted.
    EXPECT_EQ (play.getPixelAt (3, 14), Palette::red);
    EXPECT_EQ (play.getPixelAt (14, 14), juce::Colours::white);
    EXPECT_EQ (play.getPixelAt (0, 0), D);

    // Each mode has its own picture, in the colour asked for; unknown names are PRACTICE.
    std::vector<juce::Image> icons;
    // The order matters to the comparisons after the loop, which go by index: 0 to 3 are the known
    // modes, 1 is "practice" and 4 is the unknown name.
    for (auto* mode : { "play", "practice", "jam", "keys", "anything" })
    {
        icons.push_back (drawInto (40, 32, [&] (juce::Graphics& g) { drawModeIcon (g, mode, { 4.0f, 4.0f, 32.0f, 24.0f }, Palette::green); }));
        EXPECT_GT (countNear (icons.back(), Palette::green, 30), 30) << mode;
        // The icon's rectangle starts at y = 4, so the four rows above it, 160 pixels, must match
        // the page exactly.
        EXPECT_EQ (countNear (icons.back(), D, 0, { 0, 0, 40, 4 }), 40 * 4) << mode << " stays in its rectangle";
    }
    // Compares the six pairs among the four known modes. The unknown name is left out because it
    // has to equal "practice", which is checked next.
    for (size_t i = 0; i < 4; ++i)
        for (size_t j = i + 1; j < 4; ++j)
            EXPECT_FALSE (sameImage (icons[i], icons[j])) << i << " " << j;
    EXPECT_TRUE (sameImage (icons[1], icons[4]));
}

TEST_F (LogoAndBadgesGui, IconGlyphsUseOurOutlinesWhereTheFontIsMissingAndAreLookedUpOnce)
{
    // With the font installed a glyph could be drawn from it, and the expectations below, which
    // rest on the built-in outlines, would no longer apply.
    if (juce::Font::findAllTypefaceNames().contains ("Segoe MDL2 Assets", false))
        GTEST_SKIP() << "Segoe MDL2 Assets is installed here";

    // Our outlines for the glyphs the program shows; none for others.
    for (juce::juce_wchar glyph : { 0xE8BB, 0xE921, 0xE922, 0xE923, 0xE712, 0xE721, 0xE73F, 0xE740 })
    {
        EXPECT_FALSE (getIconGlyphOutline (glyph).isEmpty()) << std::hex << (int) glyph;
        const auto image = drawInto (20, 20, [&] (juce::Graphics& g)
        {
            // The target square covers 5 to 15 on both axes. Rows 0 to 3 must stay clear, which
            // leaves row 4 as a margin for softened edges.
            drawIconGlyph (g, glyph, "Segoe MDL2 Assets", { 5.0f, 5.0f, 10.0f, 10.0f }, Palette::textPrimary);
        });
        EXPECT_GT (countCloser (image, Palette::textPrimary, D), 4) << std::hex << (int) glyph;
        EXPECT_EQ (countCloser (image, Palette::textPrimary, D, { 0, 0, 20, 4 }), 0) << "fitted into its square";
    }
    EXPECT_TRUE (getIconGlyphOutline (0xE700).isEmpty());

    // A glyph nobody has draws nothing and is looked up once.
    const auto lookups = getNumGlyphLookups();
    for (int i = 0; i < 3; ++i)
    {
        const auto image = drawInto (20, 20, [] (juce::Graphics& g)
        {
            drawIconGlyph (g, 0xE700, "Segoe MDL2 Assets", { 0.0f, 0.0f, 20.0f, 20.0f }, Palette::textPrimary);
        });
        EXPECT_EQ (countNear (image, D, 0), 400);
    }
    EXPECT_EQ (getNumGlyphLookups(), lookups + 1);
}
