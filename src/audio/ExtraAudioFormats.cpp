#include "audio/ExtraAudioFormats.h"

#include <cstring>

#include <mutex>
#include <vector>

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/mathematics.h>
#include <libswresample/swresample.h>
}

namespace
{
    const char* const m4aFormatName = "MPEG-4 Audio";

    // The samples an MP3 decoder puts in front of the music.
    constexpr juce::int64 mp3DecoderDelay = 528;

    //==============================================================================
    // Decodes the first audio stream of an MPEG-4 file into interleaved floats,
    // one decoded frame at a time. Sequential reads continue decoding; a jump
    // outside the decoded frame seeks a quarter of a second early and decodes
    // forward, so that the decoder has settled at the requested sample.
    class M4aReader : public juce::AudioFormatReader
    {
    public:
        explicit M4aReader (juce::InputStream* in)
            : AudioFormatReader (in, m4aFormatName)
        {
            auto* fileStream = dynamic_cast<juce::FileInputStream*> (in);

            if (fileStream != nullptr && fileStream->getFile().hasFileExtension ("m4a"))
                open (fileStream->getFile().getFullPathName());
        }

        ~M4aReader() override
        {
            av_frame_free (&frame);
            av_packet_free (&packet);
            swr_free (&resampler);
            avcodec_free_context (&decoder);
            avformat_close_input (&container);
        }

        bool isOpen() const noexcept { return container != nullptr && sampleRate > 0.0; }

        bool readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                          juce::int64 startSampleInFile, int numSamples) override
        {
            for (int c = 0; c < numDestChannels; ++c)
                if (destChannels[c] != nullptr && numSamples > 0)
                    juce::FloatVectorOperations::clear (reinterpret_cast<float*> (destChannels[c]) + startOffsetInDestBuffer,
                                                        numSamples);

            if (! isOpen())
                return false;

            if (numSamples < 1 || startSampleInFile >= lengthInSamples)
                return true;

            const std::lock_guard<std::mutex> lock (mutex);

            if (startSampleInFile != nextRead && ! bufferHolds (startSampleInFile))
                if (! seekBefore (startSampleInFile, preRollFrames()))
                    return false;

            juce::int64 done = 0;

            while (done < numSamples)
            {
                const auto pos = startSampleInFile + done;

                if (pos >= lengthInSamples)
                    break;

                if (pos < bufferStart)
                {
                    // The seek landed after the requested sample: go back further
                    // rather than leave a gap of silence.
                    if (freshSeek && seekTarget > 0 && seekRetries < maxSeekRetries)
                    {
                        ++seekRetries;
                        if (! seekTo (juce::jmax ((juce::int64) 0, seekTarget - (juce::int64) sampleRate)))
                            return false;
                        continue;
                    }

                    done += juce::jmin (bufferStart - pos, (juce::int64) numSamples - done);
                    continue;
                }

                if (pos < bufferStart + bufferFrames)
                {
                    freshSeek = false;
                    const auto offset = (int) (pos - bufferStart);
                    const auto n = (int) juce::jmin (bufferStart + bufferFrames - pos,
                                                     (juce::int64) numSamples - done,
                                                     lengthInSamples - pos);

                    for (int c = 0; c < numDestChannels; ++c)
                    {
                        if (destChannels[c] == nullptr || c >= (int) numChannels)
                            continue;

                        auto* dest = reinterpret_cast<float*> (destChannels[c]) + startOffsetInDestBuffer + done;
                        const auto* src = decoded.data() + (size_t) offset * (size_t) sourceChannels + (size_t) c;

                        for (int i = 0; i < n; ++i)
                            dest[i] = src[(size_t) i * (size_t) sourceChannels];
                    }

                    done += n;
                    continue;
                }

                if (endOfStream)
                    break;

                if (! decodeNextFrame())
                    return false;
            }

            nextRead = startSampleInFile + numSamples;
            seekRetries = 0;
            return true;
        }

    private:
        static constexpr int maxEmptyReads = 32;
        static constexpr int maxSeekRetries = 8;

