// Audio files for the backing track (WAV, AIFF, FLAC, Ogg Vorbis, MP3, M4A),
// decoded whole by the player's loader job as the application sets it up.

#include "FuzzInput.h"
#include "audio/ExtraAudioFormats.h"
#include "sources/DecodedTrack.h"
#include "sources/PracticePlayer.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static const auto factory = PracticePlayer::makeReaderFactory (registerAudioFormats);
    // Small, so that a header claiming minutes of audio is refused rather
    // than decoded as silence at every input; the checks are the same.
    static PracticePlayer::MemoryBudget budget (2 * 1024 * 1024);

    // The file's extension picks its format. The input's last byte chooses
    // it; the bytes before it are the file.
    static const char* const extensions[] = { ".wav", ".aiff", ".flac", ".ogg", ".mp3", ".m4a" };

    if (size < 1)
        return 0;

    const auto* extension = extensions[data[size - 1] % 6];
    const auto file = fuzzinput::emptyFolder ("tracks").getChildFile (juce::String ("track") + extension);
    fuzzinput::write (file, data, size - 1);

    std::atomic<bool> cancel { false };
    auto track = PracticePlayer::decodeAndRender (file, 1.0, 0, cancel, factory, budget);

    if (track == nullptr || (track->error.isEmpty() && track->audio.getNumSamples() < 1))
        __builtin_trap();

    return 0;
}
