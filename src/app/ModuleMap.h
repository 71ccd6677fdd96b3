#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>

// The shared objects and the executable mapped into the process, read from
// /proc/self/maps with raw calls into fixed buffers, so that the failure path
// can name the module of an address. Async-signal-safe.
class ModuleMap
{
public:
    // Reads the map again.
    void read() noexcept;

    // Copies the map raw into the file.
    void copyTo (int fd) noexcept;

    // The path of the module mapped at the address, or "" for none.
    const char* pathAt (uintptr_t address) const noexcept;

    // The module's file name + "+" + offset, or "?" + the address.
    void writeAddress (int fd, uintptr_t address) const noexcept;

private:
    static constexpr int maxModules = 4096;
    static constexpr size_t pathPoolBytes = 512 * 1024;

    struct Range
    {
        uintptr_t start, end, base;
        size_t pathOffset;
    };

    void scan (int copyTo) noexcept;
    void addLine (const char* line) noexcept;
    const Range* find (uintptr_t address) const noexcept;

    Range modules[maxModules] {};
    int moduleCount = 0;
    char paths[pathPoolBytes] {};
    size_t pathsUsed = 0;
    char chunk[8192] {};
    char line[PATH_MAX + 128] {};
};
