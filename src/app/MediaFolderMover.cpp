/*
 * Moves the media subfolders to another root by copying first and deleting later, so a failed copy
 * leaves the originals where they were. checkTarget vets the new root, then moveInBackground runs
 * copyToNewRoot on the thread of a MoveWindow and hands its Result to the callback. That Result
 * later goes to removeOldCopies when the new root is kept, or to discardNewCopies when it is given
 * up. A marker file stands in the new root from before the first copy until one of these steps
 * ends the move. moveFiles is a separate route that renames instead of copying.
 */
#include "app/MediaFolderMover.h"
#include "app/Diagnostics.h"
#include "app/MediaWriteHold.h"
#include "platform/ChildPath.h"
#include "platform/SafeFile.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <climits>
#include <cstdlib>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    const char* const mediaSubfolders[] = { "Recordings", "Loops", "Jams", "Riffs" };

    // The path with every symbolic link resolved, as far as the path exists.
    juce::File canonical (const juce::File& file)
    {
        // The filesystem root is its own parent, which ends the recursion below.
        if (file.getParentDirectory() == file)
            return file;

        // With a null buffer realpath allocates the result itself, so it has to go back through
        // free.
        if (char* resolved = ::realpath (file.getFullPathName().toRawUTF8(), nullptr))
        {
            const juce::File real (juce::String::fromUTF8 (resolved));
            ::free (resolved);
            return real;
        }

        // Resolves the nearest ancestor that exists and puts the missing names back on. With /a a
        // link to /b, the path /a/new/x becomes /b/new/x even before new exists.
        return ChildPath::sameName (canonical (file.getParentDirectory()), file);
    }

    bool isLink (const juce::File& file)
    {
        // lstat looks at the link itself, where stat would report on its target.
        struct stat info {};
        return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISLNK (info.st_mode);
    }

    // True for a dangling link as well, which File::exists misses because it follows links.
    bool isPresent (const juce::File& file)
    {
        struct stat info {};
        return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0;
    }

    // What a media item is now: a link with its target, or a regular file
    // with its size and time; nothing for anything else.
    std::optional<MediaFolderMover::Copy> describe (const juce::File& item)
    {
        const auto path = item.getFullPathName();
        struct stat info {};

        if (::lstat (path.toRawUTF8(), &info) != 0)
            return std::nullopt;

        MediaFolderMover::Copy copy;

        if (S_ISLNK (info.st_mode))
        {
            char target[PATH_MAX];
            const auto length = ::readlink (path.toRawUTF8(), target, sizeof (target));

            // readlink cuts a long target without saying so and adds no terminator. A completely
            // filled buffer may therefore hold a cut path and is refused.
            if (length < 0 || (size_t) length >= sizeof (target))
                return std::nullopt;

            copy.link = true;
            copy.linkTarget = juce::String::fromUTF8 (target, (int) length);
            return copy;
        }

        if (! S_ISREG (info.st_mode))
            return std::nullopt;

        copy.size = (juce::int64) info.st_size;
        // Nanoseconds rather than seconds, so that a rewrite of equal length within the same
        // second can still show.
        copy.modified = (juce::int64) info.st_mtim.tv_sec * 1000000000 + info.st_mtim.tv_nsec;
        return copy;
    }

    // The fields that a kind doesn't use keep their defaults, so one comparison serves both. A
    // link recreated with the same target text counts as the same.
    bool isSame (const MediaFolderMover::Copy& a, const MediaFolderMover::Copy& b)
    {
        return a.link == b.link && a.size == b.size && a.modified == b.modified && a.linkTarget == b.linkTarget;
    }

    // True when the item's folder really is the root or lies below it, so
    // that no link swapped in since leads the deletion elsewhere.
    bool liesInRoot (const juce::File& item, const juce::File& root)
    {
        // The folder is resolved and not the item, because the item may itself be a link that
        // leads outside and still has to be removed as a link.
        const auto folder = item.getParentDirectory();
        return canonical (folder) == canonical (root) || ChildPath::liesWithin (folder, root);
    }

    // A link moves as a link: one that leads outside the old root points to
    // the same place from the new one; one that stays inside keeps its
    // relative text, as its target moves with it.
    juce::String movedLinkTarget (const juce::File& link, const juce::String& target, const juce::File& oldRoot)
    {
        if (target.startsWithChar ('/'))
            return target;

        // A relative target counts from the link's own folder. From /old/Loops/x, the text
        // ../../ext/a leads to /ext/a, which is outside /old and is therefore written out in full.
        const juce::File resolved (link.getParentDirectory().getFullPathName() + "/" + target);
        return resolved.isAChildOf (oldRoot) ? target : resolved.getFullPathName();
    }

    bool copyItem (const juce::File& from, const juce::File& to, const MediaFolderMover::Copy& as, const juce::File& oldRoot)
    {
        if (! to.getParentDirectory().createDirectory())
            return false;

        // The size is checked against the one described before the copy, so a file that grew or
        // shrank meanwhile counts as failed.
        if (! as.link)
            return SafeFile::copy (from, to).isEmpty() && to.getSize() == as.size;

        // An interrupted earlier copy may have left this name already.
        if (isPresent (to) && ! to.isDirectory())
            ::unlink (to.getFullPathName().toRawUTF8());

        // symlink refuses a name that exists, which is why the leftover is unlinked first.
        return ::symlink (movedLinkTarget (from, as.linkTarget, oldRoot).toRawUTF8(), to.getFullPathName().toRawUTF8()) == 0;
    }

    // unlink takes away a link and not what it points to, and it leaves folders standing for
    // removeEmptySubfolders. A path that gets no place below the root is skipped.
    void removeCopies (const juce::File& root, const juce::StringArray& copied)
    {
        for (const auto& relative : copied)
            if (const auto item = ChildPath::placeBelow (root, relative); item != juce::File())
                ::unlink (item.getFullPathName().toRawUTF8());
    }

    void removeEmptySubfolders (const juce::File& root)
    {
        for (auto* sub : mediaSubfolders)
            if (root.getChildFile (sub).isDirectory())
                MediaFolderMover::removeEmptyFolders (root.getChildFile (sub));
    }

    // Visits every file and link below the folder without following a link;
    // false when visit asked to stop.
    bool visitItems (const juce::File& folder, const std::function<bool (const juce::File&)>& visit)
    {
        for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
        {
            const auto& item = entry.getFile();
            // The link test comes first, since a link to a folder can pass as a directory too, and
            // walking into it could leave the root or run in a circle.
            const bool keepGoing = ! isLink (item) && entry.isDirectory() ? visitItems (item, visit) : visit (item);

            if (! keepGoing)
                return false;
        }

        return true;
    }

    void visitMediaItems (const juce::File& root, const std::function<bool (const juce::File&)>& visit)
    {
        for (auto* sub : mediaSubfolders)
        {
            const auto folder = root.getChildFile (sub);
            // A missing subfolder gives true here, so the remaining ones still get their turn.
            const bool keepGoing = isLink (folder) ? visit (folder) : ! folder.isDirectory() || visitItems (folder, visit);

            if (! keepGoing)
                return;
        }
    }

    // Deletes itself in threadComplete, so moveInBackground keeps no pointer to it. The write hold
    // is taken on construction, before the thread starts.
    class MoveWindow : public juce::ThreadWithProgressWindow
    {
    public:
        // There is a progress bar but no cancel button, as copyToNewRoot doesn't look for a
        // request to stop.
        MoveWindow (const juce::File& from, const juce::File& to,
                    std::function<void (const MediaFolderMover::Result&)> callback)
            : ThreadWithProgressWindow ("Moving recordings and jams", true, false, 10000, {}, nullptr),
              oldRoot (from), newRoot (to), onComplete (std::move (callback))
        {
            setStatusMessage ("Moving to " + newRoot.getFullPathName());
        }

        void run() override
        {
            // The worker writes result here and threadComplete reads it after the thread has
            // ended, so the member needs no lock.
            result = MediaFolderMover::copyToNewRoot (oldRoot, newRoot, [this] (double done) { setProgress (done); });
        }

        void threadComplete (bool) override
        {
            // The writes held during the copy go ahead once the completion
            // has saved the new folder (or given up), so they land in the
            // folder in use.
            const auto holding = std::move (hold);
            // These go into locals because delete this destroys the members. holding is declared
            // first and so destroyed last, after the callback has returned.
            const auto copy = result;
            auto callback = std::move (onComplete);
            delete this;

            if (callback)
                callback (copy);
        }

    private:
        juce::File oldRoot, newRoot;
        std::function<void (const MediaFolderMover::Result&)> onComplete;
        MediaFolderMover::Result result;
        // Held by pointer so that it can outlive the window, as threadComplete moves it into a
        // local.
        std::unique_ptr<MediaWriteHold::Scope> hold = std::make_unique<MediaWriteHold::Scope>();
    };
}

