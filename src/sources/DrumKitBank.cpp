/*
 * Plays drum hits from WAV files embedded in the program. A detached thread decodes and resamples
 * the kits for one sample rate, and banks at that rate share the result. Until it is ready,
 * playing() returns an empty set and triggers start nothing. trigger() assigns a voice and an
 * offset into the coming block, and render() mixes the voices and moves them on. Voices hold bare
 * pointers into the shared kits, so they must be reset before a bank lets its kits go.
 */
#include "sources/DrumKitBank.h"
#include <juce_audio_formats/juce_audio_formats.h>
#include "TonmarrBinaryData.h"
#include <cmath>
#include <mutex>
#include <thread>

namespace
{
// Three semitones down: the alternate low tom plays the high tom slower.
constexpr double lowTomStep = 0.8408964152537145;

// Indexed by instrument; each value is the kit to borrow from and must stay within 0 to 3, the
// rows of the table in resourceName(). Entry 4 is 2, so that instrument comes from the xact1 row.
constexpr int kitOfRockHybrid[DrumKitBank::numInstruments] = { 3, 0, 3, 0, 2, 0, 0, 0 };

const juce::AudioBuffer<float>& emptyBuffer()
{
    static const juce::AudioBuffer<float> empty (1, 0);
    return empty;
}

// Reads an embedded WAV and resamples it linearly to the device rate, mixing
// its channels down. Empty when the resource is missing or unreadable.
juce::AudioBuffer<float> loadResource (const juce::String& name, double deviceRate)
{
    juce::AudioBuffer<float> result (1, 0);
    int size = 0;
    const char* data = TonmarrBinaryData::getNamedResource (name.toRawUTF8(), size);

    if (data == nullptr || size <= 0)
        return result;

    juce::WavAudioFormat wav;
    // The stream reads the embedded bytes in place (false means no copy). createReaderFor takes
    // over the stream, and true makes it delete the stream if no reader can be made.
    std::unique_ptr<juce::AudioFormatReader> reader (
        wav.createReaderFor (new juce::MemoryInputStream (data, (size_t) size, false), true));

    if (reader == nullptr || reader->lengthInSamples < 1 || reader->numChannels < 1
        || reader->sampleRate <= 0 || reader->lengthInSamples > std::numeric_limits<int>::max())
        return result;

    const int n = (int) reader->lengthInSamples;
    const int channels = (int) reader->numChannels;
    juce::AudioBuffer<float> file (channels, n);

    if (! reader->read (&file, 0, n, 0, true, true))
        return result;

    const double fileRate = reader->sampleRate;
    // One second at 44100 becomes 48000 samples on a 48000 Hz device; even the shortest file keeps
    // one sample.
    const int length = juce::jmax (1, (int) std::lround (deviceRate * n / fileRate));
    result.setSize (1, length);
    auto* out = result.getWritePointer (0);

    for (int j = 0; j < length; ++j)
    {
        // At 44100 to 48000, output sample 1 reads position 0.91875, a blend of input samples 0
        // and 1. Near the end both indices are held at n - 1, so the last sample is repeated
        // instead of reading past the buffer.
        const double position = j * fileRate / deviceRate;
        const int i0 = juce::jmin ((int) position, n - 1);
        const int i1 = juce::jmin (i0 + 1, n - 1);
        const auto frac = (float) (position - std::trunc (position));
        float sum = 0.0f;

        for (int c = 0; c < channels; ++c)
        {
            const auto* in = file.getReadPointer (c);
            sum += in[i0] + (in[i1] - in[i0]) * frac;
        }

        out[j] = sum / (float) channels;
    }

    return result;
}
}

DrumKitBank::DrumKitBank()
{
    initVoices();
}

