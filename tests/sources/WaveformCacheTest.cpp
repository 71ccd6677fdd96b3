// The disk cache of waveform thumbnails: names, hits and misses, refusing
// damaged files, pruning to the newest 60, and a real thumbnail built once.

#include "sources/WaveformCache.h"
#include "SourcesTestAudio.h"
#include "support/TestSupport.h"
#include <gtest/gtest.h>

using namespace testsupport;
using namespace sourcestest;

namespace
{
// A thumbnail filled directly from a buffer.
void fill (juce::AudioThumbnail& thumb, float level, int samples = 44100)
{
    // The length is announced first and a single block then covers all of it, so the thumbnail is
    // complete without a source or a background read. With the default 44100 samples it lasts one
    // second.
    thumb.reset (2, 44100.0, samples);
    thumb.addBlock (0, sine (2, samples, 100.0, 44100.0, level), 0, samples);
}

// Makes empty thumbnails that share one format manager and the cache under test. A thumbnail keeps
// references to both, so this object and the cache must outlive whatever make() returns; the tests
// declare them in that order.
struct Thumbs
{
    juce::AudioFormatManager formats;
    WaveformCache& cache;

    explicit Thumbs (WaveformCache& c) : cache (c) { formats.registerBasicFormats(); }

    std::unique_ptr<juce::AudioThumbnail> make()
    {
        // Each stored point covers 512 samples, so one second at 44.1 kHz takes about 86 points
        // per channel.
        return std::make_unique<juce::AudioThumbnail> (512, formats, cache);
    }
};
}

TEST (WaveformCache, NamesFilesByTheHashInHex)
{
    TempFolder temp;
    WaveformCache cache (temp.get());
    EXPECT_EQ (cache.thumbFile (255).getFileName(), "ff.thumb");
    EXPECT_EQ (cache.thumbFile (0).getFileName(), "0.thumb");
    // A negative hash is written as its 64-bit two's complement pattern, so -1 gives sixteen f
    // digits and no minus sign in the name.
    EXPECT_EQ (cache.thumbFile (-1).getFileName(), "ffffffffffffffff.thumb");
    EXPECT_EQ (cache.thumbFile (0x1234abcdLL).getParentDirectory(), temp.get());

    // By default under the data root.
    ScopedEnv config ("XDG_CONFIG_HOME", temp.get().getFullPathName());
    // This cache is constructed after the variable is set, so its default folder resolves inside
    // the temporary one.
    EXPECT_EQ (WaveformCache().thumbFile (255), temp / "Tonmarr/Cache/Waveforms/ff.thumb");
}

TEST (WaveformCache, SavedThumbnailsLoadBackAndMissesReportFalse)
{
    TempFolder temp;
    // Nothing creates this nested folder beforehand, so the first save has to make it.
    const auto folder = temp / "Cache/Waveforms";
    WaveformCache cache (folder);
    Thumbs thumbs (cache);

    auto original = thumbs.make();
    fill (*original, 0.6f);
    cache.saveNewlyFinishedThumbnail (*original, 42);
    ASSERT_TRUE (cache.thumbFile (42).existsAsFile());

    auto loaded = thumbs.make();
    EXPECT_TRUE (cache.loadNewThumb (*loaded, 42));
    EXPECT_EQ (loaded->getNumChannels(), 2);
    EXPECT_NEAR (loaded->getTotalLength(), 1.0, 0.02);
    // Levels are kept in 8 bits: 0.6 becomes 76 of 127, about 0.598, so an exact comparison would
    // fail.
    EXPECT_NEAR (loaded->getApproximatePeak(), 0.6f, 0.01f);

    auto missing = thumbs.make();
    EXPECT_FALSE (cache.loadNewThumb (*missing, 43));

    // A save that cannot create the folder writes nothing.
    const auto blocker = temp / "blocked";
    blocker.replaceWithText ("a file where the folder should be");
    // The parent of this folder is a plain file, so creating the directory must fail.
    WaveformCache blocked (blocker.getChildFile ("Waveforms"));
    blocked.saveNewlyFinishedThumbnail (*original, 42);
    EXPECT_FALSE (blocked.thumbFile (42).exists());
}