// Takes a folder as it is when it is missing, empty apart from hidden files, or already has a
// media subfolder. Anything else, such as a folder full of songs, gets a subfolder of its own,
// which keeps the media apart from what is there.
juce::File MediaFolderMover::resolveMediaRoot (const juce::File& chosen)
{
    if (! chosen.exists())
        return chosen;

    if (chosen.getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles) == 0)
        return chosen;

    for (auto* sub : mediaSubfolders)
        if (chosen.getChildFile (sub).isDirectory())
            return chosen;

    return chosen.getChildFile ("Tonmarr");
}

// The checks run from reading to writing: nothing is created until the paths and the contents have
// passed. A target folder created here stays, even when the write test after it fails.
juce::String MediaFolderMover::checkTarget (const juce::File& current, const juce::File& target)
{
    if (current.getChildFile (".tonmarr-layout-pending").exists())
        return "Jam folders are still being reorganised. Reopen Tonmarr to finish before changing the media folder.";

    // Linux paths are case-sensitive: compare the resolved paths exactly.
    const auto a = canonical (current), b = canonical (target);
    if (a == b)
        return "Your recordings and jams are already saved there.";

    // Nested roots are refused both ways, as originals and copies would then share one tree while
    // the old files are being removed.
    if (a.isAChildOf (b) || b.isAChildOf (a))
        return "Choose a folder outside " + current.getFullPathName() + ".";

    // With the marker present, jams found here may come from an interrupted copy, which can be
    // taken up again. A missing subfolder counts zero children and passes.
    if (! target.getChildFile (markerName).exists())
        for (auto* sub : { "Jams", "Riffs" })
            if (target.getChildFile (sub).getNumberOfChildFiles (juce::File::findDirectories) > 0)
                return "That folder already has Tonmarr jams in it. Choose an empty folder.";

    if (! target.isDirectory() && ! target.createDirectory())
        return "Tonmarr can't create " + target.getFullPathName() + ".";

    // Creates a real file, since permission bits don't reveal a read-only mount or a full disk.
    // The name is one not yet in use, so no existing file is touched.
    const auto probe = target.getNonexistentChildFile (".tonmarr-write-test", ".tmp", false);
    if (! probe.create())
        return "Tonmarr can't save to " + target.getFullPathName() + ".";

    probe.deleteFile();
    return {};
}

