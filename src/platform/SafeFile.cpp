/*
 * Replaces, moves, deletes and syncs files, and reads small markers back. The writing calls end in
 * replaceFile, which owns the temporary file and its descriptor and takes a fill function for the
 * content; its order of fill, fsync, close, rename and folder sync is what makes the result
 * durable. Moving and deleting change the folder directly and then sync it. Failures travel inside
 * as errno values and become texts at the edge, through failure. The names replaceFile makes up
 * are the ones isTemporaryName recognises.
 */
#include "platform/SafeFile.h"
#include "platform/DescriptorStream.h"
#include "platform/PosixIo.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    juce::String failure (const juce::String& what, const juce::File& file, int error)
    {
        return what + " " + file.getFullPathName() + ": " + PosixIo::describe (error);
    }

    int syncFolder (const juce::File& folder)
    {
        const int fd = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);

        if (fd < 0)
            return errno;

        const int result = ::fsync (fd) == 0 ? 0 : errno;
        ::close (fd);
        return result;
    }
}

namespace
{
    // What a fill function returns when its content could not be made.
    constexpr int contentIncomplete = -1;

    // The one replace path: a hidden temporary file beside the target is
    // filled, synced and renamed over the target, then the folder is synced.
    // fill returns 0, an errno value, or contentIncomplete.
    juce::String replaceFile (const juce::File& target, const std::function<int (int fd)>& fill)
    {
        if (target == juce::File())
            return "Could not write a file without a name";

        const auto folder = target.getParentDirectory();

        if (! folder.isDirectory())
        {
            const auto created = folder.createDirectory();

            if (created.failed())
                return "Could not create the folder " + folder.getFullPathName() + ": " + created.getErrorMessage();
        }

        if (target.isDirectory())
            return "Could not write " + target.getFullPathName() + ": it is a folder";

        // Hidden, unique and in the same folder, so the rename stays on one file
        // system. Created like any new file (the umask applies).
        static std::atomic<juce::uint32> counter { 0 };
        juce::Random random;
        std::string temporary;
        int fd = -1;

        for (int attempt = 0; attempt < 64 && fd < 0; ++attempt)
        {
            // Mixing in the counter keeps two calls in this process apart even if their random
            // values are equal. The hex text is not padded, so it has 1 to 16 digits, which
            // isTemporaryName relies on.
            const auto suffix = juce::String::toHexString (random.nextInt64() ^ (juce::int64) ++counter);
            temporary = folder.getChildFile ("." + target.getFileName() + ".tmp-" + suffix).getFullPathName().toStdString();
            fd = ::open (temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);

            if (fd < 0 && errno != EEXIST)
                break;
        }

        if (fd < 0)
            return failure ("Could not write", target, errno);

        // Taking the error as an argument saves errno before close and unlink can change it.
        // Usable only while fd is open.
        auto fail = [&] (int error)
        {
            ::close (fd);
            ::unlink (temporary.c_str());

            if (error == contentIncomplete)
                return "Could not write " + target.getFullPathName() + ": the content could not be made";

            return failure ("Could not write", target, error);
        };

        // The replacement keeps the old file's permissions.
        struct stat existing {};

        // The mask drops the file type bits and keeps the permission, set-id and sticky bits. A
        // new target has no old mode and keeps what the umask left.
        if (::stat (target.getFullPathName().toRawUTF8(), &existing) == 0)
            ::fchmod (fd, existing.st_mode & 07777);

        if (const int error = fill (fd))
            return fail (error);

        // Synced before the rename: otherwise the new name could reach the disk ahead of its data,
        // and a power loss could leave an empty or partial file.
        if (::fsync (fd) != 0)
            return fail (errno);

        // Some file systems report a write error only at close. Linux gives up the descriptor even
        // then, so fail, which closes it again, is not used.
        if (::close (fd) != 0)
        {
            const int error = errno;
            ::unlink (temporary.c_str());
            return failure ("Could not write", target, error);
        }

        if (::rename (temporary.c_str(), target.getFullPathName().toRawUTF8()) != 0)
        {
            const int error = errno;
            ::unlink (temporary.c_str());
            return failure ("Could not replace", target, error);
        }

        // The new content is already in place here; an error means that the rename may not survive
        // a power loss.
        if (const int error = syncFolder (folder))
            return failure ("Could not sync the folder of", target, error);

        return {};
    }
}

juce::String SafeFile::write (const juce::File& target, const void* data, size_t numBytes)
{
    return replaceFile (target, [&] (int fd)
    {
        return PosixIo::writeAll (fd, data, numBytes) ? 0 : (errno != 0 ? errno : EIO);
    });
}

