/*
 * Reads the active profile's files into a Store and tells how two Stores differ, by way of text.
 * Store::read builds the store from disk, lines() renders it as sorted strings, and difference()
 * looks up the lines of each store among the other's. Before that, withSongsOf cuts the found
 * store's practice songs down to the ids the expected store knows. What lines() leaves out, such
 * as the ids of setlist songs, therefore does not count as a difference.
 */
#include "SoakModel.h"

#include "app/ProfileStore.h"
#include "controls/MidiSettingsFile.h"
#include "controls/ShortcutManager.h"
#include "controls/ShortcutsFile.h"
#include "journal/PracticeJournal.h"
#include "practice/PracticeLibrary.h"
#include "rig/Preset.h"
#include "rig/PresetLibrary.h"
#include "sources/JamMediaFolders.h"
#include "tools/SetlistManager.h"

namespace soak
{
    namespace
    {
        juce::String songLine (const juce::String& title, const juce::String& preset)
        {
            return title + " -> " + preset;
        }

        juce::String setlistSongLine (const Store::SetlistSong& song)
        {
            SetlistManager::Song s;
            s.name = song.title;
            s.band = song.band;
            return songLine (SetlistManager::getSongDisplayName (s), song.preset);
        }

        void readJams (Store& store)
        {
            const auto profile = ProfileStore::getActiveProfileFolder();
            auto xml = juce::XmlDocument::parse (profile.getChildFile ("jams.xml"));

            // A missing or unparsable jams.xml reads as no jams at all, not as an error.
            if (xml == nullptr)
                return;

            const auto sessions = jamsMediaFolder (false);

            for (auto* e : xml->getChildWithTagNameIterator ("JAM"))
            {
                Store::Jam jam;
                jam.name = e->getStringAttribute ("name");
                jam.group = e->getStringAttribute ("group");
                // The defaults are those of Store::Jam, so an entry without these attributes
                // equals a jam whose bars and scenes were not touched.
                jam.barsA = e->getIntAttribute ("barsA", 4);
                jam.barsB = e->getIntAttribute ("barsB", 4);
                jam.sceneA = e->getIntAttribute ("sceneA", -1);
                jam.sceneB = e->getIntAttribute ("sceneB", -1);

                // A loop is there when its audio is: the next start loads a
                // part whose file exists.
                for (int part = 0; part < 2; ++part)
                {
                    // The size is tested too: a file of 44 bytes or fewer counts as no loop even
                    // though it exists.
                    const auto audio = sessions.getChildFile (e->getStringAttribute ("storageId"))
                                           .getChildFile (part == 0 ? "A.wav" : "B.wav");
                    (part == 0 ? jam.hasA : jam.hasB) = audio.existsAsFile() && audio.getSize() > 44;
                }

                auto id = e->getStringAttribute ("storageId");
                // A jam without a storage id still needs a key, so it goes under its name, for
                // instance "legacy:Blues".
                store.jams[id.isNotEmpty() ? id : "legacy:" + jam.name] = jam;
            }
        }
    }

    // Store::midi holds mappings as this text, so an expected mapping must be described here too,
    // or its line cannot match the one read() makes.
    juce::String describeMapping (int commandKind, int action, const juce::String& preset, int type, int channel, int number)
    {
        return "kind " + juce::String (commandKind) + " action " + juce::String (action) + " preset " + preset.quoted()
             + " from type " + juce::String (type) + " ch " + juce::String (channel) + " #" + juce::String (number);
    }

    // The libraries built here are fresh ones on the profile's paths, apart from those of a
    // running program. A change the program has not yet written therefore reads as a difference.
    Store Store::read()
    {
        Store store;
        const auto profile = ProfileStore::getActiveProfileFolder();

        PresetLibrary presets (profile);
        for (int i = 0; i < presets.getNumPresets(); ++i)
            if (const auto* p = presets.getPreset (i))
                store.presets[p->name] = p->sceneNames;

        SetlistManager setlists (profile.getChildFile ("setlists.xml"));
        for (const auto& list : setlists.getSetlists())
        {
            Setlist s;
            s.name = list.name;
            for (const auto& song : list.songs)
                s.songs.push_back ({ song.id, song.name, song.band, song.preset });
            store.setlists.push_back (s);
        }

        PracticeLibrary practice (profile.getChildFile ("practice.xml"));
        for (const auto& song : practice.songs)
            store.songs[song.id] = { song.title, song.artist, song.preset };

        PracticeJournal journal (profile.getChildFile ("journal.xml"));
        for (const auto& goal : journal.goals)
            store.goals[goal.id] = goal.title;
        for (const auto& routine : journal.routines)
            store.routines[routine.id] = routine.name;
        // Sessions not marked manual are left out. A manual one becomes its label and whole
        // seconds, so 12 minutes of "Scales" read as "Scales 720 s", the form journalLog puts in
        // the model.
        for (const auto& line : journal.sessions)
            if (line.manual)
                store.logLines.add (line.label + " " + juce::String (juce::roundToInt (line.seconds)) + " s");

        readJams (store);

        const auto keys = ShortcutsFile::read (profile.getChildFile (ShortcutsFile::fileName));
        // Goes over the action numbers rather than the bindings in the file, so an action without
        // a key has an entry as well.
        for (int action = 0; action < ShortcutManager::numActions; ++action)
            store.keys[ShortcutManager::getActionId (action)] = ShortcutManager::describeKey (keys.keys.get (action));

        const auto midi = MidiSettingsFile::read (profile.getChildFile (MidiSettingsFile::fileName));
        for (const auto& m : midi.mappings)
            store.midi.add (describeMapping (m.command.kind, m.command.action, m.command.preset, (int) m.type, m.channel, m.number));

        return store;
    }

