#pragma once

// Runs sequences of the soak test's actions on the assembled program from a
// fresh profile, compares the stored files and the windows with the model
// after every action and every restart, and shrinks a failing sequence by
// dropping actions while it still fails.
//
// TONMARR_SOAK_ACTIONS (names separated by commas) limits the table to those
// actions; TONMARR_SOAK_ALL=1 takes in the actions left out of the search.

#include "SoakActions.h"
#include <map>

namespace soak
{
    struct RunResult
    {
        bool passed = true;
        int actionsRun = 0;              // applied, not skipped
        int failedAt = -1;               // index into the sequence
        juce::String mismatch;           // what differed, and where
        juce::StringArray trace;         // the actions applied, with their notes
        std::map<juce::String, double> seconds;   // time taken by each kind of action, comparisons included
    };

    class Runner
    {
    public:
        static std::vector<Action> generate (juce::int64 seed, int steps);
        // A sequence written as describe() lists it: "kind:a:b" items separated by commas.
        static std::vector<Action> parse (const juce::String& text);
        static juce::String format (const std::vector<Action>&);

        static RunResult run (const std::vector<Action>& actions);

        // The shortest sequence found within the time that fails as the given mismatch says.
        static std::vector<Action> shrink (std::vector<Action> failing, int seconds, const juce::String& mismatch);

        // Runs, and on a failure shrinks and words the report; empty when it passed.
        static juce::String search (juce::int64 seed, int steps, int& actionsRun);
        // Where the time of the last search went, one line to a kind of action.
        static juce::String lastTimes();
        static juce::String replay (const juce::String& sequence, int& actionsRun);
    };
}
