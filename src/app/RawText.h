#pragma once

#include <cstddef>
#include <cstdint>

// Text assembled and written for the failure path, which runs in a process
// that may be badly broken: fixed buffers and raw system calls only, no
// allocation, no locks. Every function is async-signal-safe.
class RawText
{
public:
    static size_t length (const char* text) noexcept;

    // Copies (or appends) as much as fits, always ending the text.
    static void copy (char* dest, size_t capacity, const char* text) noexcept;
    static void append (char* dest, size_t capacity, const char* text) noexcept;
    // Appends the value with exactly the given number of digits.
    static void appendNumber (char* dest, size_t capacity, unsigned value, int digits) noexcept;

    // Creates or empties the file, readable only by the user.
    static int openForWriting (const char* path) noexcept;

    static void write (int fd, const char* data, size_t length) noexcept;
    static void writeText (int fd, const char* text) noexcept;
    // The text and CR LF.
    static void writeLine (int fd, const char* text) noexcept;
    static void writeNewLine (int fd) noexcept;
    static void writeDecimal (int fd, uint64_t value, int minimumDigits) noexcept;
    // "0x" and the value in the given number of upper-case hex digits (1 to 16).
    static void writeHex (int fd, uint64_t value, int digits) noexcept;

private:
    RawText() = delete;
};
