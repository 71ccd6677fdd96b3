// A returned audio interface is reopened once per episode, and a reopen
// that fails is said so rather than taken for success.

#include "rig/InterfaceReconnect.h"
#include "app/Diagnostics.h"

#include <gtest/gtest.h>

namespace
{
    struct Interface
    {
        bool listed = false, stillOnFallback = false;
        juce::String error;
        int reopens = 0;

        InterfaceReconnect::Device device()
        {
            return { [this] { return listed; }, [] { return juce::String ("Scarlett 2i2"); },
                     [this] { ++reopens; return error; }, [this] { return stillOnFallback; } };
        }
    };

    bool logged (const juce::String& text)
    {
        for (const auto& line : Diagnostics::getLastLines())
            if (line.endsWith (text))
                return true;

        return false;
    }
}

TEST (InterfaceReconnect, OneReopenPerReturnOfTheInterface)
{
    Interface scarlett;
    InterfaceReconnect reconnect (scarlett.device());

    // Steps: on the fallback device?, the saved interface listed?, reopens so far.
    const struct { bool onFallback, listed; int reopens; } steps[] = {
        { true, false, 0 },   // missing: nothing to try
        { true, true, 1 },    // listed again: one reopen
        { true, true, 1 },    // still on the fallback: no second try in this episode
        { true, false, 1 },   // gone again: the episode ends
        { true, true, 2 },    // back: tried again
        { false, true, 2 },   // the saved interface plays
        { true, true, 3 },
    };

    for (const auto& s : steps)
    {
        scarlett.listed = s.listed;
        reconnect.check (s.onFallback);
        EXPECT_EQ (scarlett.reopens, s.reopens);
    }

    EXPECT_TRUE (logged ("Audio interface listed again: reopening Scarlett 2i2"));
}

TEST (InterfaceReconnect, AFailedReopenIsReported)
{
    Interface scarlett;
    scarlett.listed = true;
    scarlett.error = "Couldn't open the device";
    InterfaceReconnect failing (scarlett.device());
    EXPECT_TRUE (failing.check (true));
    EXPECT_TRUE (logged ("Audio interface Scarlett 2i2 could not be reopened: Couldn't open the device"));

    scarlett.error = {};
    scarlett.stillOnFallback = true;
    InterfaceReconnect fellBack (scarlett.device());
    EXPECT_TRUE (fellBack.check (true));
    EXPECT_TRUE (logged ("Audio interface Scarlett 2i2 could not be reopened: the fallback device still plays"));
}
