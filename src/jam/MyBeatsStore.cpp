/*
 * Stores each beat as a JSON file and recognises it by the "id" inside, not by its file name. Most
 * operations on a single beat go through find, which reads the folder again on each call, so
 * nothing is cached and changes on disk are seen at once. The operations that change the store
 * return an empty string on success and a message for the player otherwise. A favourite is a
 * marker file next to the beat with the same base name.
 */
#include "jam/MyBeatsStore.h"
#include "app/ProfileStore.h"
#include "platform/SafeFile.h"

#include <nlohmann/json.hpp>

namespace MyBeatsStore
{
    const char* const invalidNameMessage = "Use a name between 1 and 160 characters on one line.";
    const char* const missingBeatMessage = "This beat is no longer in My Beats.";

    namespace
    {
        using Json = nlohmann::json;

        // Parses without exceptions. Broken text, arrays and plain values all come back as null,
        // so callers need only test is_object().
        Json parseObject (const juce::String& text)
        {
            auto json = Json::parse (text.toRawUTF8(), nullptr, false);
            return json.is_object() ? json : Json();
        }

        // Returns an empty string when the text is unreadable or the id is missing or not a
        // string.
        juce::String idOfText (const juce::String& jsonText)
        {
            const auto json = parseObject (jsonText);
            const auto id = json.is_object() ? json.find ("id") : json.end();

            if (! json.is_object() || id == json.end() || ! id->is_string())
                return {};

            return juce::String::fromUTF8 (id->get_ref<const std::string&>().c_str());
        }

        // The folder's beat files in the order of their names, each with its beat.
        struct StoredBeat
        {
            juce::File file;
            BeatProject beat;
        };

        std::vector<StoredBeat> readFolder (const juce::File& folder)
        {
            std::vector<StoredBeat> beats;

            if (! folder.isDirectory())
                return beats;

            auto files = folder.findChildFiles (juce::File::findFiles, false, "*.json", juce::File::FollowSymlinks::no);
            // Gives a fixed order, so if two files carry the same id, find settles on the first by
            // file name.
            std::sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b)
                       { return a.getFileName() < b.getFileName(); });

            for (const auto& file : files)
            {
                // The size is checked before loading and once more on the bytes read, in case the
                // file grew in between.
                if (! file.existsAsFile() || file.getSize() > maxFileBytes)
                    continue;

                juce::MemoryBlock bytes;

                if (! file.loadFileAsData (bytes) || (juce::int64) bytes.getSize() > maxFileBytes)
                    continue;

                BeatProject beat;

                // Files that do not read as a beat are passed over silently: they are not listed,
                // found or counted as duplicates.
                if (readBeatProject (bytes.toString(), beat).isEmpty())
                    beats.push_back ({ file, std::move (beat) });
            }

