/*
 * Draws the logo, rank badges, stars, play badges, mode icons and font glyphs, and keeps the
 * costly results in function-local statics. Images go from embedded resource to decoded picture,
 * cropped copy and then a copy scaled to physical pixels, so a repaint at a known size only draws.
 * Start-up may call decodeLogoAhead first, and the first use of the artwork then collects that
 * result instead of decoding it. The caches have no locks, so the drawing functions belong on one
 * thread.
 */
#include "ui/LogoAndBadges.h"
#include "look/SystemFontNames.h"
#include "ui/IconGlyphs.h"
#include "look/Palette.h"
#include "ui/StrumhallLookAndFeel.h"
#include "audio/PluginCategory.h"
#include "TonmarrBinaryData.h"

#include <future>
#include <map>

namespace
{
    using SizeKey = std::pair<int, int>;
    using ScaledCache = std::map<SizeKey, juce::Image>;

    // Gives a null image if the resource is absent or cannot be decoded. The flag is shared by all
    // names, so only the first failure of the run is logged.
    juce::Image decodeResource (const char* name)
    {
        int size = 0;
        const auto* data = TonmarrBinaryData::getNamedResource (name, size);
        auto image = data != nullptr ? juce::ImageFileFormat::loadFrom (data, (size_t) size) : juce::Image();

        if (! image.isValid())
        {
            static bool logged = false;
            if (! std::exchange (logged, true))
                juce::Logger::writeToLog (juce::String ("Could not decode the image ") + name);
        }
        return image;
    }

    // A copy of part of an image that owns its pixels.
    juce::Image copyOf (const juce::Image& source, juce::Rectangle<int> area)
    {
        // The area must lie wholly inside the source; otherwise the result is a null image, which
        // callers test with isValid.
        if (! source.isValid() || ! source.getBounds().contains (area))
            return {};

        juce::Image copy (juce::Image::ARGB, area.getWidth(), area.getHeight(), true, juce::SoftwareImageType());
        juce::Graphics g (copy);
        // The negative offset puts the area's top left corner at 0, 0 of the copy, and the copy's
        // edges cut off the rest.
        g.drawImageAt (source, -area.getX(), -area.getY());
        return copy;
    }

    const char* const artworkName = "tonmarr_main_window_logo_png";

    // The artwork decoded on a thread of its own, when start-up asked for it.
    std::future<juce::Image>& artworkAhead()
    {
        static std::future<juce::Image> ahead;
        return ahead;
    }

    // The decoded artwork, shared by the logo and the mark. A failed decode is not kept, so the
    // next call tries again.
    juce::Image& artwork()
    {
        static juce::Image image;
        if (! image.isValid())
        {
            auto& ahead = artworkAhead();
            // get waits for the thread if it is still decoding and leaves the future invalid, so
            // its result is taken once. A null result falls through to the decode here, which also
            // logs the failure.
            if (ahead.valid())
                image = ahead.get();
            if (! image.isValid())
                image = decodeResource (artworkName);
        }
        return image;
    }

    const juce::Image& logoMarkImage()
    {
        static juce::Image mark;
        if (! mark.isValid())
        {
            mark = copyOf (artwork(), { 1197, 291, 286, 266 });
            // Blanks the lower left corner of the crop, 46 wide and from y = 180 to the bottom at
            // 266. The copy owns its pixels, so the shared artwork is unchanged.
            if (mark.isValid())
                mark.clear ({ 0, 180, 46, 86 });
        }
        return mark;
    }

    const juce::Image& modeArtImage()
    {
        static juce::Image art;
        if (art.isValid())
            return art;

        const auto decoded = decodeResource ("mode_play_art_png");
        if (! decoded.isValid())
            return art;

        // Trimmed to the pixels that show.
        juce::Rectangle<int> used;
        // Grows a box around the pixels with alpha above 16, so fainter ones at the edges do not
        // enlarge it. The scan covers the whole picture but runs once, as the trimmed copy is
        // kept.
        const juce::Image::BitmapData pixels (decoded, juce::Image::BitmapData::readOnly);
        for (int y = 0; y < decoded.getHeight(); ++y)
            for (int x = 0; x < decoded.getWidth(); ++x)
                if (pixels.getPixelColour (x, y).getAlpha() > 16)
                    used = used.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : used.getUnion ({ x, y, 1, 1 });

        art = copyOf (decoded, used);
        return art;
    }

