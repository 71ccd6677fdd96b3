#pragma once

// Counts the heap allocations (malloc and its kin, so operator new too) and
// the mmap calls that the calling thread makes while a counter is alive.
// The audio test executable links a pass-through malloc and mmap of its own
// that feed it; other threads are never counted.
class AllocationCounter
{
public:
    AllocationCounter();
    ~AllocationCounter();

    long getAllocations() const noexcept;
    long getMaps() const noexcept;

private:
    long allocationsAtStart, mapsAtStart;
};
