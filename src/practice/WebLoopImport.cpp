/*
 * Turns a save link or a practice file into a WebLoop, proposes the song it fits and files it
 * there. decode() supplies the loop, preselectedSongId() scores it against the library's songs,
 * and commit() takes the chosen id. commit() edits the library in memory first and puts back its
 * copy of the songs if the filed loop fails the reader's rules or the save fails.
 */
#include "practice/WebLoopImport.h"

#include <algorithm>

namespace
{
    constexpr int maxLoopNameLength = 128;

    // The strongest link wins. Empty ids are skipped because a loop and a song that both lack an
    // id would otherwise count as a match.
    int matchScore (const PracticeSong& song, const WebLoop& loop)
    {
        if (loop.entryId.isNotEmpty() && loop.entryId == song.id)
            return 3;

        if (loop.catalogId.isNotEmpty() && loop.catalogId == song.catalogId)
            return 2;

        if (loop.title.equalsIgnoreCase (song.title) && loop.artist.equalsIgnoreCase (song.artist))
            return 1;

        return 0;
    }

    bool usesLoopName (const PracticeSong& song, const juce::String& name)
    {
        for (const auto& saved : song.webLoops)
            if (saved.loopName == name)
                return true;

        return false;
    }
}

bool WebLoopImport::decode (const juce::String& linkOrPath, WebLoop& loop, juce::String& error)
{
    if (linkOrPath.startsWith ("tonmarr://"))
        return decodeWebLoopLink (linkOrPath, loop, error);

    return readWebLoopFile (juce::File::createFileWithoutCheckingPath (linkOrPath), loop, error);
}

juce::String WebLoopImport::preselectedSongId (const PracticeLibrary& library, const WebLoop& loop)
{
    // numBest counts the songs that share the best score: scores 1, 1, 2 select the third song,
    // while 1, 2, 2 leave a tie and give an empty id.
    int best = 0, numBest = 0;
    juce::String id;

    for (const auto& song : library.songs)
    {
        const auto score = matchScore (song, loop);

        if (score > best)
        {
            best = score;
            numBest = 1;
            id = song.id;
        }
        else if (score == best && score > 0)
        {
            ++numBest;
        }
    }

    return numBest == 1 ? id : juce::String();
}

juce::String WebLoopImport::freeLoopName (const PracticeSong& song, const juce::String& name)
{
    if (! usesLoopName (song, name))
        return name;

    for (int n = 2;; ++n)
    {
        const auto suffix = " (" + juce::String (n) + ")";
        // The name is cut, not the suffix: 128 characters with " (2)" keep their first 124.
        const auto candidate = name.substring (0, maxLoopNameLength - suffix.length()) + suffix;

        if (! usesLoopName (song, candidate))
            return candidate;
    }
}

WebLoopImport::Result WebLoopImport::commit (PracticeLibrary& library, const WebLoop& loop,
                                             const juce::String& songId, bool updateMatching)
{
    if (library.readError.isNotEmpty())
        return { library.readError, {} };

    // Copied before anything is added, so that restoring it also removes a newly created song.
    const auto before = library.songs;
    auto* song = songId.isEmpty() ? nullptr : library.findSong (songId);

    if (song == nullptr && songId.isNotEmpty())
        return { entryGoneMessage, {} };

    if (song == nullptr)
    {
        PracticeSong created;
        created.title = loop.title;
        created.artist = loop.artist;
        created.catalogId = loop.catalogId;
        library.songs.push_back (std::move (created));
        // Taken after push_back, which may move the songs in memory.
        song = &library.songs.back();
    }

    auto filed = loop;
    // The song's own ids replace those the loop arrived with, which may belong to another song if
    // the player chose differently.
    filed.entryId = song->id;
    filed.catalogId = song->catalogId;

    auto matching = std::find_if (song->webLoops.begin(), song->webLoops.end(), [&filed] (const WebLoop& saved)
    {
        return saved.videoId == filed.videoId && saved.loopName == filed.loopName;
    });

    if (matching != song->webLoops.end() && updateMatching)
    {
        *matching = filed;
    }
    else
    {
        filed.loopName = freeLoopName (*song, filed.loopName);
        song->webLoops.push_back (filed);
    }

    const auto id = song->id;
    WebLoop reRead;
    juce::String error;

    // Checked once the ids and the name are final, as both are part of the text that must pass.
    if (! reReadWebLoop (filed, reRead, error))
    {
        library.songs = before;
        return { error, {} };
    }

    if (! library.save())
    {
        library.songs = before;
        return { saveFailedMessage, {} };
    }

    return { {}, id };
}