    juce::StringArray Store::lines() const
    {
        juce::StringArray out;

        for (const auto& [name, scenes] : presets)
        {
            // Short lists are filled up with empty names: INT and SOL give "INT|SOL||", the same
            // as a list that stores the two empty names.
            auto four = scenes;
            while (four.size() < 4)
                four.add ({});
            out.add ("preset " + name.quoted() + " scenes " + four.joinIntoString ("|"));
        }

        // The index is part of the line, so setlists in another order differ, although the lines
        // themselves get sorted.
        for (size_t i = 0; i < setlists.size(); ++i)
        {
            juce::StringArray entries;
            for (const auto& song : setlists[i].songs)
                entries.add (setlistSongLine (song));
            out.add ("setlist " + juce::String ((int) i) + " " + setlists[i].name.quoted() + ": " + entries.joinIntoString ("; "));
        }

        for (const auto& [id, song] : songs)
            out.add ("song " + id + " " + songLine (song.title + (song.artist.isNotEmpty() ? " - " + song.artist : juce::String()),
                                                    song.preset));

        for (const auto& [id, title] : goals)
            out.add ("goal " + id + " " + title.quoted());
        for (const auto& [id, name] : routines)
            out.add ("routine " + id + " " + name.quoted());
        for (const auto& line : logLines)
            out.add ("log " + line);

        for (const auto& [id, jam] : jams)
            out.add ("jam " + id + " " + jam.name.quoted() + " group " + jam.group.quoted() + " bars "
                     + juce::String (jam.barsA) + "/" + juce::String (jam.barsB) + " scenes " + juce::String (jam.sceneA) + "/"
                     + juce::String (jam.sceneB) + " loops " + (jam.hasA ? "A" : "-") + (jam.hasB ? "B" : "-"));

        for (const auto& [action, key] : keys)
            out.add ("key " + action + " = " + key.quoted());

        auto mappings = midi;
        mappings.sort (false);
        for (const auto& m : mappings)
            out.add ("midi " + m);

        out.sort (false);
        return out;
    }

    Store Store::withSongsOf (const Store& other) const
    {
        auto copy = *this;
        copy.songs.clear();

        // With songs 1, 2 and 3 here and 2 and 4 in the other, the copy holds 2 as it is here and
        // 4 as a placeholder; 1 and 3 drop out.
        for (const auto& [id, song] : songs)
            if (other.songs.find (id) != other.songs.end())
                copy.songs[id] = song;

        // A song the other has and this one lacks shows as missing.
        for (const auto& [id, song] : other.songs)
            if (songs.find (id) == songs.end())
                copy.songs[id] = { "(no such song)", {}, {} };

        return copy;
    }

    juce::String Store::difference (const Store& expected, const Store& found)
    {
        // Cutting found and not expected keeps songs the model does not track out of the report. A
        // changed line shows twice, once as expected and once as found.
        const auto want = expected.lines(), got = found.withSongsOf (expected).lines();
        juce::String text;

        for (const auto& line : want)
            if (! got.contains (line))
                text << "  expected: " << line << "\n";

        for (const auto& line : got)
            if (! want.contains (line))
                text << "  found:    " << line << "\n";

        return text;
    }

    juce::String Store::jamIdOf (const juce::String& name) const
    {
        for (const auto& [id, jam] : jams)
            if (jam.name == name)
                return id;

        return {};
    }

    juce::String Store::uniqueJamName (const juce::String& base) const
    {
        // Case is ignored here, so "blues" counts as taken when "Blues" exists, while jamIdOf
        // wants an exact match.
        auto taken = [this] (const juce::String& n)
        {
            for (const auto& [id, jam] : jams)
                if (jam.name.equalsIgnoreCase (n))
                    return true;
            return false;
        };

        // Tries the bare name first: with "Jam" and "Jam 2" taken the result is "Jam 3".
        auto name = base;
        for (int n = 2; taken (name); ++n)
            name = base + " " + juce::String (n);
        return name;
    }
}
