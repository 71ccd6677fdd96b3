// M4A and MP3 files, encoded at test time through FFmpeg's own encoders and
// read back through the application's format set.

#include "audio/ExtraAudioFormats.h"
#include "support/EncodedAudio.h"
#include "support/ReplayInput.h"
#include "support/TestSupport.h"
#include <gtest/gtest.h>
#include <cmath>
#include <functional>

extern "C"
{
#include <libavutil/mem.h>
}

using namespace testsupport;

namespace
{
    // Frequency of channel c of the test signals: each channel its own sine.
    double toneOf (int channel) { return 440.0 * (1 + channel); }

    float testSample (int channel, juce::int64 frame, double rate)
    {
        return 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * toneOf (channel) * (double) frame / rate);
    }

    // Encodes frames of the test signal into a file; an error text, empty on success.
    std::string encode (const juce::File& file, EncodedCodec codec, int channels, int rate, juce::int64 frames)
    {
        return encodeAudio (file, codec, channels, rate, frames,
                            [rate] (int channel, juce::int64 frame) { return testSample (channel, frame, rate); });
    }

    std::unique_ptr<juce::AudioFormatReader> openWith (void (*registerFormats) (juce::AudioFormatManager&),
                                                       const juce::File& file)
    {
        juce::AudioFormatManager manager;
        registerFormats (manager);
        return std::unique_ptr<juce::AudioFormatReader> (manager.createReaderFor (file));
    }

    juce::AudioBuffer<float> readAll (juce::AudioFormatReader& reader)
    {
        juce::AudioBuffer<float> buffer ((int) reader.numChannels, (int) reader.lengthInSamples);
        reader.read (&buffer, 0, (int) reader.lengthInSamples, 0, true, true);
        return buffer;
    }

    // The largest difference between a decoded channel and the test signal
    // over [from, to): lossy codecs are compared with a tolerance.
    float worstError (const juce::AudioBuffer<float>& buffer, int channel, int from, int to, double rate, int lag = 0)
    {
        float worst = 0.0f;
        for (int i = from; i < to; ++i)
            worst = juce::jmax (worst, std::abs (buffer.getSample (channel, i + lag) - testSample (channel, i, rate)));
        return worst;
    }
}

TEST (ExtraAudioFormats, RegisteredSetsAndOrder)
{
    juce::AudioFormatManager full, basic;
    registerAudioFormats (full);
    registerBasicAudioFormats (basic);

    ASSERT_EQ (full.getNumKnownFormats(), 6);
    EXPECT_EQ (full.getKnownFormat (0)->getFormatName(), "MPEG-4 Audio");
    EXPECT_EQ (full.getDefaultFormat()->getFormatName(), juce::WavAudioFormat().getFormatName());

    ASSERT_EQ (basic.getNumKnownFormats(), 5);
    const juce::StringArray expected { "WAV file", "AIFF file", "FLAC file", "Ogg-Vorbis file", "MP3 file" };
    for (int i = 0; i < basic.getNumKnownFormats(); ++i)
        EXPECT_EQ (basic.getKnownFormat (i)->getFormatName(), expected[i]) << i;

    EXPECT_NE (full.findFormatForFileExtension (".m4a"), nullptr);
    EXPECT_EQ (basic.findFormatForFileExtension (".m4a"), nullptr);
}

