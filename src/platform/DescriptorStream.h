#pragma once

#include <juce_core/juce_core.h>

// A buffered, seekable output stream over an open descriptor. Its first
// failure sticks: later writes are refused and the caller reads the error.
// The descriptor is closed with the stream only when it was handed over.
class DescriptorStream : public juce::OutputStream
{
public:
    enum class Ownership { borrowed, owned };

    explicit DescriptorStream (int descriptor, Ownership = Ownership::borrowed, size_t bufferSize = 16384);
    ~DescriptorStream() override;

    void flush() override;
    bool setPosition (juce::int64 newPosition) override;
    juce::int64 getPosition() override  { return position; }
    bool write (const void* data, size_t numBytes) override;

    // The errno value of the first failure, 0 while none.
    int getError() const noexcept       { return error; }

private:
    const int fd;
    const Ownership ownership;
    juce::HeapBlock<char> buffer;
    const size_t capacity;
    size_t used = 0;
    juce::int64 position = 0;
    int error = 0;

    JUCE_DECLARE_NON_COPYABLE (DescriptorStream)
};