juce::String SafeFile::writeWith (const juce::File& target, const std::function<bool (juce::OutputStream&)>& writer)
{
    return replaceFile (target, [&] (int fd)
    {
        DescriptorStream stream (fd);
        const bool complete = writer (stream);
        // Buffered bytes have to reach the descriptor before the error is asked for and before
        // replaceFile syncs. A stream error takes precedence over the writer's false, as it gives
        // a cause.
        stream.flush();

        if (const int error = stream.getError())
            return error;

        return complete ? 0 : contentIncomplete;
    });
}

juce::String SafeFile::writeText (const juce::File& target, const juce::String& text)
{
    const char* utf8 = text.toRawUTF8();
    return write (target, utf8, std::strlen (utf8));
}

juce::String SafeFile::writeTextIfChanged (const juce::File& target, const juce::String& text)
{
    const char* utf8 = text.toRawUTF8();
    const auto numBytes = std::strlen (utf8);

    if (target.existsAsFile() && (juce::uint64) target.getSize() == (juce::uint64) numBytes)
    {
        juce::MemoryBlock current;

        // The size and bytes are compared again on what was read, since the file may have changed
        // after getSize. A file that cannot be read falls through to the write.
        if (PosixIo::readRegularFile (target, numBytes, current) == PosixIo::ReadResult::ok
            && current.getSize() == numBytes && std::memcmp (current.getData(), utf8, numBytes) == 0)
            return {};
    }

    return write (target, utf8, numBytes);
}

juce::String SafeFile::writeMarker (const juce::File& target, const juce::String& value)
{
    return writeText (target, value);
}

juce::String SafeFile::readMarker (const juce::File& source, size_t maxBytes)
{
    if (! source.existsAsFile() || (juce::uint64) source.getSize() > (juce::uint64) maxBytes)
        return {};

    juce::FileInputStream in (source);

    if (! in.openedOk())
        return {};

    juce::MemoryBlock bytes;
    // One byte more than allowed tells a file that grew past the limit from one that just fits; a
    // larger one gives empty, not a cut value.
    in.readIntoMemoryBlock (bytes, (ssize_t) maxBytes + 1);

    if (bytes.getSize() > maxBytes)
        return {};

    return bytes.toString().trim();
}

juce::String SafeFile::sync (const juce::File& item)
{
    const int fd = ::open (item.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);

    if (fd < 0)
        return failure ("Could not open", item, errno);

    const int error = ::fsync (fd) == 0 ? 0 : errno;
    ::close (fd);
    return error == 0 ? juce::String() : failure ("Could not sync", item, error);
}

juce::String SafeFile::move (const juce::File& from, const juce::File& to)
{
    if (from == juce::File() || to == juce::File())
        return "Could not move a file without a name";

    if (::rename (from.getFullPathName().toRawUTF8(), to.getFullPathName().toRawUTF8()) != 0)
        return failure ("Could not move " + from.getFullPathName() + " to", to, errno);

    const auto folder = to.getParentDirectory();

    // From here on the item has its new name, so an error concerns durability, not the move. The
    // new folder is synced first, the old one only when it is another.
    if (const int error = syncFolder (folder))
        return failure ("Could not sync the folder of", to, error);

    if (from.getParentDirectory() != folder)
        if (const int error = syncFolder (from.getParentDirectory()))
            return failure ("Could not sync the folder of", from, error);

    return {};
}

juce::String SafeFile::copy (const juce::File& from, const juce::File& to)
{
    if (! from.existsAsFile())
        return "Could not copy " + from.getFullPathName() + ": it is not a file";

    return writeWith (to, [&from] (juce::OutputStream& out)
    {
        juce::FileInputStream in (from);
        // The byte count is compared with the source's size, so a read that stops early returns
        // false and the target stays as it was.
        return in.openedOk() && out.writeFromInputStream (in, -1) == from.getSize();
    });
}

juce::String SafeFile::remove (const juce::File& file)
{
    if (file == juce::File())
        return "Could not delete a file without a name";

    if (::unlink (file.getFullPathName().toRawUTF8()) != 0 && errno != ENOENT)
        return failure ("Could not delete", file, errno);

    if (const int error = syncFolder (file.getParentDirectory()))
        return failure ("Could not sync the folder of", file, error);

    return {};
}

bool SafeFile::isTemporaryName (const juce::String& fileName)
{
    const auto mark = fileName.lastIndexOf (".tmp-");

    // A mark at 1 would mean an empty target name. In ".a.tmp-1f" the mark is 2 and the suffix
    // "1f" starts at 7; the last mark counts, as the target's own name may hold ".tmp-".
    if (! fileName.startsWithChar ('.') || mark <= 1)
        return false;

    const auto suffix = fileName.substring (mark + 5);
    return suffix.isNotEmpty() && suffix.length() <= 16 && suffix.containsOnly ("0123456789abcdef");
}