DrumKitBank::ResourceName DrumKitBank::resourceName (int kit, int instrument)
{
    if (kit < 0 || kit >= numKits || instrument < 0 || instrument >= numInstruments)
        return {};

    // The hard rock kit borrows each instrument from another kit.
    if (kit == 4)
        kit = kitOfRockHybrid[instrument];

    // Rows are kits 0 to 3, columns are instruments, and the number is how many takes exist. {
    // "kick_", 3 } stands for kick_01_wav to kick_03_wav.
    static const ResourceName table[4][numInstruments] = {
        { { "kick_", 3 }, { "snare_", 3 }, { "cymbal_candidate_", 2 }, { "rusty_ride_", 3 },
          { "rusty_crash_", 2 }, { "rusty_openhat_", 2 }, { "rusty_tomhigh_", 2 }, { "rusty_tomfloor_", 2 } },
        { { "rusty_kick_", 3 }, { "rusty_snare_", 3 }, { "rusty_hat_", 3 }, { "rusty_ride_", 3 },
          { "rusty_crash_", 2 }, { "rusty_openhat_", 2 }, { "rusty_tomhigh_", 2 }, { "rusty_tomfloor_", 2 } },
        { { "xact1_kick_", 1 }, { "xact1_snare_", 3 }, { "xact1_hat_", 3 }, { "xact1_ride_", 2 },
          { "xact1_crash_", 2 }, { "xact1_openhat_", 2 }, { "xact1_tomhigh_", 2 }, { "xact1_tomfloor_", 2 } },
        { { "xact3_kick_", 1 }, { "xact3_snare_", 3 }, { "xact3_hat_", 3 }, { "xact3_ride_", 2 },
          { "xact3_crash_", 2 }, { "xact3_openhat_", 2 }, { "xact3_tomhigh_", 2 }, { "xact3_tomfloor_", 2 } },
    };

    return table[kit][instrument];
}

float DrumKitBank::instrumentPan (int instrument)
{
    switch (instrument)
    {
        case closedHiHat:
        case openHiHat:     return -0.3f;
        case ride:          return 0.35f;
        case crash:         return -0.4f;
        case highTom:       return -0.15f;
        case floorTom:      return 0.3f;
        default:            return 0.0f;
    }
}

float DrumKitBank::channelGain (int channel, int numChannels, float pan)
{
    if (numChannels <= 1)
        return 1.0f;

    // Constant-power panning: -1 gives angle 0, all left; 0 gives about 0.707 on both sides, whose
    // squares add up to 1. The pan must lie within -1 to 1, or one of the gains turns negative.
    // Channels after the second ignore it.
    const float angle = (pan + 1.0f) * juce::MathConstants<float>::pi / 4.0f;
    return channel == 0 ? std::cos (angle) : channel == 1 ? std::sin (angle) : 0.7071f;
}

void DrumKitBank::startLoading (double sampleRate)
{
    // Three milliseconds, 144 samples at 48000 Hz. The minimum of 1 matters because render()
    // divides by it.
    fadeLength = juce::jmax (1, (int) std::lround (0.003 * sampleRate));

    // The voices play the old kits: they go first. The old kits go before
    // the new ones are looked up, so a bank moving to another rate lets the
    // old rate's go when it was the last to hold them.
    initVoices();
    roundRobin.fill (0);

    // A restart at the same rate keeps the kits and decodes nothing.
    if (kits == nullptr || kits->sampleRate != sampleRate)
    {
        kits.reset();
        kits = kitsAt (sampleRate);
    }
}

void DrumKitBank::load (double sampleRate)
{
    startLoading (sampleRate);
    waitUntilLoaded();
}

void DrumKitBank::waitUntilLoaded() const
{
    if (kits != nullptr)
        kits->done.wait();
}

bool DrumKitBank::isLoading() const noexcept
{
    // The acquire load pairs with the release store in the loader thread: whoever sees ready as
    // true also sees the finished samples pointer.
    return kits != nullptr && ! kits->ready.load (std::memory_order_acquire);
}

double DrumKitBank::getLoadedRate() const noexcept
{
    return kits != nullptr && kits->ready.load (std::memory_order_acquire) ? kits->sampleRate : 0.0;
}

const DrumKitBank::Samples DrumKitBank::noSamples;

const DrumKitBank::Samples& DrumKitBank::playing() const noexcept
{
    if (kits != nullptr && kits->ready.load (std::memory_order_acquire))
        return *kits->samples;

    return noSamples;
}

// The caller has to keep the returned handle, since kitsAt() itself holds just a weak reference.
// While it is held, startLoading() at the same rate picks up these kits instead of decoding again.
std::shared_ptr<const void> DrumKitBank::loadAhead (double sampleRate)
{
    return kitsAt (sampleRate);
}