TEST (WaveformCache, DamagedFilesAreNotUsedAndGetReplaced)
{
    TempFolder temp;
    WaveformCache cache (temp.get());
    Thumbs thumbs (cache);

    auto good = thumbs.make();
    fill (*good, 0.5f);
    cache.saveNewlyFinishedThumbnail (*good, 7);
    juce::MemoryBlock valid;
    ASSERT_TRUE (cache.thumbFile (7).loadFileAsData (valid));
    // The untouched bytes have to pass first. Otherwise a refusal of the altered copies below
    // would prove nothing.
    ASSERT_TRUE (WaveformCache::isPlausibleThumbFile (valid));

    // Returns a copy of the valid file with one 32-bit header field overwritten in the file's
    // little-endian order. The copy by bytes works at any offset, and the original stays intact
    // for the next case.
    const auto withInt = [&] (int offset, juce::int32 value)
    {
        auto copy = valid;
        const auto littleEndian = juce::ByteOrder::swapIfBigEndian ((juce::uint32) value);
        std::memcpy (static_cast<char*> (copy.getData()) + offset, &littleEndian, 4);
        return copy;
    };

    juce::MemoryBlock garbage;
    // The 56 bytes are 55 characters and the terminating null, so the text is longer than the
    // 52-byte header and is not merely too short.
    garbage.append ("not a thumbnail at all, just some text bytes here......", 56);
    auto truncated = valid;
    // The header still announces the full number of points, but the last 10 bytes of them are
    // gone.
    truncated.setSize (valid.getSize() - 10);
    auto headerOnly = valid;
    headerOnly.setSize (52);

    struct Case { const char* name; juce::MemoryBlock content; };
    const Case cases[] = {
        { "garbage", garbage },
        { "empty", juce::MemoryBlock() },
        { "truncated", truncated },
        { "header only", headerOnly },
        { "huge sample count", withInt (24, 0x7fffffff) },
        { "negative sample count", withInt (24, -5) },
        { "no channels", withInt (28, 0) },
        { "too many channels", withInt (28, 1000) },
        { "zero samples per thumbnail sample", withInt (4, 0) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // All cases reuse hash 7: each overwrites the good file that the previous round saved.
        ASSERT_TRUE (cache.thumbFile (7).replaceWithData (c.content.getData(), c.content.getSize()));
        auto thumb = thumbs.make();
        EXPECT_FALSE (cache.loadNewThumb (*thumb, 7));
        // A refused file is also deleted, so the hash counts as a plain miss from then on.
        EXPECT_FALSE (cache.thumbFile (7).exists());

        // The next save writes a good file again.
        cache.saveNewlyFinishedThumbnail (*good, 7);
        auto again = thumbs.make();
        EXPECT_TRUE (cache.loadNewThumb (*again, 7));
    }
}

TEST (WaveformCache, KeepsTheSixtyMostRecentlyUsedFiles)
{
    TempFolder temp;
    WaveformCache cache (temp.get());
    Thumbs thumbs (cache);
    auto thumb = thumbs.make();
    fill (*thumb, 0.3f, 4410);

    // Sixty files with distinct ages, hash 1 the oldest.
    const auto now = juce::Time::getCurrentTime();
    for (int i = 1; i <= 60; ++i)
    {
        cache.saveNewlyFinishedThumbnail (*thumb, i);
        // Hash 1 becomes 99 hours old and hash 60 becomes 40 hours old. Without set times, files
        // saved in quick succession could not be ordered reliably by age.
        cache.thumbFile (i).setLastModificationTime (now - juce::RelativeTime::hours (100 - i));
    }
    ASSERT_EQ (temp.get().getNumberOfChildFiles (juce::File::findFiles, "*.thumb"), 60);

    // Loading hash 1 makes it the newest, so hash 2 goes first.
    auto reader = thumbs.make();
    ASSERT_TRUE (cache.loadNewThumb (*reader, 1));
    // This is the 61st file, so one has to go. Hash 2, at 98 hours, is now the oldest.
    cache.saveNewlyFinishedThumbnail (*thumb, 61);

    EXPECT_EQ (temp.get().getNumberOfChildFiles (juce::File::findFiles, "*.thumb"), 60);
    EXPECT_TRUE (cache.thumbFile (1).existsAsFile());
    EXPECT_FALSE (cache.thumbFile (2).exists());
    EXPECT_TRUE (cache.thumbFile (3).existsAsFile());
    EXPECT_TRUE (cache.thumbFile (61).existsAsFile());

    // Other files in the folder are left alone.
    (temp / "notes.txt").replaceWithText ("keep");
    // A further save goes over the limit again, this time with a foreign file present that must be
    // neither counted nor removed.
    cache.saveNewlyFinishedThumbnail (*thumb, 62);
    EXPECT_TRUE ((temp / "notes.txt").existsAsFile());
    EXPECT_EQ (temp.get().getNumberOfChildFiles (juce::File::findFiles, "*.thumb"), 60);
}

TEST (WaveformCache, AThumbnailOfAFileIsBuiltOnceAndReloadedInTheNextRun)
{
    TempFolder temp;
    const auto audio = temp / "song.wav";
    ASSERT_TRUE (writeWav (audio, sine (2, 88200, 220.0, 44100.0, 0.8f), 44100.0, 16));
    const auto folder = temp / "Cache/Waveforms";
    // Declared outside the block because the second run looks up the same file by it.
    juce::int64 hash = 0;

    {
        WaveformCache cache (folder);
        Thumbs thumbs (cache);
        auto thumb = thumbs.make();
        auto* source = new juce::FileInputSource (audio);
        // The hash is read before the source is handed over, since setSource takes ownership of
        // the pointer.
        hash = source->hashCode();
        thumb->setSource (source);
        // The audio is read on a background thread and the file appears only once that has
        // finished, so the test waits for it before the first cache goes away.
        ASSERT_TRUE (pumpUntil ([&] { return cache.thumbFile (hash).existsAsFile(); }, 30000));
        ASSERT_TRUE (pumpUntil ([&] { return thumb->isFullyLoaded(); }, 30000));
    }

    // A new cache, as in the next run: the thumbnail comes from the file.
    WaveformCache cache (folder);
    Thumbs thumbs (cache);
    auto thumb = thumbs.make();
    const auto before = cache.thumbFile (hash).getLastModificationTime();
    // Backdating by an hour makes a refresh of the time visible: an untouched file would stay 60
    // minutes behind, while the last check allows less than one.
    cache.thumbFile (hash).setLastModificationTime (before - juce::RelativeTime::hours (1));
    thumb->setSource (new juce::FileInputSource (audio));
    // Checked straight after setSource, with no waiting, so the levels must have come from the
    // saved file and not from reading the audio again.
    EXPECT_TRUE (thumb->isFullyLoaded());
    EXPECT_NEAR (thumb->getTotalLength(), 2.0, 0.02);
    EXPECT_NEAR (thumb->getApproximatePeak(), 0.8f, 0.02f);
    EXPECT_GT (cache.thumbFile (hash).getLastModificationTime(), before - juce::RelativeTime::minutes (1));
}
