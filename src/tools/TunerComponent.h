#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include "platform/Hook.h"

class AudioEngine;
class TunerEngine;

// The TUNER panel shown under the main view's header: the nearest note with
// its octave, a needle meter of the deviation in cents, the deviation as text
// and a status word, and the mute that silences the rig while tuning.
// Expanded, it adds the calibration (A4 reference pitch with presets, a
// global cent offset) and a reference drone on a note of a chosen tuning.
//
// The owner constructs it with the audio engine, sets the callbacks once, and
// activates it while it is shown. While active a 40 Hz timer runs the tuner
// engine's analysis and displays the reading. All of it runs on the message
// thread; the engine shares its reading and drone with the audio thread
// through atomics. The calibration lives in the engine; the panel only reads
// it back. Callbacks: onMuteChanged, onCalibrationChanged, onExpandedChanged.
class TunerComponent : public juce::Component,
                       private juce::Timer
{
public:
    explicit TunerComponent (AudioEngine& engine);
    ~TunerComponent() override;

    Hook<void()> onMuteChanged, onCalibrationChanged, onExpandedChanged;

    void setActive (bool shouldBeActive);
    bool isActive() const noexcept             { return active; }
    void setMute (bool shouldMute);
    bool isMuteWhileTuning() const noexcept    { return muteWhileTuning; }
    void setExpanded (bool shouldBeExpanded);
    bool isExpanded() const noexcept           { return expanded; }
    int getPreferredHeight() const noexcept    { return expanded ? 232 : 96; }
    // Shows the engine's calibration again after someone else set it (a restored session).
    void refreshCalibration();

    // The reference tone's tunings by id; other ids have the one note A4.
    static int getTuningNote (int tuningId, int index);
    static int getTuningNoteCount (int tuningId);
    // A note as its name and octave ("E2", "B♭3").
    static juce::String noteWithOctave (int note);

    void stepDroneNote (int delta);
    void selectTuning (int tuningId);
    int getTuning() const noexcept             { return tuning; }
    int getDroneIndex() const noexcept         { return droneIndex; }

    void showDroneNoteMenu();
    void showReferencePitchMenu();

    // One analysis and display, as the timer runs it.
    void timerCallback() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;

    struct PitchPreset { const char* name; int hz; };
    static const PitchPreset pitchPresets[7];

    class ReferencePitchMenuItem;

private:
    void setDroneIndex (int index);
    void applyReferenceHz (float hz);
    void applyCentOffset (float cents);
    void refreshReferenceDisplay();
    void refreshOffsetDisplay();
    void refreshCalibrationNotice();
    void refreshDroneLabel();
    void refreshToneButton();
    void refreshMuteButton();
    void refreshAdvancedVisibility();
    void showNoPitch();
    void placeOctaveLabel();
    juce::Colour statusColour() const;
    bool showsFlat() const;

    AudioEngine& engine;
    TunerEngine& tuner;

    bool active = false, muteWhileTuning = true, expanded = false;
    int tuning = 1, droneIndex = 0;
    float rawCents = 0.0f, smoothedCents = 0.0f;
    bool wasLocked = false, hasPitch = false, inTune = false;
    juce::String lastNoteName { "-" };
    juce::Rectangle<int> mainRow, meter;

    juce::Label title, noteLabel, octaveLabel, centsLabel, statusLabel, calibrationNotice;
    juce::TextButton muteButton, expandButton;
    juce::Label calibrationCaption, referenceCaption, referenceValue, offsetCaption, offsetValue;
    juce::TextButton referenceDown { "-" }, referenceUp { "+" }, offsetDown { "-" }, offsetUp { "+" },
                     resetButton { "RESET" };
    juce::Label toneCaption, droneNoteLabel, playToneCaption;
    juce::ComboBox tuningBox;
    juce::TextButton previousNote { "<" }, nextNote { ">" }, toneButton;

    friend class TunerComponentInspector;   // tests read the labels in place

    JUCE_DECLARE_WEAK_REFERENCEABLE (TunerComponent)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TunerComponent)
};