juce::Array<juce::File> MediaFolderMover::collectMediaFiles (const juce::File& root)
{
    juce::Array<juce::File> files;
    visitMediaItems (root, [&files] (const juce::File& item) { files.add (item); return true; });
    return files;
}

bool MediaFolderMover::hasMedia (const juce::File& root)
{
    bool found = false;
    // Returning false ends the visit at the first item, so a large library isn't walked to the
    // end.
    visitMediaItems (root, [&found] (const juce::File&) { found = true; return false; });
    return found;
}

// Works from the bottom up: a chain of folders that hold nothing but folders disappears whole, as
// each is empty by the time it is tested.
void MediaFolderMover::removeEmptyFolders (const juce::File& folder)
{
    if (isLink (folder) || ! folder.isDirectory())
        return;

    for (const auto& sub : folder.findChildFiles (juce::File::findDirectories, false, "*", juce::File::FollowSymlinks::no))
        removeEmptyFolders (sub);

    // Hidden files count here, so a folder with just one of them stays.
    if (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories) == 0)
        folder.deleteFile();
}

void MediaFolderMover::moveFiles (const juce::File& oldRoot, const juce::File& newRoot)
{
    // The list is complete before the first rename, so the moves can't disturb the directory walk.
    for (const auto& file : collectMediaFiles (oldRoot))
    {
        Diagnostics::heartbeat();
        const auto target = ChildPath::samePlace (file, oldRoot, newRoot);

        // moveFileTo deletes whatever is at the target first. The presence test is what keeps a
        // file or a dangling link already there.
        if (target != juce::File() && ! isPresent (target) && target.getParentDirectory().createDirectory())
            file.moveFileTo (target);
    }

    removeEmptySubfolders (oldRoot);

    for (auto* sub : mediaSubfolders)
        if (! isLink (newRoot.getChildFile (sub)))
            newRoot.getChildFile (sub).createDirectory();
}

