#pragma once

#include <juce_core/juce_core.h>
#include <vector>

// Moves the media subfolders (Recordings, Loops, Jams, Riffs) to another media
// root: the files are copied first on a worker thread behind a progress
// window, a marker in the new root tells an unfinished copy apart, and the
// originals go only after the caller has saved the new setting.
class MediaFolderMover
{
public:
    // A media item as it was copied: a file with its size and time, or a
    // symbolic link with what it points to. An original is removed only
    // while it is still the same.
    struct Copy
    {
        bool link = false;
        juce::int64 size = 0;
        juce::int64 modified = 0;   // nanoseconds
        juce::String linkTarget;
    };

    struct Result
    {
        int removed = 0;
        int notRemoved = 0;
        juce::StringArray failed;        // full paths
        juce::StringArray copied;        // relative to the roots, in copy order
        std::vector<Copy> copiedAs;      // what each of copied was, in the same order
        juce::StringArray alreadyThere;  // relative paths that exist in the new root
    };

    static juce::File resolveMediaRoot (const juce::File& chosen);

    // Why the new root can't be used, or an empty text.
    static juce::String checkTarget (const juce::File& current, const juce::File& target);

    static bool hasMedia (const juce::File& root);

    // Opens the progress window and returns at once; the callback runs on the message thread.
    static void moveInBackground (const juce::File& oldRoot, const juce::File& newRoot,
                                  std::function<void (const Result&)> onComplete);

    // The copy itself; progress gets the fraction done. Any thread.
    static Result copyToNewRoot (const juce::File& oldRoot, const juce::File& newRoot,
                                 const std::function<void (double)>& progress);

    static void removeOldCopies (const juce::File& oldRoot, const juce::File& newRoot, Result& result);
    static void discardNewCopies (const juce::File& newRoot, const Result& result);

    // The files and the symbolic links under the media subfolders, hidden
    // ones included. A link (to a file or a folder, a media subfolder
    // itself included) is one item: it is never followed, so a linked sample
    // library moves as a link and its files stay where they are.
    static juce::Array<juce::File> collectMediaFiles (const juce::File& root);

    // Removes the empty folders below and then the folder itself when it is
    // empty; links are left alone and never followed.
    static void removeEmptyFolders (const juce::File& folder);

    // Moves the media files by rename into the same relative places under the
    // new root; a file whose target exists stays.
    static void moveFiles (const juce::File& oldRoot, const juce::File& newRoot);

    static constexpr const char* markerName = ".tonmarr-move-incomplete";

private:
    MediaFolderMover() = delete;
};