        void open (const juce::String& path)
        {
            if (avformat_open_input (&container, path.toRawUTF8(), nullptr, nullptr) != 0)
            {
                container = nullptr;
                return;
            }

            if (avformat_find_stream_info (container, nullptr) < 0)
                return fail();

            for (unsigned i = 0; i < container->nb_streams; ++i)
            {
                if (container->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO)
                {
                    streamIndex = (int) i;
                    break;
                }
            }

            if (streamIndex < 0)
                return fail();

            auto* stream = container->streams[streamIndex];

            for (unsigned i = 0; i < container->nb_streams; ++i)
                if ((int) i != streamIndex)
                    container->streams[i]->discard = AVDISCARD_ALL;

            const auto* codec = avcodec_find_decoder (stream->codecpar->codec_id);

            if (codec == nullptr || (decoder = avcodec_alloc_context3 (codec)) == nullptr)
                return fail();

            if (avcodec_parameters_to_context (decoder, stream->codecpar) < 0)
                return fail();

            decoder->pkt_timebase = stream->time_base;

            if (avcodec_open2 (decoder, codec, nullptr) < 0)
                return fail();

            const int rate = decoder->sample_rate;
            const int channels = decoder->ch_layout.nb_channels;

            if (rate <= 0 || channels <= 0)
                return fail();

            AVChannelLayout layout {};
            if (decoder->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
                av_channel_layout_default (&layout, channels);
            else
                av_channel_layout_copy (&layout, &decoder->ch_layout);

            const int made = swr_alloc_set_opts2 (&resampler, &layout, AV_SAMPLE_FMT_FLT, rate,
                                                  &layout, decoder->sample_fmt, rate, 0, nullptr);
            av_channel_layout_uninit (&layout);

            if (made < 0 || swr_init (resampler) < 0)
                return fail();

            // The stream's own frame count where the container gives it; the
            // file's overall duration only as a fallback.
            juce::int64 frames = 0;

            if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
                frames = av_rescale_q_rnd (stream->duration, stream->time_base, AVRational { 1, rate },
                                           (AVRounding) (AV_ROUND_UP | AV_ROUND_PASS_MINMAX));
            else if (container->duration != AV_NOPTS_VALUE && container->duration > 0)
                frames = av_rescale_rnd (container->duration, rate, AV_TIME_BASE, AV_ROUND_UP);

            if (frames < 1)
                return fail();

            frame = av_frame_alloc();
            packet = av_packet_alloc();

            if (frame == nullptr || packet == nullptr)
                return fail();

            sampleRate = rate;
            sourceChannels = channels;
            numChannels = (unsigned int) juce::jmin (channels, 2);
            bitsPerSample = 32;
            usesFloatingPointData = true;
            lengthInSamples = juce::jmax ((juce::int64) 1, frames);
        }

        void fail()
        {
            avcodec_free_context (&decoder);
            avformat_close_input (&container);
            sampleRate = 0.0;
        }

        juce::int64 preRollFrames() const { return (juce::int64) (sampleRate * 0.25); }

        bool bufferHolds (juce::int64 pos) const
        {
            return pos >= bufferStart && pos < bufferStart + bufferFrames;
        }

        bool seekBefore (juce::int64 pos, juce::int64 preRoll)
        {
            return seekTo (juce::jmax ((juce::int64) 0, pos - preRoll));
        }

        bool seekTo (juce::int64 target)
        {
            auto* stream = container->streams[streamIndex];
            const auto rate = (int) sampleRate;
            auto timestamp = av_rescale_q (target, AVRational { 1, rate }, stream->time_base);

            if (stream->start_time != AV_NOPTS_VALUE && target == 0)
                timestamp = juce::jmin (timestamp, stream->start_time);

            if (av_seek_frame (container, streamIndex, timestamp, AVSEEK_FLAG_BACKWARD) < 0)
                return false;

            avcodec_flush_buffers (decoder);
            bufferFrames = 0;
            bufferStart = target;
            seekTarget = target;
            endOfStream = false;
            draining = false;
            freshSeek = true;
            return true;
        }

        // Decodes the next frame of the stream into the decoded buffer.
        // False on a decoder failure; at the end of the stream it sets the flag.
        bool decodeNextFrame()
        {
            int emptyReads = 0;

            for (;;)
            {
                const int received = avcodec_receive_frame (decoder, frame);

                if (received == 0)
                    return takeFrame();

                if (received == AVERROR_EOF)
                {
                    endOfStream = true;
                    return true;
                }

                if (received != AVERROR (EAGAIN))
                    return false;

                if (draining)
                {
                    endOfStream = true;
                    return true;
                }

                const int read = av_read_frame (container, packet);

                if (read == AVERROR_EOF)
                {
                    draining = true;
                    if (avcodec_send_packet (decoder, nullptr) < 0)
                        endOfStream = true;
                    continue;
                }

                if (read < 0)
                    return false;

                if (packet->stream_index != streamIndex)
                {
                    av_packet_unref (packet);
                    continue;
                }

                avcodec_send_packet (decoder, packet);
                av_packet_unref (packet);

                // A packet that gives no samples (priming, a damaged packet) is
                // skipped, but not without end.
                if (++emptyReads > maxEmptyReads)
                    return false;
            }
        }

        bool takeFrame()
        {
            const int frames = frame->nb_samples;
            const auto previousEnd = bufferStart + bufferFrames;

            decoded.resize ((size_t) juce::jmax (frames, 1) * (size_t) sourceChannels);
            auto* out = reinterpret_cast<uint8_t*> (decoded.data());
            const int converted = swr_convert (resampler, &out, frames,
                                               const_cast<const uint8_t**> (frame->extended_data), frames);
            const auto pts = frame->best_effort_timestamp;
            av_frame_unref (frame);

            if (converted < 0)
                return false;

            bufferFrames = converted;

            if (pts != AV_NOPTS_VALUE)
            {
                const auto seconds = (double) pts * av_q2d (container->streams[streamIndex]->time_base);
                bufferStart = juce::jmax ((juce::int64) 0, (juce::int64) std::llround (seconds * sampleRate));
            }
            else
            {
                bufferStart = previousEnd;
            }

            return true;
        }

        AVFormatContext* container = nullptr;
        AVCodecContext* decoder = nullptr;
        SwrContext* resampler = nullptr;
        AVFrame* frame = nullptr;
        AVPacket* packet = nullptr;
        int streamIndex = -1;

        std::mutex mutex;
        int sourceChannels = 0;
        std::vector<float> decoded;
        juce::int64 bufferStart = 0, bufferFrames = 0, nextRead = 0, seekTarget = 0;
        bool endOfStream = false, draining = false, freshSeek = false;
        int seekRetries = 0;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (M4aReader)
    };