            return beats;
        }

        // Swaps the extension, so "x.json" has the marker "x.favorite", which the "*.json" search
        // does not pick up.
        juce::File favouriteFileOf (const juce::File& beatFile)
        {
            return beatFile.withFileExtension (".favorite");
        }

        // Only makes up a path and creates nothing. The name is a new random identifier unrelated
        // to the beat's own id.
        juce::File freshFile (const juce::File& folder)
        {
            return folder.getChildFile (juce::Uuid().toString() + ".json");
        }
    }

    juce::File folderIn (const juce::File& profileFolder)
    {
        return profileFolder.getChildFile ("My Beats");
    }

    juce::File folder()
    {
        return folderIn (ProfileStore::getActiveProfileFolder());
    }

    juce::String idOf (const BeatProject& beat)
    {
        return idOfText (beat.json);
    }

    std::vector<BeatProject> list (const juce::File& dir)
    {
        std::vector<BeatProject> beats;

        for (auto& stored : readFolder (dir))
            beats.push_back (std::move (stored.beat));

        // Stable, so titles that differ only in case stay in file name order.
        std::stable_sort (beats.begin(), beats.end(), [] (const BeatProject& a, const BeatProject& b)
                          { return a.title.compareIgnoreCase (b.title) < 0; });
        return beats;
    }

    // Always returns a path: the stored file with the same id, or a fresh one that does not exist
    // yet. Callers must test existsAsFile() to tell them apart.
    juce::File find (const juce::File& dir, const BeatProject& beat)
    {
        const auto id = idOf (beat);

        // Without an id nothing is compared, so such a beat gets a new path on each call.
        if (id.isNotEmpty())
            for (const auto& stored : readFolder (dir))
                if (idOf (stored.beat) == id)
                    return stored.file;

        return freshFile (dir);
    }

    bool isFavorite (const juce::File& dir, const BeatProject& beat)
    {
        const auto file = find (dir, beat);
        return file.existsAsFile() && favouriteFileOf (file).existsAsFile();
    }

    juce::String setFavorite (const juce::File& dir, const BeatProject& beat, bool favourite)
    {
        const auto file = find (dir, beat);

        // Keeps a marker from being written for a beat that is not stored.
        if (! file.existsAsFile())
            return missingBeatMessage;

        const auto marker = favouriteFileOf (file);
        const auto error = favourite ? SafeFile::writeText (marker, "favorite") : SafeFile::remove (marker);
        return error.isEmpty() ? juce::String() : juce::String ("Could not update this beat's favorite status.");
    }

    // Only given.json counts: it is read again, and a title changed in the struct but not in the
    // JSON is not saved.
    juce::String save (const juce::File& dir, const BeatProject& given, bool overwrite)
    {
        BeatProject beat;
        const auto error = readBeatProject (given.json, beat);

        if (error.isNotEmpty())
            return error;

        if (find (dir, beat).existsAsFile() && ! overwrite)
            return "A beat with this identity already exists in My Beats.";

        // Also succeeds when the folder is already there.
        const auto created = dir.createDirectory();

        if (created.failed())
            return created.getErrorMessage();

        // Looks the path up again: a stored beat with this id is replaced in its own file, a new
        // one gets a fresh file.
        if (SafeFile::writeText (find (dir, beat), beat.json).isNotEmpty())
            return "Could not save My Beats. Check the folder is writable.";

        return {};
    }

    // Does not trim, so a single space would pass; callers trim first. 160 characters are
    // accepted, 161 are not.
    bool isValidName (const juce::String& name)
    {
        return name.isNotEmpty() && name.length() <= 160 && ! name.containsAnyOf ("\r\n\t");
    }

    // Edits the parsed JSON, so fields not named here are carried over. With newId false the
    // result still refers to the same stored beat.
    juce::String retitled (const BeatProject& beat, const juce::String& title, bool newId, BeatProject& out)
    {
        auto json = parseObject (beat.json);

        if (! json.is_object())
            return "The beat file could not be read.";

        json["title"] = title.toStdString();
        json["modifiedAt"] = juce::Time::getCurrentTime().toISO8601 (true).toStdString();

        if (newId)
            json["id"] = juce::Uuid().toString().toStdString();

        // Reading the new text back fills out and checks the result by the same rules as a file.
        // Invalid UTF-8 is replaced, where dump would otherwise throw.
        return readBeatProject (juce::String::fromUTF8 (json.dump (2, ' ', false, Json::error_handler_t::replace).c_str()), out);
    }

    juce::String rename (const juce::File& dir, const BeatProject& beat, const juce::String& newName)
    {
        const auto name = newName.trim();

        if (! isValidName (name))
            return invalidNameMessage;

        const auto file = find (dir, beat);

        if (! file.existsAsFile())
            return missingBeatMessage;

        BeatProject stored;
        // Starts from the file, not the caller's beat, so changes made on disk since it was listed
        // are kept. An oversized file becomes empty text and fails the check below.
        stored.json = file.getSize() <= maxFileBytes ? file.loadFileAsString() : juce::String();

        if (! parseObject (stored.json).is_object())
            return "The beat file could not be read.";

        BeatProject renamed;
        const auto error = retitled (stored, name, false, renamed);

        if (error.isNotEmpty())
            return error;

        // The id is unchanged, so save finds the same file and overwrites it. The file name stays
        // too, and with it the favourite marker.
        return save (dir, renamed, true);
    }

    juce::String remove (const juce::File& dir, const BeatProject& beat)
    {
        const auto file = find (dir, beat);

        // Nothing left to delete counts as success.
        if (! file.existsAsFile())
            return {};

        if (SafeFile::remove (file).isNotEmpty())
            return "Could not delete this beat.";

        // Goes after the beat, so a failed delete leaves the favourite in place. The result is
        // ignored, as the beat itself is already gone.
        SafeFile::remove (favouriteFileOf (file));
        return {};
    }

    bool hasTitle (const juce::File& dir, const juce::String& title)
    {
        // Both sides are trimmed and compared ignoring case, so " Funk " matches "funk".
        const auto wanted = title.trim();

        for (const auto& beat : list (dir))
            if (beat.title.trim().equalsIgnoreCase (wanted))
                return true;

        return false;
    }
}
