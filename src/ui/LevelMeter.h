#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// One vertical eight-segment peak meter of the header. The main component's
// 30 Hz timer feeds it the engine's peak of one channel; the shown level
// follows the peak smoothly, in dB from -60 to 0, and is painted again only
// when it lights another number of segments. It has no timer of its own.
// Message thread only.
class LevelMeter : public juce::Component
{
public:
    LevelMeter() = default;

    // A linear peak (1.0 is full scale).
    void setLevel (float linearPeak);
    float getLevelDb() const noexcept                   { return levelDb; }

    // How many segments a level lights, bottom up.
    static int litSegments (float levelDb);

    void paint (juce::Graphics&) override;

private:
    float levelDb = -60.0f;
    int paintedSegments = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LevelMeter)
};
