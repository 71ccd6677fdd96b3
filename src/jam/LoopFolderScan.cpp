/*
 * Builds the rows shown for one opened folder and delivers them asynchronously. listLoopFolder
 * either hands over to listJams, when the sessions folder itself is opened, or sorts the children,
 * asks holdsAudio about each remaining sub-folder and matches audio files against the search. The
 * scanner runs that on a one-thread pool and posts the result back to the message thread. A shared
 * block with a generation number and a cancel flag, held by the jobs as well as the scanner,
 * decides there whether the callback still runs.
 */
#include "jam/LoopFolderScan.h"
#include "platform/ChildPath.h"
#include <juce_events/juce_events.h>

namespace LoopFolderScan
{
    const char* const audioPatterns = "*.wav;*.aif;*.aiff;*.flac;*.ogg;*.mp3";

    bool isAudioFile (const juce::File& file)
    {
        return file.hasFileExtension ("wav;aif;aiff;flac;ogg;mp3");
    }

    namespace
    {
        // An empty search matches any text, even an empty one; an empty text matches nothing else.
        bool containsText (const juce::String& text, const juce::String& search)
        {
            return search.isEmpty() || text.containsIgnoreCase (search);
        }

        bool isFolderToWalk (const juce::File& f)
        {
            return f.isDirectory() && ! f.isSymbolicLink();
        }

        juce::Array<juce::File> childrenOf (const juce::File& folder)
        {
            juce::Array<juce::File> children;

            for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*",
                                                                     juce::File::findFilesAndDirectories,
                                                                     juce::File::FollowSymlinks::no))
                children.add (entry.getFile());

            return children;
        }
    }

    // Walks depth first with its own stack instead of recursion. Errs towards true: false means
    // the walk ran to its end, within the limits, without a hit.
    bool holdsAudio (const juce::File& folder, const juce::String& search, const Limits& limits,
                     const std::atomic<bool>* cancelled)
    {
        struct Pending { juce::File folder; int depth; };
        std::vector<Pending> stack { { folder, 0 } };
        int looked = 0;

        while (! stack.empty())
        {
            // Taken as a copy: pop_back destroys the element, and push_back below may move the
            // vector's storage while next is still in use.
            const auto next = stack.back();
            stack.pop_back();

            for (const auto& entry : juce::RangedDirectoryIterator (next.folder, false, "*",
                                                                     juce::File::findFilesAndDirectories,
                                                                     juce::File::FollowSymlinks::no))
            {
                // The count covers the whole walk and includes hidden folders and non-audio files.
                // With maxEntries at 20000, the 20001st entry ends the walk.
                if (++looked > limits.maxEntries || (cancelled != nullptr && cancelled->load()))
                    return true;

                const auto file = entry.getFile();

                if (entry.isDirectory())
                {
                    // Tested before the depth limit, so a hidden or linked folder at the bound
                    // does not make the answer true.
                    if (file.isSymbolicLink() || file.getFileName().startsWithChar ('.'))
                        continue;

                    // The start folder has depth 0. With maxDepth 12, folders at depth 11 are
                    // still read, but a sub-folder found in one would be at depth 12 and answers
                    // true unopened.
                    if (next.depth + 1 >= limits.maxDepth)
                        return true;

                    stack.push_back ({ file, next.depth + 1 });
                }
                else if (isAudioFile (file) && containsText (file.getFileNameWithoutExtension(), search))
                {
                    return true;
                }
            }
        }

        return false;
    }

    std::vector<Entry> listJams (const Request& request)
    {
        std::vector<Entry> jams;

        for (const auto& jam : request.jams)
        {
            // Drops jams without a folder and jams outside the sessions folder; being nested
            // deeper inside it is fine.
            if (jam.folder == juce::File() || ! jam.folder.isAChildOf (request.jamsRoot))
                continue;

            bool matches = false;

            // A jam needs at least one recording on disk, even with an empty search. A part name
            // counts only if that part's file exists: with just A.wav and the parts Verse and
            // Chorus, "verse" matches and "chorus" does not. A missing part name reads as an empty
            // string.
            for (int part = 0; part < 2 && ! matches; ++part)
                matches = jam.folder.getChildFile (part == 0 ? "A.wav" : "B.wav").existsAsFile()
                          && (containsText (jam.name, request.search)
                              || containsText (jam.partNames[part], request.search));

            if (matches)
                jams.push_back ({ jam.folder, true, jam.name, jam.partNames });
        }

        // Stable, so jams with equal names keep the library order. Natural comparison puts "Jam 2"
        // before "Jam 10".
        std::stable_sort (jams.begin(), jams.end(), [] (const Entry& a, const Entry& b)
                          { return a.displayName.compareNatural (b.displayName, false) < 0; });
        return jams;
    }

    std::vector<Entry> listLoopFolder (const Request& request, const Limits& limits, const std::atomic<bool>* cancelled)
    {
        std::vector<Entry> entries;
        const auto& folder = request.folder;
        const auto& root = request.jamsRoot;
        const auto hasRoot = root != juce::File();

        // Only something that is not a directory is turned away. A symbolic link to a folder is
        // still listed when it is the opened folder itself, although links among its children are
        // skipped.
        if (! isFolderToWalk (folder) && ! folder.isDirectory())
            return entries;

        if (hasRoot && folder == root)
            return listJams (request);

        auto children = childrenOf (folder);
        std::sort (children.begin(), children.end(), [] (const juce::File& a, const juce::File& b)
        {
            const auto da = a.isDirectory(), db = b.isDirectory();

            if (da != db)
                return da;

            return a.getFileName().compareNatural (b.getFileName(), false) < 0;
        });

        for (const auto& child : children)
        {
            // Stopping here leaves a partial list. The scanner drops it, since it tests the same
            // flag before answering.
            if (cancelled != nullptr && cancelled->load())
                break;

            if (child.isDirectory())
            {
                if (child.getFileName().startsWithChar ('.') || child.isSymbolicLink())
                    continue;

                // The jams take the place the sessions folder has in the sorted order, and the
                // folder gets no row of its own.
                if (hasRoot && child == root)
                {
                    for (auto& jam : listJams (request))
                        entries.push_back (std::move (jam));
                    continue;
                }

                // Concerns only the siblings of the sessions folder, which itself was dealt with
                // above.
                if (hasRoot && folder == root.getParentDirectory() && ChildPath::sameName (root, child).isDirectory())
                    continue;

                // holdsAudio sees file names only, and jam recordings are called A.wav and B.wav.
                // While searching, a folder above the sessions folder is therefore also kept when
                // a jam's name or part name matches.
                const auto listed = holdsAudio (child, request.search, limits, cancelled)
                                    || (request.search.isNotEmpty() && hasRoot && root.isAChildOf (child)
                                        && ! listJams (request).empty());

                if (listed)
                    entries.push_back ({ child, true, {}, {} });
            }
            else if (isAudioFile (child))
            {
                juce::String partName;

                if (request.partNames.size() >= 2)
                {
                    if (child.getFileName().equalsIgnoreCase ("A.wav"))
                        partName = request.partNames[0];
                    else if (child.getFileName().equalsIgnoreCase ("B.wav"))
                        partName = request.partNames[1];
                }

                // A part name replaces the file name in the search, so A.wav shown as "Verse" is
                // found by "verse".
                const auto text = partName.isNotEmpty() ? partName : child.getFileNameWithoutExtension();

                // A search that matches the opened item's own name shows all its audio files,
                // whatever they are called.
                if (request.search.isEmpty() || text.containsIgnoreCase (request.search)
                    || (request.displayName.isNotEmpty() && request.displayName.containsIgnoreCase (request.search)))
                    entries.push_back ({ child, false, partName, {} });
            }
        }

        return entries;
    }
}