    // Halving steps first, then the exact size: a large image shrinks without aliasing.
    juce::Image scaledDown (juce::Image image, int width, int height)
    {
        // From 1345 x 429 to 200 x 64 the steps are 672 x 214, then 336 x 107; twice 200 is no
        // longer below 336, so the last rescale goes straight to the target.
        while (2 * width < image.getWidth() && 2 * height < image.getHeight())
            image = image.rescaled (juce::jmax (width, image.getWidth() / 2), juce::jmax (height, image.getHeight() / 2),
                                    juce::Graphics::highResamplingQuality);

        return image.rescaled (width, height, juce::Graphics::highResamplingQuality);
    }

    float physicalScale (juce::Graphics& g)
    {
        return g.getInternalContext().getPhysicalPixelScaleFactor();
    }

    // Slots 0 and 1 serve the full logo and slot 2 the mark. The caches are keyed by size alone,
    // so two different pictures must not share a slot.
    ScaledCache& scaledCache (int slot)
    {
        static ScaledCache caches[3];
        return caches[juce::jlimit (0, 2, slot)];
    }

    void drawScaled (juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> area, ScaledCache& cache)
    {
        if (! image.isValid() || area.getWidth() <= 0.0f || area.getHeight() <= 0.0f)
            return;

        // Fits the image into the area in its own proportions: 1345 x 429 in an area of 200 x 100
        // becomes about 200 x 63.8. At a physical scale of 1.5 the cached copy is then 300 x 96
        // pixels.
        const auto placed = juce::RectanglePlacement (juce::RectanglePlacement::centred)
                                .appliedTo (image.getBounds().toFloat(), area);
        const auto scale = physicalScale (g);
        // The key is in physical pixels, so a change of display scale makes a new entry. The
        // minimum of 1 keeps a very thin area from asking for an empty image.
        const SizeKey size { juce::jmax (1, juce::roundToInt (placed.getWidth() * scale)),
                             juce::jmax (1, juce::roundToInt (placed.getHeight() * scale)) };

        auto found = cache.find (size);
        if (found == cache.end())
            found = cache.emplace (size, scaledDown (image, size.first, size.second)).first;

        juce::Graphics::ScopedSaveState saved (g);
        // Images are drawn with the context's current opacity, so one left by earlier drawing
        // would fade this one.
        g.setOpacity (1.0f);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.drawImage (found->second, placed);
    }

    // Five round-ended bars, all centred on y = 23.75, followed by a note as one closed outline.
    // The units are arbitrary, because drawModeIcon scales the path by its bounds.
    juce::Path practiceIconPath()
    {
        juce::Path p;
        const float bars[][3] = { { 0.0f, 18.0f, 11.5f }, { 10.7f, 9.4f, 28.7f }, { 21.4f, 0.0f, 47.5f },
                                  { 32.1f, 9.4f, 28.7f }, { 42.8f, 18.0f, 11.5f } };
        for (auto& [x, top, height] : bars)
            p.addRoundedRectangle (x, top, 6.3f, height, 3.15f);

        p.startNewSubPath (54.9f, 33.1f);
        p.lineTo (54.9f, 9.9f);
        p.cubicTo (54.9f, 7.6f, 56.7f, 6.7f, 58.7f, 7.9f);
        p.lineTo (67.2f, 12.8f);
        p.cubicTo (69.1f, 13.9f, 69.8f, 15.4f, 69.8f, 17.4f);
        p.lineTo (69.8f, 19.1f);
        p.cubicTo (69.8f, 21.2f, 68.5f, 21.8f, 66.7f, 20.9f);
        p.lineTo (59.2f, 17.4f);
        p.lineTo (59.2f, 39.2f);
        p.cubicTo (59.2f, 43.5f, 55.6f, 46.8f, 51.1f, 46.8f);
        p.cubicTo (46.6f, 46.8f, 43.0f, 44.1f, 43.0f, 40.4f);
        p.cubicTo (43.0f, 35.9f, 46.9f, 32.3f, 51.6f, 32.3f);
        p.cubicTo (52.8f, 32.3f, 54.0f, 32.6f, 54.9f, 33.1f);
        p.closeSubPath();
        return p;
    }

