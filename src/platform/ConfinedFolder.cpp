/*
 * Makes a new folder, keeps a descriptor open on it and creates everything below relative to that
 * descriptor. createFolders and createFile first have the path's text checked by ChildPath, then
 * openFolders walks it one name at a time, making what is missing. Below the folder no step
 * follows a symbolic link, and renaming the folder afterwards does not divert the walk. Failures
 * come back as text in error.
 */
#include "platform/ConfinedFolder.h"
#include "platform/ChildPath.h"
#include "platform/PosixIo.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    // The checked components of a relative path: every one a name that
    // ChildPath accepts; empty with the reason when any is refused.
    juce::StringArray componentsOf (const juce::File& folder, const juce::String& relativePath, juce::String& error)
    {
        // Only the verdict is used; the walk needs the separate names, not the joined File.
        if (ChildPath::makeRelative (folder, relativePath, &error) == juce::File())
            return {};

        auto parts = juce::StringArray::fromTokens (relativePath, "/", {});
        // makeRelative accepts one trailing "/", so "a/b/" leaves an empty last part to drop. The
        // false keeps names made of spaces.
        parts.removeEmptyStrings (false);
        return parts;
    }

    // O_NOFOLLOW covers only the last component of a path, which is enough in openFolders because
    // each open there names a single one.
    constexpr int folderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
}

std::unique_ptr<ConfinedFolder> ConfinedFolder::createNew (const juce::File& folder, juce::String& error)
{
    const auto path = folder.getFullPathName();

    if (folder == juce::File() || ! folder.getParentDirectory().isDirectory())
    {
        error = "The folder " + path + " has no folder to be made in.";
        return nullptr;
    }

    // mkdir fails when anything of that name exists, so an instance starts from a folder made
    // here.
    if (::mkdir (path.toRawUTF8(), 0777) != 0)
    {
        error = "Could not create " + path + ": " + PosixIo::describe (errno);
        return nullptr;
    }

    const int fd = ::open (path.toRawUTF8(), folderFlags);

    if (fd < 0)
    {
        error = "Could not open " + path + ": " + PosixIo::describe (errno);
        return nullptr;
    }

    return std::unique_ptr<ConfinedFolder> (new ConfinedFolder (folder, fd));
}

ConfinedFolder::ConfinedFolder (const juce::File& f, int fd) : folder (f), descriptor (fd) {}

ConfinedFolder::~ConfinedFolder()
{
    ::close (descriptor);
}

int ConfinedFolder::openFolders (const juce::StringArray& components, juce::String& error) const
{
    // A duplicate, so the walk can close each descriptor it leaves without closing the member.
    // With no components the duplicate itself is returned; the caller closes the result.
    int current = ::dup (descriptor);

    for (const auto& name : components)
    {
        if (current < 0)
            break;

        const auto* raw = name.toRawUTF8();

        // An existing entry is accepted here, and the open below settles whether it is a folder.
        if (::mkdirat (current, raw, 0777) != 0 && errno != EEXIST)
        {
            error = "Could not create the folder " + name + ": " + PosixIo::describe (errno);
            ::close (current);
            return -1;
        }

        // A link in its place is refused here (ELOOP or ENOTDIR).
        const int next = ::openat (current, raw, folderFlags);
        // Saved first, because close may change errno.
        const int openError = errno;
        ::close (current);

        if (next < 0)
        {
            error = "Could not open the folder " + name + ": " + PosixIo::describe (openError);
            return -1;
        }

        current = next;
    }

    if (current < 0 && error.isEmpty())
        error = "Could not open " + folder.getFullPathName() + ": " + PosixIo::describe (errno);

    return current;
}

juce::String ConfinedFolder::createFolders (const juce::String& relativePath)
{
    juce::String error;
    const auto components = componentsOf (folder, relativePath, error);

    // An empty path is refused too, so no components means error holds a reason.
    if (components.isEmpty())
        return error;

    const int fd = openFolders (components, error);

    if (fd >= 0)
        ::close (fd);

    return error;
}

std::unique_ptr<DescriptorStream> ConfinedFolder::createFile (const juce::String& relativePath, juce::String& error,
                                                              size_t bufferSize)
{
    auto components = componentsOf (folder, relativePath, error);

    if (components.isEmpty())
        return nullptr;

    // componentsOf has dropped the trailing "/", so without this test "a/b/" would create a file
    // "b".
    if (relativePath.endsWithChar ('/'))
    {
        error = "\"" + relativePath + "\" names a folder.";
        return nullptr;
    }

    const auto name = components[components.size() - 1];
    components.remove (components.size() - 1);

    const int parent = openFolders (components, error);

    if (parent < 0)
        return nullptr;

    // With O_EXCL an existing entry of that name, even a link, is an error, so no file is
    // overwritten.
    const int fd = ::openat (parent, name.toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    const int openError = errno;
    ::close (parent);

    if (fd < 0)
    {
        error = "Could not create " + relativePath + ": " + PosixIo::describe (openError);
        return nullptr;
    }

    return std::make_unique<DescriptorStream> (fd, DescriptorStream::Ownership::owned, bufferSize);
}
