#pragma once

#include <juce_core/juce_core.h>

// Command lines that arrive before the application is ready (its own and
// those handed over by later starts), kept oldest first.
class CommandLineQueue
{
public:
    static constexpr int maxLines = 8;
    static constexpr int maxLineLength = 12064;

    // Queues the line; false when it was dropped (too long, or the queue is full).
    bool add (const juce::String& commandLine);

    // Takes every queued line out, oldest first.
    juce::StringArray takeAll();

    int size() const noexcept   { return lines.size(); }

private:
    juce::StringArray lines;
};