std::shared_ptr<DrumKitBank::Kits> DrumKitBank::kitsAt (double sampleRate)
{
    // Decoding and resampling every kit takes tens of milliseconds: done
    // once for all banks at the rate, on a thread that never holds up a
    // device start.
    static std::mutex lock;
    // Remembers the latest rate alone. If one bank holds kits at 44100 and another asks for 48000,
    // the first keeps its own, but a later request for 44100 decodes afresh.
    static std::weak_ptr<Kits> shared;
    const std::lock_guard<std::mutex> sl (lock);

    if (auto existing = shared.lock(); existing != nullptr && existing->sampleRate == sampleRate)
        return existing;

    auto made = std::make_shared<Kits> (sampleRate);
    shared = made;

    // The thread captures its own shared pointer, so the kits outlive a bank that is destroyed
    // during loading.
    std::thread ([made]
    {
        made->samples = makeSamples (made->sampleRate);
        // The samples must be in place before ready is set, and the signal comes last so that a
        // woken waiter finds ready already true.
        made->ready.store (true, std::memory_order_release);
        made->done.signal();
    }).detach();

    return made;
}

std::shared_ptr<const DrumKitBank::Samples> DrumKitBank::makeSamples (double sampleRate)
{
    auto made = std::make_shared<Samples>();
    made->sampleRate = sampleRate;

    for (int kit = 0; kit < numKits; ++kit)
    {
        for (int instrument = 0; instrument < numInstruments; ++instrument)
        {
            const auto name = resourceName (kit, instrument);

            for (int slot = 0; slot < maxSlots; ++slot)
            {
                auto& target = made->kits[(size_t) kit][(size_t) instrument][(size_t) slot];
                target.setSize (1, 0);

                // Slots count from 0 but resource names from 01, so slot 2 of "snare_" loads
                // snare_03_wav. Slots beyond the instrument's takes stay empty.
                if (slot < name.slots && sampleRate > 0)
                    target = loadResource (juce::String (name.prefix) + "0" + juce::String (slot + 1) + "_wav",
                                           sampleRate);
            }
        }

        for (int slot = 0; slot < maxSlots; ++slot)
        {
            const auto& high = made->kits[(size_t) kit][highTom][(size_t) slot];
            auto& low = made->alternateLowToms[(size_t) kit][(size_t) slot];
            const int m = high.getNumSamples();

            if (m <= 0)
            {
                low.setSize (1, 0);
                continue;
            }

            // Slower playback needs more samples: 1000 become 1190. The last read position is then
            // about 999.8, past the final index 999, which is why the indices are clamped below.
            const int length = (int) std::ceil (m / lowTomStep);
            low.setSize (1, length);
            const auto* in = high.getReadPointer (0);
            auto* out = low.getWritePointer (0);

            for (int j = 0; j < length; ++j)
            {
                const double position = j * lowTomStep;
                const int i0 = juce::jmin ((int) position, m - 1);
                const int i1 = juce::jmin (i0 + 1, m - 1);
                const auto frac = (float) (position - std::trunc (position));
                out[j] = in[i0] + (in[i1] - in[i0]) * frac;
            }
        }
    }

    return made;
}

void DrumKitBank::initVoices()
{
    for (auto& v : voices)
        v = Voice();
}

// A null sample marks a voice as free, so this silences it at once, without a fade.
void DrumKitBank::clearVoices()
{
    for (auto& v : voices)
        v.sample = nullptr;
}

void DrumKitBank::setCurrentKit (int kit)
{
    clearVoices();
    roundRobin.fill (0);
    currentKit = juce::jlimit (0, numKits - 1, kit);
}

int DrumKitBank::getActiveVoiceCount() const
{
    int count = 0;
    for (const auto& v : voices)
        count += v.sample != nullptr ? 1 : 0;
    return count;
}

// The reference points into the shared kits and is good only as long as they are held. Bad indices
// and kits still loading both give an empty buffer.
const juce::AudioBuffer<float>& DrumKitBank::getSample (int kit, int instrument, int slot) const
{
    if (kit < 0 || kit >= numKits || instrument < 0 || instrument >= numInstruments || slot < 0 || slot >= maxSlots)
        return emptyBuffer();

    return playing().kits[(size_t) kit][(size_t) instrument][(size_t) slot];
}

const juce::AudioBuffer<float>& DrumKitBank::getAlternateLowTom (int kit, int slot) const
{
    if (kit < 0 || kit >= numKits || slot < 0 || slot >= maxSlots)
        return emptyBuffer();

    return playing().alternateLowToms[(size_t) kit][(size_t) slot];
}

// Also false while the kits are still loading, because every sample then reads as empty.
bool DrumKitBank::isKitComplete() const
{
    for (int instrument = 0; instrument < numInstruments; ++instrument)
    {
        const auto name = resourceName (currentKit, instrument);

        for (int slot = 0; slot < name.slots; ++slot)
            if (getSample (currentKit, instrument, slot).getNumSamples() == 0)
                return false;
    }

    return true;
}

