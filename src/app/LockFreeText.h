#pragma once

#include <juce_core/juce_core.h>
#include <atomic>
#include <cstring>

// Copies the UTF-8 text into dest, cut to maxBytes - 1 bytes at a character boundary.
inline void copyUtf8Cut (char* dest, size_t maxBytes, const juce::String& text) noexcept
{
    const char* src = text.toRawUTF8();
    size_t n = std::strlen (src);

    if (n > maxBytes - 1)
    {
        n = maxBytes - 1;
        // Never end inside a multi-byte character.
        while (n > 0 && (((unsigned char) src[n]) & 0xc0) == 0x80)
            --n;
    }

    std::memcpy (dest, src, n);
    dest[n] = 0;
}

// A text that readers take without locks, the crash path included: two
// buffers, of which a writer fills the one not current and then flips the
// current bit. A report freezes the text while it reads it; a writer that
// finds it frozen leaves its text unpublished.
template <size_t Bytes>
class LockFreeText
{
public:
    static constexpr uint32_t crashFrozen  = 1u << 2;
    static constexpr uint32_t reportFrozen = 1u << 3;

    bool publish (const juce::String& text) noexcept
    {
        auto f = flags.load();
        if ((f & (writerBusyBit | crashFrozen | reportFrozen)) != 0)
            return false;

        if (! flags.compare_exchange_strong (f, f | writerBusyBit))
            return false;

        const auto target = 1u - (f & currentBufferBit);
        copyUtf8Cut (buffers[target], Bytes, text);

        auto busy = f | writerBusyBit;
        if (flags.compare_exchange_strong (busy, (f ^ currentBufferBit) & ~writerBusyBit))
            return true;

        // A report froze the text meanwhile.
        flags.fetch_and (~writerBusyBit);
        return false;
    }

    juce::String read() const           { return juce::String::fromUTF8 (current()); }

    // The current text as it stands; async-signal-safe.
    const char* current() const noexcept { return buffers[flags.load() & currentBufferBit]; }

    void freeze (uint32_t bit) noexcept   { flags.fetch_or (bit); }
    void thaw (uint32_t bit) noexcept     { flags.fetch_and (~bit); }
    bool isFrozen (uint32_t bit) const noexcept { return (flags.load() & bit) != 0; }
    void thawAll() noexcept               { flags.fetch_and (currentBufferBit); }

private:
    static constexpr uint32_t currentBufferBit = 1u << 0;
    static constexpr uint32_t writerBusyBit    = 1u << 1;

    char buffers[2][Bytes] {};
    std::atomic<uint32_t> flags { 0 };
};
