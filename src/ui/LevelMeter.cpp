#include "ui/LevelMeter.h"

namespace
{
    constexpr int segments = 8;
    const juce::Colour unlit { 0xff243040 }, low { 0xff2fe3a4 }, lowTop { 0xff38d3ea }, hot { 0xffe8b43c }, clip { 0xffe5484d };
}

void LevelMeter::setLevel (float linearPeak)
{
    const auto db = juce::jmax (-60.0f, 20.0f * std::log10 (juce::jmax (linearPeak, 0.001f)));
    levelDb += (db - levelDb) * 0.35f;

    // The approach would stop a hair above the target in float steps and
    // leave the bottom segment lit after the signal has gone.
    if (std::abs (db - levelDb) < 0.01f)
        levelDb = db;

    // The meter shows whole segments: a level that lights the same ones
    // needs no paint.
    if (const auto lit = litSegments (levelDb); lit != paintedSegments)
    {
        paintedSegments = lit;
        repaint();
    }
}

int LevelMeter::litSegments (float db)
{
    return (int) std::ceil (juce::jlimit (0.0f, 1.0f, (db + 60.0f) / 60.0f) * (float) segments);
}

void LevelMeter::paint (juce::Graphics& g)
{
    const auto area = getLocalBounds().toFloat();
    const auto seg = (juce::jmax (area.getHeight(), 0.0f) - 21.0f) * 0.125f;   // seven 3 px gaps

    if (seg <= 1.0f)
        return;

    const auto lit = litSegments (levelDb);
    const auto corner = juce::jmin (seg * 0.5f, 3.0f);

    for (int i = 0; i < segments; ++i)
    {
        const auto top = area.getBottom() - (float) (i + 1) * seg - 3.0f * (float) i;
        const auto colour = i >= lit ? unlit
                          : i <= 5   ? low.interpolatedWith (lowTop, (float) i / 5.0f)
                          : i == 6   ? hot
                                     : clip;
        g.setColour (colour);
        g.fillRoundedRectangle ({ area.getX() + 1.0f, top, juce::jmax (0.0f, area.getWidth() - 2.0f), seg }, corner);
    }
}
