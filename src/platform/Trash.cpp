/*
 * Moves a file or folder into the user's Trash as a pair: the item under "files" and a record of
 * its original path and deletion time under "info". moveItem() first claims a free name by
 * creating the record, then writes it, and only then renames the item, or copies and deletes it
 * across file systems. Failures before the item has arrived remove the record again, so no record
 * is left without its item. An empty result means success.
 */
#include "platform/Trash.h"
#include "platform/ChildPath.h"
#include "platform/PosixIo.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    // Percent-encodes the path's bytes, leaving '/' and the unreserved characters.
    juce::String encodePath (const juce::String& path)
    {
        juce::String out;
        const char* hex = "0123456789ABCDEF";

        for (const char* p = path.toRawUTF8(); *p != 0; ++p)
        {
            const auto c = (unsigned char) *p;

            // strchr would also match a terminating zero, but the loop ends before one gets here.
            // A space becomes %20, and a two-byte character such as C3 BC becomes %C3%BC.
            if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
                 || std::strchr ("/-_.~", c) != nullptr)
                out << (char) c;
            else
                out << '%' << hex[c >> 4] << hex[c & 15];
        }

        return out;
    }

    juce::String localTimeStamp()
    {
        const std::time_t now = std::time (nullptr);
        std::tm local {};
        localtime_r (&now, &local);
        char text[32];
        std::strftime (text, sizeof (text), "%Y-%m-%dT%H:%M:%S", &local);
        return text;
    }

    bool makePrivateFolder (const juce::File& folder)
    {
        if (folder.isDirectory())
            return true;

        if (! folder.getParentDirectory().isDirectory() && folder.getParentDirectory().createDirectory().failed())
            return false;

        // EEXIST covers another process creating the folder since the check above.
        return ::mkdir (folder.getFullPathName().toRawUTF8(), 0700) == 0 || errno == EEXIST;
    }
}

juce::File Trash::folder()
{
    if (const char* dataHome = std::getenv ("XDG_DATA_HOME"))
        if (dataHome[0] == '/')
            return juce::File (juce::CharPointer_UTF8 (dataHome)).getChildFile ("Trash");

    return juce::File ("~/.local/share/Trash");
}

juce::String Trash::moveItem (const juce::File& item)
{
    const auto path = item.getFullPathName();
    struct stat info {};

    if (item == juce::File() || ::lstat (path.toRawUTF8(), &info) != 0)
        return "Could not move " + path + " to the Trash: it does not exist";

    const auto trash = folder();
    const auto files = trash.getChildFile ("files");
    const auto infos = trash.getChildFile ("info");

    if (item == trash || trash.isAChildOf (item) || item.isAChildOf (trash))
        return "Could not move " + path + " to the Trash: it holds the Trash";

    if (! makePrivateFolder (trash) || ! makePrivateFolder (files) || ! makePrivateFolder (infos))
        return "Could not move " + path + " to the Trash: the folder " + trash.getFullPathName() + " cannot be created";

    // Claim a free name by creating its info file exclusively. The name in
    // the Trash only has to be unique: the info file keeps the real one.
    const auto name = ChildPath::cleanName (item.getFileName(), "item");
    // For files the number goes before the extension: a second "a.txt" becomes "a 2.txt". If
    // cleaning changed the name, the extension is left empty and the number goes at the end, as it
    // does for folders.
    const auto extension = name == item.getFileName() ? item.getFileExtension() : juce::String();
    const auto stem = name.dropLastCharacters (extension.length());
    juce::String chosen;
    int infoFd = -1;

    for (int n = 1; n < 10000 && infoFd < 0; ++n)
    {
        chosen = n == 1 ? name : (info.st_mode & S_IFMT) == S_IFDIR ? name + " " + juce::String (n)
                                                                     : stem + " " + juce::String (n) + extension;

        // exists() follows links and misses one whose target is gone, hence the second test. A
        // taken name must be skipped because rename would replace a file there.
        if (files.getChildFile (chosen).exists() || files.getChildFile (chosen).isSymbolicLink())
            continue;

        // O_EXCL makes check and creation one step, so two processes cannot claim the same name;
        // the loser gets EEXIST and tries the next number.
        infoFd = ::open (infos.getChildFile (chosen + ".trashinfo").getFullPathName().toRawUTF8(),
                         O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);

        if (infoFd < 0 && errno != EEXIST)
            return "Could not move " + path + " to the Trash: " + PosixIo::describe (errno);
    }

    if (infoFd < 0)
        return "Could not move " + path + " to the Trash: no free name";

    const auto infoFile = infos.getChildFile (chosen + ".trashinfo");
    const auto destination = files.getChildFile (chosen);
    const auto record = "[Trash Info]\nPath=" + encodePath (path) + "\nDeletionDate=" + localTimeStamp() + "\n";
    // The record is flushed to disk before the item moves, so the original path is known by the
    // time the item leaves its place.
    const bool written = PosixIo::writeAll (infoFd, record.toRawUTF8(), std::strlen (record.toRawUTF8())) && ::fsync (infoFd) == 0;
    ::close (infoFd);

    auto undo = [&] (const juce::String& reason)
    {
        infoFile.deleteFile();
        return "Could not move " + path + " to the Trash: " + reason;
    };

    if (! written)
        return undo ("its record could not be written");

    // rename moves a symbolic link itself, not its target, and fails with EXDEV when the Trash is
    // on another file system.
    if (::rename (path.toRawUTF8(), destination.getFullPathName().toRawUTF8()) == 0)
        return {};

    if (errno != EXDEV)
        return undo (PosixIo::describe (errno));

    // Another file system: copy, and remove the original only once the copy is whole.
    const bool isFolder = S_ISDIR (info.st_mode);
    const bool copied = isFolder ? item.copyDirectoryTo (destination) : item.copyFileTo (destination);

    if (! copied)
    {
        // The partial copy goes before undo() deletes the record, so the name stays claimed until
        // its place is empty.
        destination.deleteRecursively();
        return undo ("it could not be copied there");
    }

    // Whatever part of the original is left stays; the whole copy stays in the Trash.
    if (! (isFolder ? item.deleteRecursively() : item.deleteFile()))
        return "Could not move " + path + " to the Trash: it was copied there, but the original could not be removed";

    return {};
}