TEST (ExtraAudioFormats, M4aDecodesToTheSignalAndItsLength)
{
    TempFolder temp;
    const auto file = temp / "tone.m4a";
    const int rate = 44100;
    const juce::int64 frames = 3 * rate + 123;
    ASSERT_EQ (encode (file, EncodedCodec::aac, 2, rate, frames), "");

    auto reader = openWith (registerAudioFormats, file);
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->getFormatName(), "MPEG-4 Audio");
    EXPECT_EQ (reader->sampleRate, rate);
    EXPECT_EQ (reader->numChannels, 2u);
    EXPECT_TRUE (reader->usesFloatingPointData);
    EXPECT_EQ (reader->bitsPerSample, 32u);
    // The container's frame count; AAC rounds the end to a few samples.
    EXPECT_NEAR ((double) reader->lengthInSamples, (double) frames, 32.0);

    const auto audio = readAll (*reader);
    // Without priming or offset the decoded sine lines up with the original:
    // closer than one sample early or late.
    for (int c = 0; c < 2; ++c)
    {
        const auto aligned = worstError (audio, c, 2048, (int) frames - 2048, rate);
        EXPECT_LT (aligned, 0.08f) << c;
        EXPECT_LT (aligned, worstError (audio, c, 2048, (int) frames - 2048, rate, -1)) << c;
        EXPECT_LT (aligned, worstError (audio, c, 2048, (int) frames - 2048, rate, 1)) << c;
    }

    // The basic set does not read M4A.
    EXPECT_EQ (openWith (registerBasicAudioFormats, file), nullptr);
}

TEST (ExtraAudioFormats, M4aAndMp3SeekWithPreRollAndReadSequentially)
{
    TempFolder temp;
    const int rate = 48000;
    const juce::int64 frames = 12 * rate;

    for (const auto codec : { EncodedCodec::aac, EncodedCodec::mp3, EncodedCodec::mp3WithoutHeader })
    {
        const auto file = temp / (codec == EncodedCodec::aac ? "long.m4a" : "long.mp3");
        const auto error = encode (file, codec, 1, rate, frames);
        if (error == "no encoder")
            continue;
        ASSERT_EQ (error, "");
        SCOPED_TRACE (file.getFileName());

        auto reader = openWith (registerAudioFormats, file);
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->numChannels, 1u);
        const auto whole = readAll (*reader);

        auto fresh = openWith (registerAudioFormats, file);
        ASSERT_NE (fresh, nullptr);
        juce::AudioBuffer<float> part (1, 1024);

        // Two consecutive blocks from the start, then a jump forward and one back.
        for (const juce::int64 start : { (juce::int64) 0, (juce::int64) 1024, (juce::int64) 10 * rate, (juce::int64) rate / 2 })
        {
            part.clear();
            ASSERT_TRUE (fresh->read (&part, 0, 1024, start, true, true)) << start;
            float worst = 0.0f;
            for (int i = 0; i < 1024; ++i)
                worst = juce::jmax (worst, std::abs (part.getSample (0, i) - whole.getSample (0, (int) start + i)));
            EXPECT_LT (worst, 1.0e-3f) << "at " << start;
        }

        // Past the end: success, and zeros.
        part.applyGain (0.0f);
        part.setSample (0, 0, 1.0f);
        EXPECT_TRUE (fresh->read (&part, 0, 1024, fresh->lengthInSamples + 10, true, true));
        EXPECT_EQ (part.getMagnitude (0, 1024), 0.0f);
    }
}

TEST (ExtraAudioFormats, SixChannelM4aReadsAsItsFirstTwoChannels)
{
    TempFolder temp;
    const auto file = temp / "surround.m4a";
    const int rate = 48000;
    const juce::int64 frames = rate;
    ASSERT_EQ (encode (file, EncodedCodec::aac, 6, rate, frames), "");

    auto reader = openWith (registerAudioFormats, file);
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->numChannels, 2u);
    const auto audio = readAll (*reader);
    // 5.1 order is front left, front right, ...: the first two test tones.
    for (int c = 0; c < 2; ++c)
        EXPECT_LT (worstError (audio, c, 2048, (int) frames - 2048, rate), 0.08f) << c;
}

TEST (ExtraAudioFormats, M4aOpensOnlyFromAnM4aFile)
{
    TempFolder temp;
    const auto file = temp / "tone.m4a";
    ASSERT_EQ (encode (file, EncodedCodec::aac, 1, 48000, 4800), "");

    juce::AudioFormatManager manager;
    registerAudioFormats (manager);
    auto* format = manager.getKnownFormat (0);

    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    auto* memory = new juce::MemoryInputStream (bytes, false);
    EXPECT_EQ (format->createReaderFor (memory, false), nullptr);
    delete memory; // not deleted on failure when asked not to

    const auto renamed = temp / "tone.mp4";
    ASSERT_TRUE (file.copyFileTo (renamed));
    EXPECT_EQ (format->createReaderFor (renamed.createInputStream().release(), true), nullptr);

    const auto garbage = temp / "broken.m4a";
    ASSERT_TRUE (garbage.replaceWithText ("this is not an MPEG-4 file"));
    EXPECT_EQ (openWith (registerAudioFormats, garbage), nullptr);
}

