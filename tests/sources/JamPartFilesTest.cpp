// The jam looper's part files: loops imported from the formats a player
// drops, a saved jam's parts loaded at once, parts written as WAV files; a
// failed load leaves the playing parts as they were.

#include "app/Diagnostics.h"
#include "audio/ExtraAudioFormats.h"
#include "sources/RiffRecorder.h"
#include "sources/SourcesTestAudio.h"
#include "support/EncodedAudio.h"
#include "support/TestSupport.h"
#include <gtest/gtest.h>
#include <atomic>
#include <cstring>
#include <thread>

using testsupport::TempFolder;

namespace
{
    // Each looper here is prepared at this rate, and the plain sample counts below follow from it:
    // a 4/4 bar at 120 BPM is 4 * 0.5 s * 48000 = 96000 samples.
    constexpr double rate = 48000.0;

    using sourcestest::stereoTone;
    using sourcestest::stereoToneBuffer;
    using sourcestest::stereoToneHz;

    // A ramp that tells each sample apart, negative on the right.
    juce::AudioBuffer<float> rampBuffer (int frames)
    {
        juce::AudioBuffer<float> audio (2, frames);
        for (int i = 0; i < frames; ++i)
        {
            // Values run from 0.01 to just under 0.91, so no sample is zero, and a gap, a shift or
            // swapped channels all show up in partEquals.
            audio.setSample (0, i, 0.01f + 0.9f * (float) i / (float) frames);
            audio.setSample (1, i, -0.01f - 0.9f * (float) i / (float) frames);
        }
        return audio;
    }

    // Mono audio goes in as both channels. A failed ASSERT only leaves this helper, so the calling
    // test still runs on.
    void putPart (RiffRecorder& jam, int part, const juce::AudioBuffer<float>& audio, int bars)
    {
        ASSERT_TRUE (jam.replacePartAudio (part, audio.getReadPointer (0), audio.getReadPointer (audio.getNumChannels() > 1 ? 1 : 0),
                                           audio.getNumSamples(), bars));
    }

    ::testing::AssertionResult partEquals (const RiffRecorder& jam, int part, const juce::AudioBuffer<float>& audio)
    {
        if (jam.getPartRecordedLength (part) != audio.getNumSamples())
            return ::testing::AssertionFailure() << "part " << part << " holds " << jam.getPartRecordedLength (part)
                                                 << " samples, not " << audio.getNumSamples();

        // Samples must be equal without a tolerance, which suits only audio that was neither
        // resampled nor quantised. One-channel audio is expected on both sides of the part.
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < audio.getNumSamples(); ++i)
                if (jam.getPartSamples (part, c)[i] != audio.getSample (juce::jmin (c, audio.getNumChannels() - 1), i))
                    return ::testing::AssertionFailure() << "part " << part << " channel " << c << " differs at " << i;

        return ::testing::AssertionSuccess();
    }

    bool logged (const juce::String& text)
    {
        return Diagnostics::getLastLines().joinIntoString ("\n").contains (text);
    }
}

