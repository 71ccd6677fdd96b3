// Draws the two images the look-and-feel embeds.
//
//   tonmarr_artgen <output folder> <bold typeface file>
//
// tonmarr_main_window_logo.png (1483 x 622, transparent): the wordmark
// "TONMARR" and, at its right, the mark, a plectrum with three strings. The
// header logo is the part (137, 193, 1345 x 429), the mark alone the part
// (1197, 291, 286 x 266), which the wordmark stays clear of.
//
// mode_play_art.png (transparent): a white electric guitar on the slant, the
// PLAY mode's glyph, used as an alpha mask.
//
// The same inputs always give the same files.

#include <juce_graphics/juce_graphics.h>

#include <cstdio>

namespace
{
    const juce::Colour textPrimary { 0xffebe8e2 };
    const juce::Colour accent { 0xff39b3e6 };
    const juce::Colour darkest { 0xff0a0e14 };

    bool writePng (const juce::Image& image, const juce::File& file)
    {
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat png;
        return out.openedOk() && png.writeImageToStream (image, out) && (out.flush(), out.getStatus().wasOk());
    }

    // The plectrum, in the mark's own 286 x 266 box.
    juce::Path plectrum()
    {
        juce::Path p;
        p.startNewSubPath (143.0f, 254.0f);
        p.cubicTo (104.0f, 222.0f, 20.0f, 132.0f, 20.0f, 72.0f);
        p.cubicTo (20.0f, 26.0f, 66.0f, 12.0f, 143.0f, 12.0f);
        p.cubicTo (220.0f, 12.0f, 266.0f, 26.0f, 266.0f, 72.0f);
        p.cubicTo (266.0f, 132.0f, 182.0f, 222.0f, 143.0f, 254.0f);
        p.closeSubPath();
        return p;
    }

    void drawMark (juce::Graphics& g, juce::Point<float> origin)
    {
        juce::Graphics::ScopedSaveState saved (g);
        g.addTransform (juce::AffineTransform::translation (origin));

        const auto pick = plectrum();
        g.setGradientFill (juce::ColourGradient (accent.brighter (0.35f), 0.0f, 12.0f,
                                                 accent.darker (0.35f), 0.0f, 254.0f, false));
        g.fillPath (pick);

        // Three strings across the pick, plucked in the middle.
        g.reduceClipRegion (pick);
        g.setColour (darkest.withAlpha (0.85f));
        for (int i = 0; i < 3; ++i)
        {
            const float y = 74.0f + 44.0f * (float) i;
            const float bend = 14.0f - 7.0f * (float) i;
            juce::Path s;
            s.startNewSubPath (0.0f, y);
            s.cubicTo (90.0f, y, 110.0f, y + bend, 143.0f, y + bend);
            s.cubicTo (176.0f, y + bend, 196.0f, y, 286.0f, y);
            g.strokePath (s, juce::PathStrokeType (13.0f - 2.0f * (float) i, juce::PathStrokeType::curved,
                                                   juce::PathStrokeType::rounded));
        }
    }

    juce::Image logoArtwork (const juce::Typeface::Ptr& bold)
    {
        juce::Image image (juce::Image::ARGB, 1483, 622, true, juce::SoftwareImageType());
        juce::Graphics g (image);

        // The wordmark: TON in the primary text colour, MARR in the accent.
        const juce::Font font (juce::Font (bold).withHeight (330.0f).withExtraKerningFactor (0.02f));
        juce::GlyphArrangement first, second;
        const float baseline = 520.0f;
        first.addLineOfText (font, "TON", 150.0f, baseline);
        const auto firstRight = first.getBoundingBox (0, -1, true).getRight();
        second.addLineOfText (font, "MARR", firstRight + 14.0f, baseline);

        // Squeezed to end where the mark's box begins.
        const float right = second.getBoundingBox (0, -1, true).getRight();
        const float squeeze = (1190.0f - 150.0f) / (right - 150.0f);
        const auto fit = juce::AffineTransform::scale (squeeze, 1.0f, 150.0f, baseline);

        juce::Path ton, marr;
        first.createPath (ton);
        second.createPath (marr);
        ton.applyTransform (fit);
        marr.applyTransform (fit);

        g.setColour (textPrimary);
        g.fillPath (ton);
        g.setColour (accent);
        g.fillPath (marr);

        drawMark (g, { 1197.0f, 291.0f });
        return image;
    }

