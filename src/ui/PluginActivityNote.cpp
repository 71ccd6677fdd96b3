/*
 * Turns an activity text into the crash breadcrumb; an empty text clears it instead of storing an
 * empty activity.
 */
#include "ui/PluginActivityNote.h"
#include "app/Diagnostics.h"

void PluginActivityNote::set (const juce::String& text)
{
    if (text.isEmpty())
        Diagnostics::clearCrashBreadcrumb();
    else
        Diagnostics::setActivity (text);
}

juce::String PluginActivityNote::loading (const juce::PluginDescription& d)
{
    return "Loading plugin " + d.name + " (" + d.fileOrIdentifier + ")";
}
