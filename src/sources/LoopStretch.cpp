/*
 * Stretches or shrinks audio by laying windowed source frames at a fixed hop in the destination
 * and dividing by the summed window weights. Where each frame is read follows the length ratio,
 * then is shifted by the aligner so that it continues the frame before. Equal lengths are copied
 * and very short sources interpolated, both without frames.
 */
#include "sources/LoopStretch.h"
#include "sources/FrameAligner.h"
#include <juce_core/juce_core.h>
#include <algorithm>
#include <cmath>

namespace LoopStretch
{
namespace
{
    constexpr int maxWindow = 2048;
    constexpr int shortWindow = 256;
    constexpr int framesBetweenChecks = 16;

    void interpolate (const float* source, int sourceLength, float* dest, int destLength)
    {
        // Maps the first and last samples onto each other: 5 source samples into 9 give a step of
        // 4 / 8 = 0.5, and i = 8 lands on source 4. The max avoids a division by zero for a single
        // output sample.
        const double step = (double) (sourceLength - 1) / (double) std::max (destLength - 1, 1);

        for (int i = 0; i < destLength; ++i)
        {
            const double position = step * i;
            const int index = (int) position;
            const auto fraction = (float) (position - index);
            dest[i] = (1.0f - fraction) * source[index] + fraction * source[std::min (index + 1, sourceLength - 1)];
        }
    }
}

bool timeStretch (const float* sourceLeft, const float* sourceRight, int sourceLength,
                  float* destLeft, float* destRight, int destLength,
                  const std::function<bool()>& keepGoing)
{
    if (sourceLeft == nullptr || destLeft == nullptr || sourceLength <= 0 || destLength <= 0)
        return false;

    const float* rightSource = sourceRight != nullptr ? sourceRight : sourceLeft;

    if (sourceLength == destLength)
    {
        std::copy (sourceLeft, sourceLeft + sourceLength, destLeft);

        if (destRight != nullptr)
            std::copy (rightSource, rightSource + sourceLength, destRight);

        return true;
    }

    if (sourceLength < minWindowedLength)
    {
        interpolate (sourceLeft, sourceLength, destLeft, destLength);

        if (destRight != nullptr)
        {
            if (sourceRight != nullptr)
                interpolate (sourceRight, sourceLength, destRight, destLength);
            else
                std::copy (destLeft, destLeft + destLength, destRight);
        }

        return true;
    }

    // The window grows with the source: 1000 samples give 506, with hop 253 and radius 126, while
    // 8000 give 2256, cut to 2048. Only a source below 256 samples takes the first branch, where
    // the window is longer than the source and no search is made.
    int window = std::min (sourceLength / 4 + shortWindow, sourceLength);
    int hop, radius;

    if (window < shortWindow)
    {
        window = shortWindow;
        hop = shortWindow / 2;
        radius = shortWindow / 4;
    }
    else
    {
        window = std::min (window, maxWindow);
        hop = window / 2;
        radius = window / 4;
    }

    hop = std::max (hop, 64);
    radius = std::max (radius, 32);

    juce::HeapBlock<float> shape, sumLeft, sumRight, weights;
    shape.calloc ((size_t) window);
    sumLeft.calloc ((size_t) destLength);
    sumRight.calloc ((size_t) destLength);
    weights.calloc ((size_t) destLength);

    if (shape == nullptr || sumLeft == nullptr || sumRight == nullptr || weights == nullptr)
        return false;

    for (int i = 0; i < window; ++i)
        shape[i] = 0.5f - 0.5f * std::cos (juce::MathConstants<float>::twoPi * (float) i / (float) (window - 1));

    // A source shorter than the window has one frame position: its start.
    const int lastStart = std::max (sourceLength - window, 0);
    const bool search = sourceLength >= window;
    FrameAligner aligner (sourceLeft, sourceRight, sourceLength, hop, search ? radius : 0);
    const double ratio = (double) sourceLength / (double) destLength;
    int previousStart = 0, frames = 0;

    // p walks the destination and nominal is its place in the source. Going from 8000 to 4000
    // samples, p = 1024 reads from about 2048, and lastStart holds late frames at 5952.
    for (int p = 0; p < destLength; p += hop)
    {
        if (keepGoing != nullptr && ++frames % framesBetweenChecks == 0 && ! keepGoing())
            return false;

        const auto nominal = (long long) std::llround (p * ratio);
        int start = nominal < 0 ? 0 : (int) std::min (nominal, (long long) lastStart);

        // The first frame stays at the source's start. Later ones pass both the natural
        // continuation, one hop after the previous frame, and the position the ratio asks for.
        if (p > 0 && search)
            start = aligner.find (previousStart + hop, start, lastStart);

        // A frame is cut where the source ends; it is never read past it.
        const int length = std::min ({ destLength - p, window, sourceLength - start });

        for (int k = 0; k < length; ++k)
        {
            sumLeft[p + k] += shape[k] * sourceLeft[start + k];
            sumRight[p + k] += shape[k] * rightSource[start + k];
            weights[p + k] += shape[k];
        }

        previousStart = start;
    }

    for (int i = 0; i < destLength; ++i)
    {
        // The window starts at zero, so no frame weighs the first sample: it
        // is the source's, and a loud loop does not drop out at its start.
        if (weights[i] <= 0.000001f)
        {
            // This also fills gaps between frames cut short by a small source. With 100 samples
            // stretched to 200, the frames cover 0 to 99 and 128 to 199, so outputs 100 to 128
            // (the second frame starts at weight zero) come from source 50 to 64. The min is
            // needed because rounding can reach sourceLength.
            const int at = (int) std::min ((long long) std::llround (i * ratio), (long long) sourceLength - 1);
            destLeft[i] = sourceLeft[at];

            if (destRight != nullptr)
                destRight[i] = rightSource[at];

            continue;
        }

        // Dividing by the weights keeps the level even where the overlapping windows do not add up
        // to one, as at the ends where a single frame contributes.
        destLeft[i] = sumLeft[i] / weights[i];

        if (destRight != nullptr)
            destRight[i] = sumRight[i] / weights[i];
    }

    return true;
}
}
