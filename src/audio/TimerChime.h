#pragma once

#include "audio/AuxSource.h"
#include <atomic>
#include <vector>

// The short two-note chime heard when the practice timer finishes.
class TimerChime : public AuxSource
{
public:
    // Synthesises the chime for the rate and leaves it finished.
    void prepare (double sampleRate, int blockSize, int numChannels) override;
    void render (float* const* channels, int numChannels, int numSamples, Transport* transport) override;

    // Any thread: the chime (re)starts on the next block.
    void requestChime() noexcept { requested.store (true); }

    int getLength() const noexcept { return length; }
    int getPosition() const noexcept { return position; }
    const float* getSamples() const noexcept { return buffer.data(); }

private:
    std::vector<float> buffer;
    int length = 0;
    int position = 0;
    std::atomic<bool> requested { false };
};
