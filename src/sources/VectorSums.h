#pragma once

// Sums over float arrays that the backing track's renderer and the tuner
// spend their time in: dot products, squared distances, the resampler's
// blended-kernel dot product and a short FIR filter. They run on eight-float
// vectors with separate accumulators, so they go at vector speed without
// relaxed floating-point flags (the order of additions differs from a plain
// loop, so the last bits may too). Where the processor has AVX2 and FMA, the build picks a version
// for it at load time.
//
// Pure functions: any thread, no allocation, no locks. Pointers need no
// alignment; n may be 0.
struct VectorSums
{
    // Sum of a[i] * b[i].
    static float dot (const float* a, const float* b, int n) noexcept;

    // Sum of (a[i] - b[i])^2.
    static float squaredDistance (const float* a, const float* b, int n) noexcept;

    // With the kernel k[i] = k0[i] + f * dk[i]: out0 = sum of k[i] * x0[i]
    // and out1 = sum of k[i] * x1[i]. The kernel is blended once for both.
    static void blendedDot (const float* k0, const float* dk, float f, const float* x0, const float* x1,
                            int n, float& out0, float& out1) noexcept;

    // out0 = sum of k[i] * x0[i] and out1 = sum of k[i] * x1[i].
    static void stereoDot (const float* k, const float* x0, const float* x1, int n, float& out0, float& out1) noexcept;

    // out[i] = sum of x[8 i] .. x[8 i + 7], for i below count.
    static void sumsOfEight (const float* x, int count, float* out) noexcept;

    // out[i] = sum over t below numTaps of taps[t] * x[i + t], for i below n
    // (x holds n + numTaps - 1 samples).
    static void filter (const float* x, const float* taps, int numTaps, float* out, int n) noexcept;
};
