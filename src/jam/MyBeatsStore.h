#pragma once

#include <juce_core/juce_core.h>
#include <vector>

#include "sources/BeatProject.h"

// The player's own beats: one beat JSON file per beat directly in the folder
// "My Beats" of the active profile. A beat is known by the "id" of its JSON
// object; a first save names its file by a fresh UUID, later saves keep the
// file. A beat is a favourite while a file of the same name with the
// extension ".favorite" lies beside it.
//
// Files that are not "*.json", are larger than 64 KB or are not a valid beat
// are skipped everywhere and never rewritten or deleted. The folder is read
// in the order of file names, so of two files with one id the first by name
// counts. Results are empty on success, else the error text. Message thread;
// all file work is synchronous.
namespace MyBeatsStore
{
    // <active profile>/My Beats (not created).
    juce::File folder();
    juce::File folderIn (const juce::File& profileFolder);

    std::vector<BeatProject> list (const juce::File& folder);
    // The beat's file, or a fresh name when the folder holds no beat of its id.
    juce::File find (const juce::File& folder, const BeatProject& beat);
    bool isFavorite (const juce::File& folder, const BeatProject& beat);
    juce::String setFavorite (const juce::File& folder, const BeatProject& beat, bool favourite);
    juce::String save (const juce::File& folder, const BeatProject& beat, bool overwrite);
    juce::String rename (const juce::File& folder, const BeatProject& beat, const juce::String& newName);
    juce::String remove (const juce::File& folder, const BeatProject& beat);
    bool hasTitle (const juce::File& folder, const juce::String& title);

    // A name a beat may take: 1 to 160 characters on one line, trimmed.
    bool isValidName (const juce::String& trimmedName);
    // The beat with a new title, id (when newId) and modification time, read
    // back through the beat reader; the reader's error when refused.
    juce::String retitled (const BeatProject& beat, const juce::String& title, bool newId, BeatProject& out);

    // The beat's "id", empty when its JSON has none.
    juce::String idOf (const BeatProject& beat);

    constexpr juce::int64 maxFileBytes = 65536;
    extern const char* const invalidNameMessage;
    extern const char* const missingBeatMessage;
}
