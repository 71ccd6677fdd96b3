#pragma once

#include "practice/PracticeLibrary.h"

// Filing a web loop under a practice song: the parts of an import that need
// no window. The import dialog asks which song it preselects and commits the
// player's choice.
//
// Stateless; message thread, like the library it changes.
class WebLoopImport
{
public:
    struct Result
    {
        juce::String error;    // the text to show; empty on success
        juce::String songId;   // the song the loop was filed under
    };

    // Reads a link of the program's scheme, or else a practice file path.
    static bool decode (const juce::String& linkOrPath, WebLoop& loop, juce::String& error);

    // The song an import goes to unless the player chooses another: the
    // unique best match by entry id, then catalog id, then title and artist
    // ignoring case; empty (a new entry) when none or several match best.
    static juce::String preselectedSongId (const PracticeLibrary& library, const WebLoop& loop);

    // Files the loop under the song with that id, or under a new song made
    // from the loop when the id is empty, and saves the library. With
    // updateMatching a saved loop of the same video and section name is
    // overwritten; otherwise the loop is added under a free name. On failure
    // the songs are as they were.
    static Result commit (PracticeLibrary& library, const WebLoop& loop, const juce::String& songId, bool updateMatching);

    // A section name that no saved loop of the song uses: the name itself,
    // else the name shortened to fit 128 characters with " (2)", " (3)"...
    static juce::String freeLoopName (const PracticeSong& song, const juce::String& name);

    static constexpr const char* entryGoneMessage = "The selected entry no longer exists.";
    static constexpr const char* saveFailedMessage = "Could not save the practice library. Nothing was imported.";
    static constexpr const char* savedMessage = "YouTube loop saved. Choose Open in Web Looper to return to it.";

private:
    WebLoopImport() = delete;
};
