#pragma once

#include "ui/FrameTimer.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_dsp/juce_dsp.h>
#include <vector>

class AnalyserTap;

// The header's spectrum analyser: 32 logarithmic bands from 10 Hz to 10 kHz
// for the guitar path and the keys path from the engine's analyser tap, the
// louder path in front, each band with a peak marker that holds for 0.8 s.
// It analyses only while visible: showing it enables the tap (the audio
// thread then fills its rings) and starts a 30 Hz timer; once the bars have
// fallen to nothing on silence it stops analysing and painting and looks for
// sound at 10 Hz. Hiding it disables the tap and clears the bars. It takes no mouse clicks, so right-clicks reach
// the header below. Message thread only; it reads the tap's rings without
// locks, and its timer allocates nothing.
class SpectrumView : public juce::Component
{
public:
    static constexpr int numBands = 32;

    explicit SpectrumView (AnalyserTap&);
    ~SpectrumView() override;

    // One analysis of both paths, as the timer runs it.
    void analyse();
    // Every bar and peak at nothing: silence leaves the display as it is.
    bool isSettled() const;
    // Both rings too quiet to light any band.
    bool isTapSilent() const;
    // The timer's rate while silence shows nothing.
    static constexpr int settledHz = 10;
    float getLevel (int path, int band) const           { return level[path][band]; }
    float getPeak (int path, int band) const            { return peak[path][band]; }

    void paint (juce::Graphics&) override;
    void visibilityChanged() override;

private:
    void timerCallback();
    void analysePath (int path);

    AnalyserTap& tap;
    juce::dsp::FFT fft { 13 };
    std::vector<float> window, work;
    float level[2][numBands] {}, peak[2][numBands] {};
    int hold[2][numBands] {};

    FrameTimer timer { *this, [this] { timerCallback(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SpectrumView)
};
