/*
 * Holds a bounded list of lines; a refused line changes nothing, and taking them leaves the queue
 * empty.
 */
#include "app/CommandLineQueue.h"

bool CommandLineQueue::add (const juce::String& commandLine)
{
    if (lines.size() >= maxLines || commandLine.length() > maxLineLength)
        return false;

    lines.add (commandLine);
    return true;
}

juce::StringArray CommandLineQueue::takeAll()
{
    juce::StringArray taken;
    taken.swapWith (lines);
    return taken;
}
