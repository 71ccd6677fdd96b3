// The queue of scenes the DAW asks for: in order, each once, the newest kept
// when the DAW asks faster than the message thread can switch.

#include "fxplugin/FxSceneQueue.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{
    std::vector<int> drain (FxSceneQueue& q)
    {
        std::vector<int> taken;

        for (auto s = q.next(); s >= 0; s = q.next())
        {
            taken.push_back (s);
            q.markApplied();
        }

        return taken;
    }
}

TEST (FxSceneQueue, KeepsEveryRequestInOrderAndDropsTheSceneAlreadyShown)
{
    FxSceneQueue q;
    EXPECT_FALSE (q.request (0));   // the parameter starts at A
    EXPECT_TRUE (q.request (2));
    EXPECT_FALSE (q.request (2));   // the same change seen on a second path
    EXPECT_TRUE (q.request (1));
    EXPECT_TRUE (q.request (2));

    const auto serial = q.lastRequested();
    EXPECT_TRUE (q.hasUnapplied());
    EXPECT_FALSE (q.isApplied (serial));
    EXPECT_EQ (drain (q), (std::vector<int> { 2, 1, 2 }));
    EXPECT_TRUE (q.isApplied (serial));
    EXPECT_FALSE (q.hasUnapplied());

    // The processor moved the parameter itself: a request for that scene is no change.
    q.noteShown (3);
    EXPECT_FALSE (q.request (3));
    EXPECT_TRUE (q.request (0));
    EXPECT_EQ (drain (q), (std::vector<int> { 0 }));
}

TEST (FxSceneQueue, KeepsTheNewestSceneWhenFull)
{
    FxSceneQueue q;

    for (int i = 0; i < FxSceneQueue::capacity + 9; ++i)
        q.request (i % 2 == 0 ? 1 : 2);

    q.request (3);
    const auto taken = drain (q);
    ASSERT_EQ (taken.size(), (size_t) FxSceneQueue::capacity);
    EXPECT_EQ (taken.front(), 1);
    EXPECT_EQ (taken.back(), 3);
    EXPECT_FALSE (q.hasUnapplied());
}
