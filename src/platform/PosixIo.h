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

    enum class ReadResult { ok, unreadable, tooLarge };

    // Reads the whole file into out when it is a regular file (after
    // following links) of at most maxBytes. It is opened without blocking, so
    // a FIFO or device under that name is refused rather than waited on.
    static ReadResult readRegularFile (const juce::File& file, size_t maxBytes, juce::MemoryBlock& out);

private:
    PosixIo() = delete;
};
