/*
 * Synthesises three short drum sounds once per sample rate, then mixes them into audio blocks as
 * one-shot voices. make() fills the mono buffers and sets ready, without which trigger() starts
 * nothing. trigger() only records where a voice begins; the next render() mixes it in and carries
 * its position from block to block until the buffer ends. Voices and buffers share the same index,
 * the Sound value.
 */
#include "sources/JamFallbackDrums.h"
#include "sources/DrumSynthesis.h"

namespace
{
    constexpr double twoPi = juce::MathConstants<double>::twoPi;

    float noise (juce::Random& random)   { return 2.0f * random.nextFloat() - 1.0f; }
}

void JamFallbackDrums::make (double r)
{
    // The minimum length keeps a buffer from being empty at a tiny rate. At 48000 Hz the kick gets
    // 0.32 x 48000 = 15360 samples.
    const auto size = [] (double seconds, double rate, int least) { return juce::jmax (least, (int) (seconds * rate)); };
    auto& kickBuffer = buffers[kick];
    auto& snareBuffer = buffers[snare];
    auto& hatBuffer = buffers[hat];
    kickBuffer.setSize (1, size (0.32, r, 64));
    snareBuffer.setSize (1, size (0.24, r, 64));
    hatBuffer.setSize (1, size (0.09, r, 32));

    {
        // The fixed seed makes the noise, and so the drum, come out the same each time it is made
        // for a given rate.
        juce::Random random (11025);
        FallingTone body { 168.0, 0.9984, 38.0, r };
        double sub = 0.0;
        const int n = kickBuffer.getNumSamples();
        auto* out = kickBuffer.getWritePointer (0);

        for (int i = 0; i < n; ++i)
        {
            // t runs from 0 to just under 1 over the whole buffer, so the decays keep their length
            // in seconds at any rate. The click's exp(-70 t) falls to a third in about 5 ms.
            const double t = (double) i / n;
            const double tone = body.next() * std::exp (-6.4 * t) * (1.0 - 0.18 * t)
                              + std::sin (sub) * std::exp (-4.1 * t) * 0.55;
            sub += twoPi * 46.0 / r;
            const double click = std::sin (twoPi * 2100.0 * i / r) * std::exp (-70.0 * t) * 0.28
                               + noise (random) * std::exp (-70.0 * t) * 0.22;
            // tanh rounds off the tone only; the click is added afterwards and keeps its sharp
            // edge.
            out[i] = (float) (std::tanh (tone * 1.15) + click);
        }

        normalisePeak (out, n, 0.92f);
    }

    {
        juce::Random random (334462);
        FallingTone low { 198.0, 0.9991, 155.0, r };
        double high = 0.0, lp = 0.0;
        const int n = snareBuffer.getNumSamples();
        auto* out = snareBuffer.getWritePointer (0);

        for (int i = 0; i < n; ++i)
        {
            const double t = (double) i / n;
            const double body = std::exp (-7.2 * t) * (1.0 - 0.22 * t) * (0.22 * std::sin (high) + 0.62 * low.next());
            high += twoPi * 332.0 / r;
            const double w = noise (random);
            // A one-pole low-pass whose weights add up to 1, so it dulls the noise without
            // changing the level of its lowest frequencies.
            lp = 0.58 * w + 0.42 * lp;
            out[i] = (float) (std::exp (-5.4 * t) * (1.0 - 0.35 * t) * lp * 0.78 + std::exp (-28.0 * t) * w * 0.62 + body);
        }

        normalisePeak (out, n, 0.9f);
    }

    {
        juce::Random random (659918);
        double hp = 0.0;
        const int n = hatBuffer.getNumSamples();
        auto* out = hatBuffer.getWritePointer (0);

        for (int i = 0; i < n; ++i)
        {
            const double t = (double) i / n;
            // Subtracting part of the previous output favours high frequencies: gain is about 0.74
            // at the bottom and 1.54 at the top.
            hp = noise (random) - 0.35 * hp;
            const double tone = 0.33 * std::sin (twoPi * 9230.0 * i / r) + 0.42 * std::sin (twoPi * 5870.0 * i / r)
                              + 0.18 * std::sin (twoPi * 12440.0 * i / r);
            out[i] = (float) (tone * std::exp (-26.0 * t) * (1.0 - 0.28 * t) + std::exp (-42.0 * t) * hp * 0.22);
        }

        normalisePeak (out, n, 0.34f);
    }

    // The buffers are new, so a voice still sounding would carry a position that belongs to the
    // old ones.
    silence();
    voices[kick].gain = 1.0f;
    voices[snare].gain = 1.0f;
    voices[hat].gain = 0.45f;
    ready = r > 0.0;
}

void JamFallbackDrums::trigger (int sound, int offset, float gain) noexcept
{
    if (! ready || sound < 0 || sound > hat || buffers[(size_t) sound].getNumSamples() == 0)
        return;

    auto& v = voices[(size_t) sound];
    // With offset 100 and a block of 256, start is -100: render() writes from sample 100 and
    // leaves start at 156, where the next block reads on.
    v.start = -offset;
    v.sounding = true;
    v.gain = gain;
}

void JamFallbackDrums::render (float* const* channels, int numChannels, int numSamples, float level) noexcept
{
    for (size_t s = 0; s < voices.size(); ++s)
    {
        auto& v = voices[s];

        if (! v.sounding)
            continue;

        const int length = buffers[s].getNumSamples();
        const int read = juce::jmax (0, v.start);
        const int dest = juce::jmax (0, -v.start);
        const int n = juce::jmin (length - read, numSamples - dest);

        if (n > 0 && channels != nullptr)
        {
            const auto* in = buffers[s].getReadPointer (0, read);
            const float g = v.gain * level;

            for (int c = 0; c < numChannels; ++c)
                if (channels[c] != nullptr)
                    juce::FloatVectorOperations::addWithMultiply (channels[c] + dest, in, g, n);
        }

        // Advances even when nothing was mixed, so a hit placed beyond this block comes closer and
        // null channels don't stop the clock.
        v.start += numSamples;

        if (v.start >= length)
            v.sounding = false;
    }
}

void JamFallbackDrums::silence() noexcept
{
    for (auto& v : voices)
    {
        v.start = -1;
        v.sounding = false;
    }
}
