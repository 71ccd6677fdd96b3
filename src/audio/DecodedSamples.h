#pragma once

#include <cmath>

// The check every decoded sample passes before it is played or kept: a value
// that is not a number or infinite reads as 0, and a frame holding a value
// beyond +-4.0 (+12 dBFS), which no sane recording holds, is damaged and
// becomes silence. Pure functions: any thread, no allocation.
namespace DecodedSamples
{
    constexpr float damagedAbove = 4.0f;

    inline bool isDamaged (float v) noexcept
    {
        return ! (std::abs (v) <= damagedAbove);   // also true for NaN
    }

    // Cleans n stereo frames in place; the frames silenced as damaged.
    inline int cleanFrames (float* left, float* right, int n) noexcept
    {
        int damaged = 0;

        for (int i = 0; i < n; ++i)
        {
            const bool finite = std::isfinite (left[i]) && std::isfinite (right[i]);

            if (! finite)
            {
                left[i] = std::isfinite (left[i]) ? left[i] : 0.0f;
                right[i] = std::isfinite (right[i]) ? right[i] : 0.0f;
            }

            if (isDamaged (left[i]) || isDamaged (right[i]))
            {
                left[i] = right[i] = 0.0f;
                ++damaged;
            }
        }

        return damaged;
    }
}
