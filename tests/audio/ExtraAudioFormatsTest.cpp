// M4A and MP3 files, encoded at test time through FFmpeg's own encoders and
// read back through the application's format set.

#include "audio/ExtraAudioFormats.h"
#include "support/TestSupport.h"
#include <gtest/gtest.h>
#include <cmath>
#include <functional>

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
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

    // Encodes frames of the test signal with the given codec into a file;
    // an error text, empty on success.
    std::string encode (const juce::File& file, const char* muxer, AVCodecID codecId,
                        int channels, int rate, juce::int64 frames)
    {
        AVFormatContext* out = nullptr;
        if (avformat_alloc_output_context2 (&out, nullptr, muxer, file.getFullPathName().toRawUTF8()) < 0)
            return "no muxer";

        const auto* codec = avcodec_find_encoder (codecId);
        if (codec == nullptr)
            return "no encoder";

        auto* ctx = avcodec_alloc_context3 (codec);
        ctx->sample_rate = rate;
        ctx->bit_rate = 96000 * channels;
        av_channel_layout_default (&ctx->ch_layout, channels);
        ctx->sample_fmt = codec->sample_fmts != nullptr ? codec->sample_fmts[0] : AV_SAMPLE_FMT_FLTP;
        for (auto* f = codec->sample_fmts; f != nullptr && *f != AV_SAMPLE_FMT_NONE; ++f)
            if (*f == AV_SAMPLE_FMT_FLTP)
                ctx->sample_fmt = *f;
        ctx->time_base = { 1, rate };
        if (out->oformat->flags & AVFMT_GLOBALHEADER)
            ctx->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;

        std::string error;
        if (avcodec_open2 (ctx, codec, nullptr) < 0)
            error = "encoder did not open";

        auto* stream = avformat_new_stream (out, nullptr);
        AVPacket* packet = av_packet_alloc();
        AVFrame* frame = av_frame_alloc();

        auto drain = [&]
        {
            while (avcodec_receive_packet (ctx, packet) == 0)
            {
                av_packet_rescale_ts (packet, ctx->time_base, stream->time_base);
                packet->stream_index = stream->index;
                av_interleaved_write_frame (out, packet);
            }
        };

        if (error.empty())
        {
            avcodec_parameters_from_context (stream->codecpar, ctx);
            stream->time_base = ctx->time_base;

            if (avio_open (&out->pb, file.getFullPathName().toRawUTF8(), AVIO_FLAG_WRITE) < 0
                || avformat_write_header (out, nullptr) < 0)
                error = "cannot write the file";
        }

        if (error.empty())
        {
            const int frameSize = ctx->frame_size > 0 ? ctx->frame_size : 1024;

            for (juce::int64 pos = 0; pos < frames; pos += frameSize)
            {
                frame->nb_samples = (int) juce::jmin ((juce::int64) frameSize, frames - pos);
                frame->format = ctx->sample_fmt;
                av_channel_layout_copy (&frame->ch_layout, &ctx->ch_layout);
                frame->sample_rate = rate;
                av_frame_get_buffer (frame, 0);

                for (int c = 0; c < channels; ++c)
                    for (int i = 0; i < frame->nb_samples; ++i)
                        reinterpret_cast<float*> (frame->extended_data[c])[i] = testSample (c, pos + i, rate);

                frame->pts = pos;
                avcodec_send_frame (ctx, frame);
                av_frame_unref (frame);
                drain();
            }

            avcodec_send_frame (ctx, nullptr);
            drain();
            av_write_trailer (out);
        }

        av_frame_free (&frame);
        av_packet_free (&packet);
        avcodec_free_context (&ctx);
        avio_closep (&out->pb);
        avformat_free_context (out);
        return error;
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
    ASSERT_EQ (encode (file, "mp4", AV_CODEC_ID_AAC, 2, rate, frames), "");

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

TEST (ExtraAudioFormats, M4aSeeksWithPreRollAndReadsSequentially)
{
    TempFolder temp;
    const auto file = temp / "long.m4a";
    const int rate = 48000;
    const juce::int64 frames = 12 * rate;
    ASSERT_EQ (encode (file, "mp4", AV_CODEC_ID_AAC, 1, rate, frames), "");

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

TEST (ExtraAudioFormats, SixChannelM4aReadsAsItsFirstTwoChannels)
{
    TempFolder temp;
    const auto file = temp / "surround.m4a";
    const int rate = 48000;
    const juce::int64 frames = rate;
    ASSERT_EQ (encode (file, "mp4", AV_CODEC_ID_AAC, 6, rate, frames), "");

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
    ASSERT_EQ (encode (file, "mp4", AV_CODEC_ID_AAC, 1, 48000, 4800), "");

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

TEST (ExtraAudioFormats, Mp3StartsWithoutTheDecoderDelay)
{
    TempFolder temp;
    const auto file = temp / "tone.mp3";
    const int rate = 44100;
    const auto error = encode (file, "mp3", AV_CODEC_ID_MP3, 2, rate, rate);
    if (error == "no encoder")
        GTEST_SKIP() << "this FFmpeg has no MP3 encoder";
    ASSERT_EQ (error, "");

    juce::MP3AudioFormat plainFormat;
    std::unique_ptr<juce::AudioFormatReader> plain (plainFormat.createReaderFor (file.createInputStream().release(), true));
    ASSERT_NE (plain, nullptr);

    auto trimmed = openWith (registerAudioFormats, file);
    ASSERT_NE (trimmed, nullptr);
    EXPECT_EQ (trimmed->getFormatName(), "MP3 file");
    EXPECT_EQ (trimmed->lengthInSamples, plain->lengthInSamples - 528);

    const auto a = readAll (*plain);
    const auto b = readAll (*trimmed);
    ASSERT_GT (b.getMagnitude (0, b.getNumSamples()), 0.3f);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < b.getNumSamples(); i += 7)
            ASSERT_EQ (b.getSample (c, i), a.getSample (c, i + 528)) << c << " " << i;
}

TEST (ExtraAudioFormats, WavWithAChunkLargerThanTheFileIsRefused)
{
    // A RIFF file of one 16-bit mono sample rate, with a chunk before the audio.
    auto wav = [] (const char* chunk, juce::uint32 chunkLength, juce::uint32 dataLength)
    {
        juce::MemoryOutputStream body;
        body.write ("WAVEfmt ", 8);
        body.writeInt (16);
        body.writeShort (1);
        body.writeShort (1);
        body.writeInt (8000);
        body.writeInt (16000);
        body.writeShort (2);
        body.writeShort (16);
        body.write (chunk, 4);
        body.writeInt ((int) chunkLength);
        body.writeRepeatedByte (0, 8);
        body.write ("data", 4);
        body.writeInt ((int) dataLength);
        for (int i = 0; i < 4; ++i)
            body.writeShort ((short) (1000 * i));

        juce::MemoryOutputStream file;
        file.write ("RIFF", 4);
        file.writeInt ((int) body.getDataSize());
        file << body.getMemoryBlock();
        return file.getMemoryBlock();
    };

    TempFolder temp;
    const auto file = temp / "take.wav";

    // A metadata chunk that claims a gigabyte is refused before JUCE sizes a buffer from it.
    const auto huge = wav ("cue ", 1145672790u, 8);
    file.replaceWithData (huge.getData(), huge.getSize());
    EXPECT_EQ (openWith (registerAudioFormats, file), nullptr);

    // A file cut short in its audio still plays what it holds.
    const auto cut = wav ("junk", 8, 800000);
    file.replaceWithData (cut.getData(), cut.getSize());
    const auto reader = openWith (registerAudioFormats, file);
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->sampleRate, 8000.0);
}
