#pragma once

// What the player's stored files must hold, as the soak test keeps it beside
// the program: the presets with their scene names, the setlists with their
// songs, the practice songs with their linked presets, the journal's goals,
// routines and log, the jams with their groups, bars, scenes and loops, the
// key bindings and the MIDI mappings.
//
// Store::read takes the same from the files on disk, so that the test
// compares like with like; lines() renders either as sorted text lines, one
// thing the player set to a line, and difference() names what differs.

#include <juce_core/juce_core.h>
#include <map>
#include <vector>

namespace soak
{
    struct Store
    {
        // presets.xml: name -> its four scene names as stored.
        std::map<juce::String, juce::StringArray> presets;

        // setlists.xml, in order, with their songs in order.
        struct SetlistSong
        {
            juce::String id, title, band, preset;
        };
        struct Setlist
        {
            juce::String name;
            std::vector<SetlistSong> songs;
        };
        std::vector<Setlist> setlists;

        // practice.xml: the songs the player changed, by id (the others are
        // the program's to keep as it likes).
        struct Song
        {
            juce::String title, artist, preset;
        };
        std::map<juce::String, Song> songs;

        // journal.xml: goal titles and routine names by id, and the hand-logged lines.
        std::map<juce::String, juce::String> goals, routines;
        juce::StringArray logLines;

        // jams.xml with the jam folders: storage id -> what the player set.
        struct Jam
        {
            juce::String name, group;
            int barsA = 4, barsB = 4, sceneA = -1, sceneB = -1;
            bool hasA = false, hasB = false;
        };
        std::map<juce::String, Jam> jams;

        // shortcuts.xml: action id -> key description; midi_settings.xml mappings.
        std::map<juce::String, juce::String> keys;
        juce::StringArray midi;

        // The stored files of the active profile and the media folder.
        static Store read();

        juce::StringArray lines() const;
        // Only the practice songs the other one has.
        Store withSongsOf (const Store& other) const;
        // Empty when both hold the same; else the lines only one of them has.
        static juce::String difference (const Store& expected, const Store& found);

        // The id of the jam with that name, empty when there is none.
        juce::String jamIdOf (const juce::String& name) const;
        juce::String uniqueJamName (const juce::String& base) const;
    };

    juce::String describeMapping (int commandKind, int action, const juce::String& preset, int type, int channel, int number);
}
