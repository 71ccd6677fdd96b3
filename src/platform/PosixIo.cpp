/*
 * Wraps raw write, send and read calls in loops that deal with short transfers and interruptions,
 * so callers see one result for the whole transfer. The functions share no state; writeAll leaves
 * errno as the failing call set it, for callers to pass to describe.
 */
#include "platform/PosixIo.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

bool PosixIo::writeAll (int fd, const void* data, size_t numBytes, bool isSocket) noexcept
{
    auto* bytes = static_cast<const char*> (data);

    while (numBytes > 0)
    {
        // A call may take fewer bytes than offered, so the loop moves on by what was taken: 10
        // bytes with 4 taken leaves 6 to write from offset 4. Zero bytes to write succeeds without
        // a call.
        const auto n = isSocket ? ::send (fd, bytes, numBytes, MSG_NOSIGNAL)
                                : ::write (fd, bytes, numBytes);

        if (n < 0 && errno == EINTR)
            continue;

        if (n <= 0)
            return false;

        bytes += n;
        numBytes -= (size_t) n;
    }

    return true;
}

juce::String PosixIo::describe (int error)
{
    return juce::String (juce::CharPointer_UTF8 (std::strerror (error)));
}

PosixIo::ReadResult PosixIo::readRegularFile (const juce::File& file, size_t maxBytes, juce::MemoryBlock& out)
{
    const int fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);

    if (fd < 0)
        return ReadResult::unreadable;

    struct stat info {};
    auto result = ReadResult::unreadable;

    if (::fstat (fd, &info) == 0 && S_ISREG (info.st_mode))
    {
        if ((unsigned long long) info.st_size > maxBytes)
        {
            result = ReadResult::tooLarge;
        }
        else
        {
            // The file can grow while it is read: one byte beyond the limit tells.
            size_t capacity = (size_t) info.st_size + 1;
            juce::MemoryBlock bytes (capacity);
            size_t total = 0;
            bool failed = false;

            for (;;)
            {
                if (total == capacity)
                {
                    if (capacity > maxBytes)
                        break;

                    // The buffer stays within maxBytes + 1. With a limit of 10 and a file of 3
                    // bytes that keeps growing, the capacity goes 4, 8, 11; once 11 bytes are in,
                    // the file is too large.
                    capacity = juce::jmin (capacity * 2, maxBytes + 1);
                    bytes.ensureSize (capacity);
                }

                const auto n = ::read (fd, static_cast<char*> (bytes.getData()) + total, capacity - total);

                if (n < 0 && errno == EINTR)
                    continue;

                if (n < 0)
                    failed = true;

                if (n <= 0)
                    break;

                total += (size_t) n;
            }

            if (failed)
            {
                result = ReadResult::unreadable;
            }
            else if (total > maxBytes)
            {
                result = ReadResult::tooLarge;
            }
            else
            {
                bytes.setSize (total);
                // The caller's block is touched only here, so a failed read leaves it as it was.
                out.swapWith (bytes);
                result = ReadResult::ok;
            }
        }
    }

    ::close (fd);
    return result;
}
