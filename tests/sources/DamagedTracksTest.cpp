// Backing tracks from damaged files: a damaged frame of FLAC, MP3, AAC or
// Ogg Vorbis is silence of its own length and every later click stays in
// place, also where the damage hits a frame's or a page's header; a file cut
// short is as long as the part it holds and says so; damaged values never
// reach the track, and what the player adds stays within full scale.

#include "audio/DecodedSamples.h"
#include "audio/ExtraAudioFormats.h"
#include "audio/Mp3FrameHeader.h"
#include "sources/PracticePlayer.h"
#include "SourcesTestAudio.h"
#include "support/EncodedAudio.h"
#include "support/ReplayInput.h"
#include "support/TestSupport.h"
#include <gtest/gtest.h>
#include <cmath>

using namespace testsupport;
using namespace sourcestest;

namespace
{
constexpr double rate = 44100.0;
constexpr double seconds = 6.0;
constexpr double clickEvery = 0.25;

// A 6 ms burst of 2 kHz every quarter second, on silence: left and right
// of opposite sign.
float clickTrack (int channel, juce::int64 frame)
{
    const auto t = (double) frame / rate;
    const auto inClick = std::fmod (t, clickEvery);
    const auto v = inClick < 0.006 ? 0.5 * std::sin (2.0 * M_PI * 2000.0 * inClick) : 0.0;
    return (float) (channel == 0 ? v : -v);
}

enum class Kind { wav, aiff, flac, mp3, aac, aacFastStart, mp3Vbr, mp3WithoutHeader, ogg };

const char* extensionOf (Kind kind)
{
    switch (kind)
    {
        case Kind::wav: return ".wav";
        case Kind::aiff: return ".aiff";
        case Kind::flac: return ".flac";
        case Kind::mp3:
        case Kind::mp3Vbr:
        case Kind::mp3WithoutHeader: return ".mp3";
        case Kind::ogg: return ".ogg";
        case Kind::aac:
        case Kind::aacFastStart: return ".m4a";
    }
    return "";
}

// The clicks over two held notes, for the encoders' every kind of frame.
float musicTrack (int channel, juce::int64 frame)
{
    const auto t = (double) frame / rate;
    const auto notes = 0.2 * std::sin (2.0 * M_PI * 220.0 * t) + 0.12 * std::sin (2.0 * M_PI * 331.0 * t + channel);
    return (float) notes + clickTrack (channel, frame);
}

using Signal = float (*) (int, juce::int64);

// Writes the signal: PCM, FLAC and Ogg Vorbis through JUCE's writers, MP3
// and AAC through FFmpeg's encoders. An error text, empty on success.
std::string writeClicks (const juce::File& file, Kind kind, Signal signal = clickTrack, double length = seconds)
{
    const auto frames = (juce::int64) (rate * length);

    switch (kind)
    {
        case Kind::mp3:              return encodeAudio (file, EncodedCodec::mp3, 2, (int) rate, frames, signal);
        case Kind::mp3Vbr:           return encodeAudio (file, EncodedCodec::mp3Vbr, 2, (int) rate, frames, signal);
        case Kind::mp3WithoutHeader: return encodeAudio (file, EncodedCodec::mp3WithoutHeader, 2, (int) rate, frames, signal);
        case Kind::aac:              return encodeAudio (file, EncodedCodec::aac, 2, (int) rate, frames, signal);
        case Kind::aacFastStart:     return encodeAudio (file, EncodedCodec::aacFastStart, 2, (int) rate, frames, signal);
        case Kind::wav: case Kind::aiff: case Kind::flac: case Kind::ogg: break;
    }

    juce::AudioBuffer<float> audio (2, (int) frames);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < (int) frames; ++i)
            audio.setSample (c, i, signal (c, i));

