// The drum kits as embedded in the application: loading at both device
// rates, round robin, pans, the hi-hat choke and voice handling.

#include "sources/DrumKitBank.h"
#include <juce_audio_formats/juce_audio_formats.h>
#include "TonmarrBinaryData.h"
#include <gtest/gtest.h>
#include <cmath>
#include <set>

namespace
{
// Slots count from 0 but the resource names count from 1 with one fixed zero, so kit 1, instrument
// 0, slot 0 gives "rusty_kick_01_wav". The fixed zero holds for slots 0 to 8.
juce::String slotResource (int kit, int instrument, int slot)
{
    return juce::String (DrumKitBank::resourceName (kit, instrument).prefix) + "0" + juce::String (slot + 1) + "_wav";
}

// Returns null both for a name that is not embedded and for data that cannot be read as a WAV, so
// callers assert on the result before they use it.
std::unique_ptr<juce::AudioFormatReader> openResource (const juce::String& name)
{
    int size = 0;
    const char* data = TonmarrBinaryData::getNamedResource (name.toRawUTF8(), size);
    if (data == nullptr)
        return nullptr;

    juce::WavAudioFormat wav;
    // The stream refers to the embedded bytes without copying them, which works because they live
    // as long as the program. The reader owns the stream, and the true flag has the stream deleted
    // if no reader can be made.
    return std::unique_ptr<juce::AudioFormatReader> (
        wav.createReaderFor (new juce::MemoryInputStream (data, (size_t) size, false), true));
}

// Renders a bank into mono or stereo blocks and keeps what came out.
struct Render
{
    explicit Render (int channels, int samples) : buffer (channels, samples) { buffer.clear(); }

    // from is where the block lands in the buffer, so from + length must not exceed the buffer's
    // size. The voices live in the bank, so a second call that begins where the first ended
    // continues the same notes. The last block is cut short when length is no multiple of block.
    void run (DrumKitBank& bank, int from, int length, float level = 1.0f, float pan = 0.0f, int block = 64)
    {
        for (int done = 0; done < length; done += block)
        {
            const int n = std::min (block, length - done);
            bank.render (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), n, level, pan, from + done);
        }
    }

    float at (int channel, int i) const { return buffer.getSample (channel, i); }

    juce::AudioBuffer<float> buffer;
};

// Which slot of an instrument a lone trigger played, -1 when none matches.
int playedSlot (DrumKitBank& bank, int instrument)
{
    // One mono channel with gain and level 1 reproduces the stored sample exactly, which is why
    // the comparison below can use == on floats. The bank must have no voice sounding on entry, or
    // its output would be mixed in and no slot would match.
    Render r (1, 256);
    bank.trigger (instrument, 0, 1.0f, false);
    r.run (bank, 0, 256);
    // Stops the voice so that the next call starts from silence. The round robin counter is not
    // reset by this, so repeated calls step through the slots.
    bank.clearVoices();

    for (int slot = 0; slot < DrumKitBank::maxSlots; ++slot)
    {
        // Passes over unused slots, which are empty buffers, and keeps the comparison below within
        // the sample.
        const auto& s = bank.getSample (bank.getCurrentKit(), instrument, slot);
        if (s.getNumSamples() < 256)
            continue;

        bool same = true;
        for (int i = 0; i < 256 && same; ++i)
            same = r.at (0, i) == s.getSample (0, i);

        if (same)
            return slot;
    }

    return -1;
}

// One bank is shared by several tests to avoid loading it for each. Selecting kit 0 on every call
// also restarts the round robin, so a test's first hit of an instrument plays slot 0. Tests must
// leave no voice sounding for the next one.
DrumKitBank& bankAt48k()
{
    static DrumKitBank bank;
    static bool loaded = false;
    if (! loaded)
    {
        bank.load (48000.0);
        loaded = true;
    }
    bank.setCurrentKit (0);
    return bank;
}
}

