// The recorder's take files: loading audio files as the take, writing takes
// as WAV files, take names and the recordings folders.

#include "app/Diagnostics.h"
#include "app/ProfileStore.h"
#include "audio/ExtraAudioFormats.h"
#include "sources/RecorderDeck.h"
#include "sources/SourcesTestAudio.h"
#include "sources/TakeNames.h"
#include "support/EncodedAudio.h"
#include "platform/ChildPath.h"
#include <gtest/gtest.h>
#include <cstring>

using namespace recordertest;
using testsupport::TempFolder;

namespace
{
    using sourcestest::stereoTone;
    using sourcestest::stereoToneBuffer;
    using sourcestest::stereoToneHz;

    // Searches all the retained log lines joined together, so a message left by an earlier step
    // matches too. Pass text that only the step being checked could have logged, such as a file
    // name used once.
    bool logged (const juce::String& text)
    {
        return Diagnostics::getLastLines().joinIntoString ("\n").contains (text);
    }

    // Points the media root at a folder of the test's own for its lifetime.
    struct MediaRoot
    {
        // Writes the setting into storage.xml under the data root, replacing whatever the file
        // held. Create this before anything asks for the recordings folder.
        explicit MediaRoot (const juce::File& folder)
        {
            storage.replaceWithText ("<Storage mediaFolder=\"" + folder.getFullPathName() + "\"/>");
        }

        // The file is removed rather than put back to earlier contents, so later tests start
        // without this media folder.
        ~MediaRoot() { storage.deleteFile(); }

        // Initialised before the constructor body runs, so the path is ready when the body writes
        // to it.
        const juce::File storage = ProfileStore::getDataRoot().getChildFile ("storage.xml");
    };
}

TEST (TakeFiles, TakesLoadFromWavFlacMp3AndM4aFiles)
{
    TempFolder temp;
    juce::AudioFormatManager allFormats;
    registerAudioFormats (allFormats);

    // The last field tells whether loadTake gets the full set of formats or a null pointer.
    struct Case { const char* name; double rate; int channels; bool all; };
    // The rates cover files at the deck's 48000 Hz and files that must be resampled to it. The one
    // mono file shows what happens to the second channel.
    const Case cases[] = { { "tone.wav", 44100.0, 2, false },
                           { "tone.flac", 48000.0, 1, false },
                           { "tone.mp3", 44100.0, 2, false },
                           { "tone.m4a", 48000.0, 2, true } };

    for (const auto& c : cases)
    {
        const auto file = temp / c.name;
        const int frames = (int) (2.0 * c.rate);
        const auto sample = [&] (int channel, juce::int64 frame) { return stereoTone (channel, frame, c.rate); };

        if (file.hasFileExtension ("wav"))
        {
            juce::WavAudioFormat wav;
            ASSERT_TRUE (sourcestest::writeAudio (wav, file, stereoToneBuffer (c.channels, frames, c.rate), c.rate, 16));
        }
        else if (file.hasFileExtension ("flac"))
        {
            juce::FlacAudioFormat flac;
            ASSERT_TRUE (sourcestest::writeAudio (flac, file, stereoToneBuffer (c.channels, frames, c.rate), c.rate, 24));
        }
        else
        {
            const auto codec = file.hasFileExtension ("mp3") ? testsupport::EncodedCodec::mp3 : testsupport::EncodedCodec::aac;
            const auto error = testsupport::encodeAudio (file, codec, c.channels, (int) c.rate, frames, sample);

            // A missing encoder counts as a failure but only skips this case, so the remaining
            // formats are still tried. An ASSERT here would end the whole test.
            if (error == "no encoder")
            {
                ADD_FAILURE() << "this FFmpeg cannot write " << c.name;
                continue;
            }

            ASSERT_EQ (error, "") << c.name;
        }

        Deck deck;
        // Loading replaces a take that has a song name and is unsaved. Without it, the empty song
        // name and the cleared unsaved state checked below would prove nothing.
        ASSERT_TRUE (deck.recorder.startRecording (0, false, "Blue Moon"));
        deck.run (4800, ramp);
        ASSERT_TRUE (deck.recorder.stopRecording());

        ASSERT_TRUE (deck.recorder.loadTake (file, c.all ? &allFormats : nullptr)) << c.name;
        EXPECT_EQ (deck.recorder.getState(), AudioRecorder::idle);
        EXPECT_EQ (deck.recorder.getTakeName(), "tone") << c.name;
        EXPECT_EQ (deck.recorder.getSongName(), "") << c.name;
        EXPECT_FALSE (deck.recorder.hasUnsavedChanges()) << c.name;
        EXPECT_FALSE (deck.recorder.wasLoadTruncated()) << c.name;
        // The tolerance leaves room for the padding that lossy encoders add around the audio.
        EXPECT_NEAR (deck.recorder.getTakeSeconds(), 2.0, 0.06) << c.name;

        const auto take = deck.written (AudioRecorder::takeWithLayer);
        ASSERT_EQ (take.getNumChannels(), 2);
        for (int ch = 0; ch < 2; ++ch)
        {
            // A mono file must give its 440 Hz tone on both channels. A stereo file must keep 440
            // Hz left and 660 Hz right, which would expose swapped or mixed channels.
            const auto expected = stereoToneHz (c.channels == 2 ? ch : 0);
            // Measures from 0.1 s to 1.5 s of the take, clear of both ends. A 44100 Hz file taken
            // over without resampling would read about 479 Hz instead of 440 Hz, far outside the 1
            // Hz tolerance.
            EXPECT_NEAR (sourcestest::zeroCrossingFrequency (take.getReadPointer (ch), 4800, 72000, 48000.0), expected, 1.0)
                << c.name << " channel " << ch;
        }
    }
}

