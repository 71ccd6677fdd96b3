#pragma once

#include <juce_core/juce_core.h>

// Small helpers around raw descriptors that the platform pieces share.
class PosixIo
{
public:
    // Writes every byte, retrying after interruptions. On a socket it sends
    // without raising SIGPIPE when the peer has gone.
    static bool writeAll (int fd, const void* data, size_t numBytes, bool isSocket = false) noexcept;

    // The system's text for an errno value.
    static juce::String describe (int error);

private:
    PosixIo() = delete;
};
