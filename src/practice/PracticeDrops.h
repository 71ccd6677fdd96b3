#pragma once

#include "practice/PracticeComponent.h"
#include "platform/Hook.h"

// What a drop on the Practice view does: audio files become backing tracks
// (or new songs), PDFs the song's local tab, links its lesson or tab link
// (or a new song), and web-loop files and links go to the import. A drop is
// capped: text over 64 KiB is ignored, at most maxEntries entries are read,
// and no more than maxNewSongs songs are added, never past the library's
// song limit. Every link is checked and re-escaped before it is stored.
//
// Songs are added through the view's model, which has the song list show
// them; what else a drop starts (the import, a new backing track, the song
// editor) goes through the actions the view fills in. The drag itself is
// JUCE's (XDND on Linux): the view's drag-and-drop target overrides forward
// here. Message thread only.
class PracticeComponent::Drops
{
public:
    // What the view does for a drop; Drops calls only the ones that are set.
    struct Actions
    {
        Hook<void (const juce::File&)> importWebLoopFile;
        Hook<void (const juce::String&)> importWebLoopLink;
        // The selected song's backing track, or a new song's.
        Hook<void (const juce::File&)> setBackingTrack;
        Hook<void()> openSongEditor;
    };

    Drops (PracticeViewModel& model, Actions actions);

    bool isInterestedInFiles (const juce::StringArray& entries) const;
    bool isInterestedInText (const juce::String& text) const;
    void setHover (bool hover);

    void filesDropped (const juce::StringArray& entries);
    void textDropped (const juce::String& text);

    void applyDroppedLink (const juce::String& link);
    void attachPdf (const juce::File& file);

    static constexpr int maxEntries = 1000;
    static constexpr int maxNewSongs = 500;

private:
    // Room for that many new songs; shows why when there is none.
    bool hasRoomFor (int count);
    // Attaches to the selected song, or else to a new song with that title,
    // which is selected (all songs shown) and opened in the song editor.
    void attachToSelectedOrNewSong (const juce::String& newTitle, const std::function<void (PracticeSong&)>& attach);

    PracticeViewModel& model;
    const Actions actions;
};
