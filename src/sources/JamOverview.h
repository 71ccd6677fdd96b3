#pragma once

#include <array>
#include <atomic>

// The peaks the Jam window draws while a part is recorded or overdubbed:
// overviewBins bins a part, raised by the audio thread as it writes the part
// and read by the message thread (relaxed atomics, no lock). A bin only
// grows until the part's overview is cleared.
class JamOverview
{
public:
    static constexpr int overviewBins = 512;

    JamOverview() = default;

    // Audio thread or a command.
    void clear (int part) noexcept;
    void clearAll() noexcept                                { clear (0); clear (1); }

    // Audio thread: n samples written at start of a part total samples long.
    void update (int part, int start, const float* left, const float* right, int n, int total) noexcept;

    // Message thread: the first `used` bins of the part spread over count peaks.
    void peaks (int part, int used, float* out, int count) const noexcept;

private:
    std::array<std::array<std::atomic<float>, overviewBins>, 2> bins {};
};