TEST (ExtraAudioFormats, Mp3StartsAtItsMusicWithItsExactLength)
{
    TempFolder temp;
    const auto file = temp / "tone.mp3";
    const int rate = 44100;
    const juce::int64 frames = rate + 123;
    const auto error = encode (file, EncodedCodec::mp3, 2, rate, frames);
    if (error == "no encoder")
        GTEST_SKIP() << "this FFmpeg has no MP3 encoder";
    ASSERT_EQ (error, "");

    // The header gives the encoder's delay and padding: neither is read.
    auto reader = openWith (registerBasicAudioFormats, file);
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->getFormatName(), "MP3 file");
    EXPECT_EQ (reader->sampleRate, rate);
    EXPECT_EQ (reader->numChannels, 2u);
    EXPECT_EQ (reader->lengthInSamples, frames);

    const auto audio = readAll (*reader);
    for (int c = 0; c < 2; ++c)
    {
        const auto aligned = worstError (audio, c, 2048, (int) frames - 2048, rate);
        EXPECT_LT (aligned, 0.1f) << c;
        EXPECT_LT (aligned, worstError (audio, c, 2048, (int) frames - 2048, rate, -1)) << c;
        EXPECT_LT (aligned, worstError (audio, c, 2048, (int) frames - 2048, rate, 1)) << c;
    }

    // Without that header only the decoder's delay is known and cut: the
    // same frames then start with the encoder's delay (576 samples for
    // LAME) and end with its padding, less than a frame of 1152 samples.
    const auto bare = temp / "bare.mp3";
    ASSERT_EQ (encode (bare, EncodedCodec::mp3WithoutHeader, 2, rate, frames), "");
    auto bareReader = openWith (registerBasicAudioFormats, bare);
    ASSERT_NE (bareReader, nullptr);
    constexpr int encoderDelay = 576;
    EXPECT_GE (bareReader->lengthInSamples, frames + encoderDelay);
    EXPECT_LT (bareReader->lengthInSamples, frames + encoderDelay + 1152);

    const auto bareAudio = readAll (*bareReader);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < (int) frames; i += 7)
            ASSERT_EQ (bareAudio.getSample (c, i + encoderDelay), audio.getSample (c, i)) << c << " " << i;

    // Not an MP3 at all, or cut off inside its first frame.
    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    const auto cut = temp / "cut.mp3";
    ASSERT_TRUE (cut.replaceWithData (bytes.getData(), 300));
    const auto garbage = temp / "garbage.mp3";
    ASSERT_TRUE (garbage.replaceWithText ("#EXTM3U\nfile:/etc/passwd\n"));
    for (const auto& broken : { cut, garbage })
        EXPECT_EQ (openWith (registerBasicAudioFormats, broken), nullptr) << broken.getFileName();
}

