// One 128-sample stereo block of the jam looper at 48 kHz with two parts
// recorded, playing in song order (A then B) over the drum sequencer on a
// sample kit, and the same while an overdub pass sums the input.
// "budget_percent" is the block's share of its 2.67 ms; BM_MetronomeBlock
// reports the metronome's beside it in the same run.

#include "BlockBudget.h"
#include "audio/Transport.h"
#include "sources/RiffRecorder.h"
#include <benchmark/benchmark.h>
#include <cmath>

namespace
{
    constexpr int blockSize = 128;
    constexpr double rate = 48000.0;
    constexpr double budgetSeconds = blockSize / rate;

    struct Jam
    {
        Jam()
        {
            transport.prepare (rate);
            jam.prepare (rate, blockSize, 2);

            for (int i = 0; i < blockSize; ++i)
                for (int c = 0; c < 2; ++c)
                    in.setSample (c, i, 0.3f * (float) std::sin (0.05 * i + c));

            jam.setPartBars (0, 2);
            jam.setPartBars (1, 2);
            jam.setPartStyle (0, 2);
            jam.setPartStyle (1, 3);
            jam.setDrumKit (1);
            jam.record();
            while (jam.getState() != JamState::playing)
                block();

            jam.setPartArmed (0, false);
            jam.setPartArmed (1, true);
            jam.setPlayMode (1);
            jam.record();
            while (jam.getState() != JamState::playing)
                block();

            jam.setPlayMode (2);
            jam.play();
        }

        void block()
        {
            const float* ins[] = { in.getReadPointer (0), in.getReadPointer (1) };
            out.clear();
            jam.processInput (ins, 2, blockSize, &transport);
            jam.render (out.getArrayOfWritePointers(), 2, blockSize, &transport);
            transport.advance (blockSize);
            benchmark::DoNotOptimize (out.getReadPointer (0));
        }

        Transport transport;
        RiffRecorder jam;
        juce::AudioBuffer<float> in { 2, blockSize }, out { 2, blockSize };
    };
}

static void BM_JamLooperBlock (benchmark::State& state)
{
    Jam j;
    const bool dubbing = state.range (0) != 0;

    if (dubbing)
    {
        // A dub over both parts, restarted whenever a pass ends.
        j.jam.setPartArmed (0, true);
        j.jam.setPartArmed (1, true);
        j.jam.dub();
    }

    benchsupport::measureBlocks (state, budgetSeconds, [&]
    {
        if (dubbing && j.jam.getState() == JamState::playing)
            j.jam.dub();

        j.block();
    });

    state.SetLabel (dubbing ? "overdubbing" : "playing A then B");
}
BENCHMARK (BM_JamLooperBlock)->Arg (0)->Arg (1)->UseManualTime();