TEST (TakeFiles, UnreadableFilesLeaveTheTakeAsItWas)
{
    TempFolder temp;
    juce::WavAudioFormat wav;
    const auto valid = temp / "valid.wav";
    ASSERT_TRUE (sourcestest::writeAudio (wav, valid, stereoToneBuffer (1, 4800, 48000.0), 48000.0, 16));

    const auto bytes = [&] (const juce::String& name, const juce::MemoryBlock& data)
    {
        const auto file = temp / name;
        file.replaceWithData (data.getData(), data.getSize());
        return file;
    };

    juce::MemoryBlock validBytes;
    valid.loadFileAsData (validBytes);
    juce::MemoryBlock garbage (4096);
    // The fixed seed gives the same garbage on every run.
    juce::Random (7).fillBitsRandomly (garbage.getData(), garbage.getSize());

    // A header that claims a million samples a second.
    auto fastBytes = validBytes;
    // The search starts after the 12-byte RIFF header and goes byte by byte, since other chunks
    // may precede "fmt ". The bound keeps both fields patched below inside the block; if the chunk
    // is not found, the loop ends at the bound and the assertion after it fails.
    size_t fmt = 12;
    while (fmt + 20 < validBytes.getSize() && std::memcmp (static_cast<const char*> (validBytes.getData()) + fmt, "fmt ", 4) != 0)
        ++fmt;
    ASSERT_LT (fmt + 20, validBytes.getSize());
    const juce::uint32 fastRate = 1000000, fastBytesPerSecond = fastRate * 2;
    // The sample rate lies 12 bytes into the chunk, after its id, size, format tag and channel
    // count, and the bytes per second follow at 16. At two bytes a frame for 16-bit mono, the
    // second value is 2000000, so the two fields agree and only the rate is out of the ordinary.
    fastBytes.copyFrom (&fastRate, fmt + 12, 4);
    fastBytes.copyFrom (&fastBytesPerSecond, fmt + 16, 4);

    const auto m4a = temp / "tone.m4a";
    ASSERT_EQ (testsupport::encodeAudio (m4a, testsupport::EncodedCodec::aac, 1, 48000, 4800,
                                         [] (int c, juce::int64 f) { return stereoTone (c, f, 48000.0); }), "");

    // Thirty bytes are fewer than the 44 of even a minimal WAV header, so the truncated file holds
    // no samples.
    const juce::File files[] = { bytes ("garbage.wav", garbage),
                                 bytes ("truncated.wav", juce::MemoryBlock (validBytes.getData(), 30)),
                                 bytes ("empty.wav", {}),
                                 bytes ("fast.wav", fastBytes),
                                 bytes ("notes.txt", juce::MemoryBlock ("not audio", 9)),
                                 temp / "missing.wav",
                                 m4a };   // read only with the full set of formats

    Deck deck;
    ASSERT_TRUE (deck.recorder.startRecording (0, false, {}));
    deck.run (4800, ramp);
    ASSERT_TRUE (deck.recorder.stopRecording());
    const auto name = deck.recorder.getTakeName();

    for (const auto& file : files)
    {
        // One deck takes all the files in turn, and its take is checked after each, so the file
        // that disturbed it is named. The length stays at 4800 / 48000 = 0.1 s.
        EXPECT_FALSE (deck.recorder.loadTake (file)) << file.getFileName();
        EXPECT_EQ (deck.recorder.getTakeName(), name) << file.getFileName();
        EXPECT_TRUE (deck.recorder.hasUnsavedChanges()) << file.getFileName();
        EXPECT_DOUBLE_EQ (deck.recorder.getTakeSeconds(), 0.1) << file.getFileName();
    }

    const auto take = deck.written (AudioRecorder::takeWithLayer);
    ASSERT_EQ (take.getNumSamples(), 4800);
    // The recorded ramp rises by one position a frame, so a lost, repeated or overwritten sample
    // breaks the sequence wherever the ramp began.
    for (int i = 1; i < 4800; ++i)
        ASSERT_EQ (rampPosition (take.getSample (0, i)), rampPosition (take.getSample (0, i - 1)) + 1) << i;
}

