#include "app/MediaFolderMover.h"
#include "app/Diagnostics.h"
#include "platform/SafeFile.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>

namespace
{
    const char* const mediaSubfolders[] = { "Recordings", "Loops", "Jams", "Riffs" };

    // The path with every symbolic link resolved, as far as the path exists.
    juce::File canonical (const juce::File& file)
    {
        if (file.getParentDirectory() == file)
            return file;

        if (char* resolved = ::realpath (file.getFullPathName().toRawUTF8(), nullptr))
        {
            const juce::File real (juce::String::fromUTF8 (resolved));
            ::free (resolved);
            return real;
        }

        return canonical (file.getParentDirectory()).getChildFile (file.getFileName());
    }

    void removeEmptySubfolders (const juce::File& root)
    {
        for (auto* sub : mediaSubfolders)
            if (root.getChildFile (sub).isDirectory())
                MediaFolderMover::removeEmptyFolders (root.getChildFile (sub));
    }

    class MoveWindow : public juce::ThreadWithProgressWindow
    {
    public:
        MoveWindow (const juce::File& from, const juce::File& to,
                    std::function<void (const MediaFolderMover::Result&)> callback)
            : ThreadWithProgressWindow ("Moving recordings and jams", true, false, 10000, {}, nullptr),
              oldRoot (from), newRoot (to), onComplete (std::move (callback))
        {
            setStatusMessage ("Moving to " + newRoot.getFullPathName());
        }

        void run() override
        {
            result = MediaFolderMover::copyToNewRoot (oldRoot, newRoot, [this] (double done) { setProgress (done); });
        }

        void threadComplete (bool) override
        {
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
    };
}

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

juce::String MediaFolderMover::checkTarget (const juce::File& current, const juce::File& target)
{
    if (current.getChildFile (".tonmarr-layout-pending").exists())
        return "Jam folders are still being reorganised. Reopen Tonmarr to finish before changing the media folder.";

    // Linux paths are case-sensitive: compare the resolved paths exactly.
    const auto a = canonical (current), b = canonical (target);
    if (a == b)
        return "Your recordings and jams are already saved there.";

    if (a.isAChildOf (b) || b.isAChildOf (a))
        return "Choose a folder outside " + current.getFullPathName() + ".";

    if (! target.getChildFile (markerName).exists())
        for (auto* sub : { "Jams", "Riffs" })
            if (target.getChildFile (sub).getNumberOfChildFiles (juce::File::findDirectories) > 0)
                return "That folder already has Tonmarr jams in it. Choose an empty folder.";

    if (! target.isDirectory() && ! target.createDirectory())
        return "Tonmarr can't create " + target.getFullPathName() + ".";

    const auto probe = target.getNonexistentChildFile (".tonmarr-write-test", ".tmp", false);
    if (! probe.create())
        return "Tonmarr can't save to " + target.getFullPathName() + ".";

    probe.deleteFile();
    return {};
}

juce::Array<juce::File> MediaFolderMover::collectMediaFiles (const juce::File& root)
{
    juce::Array<juce::File> files;

    for (auto* sub : mediaSubfolders)
    {
        const auto folder = root.getChildFile (sub);
        if (folder.isDirectory())
            for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFiles))
                files.add (entry.getFile());
    }

    return files;
}

bool MediaFolderMover::hasMedia (const juce::File& root)
{
    for (auto* sub : mediaSubfolders)
    {
        const auto folder = root.getChildFile (sub);
        if (folder.isDirectory())
            for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFiles))
                return entry.getFile().existsAsFile();
    }

    return false;
}

void MediaFolderMover::removeEmptyFolders (const juce::File& folder)
{
    for (const auto& sub : folder.findChildFiles (juce::File::findDirectories, false, "*", juce::File::FollowSymlinks::no))
        removeEmptyFolders (sub);

    if (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories) == 0)
        folder.deleteFile();
}

void MediaFolderMover::moveFiles (const juce::File& oldRoot, const juce::File& newRoot)
{
    for (const auto& file : collectMediaFiles (oldRoot))
    {
        Diagnostics::heartbeat();
        const auto target = newRoot.getChildFile (file.getRelativePathFrom (oldRoot));

        if (! target.exists() && target.getParentDirectory().createDirectory())
            file.moveFileTo (target);
    }

    removeEmptySubfolders (oldRoot);

    for (auto* sub : mediaSubfolders)
        newRoot.getChildFile (sub).createDirectory();
}

MediaFolderMover::Result MediaFolderMover::copyToNewRoot (const juce::File& oldRoot, const juce::File& newRoot,
                                                           const std::function<void (double)>& progress)
{
    Result result;
    const auto files = collectMediaFiles (oldRoot);
    const auto marker = newRoot.getChildFile (markerName);

    if (! marker.exists())
    {
        for (const auto& file : files)
        {
            const auto relative = file.getRelativePathFrom (oldRoot);
            if (newRoot.getChildFile (relative).exists())
                result.alreadyThere.add (relative);
        }

        if (! result.alreadyThere.isEmpty())
            return result;
    }

    if (! newRoot.createDirectory() || SafeFile::writeMarker (marker, "Tonmarr is copying media here.").isNotEmpty())
    {
        result.failed.add (newRoot.getFullPathName());
        return result;
    }

    for (int i = 0; i < files.size(); ++i)
    {
        const auto& file = files.getReference (i);
        const auto relative = file.getRelativePathFrom (oldRoot);
        const auto target = newRoot.getChildFile (relative);

        if (! target.getParentDirectory().createDirectory() || ! file.copyFileTo (target)
            || target.getSize() != file.getSize())
        {
            result.failed.add (file.getFullPathName());
            break;
        }

        result.copied.add (relative);
        if (progress)
            progress ((double) (i + 1) / (double) files.size());
    }

    if (! result.failed.isEmpty())
    {
        for (const auto& relative : result.copied)
            newRoot.getChildFile (relative).deleteFile();

        removeEmptySubfolders (newRoot);
        marker.deleteFile();
        result.copied.clear();
        return result;
    }

    for (auto* sub : mediaSubfolders)
        newRoot.getChildFile (sub).createDirectory();

    return result;
}

void MediaFolderMover::moveInBackground (const juce::File& oldRoot, const juce::File& newRoot,
                                         std::function<void (const Result&)> onComplete)
{
    auto* window = new MoveWindow (oldRoot, newRoot, std::move (onComplete));
    window->launchThread (juce::Thread::Priority::normal);
}

void MediaFolderMover::removeOldCopies (const juce::File& oldRoot, const juce::File& newRoot, Result& result)
{
    newRoot.getChildFile (markerName).deleteFile();

    for (const auto& relative : result.copied)
    {
        Diagnostics::heartbeat();
        if (oldRoot.getChildFile (relative).deleteFile())
            ++result.removed;
        else
            ++result.notRemoved;
    }

    removeEmptySubfolders (oldRoot);
}

void MediaFolderMover::discardNewCopies (const juce::File& newRoot, const Result& result)
{
    for (const auto& relative : result.copied)
    {
        Diagnostics::heartbeat();
        newRoot.getChildFile (relative).deleteFile();
    }

    removeEmptySubfolders (newRoot);
    newRoot.getChildFile (markerName).deleteFile();
}