    // Makes the pixels under the path transparent, with soft edges.
    void punch (juce::Image& image, const juce::Path& path, const juce::AffineTransform& transform)
    {
        juce::Image mask (juce::Image::SingleChannel, image.getWidth(), image.getHeight(), true,
                          juce::SoftwareImageType());
        {
            juce::Graphics g (mask);
            g.setColour (juce::Colours::white);
            g.fillPath (path, transform);
        }

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto cover = mask.getPixelAt (x, y).getFloatAlpha();
                if (cover > 0.0f)
                {
                    const auto p = image.getPixelAt (x, y);
                    image.setPixelAt (x, y, p.withAlpha (p.getFloatAlpha() * (1.0f - cover)));
                }
            }
    }

    juce::Image playArt()
    {
        // Drawn upright around the origin, then tilted.
        juce::Path body;
        body.addEllipse (-150.0f, 40.0f, 300.0f, 250.0f);          // lower bout
        body.addEllipse (-112.0f, -100.0f, 224.0f, 200.0f);        // upper bout
        body.setUsingNonZeroWinding (true);

        juce::Path waist;
        waist.addRectangle (-100.0f, -20.0f, 200.0f, 120.0f);
        body.addPath (waist);

        juce::Path neck;
        neck.addRoundedRectangle (-22.0f, -400.0f, 44.0f, 330.0f, 8.0f);
        juce::Path head;
        head.startNewSubPath (-30.0f, -390.0f);
        head.lineTo (-40.0f, -500.0f);
        head.quadraticTo (0.0f, -540.0f, 44.0f, -505.0f);
        head.lineTo (30.0f, -390.0f);
        head.closeSubPath();

        juce::Path guitar;
        guitar.setUsingNonZeroWinding (true);
        guitar.addPath (body);
        guitar.addPath (neck);
        guitar.addPath (head);

        // The canvas is the tilted guitar's bounds with a margin.
        auto tilt = juce::AffineTransform::rotation (0.95f);
        auto tilted = guitar;
        tilted.applyTransform (tilt);
        const auto bounds = tilted.getBounds();
        tilt = tilt.translated (16.0f - bounds.getX(), 16.0f - bounds.getY());

        juce::Image image (juce::Image::ARGB, (int) std::ceil (bounds.getWidth()) + 32,
                           (int) std::ceil (bounds.getHeight()) + 32, true, juce::SoftwareImageType());
        {
            juce::Graphics g (image);
            g.setColour (juce::Colours::white);
            g.fillPath (guitar, tilt);
        }

        // Pick-ups and the bridge cut through, so the shape reads as a guitar.
        juce::Path cuts;
        cuts.addRoundedRectangle (-70.0f, 10.0f, 140.0f, 22.0f, 6.0f);
        cuts.addRoundedRectangle (-70.0f, 80.0f, 140.0f, 22.0f, 6.0f);
        cuts.addRoundedRectangle (-50.0f, 170.0f, 100.0f, 16.0f, 5.0f);
        punch (image, cuts, tilt);
        return image;
    }
}

int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf (stderr, "usage: tonmarr_artgen <output folder> <bold typeface file>\n");
        return 2;
    }

    const juce::File folder (juce::String::fromUTF8 (argv[1]));
    juce::MemoryBlock fontData;
    if (! juce::File (juce::String::fromUTF8 (argv[2])).loadFileAsData (fontData))
    {
        std::fprintf (stderr, "tonmarr_artgen: cannot read %s\n", argv[2]);
        return 1;
    }

    auto bold = juce::Typeface::createSystemTypefaceFor (fontData.getData(), fontData.getSize());
    if (bold == nullptr || ! folder.createDirectory())
        return 1;

    const bool ok = writePng (logoArtwork (bold), folder.getChildFile ("tonmarr_main_window_logo.png"))
                 && writePng (playArt(), folder.getChildFile ("mode_play_art.png"));
    return ok ? 0 : 1;
}
