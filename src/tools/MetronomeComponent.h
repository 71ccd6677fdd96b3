#pragma once

#include "tools/TapTempo.h"
#include "ui/FrameTimer.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <vector>
#include "platform/Hook.h"

class Metronome;
class Transport;

// The METRONOME panel shown under the main view's header: the current beat,
// the tempo with steppers and tap tempo, the time signature, the click's
// sound, level (with its mute) and the play button; expanded, also the beat
// lamps, swing and pan. It drives the shared Transport and the click engine,
// which it does not own, and stores nothing itself: the owner keeps the
// settings and learns of changes through the three callbacks
// (playStateChanged, layoutChanged, settingsChanged).
//
// Message thread only. A 12 Hz timer pulls the engine's state into the
// controls (the engine's fields are atomics the audio thread also reads).
class MetronomeComponent : public juce::Component
{
public:
    MetronomeComponent (Transport& transport, Metronome& metronome);
    ~MetronomeComponent() override;

    Hook<void()> playStateChanged, layoutChanged, settingsChanged;

    void refresh();
    void setExpanded (bool shouldBeExpanded);
    bool isExpanded() const noexcept           { return expanded; }
    int getPreferredHeight() const noexcept    { return expanded ? 144 : 84; }
    void setPlayEnabled (bool enabled);
    void tapTempo();
    // The taps of the series TAP is counting now.
    int getNumTaps() const noexcept   { return taps.getNumTaps(); }

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;

    // The lamps of the bar's beats, lit on the current beat with a glow
    // that fades. Its own 60 Hz timer follows the engine's beat.
    class BeatIndicator : public juce::Component
    {
    public:
        BeatIndicator (Transport&, Metronome&);
        ~BeatIndicator() override;

        void paint (juce::Graphics&) override;
        void timerCallback();

        // Lamp diameter and gap for a number of beats in a width.
        static std::pair<float, float> lampSize (int beats, float width);

        int getLitBeat() const noexcept   { return litBeat; }
        float getGlow() const noexcept    { return glow; }

    private:
        Transport& transport;
        Metronome& metronome;
        int litBeat = -1;
        juce::int64 lastWhole = -1;
        double lastFraction = 0.0;
        int lastNumerator = 0, lastDenominator = 0;
        float glow = 0.0f;
        FrameTimer timer { *this, [this] { timerCallback(); } };
    };

    // Whether a meter has accented beat i (the first, and the fourth in 6/8).
    static bool isAccentBeat (int beat, int numerator, int denominator);

private:
    void timerCallback();
    void syncControls();
    void updatePlayButton();
    void updateBeatNumber();
    void updateLevelLabel();
    void updateSwingButton();
    void showTempo();
    void typedTempo();
    void stepTempo (int delta);
    void timeSignatureChosen();
    void showSoundMenu();
    void updateVisibility();
    void changed();

    Transport& transport;
    Metronome& metronome;
    bool expanded = false;
    int shownTimeSignature = -1;
    TapTempo taps;
    std::vector<juce::Rectangle<float>> dividers;
    juce::Rectangle<int> timeColumn, soundColumn, levelColumn;

    juce::Label title, beatNumber, bpmField, levelCaption;
    juce::Label beatCaption, bpmCaption, timeCaption, soundCaption, swingCaption, panCaption;
    juce::TextButton expandButton, slower { "<" }, faster { ">" }, tapButton { "TAP" }, soundButton,
                     playButton, swingButton;
    juce::ComboBox timeBox;
    juce::Slider levelKnob, panKnob;
    BeatIndicator lamps;
    FrameTimer timer { *this, [this] { timerCallback(); } };

    friend class MetronomeComponentInspector;   // tests use the controls in place

    JUCE_DECLARE_WEAK_REFERENCEABLE (MetronomeComponent)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MetronomeComponent)
};
