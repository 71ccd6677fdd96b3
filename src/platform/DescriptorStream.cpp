/*
 * Collects small writes in a buffer and passes large ones straight to the descriptor. The position
 * counts accepted bytes, including those still buffered. A borrowed stream must be flushed before
 * it is destroyed, as the destructor writes out only an owned one.
 */
#include "platform/DescriptorStream.h"
#include "platform/PosixIo.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

DescriptorStream::DescriptorStream (int descriptor, Ownership o, size_t bufferSize)
    : fd (descriptor), ownership (o), buffer (bufferSize), capacity (bufferSize)
{
}

DescriptorStream::~DescriptorStream()
{
    if (ownership == Ownership::owned && fd >= 0)
    {
        flush();
        ::close (fd);
    }
}

void DescriptorStream::flush()
{
    if (used > 0 && error == 0 && ! PosixIo::writeAll (fd, buffer.get(), used))
        error = errno != 0 ? errno : EIO;

    used = 0;
}

bool DescriptorStream::setPosition (juce::int64 newPosition)
{
    // Buffered bytes belong at the old offset, so they go out before the seek.
    flush();

    if (error == 0 && ::lseek (fd, (off_t) newPosition, SEEK_SET) < 0)
        error = errno;

    if (error == 0)
        position = newPosition;

    return error == 0;
}

bool DescriptorStream::write (const void* data, size_t numBytes)
{
    if (error != 0)
        return false;

    // Flushing first keeps the bytes in order.
    if (numBytes >= capacity)
    {
        flush();

        if (error == 0 && ! PosixIo::writeAll (fd, data, numBytes))
            error = errno != 0 ? errno : EIO;
    }
    else
    {
        // With 16000 of 16384 bytes used, a write of 500 empties the buffer first.
        if (used + numBytes > capacity)
            flush();

        if (error == 0)
        {
            std::memcpy (buffer.get() + used, data, numBytes);
            used += numBytes;
        }
    }

    if (error == 0)
        position += (juce::int64) numBytes;

    return error == 0;
}
