#pragma once

#include <functional>

// Crash injection for the tests of crash-safe file code. This test
// executable routes the C library's rename, renameat, unlink, unlinkat,
// remove, rmdir and mkdir through a counter, whoever calls them (our code or
// JUCE's), and can kill its own process (SIGKILL) just before the n-th of
// those changes: a real crash at a known point, with the disk left exactly
// as the operation had brought it so far.
namespace filechangekiller
{
    // Runs the operation in a forked child that is killed just before its
    // n-th file-system change (counting from 1). True when the child was
    // killed; false when the operation ran to its end first, so every point
    // of it has been tried. Fails the test when the child ends otherwise.
    bool runKilledAtChange (int n, const std::function<void()>& operation);

    // Calls check after a kill at every change the operation makes, in
    // order, and once after it ran whole; prepare sets the disk up before
    // each run. Returns the number of kills (a test failure past maxKills).
    int killAtEveryChange (const std::function<void()>& prepare,
                           const std::function<void()>& operation,
                           const std::function<void (int killedAt)>& check,
                           int maxKills = 200);
}
