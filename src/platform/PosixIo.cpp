#include "platform/PosixIo.h"

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

bool PosixIo::writeAll (int fd, const void* data, size_t numBytes, bool isSocket) noexcept
{
    auto* bytes = static_cast<const char*> (data);

    while (numBytes > 0)
    {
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
