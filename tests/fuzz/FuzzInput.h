#pragma once

// What the fuzz targets share: turning libFuzzer's bytes into the inputs the
// readers take, and a private home for readers that work on files. Header
// only, so a target links nothing it does not use.

#include <juce_core/juce_core.h>
#include <cstdlib>
#include <map>
#include <sys/stat.h>
#include <unistd.h>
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

            for (auto* sub : { ".config", ".local/share", "Documents", "tmp", "work" })
                made.getChildFile (sub).createDirectory();

            // Relative paths, and JUCE's "~user" paths for users that do not
            // exist, land in the working folder: it is watched too.
            if (::chdir (path ("work").toRawUTF8()) != 0)
                std::abort();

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

    // What a target that writes files is allowed to change: its own folder
    // (under home()) and nothing else. Made before the reader runs; when it
    // goes out of scope it traps if anything under home(), the working folder
    // included, was created, changed or removed outside the own folder since.
    // (A name that JUCE reads as "~/..." lands in home(), an unknown
    // "~user/..." in the working folder.) Links are looked at, never followed.
    class OutsideWrites
    {
    public:
        explicit OutsideWrites (const juce::File& ownFolder = {})
            : own (ownFolder.getFullPathName().toStdString()), before (snapshot())
        {
        }

        ~OutsideWrites()    { check(); }

        void check() const
        {
            if (snapshot() != before)
                __builtin_trap();
        }

    private:
        struct Item
        {
            mode_t type = 0;
            off_t size = 0;
            long long modified = 0;

            bool operator== (const Item& other) const
            {
                return type == other.type && size == other.size && modified == other.modified;
            }
        };

        bool isOwn (const std::string& path) const
        {
            return ! own.empty() && (path == own || path.rfind (own + "/", 0) == 0);
        }

        std::map<std::string, Item> snapshot() const
        {
            std::map<std::string, Item> items;
            std::error_code error;
            const std::filesystem::path root (home().getFullPathName().toStdString());

            for (std::filesystem::recursive_directory_iterator it (root, error), end; ! error && it != end; it.increment (error))
            {
                const auto path = it->path().string();

                if (isOwn (path))
                {
                    it.disable_recursion_pending();
                    continue;
                }

                struct stat info {};
                if (::lstat (path.c_str(), &info) != 0)
                    continue;

                // A folder's own time changes with the own folder's renewal;
                // what it holds is compared entry by entry.
                const bool folder = S_ISDIR (info.st_mode);
                items[path] = { (mode_t) (info.st_mode & S_IFMT), folder ? 0 : info.st_size,
                                folder ? 0 : (long long) info.st_mtim.tv_sec * 1000000000LL + info.st_mtim.tv_nsec };
            }

            return items;
        }

        const std::string own;
        const std::map<std::string, Item> before;
    };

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