TEST (TakeFiles, ALongFileIsCutToFiveMinutesFromItsStart)
{
    TempFolder temp;
    const auto file = temp / "Long Jam.wav";
    const double fileRate = 16000.0;
    // Seven minutes, or 6720000 frames, run two minutes past the limit.
    const int frames = (int) (7 * 60 * fileRate);
    juce::AudioBuffer<float> audio (1, frames);

    // At 16000 Hz this is a sine of about 2.5 Hz, far below the 4000 Hz that the deck's rate can
    // carry, so resampling should hardly change it.
    for (int i = 0; i < frames; ++i)
        audio.setSample (0, i, 0.5f * (float) std::sin (i * 0.001));

    juce::WavAudioFormat wav;
    ASSERT_TRUE (sourcestest::writeAudio (wav, file, audio, fileRate, 32));

    // The deck runs at half the file's rate, so frame i of the take matches frame 2 * i of the
    // file, and 300 s come to 2400000 frames.
    Deck deck (8000.0);
    deck.keepHeard = false;
    ASSERT_TRUE (deck.recorder.loadTake (file));
    EXPECT_TRUE (deck.recorder.wasLoadTruncated());
    EXPECT_DOUBLE_EQ (deck.recorder.getTakeSeconds(), 300.0);
    EXPECT_EQ (deck.recorder.getTakeName(), "Long Jam");

    const auto take = deck.written (AudioRecorder::takeWithLayer);
    ASSERT_EQ (take.getNumSamples(), 2400000);
    // Band-limited, a slow sine comes through within a hair's breadth.
    for (int i = 0; i < take.getNumSamples(); i += 997)
        ASSERT_NEAR (take.getSample (1, i), audio.getSample (0, 2 * i), 1.0e-4f) << i;

    // A short file clears the flag again.
    const auto shortFile = temp / "Short.wav";
    ASSERT_TRUE (sourcestest::writeAudio (wav, shortFile, stereoToneBuffer (1, 8000, 8000.0), 8000.0, 16));
    // The same deck is used again because its flag is still set from the long file.
    ASSERT_TRUE (deck.recorder.loadTake (shortFile));
    EXPECT_FALSE (deck.recorder.wasLoadTruncated());
}