void DrumKitBank::trigger (int instrument, int sampleOffset, float gain, bool alternateTom)
{
    if (instrument < 0 || instrument >= numInstruments)
        return;

    const int count = resourceName (currentKit, instrument).slots;
    // Successive hits rotate through the takes: with three slots 0, 1, 2, 0. The counter moves on
    // even if no sample is available, and high tom and alternate low tom share it.
    const int slot = (int) (roundRobin[(size_t) instrument] % (uint32_t) juce::jmax (count, 1));
    ++roundRobin[(size_t) instrument];

    const auto& kit = playing();
    const auto& sample = (alternateTom && instrument == highTom)
                           ? kit.alternateLowToms[(size_t) currentKit][(size_t) slot]
                           : kit.kits[(size_t) currentKit][(size_t) instrument][(size_t) slot];

    if (sample.getNumSamples() == 0)
        return;

    if (instrument == closedHiHat)
    {
        for (auto& v : voices)
        {
            if (v.sample == nullptr || v.instrument != openHiHat)
                continue;

            // The choke point is counted in the open hi-hat's own samples: a voice at 1000 with
            // the closed hit at offset 200 is cut at 1200. A negative result means the closed hit
            // comes before the open one starts, so that voice rings on. Of several chokes the
            // earliest wins.
            const int chokeAt = sampleOffset + v.position;

            if (chokeAt >= 0 && (v.chokeEnd < 0 || chokeAt < v.chokeEnd))
                v.chokeEnd = chokeAt;
        }
    }

    Voice* voice = nullptr;

    for (auto& v : voices)
    {
        if (v.sample == nullptr)
        {
            voice = &v;
            break;
        }
    }

    // With all voices busy, a running counter picks the one to replace, so steals go round the
    // voices in turn. The replaced sound stops without a fade.
    if (voice == nullptr)
        voice = &voices[(size_t) (stealCounter++ % (uint32_t) maxVoices)];

    voice->sample = &sample;
    // A negative position is the wait before the sound starts: offset 100 gives -100, and render()
    // leaves 100 samples untouched first.
    voice->position = -sampleOffset;
    voice->gain = gain;
    voice->pan = instrumentPan (instrument);
    voice->instrument = instrument;
    voice->chokeEnd = -1;
}

// Adds to what the channels already hold and does not clear them.
void DrumKitBank::render (float* const* channels, int numChannels, int numSamples, float level, float pan, int startIndex)
{
    if (numSamples <= 0)
        return;

    for (auto& v : voices)
    {
        if (v.sample == nullptr)
            continue;

        const int d = v.position;
        const int length = v.sample->getNumSamples();
        // A choke at 1200 with a fade of 144 ends the voice at 1344, or at the sample's own end if
        // that comes first.
        const int end = v.chokeEnd >= 0 ? juce::jmin (v.chokeEnd + fadeLength, length) : length;
        const int from = juce::jmax (d, 0);
        // With d = -100 and a block of 512, 412 samples are left to fill. An offset beyond the
        // block makes this negative: nothing is mixed, and the wait just shortens by numSamples.
        const int available = d < 0 ? numSamples + d : numSamples;
        const int count = juce::jmin (end - from, available);

        if (count > 0 && channels != nullptr && numChannels > 0)
        {
            const auto* in = v.sample->getReadPointer (0) + from;
            // Samples up to the choke point play at full gain, the rest fade. If an earlier block
            // already passed that point, the difference is negative and the clamp gives 0, so the
            // whole block fades.
            const int plain = v.chokeEnd < 0 ? count : juce::jlimit (0, count, v.chokeEnd - from);
            const int destination = startIndex + (d < 0 ? -d : 0);
            const float voicePan = juce::jlimit (-1.0f, 1.0f, pan + v.pan);

            for (int c = 0; c < numChannels; ++c)
            {
                float* out = channels[c];
                if (out == nullptr)
                    continue;

                const float g = level * v.gain * channelGain (c, numChannels, voicePan);
                out += destination;

                for (int j = 0; j < plain; ++j)
                    out[j] += g * in[j];

                // The fade follows the sample position, not the block, so it runs on smoothly
                // across block borders: factor 1 at the choke point, 1/144 on the last of 144
                // samples.
                for (int j = plain; j < count; ++j)
                    out[j] += g * in[j] * (1.0f - (float) (from + j - v.chokeEnd) / (float) fadeLength);
            }
        }

        // Voices advance even when there is no output to write to, so they still end on time and
        // become free.
        v.position += numSamples;

        if (v.position >= end)
            v.sample = nullptr;
    }
}
