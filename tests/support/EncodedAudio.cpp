/*
 * Turns a sample callback into a compressed file: planar float frames go to an FFmpeg encoder, and
 * its packets are drained into the muxer after each frame. Setup errors collect in one text that
 * skips the later stages, so an encoder that fails to open and a file that cannot be written share
 * the cleanup at the end. A missing muxer or encoder returns earlier, before there is more to
 * free.
 */
#include "support/EncodedAudio.h"

// FFmpeg's headers are plain C and need C linkage here for the linker to find their functions.
extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

namespace testsupport
{
std::string encodeAudio (const juce::File& file, EncodedCodec kind, int channels, int rate, juce::int64 frames,
                         const std::function<float (int channel, juce::int64 frame)>& sample)
{
    const bool aac = kind == EncodedCodec::aac || kind == EncodedCodec::aacFastStart;
    const char* muxer = aac ? "mp4" : "mp3";
    const auto codecId = aac ? AV_CODEC_ID_AAC : AV_CODEC_ID_MP3;

    AVFormatContext* out = nullptr;
    if (avformat_alloc_output_context2 (&out, nullptr, muxer, file.getFullPathName().toRawUTF8()) < 0)
        return "no muxer";

    const auto* codec = avcodec_find_encoder (codecId);
    if (codec == nullptr)
    {
        avformat_free_context (out);
        return "no encoder";
    }

    auto* ctx = avcodec_alloc_context3 (codec);
    ctx->sample_rate = rate;
    // Stereo, for example, gets 192000 bits per second.
    ctx->bit_rate = 96000 * channels;

    // A variable bitrate: each frame as large as its sound needs.
    if (kind == EncodedCodec::mp3Vbr)
    {
        ctx->bit_rate = 0;
        ctx->flags |= AV_CODEC_FLAG_QSCALE;
        // With the quality flag set, the encoder aims at a quality level instead of a rate. FFmpeg
        // takes that level in lambda units, so 4 is scaled.
        ctx->global_quality = FF_QP2LAMBDA * 4;
    }
    av_channel_layout_default (&ctx->ch_layout, channels);
    ctx->sample_fmt = codec->sample_fmts != nullptr ? codec->sample_fmts[0] : AV_SAMPLE_FMT_FLTP;
    // Planar float wins wherever the encoder lists it, because the fill loop below writes one
    // plane of floats per channel.
    for (auto* f = codec->sample_fmts; f != nullptr && *f != AV_SAMPLE_FMT_NONE; ++f)
        if (*f == AV_SAMPLE_FMT_FLTP)
            ctx->sample_fmt = *f;
    ctx->time_base = { 1, rate };
    // MP4 keeps the codec setup in the file header rather than in the packets. The encoder must
    // know this before it is opened.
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
            // The muxer may change the stream's time base when it writes the header, so timestamps
            // are converted from the encoder's.
            av_packet_rescale_ts (packet, ctx->time_base, stream->time_base);
            packet->stream_index = stream->index;
            av_interleaved_write_frame (out, packet);
        }
    };

    if (error.empty())
    {
        // Copied only after the encoder has opened, when its setup data exists.
        avcodec_parameters_from_context (stream->codecpar, ctx);
        stream->time_base = ctx->time_base;

        AVDictionary* options = nullptr;
        if (kind == EncodedCodec::mp3WithoutHeader)
            av_dict_set (&options, "write_xing", "0", 0);
        if (kind == EncodedCodec::aacFastStart)
            av_dict_set (&options, "movflags", "+faststart", 0);

        if (avio_open (&out->pb, file.getFullPathName().toRawUTF8(), AVIO_FLAG_WRITE) < 0
            || avformat_write_header (out, &options) < 0)
            error = "cannot write the file";

        av_dict_free (&options);
    }

    if (error.empty())
    {
        // A frame size of zero means that the encoder accepts any length.
        const int frameSize = ctx->frame_size > 0 ? ctx->frame_size : 1024;

        for (juce::int64 pos = 0; pos < frames; pos += frameSize)
        {
            // The last frame may be shorter: 2500 frames at a size of 1024 go out as 1024, 1024
            // and 452.
            frame->nb_samples = (int) juce::jmin ((juce::int64) frameSize, frames - pos);
            frame->format = ctx->sample_fmt;
            av_channel_layout_copy (&frame->ch_layout, &ctx->ch_layout);
            frame->sample_rate = rate;
            av_frame_get_buffer (frame, 0);

            for (int c = 0; c < channels; ++c)
                for (int i = 0; i < frame->nb_samples; ++i)
                    reinterpret_cast<float*> (frame->extended_data[c])[i] = sample (c, pos + i);

            // The time base is one sample, so the position serves as the timestamp.
            frame->pts = pos;
            avcodec_send_frame (ctx, frame);
            av_frame_unref (frame);
            drain();
        }

        // A null frame ends the input and releases packets the encoder still holds. They must be
        // written before the trailer.
        avcodec_send_frame (ctx, nullptr);
        drain();
        av_write_trailer (out);
    }

    av_frame_free (&frame);
    av_packet_free (&packet);
    avcodec_free_context (&ctx);
    // Accepts a file that was never opened, and must run before the context that holds the pointer
    // is freed.
    avio_closep (&out->pb);
    avformat_free_context (out);
    return error;
}
}