TEST (TakeFiles, TakesAreWrittenAs32BitFloatWavAtTheDeviceRate)
{
    Deck deck;
    ASSERT_TRUE (deck.recorder.startRecording (0, false, {}));
    deck.run (2400, constant (0.8f, -0.8f));
    ASSERT_TRUE (deck.recorder.stopRecording());

    // Kinds whose audio does not exist write nothing, and say why.
    for (const auto kind : { AudioRecorder::dubLayerOnly, AudioRecorder::takeWithBackingTrack })
    {
        // The kind's number makes each file name different, so the log check cannot be met by the
        // message for the other kind.
        const auto file = deck.folder / ("kind-" + juce::String (kind) + ".wav");
        const auto result = deck.recorder.writeTakeWav (file, kind);
        EXPECT_TRUE (result.failed()) << kind;
        EXPECT_TRUE (result.getErrorMessage().contains (file.getFullPathName())) << result.getErrorMessage();
        EXPECT_TRUE (logged (file.getFileName())) << kind;
        EXPECT_FALSE (file.exists()) << kind;
        EXPECT_TRUE (deck.recorder.hasUnsavedChanges());
    }

    ASSERT_TRUE (deck.recorder.startDub (0, false));
    deck.run (2400, constant (0.7f, 0.7f));

    // Another extension becomes .wav; the mix is clamped to full scale, the layer is not.
    const auto named = deck.folder / "Sunday/Riff.mp3";
    ASSERT_TRUE (deck.recorder.writeTakeWav (named, AudioRecorder::takeWithLayer));
    EXPECT_FALSE (named.exists());
    const auto content = readWav (named.withFileExtension ("wav"));
    EXPECT_EQ (content.sampleRate, 48000.0);
    EXPECT_EQ (content.bitsPerSample, 32u);
    EXPECT_TRUE (content.floatingPoint);
    ASSERT_EQ (content.audio.getNumChannels(), 2);
    ASSERT_EQ (content.audio.getNumSamples(), 2400);
    // On the left 0.8 + 0.7 = 1.5 is clamped to 1.0; on the right -0.8 + 0.7 = -0.1 passes
    // unchanged.
    EXPECT_EQ (content.audio.getSample (0, 100), 1.0f);
    EXPECT_FLOAT_EQ (content.audio.getSample (1, 100), -0.1f);
    // A successful write names the take after the file, without its extension, and marks it as
    // saved.
    EXPECT_EQ (deck.recorder.getTakeName(), "Riff");
    EXPECT_FALSE (deck.recorder.hasUnsavedChanges());
    EXPECT_FLOAT_EQ (deck.written (AudioRecorder::dubLayerOnly).getSample (0, 100), 0.7f);

    // A chosen name keeps its folder when its extension changes, "~" and all.
    const auto tilde = ChildPath::placeBelow (deck.folder.get(), "~idea.mp3");
    const auto tildeResult = deck.recorder.writeTakeWav (tilde, AudioRecorder::takeWithLayer);
    ASSERT_TRUE (tildeResult.wasOk()) << tildeResult.getErrorMessage();
    EXPECT_TRUE (ChildPath::placeBelow (deck.folder.get(), "~idea.wav").existsAsFile());
    EXPECT_EQ (deck.recorder.getTakeName(), "~idea");

    // A failed write is reported and logged, and changes neither name nor saved state.
    deck.recorder.setTakeName ("Keeper");
    // The new layer gives the take unsaved changes, so the last check can show that a failed write
    // does not clear them.
    ASSERT_TRUE (deck.recorder.startDub (0, false));
    deck.run (2400, constant (0.1f, 0.1f));
    // A path below a regular file cannot be created, so the write fails without relying on folder
    // permissions.
    const auto blocker = deck.folder / "blocker";
    ASSERT_TRUE (blocker.replaceWithText ("a file where a folder should be"));
    const auto result = deck.recorder.writeTakeWav (blocker.getChildFile ("Take.wav"), AudioRecorder::takeWithLayer);
    EXPECT_TRUE (result.failed());
    EXPECT_TRUE (result.getErrorMessage().contains (blocker.getFullPathName())) << result.getErrorMessage();
    EXPECT_TRUE (logged ("Take not saved"));
    EXPECT_EQ (deck.recorder.getTakeName(), "Keeper");
    EXPECT_TRUE (deck.recorder.hasUnsavedChanges());
}