    juce::WavAudioFormat wav;
    juce::AiffAudioFormat aiff;
    juce::FlacAudioFormat flac;
    juce::OggVorbisAudioFormat ogg;
    juce::AudioFormat& format = kind == Kind::wav ? (juce::AudioFormat&) wav
                              : kind == Kind::aiff ? (juce::AudioFormat&) aiff
                              : kind == Kind::ogg ? (juce::AudioFormat&) ogg : (juce::AudioFormat&) flac;
    return writeAudio (format, file, audio, rate, kind == Kind::wav ? 32 : 16, kind == Kind::ogg ? 5 : 0) ? "" : "not written";
}

std::unique_ptr<DecodedTrack> decode (const juce::File& file)
{
    static const auto factory = PracticePlayer::makeReaderFactory (registerAudioFormats);
    PracticePlayer::MemoryBudget budget ((juce::int64) 1 << 30);
    const std::atomic<bool> cancel { false };
    return PracticePlayer::decodeAndRender (file, 1.0, 0, cancel, factory, budget);
}

juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return bytes;
}

// The file with four bytes flipped from offset on, written to file and decoded.
std::unique_ptr<DecodedTrack> decodeFlipped (const juce::MemoryBlock& original, size_t offset, const juce::File& file)
{
    auto damaged = original;

    for (size_t i = 0; i < 4; ++i)
        static_cast<uint8_t*> (damaged.getData())[offset + i] ^= 0xff;

    if (! file.replaceWithData (damaged.getData(), damaged.getSize()))
        return std::make_unique<DecodedTrack> (DecodedTrack { {}, 0.0, 0.0, 1.0, "not written" });

    return decode (file);
}

// The largest difference between two tracks over [from, to) seconds.
float difference (const DecodedTrack& a, const DecodedTrack& b, double from, double to)
{
    float most = 0.0f;
    const int start = (int) (from * rate);
    const int end = juce::jmin ((int) (to * rate), a.audio.getNumSamples(), b.audio.getNumSamples());

    for (int c = 0; c < 2; ++c)
        for (int i = start; i < end; ++i)
            most = juce::jmax (most, std::abs (a.audio.getSample (c, i) - b.audio.getSample (c, i)));

    return most;
}

// The first time at which the tracks differ by more than a rounding; -1 when they do not.
double firstDifference (const DecodedTrack& a, const DecodedTrack& b)
{
    const int end = juce::jmin (a.audio.getNumSamples(), b.audio.getNumSamples());

    for (int i = 0; i < end; ++i)
        for (int c = 0; c < 2; ++c)
            if (std::abs (a.audio.getSample (c, i) - b.audio.getSample (c, i)) > 1.0e-6f)
                return i / rate;

    return -1.0;
}

// The time at which the Ogg page holding that byte ends: its granule position.
double oggPageEnd (const juce::MemoryBlock& bytes, size_t offset)
{
    const auto* d = static_cast<const uint8_t*> (bytes.getData());

    for (auto i = juce::jmin (offset, bytes.getSize() - 14); i > 0; --i)
    {
        if (std::memcmp (d + i, "OggS", 4) != 0)
            continue;

        juce::int64 granule = 0;
        for (int b = 7; b >= 0; --b)
            granule = (granule << 8) | d[i + 6 + (size_t) b];

        return (double) granule / rate;
    }

    return 0.0;
}

// Where damage at about that share of the file hits a header: the next MP3
// frame header or Ogg page from there.
size_t nextHeaderFrom (const juce::MemoryBlock& bytes, size_t from, bool ogg)
{
    const auto* d = static_cast<const uint8_t*> (bytes.getData());

    for (auto i = from; i + 4 < bytes.getSize(); ++i)
    {
        Mp3FrameHeader header;

        if (ogg ? std::memcmp (d + i, "OggS", 4) == 0 : Mp3FrameHeader::parse (d + i, 4, header))
            return i;
    }

    return from;
}
}

