// The category table and its icons, drawn into software images.

#include "audio/PluginCategory.h"
#include <gtest/gtest.h>

namespace
{
    // The box of pixels whose alpha is above a threshold.
    juce::Rectangle<int> paintedArea (const juce::Image& image, int threshold = 8)
    {
        // The box starts inside out, so the first pixel found sets all four edges; a right edge
        // still at -1 means that none was found.
        int left = image.getWidth(), top = image.getHeight(), right = -1, bottom = -1;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getAlpha() > threshold)
                {
                    left = juce::jmin (left, x);
                    right = juce::jmax (right, x);
                    top = juce::jmin (top, y);
                    bottom = juce::jmax (bottom, y);
                }
        // The loop keeps the last painted column and row, while a Rectangle's right and bottom lie
        // one past them, hence the + 1. A single pixel at (3, 5) gives x 3, y 5, width 1, height
        // 1.
        return right < 0 ? juce::Rectangle<int>() : juce::Rectangle<int>::leftTopRightBottom (left, top, right + 1, bottom + 1);
    }
}

TEST (PluginCategory, TableInMenuOrder)
{
    const std::pair<const char*, const char*> expected[] = {
        { "pre_fx", "Pre FX" }, { "amp", "Amp" }, { "amp_cab", "Amp + Cab" }, { "cab_ir", "Cab / IR" },
        { "dynamics", "Dynamics" }, { "pedal", "Pedal" }, { "pedalboard", "Pedalboard" },
        { "modulation", "Modulation" }, { "delay", "Delay" }, { "reverb", "Reverb" }, { "post_fx", "Post FX" },
        { "amp_fx_cab", "Amp + FX + Cab" }, { "keys", "Keys" }, { "synth", "Synth" }, { "drums", "Drums" },
    };

    const auto& table = getPluginCategories();
    // Stops the test on a mismatch, because the loop runs to the table's size and indexes expected
    // with it.
    ASSERT_EQ (table.size(), std::size (expected));
    for (size_t i = 0; i < table.size(); ++i)
    {
        EXPECT_EQ (table[i].id, expected[i].first) << i;
        EXPECT_EQ (table[i].label, expected[i].second) << i;
        EXPECT_TRUE (isKnownPluginCategory (table[i].id));

        // Every icon has elements and paints something.
        EXPECT_FALSE (getPluginCategoryIconPaths (table[i].id).empty()) << table[i].id;
        const auto image = renderPluginCategoryIcon (table[i].id, juce::Colours::white, 32);
        ASSERT_TRUE (image.isValid());
        EXPECT_FALSE (paintedArea (image).isEmpty()) << table[i].id;
    }
}

TEST (PluginCategory, UnknownIdsShowNothing)
{
    // Ids match exactly: a capital letter or a trailing space makes "amp" unknown.
    for (const char* id : { "", "Amp", "AMP", "amp ", "guitar" })
    {
        EXPECT_FALSE (isKnownPluginCategory (id)) << id;
        EXPECT_TRUE (getPluginCategoryIconPaths (id).empty()) << id;
        EXPECT_FALSE (renderPluginCategoryIcon (id, juce::Colours::white, 16).isValid()) << id;

        juce::Image canvas (juce::Image::ARGB, 40, 40, true);
        juce::Graphics g (canvas);
        drawPluginCategoryIcon (g, id, { 0, 0, 40, 40 }, juce::Colours::white);
        // Threshold 0 instead of the default 8: even the faintest pixel on the transparent canvas
        // counts as drawn.
        EXPECT_TRUE (paintedArea (canvas, 0).isEmpty()) << id;
    }

    // A known id with no room to draw in: size 0 gives an invalid image, and the zero-width area
    // below leaves the canvas untouched.
    EXPECT_FALSE (renderPluginCategoryIcon ("amp", juce::Colours::white, 0).isValid());

    juce::Image canvas (juce::Image::ARGB, 40, 40, true);
    juce::Graphics g (canvas);
    drawPluginCategoryIcon (g, "amp", { 0, 0, 0, 40 }, juce::Colours::white);
    EXPECT_TRUE (paintedArea (canvas, 0).isEmpty());
}

TEST (PluginCategory, IconFillsOneDimensionAndIsCentredInTheOther)
{
    juce::Image canvas (juce::Image::ARGB, 300, 60, true);
    {
        juce::Graphics g (canvas);
        drawPluginCategoryIcon (g, "delay", { 0, 0, 300, 60 }, juce::Colours::white);
    }
    const auto painted = paintedArea (canvas);
    // The height of 60 is the limiting side. The icon has to reach from row 0 or 1 to a bottom
    // edge of at least 59, which leaves a pixel at each end for soft edges, and its centre has to
    // lie within 2 of 300 / 2 = 150.
    EXPECT_GE (painted.getY(), 0);
    EXPECT_LE (painted.getY(), 1);
    EXPECT_GE (painted.getBottom(), 59);
    EXPECT_NEAR (painted.getCentreX(), 150, 2);
    EXPECT_LT (painted.getWidth(), 150); // square-ish, not stretched

    // Element opacity times the colour: the farthest echo is faint.
    const auto& delay = getPluginCategoryIconPaths ("delay");
    // Guards the indexes 0 and 3 used below. Elements are stored from the faintest echo to the
    // full-strength one; at 0.26 in white the first has an alpha of about 66, well above the
    // threshold of 8 in paintedArea.
    ASSERT_EQ (delay.size(), 4u);
    EXPECT_FLOAT_EQ (delay[0].opacity, 0.26f);
    EXPECT_FLOAT_EQ (delay[3].opacity, 1.0f);
}

TEST (PluginCategory, RenderedIconKeepsAPixelOfMargin)
{
    const auto image = renderPluginCategoryIcon ("keys", juce::Colours::white, 16);
    ASSERT_EQ (image.getWidth(), 16);
    ASSERT_EQ (image.getHeight(), 16);

    // The keys icon is wider than tall: it spans the width less the margin.
    const auto painted = paintedArea (image, 40);
    // With one pixel of margin on each side, 16 leaves 14 columns, 1 to 14, so the exclusive right
    // edge is 15. The higher threshold of 40 keeps faint edge pixels from widening the box.
    EXPECT_EQ (painted.getX(), 1);
    EXPECT_EQ (painted.getRight(), 15);
    // The painted rows lie within 3 to 12, at most 10 against 14 columns, so the icon keeps its
    // proportions instead of filling the square.
    EXPECT_GT (painted.getY(), 2);
    EXPECT_LT (painted.getBottom(), 14);
}
