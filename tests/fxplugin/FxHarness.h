#pragma once

// A Tonmarr FX processor driven directly on the test's message thread, with a
// profile of its own, prepared the way a DAW prepares it.

#include "FxTestKit.h"
#include "fxplugin/TonmarrFxProcessor.h"

#include <memory>

namespace fxtest
{
    struct FxHarness
    {
        explicit FxHarness (double sampleRate = 48000.0, int blockSize = 256, bool prepareNow = true)
            : fx (std::make_unique<TonmarrFxProcessor>()), blockSize (blockSize)
        {
            if (prepareNow)
                prepare (sampleRate, blockSize);
        }

        ~FxHarness()
        {
            fx.reset();
        }

        void prepare (double sampleRate, int size)
        {
            blockSize = size;
            fx->setRateAndBufferSizeDetails (sampleRate, size);
            fx->prepareToPlay (sampleRate, size);
        }

        // One block of the steady signal (left 0.5, right -0.25) through the processor.
        juce::AudioBuffer<float> processSteady (bool dawBypass = false)
        {
            return processSteadyBlock (*fx, blockSize, dawBypass);
        }

        FxProfile profile;
        std::unique_ptr<TonmarrFxProcessor> fx;
        int blockSize;
    };
}
