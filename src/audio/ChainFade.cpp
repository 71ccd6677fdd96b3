#include "audio/ChainFade.h"
#include "audio/GainRamp.h"

#include <cmath>

void ChainFade::fadeOutAndWait (double rate)
{
    if (rate <= 0.0)
        return;

    fadeOutReached.store (false);
    fadeOutRequest.store (true);

    const auto start = juce::Time::getMillisecondCounter();

    while (! fadeOutReached.load() && juce::Time::getMillisecondCounter() - start < 40)
        juce::Thread::sleep (1);
}

void ChainFade::duck (double rate)
{
    duckRequest.store ((int) std::lround (rate * 0.025));
    fadeOutRequest.store (false);
}

void ChainFade::apply (juce::AudioBuffer<float>& buffer, double rate) noexcept
{
    // duck() asks for the duck before it ends the fade-out: read in the other
    // order, a fade-out seen ended always comes with its duck, never a block
    // of sound between them.
    const bool fadingOut = fadeOutRequest.load();

    // Read first: no locked instruction on the audio thread while none is asked.
    const auto requested = duckRequest.load() != 0 ? duckRequest.exchange (0) : 0;

    if (requested > 0)
        duckRemaining = requested;

    if (! fadingOut && duckRemaining <= 0 && gain >= 1.0f)
        return;

    const auto step = GainRamp::stepFor (rate);
    const auto n = buffer.getNumSamples();
    const auto channels = buffer.getNumChannels();

    for (int i = 0; i < n; ++i)
    {
        if (fadingOut || duckRemaining > 0)
        {
            gain = GainRamp::toward (gain, 0.0f, step);

            if (! fadingOut && gain <= 0.0f)
                --duckRemaining;
        }
        else
        {
            gain = GainRamp::toward (gain, 1.0f, step);
        }

        for (int ch = 0; ch < channels; ++ch)
            buffer.getWritePointer (ch)[i] *= gain;
    }

    if (fadingOut && gain <= 0.0f)
        fadeOutReached.store (true);
}