TEST (DrumKitBankTest, TheSixtyTwoSamplesAreEmbeddedAsMonoWavsAtBothRates)
{
    std::set<juce::String> names;
    std::set<double> rates;

    // Kit 4 is left out because it borrows its samples from these four. The set folds repeated
    // names, so the count below is of distinct resources.
    for (int kit = 0; kit < 4; ++kit)
        for (int instrument = 0; instrument < DrumKitBank::numInstruments; ++instrument)
            for (int slot = 0; slot < DrumKitBank::resourceName (kit, instrument).slots; ++slot)
                names.insert (slotResource (kit, instrument, slot));

    EXPECT_EQ (names.size(), 62u);

    for (const auto& name : names)
    {
        auto reader = openResource (name);
        ASSERT_NE (reader, nullptr) << name;
        EXPECT_EQ (reader->numChannels, 1u) << name;
        EXPECT_EQ (reader->bitsPerSample, 24u) << name;
        EXPECT_GT (reader->lengthInSamples, 1000) << name;
        rates.insert (reader->sampleRate);
    }

    // Equality of the sets demands that both rates occur and that no third one does, so loading
    // has to resample some files at either device rate.
    EXPECT_EQ (rates, (std::set<double> { 44100.0, 48000.0 }));
}

class DrumKitBankLoadTest : public ::testing::TestWithParam<double> {};

TEST_P (DrumKitBankLoadTest, LoadsEveryKitResampledToTheDeviceRate)
{
    const double rate = GetParam();
    DrumKitBank bank;
    bank.load (rate);

    // The fade lasts 3 ms at the device rate: 144 samples at 48000, 132 at 44100 (from 132.3) and
    // 288 at 96000.
    EXPECT_EQ (bank.getFadeLength(), (int) std::lround (0.003 * rate));

    for (int kit = 0; kit < DrumKitBank::numKits; ++kit)
    {
        for (int instrument = 0; instrument < DrumKitBank::numInstruments; ++instrument)
        {
            const auto name = DrumKitBank::resourceName (kit, instrument);

            for (int slot = 0; slot < DrumKitBank::maxSlots; ++slot)
            {
                const auto& sample = bank.getSample (kit, instrument, slot);

                // A slot the instrument does not have is an empty buffer that can still be asked
                // for, not an error.
                if (slot >= name.slots)
                {
                    EXPECT_EQ (sample.getNumSamples(), 0);
                    continue;
                }

                auto reader = openResource (slotResource (kit, instrument, slot));
                ASSERT_NE (reader, nullptr);
                // The length is scaled by the ratio of the rates and rounded once at the end:
                // 10000 samples at 44100 become 10884 at 48000, from 10884.35.
                const auto expected = (int) std::lround (rate * (double) reader->lengthInSamples / reader->sampleRate);
                EXPECT_EQ (sample.getNumSamples(), expected) << kit << "/" << instrument << "/" << slot;
                // The lower bound shows that real audio was decoded and not just a buffer of the
                // right length; the upper one that resampling did not push the peak past full
                // scale.
                EXPECT_GT (sample.getMagnitude (0, 0, sample.getNumSamples()), 0.3f);
                EXPECT_LE (sample.getMagnitude (0, 0, sample.getNumSamples()), 1.0f);
            }

            const auto& high = bank.getSample (kit, DrumKitBank::highTom, 0);
            // The alternate is the high tom read in steps of 0.8409, so it is longer by the
            // inverse and rounded up: 1000 samples would give 1190, from 1189.2.
            EXPECT_EQ (bank.getAlternateLowTom (kit, 0).getNumSamples(),
                       (int) std::ceil (high.getNumSamples() / 0.8408964152537145));
            EXPECT_EQ (bank.getAlternateLowTom (kit, 2).getNumSamples(), 0);
        }

        // isKitComplete takes no kit and answers for the current one, so the kit is selected
        // first.
        bank.setCurrentKit (kit);
        EXPECT_TRUE (bank.isKitComplete()) << kit;
    }

    // The hard rock kit plays its own copies of the other kits' samples.
    const int borrowed[] = { 3, 0, 3, 0, 2, 0, 0, 0 };
    // borrowed is indexed by instrument and holds the kit the sample comes from: instrument 4
    // comes from kit 2. Slot 0 stands for the rest.
    for (int instrument = 0; instrument < DrumKitBank::numInstruments; ++instrument)
    {
        const auto& own = bank.getSample (4, instrument, 0);
        const auto& source = bank.getSample (borrowed[instrument], instrument, 0);
        // Has to stop the test on a mismatch, since the memcmp below reads own's length from both
        // buffers.
        ASSERT_EQ (own.getNumSamples(), source.getNumSamples());
        EXPECT_NE (own.getReadPointer (0), source.getReadPointer (0));
        EXPECT_EQ (std::memcmp (own.getReadPointer (0), source.getReadPointer (0),
                                sizeof (float) * (size_t) own.getNumSamples()), 0);
    }
}