TEST (DamagedTracks, ADamagedFrameIsSilenceOfItsLengthAndLaterClicksStayInPlace)
{
    TempFolder temp;

    for (const auto kind : { Kind::flac, Kind::mp3, Kind::aac })
    {
        const auto intactFile = temp / (juce::String ("clicks") + extensionOf (kind));
        const auto written = writeClicks (intactFile, kind);

        if (written == "no encoder")
            continue;

        ASSERT_EQ (written, "");
        const auto intact = decode (intactFile);
        ASSERT_EQ (intact->error, juce::String());
        const auto original = bytesOf (intactFile);

        // Four bytes flipped at several places in the audio.
        for (const double at : { 0.3, 0.5, 0.7, 0.85 })
        {
            SCOPED_TRACE (juce::String (extensionOf (kind)) + " flipped at " + juce::String (at));
            const auto track = decodeFlipped (original, (size_t) (at * (double) original.getSize()),
                                              temp / (juce::String ("damaged") + extensionOf (kind)));

            ASSERT_EQ (track->error, juce::String());
            EXPECT_EQ (track->audio.getNumSamples(), intact->audio.getNumSamples());
            EXPECT_DOUBLE_EQ (track->durationSeconds, intact->durationSeconds);
            EXPECT_EQ (track->cutSeconds, 0.0);

            // Nothing but the damaged frame differs: from well after the
            // damage the track is the intact one, click for click. (The
            // damage lies near its share of the file's bytes.)
            const double damagedAt = at * seconds;
            EXPECT_LT (difference (*track, *intact, 0.0, damagedAt - 0.5), 1.0e-6f);
            EXPECT_LT (difference (*track, *intact, damagedAt + 0.5, seconds), 1.0e-6f);

            // What the damage left stays within the range of the file.
            EXPECT_LE (track->audio.getMagnitude (0, track->audio.getNumSamples()), 1.0f);
        }
    }
}

// Bytes flipped at four places of MP3 (one bitrate, a varying one, no info
// frame) and Ogg Vorbis files, inside a frame and on a frame's or page's
// header: the track keeps its length, and from half a second after the
// damage on (after the lost page, for Ogg) it is the intact decode, at the
// same time.
TEST (DamagedTracks, DamagedMp3AndOggFramesKeepWhatFollowsInPlace)
{
    TempFolder temp;
    // Long enough that no place of damage lies on the last two Ogg pages:
    // when the page before the last loses its header, FFmpeg plays the
    // last page early.
    constexpr double length = 12.0;

    for (const auto kind : { Kind::mp3, Kind::mp3Vbr, Kind::mp3WithoutHeader, Kind::ogg })
    {
        const auto intactFile = temp / (juce::String ("music") + juce::String ((int) kind) + extensionOf (kind));
        const auto written = writeClicks (intactFile, kind, musicTrack, length);

        if (written == "no encoder")
            continue;

        ASSERT_EQ (written, "");
        const auto intact = decode (intactFile);
        ASSERT_EQ (intact->error, juce::String());
        ASSERT_FALSE (intact->cutOff);
        EXPECT_NEAR (intact->durationSeconds, length, kind == Kind::mp3WithoutHeader ? 0.05 : 0.001);
        const auto original = bytesOf (intactFile);

        for (const bool onHeader : { false, true })
        {
            for (const double at : { 0.25, 0.45, 0.6, 0.75 })
            {
                SCOPED_TRACE (juce::String ((int) kind) + (onHeader ? " header" : " inside") + " at " + juce::String (at));
                auto offset = (size_t) (at * (double) original.getSize());

                if (onHeader)
                    offset = nextHeaderFrom (original, offset, kind == Kind::ogg);

                const auto track = decodeFlipped (original, offset, temp / (juce::String ("damaged") + extensionOf (kind)));

                ASSERT_EQ (track->error, juce::String());
                EXPECT_EQ (track->audio.getNumSamples(), intact->audio.getNumSamples());
                EXPECT_FALSE (track->cutOff);

                // An Ogg page is lost whole: its damage lasts to the page's end.
                const auto damagedAt = firstDifference (*track, *intact);
                const auto damagedUntil = kind == Kind::ogg ? juce::jmax (damagedAt, oggPageEnd (original, offset)) : damagedAt;

                if (damagedAt >= 0.0)
                    EXPECT_LT (difference (*track, *intact, damagedUntil + 0.5, length), 1.0e-6f)
                        << "damage heard from " << damagedAt << " to " << damagedUntil;

                EXPECT_LE (track->audio.getMagnitude (0, track->audio.getNumSamples()), DecodedSamples::damagedAbove);
            }
        }
    }
}

