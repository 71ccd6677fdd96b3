#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <atomic>

// The application's one musical clock. Hosted plug-ins read it as their play
// head; the engines of the audio sources read and set its tempo and metre.
// Every field is an atomic: setters run on the message thread, advance and
// getPosition on the audio thread.
class Transport : public juce::AudioPlayHead
{
public:
    Transport() = default;
    ~Transport() override = default;

    juce::Optional<PositionInfo> getPosition() const override;

    void prepare (double sampleRate);
    void advance (int numSamples);

    void setBpm (double bpm);
    double getBpm() const                   { return tempo.load(); }

    void setTimeSignature (int numerator, int denominator);
    int getNumerator() const                { return numerator.load(); }
    int getDenominator() const              { return denominator.load(); }

    double getBeatLength() const;
    int getQuarterNotesPerBar() const;
    double getPpqPosition() const           { return ppqPosition.load(); }
    juce::int64 getSamplePosition() const   { return samplePosition.load(); }
    double getSampleRate() const            { return sampleRate.load(); }

private:
    std::atomic<double> tempo { 120.0 };
    std::atomic<int> numerator { 4 };
    std::atomic<int> denominator { 4 };
    std::atomic<bool> playing { true };
    std::atomic<double> sampleRate { 0.0 };
    std::atomic<double> ppqPosition { 0.0 };
    std::atomic<juce::int64> samplePosition { 0 };

    JUCE_DECLARE_NON_COPYABLE (Transport)
};