TEST (ExtraAudioFormats, Mp3WhoseFramesChangeLayoutReadsThroughToItsEnd)
{
    // Two files run together, stereo then mono, as a joined or damaged MP3
    // can be: the mono frames are read into both channels.
    TempFolder temp;
    const int rate = 44100;
    const auto stereo = temp / "stereo.mp3", mono = temp / "mono.mp3";
    const auto error = encode (stereo, EncodedCodec::mp3WithoutHeader, 2, rate, rate);
    if (error == "no encoder")
        GTEST_SKIP() << "this FFmpeg has no MP3 encoder";
    ASSERT_EQ (error, "");
    ASSERT_EQ (encode (mono, EncodedCodec::mp3WithoutHeader, 1, rate, rate), "");

    juce::MemoryBlock joined, part;
    ASSERT_TRUE (stereo.loadFileAsData (joined));
    ASSERT_TRUE (mono.loadFileAsData (part));
    joined.append (part.getData(), part.getSize());
    const auto file = temp / "joined.mp3";
    ASSERT_TRUE (file.replaceWithData (joined.getData(), joined.getSize()));

    auto reader = openWith (registerBasicAudioFormats, file);
    ASSERT_NE (reader, nullptr);
    ASSERT_EQ (reader->numChannels, 2u);
    ASSERT_GE (reader->lengthInSamples, 2 * rate);

    const auto audio = readAll (*reader);
    const int monoStart = rate + 4096, monoEnd = 2 * rate - 2048;
    for (int c = 0; c < 2; ++c)
    {
        EXPECT_GT (audio.getMagnitude (c, monoStart, monoEnd - monoStart), 0.2f) << c;
        for (int i = 0; i < audio.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (audio.getSample (c, i))) << c << " " << i;
    }
}

