#pragma once

#include <juce_graphics/juce_graphics.h>
#include <optional>

class Metronome;
class RiffRecorder;
class Transport;

// What every control of the Jam view shows for one state of the looper:
// texts, tooltips, toggle and glow, enabled state, the state colours and the
// status word. read() is pure: the view applies the result to its controls
// on every refresh (30 times a second and after each action) and sets only
// what changed. Message thread only.
struct JamControlState
{
    struct Button
    {
        juce::String text, tooltip, icon;
        bool enabled = true, toggled = false, glow = false, current = false;
        std::optional<juce::Colour> glowColour, stateFill;
    };

    // What the view knows beyond the engine.
    struct Inputs
    {
        juce::String displayName[2] { "Verse", "Chorus" };   // the part labels of the SONG page
        bool canUndo = false;
        bool otherPreset = false;        // the linked-preset notice applies
    };

    Button songRec, countIn, loopSwitch, undo, play, stop;
    Button rec[2], playPart[2], partName[2];
    Button oneLoop, twoLoops;
    juce::String kitName;
    juce::String status;
    juce::Colour statusColour;
    bool restartMode = false;
    bool setupLocked = false;            // bars, beats and the loop count while capturing
    bool statusPulses = false;           // the status dot while recording or dubbing
    int beatId[2] { 1000, 1000 };
    juce::String beatTitle[2];
    int bars[2] { 1, 1 };
    int timeSignatureId = 404;
    double bpm = 120.0;
    float loopLevelDb = 0.0f, kitLevelDb = 0.0f;

    static JamControlState read (const RiffRecorder&, const Metronome&, const Transport&, const Inputs&);

    // "Synth Kit", "Rock Kit" ... for the engine's kit numbers 0 to 6.
    static juce::String kitNameOf (int kit);
};
