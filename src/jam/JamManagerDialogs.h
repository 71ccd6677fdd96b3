#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

// The Jam Manager's dialogs, shown without blocking; each deletes itself
// when answered. Message thread only.
namespace JamManagerDialogs
{
    // "Add Jam": a name field holding the proposal and a group box listing
    // "Ungrouped" and the groups, with the given group preselected when it
    // is one of them (ignoring case). OK calls chosen with the trimmed name
    // and the group (empty for "Ungrouped"); Cancel calls nothing.
    void showAddJam (juce::Component* owner, const juce::String& proposedName, const juce::StringArray& groups,
                     const juce::String& group, std::function<void (const juce::String& name, const juce::String& group)> chosen);

    // "Rename failed" for a name the library refused.
    void showRenameFailed (juce::Component* owner, const juce::String& name);
}
