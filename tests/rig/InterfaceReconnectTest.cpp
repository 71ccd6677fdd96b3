// A returned audio interface is reopened once per episode, and a reopen
// that fails is said so rather than taken for success.

#include "rig/InterfaceReconnect.h"
#include "app/Diagnostics.h"

#include <gtest/gtest.h>
#include <vector>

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

TEST (InterfaceReconnect, ALostDeviceIsLookedForAtEveryCheckUntilItPlays)
{
    // A JACK server that quit: nothing plays, its device is gone from the list.
    struct Lost
    {
        bool lost = true, listed = false;
        juce::String error;
        int looks = 0, reopens = 0;
    } jack;

    InterfaceReconnect::Device device { [] { return false; }, [] { return juce::String ("system"); },
                                        [&] { ++jack.reopens; if (jack.error.isEmpty()) jack.lost = false; return jack.error; },
                                        [] { return false; },
                                        [&] { return jack.lost; },
                                        [&] { ++jack.looks; return jack.listed; } };
    InterfaceReconnect reconnect (device);

    EXPECT_FALSE (reconnect.check (false));
    EXPECT_FALSE (reconnect.check (false));
    EXPECT_EQ (jack.looks, 2);
    EXPECT_EQ (jack.reopens, 0);

    // Back, but not ready yet: tried at every check, said once.
    jack.listed = true;
    jack.error = "No JACK client running";
    EXPECT_TRUE (reconnect.check (false));
    EXPECT_TRUE (reconnect.check (false));
    EXPECT_EQ (jack.reopens, 2);
    EXPECT_TRUE (logged ("Audio interface listed again: reopening system"));
    EXPECT_TRUE (logged ("Audio interface system could not be reopened: No JACK client running"));
    int failures = 0;
    for (const auto& line : Diagnostics::getLastLines())
        failures += line.endsWith ("could not be reopened: No JACK client running") ? 1 : 0;
    EXPECT_EQ (failures, 1);

    // Then it opens, and plays: nothing more is looked for.
    jack.error = {};
    EXPECT_TRUE (reconnect.check (false));
    EXPECT_EQ (jack.reopens, 3);
    EXPECT_FALSE (reconnect.check (false));
    EXPECT_EQ (jack.looks, 5);
}

TEST (InterfaceReconnect, ALostDeviceThatKeepsFailingIsTriedLessAndLessOften)
{
    // Listed, but every open fails (a server that is there and refuses clients).
    int looks = 0, reopens = 0;
    bool lost = true;
    InterfaceReconnect::Device device { [] { return false; }, [] { return juce::String ("system"); },
                                        [&] { ++reopens; return juce::String ("Cannot connect"); },
                                        [] { return false; },
                                        [&] { return lost; },
                                        [&] { ++looks; return true; } };
    InterfaceReconnect reconnect (device);

    // Which of 60 checks (two minutes) try: the first three, then after 1,
    // 3, 7, 15 and 29 skipped checks.
    std::vector<int> tried;

    for (int check = 0; check < 60; ++check)
        if (reconnect.check (false))
            tried.push_back (check);

    EXPECT_EQ (tried, (std::vector<int> { 0, 1, 2, 4, 8, 16, 32 }));
    EXPECT_EQ (reopens, 7);
    EXPECT_EQ (looks, 7);   // nothing is listed again in between

    // The device plays again, then is lost anew: tried at once.
    lost = false;
    EXPECT_FALSE (reconnect.check (false));
    lost = true;
    EXPECT_TRUE (reconnect.check (false));
}