//==============================================================================
struct LoopFolderScanner::Shared
{
    // Raised by cancelAll; an answer carrying an older number is dropped.
    std::atomic<int> generation { 0 };
    // Counts listings from the request until their answer reaches the message thread, dropped ones
    // included.
    std::atomic<int> running { 0 };
    std::atomic<bool> cancelled { false };
};

LoopFolderScanner::LoopFolderScanner()
    : shared (std::make_shared<Shared>()), pool (std::make_unique<juce::ThreadPool> (1))
{
}

LoopFolderScanner::~LoopFolderScanner()
{
    // Set before waiting for the pool, because a running walk polls this flag and ends early; the
    // wait is limited to 10 seconds.
    shared->cancelled = true;
    ++shared->generation;
    pool->removeAllJobs (true, 10000);
}

void LoopFolderScanner::cancelAll()
{
    // Walks already queued or running still finish, so isIdle stays false until their dropped
    // answers have come through.
    ++shared->generation;
}

bool LoopFolderScanner::isIdle() const
{
    return shared->running.load() == 0;
}

void LoopFolderScanner::list (LoopFolderScan::Request request, std::function<void (std::vector<LoopFolderScan::Entry>)> done)
{
    // Noted at the time of the request. A listing asked for at generation 3 is dropped if
    // cancelAll has made it 4 by the time it answers.
    const auto generation = shared->generation.load();
    ++shared->running;

    // The job holds the shared block and not the scanner, so an answer that arrives after the
    // scanner's end still reads valid memory.
    pool->addJob ([s = shared, generation, request = std::move (request), done = std::move (done)]
    {
        auto entries = LoopFolderScan::listLoopFolder (request, {}, &s->cancelled);

        juce::MessageManager::callAsync ([s, generation, entries = std::move (entries), done]() mutable
        {
            // Counted down before the callback and also for dropped answers, so isIdle can already
            // be true inside done.
            --s->running;

            if (s->generation.load() == generation && ! s->cancelled.load() && done != nullptr)
                done (std::move (entries));
        });
    });
}
