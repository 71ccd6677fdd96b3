/*
 * Copies the looper model's state once a block into a plain JamDrumSequencer::Block and has the
 * drum sequencer play from that copy, so its decisions for the block rest on one set of values.
 * prepare readies the sequencer for the rate and then clears its clock.
 */
#include "sources/JamDrumBlocks.h"
#include "sources/JamLooperModel.h"

void JamDrumBlocks::prepare (double sampleRate)
{
    drums.prepare (sampleRate);
    drums.resetClock();
}

void JamDrumBlocks::render (const JamLooperModel& model, int inputOffset, double ppq, float* const* channels,
                            int numChannels, int numSamples) noexcept
{
    JamDrumSequencer::Block block;
    fill (block, model, inputOffset, ppq);
    drums.render (block, channels, numChannels, numSamples);
}

void JamDrumBlocks::fill (JamDrumSequencer::Block& b, const JamLooperModel& model, int inputOffset, double ppq) const noexcept
{
    b.state = model.state.load();
    b.looperMode = model.looperMode.load();
    b.drumsOnly = model.drumsOnly.load();
    b.drumsOnlyAnchored = model.drumsOnlyAnchored.load();
    b.drumsOnlyAnchor = model.drumsOnlyAnchor.load();
    b.twoParts = model.twoParts.load();
    b.playMode = model.playMode.load();
    b.fills = model.fills.load();
    b.drumKit = model.drumKit.load();
    b.drumGain = model.drumGain.load();
    b.playingPart = model.playingPart.load();
    b.activePart = model.activePart.load();
    b.recPart = model.recPart.load();
    b.recordNext = model.recordNext.load();
    b.playPos = model.playPos.load();
    b.takePos = model.takePos.load();
    b.inputOffset = inputOffset;
    b.bpm = model.bpm.load();
    b.sampleRate = model.sampleRate.load();
    b.ppq = ppq;
    b.quarterBeatsPerBar = model.quarterBeatsPerBar.load();
    b.numerator = model.numerator.load();
    b.denominator = model.denominator.load();

    for (size_t i = 0; i < 2; ++i)
    {
        auto& part = b.parts[i];
        part.bars = model.store.part ((int) i).bars.load();
        part.style = model.store.part ((int) i).style.load();
        part.loopLength = model.loopLengthOf ((int) i);
        // Worked out from the bar count just copied, not from a second load, so length and count
        // belong together.
        part.barsLength = model.barsToSamples (part.bars);
        part.drumsOn = model.drumsOn[i].load();
        // Borrowed for this render only: a later command may swap the beat out. Null makes the
        // sequencer play the part's built-in style.
        part.beat = drumBeats[i].get();
    }
}
