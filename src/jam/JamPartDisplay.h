#pragma once

#include <juce_graphics/juce_graphics.h>

class RiffRecorder;

// What one part of the jam looper shows: the flags its strip is drawn from,
// its state word ("RECORDING", "PLAYING", ...), its state colour and the
// colour of its frame in SYNC mode. Read from the looper's getters alone.
//
// partColour is the part's colour while it plays in SYNC mode: its scene's
// colour when scenes show, else the accent. Message thread.
struct JamPartDisplay
{
    bool countIn = false, recNext = false, recording = false, overdub = false, playing = false;
    bool hasLoop = false, looperMode = false, waiting = false, converting = false;

    static JamPartDisplay of (const RiffRecorder& looper, int part);

    juce::String stateWord() const;
    juce::Colour stateColour (juce::Colour partColour) const;

    // Transparent for none.
    static juce::Colour frameColour (const RiffRecorder& looper, int part, juce::Colour partColour);
};