TEST (DrumKitBankTest, BanksAtOneRateShareTheirSamplesAndAnotherRateHasItsOwn)
{
    // The metronome's bank and the jam drums' bank load the same kits at
    // every device start: decoded once for both.
    DrumKitBank first, second, other;
    first.load (48000.0);
    second.load (48000.0);
    other.load (44100.0);

    const auto& a = first.getSample (1, DrumKitBank::snare, 0);
    const auto& b = second.getSample (1, DrumKitBank::snare, 0);
    const auto& c = other.getSample (1, DrumKitBank::snare, 0);
    // Equal pointers prove that the two banks use one buffer; equal contents alone would also fit
    // two separate decodings.
    EXPECT_EQ (a.getReadPointer (0), b.getReadPointer (0));
    EXPECT_NE (a.getReadPointer (0), c.getReadPointer (0));
    EXPECT_NE (a.getNumSamples(), c.getNumSamples());

    // A bank moved to another rate keeps the others' samples as they were.
    const auto length = a.getNumSamples();
    // The length was taken beforehand because a refers to the kits this call replaces. From here
    // on the samples are asked for anew.
    first.load (44100.0);
    EXPECT_EQ (first.getSample (1, DrumKitBank::snare, 0).getNumSamples(), c.getNumSamples());
    EXPECT_EQ (second.getSample (1, DrumKitBank::snare, 0).getNumSamples(), length);
    EXPECT_GT (second.getSample (1, DrumKitBank::snare, 0).getMagnitude (0, 0, length), 0.3f);
}

TEST (DrumKitBankTest, ABankMovingToAnotherRatePlaysNothingUntilItsNewKitsAreMade)
{
    DrumKitBank bank;
    bank.load (48000.0);
    ASSERT_FALSE (bank.isLoading());

    // The kits at the new rate are made on a thread of their own: the old
    // rate's are gone at once, and a hit while they are made sounds nothing.
    bank.startLoading (88200.0);
    // The thread may already have finished, so the rate can be the new one by now. What is certain
    // is that it is no longer the old one.
    EXPECT_NE (bank.getLoadedRate(), 48000.0);
    bank.trigger (DrumKitBank::kick, 0, 1.0f, false);

    // Still loading after the trigger means the trigger fell within the loading, so it must have
    // started no voice. If loading has finished, the hit may have sounded and nothing can be
    // claimed.
    if (bank.isLoading())
        EXPECT_EQ (bank.getActiveVoiceCount(), 0);

    bank.waitUntilLoaded();
    EXPECT_EQ (bank.getLoadedRate(), 88200.0);
    // The earlier hit may have started a voice if loading was quick; without this the count below
    // could be 2.
    bank.clearVoices();
    bank.trigger (DrumKitBank::kick, 0, 1.0f, false);
    EXPECT_EQ (bank.getActiveVoiceCount(), 1);

    DrumKitBank reference;
    reference.load (48000.0);
    const auto oldLength = reference.getSample (0, DrumKitBank::kick, 0).getNumSamples();
    // Both lengths are rounded to whole samples, so they match the ratio of the rates only to
    // within a sample.
    EXPECT_NEAR (bank.getSample (0, DrumKitBank::kick, 0).getNumSamples(), oldLength * 88200.0 / 48000.0, 1.0);
}

// Test names may not contain a dot, so the rate is cast to int before it becomes text, as in
// "48000Hz".
INSTANTIATE_TEST_SUITE_P (Rates, DrumKitBankLoadTest, ::testing::Values (48000.0, 44100.0, 96000.0),
                          [] (const auto& info) { return std::to_string ((int) info.param) + "Hz"; });