// Has three outcomes. Entries in alreadyThere mean that nothing was written, entries in failed
// mean that the copies made were taken back, and otherwise copied lists the items and the marker
// is still in place for the caller's next step.
MediaFolderMover::Result MediaFolderMover::copyToNewRoot (const juce::File& oldRoot, const juce::File& newRoot,
                                                           const std::function<void (double)>& progress)
{
    Result result;
    // Fixes the list for the whole move. A file added later is not copied, and its original stays
    // too, because removeOldCopies goes by copied.
    const auto files = collectMediaFiles (oldRoot);
    const auto marker = newRoot.getChildFile (markerName);

    // Without the marker a name already there isn't from an unfinished copy, so the clashes are
    // gathered before anything is written. With it, copyItem may replace leftovers.
    if (! marker.exists())
    {
        for (const auto& file : files)
        {
            const auto relative = file.getRelativePathFrom (oldRoot);
            if (isPresent (ChildPath::placeBelow (newRoot, relative)))
                result.alreadyThere.add (relative);
        }

        if (! result.alreadyThere.isEmpty())
            return result;
    }

    // The marker goes in before the first file, so a crash during the copy leaves it behind and
    // the next attempt knows the folder.
    if (! newRoot.createDirectory() || SafeFile::writeMarker (marker, "Tonmarr is copying media here.").isNotEmpty())
    {
        result.failed.add (newRoot.getFullPathName());
        return result;
    }

    for (int i = 0; i < files.size(); ++i)
    {
        const auto& file = files.getReference (i);
        const auto relative = file.getRelativePathFrom (oldRoot);
        const auto target = ChildPath::placeBelow (newRoot, relative);
        // Described before the copy: if the file changes while it is read, the original no longer
        // fits this record and removeOldCopies keeps it.
        const auto as = describe (file);

        if (target == juce::File() || ! as.has_value() || ! copyItem (file, target, *as, oldRoot))
        {
            result.failed.add (file.getFullPathName());
            break;
        }

        // copied and copiedAs grow together, as removeOldCopies pairs them by index.
        result.copied.add (relative);
        result.copiedAs.push_back (*as);
        // Counts items and not bytes: with four files the calls get 0.25, 0.5, 0.75 and 1.
        if (progress)
            progress ((double) (i + 1) / (double) files.size());
    }

    if (! result.failed.isEmpty())
    {
        removeCopies (newRoot, result.copied);
        removeEmptySubfolders (newRoot);
        marker.deleteFile();
        // Emptied so that the result no longer names files that were just removed.
        result.copied.clear();
        result.copiedAs.clear();
        return result;
    }

    for (auto* sub : mediaSubfolders)
        if (! isLink (newRoot.getChildFile (sub)))
            newRoot.getChildFile (sub).createDirectory();

    return result;
}

void MediaFolderMover::moveInBackground (const juce::File& oldRoot, const juce::File& newRoot,
                                         std::function<void (const Result&)> onComplete)
{
    auto* window = new MoveWindow (oldRoot, newRoot, std::move (onComplete));
    window->launchThread (juce::Thread::Priority::normal);
}

// Call it only once the new root is saved as the media folder. The marker goes first, which makes
// the new root final; an interruption after that leaves nothing worse than surplus originals.
void MediaFolderMover::removeOldCopies (const juce::File& oldRoot, const juce::File& newRoot, Result& result)
{
    newRoot.getChildFile (markerName).deleteFile();

    // Only what is still as it was copied, and still inside the old root: a
    // file rewritten meanwhile, or a folder swapped for a link, stays.
    for (int i = 0; i < result.copied.size(); ++i)
    {
        Diagnostics::heartbeat();
        const auto original = ChildPath::placeBelow (oldRoot, result.copied[i]);
        const auto now = describe (original);
        // An item without a record counts as changed and is kept.
        const bool unchanged = i < (int) result.copiedAs.size() && now.has_value() && isSame (*now, result.copiedAs[(size_t) i]);

        // The order matters: unlink runs only after both tests have passed. An original that has
        // already gone counts as not removed.
        if (unchanged && liesInRoot (original, oldRoot) && ::unlink (original.getFullPathName().toRawUTF8()) == 0)
            ++result.removed;
        else
            ++result.notRemoved;
    }

    removeEmptySubfolders (oldRoot);
}

// The marker goes last, so an interruption halfway leaves the folder still recognisable as an
// unfinished copy.
void MediaFolderMover::discardNewCopies (const juce::File& newRoot, const Result& result)
{
    Diagnostics::heartbeat();
    removeCopies (newRoot, result.copied);
    removeEmptySubfolders (newRoot);
    newRoot.getChildFile (markerName).deleteFile();
}
