#pragma once

// What the jam library's tests share: writing and reading small stand-ins
// for part recordings, a picture of a folder tree, jams as text, and a
// scoped file-size limit that makes every file write of this process fail
// (root included).

#include "sources/RiffManager.h"

#include <juce_core/juce_core.h>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace jamtest
{
    // Written in place, as an audio writer fills a file (no rename).
    inline void writeFile (const juce::File& file, const juce::String& text)
    {
        file.getParentDirectory().createDirectory();
        file.deleteFile();
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk()) << file.getFullPathName();
        out.writeText (text, false, false, nullptr);
        out.flush();
    }

    // The file's text, or "-" when there is no file.
    inline juce::String contents (const juce::File& file)
    {
        return file.existsAsFile() ? file.loadFileAsString() : juce::String ("-");
    }

    // Every item under the folder with its size, or "-" for a missing folder.
    inline juce::String tree (const juce::File& folder)
    {
        if (! folder.isDirectory())
            return "-";

        juce::StringArray lines;

        for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFilesAndDirectories))
            lines.add (entry.getFile().getRelativePathFrom (folder)
                       + (entry.isDirectory() ? juce::String ("/") : " " + juce::String (entry.getFileSize())));

        lines.sort (false);
        return lines.joinIntoString ("\n");
    }

    // While it lives, no file of this process can grow past maxBytes (zero:
    // nothing can be written; a few KiB: the library's files, no audio).
    class ScopedWritesFail
    {
    public:
        explicit ScopedWritesFail (rlim_t maxBytes = 0)
        {
            ::getrlimit (RLIMIT_FSIZE, &previous);
            oldHandler = std::signal (SIGXFSZ, SIG_IGN);
            rlimit none = previous;
            none.rlim_cur = maxBytes;
            ::setrlimit (RLIMIT_FSIZE, &none);
        }

        ~ScopedWritesFail()
        {
            ::setrlimit (RLIMIT_FSIZE, &previous);
            std::signal (SIGXFSZ, oldHandler);
        }

    private:
        rlimit previous {};
        void (*oldHandler) (int) = nullptr;
    };

    // One field of a jam as text, by its name in the record.
    inline juce::String field (const RiffManager::Jam& j, const juce::String& name)
    {
        auto flag = [] (bool b) { return juce::String (b ? "1" : "0"); };
        const std::pair<const char*, juce::String> fields[] = {
            { "name", j.name }, { "storageId", j.storageId }, { "legacyFolder", j.legacyFolder }, { "group", j.group },
            { "beatA", j.beatA }, { "beatB", j.beatB }, { "hasSetup", flag (j.hasSetup) }, { "preset", j.preset },
            { "bpm", juce::String (j.bpm) }, { "numerator", juce::String (j.numerator) },
            { "denominator", juce::String (j.denominator) }, { "fills", flag (j.fills) },
            { "sceneA", juce::String (j.sceneA) }, { "sceneB", juce::String (j.sceneB) },
            { "loopFree", flag (j.loopFree) }, { "recEndsDub", flag (j.recEndsDub) },
            { "partNames", j.partNames[0] + ";" + j.partNames[1] }, { "leadIn", flag (j.leadIn) },
            { "barsA", juce::String (j.barsA) }, { "barsB", juce::String (j.barsB) },
            { "styleA", juce::String (j.styleA) }, { "styleB", juce::String (j.styleB) },
            { "hasA", flag (j.hasA) }, { "hasB", flag (j.hasB) }, { "audioNameA", j.audioNameA },
            { "audioNameB", j.audioNameB }, { "audioGeneration", j.audioGeneration },
            { "playMode", juce::String (j.playMode) }, { "drums", flag (j.drums) }, { "drumsB", flag (j.drumsB) },
            { "drumKit", juce::String (j.drumKit) }, { "sectionB", flag (j.sectionB) }, { "looping", flag (j.looping) },
            { "loopDb", juce::String (j.loopDb) }, { "drumDb", juce::String (j.drumDb) },
            { "armA", flag (j.armA) }, { "armB", flag (j.armB) }, { "countIn", juce::String (j.countIn) },
            { "active", juce::String (j.active) },
        };

        if (name.isEmpty())
        {
            juce::StringArray all;
            for (const auto& f : fields)
                all.add (juce::String (f.first) + "=" + f.second);
            return all.joinIntoString (" ");
        }

        for (const auto& f : fields)
            if (name == f.first)
                return f.second;

        ADD_FAILURE() << "no jam field " << name;
        return {};
    }

    // Every field of the jam.
    inline juce::String describe (const RiffManager::Jam& jam)   { return field (jam, {}); }

    // Every jam and riff of the library with the selections, for comparing
    // a library before and after an edit.
    inline juce::String describe (const RiffManager& library)
    {
        juce::StringArray lines { "selected " + juce::String (library.getSelectedJam()) + " "
                                  + juce::String (library.getSelectedRiff()) + " last " + library.getLastLoadedId()
                                  + " " + library.getLastLoadedName() };

        for (int i = 0; i < library.getNumJams(); ++i)
            lines.add (describe (*library.getJam (i)));

        for (int i = 0; i < library.getNumRiffs(); ++i)
        {
            const auto r = *library.getRiff (i);
            lines.add (r.name + " " + r.storageId + " " + r.legacyFolder + " " + juce::String (r.barsA) + " "
                       + juce::String (r.barsB) + " " + juce::String ((int) r.hasA) + juce::String ((int) r.hasB)
                       + " " + r.audioGeneration);
        }

        return lines.joinIntoString ("\n");
    }
}