    //==============================================================================
    class M4aAudioFormat : public juce::AudioFormat
    {
    public:
        M4aAudioFormat() : AudioFormat (m4aFormatName, ".m4a") {}

        juce::Array<int> getPossibleSampleRates() override { return {}; }
        juce::Array<int> getPossibleBitDepths() override { return {}; }
        bool canDoStereo() override { return true; }
        bool canDoMono() override { return true; }
        bool isCompressed() override { return true; }

        juce::AudioFormatReader* createReaderFor (juce::InputStream* in, bool deleteStreamIfOpeningFails) override
        {
            auto reader = std::make_unique<M4aReader> (in);

            if (reader->isOpen())
                return reader.release();

            if (! deleteStreamIfOpeningFails)
                reader->input = nullptr;

            return nullptr;
        }

        juce::AudioFormatWriter* createWriterFor (juce::OutputStream*, double, unsigned int, int,
                                                  const juce::StringPairArray&, int) override
        {
            return nullptr;
        }

        using AudioFormat::createWriterFor;
    };

    //==============================================================================
    // True unless a metadata chunk of a WAV (RIFF, RF64) or AIFF (FORM) file
    // claims more bytes than follow it: JUCE's readers size their buffers from
    // those headers. The audio chunk may be cut short (JUCE reads what is there).
    // The stream is left where it was.
    bool chunkSizesFit (juce::InputStream& in, bool aiff)
    {
        const auto start = in.getPosition();
        const auto total = in.getTotalLength();
        bool fits = true;
        char id[4] {};

        auto is = [&] (const char* name) { return std::memcmp (id, name, 4) == 0; };

        if (total >= 0 && in.read (id, 4) == 4 && (aiff ? is ("FORM") : (is ("RIFF") || is ("RF64"))))
        {
            in.readInt();

            if (in.read (id, 4) == 4 && (aiff ? (is ("AIFF") || is ("AIFC")) : is ("WAVE")))
            {
                while (in.getPosition() + 8 <= total && in.read (id, 4) == 4)
                {
                    const auto size = (juce::int64) (juce::uint32) (aiff ? in.readIntBigEndian() : in.readInt());
                    const auto remaining = total - in.getPosition();

                    if (size > remaining)
                    {
                        fits = is (aiff ? "SSND" : "data");
                        break;
                    }

                    in.setPosition (in.getPosition() + size + (size & 1));
                }
            }
        }

        in.setPosition (start);
        return fits;
    }

