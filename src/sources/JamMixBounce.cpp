#include "sources/JamMixBounce.h"
#include "app/Diagnostics.h"
#include "audio/Transport.h"
#include "sources/JamLoopFile.h"
#include "sources/LevelDb.h"
#include "sources/RiffRecorder.h"
#include "sources/TakeFile.h"
#include <cmath>

namespace
{
    constexpr float peakTarget = 0.98f;
    constexpr int blocksBetweenHeartbeats = 2048;
}

bool JamMixBounce::bounce (const RiffRecorder& engine, double bpm, int numerator, int denominator,
                           juce::AudioBuffer<float>& mix)
{
    const double rate = engine.sampleRate.load();

    if (engine.isBusyState() || engine.dubPending.load() || engine.capacity.load() <= 0 || ! (rate > 0.0))
        return false;

    Transport transport;
    transport.prepare (rate);
    transport.setBpm (bpm);
    transport.setTimeSignature (numerator, denominator);

    auto player = std::make_unique<RiffRecorder>();
    player->prepare (rate, blockSize, 2);

    if (player->capacity.load() != engine.capacity.load() || player->isUnavailable())
        return false;

    player->bpm = transport.getBpm();
    player->quarterBeatsPerBar = transport.getQuarterNotesPerBar();
    player->numerator = transport.getNumerator();
    player->denominator = transport.getDenominator();
    player->fills = engine.fills.load();
    // Before the lengths: a LOOPER part loops on its recorded length.
    player->looperMode = engine.looperMode.load();

    const bool looper = engine.looperMode.load();
    bool takesPart[2] = { false, false };

    for (int p = 0; p < (engine.hasTwoParts() ? 2 : 1); ++p)
    {
        const auto& source = engine.parts[(size_t) p];
        auto& target = player->parts[(size_t) p];
        const int recorded = juce::jmin (source.recordedLength.load(), engine.capacity.load());
        const bool hasAudio = recorded > 0 && source.left != nullptr;

        target.bars = juce::jlimit (1, RiffRecorder::maxBars, source.bars.load());

        if (hasAudio)
        {
            const float* right = engine.partRight (p);
            std::copy (source.left.get(), source.left.get() + recorded, target.left.get());
            std::copy (right, right + recorded, target.right.get());
            target.recordedLength = recorded;
            player->updateLoopLength (p);
        }

        target.style = source.style.load();

        if (engine.drumBeats[(size_t) p] != nullptr
            && player->setPartBeat (p, engine.drumBeats[(size_t) p]->json).isNotEmpty())
            return false;

        player->drumsOn[(size_t) p] = engine.drumsOn[(size_t) p].load();
        takesPart[p] = hasAudio || (! looper && engine.drumsOn[(size_t) p].load());
    }

    if (! takesPart[0] && ! takesPart[1])
        return false;

    player->setTwoParts (takesPart[1]);
    player->setPartArmed (1, false);
    const int kit = juce::jlimit (0, 6, engine.drumKit.load());
    player->setDrumKit (kit == 4 ? 5 : kit);
    player->setLoopLevelDb (engine.getLoopLevelDb());
    player->setDrumLevelDb (engine.getDrumLevelDb());
    player->setPlayMode (takesPart[0] && takesPart[1] ? 2 : takesPart[1] ? 1 : 0);
    player->setLooping (true);

    if (! player->play())
        return false;

    juce::int64 total = 0;

    for (int p = 0; p < 2; ++p)
        if (takesPart[p])
            total += juce::jmax (1, player->parts[(size_t) p].loopLength.load() > 0
                                        ? player->parts[(size_t) p].loopLength.load()
                                        : player->barsToSamples (player->parts[(size_t) p].bars.load()));

    mix.setSize (2, (int) total, false, true, false);
    mix.clear();

    for (int from = 0, blocks = 0; from < (int) total; from += blockSize, ++blocks)
    {
        if (blocks % blocksBetweenHeartbeats == 0)
            Diagnostics::heartbeat();

        const int n = juce::jmin (blockSize, (int) total - from);
        float* channels[2] = { mix.getWritePointer (0, from), mix.getWritePointer (1, from) };
        player->render (channels, 2, n, &transport);
        transport.advance (n);
    }

    const float peak = juce::jmax (mix.getMagnitude (0, 0, mix.getNumSamples()), mix.getMagnitude (1, 0, mix.getNumSamples()));

    if (std::isfinite (peak) && peak > 1.0f)
        mix.applyGain (peakTarget / peak);

    return true;
}

bool JamMixBounce::exportMix (const RiffRecorder& engine, const juce::File& file, double bpm, int numerator,
                              int denominator)
{
    juce::AudioBuffer<float> mix;

    if (! bounce (engine, bpm, numerator, denominator, mix))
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
