// Command lines kept until the application is ready.

#include "app/CommandLineQueue.h"

#include <gtest/gtest.h>

TEST (CommandLineQueue, KeepsAtMostEightLinesOfAtMost12064Characters)
{
    CommandLineQueue queue;
    EXPECT_TRUE (queue.add (""));   // the program's own line, even when empty
    EXPECT_FALSE (queue.add (juce::String::repeatedString ("x", 12065)));
    EXPECT_TRUE (queue.add (juce::String::repeatedString ("x", 12064)));

    for (int i = 3; i <= 8; ++i)
        EXPECT_TRUE (queue.add ("line " + juce::String (i)));

    EXPECT_FALSE (queue.add ("ninth"));
    EXPECT_EQ (queue.size(), 8);

    // Hands the lines over in the order they came and empties the queue, so that there is room
    // again.
    const auto lines = queue.takeAll();
    ASSERT_EQ (lines.size(), 8);
    EXPECT_TRUE (lines[0].isEmpty());
    EXPECT_EQ (lines[1].length(), 12064);
    EXPECT_EQ (lines[7], "line 8");
    EXPECT_EQ (queue.size(), 0);
    EXPECT_TRUE (queue.add ("again"));
}
