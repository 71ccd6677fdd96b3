/*
 * Holds one C stream and one start time for the whole process: begin sets both and step writes
 * against them, so steps before begin or after a failed open are dropped.
 */
#include "app/ShutdownLog.h"

#include <cstdio>
#include <cstdlib>

namespace
{
    std::FILE* stream = nullptr;
    double startMs = 0.0;
    bool exitHandlerRegistered = false;

    void writeExitLine()
    {
        ShutdownLog::step ("exit handlers ran; static teardown and shared library unload next");
    }
}

void ShutdownLog::begin (const juce::File& file)
{
    file.getParentDirectory().createDirectory();

    if (stream != nullptr)
        std::fclose (stream);

    stream = std::fopen (file.getFullPathName().toRawUTF8(), "w");
    startMs = juce::Time::getMillisecondCounterHiRes();

    if (stream != nullptr)
    {
        const auto now = juce::Time::getCurrentTime().formatted ("%Y-%m-%d %H:%M:%S");
        std::fprintf (stream, "Tonmarr quit at %s\n", now.toRawUTF8());
        std::fflush (stream);
    }

    // A zero from atexit means success. The flag keeps a second begin from adding a second exit
    // line, and a failed registration is tried again.
    if (! exitHandlerRegistered)
        exitHandlerRegistered = std::atexit (writeExitLine) == 0;
}

void ShutdownLog::step (const char* text)
{
    if (stream == nullptr)
        return;

    std::fprintf (stream, "%9.1f ms  %s\n", juce::Time::getMillisecondCounterHiRes() - startMs, text);
    std::fflush (stream);
}

bool ShutdownLog::isOpen()
{
    return stream != nullptr;
}
