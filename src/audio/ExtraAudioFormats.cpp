#include "audio/ExtraAudioFormats.h"
#include "audio/DecodedSamples.h"
#include "audio/Mp3FrameCutter.h"
#include "audio/Mp3FrameHeader.h"
#include "audio/Mp3FramePlaces.h"
#include "audio/OggPages.h"

#include <cstring>

#include <atomic>
#include <mutex>
#include <vector>

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/intreadwrite.h>
#include <libavutil/mathematics.h>
#include <libswresample/swresample.h>
}

namespace
{
    // The samples an MP3 decoder puts in front of the music; FFmpeg's MP3
    // reader skips them (and the encoder's delay) itself only where the file
    // says how long that delay is.
    constexpr juce::int64 mp3DecoderDelay = 529;

    // No file the program reads has more channels, and JUCE's WAV and AIFF
    // readers never finish a read of frames wider than their 5760-byte
    // buffer (32 channels of 64 bits are 256 bytes).
    constexpr unsigned int maxFileChannels = 32;

    // A file FFmpeg decodes, with the one demuxer that may read it: FFmpeg
    // never guesses the format of a file from its contents here, so a file
    // named .m4a cannot lead it to a playlist, another file or the network.
    struct FfmpegFileType
    {
        const char* formatName;
        const char* extension;
        const char* demuxer;
        bool isMp3, isOgg;
    };

    const FfmpegFileType m4aFiles { "MPEG-4 Audio", ".m4a", "mp4", false, false };
    const FfmpegFileType mp3Files { "MP3 file", ".mp3", "mp3", true, false };
    const FfmpegFileType flacFiles { "FLAC file", ".flac", "flac", false, false };
    const FfmpegFileType oggFiles { "Ogg-Vorbis file", ".ogg", "ogg", false, true };

    // No one allocation FFmpeg makes for a file may exceed this: a damaged
    // header can claim tables of gigabytes, and on Linux such an allocation
    // does not fail but brings the out-of-memory killer. A 20-minute track
    // needs a small fraction of it.
    constexpr size_t maxFfmpegAllocation = 64 * 1024 * 1024;

    // Opens the file with the type's demuxer and FFmpeg's file protocol only.
    AVFormatContext* openContainer (const juce::String& path, const FfmpegFileType& type)
    {
        // FFmpeg's own messages about a damaged file go nowhere: the reader
        // fails, and its caller says so in its own words.
        static std::once_flag quiet;
        std::call_once (quiet, []
        {
            av_log_set_level (AV_LOG_QUIET);
            av_max_alloc (maxFfmpegAllocation);
        });

        const auto* demuxer = av_find_input_format (type.demuxer);

        if (demuxer == nullptr)
            return nullptr;

        AVDictionary* options = nullptr;
        av_dict_set (&options, "protocol_whitelist", "file", 0);
        AVFormatContext* container = nullptr;
        const auto opened = avformat_open_input (&container, ("file:" + path).toRawUTF8(), demuxer, &options);
        av_dict_free (&options);
        return opened == 0 ? container : nullptr;
    }

