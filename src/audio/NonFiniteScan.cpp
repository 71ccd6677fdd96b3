/*
 * Tells whether samples hold a NaN or an infinity by testing their bits as integers, so the answer
 * does not depend on floating-point comparisons. On x86 with GCC or Clang, a wide or narrow vector
 * loop covers whole groups and scalarScan the remainder; elsewhere scalarScan does it all.
 */
#include "audio/NonFiniteScan.h"

#include <cstring>

#if (defined (__x86_64__) || defined (__i386__)) && defined (__GNUC__)
 #include <immintrin.h>
 #define TONMARR_SCAN_X86 1
#else
 #define TONMARR_SCAN_X86 0
#endif

namespace
{
    // A NaN or infinity has every exponent bit set.
    constexpr juce::uint32 exponentBits = 0x7f800000u;

    bool scalarScan (const float* data, int start, int end) noexcept
    {
        juce::uint32 any = 0;

        for (int i = start; i < end; ++i)
        {
            juce::uint32 bits;
            std::memcpy (&bits, data + i, sizeof (bits));
            // The sign and fraction are masked off, so both infinities and every NaN match, while
            // 1.0f leaves 0x3f800000 and does not.
            any |= (juce::uint32) ((bits & exponentBits) == exponentBits);
        }

        return any != 0;
    }

   #if TONMARR_SCAN_X86
    // Groups of 16 samples are tested without a branch; the lanes that hit
    // are gathered once at the end.
    __attribute__ ((target ("avx2")))
    bool wideScan (const float* data, int n) noexcept
    {
        const auto exponent = _mm256_set1_epi32 ((int) exponentBits);
        auto hits = _mm256_setzero_si256();
        // Rounds down to a multiple of 16: of 100 samples the loop takes 96 and scalarScan the
        // last 4.
        const int whole = n & ~15;

        for (int i = 0; i < whole; i += 16)
        {
            // Unaligned loads, as data may start at any sample.
            const auto a = _mm256_and_si256 (_mm256_loadu_si256 ((const __m256i*) (data + i)), exponent);
            const auto b = _mm256_and_si256 (_mm256_loadu_si256 ((const __m256i*) (data + i + 8)), exponent);
            hits = _mm256_or_si256 (hits, _mm256_or_si256 (_mm256_cmpeq_epi32 (a, exponent), _mm256_cmpeq_epi32 (b, exponent)));
        }

        return _mm256_movemask_epi8 (hits) != 0 || scalarScan (data, whole, n);
    }

    // The same test in 128-bit registers, 8 samples a round: of 20 samples the loop takes 16 and
    // scalarScan 4.
    bool narrowScan (const float* data, int n) noexcept
    {
        const auto exponent = _mm_set1_epi32 ((int) exponentBits);
        auto hits = _mm_setzero_si128();
        const int whole = n & ~7;

        for (int i = 0; i < whole; i += 8)
        {
            const auto a = _mm_and_si128 (_mm_loadu_si128 ((const __m128i*) (data + i)), exponent);
            const auto b = _mm_and_si128 (_mm_loadu_si128 ((const __m128i*) (data + i + 4)), exponent);
            hits = _mm_or_si128 (hits, _mm_or_si128 (_mm_cmpeq_epi32 (a, exponent), _mm_cmpeq_epi32 (b, exponent)));
        }

        return _mm_movemask_epi8 (hits) != 0 || scalarScan (data, whole, n);
    }

    // Asked once, before any audio thread runs (the processor and the system
    // must both support the wide registers).
    const bool hasWideVectors = []
    {
        // Must come before the query, as a static initialiser can run before the runtime has
        // gathered its processor data.
        __builtin_cpu_init();
        return __builtin_cpu_supports ("avx2") != 0;
    }();
   #endif
}

bool NonFiniteScan::anyIn (const float* data, int numSamples) noexcept
{
    if (data == nullptr || numSamples <= 0)
        return false;

   #if TONMARR_SCAN_X86
    // wideScan is built with AVX2 instructions, which would fault on a processor without them, so
    // it must stay behind this check.
    return hasWideVectors ? wideScan (data, numSamples) : narrowScan (data, numSamples);
   #else
    return scalarScan (data, 0, numSamples);
   #endif
}

bool NonFiniteScan::anyIn (const juce::AudioBuffer<float>& buffer) noexcept
{
    // Stops at the first channel with a hit; a buffer without channels or samples gives false.
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        if (anyIn (buffer.getReadPointer (ch), buffer.getNumSamples()))
            return true;

    return false;
}
