#pragma once

#include <juce_core/juce_core.h>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

// What the LOOPS tree shows inside one folder of the loop folder: the
// sub-folders that hold audio files somewhere below (or, while searching,
// audio files whose names match), the audio files themselves, and the saved
// jams by name in place of the jam library's sessions folder.
//
// The walks below a folder are bounded (depth, entries looked at), skip
// hidden folders, never follow symbolic links to folders and stop at the
// first hit; a walk that
// reaches its bound counts the folder as holding audio, so nothing is hidden
// that opening the folder would show. listLoopFolder is pure and runs on any
// thread; LoopFolderScanner runs it on a thread of its own and answers on the
// message thread.
namespace LoopFolderScan
{
    // "wav;aif;aiff;flac;ogg;mp3", compared ignoring case.
    bool isAudioFile (const juce::File& file);
    extern const char* const audioPatterns;   // "*.wav;*.aif;*.aiff;*.flac;*.ogg;*.mp3"

    struct Jam
    {
        juce::String name;
        juce::File folder;
        juce::StringArray partNames;
    };

    struct Entry
    {
        juce::File file;
        bool folder = false;
        juce::String displayName;      // set for jams and for part recordings shown by part name
        juce::StringArray partNames;   // a jam's part names
    };

    struct Request
    {
        juce::File folder;
        juce::String displayName, search;   // the opened item's display name; the trimmed search
        juce::StringArray partNames;        // the opened item's part names
        juce::File jamsRoot;                // the jam library's sessions folder; none without a library
        std::vector<Jam> jams;              // the library's jams, in library order
    };

    struct Limits
    {
        int maxDepth = 12;
        int maxEntries = 20000;
    };

    // True when an audio file lies somewhere below folder (with a search, one
    // whose name without extension contains it, ignoring case); also true
    // when the walk reaches a limit or cancelled is set.
    bool holdsAudio (const juce::File& folder, const juce::String& search, const Limits& limits,
                     const std::atomic<bool>* cancelled = nullptr);

    // The entries of the opened folder in order: folders first, then by name
    // in natural order ignoring case; the jams sorted by name.
    std::vector<Entry> listLoopFolder (const Request& request, const Limits& limits = {},
                                       const std::atomic<bool>* cancelled = nullptr);

    // The jams of the library that lie in the sessions folder and match.
    std::vector<Entry> listJams (const Request& request);
}

// Runs folder listings on its own thread, one after another, and calls each
// answer on the message thread unless the scanner is gone or cancelAll ran
// since. Message thread.
class LoopFolderScanner
{
public:
    LoopFolderScanner();
    ~LoopFolderScanner();

    void list (LoopFolderScan::Request request, std::function<void (std::vector<LoopFolderScan::Entry>)> done);
    // Drops the answers of every listing asked for so far (a rebuild of the tree).
    void cancelAll();
    bool isIdle() const;

private:
    struct Shared;
    std::shared_ptr<Shared> shared;
    std::unique_ptr<juce::ThreadPool> pool;

    JUCE_DECLARE_NON_COPYABLE (LoopFolderScanner)
};
