#pragma once

#include <juce_core/juce_core.h>

// The log's start-up lines: each step of the start-up with the time since the
// process began ("Start-up: <step> at <ms> ms"), so that the log shows where
// the time to the window went.
namespace StartupTimes
{
    // Milliseconds since the process began (to the kernel's 10 ms clock
    // ticks), or a negative number when that cannot be read.
    double sinceProcessStartMs();

    // Logs "Start-up: " followed by the step, " at ", the time and " ms".
    void log (const juce::String& step);
}
