#pragma once

// Compressed audio files made at test time with FFmpeg's own encoders, for
// the readers of M4A and MP3 files.

#include <juce_core/juce_core.h>
#include <functional>
#include <string>

namespace testsupport
{
    // mp3WithoutHeader leaves out the header frame that tells a decoder the
    // encoder's delay and padding, as some encoders do; mp3Vbr varies the
    // bitrate frame by frame; aacFastStart puts the M4A file's index in front
    // of its audio, as files made for streaming have.
    enum class EncodedCodec { aac, mp3, mp3WithoutHeader, aacFastStart, mp3Vbr };

    // Encodes frames of sample (channel, frame) into an .m4a (AAC) or .mp3
    // file. An error text, empty on success ("no encoder" when this FFmpeg
    // lacks one).
    std::string encodeAudio (const juce::File& file, EncodedCodec codec, int channels, int rate, juce::int64 frames,
                             const std::function<float (int channel, juce::int64 frame)>& sample);
}