TEST (DrumKitBankTest, ResourceNamesOutsideTheTableAreEmpty)
{
    EXPECT_STREQ (DrumKitBank::resourceName (1, 0).prefix, "rusty_kick_");
    EXPECT_EQ (DrumKitBank::resourceName (2, 0).slots, 1);
    EXPECT_STREQ (DrumKitBank::resourceName (4, 4).prefix, "xact1_crash_");
    // Indices just past the last kit or instrument, and a negative kit, report zero slots, so a
    // loop over the slots simply does nothing.
    EXPECT_EQ (DrumKitBank::resourceName (5, 0).slots, 0);
    EXPECT_EQ (DrumKitBank::resourceName (0, 8).slots, 0);
    EXPECT_EQ (DrumKitBank::resourceName (-1, 0).slots, 0);

    // Nothing sounds before loading, or for an instrument that does not exist.
    DrumKitBank empty;
    empty.trigger (DrumKitBank::kick, 0, 1.0f, false);
    empty.trigger (9, 0, 1.0f, false);
    EXPECT_EQ (empty.getActiveVoiceCount(), 0);
    EXPECT_FALSE (empty.isKitComplete());
}

TEST (DrumKitBankTest, RoundRobinCyclesTheSlotsOfTheCurrentKit)
{
    auto& bank = bankAt48k();

    std::vector<int> snare;
    for (int i = 0; i < 5; ++i)
        snare.push_back (playedSlot (bank, DrumKitBank::snare));
    // The snare has three slots, so the fourth hit wraps to slot 0.
    EXPECT_EQ (snare, (std::vector<int> { 0, 1, 2, 0, 1 }));

    std::vector<int> crash;
    for (int i = 0; i < 3; ++i)
        crash.push_back (playedSlot (bank, DrumKitBank::crash));
    // The crash starts at slot 0 after five snare hits, so each of the two keeps a counter of its
    // own.
    EXPECT_EQ (crash, (std::vector<int> { 0, 1, 0 }));

    bank.setCurrentKit (2);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (playedSlot (bank, DrumKitBank::kick), 0);

    // A kit change restarts the counters.
    bank.setCurrentKit (0);
    // The five snare hits above would make slot 2 next; slot 0 shows that the counter was
    // restarted.
    EXPECT_EQ (playedSlot (bank, DrumKitBank::snare), 0);
}

TEST (DrumKitBankTest, PansPerInstrumentAddToTheOwnersPan)
{
    auto& bank = bankAt48k();
    const float quarterPi = juce::MathConstants<float>::pi / 4.0f;

    struct Case { int instrument; float ownerPan; float expectedPan; };
    // The two pans are added and limited to -1..1: the ride's 0.35 with an owner's 0.8 gives 1.15,
    // held at 1, while the crash's -0.4 with -0.5 gives -0.9.
    for (auto c : { Case { DrumKitBank::kick, 0.0f, 0.0f }, Case { DrumKitBank::closedHiHat, 0.0f, -0.3f },
                    Case { DrumKitBank::ride, 0.0f, 0.35f }, Case { DrumKitBank::crash, 0.0f, -0.4f },
                    Case { DrumKitBank::openHiHat, 0.0f, -0.3f }, Case { DrumKitBank::highTom, 0.0f, -0.15f },
                    Case { DrumKitBank::floorTom, 0.0f, 0.3f }, Case { DrumKitBank::ride, 0.8f, 1.0f },
                    Case { DrumKitBank::crash, -0.5f, -0.9f } })
    {
        // The third channel is not panned and serves as the reference. Left and right are compared
        // with the same hit, so it does not matter which slot the round robin picked.
        Render r (3, 512);
        bank.trigger (c.instrument, 0, 0.5f, false);
        r.run (bank, 0, 512, 0.8f, c.ownerPan);
        bank.clearVoices();

        // Constant power pan: -1 maps to angle 0 (left only), 0 to a quarter of pi (0.7071 on both
        // sides) and 1 to half of pi (right only).
        const float angle = (c.expectedPan + 1.0f) * quarterPi;
        const int i = 300;
        const float mono = r.at (2, i) / 0.7071f;     // a third channel gets 0.7071
        // With silence at this sample any pan would pass, so the test stops here instead.
        ASSERT_NE (mono, 0.0f);
        EXPECT_NEAR (r.at (0, i), mono * std::cos (angle), 1.0e-5f) << c.instrument << " pan " << c.ownerPan;
        EXPECT_NEAR (r.at (1, i), mono * std::sin (angle), 1.0e-5f) << c.instrument << " pan " << c.ownerPan;
    }

    // One output channel: no pan, full level.
    bank.setCurrentKit (0);
    Render mono (1, 256);
    bank.trigger (DrumKitBank::ride, 0, 0.5f, false);
    mono.run (bank, 0, 256, 0.8f, 1.0f);
    bank.clearVoices();
    const auto& ride = bank.getSample (0, DrumKitBank::ride, 0);
    // The trigger's gain 0.5 times the level 0.8 is 0.4, and the owner's pan of 1 has no effect.
    for (int i = 0; i < 256; ++i)
        ASSERT_FLOAT_EQ (mono.at (0, i), 0.4f * ride.getSample (0, i));
}

