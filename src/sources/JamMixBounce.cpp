/*
 * Renders a jam offline by building a second looper, copying the playing engine's parts and
 * settings into it and running its audio pass over a private transport. The copy happens inside
 * one hand-over read, and rendering then works on the private objects alone, so the playing engine
 * is not held up by it. Tempo, metre and mode have to be set before the parts are copied, because
 * their loop lengths are worked out during the copy. exportMix adds the file name, the folder and
 * the WAV writing around bounce.
 */
#include "sources/JamMixBounce.h"
#include "app/Diagnostics.h"
#include "audio/Transport.h"
#include "sources/JamLoopFile.h"
#include "sources/LevelDb.h"
#include "sources/JamBlockProcessor.h"
#include "sources/JamCommandHandover.h"
#include "sources/JamDrumBlocks.h"
#include "sources/JamLooperModel.h"
#include "sources/TakeFile.h"
#include <cmath>

namespace
{
    // Below full scale, so a scaled mix keeps a little headroom: a peak of 1.4 is multiplied by
    // 0.98 / 1.4 = 0.7.
    constexpr float peakTarget = 0.98f;
    // At 256 samples a block this is 524288 samples, about 10.9 seconds of audio at 48 kHz,
    // between two signs of life to the watchdog.
    constexpr int blocksBetweenHeartbeats = 2048;
}

