#pragma once

// What the tuner panel's tests read of it in place, and the tones they use.

#include "tools/TunerComponent.h"
#include "sources/TunerEngine.h"
#include "support/TestSupport.h"
#include <cmath>
#include <vector>

class TunerComponentInspector
{
public:
    using T = TunerComponent;

    static juce::Label& labelNamed (T& t, const juce::String& name)
    {
        if (name == "note")      return t.noteLabel;
        if (name == "octave")    return t.octaveLabel;
        if (name == "cents")     return t.centsLabel;
        if (name == "status")    return t.statusLabel;
        if (name == "drone")     return t.droneNoteLabel;
        if (name == "reference") return t.referenceValue;
        if (name == "offset")    return t.offsetValue;
        return t.title;
    }

    static juce::String label (T& t, const juce::String& name)  { return labelNamed (t, name).getText(); }
    static juce::Colour statusColour (T& t)                      { return t.statusLabel.findColour (juce::Label::textColourId); }
    static int octaveX (T& t)                                    { return t.octaveLabel.getX(); }
    static bool showsFlat (T& t)                                 { return t.showsFlat(); }
    static juce::Label& notice (T& t)                            { return t.calibrationNotice; }
    static juce::String referenceTooltip (T& t)                  { return t.referenceCaption.getTooltip(); }
    static juce::TextButton& toneButton (T& t)                   { return t.toneButton; }
    static juce::Rectangle<int> meter (T& t)                     { return t.meter; }
    static void setSmoothedCents (T& t, float c)                 { t.smoothedCents = c; }

    // Where paint() centres the needle for the smoothed cents.
    static float needleCentre (T& t)
    {
        const float cents = juce::jlimit (-50.0f, 50.0f, t.smoothedCents);
        return (float) t.meter.getX() + 5.0f + ((float) t.meter.getWidth() - 10.0f) * (cents + 50.0f) / 100.0f;
    }

    // As the player's edit of a value field ends.
    static void typeInto (T& t, const juce::String& field, const juce::String& text)
    {
        labelNamed (t, field).setText (text, juce::sendNotificationSync);
    }

    static void click (T& t, const juce::String& button)
    {
        auto& b = button == "tone" ? t.toneButton : button == "reset" ? t.resetButton : t.muteButton;
        b.triggerClick();
        testsupport::pump (30);   // the click arrives as a message
    }
};

namespace tunertest
{
    // The frequency of a MIDI note detuned by some cents, at A4 = 440 Hz.
    inline double noteHz (int note, double cents)
    {
        return 440.0 * std::pow (2.0, ((double) (note - 69) + cents / 100.0) / 12.0);
    }

    // The frequency of a steady tone (harmonics and all), as a detector of its
    // own hears the last 24576 samples.
    inline double measuredHz (const std::vector<float>& x, double rate)
    {
        constexpr int chunk = 4096, chunks = 6;

        if ((int) x.size() < chunk * chunks)
            return 0.0;

        TunerEngine detector;
        detector.prepare (rate);
        const float* start = x.data() + x.size() - (size_t) (chunk * chunks);

        for (int i = 0; i < chunks; ++i)
        {
            detector.feed (start + i * chunk, chunk);
            detector.analyse();
        }

        return detector.hasPitch() ? detector.getFrequency() : 0.0;
    }
}
