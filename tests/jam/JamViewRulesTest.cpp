// The Jam view's size rules and its undo history's limits.

#include "jam/JamControlState.h"
#include "jam/JamSizeRules.h"
#include "jam/JamTransportControls.h"
#include "jam/JamUndoHistory.h"
#include <gtest/gtest.h>

namespace
{
    // Builds an entry with one silent two-channel snapshot, so a test sets an entry's weight by
    // its sample count alone: 10 samples are 2 * 10 * 4 = 80 bytes.
    JamUndoHistory::UndoEntry entryOf (int samples)
    {
        JamUndoHistory::UndoEntry e;
        JamUndoHistory::PartSnapshot s;
        s.hadAudio = samples > 0;
        s.length = samples;
        // At least one sample is allocated, so that an entry of 0 samples still has a block behind
        // each channel; hadAudio and length keep the count that was asked for.
        s.left.allocate ((size_t) juce::jmax (1, samples), true);
        s.right.allocate ((size_t) juce::jmax (1, samples), true);
        e.snapshots.push_back (std::move (s));
        return e;
    }
}

TEST (JamViewRules, SizesFollowPageLoopsAndSidebar)
{
    // Each case holds its own copy of the rules, followed by the preferred width, the minimum
    // width and the base height in that order.
    struct Case { const char* name; JamSizeRules rules; int preferred, minimum, base; };
    JamSizeRules song;
    song.barsA = 4;

    auto looperTwo = song;
    looperTwo.looper = true;
    looperTwo.two = true;

    auto twelve = song;
    twelve.two = true;
    twelve.barsA = twelve.barsB = 12;

    auto withSidebar = song;
    withSidebar.library = true;
    withSidebar.scenesShown = true;

    auto manager = withSidebar;
    manager.jamManagerOpen = true;
    manager.sidebarCollapsed = true;

    // The sums follow the bars: 576 is 8 bars of 72 px, and 24 bars need 24 * 72 + 64 = 1792 px,
    // while their minimum stays at 1352. The manager case keeps the sidebar and scenes switched
    // on, yet expects 644 px for both widths.
    const Case cases[] {
        { "one SONG loop of 4 bars", song, 1352, 1352, 644 },
        { "two LOOPER loops (72 px bars)", looperTwo, 576 + 64, 564 + 64, 644 },
        { "12 + 12 bars", twelve, 24 * 72 + 64, 1288 + 64, 644 },
        { "sidebar and scenes", withSidebar, 1352 + 236, 1352 + 236, 672 },
        { "Jam Manager open, collapsed", manager, 644, 644, 640 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (c.rules.getPreferredWidth(), c.preferred);
        EXPECT_EQ (c.rules.getMinimumWidth(), c.minimum);
        EXPECT_EQ (c.rules.getBaseHeight(), c.base);
    }

    // 24 bars never go below 72 px a bar.
    EXPECT_EQ (twelve.getBarWidth(), 72);
}

TEST (JamViewRules, UndoHistoryKeepsEightEntriesAndItsByteLimit)
{
    JamUndoHistory byCount;

    // Nine pushes are one more than the history holds, and at 80 bytes each it is the count that
    // decides.
    for (int i = 0; i < 9; ++i)
        byCount.push (entryOf (10));

    EXPECT_EQ (byCount.size(), JamUndoHistory::maxEntries);

    // 1000 samples of two channels are 8000 bytes: a limit of 20000 holds two.
    JamUndoHistory byBytes (20000);

    // The third push would make 24000 bytes, so an older entry has to go, and the same happens on
    // the fourth; 16000 bytes remain.
    for (int i = 0; i < 4; ++i)
        byBytes.push (entryOf (1000));

    EXPECT_EQ (byBytes.size(), 2);
    EXPECT_LE (byBytes.totalBytes(), (size_t) 20000);

    // The newest entry stays even when it alone is over the limit.
    byBytes.push (entryOf (5000));
    // 5000 samples are 40000 bytes, twice the limit: both older entries go, but the history does
    // not empty itself.
    EXPECT_EQ (byBytes.size(), 1);

    // Overdub entries hold nothing and are not snapshot entries.
    JamUndoHistory dubs;
    JamUndoHistory::UndoEntry dub;
    dub.isOverdub = true;
    dubs.push (std::move (dub));
    EXPECT_FALSE (dubs.hasSnapshotEntry());
    EXPECT_EQ (dubs.totalBytes(), (size_t) 0);
}

TEST (JamViewRules, KitNamesAndTimeSignatures)
{
    // The position in the table is the kit number; 4 and 5 share one name.
    const char* names[] { "Synth Kit", "Rock Kit", "Acoustic Kit", "Metal Kit", "Modern Kit", "Modern Kit", "Hard Rock Kit" };

    for (int kit = 0; kit < 7; ++kit)
        EXPECT_EQ (JamControlState::kitNameOf (kit), names[kit]);

    int n = 0, d = 0;
    // An id is the numerator times 100 plus the denominator: 608 splits into 6 and 8, and 1204
    // shows that a numerator of two digits survives.
    JamTransportControls::timeSignatureOfId (608, n, d);
    EXPECT_EQ (n, 6);
    EXPECT_EQ (d, 8);
    JamTransportControls::timeSignatureOfId (1204, n, d);
    EXPECT_EQ (n, 12);
    EXPECT_EQ (d, 4);
}
