#pragma once

// What the spectrum view reads of the sound: the guitar path and the keys
// path, each mono after the output gain, in rings the audio thread writes
// without a lock while the view is shown. A torn read of a ring only shows as
// a brief glitch in the display; the write positions are atomics.

#include <atomic>

class AnalyserTap
{
public:
    static constexpr int ringSize = 8192;
    enum Path { guitarPath = 0, keysPath = 1 };

    float rings[2][ringSize] {};
    std::atomic<int> writePositions[2] { 0, 0 };
    std::atomic<double> sampleRate { 48000.0 };
    std::atomic<bool> enabled { false };

    // Audio thread.
    void push (int path, float value) noexcept
    {
        auto& position = writePositions[path];
        const auto pos = position.load (std::memory_order_relaxed);
        rings[path][pos] = value;
        position.store ((pos + 1) & (ringSize - 1), std::memory_order_release);
    }
};
