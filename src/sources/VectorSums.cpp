/*
 * Adds up products and squared differences of float arrays, eight lanes at a time. The dot-product
 * and distance routines run a wide unrolled loop, then a single-vector loop, then a scalar loop,
 * all advancing one shared index so that no element is skipped or counted twice. Their partial
 * sums stay in separate vectors until total() folds them into one float. filter() instead keeps a
 * lane per output, so it needs no folding. Nothing is kept between calls.
 */
#include "sources/VectorSums.h"
#include <cstring>

// The helpers below pass vectors by value only inside this file, so the
// calling convention for them never crosses a library boundary.
#if defined (__GNUC__)
 #pragma GCC diagnostic ignored "-Wpsabi"
#endif

namespace
{
// Eight 4-byte floats make the 32 bytes; the steps of 8, 16 and 32 in the loops below depend on
// that lane count.
typedef float Float8 __attribute__ ((vector_size (32)));

inline Float8 load (const float* p) noexcept
{
    // Copying through memcpy accepts any float address, whereas dereferencing a Float8 pointer
    // would require the type's 32-byte alignment.
    Float8 v;
    std::memcpy (&v, p, sizeof (v));
    return v;
}

inline float total (Float8 v) noexcept
{
    // Lanes four apart are added first, then the pairs: 1 to 8 gives (6 + 8) + (10 + 12) = 36.
    return ((v[0] + v[4]) + (v[1] + v[5])) + ((v[2] + v[6]) + (v[3] + v[7]));
}
}

// GCC builds an AVX2 copy beside the baseline one and picks at load time;
// other compilers get the baseline (two SSE registers per vector on x86-64).
#if defined (__GNUC__) && ! defined (__clang__) && defined (__x86_64__)
 #define TONMARR_VECTOR_CLONES __attribute__ ((target_clones ("arch=x86-64-v3", "default")))
#else
 #define TONMARR_VECTOR_CLONES
#endif

// Four accumulators keep the adds of one vector from waiting for the last.
TONMARR_VECTOR_CLONES
float VectorSums::dot (const float* a, const float* b, int n) noexcept
{
    Float8 s0 {}, s1 {}, s2 {}, s3 {};
    int i = 0;

    // For n = 45 this loop takes elements 0 to 31, the next one 32 to 39 and the scalar loop 40 to
    // 44. The bound is tested as i + 32 <= n, so no load reaches past the end.
    for (; i + 32 <= n; i += 32)
    {
        s0 += load (a + i) * load (b + i);
        s1 += load (a + i + 8) * load (b + i + 8);
        s2 += load (a + i + 16) * load (b + i + 16);
        s3 += load (a + i + 24) * load (b + i + 24);
    }

    for (; i + 8 <= n; i += 8)
        s0 += load (a + i) * load (b + i);

    float sum = total ((s0 + s1) + (s2 + s3));

    for (; i < n; ++i)
        sum += a[i] * b[i];

    return sum;
}

TONMARR_VECTOR_CLONES
float VectorSums::squaredDistance (const float* a, const float* b, int n) noexcept
{
    Float8 s0 {}, s1 {}, s2 {}, s3 {};
    int i = 0;

    for (; i + 32 <= n; i += 32)
    {
        const auto d0 = load (a + i) - load (b + i);
        const auto d1 = load (a + i + 8) - load (b + i + 8);
        const auto d2 = load (a + i + 16) - load (b + i + 16);
        const auto d3 = load (a + i + 24) - load (b + i + 24);
        s0 += d0 * d0;
        s1 += d1 * d1;
        s2 += d2 * d2;
        s3 += d3 * d3;
    }

    for (; i + 8 <= n; i += 8)
    {
        const auto d0 = load (a + i) - load (b + i);
        s0 += d0 * d0;
    }

    float sum = total ((s0 + s1) + (s2 + s3));

    // Up to seven elements are left here. With n = 2, a = {3, 1} and b = {1, 4}, both vector loops
    // are skipped and the result is 4 + 9 = 13.
    for (; i < n; ++i)
    {
        const float d = a[i] - b[i];
        sum += d * d;
    }

    return sum;
}

