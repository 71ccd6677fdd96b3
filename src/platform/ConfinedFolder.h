#pragma once

#include "platform/DescriptorStream.h"

#include <memory>

// A folder that files from outside (an archive's entries) are written into.
// The folder is created new, and everything below it is reached from its own
// descriptor one checked name at a time (ChildPath), never through a link:
// each file is created new (never opened when it exists, never appended to),
// so nothing written through it lands outside, however the names read or the
// disk is arranged.
//
// Any thread, one at a time.
class ConfinedFolder
{
public:
    // Creates `folder`, which must not exist yet; null with the reason otherwise.
    static std::unique_ptr<ConfinedFolder> createNew (const juce::File& folder, juce::String& error);

    ~ConfinedFolder();

    const juce::File& getFolder() const noexcept   { return folder; }

    // Creates the folders a relative path ("Loops/Jam 1/") names below this
    // one; folders already made through it are used as they are. Empty on
    // success, else why not.
    juce::String createFolders (const juce::String& relativePath);

    // A new, empty file at the relative path ("Loops/Jam 1/A.wav"), its
    // folders created first; null with the reason when any component is
    // refused or a link, or the file exists.
    std::unique_ptr<DescriptorStream> createFile (const juce::String& relativePath, juce::String& error,
                                                  size_t bufferSize = 32768);

private:
    ConfinedFolder (const juce::File& folder, int descriptor);

    // The descriptor of the folder the path's components lead to (created
    // when missing), -1 with the reason; the caller closes it.
    int openFolders (const juce::StringArray& components, juce::String& error) const;

    const juce::File folder;
    const int descriptor;

    JUCE_DECLARE_NON_COPYABLE (ConfinedFolder)
};
