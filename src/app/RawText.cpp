/*
 * Builds C strings in buffers the caller owns and sends bytes to a file descriptor. The text
 * functions all go through copy, which cuts to the capacity, and the output functions all end in
 * write, which gives no result back. Numbers are turned into digits in small stack arrays.
 */
#include "app/RawText.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

size_t RawText::length (const char* text) noexcept
{
    size_t n = 0;
    while (text[n] != 0)
        ++n;
    return n;
}

// The capacity counts the end byte, so it must be at least 1: with capacity 4, "hello" becomes
// "hel".
void RawText::copy (char* dest, size_t capacity, const char* text) noexcept
{
    size_t n = 0;
    while (text[n] != 0 && n + 1 < capacity)
    {
        dest[n] = text[n];
        ++n;
    }
    dest[n] = 0;
}

void RawText::append (char* dest, size_t capacity, const char* text) noexcept
{
    const auto used = length (dest);
    if (used < capacity)
        copy (dest + used, capacity - used, text);
}

// Higher digits are dropped and missing ones are zeros: with 2 digits, 7 gives "07" and 123 gives
// "23". At most 15 digits leave room for the end byte.
void RawText::appendNumber (char* dest, size_t capacity, unsigned value, int digits) noexcept
{
    char text[16] {};
    for (int i = digits - 1; i >= 0; --i, value /= 10)
        text[i] = (char) ('0' + value % 10);
    append (dest, capacity, text);
}

int RawText::openForWriting (const char* path) noexcept
{
    return ::open (path, O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, 0600);
}

void RawText::write (int fd, const char* data, size_t length) noexcept
{
    // A single call may take only part of the data, so the loop goes on from there; an interrupted
    // call is repeated, and other errors drop the rest.
    while (length > 0)
    {
        const auto n = ::write (fd, data, length);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        data += n;
        length -= (size_t) n;
    }
}

void RawText::writeText (int fd, const char* text) noexcept
{
    write (fd, text, length (text));
}

void RawText::writeLine (int fd, const char* text) noexcept
{
    writeText (fd, text);
    writeNewLine (fd);
}

void RawText::writeNewLine (int fd) noexcept
{
    write (fd, "\r\n", 2);
}

void RawText::writeDecimal (int fd, uint64_t value, int minimumDigits) noexcept
{
    // Digits come out lowest first, so padding is added at the end and the copy below reverses
    // them.
    char digits[24];
    int n = 0;
    do { digits[n++] = (char) ('0' + value % 10); value /= 10; } while (value != 0 && n < 24);
    while (n < minimumDigits && n < 24)
        digits[n++] = '0';

    char text[24];
    for (int i = 0; i < n; ++i)
        text[i] = digits[n - 1 - i];
    write (fd, text, (size_t) n);
}

void RawText::writeHex (int fd, uint64_t value, int digits) noexcept
{
    digits = digits < 1 ? 1 : (digits > 16 ? 16 : digits);
    char text[18] = { '0', 'x' };
    for (int i = 0; i < digits; ++i)
        text[2 + i] = "0123456789ABCDEF"[(value >> (4 * (digits - 1 - i))) & 0xf];
    write (fd, text, (size_t) digits + 2);
}