    //==============================================================================
    // Decodes the first audio stream of an MPEG-4, MP3, FLAC or Ogg file into
    // interleaved floats, one decoded frame at a time. Sequential reads
    // continue decoding; a jump outside the decoded frame seeks a quarter of
    // a second early and decodes forward, so that the decoder has settled at
    // the requested sample.
    //
    // An MP3 file starts at its music: where its header gives the encoder's
    // delay and padding FFmpeg removes both, else the decoder's delay is cut
    // here. Its length is counted from its frames when it opens (no samples
    // are decoded for that), so it is exact whatever its header claims; each
    // frame's time follows from its place in the file (Mp3FramePlaces), also
    // behind a frame whose header was damaged.
    //
    // A frame the decoder refuses, or one holding samples beyond +-4.0, is
    // left out; frames are placed by their time stamps, so a left-out frame
    // is silence of its own length and what follows stays where it was.
    class FfmpegReader : public juce::AudioFormatReader,
                         public DecodeReport
    {
    public:
        FfmpegReader (juce::InputStream* in, const FfmpegFileType& fileType)
            : AudioFormatReader (in, fileType.formatName), type (fileType)
        {
            auto* fileStream = dynamic_cast<juce::FileInputStream*> (in);

            if (fileStream != nullptr && fileStream->getFile().hasFileExtension (type.extension))
            {
                open (fileStream->getFile().getFullPathName());

                if (type.isOgg && isOpen())
                    readOggPages (*fileStream);
            }
        }

        ~FfmpegReader() override
        {
            av_frame_free (&frame);
            av_packet_free (&packet);
            forgetMp3Bytes();
            swr_free (&resampler);
            av_channel_layout_uninit (&resamplerLayout);
            av_channel_layout_uninit (&outputLayout);
            avcodec_free_context (&decoder);
            avformat_close_input (&container);
        }

        bool isOpen() const noexcept { return container != nullptr && sampleRate > 0.0; }

        juce::int64 getDeliveredEnd() const override { return deliveredEnd.load(); }
        int getDamagedFrames() const override { return damagedFrames.load(); }
        juce::int64 getStatedLength() const override { return lengthInSamples + statedExtra; }
        bool endsCutShort() const override { return cutShort; }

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
        // Packets in a row that give no samples (priming, damaged packets)
        // before the rest of the stream counts as lost; read errors in a row.
        static constexpr int maxEmptyReads = 65536;
        static constexpr int maxReadErrors = 64;
        static constexpr int maxSeekRetries = 8;

        void open (const juce::String& path)
        {
            if ((container = openContainer (path, type)) == nullptr)
                return;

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
            // A FLAC frame whose checksum fails is refused, not played damaged.
            decoder->err_recognition |= AV_EF_CRCCHECK | AV_EF_EXPLODE;

            if (avcodec_open2 (decoder, codec, nullptr) < 0)
                return fail();

            const int rate = decoder->sample_rate;
            const int channels = decoder->ch_layout.nb_channels;

            if (rate <= 0 || channels <= 0)
                return fail();

            if (decoder->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
                av_channel_layout_default (&outputLayout, channels);
            else
                av_channel_layout_copy (&outputLayout, &decoder->ch_layout);

            if (! makeResampler (decoder->ch_layout, decoder->sample_fmt, rate))
                return fail();

            // The stream's own frame count where the container gives it; the
            // file's overall duration only as a fallback.
            juce::int64 frames = 0;

            if (type.isMp3)
                frames = countMp3Frames (path, rate);
            else if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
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

        // FFmpeg reads an Ogg stream's length from the last page it meets
        // before a damaged one near the end; the last intact page tells it.
        void readOggPages (juce::InputStream& in)
        {
            oggPages = std::make_unique<OggPages> (in);
            cutShort = ! oggPages->endsOnLastPage();

            const auto* stream = container->streams[streamIndex];
            oggStart = stream->start_time != AV_NOPTS_VALUE ? av_rescale_q (stream->start_time, stream->time_base,
                                                                            AVRational { 1, (int) sampleRate })
                                                            : 0;

            if (oggPages->getLastGranule() > 0)
                lengthInSamples = juce::jmax (lengthInSamples, oggPages->getLastGranule() - oggStart);
        }

        // The samples of the MP3 file's frames less those FFmpeg or this
        // reader skip; sets origin, the stream position of the file's sample 0.
        juce::int64 countMp3Frames (const juce::String& path, int rate)
        {
            // A container of its own: the reading one stays at the start.
            AVFormatContext* scan = openContainer (path, type);

            if (scan == nullptr)
                return 0;

            if (avformat_find_stream_info (scan, nullptr) < 0 || (int) scan->nb_streams <= streamIndex)
            {
                avformat_close_input (&scan);
                return 0;
            }

            auto* counted = av_packet_alloc();
            juce::int64 skipped = 0, firstPts = 0, firstPos = -1;
            bool first = true, headerSkips = false, endSkips = false;
            const auto timeBase = scan->streams[streamIndex]->time_base;
            Mp3FrameCutter cutter;
            Mp3FrameCutter::Frame cut;
            std::vector<uint8_t> cutBytes;

            const auto placeCutFrames = [&]
            {
                while (cutter.pop (cut, cutBytes))
                    mp3Places.add (cut, av_rescale_q (cut.header.samplesPerFrame, AVRational { 1, cut.header.sampleRate }, timeBase),
                                   firstPts);
            };

            while (counted != nullptr && av_read_frame (scan, counted) >= 0)
            {
                if (counted->stream_index == streamIndex)
                {
                    if (firstPos < 0)
                    {
                        firstPts = counted->pts != AV_NOPTS_VALUE ? counted->pts : 0;
                        firstPos = counted->pos;
                    }

                    cutter.push (counted->pos, counted->data, counted->size);
                    placeCutFrames();
                }

                if (counted->stream_index == streamIndex && counted->duration > 0)
                {
                    size_t size = 0;

                    if (const auto* skip = av_packet_get_side_data (counted, AV_PKT_DATA_SKIP_SAMPLES, &size); skip != nullptr && size >= 8)
                    {
                        skipped += (juce::int64) AV_RL32 (skip) + (juce::int64) AV_RL32 (skip + 4);
                        headerSkips = headerSkips || (first && AV_RL32 (skip) > 0);
                        endSkips = endSkips || AV_RL32 (skip + 4) > 0;
                    }

                    first = false;
                }

                av_packet_unref (counted);
            }

            av_packet_free (&counted);
            cutter.end();
            placeCutFrames();
            mp3Places.finish();
            cutShort = mp3Places.endsInsideAFrame();
            const auto duration = mp3Places.getEnd() - mp3Places.getStart();

            // The length the file's info frame states, where it has one.
            const auto statedDuration = scan->duration_estimation_method == AVFMT_DURATION_FROM_STREAM
                                     ? scan->streams[streamIndex]->duration : (int64_t) 0;

            avformat_close_input (&scan);

            const auto* stream = container->streams[streamIndex];
            const auto start = stream->start_time != AV_NOPTS_VALUE ? av_rescale_q (stream->start_time, stream->time_base, AVRational { 1, rate }) : 0;
            origin = headerSkips ? start : start + mp3DecoderDelay;

            // FFmpeg marks the encoder's padding on the packet its count of
            // frames calls the last, which a damaged header leaves unmarked;
            // a stream cut short holds none of it.
            // (The decoder's own delay moves the music that much later.)
            const auto padding = headerSkips && ! endSkips && firstPos > 0
                               ? juce::jmax ((juce::int64) 0, (juce::int64) readMp3EndPadding (path, firstPos) - mp3DecoderDelay) : (juce::int64) 0;
            const bool whole = statedDuration <= duration;

            if (whole)
                skipped += padding;
            else
                statedExtra = juce::jmax ((juce::int64) 0, (juce::int64) av_rescale_q (statedDuration - duration, timeBase,
                                                                                       AVRational { 1, rate }) - padding);

            return av_rescale_q (duration, timeBase, AVRational { 1, rate }) - skipped - (headerSkips ? 0 : mp3DecoderDelay);
        }

        static int readMp3EndPadding (const juce::String& path, juce::int64 firstFramePos)
        {
            constexpr int largestFrame = 2881;
            juce::FileInputStream in ((juce::File (path)));
            const auto from = juce::jmax ((juce::int64) 0, firstFramePos - largestFrame);
            uint8_t tail[largestFrame];
            const auto size = (int) (firstFramePos - from);

            if (! in.openedOk() || ! in.setPosition (from) || in.read (tail, size) != size)
                return -1;

            return Mp3FrameHeader::readEndPadding (tail, size);
        }

        // Converts frames of that layout and sample format to floats in the
        // layout the stream opened with.
        bool makeResampler (const AVChannelLayout& layout, int format, int rate)
        {
            swr_free (&resampler);
            av_channel_layout_uninit (&resamplerLayout);
            resamplerFormat = format;

            if (layout.nb_channels <= 0)
                return false;

            if (layout.order == AV_CHANNEL_ORDER_UNSPEC)
                av_channel_layout_default (&resamplerLayout, layout.nb_channels);
            else if (av_channel_layout_copy (&resamplerLayout, &layout) < 0)
                return false;

            return swr_alloc_set_opts2 (&resampler, &outputLayout, AV_SAMPLE_FMT_FLT, rate,
                                        &resamplerLayout, (AVSampleFormat) format, rate, 0, nullptr) >= 0
                && swr_init (resampler) >= 0;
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
            auto timestamp = av_rescale_q (target + origin, AVRational { 1, rate }, stream->time_base);

            if (stream->start_time != AV_NOPTS_VALUE && target == 0)
                timestamp = juce::jmin (timestamp, stream->start_time);

            if (av_seek_frame (container, streamIndex, timestamp, AVSEEK_FLAG_BACKWARD) < 0)
                return false;

            avcodec_flush_buffers (decoder);

            forgetMp3Bytes();
            oggPagePos = -1;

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
            int emptyReads = 0, readErrors = 0;

            for (;;)
            {
                const int received = avcodec_receive_frame (decoder, frame);

                if (received == 0)
                {
                    if (takeFrame())
                        return true;

                    continue;
                }

                if (received == AVERROR_EOF)
                {
                    endOfStream = true;
                    return true;
                }

                // A frame the decoder refused is skipped like a packet that
                // gives nothing; the frames after it keep their places.
                if (received != AVERROR (EAGAIN))
                    damagedFrames.fetch_add (1);

                if (draining)
                {
                    endOfStream = true;
                    return true;
                }

                // A frame the MP3 cutter has ready goes first.
                if (type.isMp3 && nextMp3Packet())
                {
                    if (avcodec_send_packet (decoder, packet) < 0)
                        damagedFrames.fetch_add (1);

                    av_packet_unref (packet);
                    continue;
                }

                const int read = av_read_frame (container, packet);

                if (read == AVERROR_EOF || (read < 0 && ++readErrors > maxReadErrors) || ++emptyReads > maxEmptyReads)
                {
                    // The bytes of the MP3 stream's last frame come out first.
                    if (type.isMp3 && ! mp3Ended)
                    {
                        mp3Cutter.end();
                        mp3Ended = true;
                        continue;
                    }

                    draining = true;
                    if (avcodec_send_packet (decoder, nullptr) < 0)
                        endOfStream = true;
                    continue;
                }

                if (read < 0)
                    continue;

                readErrors = 0;

                if (packet->stream_index != streamIndex)
                {
                    av_packet_unref (packet);
                    continue;
                }

                if (type.isMp3)
                {
                    takeMp3Bytes();
                    av_packet_unref (packet);
                    continue;
                }

                if (type.isOgg)
                    placeOggPacket();

                if (avcodec_send_packet (decoder, packet) < 0)
                    damagedFrames.fetch_add (1);

                av_packet_unref (packet);
            }
        }

        // The bytes of a demuxer packet go to the MP3 cutter; what it says
        // about the samples to skip goes with the frame that starts it.
        void takeMp3Bytes()
        {
            if (av_packet_get_side_data (packet, AV_PKT_DATA_SKIP_SAMPLES, nullptr) != nullptr)
            {
                if (auto* props = av_packet_alloc())
                {
                    av_packet_copy_props (props, packet);
                    props->pos = packet->pos;
                    mp3SideData.push_back (props);
                }
            }

            mp3Cutter.push (packet->pos, packet->data, packet->size);
        }

        // The cutter's next frame as the packet to decode, at its time.
        bool nextMp3Packet()
        {
            Mp3FrameCutter::Frame frame;

            if (! mp3Cutter.pop (frame, mp3FrameBytes) || av_new_packet (packet, (int) mp3FrameBytes.size()) < 0)
                return false;

            std::memcpy (packet->data, mp3FrameBytes.data(), mp3FrameBytes.size());
            packet->stream_index = streamIndex;
            packet->pos = frame.pos;

            while (! mp3SideData.empty() && mp3SideData.front()->pos <= frame.pos)
            {
                if (mp3SideData.front()->pos == frame.pos)
                    av_packet_copy_props (packet, mp3SideData.front());

                av_packet_free (&mp3SideData.front());
                mp3SideData.erase (mp3SideData.begin());
            }

            juce::int64 pts = 0;
            packet->pts = packet->dts = mp3Places.timeOf (frame.pos, pts) ? pts : AV_NOPTS_VALUE;
            packet->pos = frame.pos;
            return true;
        }

        void forgetMp3Bytes()
        {
            mp3Cutter.reset();
            mp3Ended = false;

            for (auto* props : mp3SideData)
                av_packet_free (&props);

            mp3SideData.clear();
        }

        // After a lost Ogg page FFmpeg gives the next page's first packet the
        // time where the lost page began, and on the stream's last page every
        // packet after it too. The page's place tells where its packets
        // begin: a first packet far from it is moved there, and the packets
        // that follow on from it with it.
        void placeOggPacket()
        {
            // Farther than any block of Vorbis moves its neighbour's time stamp.
            constexpr juce::int64 lostPageJump = 4096;

            if (oggPages == nullptr || packet->pts == AV_NOPTS_VALUE)
                return;

            const auto timeBase = container->streams[streamIndex]->time_base;
            const AVRational samples { 1, (int) sampleRate };

            if (packet->pos != oggPagePos)
            {
                oggPagePos = packet->pos;
                oggShift = 0;
                juce::int64 start = 0;

                if (oggPages->startOfPageAt (packet->pos, start))
                {
                    const auto shift = start - oggStart - av_rescale_q (packet->pts, timeBase, samples);

                    if (std::abs (shift) > lostPageJump)
                        oggShift = av_rescale_q (shift, samples, timeBase);
                }
            }
            else if (oggShift != 0 && packet->pts != oggNextPts)
            {
                oggShift = 0;   // this one has its own time again
            }

            oggNextPts = packet->pts + packet->duration;
            packet->pts += oggShift;
            packet->dts = packet->pts;
        }

        // Takes the received frame into the decoded buffer; false when it is
        // left out (the buffer then holds nothing, and what it held is gone).
        bool takeFrame()
        {
            const int frames = frame->nb_samples;
            const auto previousEnd = bufferStart + bufferFrames;
            const auto pts = frame->best_effort_timestamp;

            juce::int64 start = previousEnd;

            if (pts != AV_NOPTS_VALUE)
            {
                const auto seconds = (double) pts * av_q2d (container->streams[streamIndex]->time_base);
                start = (juce::int64) std::llround (seconds * sampleRate) - origin;
                // An MP3 frame can begin before the file's sample 0.
                start = type.isMp3 ? start : juce::jmax ((juce::int64) 0, start);
            }

            const auto leaveOut = [&]
            {
                av_frame_unref (frame);
                damagedFrames.fetch_add (1);
                bufferStart = pts != AV_NOPTS_VALUE ? start : previousEnd + frames;
                bufferFrames = 0;
                return false;
            };

            // A damaged or changing stream can decode to frames of another
            // layout or format than it opened with (converting those as the
            // first would read planes the frame does not have), or of
            // another rate, which is left out as silence.
            if (frame->sample_rate != (int) sampleRate || frames <= 0)
                return leaveOut();

            if ((frame->format != resamplerFormat || av_channel_layout_compare (&frame->ch_layout, &resamplerLayout) != 0)
                && ! makeResampler (frame->ch_layout, frame->format, (int) sampleRate))
                return leaveOut();

            decoded.resize ((size_t) frames * (size_t) sourceChannels);
            auto* out = reinterpret_cast<uint8_t*> (decoded.data());
            const int converted = swr_convert (resampler, &out, frames,
                                               const_cast<const uint8_t**> (frame->extended_data), frames);

            if (converted <= 0)
                return leaveOut();

            // Values no recording holds mark the frame damaged.
            for (size_t i = 0; i < (size_t) converted * (size_t) sourceChannels; ++i)
                if (DecodedSamples::isDamaged (decoded[i]))
                    return leaveOut();

            av_frame_unref (frame);
            bufferStart = start;
            bufferFrames = converted;

            if (bufferStart + bufferFrames > deliveredEnd.load())
                deliveredEnd.store (juce::jmin (lengthInSamples, bufferStart + bufferFrames));

            return true;
        }

        const FfmpegFileType& type;
        AVFormatContext* container = nullptr;
        AVCodecContext* decoder = nullptr;
        SwrContext* resampler = nullptr;
        AVChannelLayout outputLayout {}, resamplerLayout {};
        int resamplerFormat = -1;
        AVFrame* frame = nullptr;
        AVPacket* packet = nullptr;
        int streamIndex = -1;
        juce::int64 origin = 0;
        Mp3FramePlaces mp3Places;
        Mp3FrameCutter mp3Cutter;
        std::vector<uint8_t> mp3FrameBytes;
        std::vector<AVPacket*> mp3SideData;
        bool mp3Ended = false;
        juce::int64 statedExtra = 0;
        bool cutShort = false;
        std::unique_ptr<OggPages> oggPages;
        juce::int64 oggStart = 0, oggPagePos = -1, oggShift = 0, oggNextPts = 0;

        std::mutex mutex;
        int sourceChannels = 0;
        std::vector<float> decoded;
        juce::int64 bufferStart = 0, bufferFrames = 0, nextRead = 0, seekTarget = 0;
        bool endOfStream = false, draining = false, freshSeek = false;
        int seekRetries = 0;
        std::atomic<juce::int64> deliveredEnd { 0 };
        std::atomic<int> damagedFrames { 0 };

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FfmpegReader)
    };

    //==============================================================================
    // The reader, or null (the stream deleted when asked) when its layout is
    // one that JUCE's readers or ours cannot read safely: no channels or more
    // than maxFileChannels, or samples under 8 or over 64 bits, of which a
    // frame holds no bytes (JUCE's readers divide by its size) or is wider
    // than their buffer.
    juce::AudioFormatReader* keepIfUsable (juce::AudioFormatReader* opened, bool deleteStreamIfOpeningFails)
    {
        std::unique_ptr<juce::AudioFormatReader> reader (opened);

        if (reader == nullptr
            || (reader->numChannels >= 1 && reader->numChannels <= maxFileChannels
                && reader->bitsPerSample >= 8 && reader->bitsPerSample <= 64))
            return reader.release();

        if (! deleteStreamIfOpeningFails)
            reader->input = nullptr;

        return nullptr;
    }

    // One of JUCE's formats with the layout check above.
    template <typename Format>
    class CheckedFormat : public Format
    {
    public:
        juce::AudioFormatReader* createReaderFor (juce::InputStream* in, bool deleteStreamIfOpeningFails) override
        {
            return keepIfUsable (Format::createReaderFor (in, deleteStreamIfOpeningFails), deleteStreamIfOpeningFails);
        }
    };

    //==============================================================================
    class FfmpegAudioFormat : public juce::AudioFormat
    {
    public:
        explicit FfmpegAudioFormat (const FfmpegFileType& fileType)
            : AudioFormat (fileType.formatName, fileType.extension), type (fileType) {}

        juce::Array<int> getPossibleSampleRates() override { return {}; }
        juce::Array<int> getPossibleBitDepths() override { return {}; }
        bool canDoStereo() override { return true; }
        bool canDoMono() override { return true; }
        bool isCompressed() override { return true; }

        juce::AudioFormatReader* createReaderFor (juce::InputStream* in, bool deleteStreamIfOpeningFails) override
        {
            auto reader = std::make_unique<FfmpegReader> (in, type);

            if (reader->isOpen())
                return keepIfUsable (reader.release(), deleteStreamIfOpeningFails);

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

    private:
        const FfmpegFileType& type;
    };

    //==============================================================================
    // True unless a chunk of the RIFF (WAV) or FORM (AIFF) file claims more
    // bytes than follow it, or an AIFF marker or comment chunk claims more
    // entries than it holds (each takes at least 8 bytes). JUCE's readers
    // size buffers from those headers and read every claimed entry, also
    // past the chunk. The audio chunk may be cut short (JUCE reads what is
    // there).
    bool chunkSizesFit (juce::InputStream& in, bool aiff)
    {
        const auto start = in.getPosition();
        const auto total = in.getTotalLength();
        bool fits = true;
        char id[4] {};

        auto is = [&] (const char* name) { return std::memcmp (id, name, 4) == 0; };
        auto readSize = [&] { return (juce::int64) (juce::uint32) (aiff ? in.readIntBigEndian() : in.readInt()); };

        if (total >= 0 && in.read (id, 4) == 4 && (aiff ? is ("FORM") : (is ("RIFF") || is ("RF64"))))
        {
            readSize();

            if (in.read (id, 4) == 4 && (aiff ? (is ("AIFF") || is ("AIFC")) : is ("WAVE")))
            {
                while (in.getPosition() + 8 <= total && in.read (id, 4) == 4)
                {
                    const auto size = readSize();
                    const auto remaining = total - in.getPosition();

                    if (size > remaining)
                    {
                        fits = is (aiff ? "SSND" : "data");
                        break;
                    }

                    if (aiff && (is ("MARK") || is ("COMT")))
                    {
                        const auto entries = size >= 2 ? (juce::int64) (juce::uint16) in.readShortBigEndian() : -1;

                        if (entries < 0 || entries * 8 > size - 2)
                        {
                            fits = false;
                            break;
                        }

                        in.setPosition (in.getPosition() - 2);
                    }

                    in.setPosition (in.getPosition() + size + (size & 1));
                }
            }
        }

        in.setPosition (start);
        return fits;
    }

    // JUCE's WAV or AIFF reader with the layout check and the chunk check above.
    template <typename Format, bool aiff>
    class CheckedChunkFormat : public CheckedFormat<Format>
    {
    public:
        juce::AudioFormatReader* createReaderFor (juce::InputStream* in, bool deleteStreamIfOpeningFails) override
        {
            if (in != nullptr && ! chunkSizesFit (*in, aiff))
            {
                if (deleteStreamIfOpeningFails)
                    delete in;

                return nullptr;
            }

            return CheckedFormat<Format>::createReaderFor (in, deleteStreamIfOpeningFails);
        }
    };
}

void registerBasicAudioFormats (juce::AudioFormatManager& manager)
{
    manager.registerFormat (new CheckedChunkFormat<juce::WavAudioFormat, false>(), true);
    manager.registerFormat (new CheckedChunkFormat<juce::AiffAudioFormat, true>(), false);
    manager.registerFormat (new FfmpegAudioFormat (flacFiles), false);
    manager.registerFormat (new FfmpegAudioFormat (oggFiles), false);
    manager.registerFormat (new FfmpegAudioFormat (mp3Files), false);
}

void registerAudioFormats (juce::AudioFormatManager& manager)
{
    manager.registerFormat (new FfmpegAudioFormat (m4aFiles), false);
    registerBasicAudioFormats (manager);
}