TONMARR_VECTOR_CLONES
void VectorSums::blendedDot (const float* k0, const float* dk, float f, const float* x0, const float* x1,
                             int n, float& out0, float& out1) noexcept
{
    // The letter tells which half of a 16-element step a sum belongs to, the digit which input (x0
    // or x1) it serves.
    Float8 a0 {}, a1 {}, b0 {}, b1 {};
    // Adding a scalar to a zero vector copies it into all eight lanes.
    const Float8 fraction = Float8 {} + f;
    int i = 0;

    for (; i + 16 <= n; i += 16)
    {
        const auto ka = load (k0 + i) + fraction * load (dk + i);
        const auto kb = load (k0 + i + 8) + fraction * load (dk + i + 8);
        a0 += ka * load (x0 + i);
        a1 += ka * load (x1 + i);
        b0 += kb * load (x0 + i + 8);
        b1 += kb * load (x1 + i + 8);
    }

    for (; i + 8 <= n; i += 8)
    {
        const auto k = load (k0 + i) + fraction * load (dk + i);
        a0 += k * load (x0 + i);
        a1 += k * load (x1 + i);
    }

    float sum0 = total (a0 + b0), sum1 = total (a1 + b1);

    for (; i < n; ++i)
    {
        // The tail must blend exactly as the vector loops do: k0 = 1, dk = 2 and f = 0.25 give a
        // weight of 1.5.
        const float k = k0[i] + f * dk[i];
        sum0 += k * x0[i];
        sum1 += k * x1[i];
    }

    out0 = sum0;
    out1 = sum1;
}

TONMARR_VECTOR_CLONES
void VectorSums::stereoDot (const float* k, const float* x0, const float* x1, int n, float& out0, float& out1) noexcept
{
    Float8 a0 {}, a1 {}, b0 {}, b1 {};
    int i = 0;

    for (; i + 16 <= n; i += 16)
    {
        // One load of the kernel serves both inputs, which is what two separate dot() calls would
        // do twice.
        const auto ka = load (k + i);
        const auto kb = load (k + i + 8);
        a0 += ka * load (x0 + i);
        a1 += ka * load (x1 + i);
        b0 += kb * load (x0 + i + 8);
        b1 += kb * load (x1 + i + 8);
    }

    for (; i + 8 <= n; i += 8)
    {
        const auto ka = load (k + i);
        a0 += ka * load (x0 + i);
        a1 += ka * load (x1 + i);
    }

    float sum0 = total (a0 + b0), sum1 = total (a1 + b1);

    for (; i < n; ++i)
    {
        sum0 += k[i] * x0[i];
        sum1 += k[i] * x1[i];
    }

    out0 = sum0;
    out1 = sum1;
}

// Sums of eight consecutive samples.
TONMARR_VECTOR_CLONES
void VectorSums::sumsOfEight (const float* x, int count, float* out) noexcept
{
    // count is in groups, not samples, so there is no tail: a count of 3 reads 24 samples.
    for (int i = 0; i < count; ++i)
        out[i] = total (load (x + 8 * i));
}

// Thirty-two outputs at a time, each tap's weight applied to four vectors.
TONMARR_VECTOR_CLONES
void VectorSums::filter (const float* x, const float* taps, int numTaps, float* out, int n) noexcept
{
    int i = 0;

    for (; i + 32 <= n; i += 32)
    {
        Float8 s0 {}, s1 {}, s2 {}, s3 {};

        for (int t = 0; t < numTaps; ++t)
        {
            const Float8 k = Float8 {} + taps[t];
            // The window slides by one sample per tap. The furthest read is x[i + 31 + numTaps -
            // 1], which stays within n + numTaps - 1 samples because i + 32 <= n.
            const float* p = x + i + t;
            s0 += k * load (p);
            s1 += k * load (p + 8);
            s2 += k * load (p + 16);
            s3 += k * load (p + 24);
        }

        std::memcpy (out + i, &s0, sizeof (s0));
        std::memcpy (out + i + 8, &s1, sizeof (s1));
        std::memcpy (out + i + 16, &s2, sizeof (s2));
        std::memcpy (out + i + 24, &s3, sizeof (s3));
    }

    // Outputs that don't fill a block of 32 are computed singly; n = 40 leaves eight of them.
    for (; i < n; ++i)
    {
        float sum = 0.0f;

        for (int t = 0; t < numTaps; ++t)
            sum += taps[t] * x[i + t];

        out[i] = sum;
    }
}