    void drawPlayArt (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour)
    {
        const auto& art = modeArtImage();
        if (! art.isValid() || area.getWidth() <= 0.0f || area.getHeight() <= 0.0f)
            return;

        // Keyed by height alone, as the width follows from the art's proportions. The colour needs
        // no place in the key, since it is applied at drawing.
        static std::map<int, juce::Image> byHeight;
        const auto height = juce::jmax (1, juce::roundToInt (area.getHeight() * physicalScale (g)));

        auto found = byHeight.find (height);
        if (found == byHeight.end())
        {
            const auto width = juce::jmax (1, juce::roundToInt ((float) art.getWidth() * (float) height / (float) art.getHeight()));
            found = byHeight.emplace (height, scaledDown (art, width, height)).first;
        }

        const auto& image = found->second;
        const auto placed = juce::RectanglePlacement (juce::RectanglePlacement::centred)
                                .appliedTo (image.getBounds().toFloat(), area);

        juce::Graphics::ScopedSaveState saved (g);
        g.setColour (colour);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        // The final true fills the image's alpha channel with the current colour, so the art
        // serves as a mask and its own colours do not show. The transform takes physical pixels
        // back to the area's units: at scale 2, a 40 pixel high copy is drawn 20 high.
        g.drawImageTransformed (image, juce::AffineTransform::scale (placed.getWidth() / (float) image.getWidth(),
                                                                     placed.getHeight() / (float) image.getHeight())
                                           .translated (placed.getPosition()),
                                true);
    }

    int glyphLookups = 0;

    juce::Path lookUpGlyph (juce::juce_wchar codePoint, const juce::String& fontName)
    {
        ++glyphLookups;

        // Without the typeface the outline comes from our own set, which is empty for a code point
        // it does not know.
        if (! SystemFontNames::contains (fontName))
            return getIconGlyphOutline (codePoint);

        // The size of 64 does not affect the result on screen, as drawIconGlyph fits the outline
        // to its area.
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (juce::Font (fontName, 64.0f, juce::Font::plain),
                              juce::String::charToString (codePoint), 0.0f, 0.0f);
        juce::Path outline;
        glyphs.createPath (outline);
        return outline;
    }
}

//==============================================================================
void decodeLogoAhead()
{
    auto& ahead = artworkAhead();
    // A decode that is under way or waiting to be collected is not started twice.
    if (ahead.valid())
        return;

    // launch::async forces a separate thread, where the default policy could put the decode off
    // until get. The task writes no log; a failure shows up when artwork decodes again.
    ahead = std::async (std::launch::async, []
    {
        int size = 0;
        const auto* data = TonmarrBinaryData::getNamedResource (artworkName, size);
        return data != nullptr ? juce::ImageFileFormat::loadFrom (data, (size_t) size) : juce::Image();
    });
}

juce::Image getLogoImage()
{
    static juce::Image logo;
    if (! logo.isValid())
        logo = copyOf (artwork(), { 137, 193, 1345, 429 });
    return logo;
}

void drawLogo (juce::Graphics& g, juce::Rectangle<float> area, int cacheSlot)
{
    // Any slot but 0 counts as 1, which keeps callers out of the mark's cache.
    drawScaled (g, getLogoImage(), area, scaledCache (cacheSlot == 0 ? 0 : 1));
}

void drawLogoMark (juce::Graphics& g, juce::Rectangle<float> area)
{
    drawScaled (g, logoMarkImage(), area, scaledCache (2));
}

int getNumCachedLogoImages (int cacheSlot)
{
    return (int) scaledCache (cacheSlot).size();
}

