// Backing tracks from damaged files: a damaged frame of FLAC, MP3 or AAC is
// silence of its own length and every later click stays in place; a file cut
// short is as long as the part it holds and says so; damaged values never
// reach the track.

#include "audio/ExtraAudioFormats.h"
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

enum class Kind { wav, aiff, flac, mp3, aac, aacFastStart };

const char* extensionOf (Kind kind)
{
    switch (kind)
    {
        case Kind::wav: return ".wav";
        case Kind::aiff: return ".aiff";
        case Kind::flac: return ".flac";
        case Kind::mp3: return ".mp3";
        case Kind::aac:
        case Kind::aacFastStart: return ".m4a";
    }
    return "";
}

// Writes the click track: PCM and FLAC through JUCE's writers, MP3 and AAC
// through FFmpeg's encoders. An error text, empty on success.
std::string writeClicks (const juce::File& file, Kind kind)
{
    const auto frames = (juce::int64) (rate * seconds);

    if (kind == Kind::mp3 || kind == Kind::aac || kind == Kind::aacFastStart)
        return encodeAudio (file, kind == Kind::mp3 ? EncodedCodec::mp3
                                                    : (kind == Kind::aac ? EncodedCodec::aac : EncodedCodec::aacFastStart),
                            2, (int) rate, frames, clickTrack);

    juce::AudioBuffer<float> audio (2, (int) frames);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < (int) frames; ++i)
            audio.setSample (c, i, clickTrack (c, i));

    juce::WavAudioFormat wav;
    juce::AiffAudioFormat aiff;
    juce::FlacAudioFormat flac;
    juce::AudioFormat& format = kind == Kind::wav ? (juce::AudioFormat&) wav
                              : kind == Kind::aiff ? (juce::AudioFormat&) aiff : (juce::AudioFormat&) flac;
    return writeAudio (format, file, audio, rate, kind == Kind::wav ? 32 : 16) ? "" : "not written";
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
            auto damaged = original;
            const auto offset = (size_t) (at * (double) damaged.getSize());
            for (size_t i = 0; i < 4; ++i)
                static_cast<uint8_t*> (damaged.getData())[offset + i] ^= 0xff;

            const auto damagedFile = temp / (juce::String ("damaged") + extensionOf (kind));
            ASSERT_TRUE (damagedFile.replaceWithData (damaged.getData(), damaged.getSize()));
            const auto track = decode (damagedFile);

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

TEST (DamagedTracks, ACutFileIsAsLongAsThePartItHoldsAndSaysSo)
{
    TempFolder temp;

    for (const auto kind : { Kind::wav, Kind::aiff, Kind::flac, Kind::aacFastStart, Kind::mp3 })
    {
        SCOPED_TRACE (extensionOf (kind));
        const auto file = temp / (juce::String ("whole") + extensionOf (kind));
        const auto written = writeClicks (file, kind);

        if (written == "no encoder")
            continue;

        ASSERT_EQ (written, "");
        const auto whole = decode (file);
        ASSERT_EQ (whole->error, juce::String());
        EXPECT_NEAR (whole->durationSeconds, seconds, 0.001);
        EXPECT_EQ (whole->cutSeconds, 0.0);

        // Cut at half its bytes: the header still claims six seconds.
        const auto bytes = bytesOf (file);
        const auto cutFile = temp / (juce::String ("cut") + extensionOf (kind));
        ASSERT_TRUE (cutFile.replaceWithData (bytes.getData(), bytes.getSize() / 2));
        const auto cut = decode (cutFile);

        ASSERT_EQ (cut->error, juce::String());
        // Half the bytes, less the index of a file that has it in front.
        EXPECT_NEAR (cut->durationSeconds, seconds / 2, kind == Kind::aacFastStart ? 0.6 : 0.1);
        EXPECT_EQ (cut->audio.getNumSamples(), (int) std::llround (cut->durationSeconds * rate));
        // MP3 files state no length: they are counted from their frames.
        if (kind != Kind::mp3)
            EXPECT_NEAR (cut->cutSeconds, seconds - cut->durationSeconds, 0.001);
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

    // Played, it stays bounded.
    PracticePlayer player;
    player.prepare (44100.0, 512, 2);
    player.setGain (1.0f);
    player.load (temp / "huge.wav", 1.0, 0);
    ASSERT_TRUE (pumpUntil ([&] { player.pollLoad(); return ! player.isLoading(); }, 30000));
    player.setPlaying (true);
    juce::AudioBuffer<float> out (2, 512);
    for (int b = 0; b < 20; ++b)
    {
        out.clear();
        player.render (out.getArrayOfWritePointers(), 2, 512, nullptr);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 512; ++i)
                ASSERT_TRUE (std::abs (out.getSample (c, i)) <= 4.0f) << b << " " << c << " " << i;
    }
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
    const auto whole = temp / "whole.wav";
    ASSERT_EQ (writeClicks (whole, Kind::wav), "");
    const auto bytes = bytesOf (whole);
    // The header claims six seconds; the file holds about 1.5.
    const auto cut = temp / "cut.wav";
    ASSERT_TRUE (cut.replaceWithData (bytes.getData(), bytes.getSize() / 4));

    PracticePlayer player;
    const auto load = [&] (const juce::File& file)
    {
        player.load (file, 1.0, 0);
        return pumpUntil ([&] { player.pollLoad(); return ! player.isLoading(); }, 30000);
    };

    ASSERT_TRUE (load (cut));
    EXPECT_EQ (player.getLastError(), juce::String());
    EXPECT_NEAR (player.getDurationSeconds(), 1.5, 0.01);
    EXPECT_EQ (player.getLoadNotice(), "This file is cut off: only the first 0:01 of it could be read.");

    ASSERT_TRUE (load (whole));
    EXPECT_EQ (player.getLoadNotice(), juce::String());
    EXPECT_NEAR (player.getDurationSeconds(), seconds, 0.001);
}