TEST (DrumKitBankTest, ClosedHiHatChokesTheOpenHiHat)
{
    auto& bank = bankAt48k();
    const auto& open = bank.getSample (0, DrumKitBank::openHiHat, 0);
    const auto& closed = bank.getSample (0, DrumKitBank::closedHiHat, 0);
    const int fade = bank.getFadeLength();
    ASSERT_EQ (fade, 144);

    Render r (1, 1024);
    bank.trigger (DrumKitBank::openHiHat, 0, 1.0f, false);
    r.run (bank, 0, 64);

    // 100 samples into the open hi-hat; a second closed hi-hat later does not
    // move the choke point.
    bank.trigger (DrumKitBank::closedHiHat, 36, 1.0f, false);
    r.run (bank, 64, 64);
    bank.trigger (DrumKitBank::closedHiHat, 22, 1.0f, false);   // at sample 150
    r.run (bank, 128, 1024 - 128);

    // The second closed hit takes the next slot of the round robin.
    const auto& closed2 = bank.getSample (0, DrumKitBank::closedHiHat, 1);

    for (int i = 0; i < 1024; ++i)
    {
        float expectedOpen = open.getSample (0, i);
        // The fade is linear from the choke point: gain 1 at sample 100, 0.5 at 172 and 0 from 244
        // on. A fade begun again at 150 would leave the open hi-hat louder than this.
        if (i >= 100)
            expectedOpen *= juce::jmax (0.0f, 1.0f - (float) (i - 100) / (float) fade);

        float expected = expectedOpen;
        // The closed hits are summed at full gain, as the second does not choke the first.
        if (i >= 100) expected += closed.getSample (0, i - 100);
        if (i >= 150) expected += closed2.getSample (0, i - 150);

        ASSERT_NEAR (r.at (0, i), expected, 1.0e-5f) << "sample " << i;
    }

    bank.clearVoices();
}

TEST (DrumKitBankTest, TriggerOffsetLeavesTheEarlierSamplesUntouched)
{
    auto& bank = bankAt48k();
    const auto& kick = bank.getSample (0, DrumKitBank::kick, 0);

    // Filled with a constant instead of zeros, so the test also shows that render adds to the
    // buffer and does not overwrite it.
    juce::AudioBuffer<float> buffer (2, 64);
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (c), 0.25f, 64);

    bank.trigger (DrumKitBank::kick, 40, 1.0f, false);
    bank.render (buffer.getArrayOfWritePointers(), 2, 64, 1.0f, 0.0f, 0);

    for (int i = 0; i < 40; ++i)
        ASSERT_EQ (buffer.getSample (0, i), 0.25f) << i;

    // With two channels a centred kick reaches each side at cos (pi / 4), about 0.7071, unlike the
    // full level of a single channel.
    const float centre = std::cos (juce::MathConstants<float>::pi / 4.0f);
    for (int i = 40; i < 64; ++i)
        ASSERT_NEAR (buffer.getSample (0, i), 0.25f + centre * kick.getSample (0, i - 40), 1.0e-6f) << i;

    // A start index shifts the range the voices are written into.
    juce::AudioBuffer<float> later (1, 128);
    later.clear();
    bank.clearVoices();
    // Makes the second kick play slot 0 again, since kick refers to that slot.
    bank.setCurrentKit (0);
    bank.trigger (DrumKitBank::kick, 10, 1.0f, false);
    bank.render (later.getArrayOfWritePointers(), 1, 64, 1.0f, 0.0f, 64);
    // The start index 64 and the trigger offset 10 add up, so the first sample of the kick falls
    // on 74 and its second on 75.
    for (int i = 0; i < 74; ++i)
        ASSERT_EQ (later.getSample (0, i), 0.0f) << i;
    EXPECT_FLOAT_EQ (later.getSample (0, 75), kick.getSample (0, 1));
    bank.clearVoices();
}