    // Refuses the stream as a format's reader does, deleting it when asked.
    juce::AudioFormatReader* refuse (juce::InputStream* in, bool deleteStreamIfOpeningFails)
    {
        if (deleteStreamIfOpeningFails)
            delete in;

        return nullptr;
    }

    // JUCE's WAV reader behind the chunk-size check.
    class CheckedWavFormat : public juce::WavAudioFormat
    {
    public:
        juce::AudioFormatReader* createReaderFor (juce::InputStream* in, bool deleteStreamIfOpeningFails) override
        {
            if (in != nullptr && ! chunkSizesFit (*in, false))
                return refuse (in, deleteStreamIfOpeningFails);

            return WavAudioFormat::createReaderFor (in, deleteStreamIfOpeningFails);
        }
    };

    //==============================================================================
    // JUCE's AIFF reader behind the chunk-size check, refusing also a header
    // whose frames hold no bytes: the reader divides by the frame size.
    class CheckedAiffFormat : public juce::AiffAudioFormat
    {
    public:
        juce::AudioFormatReader* createReaderFor (juce::InputStream* in, bool deleteStreamIfOpeningFails) override
        {
            if (in != nullptr && ! chunkSizesFit (*in, true))
                return refuse (in, deleteStreamIfOpeningFails);

            std::unique_ptr<juce::AudioFormatReader> reader (AiffAudioFormat::createReaderFor (in, deleteStreamIfOpeningFails));

            if (reader == nullptr || reader->lengthInSamples <= 0 || reader->numChannels * reader->bitsPerSample / 8 > 0)
                return reader.release();

            if (! deleteStreamIfOpeningFails)
                reader->input = nullptr;

            return nullptr;
        }
    };

    //==============================================================================
    // JUCE's MP3 reader with the decoder delay cut from the start.
    class DelayTrimmedMp3Format : public juce::MP3AudioFormat
    {
    public:
        juce::AudioFormatReader* createReaderFor (juce::InputStream* in, bool deleteStreamIfOpeningFails) override
        {
            auto* reader = MP3AudioFormat::createReaderFor (in, deleteStreamIfOpeningFails);

            if (reader == nullptr || reader->lengthInSamples <= mp3DecoderDelay)
                return reader;

            return new juce::AudioSubsectionReader (reader, mp3DecoderDelay,
                                                    reader->lengthInSamples - mp3DecoderDelay, true);
        }
    };
}

void registerBasicAudioFormats (juce::AudioFormatManager& manager)
{
    manager.registerFormat (new CheckedWavFormat(), true);
    manager.registerFormat (new CheckedAiffFormat(), false);
    manager.registerFormat (new juce::FlacAudioFormat(), false);
    manager.registerFormat (new juce::OggVorbisAudioFormat(), false);
    manager.registerFormat (new DelayTrimmedMp3Format(), false);
}

void registerAudioFormats (juce::AudioFormatManager& manager)
{
    manager.registerFormat (new M4aAudioFormat(), false);
    registerBasicAudioFormats (manager);
}
