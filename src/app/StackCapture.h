#pragma once

#include <cstddef>
#include <cstdint>

class ModuleMap;

// The frames of one thread's stack with their function names, taken through
// libunwind's local unwinder into fixed buffers. Async-signal-safe.
class StackCapture
{
public:
    // The stack of the context a signal handler received (signalFrame), or
    // of a context taken with unw_getcontext.
    void capture (void* context, bool signalFrame) noexcept;

    // The stack of the calling thread.
    void captureOwn() noexcept;

    // Nothing captured (-1) or an empty capture (0).
    void reset (int emptyCount) noexcept  { count = emptyCount; }

    // One line a frame: number, module+offset, the address when asked for,
    // the function + offset when known.
    void write (int fd, const ModuleMap& modules, bool withAbsoluteAddresses) const noexcept;

private:
    static constexpr int maxFrames = 48;
    static constexpr size_t frameNameBytes = 192;

    uintptr_t frames[maxFrames] {};
    uintptr_t nameOffsets[maxFrames] {};
    char names[maxFrames][frameNameBytes] {};
    volatile int count = -1;
};
