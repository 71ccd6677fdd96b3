#pragma once

#include <juce_core/juce_core.h>
#include <functional>

// Whole-file writes that never leave a half-written file behind: the data goes
// to a temporary file beside the target, is flushed to disk and then renamed
// over the target, and the folder itself is synced so the rename survives a
// power loss. Errors come back as a text naming the file, empty on success.
class SafeFile
{
public:
    // Replaces the file with these bytes, creating its folder first.
    static juce::String write (const juce::File& target, const void* data, size_t numBytes);

    // Replaces the file with what the writer puts into the stream, for files
    // too large to build in memory first. The stream is buffered and can seek
    // (as JUCE's audio-file writers need); it belongs to this call, so a
    // writer that wants to own a stream wraps it. A writer that returns
    // false, or a stream that fails, leaves the old file as it was.
    static juce::String writeWith (const juce::File& target,
                                   const std::function<bool (juce::OutputStream&)>& writer);

    // Replaces the file with the text in UTF-8, exactly as given.
    static juce::String writeText (const juce::File& target, const juce::String& text);

    // As writeText, but a file that already holds exactly these bytes is
    // left as it is (a store writes only when its content changed).
    static juce::String writeTextIfChanged (const juce::File& target, const juce::String& text);

    // Small marker files hold their value alone, with no line end.
    static juce::String writeMarker (const juce::File& target, const juce::String& value);

    // The marker's value, trimmed; empty when the file is missing, unreadable
    // or larger than maxBytes.
    static juce::String readMarker (const juce::File& source, size_t maxBytes = 4096);

    // Flushes a file's data, or a folder's entries, to the disk.
    static juce::String sync (const juce::File& fileOrFolder);

    // Renames in one step, replacing a file of the new name (unlike JUCE's
    // moveFileTo, which deletes it first), then syncs the folders involved so
    // the rename survives a power loss. Never copies: both names must lie on
    // one file system.
    static juce::String move (const juce::File& from, const juce::File& to);

    // Copies a file whole or not at all: into a temporary file beside the
    // target, synced, then renamed over the target.
    static juce::String copy (const juce::File& from, const juce::File& to);

    // Deletes a file (not a folder) and syncs its folder. A file that is not
    // there counts as deleted.
    static juce::String remove (const juce::File& file);

    // The longest name (UTF-8 bytes) a target may have: the hidden temporary
    // file beside it is named "." + the name + ".tmp-" + 16 hex digits.
    static constexpr int maxNameBytes = 255 - 22;

    // Whether the name is one of those temporary files, which a write in
    // progress renames or removes at any moment.
    static bool isTemporaryName (const juce::String& fileName);

private:
    SafeFile() = delete;
};
