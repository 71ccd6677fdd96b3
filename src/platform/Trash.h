#pragma once

#include <juce_core/juce_core.h>

// Moves files and folders to the user's trash as the freedesktop trash rules
// describe: the item goes to $XDG_DATA_HOME/Trash/files (default
// ~/.local/share/Trash) with an info/<name>.trashinfo beside it that records
// where it came from and when, so file managers can restore it.
class Trash
{
public:
    // Empty on success, else why the item is still where it was.
    static juce::String moveItem (const juce::File& item);

    // The trash folder in use ($XDG_DATA_HOME/Trash or ~/.local/share/Trash).
    static juce::File folder();

private:
    Trash() = delete;
};
