#pragma once

// What the fuzz targets share: turning libFuzzer's bytes into the inputs the
// readers take, and a private home for readers that work on files. Header
// only, so a target links nothing it does not use.

#include <juce_core/juce_core.h>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fuzzinput
{
    // The bytes as text, the way JUCE decodes a file or message it is given
    // (as UTF-8, broken sequences and all).
    inline juce::String text (const uint8_t* data, size_t size)
    {
        return juce::String::fromUTF8 (reinterpret_cast<const char*> (data), (int) size);
    }

    // A fresh folder of this process, under which HOME, the XDG folders and
    // the temporary folder point, so that readers that look up the data root
    // never touch a real profile. Made on the first call.
    inline const juce::File& home()
    {
        static const juce::File folder = []
        {
            // In memory where the machine has it: most targets write a file an input.
            char pattern[] = "/dev/shm/tonmarr-fuzz.XXXXXX";
            char fallback[] = "/tmp/tonmarr-fuzz.XXXXXX";
            const char* madeName = ::mkdtemp (pattern);
            if (madeName == nullptr)
                madeName = ::mkdtemp (fallback);
            const juce::File made { juce::String (juce::CharPointer_UTF8 (madeName)) };
            const auto path = [&] (const char* sub) { return made.getChildFile (sub).getFullPathName(); };

            for (auto* sub : { ".config", ".local/share", "Documents", "tmp" })
                made.getChildFile (sub).createDirectory();

            ::setenv ("HOME", made.getFullPathName().toRawUTF8(), 1);
            ::setenv ("XDG_CONFIG_HOME", path (".config").toRawUTF8(), 1);
            ::setenv ("XDG_DATA_HOME", path (".local/share").toRawUTF8(), 1);
            ::setenv ("XDG_DOCUMENTS_DIR", path ("Documents").toRawUTF8(), 1);
            ::setenv ("TMPDIR", path ("tmp").toRawUTF8(), 1);
            // Removed at exit through a copy of the path: the File may be gone by then.
            static const auto* madePath = new std::string (made.getFullPathName().toStdString());
            std::atexit ([] { std::filesystem::remove_all (*madePath); });
            return made;
        }();

        return folder;
    }

    // A folder under home() with nothing in it.
    inline juce::File emptyFolder (const char* name)
    {
        auto folder = home().getChildFile (name);
        folder.deleteRecursively();
        folder.createDirectory();
        return folder;
    }

    inline void write (const juce::File& file, const uint8_t* data, size_t size)
    {
        file.getParentDirectory().createDirectory();
        file.replaceWithData (data, size);
    }

    // Splits the input at the first occurrence of separator: the part before
    // feeds one file, the part after another.
    inline std::pair<juce::MemoryBlock, juce::MemoryBlock> split (const uint8_t* data, size_t size, const char* separator)
    {
        const juce::MemoryBlock all (data, size);
        const auto length = std::strlen (separator);

        for (size_t i = 0; i + length <= size; ++i)
            if (std::memcmp (data + i, separator, length) == 0)
                return { juce::MemoryBlock (data, i), juce::MemoryBlock (data + i + length, size - i - length) };

        return { all, {} };
    }
}
