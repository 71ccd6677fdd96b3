#pragma once

#include <functional>

// Changes a loop's length without changing its pitch, for the jam looper's
// FIT: a waveform-similarity overlap-add with a Hann window of up to 2048
// samples, each frame's start chosen within a quarter window of where the
// length ratio puts it, as the one that best continues the frame before
// (FrameAligner, over both channels). Sources shorter than 64 samples are
// interpolated linearly instead.
//
// A pure function: any thread. It allocates its window and accumulators for
// the call and frees them before it returns.
namespace LoopStretch
{
    // Below this many source samples the stretch interpolates.
    constexpr int minWindowedLength = 64;

    // Writes exactly destLength samples into destLeft and, when given,
    // destRight (the right source, or the left one for a mono source).
    // sourceRight may be null. keepGoing, when given, is asked every few
    // frames; false from it ends the stretch. False without a left source or
    // destination, for lengths below 1, when an allocation fails or when
    // keepGoing said stop; the destinations are then unspecified.
    bool timeStretch (const float* sourceLeft, const float* sourceRight, int sourceLength,
                      float* destLeft, float* destRight, int destLength,
                      const std::function<bool()>& keepGoing = {});
}