TEST (JamPartFiles, LoopsImportFromWavFlacMp3AndM4aFiles)
{
    TempFolder temp;
    juce::AudioFormatManager allFormats;
    registerAudioFormats (allFormats);

    // exact marks the one file whose samples can come back unchanged, 32-bit at the looper's own
    // rate. The others lose bits, are resampled or pass a lossy codec, so they are checked by
    // length and pitch.
    struct Case { const char* name; double fileRate; int channels; bool exact; };
    const Case cases[] = { { "float.wav", 48000.0, 2, true },
                           { "cd.wav", 44100.0, 1, false },
                           { "loop.flac", 48000.0, 2, false },
                           { "loop.mp3", 44100.0, 2, false },
                           { "loop.m4a", 48000.0, 2, false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = temp / c.name;
        const int frames = (int) (2.0 * c.fileRate);
        const auto audio = stereoToneBuffer (c.channels, frames, c.fileRate);

        if (file.hasFileExtension ("wav"))
        {
            ASSERT_TRUE (sourcestest::writeWav (file, audio, c.fileRate, c.exact ? 32 : 16));
        }
        else if (file.hasFileExtension ("flac"))
        {
            juce::FlacAudioFormat flac;
            ASSERT_TRUE (sourcestest::writeAudio (flac, file, audio, c.fileRate, 24));
        }
        else
        {
            const auto codec = file.hasFileExtension ("mp3") ? testsupport::EncodedCodec::mp3 : testsupport::EncodedCodec::aac;
            ASSERT_EQ (testsupport::encodeAudio (file, codec, c.channels, (int) c.fileRate, frames,
                                                 [&] (int ch, juce::int64 f) { return stereoTone (ch, f, c.fileRate); }), "");
        }

        const bool m4a = file.hasFileExtension ("m4a");
        RiffRecorder jam;
        jam.prepare (rate, 128, 2);

        // M4A is read only with the full set of formats.
        EXPECT_EQ (jam.loadPartFromFile (1, file, true), ! m4a);
        // Read after the first attempt, which has already loaded the part in all cases but M4A, so
        // the second load must raise the count by itself.
        const int generation = jam.getAudioGeneration();
        ASSERT_TRUE (jam.loadPartFromFile (1, file, true, m4a ? &allFormats : nullptr));

        EXPECT_GT (jam.getAudioGeneration(), generation);
        EXPECT_EQ (jam.getPartSource (1), file);
        EXPECT_TRUE (jam.hasUnsavedAudio());
        EXPECT_FALSE (jam.wasImportTruncated());
        EXPECT_EQ (jam.getPartBars (1), jam.samplesToBars (jam.getPartRecordedLength (1)));
        EXPECT_EQ (jam.getPartLoopLength (1), jam.barsToSamples (jam.getPartBars (1)));
        // Lossy codecs work in whole frames and may pad the ends, hence a tolerance of 60 ms
        // instead of an exact length.
        EXPECT_NEAR (jam.getPartRecordedSeconds (1), 2.0, 0.06);

        // Uncompressed and lossless files keep their length, resampled as ceil (n * 48000 / rate).
        if (file.hasFileExtension ("wav") || file.hasFileExtension ("flac"))
            EXPECT_EQ (jam.getPartRecordedLength (1), (int) std::ceil (frames * rate / c.fileRate));

        // Measuring starts 4800 samples in, at 0.1 s, so that a codec's delay at the start does
        // not disturb the count. A mono file must give channel 0's tone on both sides.
        for (int ch = 0; ch < 2; ++ch)
            EXPECT_NEAR (sourcestest::zeroCrossingFrequency (jam.getPartSamples (1, ch), 4800, 86400, rate),
                         stereoToneHz (c.channels == 2 ? ch : 0), 1.0) << "channel " << ch;

        if (c.exact)
            EXPECT_TRUE (partEquals (jam, 1, audio));
    }
}

TEST (JamPartFiles, AResampledLoopKeepsItsTimingAndAnOverlongOneIsCut)
{
    TempFolder temp;

    // Clicks a quarter of a second apart in a 44.1 kHz file land where 48 kHz puts them.
    const double fileRate = 44100.0;
    juce::AudioBuffer<float> clicks (1, (int) (3 * fileRate));
    clicks.clear();
    for (int k = 0; k < 12; ++k)
        clicks.setSample (0, k * 11025, 0.9f);

    const auto clickFile = temp / "clicks.wav";
    ASSERT_TRUE (sourcestest::writeWav (clickFile, clicks, fileRate));

    RiffRecorder jam;
    jam.prepare (rate, 128, 2);
    // The last argument is false, and the part then counts as saved; loads that pass true leave
    // unsaved audio.
    ASSERT_TRUE (jam.loadPartFromFile (0, clickFile, false));
    EXPECT_EQ (jam.getPartRecordedLength (0), 144000);
    EXPECT_FALSE (jam.hasUnsavedAudio());

    const float* loop = jam.getPartSamples (0, 0);
    for (int k = 0; k < 12; ++k)
    {
        // 11025 * 48000 / 44100 = 12000, so click k belongs at exactly k * 12000, with no drift
        // towards the end.
        const int expected = k * 12000;
        // The search covers about 1 ms on each side and is clamped to the loop, since click 0 has
        // no samples before it. Only a strictly louder sample moves the peak, so the earliest
        // maximum wins.
        int peak = juce::jmax (0, expected - 50);
        for (int i = peak; i < juce::jmin (144000, expected + 50); ++i)
            if (loop[i] > loop[peak])
                peak = i;
        EXPECT_EQ (peak, expected) << "click " << k;
        // Band-limited, a one-sample click keeps its level within 1 dB.
        EXPECT_NEAR (loop[peak], 0.9f, 0.09f) << "click " << k;
    }

    // Longer than a part holds, at the same rate and at another: the first minute.
    struct Case { double fileRate; double seconds; };

    // The second case has 16000 * 70 = 1120000 frames, fewer than a minute holds at 48 kHz
    // (2880000), but needs 3360000 once resampled. The cut must therefore be measured in looper
    // samples, not file frames.
    for (const auto& c : { Case { 48000.0, 61.0 }, Case { 16000.0, 70.0 } })
    {
        juce::AudioBuffer<float> audio (1, (int) (c.seconds * c.fileRate));
        for (int i = 0; i < audio.getNumSamples(); ++i)
            audio.setSample (0, i, 0.5f * (float) std::sin (i * 0.001));

        const auto file = temp / ("long-" + juce::String ((int) c.fileRate) + ".wav");
        ASSERT_TRUE (sourcestest::writeWav (file, audio, c.fileRate));
        ASSERT_TRUE (jam.loadPartFromFile (0, file, true)) << c.fileRate;
        EXPECT_TRUE (jam.wasImportTruncated()) << c.fileRate;
        EXPECT_EQ (jam.getPartRecordedLength (0), jam.getCapacity()) << c.fileRate;
        EXPECT_EQ (jam.getPartBars (0), RiffRecorder::maxBars) << c.fileRate;

        // Only the file at the looper's rate can be compared exactly. Its last kept sample is read
        // from the right channel, which also shows that a mono file fills both.
        if (c.fileRate == rate)
            EXPECT_EQ (jam.getPartSamples (0, 1)[jam.getCapacity() - 1], audio.getSample (0, jam.getCapacity() - 1));
    }

    ASSERT_TRUE (jam.loadPartFromFile (0, clickFile, false));
    EXPECT_FALSE (jam.wasImportTruncated());
}

TEST (JamPartFiles, AFailedLoadLeavesThePartsAsTheyWere)
{
    TempFolder temp;
    const auto valid = temp / "valid.wav";
    ASSERT_TRUE (sourcestest::writeWav (valid, stereoToneBuffer (2, 9600, rate), rate, 16));

    juce::MemoryBlock validBytes;
    valid.loadFileAsData (validBytes);
    juce::MemoryBlock garbage (4096);
    juce::Random (7).fillBitsRandomly (garbage.getData(), garbage.getSize());

    const auto bytes = [&] (const juce::String& name, const void* data, size_t size)
    {
        const auto file = temp / name;
        file.replaceWithData (data, size);
        return file;
    };

    const auto m4a = temp / "loop.m4a";
    // This file is sound; it fails below because the loads are given no format manager that reads
    // M4A.
    ASSERT_EQ (testsupport::encodeAudio (m4a, testsupport::EncodedCodec::aac, 1, 48000, 4800,
                                         [] (int c, juce::int64 f) { return stereoTone (c, f, rate); }), "");

    const juce::File files[] = { bytes ("garbage.wav", garbage.getData(), garbage.getSize()),
                                 bytes ("truncated.wav", validBytes.getData(), 30),
                                 bytes ("empty.wav", "", 0),
                                 bytes ("notes.txt", "not audio", 9),
                                 temp / "missing.wav",
                                 m4a };

    RiffRecorder jam;
    jam.prepare (rate, 128, 2);
    const auto a = rampBuffer (48000), b = rampBuffer (24000);
    putPart (jam, 0, a, 1);
    putPart (jam, 1, b, 1);
    jam.setPartSourceName (0, temp / "A.wav", false);

    for (const auto& file : files)
    {
        const int generation = jam.getAudioGeneration();
        EXPECT_FALSE (jam.loadPartFromFile (0, file, true)) << file.getFileName();
        // The first file is valid and only the second fails, so part 0 stays intact only if
        // nothing is replaced until both files have been read. The tempo must wait too: the 100
        // BPM passed here must not displace the 120.
        EXPECT_FALSE (jam.loadJamAudio (valid, file, true, true, 100.0, 3, 4)) << file.getFileName();
        EXPECT_TRUE (partEquals (jam, 0, a)) << file.getFileName();
        EXPECT_TRUE (partEquals (jam, 1, b)) << file.getFileName();
        EXPECT_EQ (jam.getPartSource (0), temp / "A.wav");
        EXPECT_EQ (jam.getAudioGeneration(), generation);
        EXPECT_EQ (jam.getBpm(), 120.0);
    }

    // A take that is being recorded is not replaced.
    jam.setPartArmed (0, false);
    jam.setPartArmed (1, true);
    jam.clearPart (1);
    ASSERT_TRUE (jam.record());
    // The load aims at part 0, not at the armed part 1, and is refused all the same: a take in one
    // part blocks loading into the other.
    EXPECT_FALSE (jam.loadPartFromFile (0, valid, true));
    EXPECT_FALSE (jam.loadJamAudio (valid, valid, true, true, 0.0, 0, 4));
    EXPECT_TRUE (partEquals (jam, 0, a));
}

TEST (JamPartFiles, AJamLoadsBothPartsAtOnceWithItsTempoAndMetre)
{
    TempFolder temp;
    // Three bars of 3/4 at 100 BPM, and two.
    const auto a = rampBuffer (3 * 3 * 28800), b = rampBuffer (2 * 3 * 28800);
    const auto fileA = temp / "A.wav", fileB = temp / "B.wav";
    ASSERT_TRUE (sourcestest::writeWav (fileA, a, rate));
    ASSERT_TRUE (sourcestest::writeWav (fileB, b, rate));

    RiffRecorder jam;
    jam.prepare (rate, 128, 2);
    // A short part that is already playing gives the load something to replace and to stop; the
    // looper must be idle afterwards.
    putPart (jam, 0, rampBuffer (1000), 2);
    ASSERT_TRUE (jam.play());

    ASSERT_TRUE (jam.loadJamAudio (fileA, fileB, true, true, 100.0, 3, 4));
    EXPECT_EQ (jam.getState(), JamState::idle);
    EXPECT_EQ (jam.getBpm(), 100.0);
    // A beat at 100 BPM is 48000 * 60 / 100 = 28800 samples, and a 3/4 bar is three of them,
    // 86400.
    EXPECT_NEAR (jam.barsToSamples (1), 86400, 1);
    EXPECT_TRUE (partEquals (jam, 0, a));
    EXPECT_TRUE (partEquals (jam, 1, b));
    // No bar counts are passed in; they follow from the lengths and the new tempo and metre:
    // 259200 / 86400 = 3 and 172800 / 86400 = 2. Bars worked out at the old tempo would come out
    // wrong.
    EXPECT_EQ (jam.getPartBars (0), 3);
    EXPECT_EQ (jam.getPartBars (1), 2);
    EXPECT_EQ (jam.getPartLoopLength (0), jam.barsToSamples (3));
    EXPECT_EQ (jam.getPartSource (0), fileA);
    EXPECT_EQ (jam.getPartSource (1), fileB);
    EXPECT_FALSE (jam.hasUnsavedAudio());
    EXPECT_FALSE (jam.canUndoDub());

    // A part without its flag is empty; no tempo keeps the current one.
    ASSERT_TRUE (jam.loadJamAudio (fileB, fileA, true, false, 0.0, 0, 4));
    EXPECT_EQ (jam.getBpm(), 100.0);
    // The files were swapped, so part 0 visibly changes. Part 1 must lose the audio and source of
    // the first load, although a readable file was passed for it.
    EXPECT_TRUE (partEquals (jam, 0, b));
    EXPECT_FALSE (jam.partHasLoop (1));
    EXPECT_EQ (jam.getPartSource (1), juce::File());
}

TEST (JamPartFiles, PartsAreSavedAsFloatWavFilesOfWhatPlays)
{
    TempFolder temp;
    RiffRecorder jam;
    jam.prepare (rate, 128, 2);

    // Four bars taken at 100 BPM play as four bars of 120 BPM: the take runs longer than its loop.
    const auto take = rampBuffer (4 * 115200);
    putPart (jam, 0, take, 4);
    // The looper stays at 120 BPM, so the loop is 384000 samples while the take holds 460800; the
    // two lengths tell a saved loop from a saved take.
    ASSERT_EQ (jam.getPartLoopLength (0), 4 * 96000);
    ASSERT_TRUE (jam.hasUnsavedAudio());

    const auto named = (temp / "Sunday").getChildFile ("Verse");
    ASSERT_TRUE (jam.savePartWav (0, named, false));
    const auto saved = (temp / "Sunday").getChildFile ("Verse.wav");
    EXPECT_EQ (jam.getPartSource (0), saved);
    EXPECT_FALSE (jam.hasUnsavedAudio());

    const auto content = sourcestest::readWav (saved);
    EXPECT_EQ (content.sampleRate, rate);
    EXPECT_EQ (content.bitsPerSample, 32u);
    EXPECT_TRUE (content.floatingPoint);
    ASSERT_EQ (content.audio.getNumChannels(), 2);
    // The last 76800 samples of the take lie beyond the loop and are left out. Those before them
    // must be unstretched, which is checked at every 101st position.
    ASSERT_EQ (content.audio.getNumSamples(), 4 * 96000);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < content.audio.getNumSamples(); i += 101)
            ASSERT_EQ (content.audio.getSample (c, i), take.getSample (c, i)) << c << " " << i;

    // No chunk but the format and the samples.
    juce::MemoryBlock bytes;
    saved.loadFileAsData (bytes);
    const auto* data = static_cast<const char*> (bytes.getData());
    // std::search returns the end of its range when nothing matches. With 384000 stereo frames in
    // the file, 256 bytes are there to read. Chunk names have four characters, which is why "cue "
    // ends in a space.
    for (const char* chunk : { "LIST", "bext", "smpl", "cue ", "iXML", "acid" })
        EXPECT_EQ (std::search (data, data + 256, chunk, chunk + 4), data + 256) << chunk;

    // The raw take is written whole, and the part's source stays.
    const auto raw = temp / "Take 3.wav";
    ASSERT_TRUE (jam.savePartWav (0, raw, true));
    EXPECT_EQ (sourcestest::readWav (raw).audio.getNumSamples(), 4 * 115200);
    EXPECT_EQ (jam.getPartSource (0), saved);

    // A dot in the name is not an extension to replace.
    ASSERT_TRUE (jam.savePartWav (0, temp / "Jam 1.5", false));
    EXPECT_TRUE ((temp / "Jam 1.5.wav").existsAsFile());

    // writePartWav writes exactly the file it is given.
    const auto exact = temp / "staged.tmp";
    ASSERT_TRUE (jam.writePartWav (0, exact, false));
    EXPECT_EQ (sourcestest::readWav (exact).audio.getNumSamples(), 4 * 96000);

    // A mono engine writes one channel.
    RiffRecorder mono;
    mono.prepare (rate, 128, 1);
    putPart (mono, 1, rampBuffer (4800), 1);
    ASSERT_TRUE (mono.savePartWav (1, temp / "mono", false));
    EXPECT_EQ (sourcestest::readWav (temp / "mono.wav").audio.getNumChannels(), 1);

    // An empty part, a folder that cannot be made and a take being recorded write nothing.
    EXPECT_FALSE (jam.savePartWav (1, temp / "empty", false));
    EXPECT_FALSE ((temp / "empty.wav").exists());

    const auto blocker = temp / "blocker";
    ASSERT_TRUE (blocker.replaceWithText ("a file where a folder should be"));
    // Earlier saves cleared the unsaved flag, so the take is put in again to set it; the failed
    // save must then leave it set.
    putPart (jam, 0, take, 4);
    EXPECT_FALSE (jam.savePartWav (0, blocker.getChildFile ("Verse"), false));
    EXPECT_TRUE (jam.hasUnsavedAudio());
    // The source is still the last file savePartWav wrote for the loop: neither writePartWav, the
    // new audio nor the failed save changes it.
    EXPECT_EQ (jam.getPartSource (0), temp / "Jam 1.5.wav");
    EXPECT_FALSE (jam.writePartWav (0, blocker.getChildFile ("Verse.wav"), false));
    EXPECT_TRUE (logged ("Jam loop not saved"));

    jam.setPartArmed (1, true);
    ASSERT_TRUE (jam.record());
    EXPECT_FALSE (jam.savePartWav (0, temp / "while recording", false));
    EXPECT_FALSE ((temp / "while recording.wav").exists());
}

