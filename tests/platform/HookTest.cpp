// A hook is set once: setting it again over another party's callback is
// reported (the tests fail on it), clearing and then setting is fine, and
// replace() replaces on purpose. It calls and converts like std::function.

#include "platform/Hook.h"
#include <gtest/gtest.h>

namespace
{
    int clashes = 0;
    void countClash (const std::type_info&)   { ++clashes; }

    // The test program's handler steps aside for the test's own.
    struct CountingClashes
    {
        CountingClashes()  : previous (HookClash::handler().load())  { clashes = 0; HookClash::setHandler (countClash); }
        ~CountingClashes()                                           { HookClash::setHandler (previous); }
        HookClash::Handler previous;
    };
}

TEST (Hook, ASecondSetterIsReportedAndKeepsTheLastCallback)
{
    CountingClashes counting;
    Hook<int (int)> hook;
    EXPECT_TRUE (hook == nullptr);

    hook = [] (int x) { return x + 1; };
    EXPECT_EQ (clashes, 0);
    EXPECT_EQ (hook (1), 2);

    // Another party's callback over the first: reported, and it takes over
    // as std::function would (the program keeps running as it did).
    hook = [] (int x) { return x * 10; };
    EXPECT_EQ (clashes, 1);
    EXPECT_EQ (hook (2), 20);

    // Copying another hook in is setting it too.
    Hook<int (int)> other = [] (int) { return 7; };
    hook = other;
    EXPECT_EQ (clashes, 2);
    EXPECT_EQ (hook (0), 7);
}

TEST (Hook, ClearingFirstOrReplacingOnPurposeIsNoClash)
{
    CountingClashes counting;
    Hook<void()> hook;
    int calls = 0;

    hook = [&] { ++calls; };
    hook = nullptr;
    EXPECT_FALSE (hook);
    hook = [&] { calls += 10; };
    hook.replace ([&, previous = hook] { previous(); calls += 100; });
    hook();
    EXPECT_EQ (calls, 110);
    EXPECT_EQ (clashes, 0);

    // Setting nothing over a callback is a clear, not a clash.
    hook = std::function<void()>();
    EXPECT_TRUE (hook == nullptr);
    EXPECT_EQ (clashes, 0);
}

TEST (Hook, ReadsAndPassesOnLikeStdFunction)
{
    CountingClashes counting;
    Hook<juce::String (const juce::String&)> hook = [] (const juce::String& s) { return s + "!"; };

    // It goes where a std::function is taken.
    auto call = [] (const std::function<juce::String (const juce::String&)>& f) { return f ("hi"); };
    EXPECT_EQ (call (hook), "hi!");
    EXPECT_TRUE (hook != nullptr);
    EXPECT_TRUE (nullptr != hook);

    // A copy calls the same callback and is a hook of its own.
    auto copy = hook;
    EXPECT_EQ (copy ("a"), "a!");
    copy = nullptr;
    EXPECT_TRUE (hook != nullptr);
    EXPECT_EQ (clashes, 0);
}