TEST (ExtraAudioFormats, HeadersThatOverstateTheFileAreRefused)
{
    juce::AudioFormatManager basic;
    registerBasicAudioFormats (basic);
    const auto open = [&] (const void* data, size_t size)
    {
        return std::unique_ptr<juce::AudioFormatReader> (
            basic.createReaderFor (std::make_unique<juce::MemoryInputStream> (data, size, true)));
    };

    // AIFF of two channels of 0-bit samples: JUCE's reader would divide by the frame size.
    const unsigned char aiff[] = { 'F', 'O', 'R', 'M', 0, 0, 3, 0x4e, 'A', 'I', 'F', 'F',
                                   'C', 'O', 'M', 'M', 0, 0, 0, 0x12, 0, 2, 0x10, 0, 0xc8, 0,
                                   0, 0, 0x40, 0x0e, 'S', 'N', 'D', 0x3a, 0x3f };
    EXPECT_EQ (open (aiff, sizeof (aiff)), nullptr);

    // AIFF whose comment chunk claims 561 MB, and one whose marker chunk
    // claims 65535 markers in 10 bytes: JUCE's reader would read every one
    // (for seconds) from what follows.
    const unsigned char longComments[] = { 'F', 'O', 'R', 'M', 0, 0, 3, 0x4e, 'A', 'I', 'F', 'F', 'C', 'O', 'M', 'T',
                                           0x21, 0x74, 0x6d, 0x66, 0xff, 0xff, 0x5f, 0x60, 0, 0xed, 0xeb, 0x16 };
    EXPECT_EQ (open (longComments, sizeof (longComments)), nullptr);

    juce::MemoryOutputStream markers;
    markers.write ("FORM", 4);
    markers.writeIntBigEndian (4 + 26 + 18 + 36);
    markers.write ("AIFFCOMM", 8);
    markers.writeIntBigEndian (18);
    markers.writeShortBigEndian (1);                 // mono
    markers.writeIntBigEndian (10);                  // frames
    markers.writeShortBigEndian (16);
    const unsigned char rate44100[] = { 0x40, 0x0e, 0xac, 0x44, 0, 0, 0, 0, 0, 0 };
    markers.write (rate44100, sizeof (rate44100));
    markers.write ("MARK", 4);
    markers.writeIntBigEndian (10);
    markers.writeShortBigEndian ((short) 0xffff);
    markers.writeRepeatedByte (0, 8);
    markers.write ("SSND", 4);
    markers.writeIntBigEndian (28);
    markers.writeRepeatedByte (0, 28);
    EXPECT_EQ (open (markers.getData(), markers.getDataSize()), nullptr);

    // WAV whose metadata chunk claims 1.8 GB: JUCE's reader would allocate that much.
    juce::MemoryOutputStream wav;
    wav.write ("RIFF", 4);
    wav.writeInt (4 + 24 + 8 + 64 + 8 + 200);
    wav.write ("WAVEfmt ", 8);
    wav.writeInt (16);
    wav.writeShort (1);          // PCM
    wav.writeShort (1);          // mono
    wav.writeInt (44100);
    wav.writeInt (88200);
    wav.writeShort (2);
    wav.writeShort (16);
    wav.write ("bext", 4);
    wav.writeInt (0x6e6e6e34);
    wav.writeRepeatedByte ('n', 64);
    wav.write ("data", 4);
    wav.writeInt (200);
    wav.writeRepeatedByte (0, 200);
    EXPECT_EQ (open (wav.getData(), wav.getDataSize()), nullptr);

    // 40 channels: more than any file the program reads, and far wider
    // frames would keep JUCE's reader from ever finishing a read.
    juce::MemoryBlock wide;
    {
        std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (
            new juce::MemoryOutputStream (wide, false), 44100.0, 40, 16, {}, 0));
        ASSERT_NE (writer, nullptr);
        juce::AudioBuffer<float> audio (40, 10);
        audio.clear();
        writer->writeFromAudioSampleBuffer (audio, 0, 10);
    }
    EXPECT_EQ (open (wide.getData(), wide.getSize()), nullptr);

    // Well-formed files open, with their markers and comments, and so does a
    // WAV whose audio is cut short.
    juce::StringPairArray cues;
    cues.set ("NumCuePoints", "2");
    cues.set ("NumCueLabels", "2");
    cues.set ("NumCueNotes", "1");
    for (int i = 0; i < 2; ++i)
    {
        cues.set ("Cue" + juce::String (i) + "Identifier", juce::String (i + 1));
        cues.set ("Cue" + juce::String (i) + "Offset", juce::String (i * 50));
        cues.set ("CueLabel" + juce::String (i) + "Identifier", juce::String (i + 1));
        cues.set ("CueLabel" + juce::String (i) + "Text", i == 0 ? "Verse" : "Chorus");
    }
    cues.set ("CueNote0Identifier", "1");
    cues.set ("CueNote0Text", "Solo here");

    for (auto* name : { "WAV file", "AIFF file" })
    {
        juce::MemoryBlock file;
        {
            std::unique_ptr<juce::AudioFormatWriter> writer (
                basic.findFormatForFileExtension (juce::String (name) == "WAV file" ? "wav" : "aiff")
                    ->createWriterFor (new juce::MemoryOutputStream (file, false), 44100.0, 2, 16, cues, 0));
            ASSERT_NE (writer, nullptr);
            juce::AudioBuffer<float> audio (2, 100);
            audio.clear();
            writer->writeFromAudioSampleBuffer (audio, 0, 100);
        }

        const auto reader = open (file.getData(), file.getSize());
        ASSERT_NE (reader, nullptr) << name;
        EXPECT_EQ (reader->getFormatName(), juce::String (name));
        EXPECT_EQ (reader->lengthInSamples, 100) << name;
        EXPECT_EQ (reader->metadataValues.getValue ("NumCuePoints", {}), "2") << name;

        if (juce::String (name) == "WAV file")
            EXPECT_NE (open (file.getData(), file.getSize() - 40), nullptr) << "cut short";
    }
}

TEST (ExtraAudioFormats, ADamagedFileCannotMakeFfmpegAllocateGigabytes)
{
    // A 2.4 KB M4A whose damaged index made the MP4 reader ask for 2 GB while
    // the file was opened (found by fuzzing the backing-track reader).
    TempFolder temp;
    const auto file = temp / "damaged.m4a";
    ASSERT_TRUE (writeReplayInput ("BackingTrack", "backing-track-2GB-alloc", file));

    // Refused, or opened with nothing that decodes (the backing track then
    // reads it as unreadable).
    if (auto reader = openWith (registerAudioFormats, file))
    {
        juce::AudioBuffer<float> some (2, 4096);
        reader->read (&some, 0, 4096, 0, true, true);
        auto* report = dynamic_cast<DecodeReport*> (reader.get());
        ASSERT_NE (report, nullptr);
        EXPECT_EQ (report->getDeliveredEnd(), 0);
    }

    // Once a reader has opened a file, no one allocation of FFmpeg's can be
    // that large.
    void* big = av_malloc ((size_t) 65 * 1024 * 1024);
    EXPECT_EQ (big, nullptr);
    av_free (big);
}
