/*
 * Turns /proc/self/maps into fixed tables, so that an address can later be given as a module name
 * and an offset without allocating. read fills modules and paths through scan and addLine, and the
 * lookups search what the last read left, so it has to run before them. copyTo shares the scan
 * loop but passes the bytes on and leaves the tables alone.
 */
#include "app/ModuleMap.h"
#include "app/RawText.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace
{
    // Leaves p on the first character that is not a lower-case hex digit, so the caller can test
    // the separator. Without digits the value is 0.
    uintptr_t parseHex (const char*& p) noexcept
    {
        uintptr_t value = 0;
        for (;; ++p)
        {
            const char c = *p;
            if (c >= '0' && c <= '9')      value = value * 16 + (uintptr_t) (c - '0');
            else if (c >= 'a' && c <= 'f') value = value * 16 + (uintptr_t) (c - 'a' + 10);
            else                            return value;
        }
    }
}

void ModuleMap::read() noexcept      { scan (-1); }
void ModuleMap::copyTo (int fd) noexcept { scan (fd); }

void ModuleMap::addLine (const char* text) noexcept
{
    const char* p = text;
    const auto start = parseHex (p);
    if (*p++ != '-')
        return;
    const auto end = parseHex (p);

    while (*p == ' ') ++p;
    while (*p != ' ' && *p != 0) ++p;   // permissions
    while (*p == ' ') ++p;
    const auto fileOffset = parseHex (p);

    for (int field = 0; field < 2; ++field)   // device, inode
    {
        while (*p == ' ') ++p;
        while (*p != ' ' && *p != 0) ++p;
    }
    while (*p == ' ') ++p;

    // Keeps mappings with a file path only; anonymous memory and names such as [stack] are passed
    // over.
    if (*p != '/' || moduleCount >= maxModules)
        return;

    // Consecutive mappings of one file share the base of its first one.
    if (moduleCount > 0)
    {
        auto& last = modules[moduleCount - 1];
        const char* lastPath = paths + last.pathOffset;
        size_t i = 0;
        while (lastPath[i] != 0 && lastPath[i] == p[i])
            ++i;

        if (lastPath[i] == 0 && p[i] == 0)
        {
            modules[moduleCount++] = { start, end, last.base, last.pathOffset };
            return;
        }
    }

    // The pool needs one byte more than the path for its terminator. A path that doesn't fit is
    // dropped together with its mapping.
    const auto length = RawText::length (p);
    if (pathsUsed + length + 1 > sizeof (paths))
        return;

    RawText::copy (paths + pathsUsed, length + 1, p);
    // The base is where the file's first byte would lie: a start of 7f5000 at file offset 2000
    // gives 7f3000.
    modules[moduleCount++] = { start, end, start - fileOffset, pathsUsed };
    pathsUsed += length + 1;
}

// Reads the map again, or copies it raw to fd when fd >= 0.
void ModuleMap::scan (int copyTo) noexcept
{
    const int fd = ::open ("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;

    if (copyTo < 0)
    {
        moduleCount = 0;
        pathsUsed = 0;
    }

    // Lives outside the read loop, so a line split between two chunks is joined again.
    size_t lineLength = 0;

    for (;;)
    {
        const auto n = ::read (fd, chunk, sizeof (chunk));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;

        if (copyTo >= 0)
        {
            RawText::write (copyTo, chunk, (size_t) n);
            continue;
        }

        for (ssize_t i = 0; i < n; ++i)
        {
            const char c = chunk[i];
            if (c != '\n')
            {
                // An overlong line is cut, with one byte kept for the terminator.
                if (lineLength + 1 < sizeof (line))
                    line[lineLength++] = c;
                continue;
            }

            line[lineLength] = 0;
            lineLength = 0;
            addLine (line);
        }
    }

    ::close (fd);
}

const ModuleMap::Range* ModuleMap::find (uintptr_t address) const noexcept
{
    // The end address is exclusive, so adjoining mappings never both match.
    for (int i = 0; i < moduleCount; ++i)
        if (address >= modules[i].start && address < modules[i].end)
            return modules + i;

    return nullptr;
}

const char* ModuleMap::pathAt (uintptr_t address) const noexcept
{
    const auto* module = find (address);
    return module != nullptr ? paths + module->pathOffset : "";
}

void ModuleMap::writeAddress (int fd, uintptr_t address) const noexcept
{
    if (const auto* module = find (address))
    {
        const char* path = paths + module->pathOffset;
        const char* name = path;
        for (const char* p = path; *p != 0; ++p)
            if (*p == '/')
                name = p + 1;

        RawText::writeText (fd, name);
        RawText::writeText (fd, "+");
        RawText::writeHex (fd, address - module->base, 8);
        return;
    }

    RawText::writeText (fd, "?");
    RawText::writeHex (fd, address, 16);
}
