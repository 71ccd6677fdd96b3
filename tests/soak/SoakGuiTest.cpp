// The assembled program driven through random sequences of a player's
// actions across its windows (presets and scenes, setlists, Practice songs,
// the journal, the Jam view and its saved jams, key and MIDI bindings,
// backups, modes, restarts), every stored file and what the windows show
// compared with a model of what the player set after each action and each
// restart. A failure prints the seed and the shortest sequence that shows it.
//
// The fixed seeds run in the test command; a longer search:
//   TONMARR_SOAK_SEED=7 TONMARR_SOAK_STEPS=50000 build/tests/tonmarr_soak_tests --gtest_filter=SoakGui.Search
// and a sequence a failure printed:
//   TONMARR_SOAK_REPLAY="..." build/tests/tonmarr_soak_tests --gtest_filter=SoakGui.Replay
// (or TONMARR_SOAK_REPLAY=@file, the sequence in that file).

#include "SoakRunner.h"
#include "support/BareDisplay.h"

#include <gtest/gtest.h>

namespace
{
    class SoakGui : public testing::Test
    {
    protected:
        static void SetUpTestSuite()   { prepareBareDisplay(); }

        static void runSeeds (std::initializer_list<int> seeds, int steps)
        {
            int total = 0;

            for (auto seed : seeds)
            {
                int run = 0;
                const auto failure = soak::Runner::search (seed, steps, run);
                total += run;
                std::cout << "soak: seed " << seed << ", " << run << " actions applied\n" << soak::Runner::lastTimes() << std::endl;
                EXPECT_TRUE (failure.isEmpty()) << failure;
            }

            RecordProperty ("actions", total);
        }
    };
}

// One seed to a test, so that the test command runs them side by side:
// about 255 actions applied in each, over 2,000 in all, about a minute apiece.
TEST_F (SoakGui, SeedOne)      { runSeeds ({ 1 }, 300); }
TEST_F (SoakGui, SeedTwo)      { runSeeds ({ 2 }, 300); }
TEST_F (SoakGui, SeedThree)    { runSeeds ({ 3 }, 300); }
TEST_F (SoakGui, SeedFour)     { runSeeds ({ 4 }, 300); }
TEST_F (SoakGui, SeedFive)     { runSeeds ({ 5 }, 300); }
TEST_F (SoakGui, SeedSix)      { runSeeds ({ 6 }, 300); }
TEST_F (SoakGui, SeedSeven)    { runSeeds ({ 7 }, 300); }
TEST_F (SoakGui, SeedEight)    { runSeeds ({ 8 }, 300); }

TEST_F (SoakGui, Search)
{
    const auto seed = juce::SystemStats::getEnvironmentVariable ("TONMARR_SOAK_SEED", {});

    if (seed.isEmpty())
        GTEST_SKIP() << "TONMARR_SOAK_SEED (and TONMARR_SOAK_STEPS) choose a longer search";

    const auto steps = juce::SystemStats::getEnvironmentVariable ("TONMARR_SOAK_STEPS", "1000").getIntValue();
    int run = 0;
    const auto failure = soak::Runner::search (seed.getLargeIntValue(), steps, run);
    std::cout << "soak: seed " << seed << ", " << run << " actions applied\n" << soak::Runner::lastTimes() << std::endl;
    EXPECT_TRUE (failure.isEmpty()) << failure;
}

TEST_F (SoakGui, Replay)
{
    // "@file" reads a sequence too long for the environment (over 128 KB).
    auto sequence = juce::SystemStats::getEnvironmentVariable ("TONMARR_SOAK_REPLAY", {});

    if (sequence.startsWithChar ('@'))
        sequence = juce::File (sequence.substring (1)).loadFileAsString().trim().unquoted();

    if (sequence.isEmpty())
        GTEST_SKIP() << "TONMARR_SOAK_REPLAY replays a sequence a failure printed";

    int run = 0;
    const auto failure = soak::Runner::replay (sequence, run);
    EXPECT_TRUE (failure.isEmpty()) << failure;
}