TEST (DamagedTracks, ACutFileIsAsLongAsThePartItHoldsAndSaysSo)
{
    TempFolder temp;

    for (const auto kind : { Kind::wav, Kind::aiff, Kind::flac, Kind::aacFastStart, Kind::mp3, Kind::mp3WithoutHeader, Kind::ogg })
    {
        SCOPED_TRACE (extensionOf (kind));
        const auto file = temp / (juce::String ("whole") + juce::String ((int) kind) + extensionOf (kind));
        const auto written = writeClicks (file, kind, musicTrack);

        if (written == "no encoder")
            continue;

        ASSERT_EQ (written, "");
        const auto whole = decode (file);
        ASSERT_EQ (whole->error, juce::String());
        // Without its info frame an MP3 file keeps the encoder's padding.
        EXPECT_NEAR (whole->durationSeconds, seconds, kind == Kind::mp3WithoutHeader ? 0.05 : 0.001);
        EXPECT_EQ (whole->cutSeconds, 0.0);
        EXPECT_FALSE (whole->cutOff);

        // Cut at half its bytes: the header still claims six seconds.
        const auto bytes = bytesOf (file);
        const auto cutFile = temp / (juce::String ("cut") + extensionOf (kind));
        ASSERT_TRUE (cutFile.replaceWithData (bytes.getData(), bytes.getSize() / 2));
        const auto cut = decode (cutFile);

        ASSERT_EQ (cut->error, juce::String());
        // Half the bytes, less the index of a file that has it in front
        // (or an Ogg file's codebooks).
        EXPECT_NEAR (cut->durationSeconds, seconds / 2, kind == Kind::aacFastStart || kind == Kind::ogg ? 0.7 : 0.1);
        EXPECT_EQ (cut->audio.getNumSamples(), (int) std::llround (cut->durationSeconds * rate));
        EXPECT_TRUE (cut->cutOff);
        // An MP3 file without its info frame and an Ogg file state no
        // length: they only show they end early.
        if (kind == Kind::mp3WithoutHeader || kind == Kind::ogg)
            EXPECT_EQ (cut->cutSeconds, 0.0);
        else
            EXPECT_NEAR (cut->cutSeconds, seconds - cut->durationSeconds, kind == Kind::mp3 ? 0.03 : 0.001);
        // What it holds is the start of the file.
        EXPECT_LT (difference (*cut, *whole, 0.0, cut->durationSeconds - 0.1), 1.0e-6f);
    }
}

