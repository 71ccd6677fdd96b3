#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

class JamCommandHandover;
class JamDrumBlocks;
class JamLooperModel;

// The offline bounce of a whole jam, drums and loops, for "Export mix..." and
// "Send mix to Practice": the parts that take part (those with audio, and in
// SYNC mode those with their drums on) are copied into a private engine (a
// model, its drums and its audio pass) that plays them once in song order
// over a private Transport at the given tempo and metre, block by block
// through the same render path the device runs.
// The mix ends on the last bar line of the last part, so in SYNC mode it
// loops seamlessly; a mix louder than full scale is scaled to a peak of 0.98.
//
// RiffRecorder::exportMix forwards here. Message thread; the playing engine's
// parts are only read, under the hand-over's read, while it is neither
// recording nor overdubbing.
class JamMixBounce
{
public:
    static constexpr int blockSize = 256;

    // The mix as a two-channel buffer at the engine's rate; false when the
    // engine is busy or has a dub pending, has no rate, or nothing takes part.
    static bool bounce (const JamLooperModel& engine, const JamDrumBlocks& beats, const JamCommandHandover& commands,
                        double bpm, int numerator, int denominator, juce::AudioBuffer<float>& mix);

    // The mix written as a 32-bit float stereo WAV (".wav" added when the
    // name lacks it, the folder created), through a temporary file.
    static bool exportMix (const JamLooperModel& engine, const JamDrumBlocks& beats, const JamCommandHandover& commands,
                           const juce::File& file, double bpm, int numerator, int denominator);

private:
    JamMixBounce() = delete;
};