bool JamMixBounce::bounce (const JamLooperModel& engine, const JamDrumBlocks& beats, const JamCommandHandover& commands,
                           double bpm, int numerator, int denominator, juce::AudioBuffer<float>& mix)
{
    const double rate = engine.sampleRate.load();

    // The negated comparison also turns away a rate that is not a number.
    if (engine.isBusyState() || engine.dubPending.load() || engine.capacity.load() <= 0 || ! (rate > 0.0))
        return false;

    Transport transport;
    transport.prepare (rate);
    transport.setBpm (bpm);
    transport.setTimeSignature (numerator, denominator);

    // A private engine of the same parts as the device runs them.
    JamCommandHandover playerCommands;
    JamLooperModel player;
    JamDrumBlocks playerDrums;
    JamBlockProcessor playerPass (player, playerDrums, playerCommands);
    // Sixty seconds at the rate, which counts as at least 8000 Hz: 2880000 samples at 48 kHz. It
    // has to equal the engine's own capacity, so that a recorded length valid there also fits the
    // private buffers.
    const int capacity = (int) (juce::jmax (rate, 8000.0) * 60.0);

    if (capacity != engine.capacity.load() || ! playerPass.prepare (blockSize)
        || ! player.store.reallocate (rate, rate, 0, capacity))
        return false;

    player.sampleRate = rate;
    player.numChannels = 2;
    player.capacity = capacity;
    playerDrums.prepare (rate);
    playerDrums.waitForKits();

    // Read back from the transport rather than taken from the arguments, so the player and the
    // transport agree on the values in force.
    player.bpm = transport.getBpm();
    player.quarterBeatsPerBar = transport.getQuarterNotesPerBar();
    player.numerator = transport.getNumerator();
    player.denominator = transport.getDenominator();
    player.fills = engine.fills.load();
    // Before the lengths: a LOOPER part loops on its recorded length.
    player.looperMode = engine.looperMode.load();

    const bool looper = engine.looperMode.load();
    bool takesPart[2] = { false, false };

    // The playing engine's parts, copied while no command can start a take.
    const bool copied = commands.read ([&]
    {
        // Asked again inside the read, since a take may have begun after the first check.
        if (engine.isBusyState() || engine.dubPending.load())
            return false;

        for (int p = 0; p < (engine.twoParts.load() ? 2 : 1); ++p)
        {
            const auto& source = engine.store.part (p);
            auto& target = player.store.part (p);
            const int recorded = juce::jmin (source.recordedLength.load(), engine.capacity.load());
            const bool hasAudio = recorded > 0 && source.left != nullptr;

            target.bars = juce::jlimit (1, JamLooperModel::maxBars, source.bars.load());

            if (hasAudio)
            {
                const float* right = engine.partRight (p);
                std::copy (source.left.get(), source.left.get() + recorded, target.left.get());
                std::copy (right, right + recorded, target.right.get());
                target.recordedLength = recorded;
                player.updateLoopLength (p);
            }

            target.style = source.style.load();

            if (const auto* beat = beats.getBeat (p))
            {
                auto copy = std::make_unique<const BeatProject> (*beat);
                playerDrums.swapBeat (p, copy);
            }

            player.drumsOn[(size_t) p] = engine.drumsOn[(size_t) p].load();
            // In LOOPER mode drums alone do not bring a part into the mix; it needs audio.
            takesPart[p] = hasAudio || (! looper && engine.drumsOn[(size_t) p].load());
        }

        return true;
    });

    if (! copied || (! takesPart[0] && ! takesPart[1]))
        return false;

    player.applyTwoParts (takesPart[1]);
    player.store.part (1).armed = false;
    const int kit = juce::jlimit (0, 6, engine.drumKit.load());
    player.drumKit = kit == 4 ? 5 : kit;
    player.loopGain = LevelDb::toGain (LevelDb::fromGain (engine.loopGain.load()));
    player.drumGain = LevelDb::toGain (LevelDb::fromGain (engine.drumGain.load()));
    // 2 plays both parts, 1 only the second and 0 only the first.
    player.applyPlayMode (takesPart[0] && takesPart[1] ? 2 : takesPart[1] ? 1 : 0);
    player.looping = true;

    int started = -1;

    if (! player.play (started))
        return false;

    juce::int64 total = 0;

    // Parts follow one another, so their lengths add up: loops of 96000 and 192000 samples give
    // 288000. A part with drums but no loop counts its bars instead.
    for (int p = 0; p < 2; ++p)
        if (takesPart[p])
            total += juce::jmax (1, player.store.part (p).loopLength.load() > 0
                                        ? player.store.part (p).loopLength.load()
                                        : player.barsToSamples (player.store.part (p).bars.load()));

    mix.setSize (2, (int) total, false, true, false);
    mix.clear();

    for (int from = 0, blocks = 0; from < (int) total; from += blockSize, ++blocks)
    {
        if (blocks % blocksBetweenHeartbeats == 0)
            Diagnostics::heartbeat();

        // The last block may be short: a total of 1000 renders as 256, 256, 256 and 232.
        const int n = juce::jmin (blockSize, (int) total - from);
        float* channels[2] = { mix.getWritePointer (0, from), mix.getWritePointer (1, from) };
        playerPass.render (channels, 2, n, &transport);
        transport.advance (n);
    }

    const float peak = juce::jmax (mix.getMagnitude (0, 0, mix.getNumSamples()), mix.getMagnitude (1, 0, mix.getNumSamples()));

    // A peak that is infinite or not a number would spoil every sample as a divisor, so such a mix
    // keeps its level.
    if (std::isfinite (peak) && peak > 1.0f)
        mix.applyGain (peakTarget / peak);

    return true;
}

bool JamMixBounce::exportMix (const JamLooperModel& engine, const JamDrumBlocks& beats, const JamCommandHandover& commands,
                              const juce::File& file, double bpm, int numerator,
                              int denominator)
{
    juce::AudioBuffer<float> mix;

    if (! bounce (engine, beats, commands, bpm, numerator, denominator, mix))
        return false;

    const auto target = JamLoopFile::withWavExtension (file);

    if (! target.getParentDirectory().createDirectory())
        return false;

    const auto error = TakeFile::writeWav (target, mix, engine.sampleRate.load());

    if (error.isNotEmpty())
    {
        Diagnostics::log ("Jam mix not exported: " + error);
        return false;
    }

    return true;
}