TEST (DamagedTracks, HugeAndNonFiniteValuesNeverReachTheTrack)
{
    TempFolder temp;
    const int n = 48000;
    juce::AudioBuffer<float> audio (2, n);
    for (int i = 0; i < n; ++i)
    {
        const auto v = 0.5f * (float) std::sin (2.0 * M_PI * 440.0 * i / 48000.0);
        audio.setSample (0, i, v);
        audio.setSample (1, i, -v);
    }
    // A damaged float WAV: values of +94 dBFS and 3e26, infinities and NaN.
    audio.setSample (0, 1000, 50141.0f);
    audio.setSample (1, 2000, -3.0e26f);
    audio.setSample (0, 3000, std::numeric_limits<float>::infinity());
    audio.setSample (1, 4000, std::numeric_limits<float>::quiet_NaN());
    audio.setSample (0, 5000, 3.9f);   // loud, but a value a file may hold
    audio.setSample (1, 6000, 3.5f);
    ASSERT_TRUE (writeWav (temp / "huge.wav", audio, 48000.0));

    const auto track = decode (temp / "huge.wav");
    ASSERT_EQ (track->error, juce::String());
    ASSERT_EQ (track->audio.getNumSamples(), n);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < n; ++i)
        {
            const auto v = track->audio.getSample (c, i);
            ASSERT_TRUE (std::isfinite (v)) << c << " " << i;
            ASSERT_LE (std::abs (v), 4.0f) << c << " " << i;
        }

    // A frame with a value beyond +-4 is silence in both channels; the rest stays.
    for (int i : { 1000, 2000 })
    {
        EXPECT_EQ (track->audio.getSample (0, i), 0.0f);
        EXPECT_EQ (track->audio.getSample (1, i), 0.0f);
    }
    EXPECT_EQ (track->audio.getSample (0, 3000), 0.0f);
    EXPECT_EQ (track->audio.getSample (1, 3000), audio.getSample (1, 3000));
    EXPECT_EQ (track->audio.getSample (0, 5000), 3.9f);
    EXPECT_EQ (track->audio.getSample (0, 999), audio.getSample (0, 999));

    // Played at its own rate and at full gain, nothing beyond full scale
    // joins the mix or the recorder's tap; the loud values play at it.
    PracticePlayer player;
    player.prepare (48000.0, 512, 2);
    player.setGain (1.0f);
    player.load (temp / "huge.wav", 1.0, 0);
    ASSERT_TRUE (pumpUntil ([&] { player.pollLoad(); return ! player.isLoading(); }, 30000));
    player.setPlaying (true);
    juce::AudioBuffer<float> out (2, 512);
    float loudest = 0.0f;
    for (int b = 0; b < 20; ++b)
    {
        out.clear();
        player.render (out.getArrayOfWritePointers(), 2, 512, nullptr);
        const auto tap = player.getTap();
        ASSERT_TRUE (tap.filled);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 512; ++i)
            {
                ASSERT_LE (std::abs (out.getSample (c, i)), 1.0f) << b << " " << c << " " << i;
                ASSERT_LE (std::abs (tap.channels[c][i]), 1.0f) << b << " " << c << " " << i;
                loudest = juce::jmax (loudest, std::abs (out.getSample (c, i)));
            }
    }
    EXPECT_EQ (loudest, 1.0f);
}

TEST (DamagedTracks, AnM4aWhoseIndexClaimsGigabytesIsRefusedAsUnreadable)
{
    TempFolder temp;
    const auto file = temp / "damaged.m4a";
    ASSERT_TRUE (writeReplayInput ("BackingTrack", "backing-track-2GB-alloc", file));

    const auto track = decode (file);
    EXPECT_EQ (track->error, "Could not read this audio file. Relink a WAV or another supported audio file.");
    EXPECT_EQ (track->audio.getNumSamples(), 0);
}

TEST (DamagedTracks, TheLoadOfACutFileCarriesANoticeForThePracticeView)
{
    TempFolder temp;
    PracticePlayer player;
    const auto load = [&] (const juce::File& file)
    {
        player.load (file, 1.0, 0);
        return pumpUntil ([&] { player.pollLoad(); return ! player.isLoading(); }, 30000);
    };

    for (const auto kind : { Kind::wav, Kind::mp3, Kind::ogg })
    {
        SCOPED_TRACE (extensionOf (kind));
        const auto whole = temp / (juce::String ("whole") + extensionOf (kind));
        const auto written = writeClicks (whole, kind, musicTrack);

        if (written == "no encoder")
            continue;

        ASSERT_EQ (written, "");
        const auto bytes = bytesOf (whole);
        // The file holds about 1.5 of its six seconds (a WAV file's header claims six).
        const auto cut = temp / (juce::String ("cut") + extensionOf (kind));
        ASSERT_TRUE (cut.replaceWithData (bytes.getData(), bytes.getSize() / 4));

        ASSERT_TRUE (load (cut));
        EXPECT_EQ (player.getLastError(), juce::String());
        EXPECT_NEAR (player.getDurationSeconds(), 1.5, kind == Kind::wav ? 0.01 : 0.8);
        EXPECT_EQ (player.getLoadNotice(), "This file is cut off: only the first 0:01 of it could be read.");

        ASSERT_TRUE (load (whole));
        EXPECT_EQ (player.getLoadNotice(), juce::String());
        EXPECT_NEAR (player.getDurationSeconds(), seconds, 0.001);
    }
}
