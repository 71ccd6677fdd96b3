#pragma once

#include <juce_core/juce_core.h>

// shutdown.log in the Logs folder: every quit step with the milliseconds
// since the quit began, flushed line by line so that it is complete even when
// the process dies during the teardown. Process-wide; lives until exit.
class ShutdownLog
{
public:
    // Rewrites the file and notes the start time; writes the "quit at" line
    // and arranges the line written by the process-exit handlers.
    static void begin (const juce::File& file);

    // One step line, "%9.1f ms  %s"; nothing when the file is not open.
    static void step (const char* text);

    static bool isOpen();

private:
    ShutdownLog() = delete;
};