void drawRankBadge (juce::Graphics& g, juce::Rectangle<float> area, int rank)
{
    const auto low = Palette::green.interpolatedWith (Palette::accent, 0.35f);
    const auto high = Palette::red.interpolatedWith (Palette::textPrimary, 0.18f);
    // Ranks 1 to 200 map to 0 to 1, with yellow in the middle. Rank 50 gives 0.246, about halfway
    // from low to yellow; rank 300 takes the colour of 200 but still shows its own number.
    const auto t = (float) (juce::jlimit (1, 200, rank) - 1) / 199.0f;
    const auto base = t <= 0.5f ? low.interpolatedWith (Palette::yellow, 2.0f * t)
                                : Palette::yellow.interpolatedWith (high, 2.0f * (t - 0.5f));

    g.setColour (base.withAlpha (0.16f));
    g.fillRoundedRectangle (area, 4.0f);

    g.setColour (base.interpolatedWith (Palette::textPrimary, 0.65f));
    // From 100 on the smaller font makes room for the third digit.
    g.setFont (headingFont (rank < 100 ? 14.0f : 12.0f, juce::Font::bold));
    g.drawText (juce::String (rank), area.toNearestInt(), juce::Justification::centred, false);
}

void drawFavouriteStar (juce::Graphics& g, juce::Rectangle<float> area, bool on)
{
    const auto m = juce::jmin (area.getWidth(), area.getHeight());
    if (m <= 0.0f)
        return;

    juce::Path star;
    // The points reach half the shorter side: in 20 x 16 the outer radius is 8 and the inner about
    // 3.4.
    star.addStar (area.getCentre(), 5, 0.21f * m, 0.5f * m);

    if (on)
    {
        g.setColour (Palette::accent);
        g.fillPath (star);
    }
    else
    {
        g.setColour (Palette::textSecondary);
        g.strokePath (star, juce::PathStrokeType (1.2f));
    }
}

void drawPlayBadge (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour)
{
    const auto d = juce::jmin (area.getWidth(), area.getHeight());
    if (d <= 0.0f)
        return;

    const auto c = area.getCentre();
    g.setColour (colour);
    g.fillEllipse (juce::Rectangle<float> (d, d).withCentre (c));

    // The triangle is laid out for a badge 14 across. The tip reaches 3.6 units right and the base
    // 2.2 left, which keeps the centroid within 0.3 units of the circle's centre.
    const auto u = d / 14.0f;
    juce::Path triangle;
    triangle.addTriangle (c.x - 2.2f * u, c.y - 3.4f * u, c.x - 2.2f * u, c.y + 3.4f * u, c.x + 3.6f * u, c.y);
    g.setColour (juce::Colours::white);
    g.fillPath (triangle);
}

void drawModeIcon (juce::Graphics& g, const juce::String& mode, juce::Rectangle<float> area, juce::Colour colour)
{
    if (mode == "jam")
        return drawPluginCategoryIcon (g, "drums", area, colour);
    if (mode == "keys")
        return drawPluginCategoryIcon (g, "keys", area, colour);
    if (mode == "play")
        return drawPlayArt (g, area, colour);

    // Any mode not matched above, unknown names included, gets the practice icon.
    static const juce::Path practice = practiceIconPath();
    const auto bounds = practice.getBounds();
    if (area.getWidth() <= 0.0f || area.getHeight() <= 0.0f)
        return;

    const auto scale = juce::jmin (area.getWidth() / bounds.getWidth(), area.getHeight() / bounds.getHeight());
    g.setColour (colour);
    // The path's centre goes to the origin before scaling, so the scale does not shift it, and
    // then moves to the area's centre.
    g.fillPath (practice, juce::AffineTransform::translation (-bounds.getCentre()).scaled (scale)
                              .translated (area.getCentre()));
}

void drawIconGlyph (juce::Graphics& g, juce::juce_wchar codePoint, const juce::String& fontName,
                    juce::Rectangle<float> area, juce::Colour colour)
{
    static std::map<std::pair<juce::juce_wchar, juce::String>, juce::Path> outlines;

    const auto key = std::make_pair (codePoint, fontName);
    auto found = outlines.find (key);
    // Empty outlines are kept too, so a glyph that cannot be found is looked up once and then
    // skipped.
    if (found == outlines.end())
        found = outlines.emplace (key, lookUpGlyph (codePoint, fontName)).first;

    const auto& outline = found->second;
    if (outline.isEmpty() || area.getWidth() <= 0.0f || area.getHeight() <= 0.0f)
        return;

    g.setColour (colour);
    g.fillPath (outline, outline.getTransformToScaleToFit (area, true));
}

int getNumGlyphLookups()
{
    // Counts cache misses rather than draws: repeated drawing of one glyph in one font adds 1.
    return glyphLookups;
}