TEST (DrumKitBankTest, VoicesEndWithTheirSampleAndAreStolenInTurn)
{
    DrumKitBank& bank = bankAt48k();
    const auto& kick = bank.getSample (0, DrumKitBank::kick, 0);
    const int length = kick.getNumSamples();

    // Two further triggers with gain 0 take over voices 0 (gain 1) and then 1 (gain 2).
    for (int steals = 0; steals <= 2; ++steals)
    {
        DrumKitBank fresh;
        fresh.load (48000.0);
        fresh.setCurrentKit (2);    // one kick sample: every trigger plays the same one

        // Gains of 1, 2, 3 and so on give each voice its own share of the sum, so the total tells
        // which voices were taken over.
        for (int v = 0; v < DrumKitBank::maxVoices; ++v)
            fresh.trigger (DrumKitBank::kick, 0, (float) (v + 1), false);
        for (int s = 0; s < steals; ++s)
            fresh.trigger (DrumKitBank::kick, 0, 0.0f, false);

        EXPECT_EQ (fresh.getActiveVoiceCount(), DrumKitBank::maxVoices);

        Render r (1, 64);
        r.run (fresh, 0, 64);
        const auto& sample = fresh.getSample (2, DrumKitBank::kick, 0);
        // The gains 1 to 48 add up to 1176. Losing voice 0 leaves 1175, and losing voice 1 as well
        // leaves 1173.
        const float expectedSum = steals == 0 ? 1176.0f : steals == 1 ? 1175.0f : 1173.0f;
        EXPECT_NEAR (r.at (0, 32), expectedSum * sample.getSample (0, 32), 1.0e-3f) << steals << " steals";
    }

    bank.trigger (DrumKitBank::kick, 0, 1.0f, false);
    Render r (1, length + 64);
    // Stops one sample short of the end, so the voice must still count as active. The next block
    // plays that last sample and frees the voice partway through.
    r.run (bank, 0, length - 1);
    EXPECT_EQ (bank.getActiveVoiceCount(), 1);
    r.run (bank, length - 1, 64);
    EXPECT_EQ (bank.getActiveVoiceCount(), 0);
}

TEST (DrumKitBankTest, AlternateTomIsTheHighTomThreeSemitonesLower)
{
    auto& bank = bankAt48k();
    const auto& low = bank.getAlternateLowTom (0, 0);
    const auto& high = bank.getSample (0, DrumKitBank::highTom, 0);
    ASSERT_GT (low.getNumSamples(), high.getNumSamples());

    Render r (1, 512);
    // The last argument asks for the alternate tom in place of the high tom's own sample.
    bank.trigger (DrumKitBank::highTom, 0, 1.0f, true);
    r.run (bank, 0, 512);
    bank.clearVoices();

    for (int i = 0; i < 512; ++i)
        ASSERT_EQ (r.at (0, i), low.getSample (0, i));

    // The step is 2 to the power of -3/12. Output sample 250 reads position 210.22, so it lies
    // 0.22 of the way from the high tom's sample 210 to 211.
    const double step = 0.8408964152537145;
    const int j = 250;
    const int i0 = (int) (j * step);
    const float frac = (float) (j * step - i0);
    EXPECT_FLOAT_EQ (low.getSample (0, j), high.getSample (0, i0) + (high.getSample (0, i0 + 1) - high.getSample (0, i0)) * frac);

    // Only the high tom has an alternate.
    bank.trigger (DrumKitBank::floorTom, 0, 1.0f, true);
    Render floor (1, 256);
    floor.run (bank, 0, 256);
    bank.clearVoices();
    EXPECT_EQ (floor.at (0, 100), bank.getSample (0, DrumKitBank::floorTom, 0).getSample (0, 100));
}
