#pragma once

// Stand-ins for programs the launcher starts (xdg-open, xdg-email, browsers),
// put first on PATH for the object's lifetime. Each records its name, its
// argument count and its arguments, one per NUL-ended record, into one file,
// and ends with $STUB_EXIT (default 0).

#include "support/TestSupport.h"

#include <cstring>
#include <memory>
#include <sys/stat.h>

namespace testsupport
{
    struct StubOpeners
    {
        explicit StubOpeners (const juce::StringArray& names = { "xdg-open", "xdg-email" })
        {
            for (const auto& name : names)
                addStub (name);

            path = std::make_unique<ScopedEnv> ("PATH", bin().getFullPathName() + ":/usr/bin:/bin");
            recordEnv = std::make_unique<ScopedEnv> ("STUB_RECORD", record.getFullPathName());
        }

        juce::File bin() const   { return temp / "bin"; }

        // A further stand-in; returns its file.
        juce::File addStub (const juce::String& name)
        {
            const auto stub = bin().getChildFile (name);
            stub.getParentDirectory().createDirectory();
            stub.replaceWithText ("#!/bin/sh\n"
                                  "printf '%s\\0' \"$(basename \"$0\")\" \"$#\" \"$@\" > \"$STUB_RECORD.part\"\n"
                                  "mv \"$STUB_RECORD.part\" \"$STUB_RECORD\"\n"
                                  "exit \"${STUB_EXIT:-0}\"\n", false, false, "\n");
            ::chmod (stub.getFullPathName().toRawUTF8(), 0755);
            return stub;
        }

        // The link xdg-open was last handed, once it ran (empty when it did not
        // run within the time); the record is cleared for the next one.
        juce::String openedLink (int timeoutMs = 10000)
        {
            juce::String link;
            pumpUntil ([&]
            {
                const auto args = recorded();
                link = args.size() == 3 && args[0] == "xdg-open" && args[1] == "1" ? args[2] : juce::String();
                return link.isNotEmpty();
            }, timeoutMs);
            record.deleteFile();
            return link;
        }

        // Program name, argument count, then the arguments.
        juce::StringArray recorded() const
        {
            juce::MemoryBlock bytes;
            record.loadFileAsData (bytes);
            juce::StringArray parts;
            const char* p = static_cast<const char*> (bytes.getData());
            const char* end = p + bytes.getSize();

            while (p < end)
            {
                const auto length = std::strlen (p);
                parts.add (juce::String::fromUTF8 (p, (int) length));
                p += length + 1;
            }

            return parts;
        }

        TempFolder temp;
        juce::File record = temp / "arguments";
        std::unique_ptr<ScopedEnv> path, recordEnv;
    };
}