TEST (TakeFiles, TakeNamesFollowTheTakesOnDisk)
{
    struct Case { std::initializer_list<const char*> files; const char* song; const char* next; };
    // The next number is one above the highest found. "Take 3 (2)" counts as 3 and "Take 2 - Mix"
    // as 2, giving 4. Case does not matter, but "Take 9.mp3" and a take in an unrelated folder are
    // ignored, so "take 7.WAV" gives 8. A song's takes count both in its own folder and directly
    // in the recordings folder. A huge number is capped so that the next is 1000000000, and a song
    // name with nothing usable left counts as no song.
    const Case cases[] = {
        { { "Take 3.wav" }, "", "Take 4" },
        { { "My Song/My Song - Take 2.wav" }, "My Song", "My Song - Take 3" },
        { { "Blue Moon - Take 4.wav" }, "Blue Moon", "Blue Moon - Take 5" },
        { { "Take 3 (2).wav", "Take 2 - Mix.wav" }, "", "Take 4" },
        { { "take 7.WAV", "Take 9.mp3", "Other/Take 8.wav" }, "", "Take 8" },
        { { "Take 99999999999.wav" }, "", "Take 1000000000" },
        { { "Take 5.wav" }, " . . ", "Take 6" },
        { { "ACDC Back - Take 1.wav" }, "AC/DC: Back?", "ACDC Back - Take 2" },
        // Never a home folder, a hidden folder or a line break in a file name.
        { { "Moon - Take 1.wav" }, "~/Moon", "Moon - Take 2" },
        { { "Take 2.wav" }, "~", "Take 3" },
        { { "Tape - Take 1.wav" }, ".Tape", "Tape - Take 2" },
        { { "Two_lines - Take 3.wav" }, "Two\nlines", "Two_lines - Take 4" },
    };

    for (const auto& c : cases)
    {
        TempFolder recordings;
        for (auto* path : c.files)
            ASSERT_TRUE ((recordings / path).create().wasOk());

        // A new object for each case, because numbers already handed out are remembered.
        TakeNames names;
        EXPECT_EQ (names.next (c.song, recordings.get()), juce::String (c.next)) << c.song;
    }

    // A number is handed out once, whether or not its file is written or kept.
    TempFolder recordings;
    TakeNames names;
    EXPECT_EQ (names.next ({}, recordings.get()), "Take 1");
    EXPECT_EQ (names.next ({}, recordings.get()), "Take 2");
    (recordings / "Take 5.wav").create();
    // The file on disk now outranks the last number handed out, 2, so the next is 5 + 1.
    EXPECT_EQ (names.next ({}, recordings.get()), "Take 6");
    (recordings / "Take 5.wav").deleteFile();
    // With the file gone, the remembered 6 still counts, so the number does not fall back.
    EXPECT_EQ (names.next ({}, recordings.get()), "Take 7");
    // Each song has its own count, so the plain takes above do not raise it.
    EXPECT_EQ (names.next ("Blue Moon", recordings.get()), "Blue Moon - Take 1");
}

TEST (TakeFiles, TakesLiveInTheRecordingsFolderOfTheMediaRoot)
{
    TempFolder media;
    // Declared after the temporary folder and before the deck, so the setting is in place when the
    // deck is built and is removed before the folder goes.
    const MediaRoot root (media.get());
    const auto recordings = media / "Recordings";

    EXPECT_EQ (AudioRecorder::recordingsFolder(), recordings);
    // The test never creates this folder itself; asking for it above is what makes it.
    EXPECT_TRUE (recordings.isDirectory());
    EXPECT_EQ (AudioRecorder::songRecordingsFolder ("  Blue Moon "), recordings.getChildFile ("Blue Moon"));
    // A name of only dots and spaces leaves nothing to name a folder with, so the takes go
    // straight into the recordings folder.
    EXPECT_EQ (AudioRecorder::songRecordingsFolder (". ."), recordings);
    EXPECT_EQ (AudioRecorder::songRecordingsFolder ({}), recordings);

    recordings.getChildFile ("Take 3.wav").create();
    recordings.getChildFile ("Blue Moon/Blue Moon - Take 1.wav").create();
    Deck deck;
    ASSERT_TRUE (deck.recorder.startRecording (0, false, {}));
    EXPECT_EQ (deck.recorder.getTakeName(), "Take 4");
    // Restarting moves on to a new number although Take 4 was never written to disk.
    ASSERT_TRUE (deck.recorder.restartTake());
    EXPECT_EQ (deck.recorder.getTakeName(), "Take 5");
    ASSERT_TRUE (deck.recorder.stopRecording());
    ASSERT_TRUE (deck.recorder.startRecording (0, true, "Blue Moon"));
    EXPECT_EQ (deck.recorder.getTakeName(), "Blue Moon - Take 2");

    // A take file that is gone is not replaced by a namesake in another song's folder.
    const auto first = recordings.getChildFile ("Song A/Take 1.wav");
    // Both files share a name, so a search by file name alone would find this one once the first
    // is deleted.
    const auto namesake = recordings.getChildFile ("Song B/Take 1.wav");
    ASSERT_TRUE (first.create().wasOk());
    ASSERT_TRUE (namesake.create().wasOk());
    EXPECT_EQ (AudioRecorder::stillCurrentTakeFile (first), first);
    first.deleteFile();
    EXPECT_EQ (AudioRecorder::stillCurrentTakeFile (first), juce::File());
}