// A second thread plays the audio device and keeps calling processInput and render while this one
// loads part 1. Playback must go on through the load, unlike with loadJamAudio, and the samples
// are compared only after the thread has ended.
TEST (JamPartFiles, ALoopLoadsWhileTheDevicePlays)
{
    TempFolder temp;
    const auto loop = rampBuffer (36000);
    const auto file = temp / "loop.wav";
    ASSERT_TRUE (sourcestest::writeWav (file, loop, rate));

    RiffRecorder jam;
    jam.prepare (rate, 128, 2);
    putPart (jam, 0, rampBuffer (96000), 1);
    // Set before the thread starts and taken back only after join(), so the flag is true for the
    // whole time blocks are processed.
    jam.setAudioThreadRunning (true);

    std::atomic<bool> running { true };
    std::thread device ([&]
    {
        juce::AudioBuffer<float> block (2, 128);
        while (running.load())
        {
            // The same block serves as input and output, so without clearing it the last rendered
            // audio would come back as input.
            block.clear();
            jam.processInput (block.getArrayOfReadPointers(), 2, 128, nullptr);
            jam.render (block.getArrayOfWritePointers(), 2, 128, nullptr);
            std::this_thread::sleep_for (std::chrono::microseconds (500));
        }
    });

    ASSERT_TRUE (jam.play());
    EXPECT_TRUE (jam.loadPartFromFile (1, file, true));
    EXPECT_EQ (jam.getState(), JamState::playing);
    running = false;
    device.join();
    jam.setAudioThreadRunning (false);

    EXPECT_TRUE (partEquals (jam, 1, loop));
    EXPECT_EQ (jam.getPartSource (1), file);
}
