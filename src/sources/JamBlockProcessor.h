#pragma once

#include "sources/JamLoopSeam.h"
#include "sources/JamOutputRamp.h"
#include <juce_core/juce_core.h>

class JamCommandHandover;
class JamDrumBlocks;
class JamLooperModel;
class Transport;

// The jam looper's audio pass: with each block of the rig's output it counts
// in, waits for the signal, writes takes and sums overdubs into the parts
// (processInput); then it adds the drums and the loops and publishes the bar
// position (render). A pending dub whose pass starts inside a block has its
// input summed ahead, and is put back when a command comes in between.
//
// Audio thread only, apart from prepare (device start, no block running);
// never allocates, locks or logs. Each pass is entered through the command
// hand-over, which applies a posted command at the start of processInput.
class JamBlockProcessor
{
public:
    static constexpr float signalThreshold = 0.012f;

    JamBlockProcessor (JamLooperModel& model, JamDrumBlocks& drums, JamCommandHandover& commands);

    // The dub snapshot for blocks of up to blockSize samples and the loop
    // seam for the rate; false when the memory cannot be had (nothing
    // changed then).
    bool prepare (int blockSize, double sampleRate);

    // A take or dub that closed is still being laid into its loop's start
    // (any thread; a few milliseconds): its tail goes in, or the looper left
    // it and the next block closes it.
    bool isClosingLoop() const noexcept;

    // The fades around stop, start and jumps of what the engine plays (an
    // offline bounce has none).
    void prepareOutputRamp (int numChannels, int blockSize, double sampleRate);

    // The rig's output of this block; the right input is channel 1 when there
    // is one, else the left serves both.
    void processInput (const float* const* channels, int numInputChannels, int numSamples, Transport* transport);
    void render (float* const* channels, int numOutputChannels, int numSamples, Transport* transport);

    // After processInput: how many samples of this block lay in the count-in
    // (-1 when none), and whether the count-in began in this block.
    int getCountInReportOffset() const noexcept              { return countInReportOffset; }
    bool getCountInReportRestart() const noexcept            { return countInReportRestart; }

private:
    void countIn (Transport& transport, int numSamples);
    void waitForSignal (const float* inL, const float* inR, int numSamples);
    void writeTake (const float* inL, const float* inR, int numSamples);
    void sumOverdub (const float* inL, const float* inR, int numSamples);
    bool startQueuedRecordAt (int offset) noexcept;
    void presumPendingDub (const float* inL, const float* inR, int numSamples);
    void revertPresum() noexcept;
    void renderLoops (float* const* channels, int numChannels, int numSamples);
    void publishPosition (double ppq, int beatsPerBar) noexcept;
    void updateDrumsOnlyPosition (double ppq, int beatsPerBar) noexcept;

    JamLooperModel& model;
    JamDrumBlocks& drums;
    JamCommandHandover& commands;
    JamOutputRamp outputRamp;
    JamLoopSeam seam { model };

    // Per block. The dub snapshot holds, for the block's samples scratchFrom
    // to dubScratchCount, the part as it was before this block's input was
    // summed into it. dubStartOffset: a pending dub whose pass starts in this
    // block at that sample had its input summed ahead.
    int inputOffset = 0, switchOffset = -1, dubScratchCount = 0, scratchFrom = 0, dubStartOffset = -1, presumPart = 0;
    bool scratchBeforeSwitch = false;
    int countInReportOffset = -1;
    bool countInReportRestart = false;
    juce::HeapBlock<float> dubScratchLeft, dubScratchRight;
    int scratchSize = 0;

    JUCE_DECLARE_NON_COPYABLE (JamBlockProcessor)
};
