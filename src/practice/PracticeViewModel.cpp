/*
 * Keeps the selection as an index into the library's song vector, so the song is looked up afresh
 * for each request, and announces a change by calling one Listener method on the listeners in
 * turn. Saving and the unsaved mark are passed on to the library.
 */
#include "practice/PracticeViewModel.h"

//==============================================================================
PracticeViewModel::PracticeViewModel (PracticeLibrary& l) : library (l) {}

void PracticeViewModel::setSelectedIndex (int index) noexcept
{
    selectedIndex = juce::isPositiveAndBelow (index, (int) library.songs.size()) ? index : -1;
}

PracticeSong* PracticeViewModel::getSelectedSong() noexcept
{
    // The index is checked again here because the vector may have shrunk since it was set. The
    // pointer goes into the vector's storage, so adding or removing songs can leave it dangling.
    return juce::isPositiveAndBelow (selectedIndex, (int) library.songs.size()) ? &library.songs[(size_t) selectedIndex]
                                                                                 : nullptr;
}

const PracticeSong* PracticeViewModel::getSelectedSong() const noexcept
{
    return const_cast<PracticeViewModel*> (this)->getSelectedSong();
}

bool PracticeViewModel::hasRoomFor (int count) const noexcept
{
    return (int) library.songs.size() + count <= PracticeLibrary::maxSongs;
}

int PracticeViewModel::addSongs (std::vector<PracticeSong> songs)
{
    // Taken before the append: with 5 songs, the first new one lands at index 5. The room is not
    // checked here; hasRoomFor() answers that.
    const auto first = (int) library.songs.size();

    for (auto& song : songs)
        library.songs.push_back (std::move (song));

    showAmongAllSongs (first);
    return first;
}

void PracticeViewModel::showAmongAllSongs (int index)
{
    listeners.call ([index] (Listener& l) { l.shownAmongAllSongs (index); });
}

void PracticeViewModel::noteSongsChanged()
{
    listeners.call ([] (Listener& l) { l.songsChanged(); });
}

void PracticeViewModel::noteSelectedSongEdited()
{
    markChanged();
    listeners.call ([] (Listener& l) { l.selectedSongEdited(); });
}

bool PracticeViewModel::save()
{
    return library.save();
}

void PracticeViewModel::setDropHover (bool on)
{
    dropHover = on;
    listeners.call ([] (Listener& l) { l.dropHoverChanged(); });
}

void PracticeViewModel::showStatus (const juce::String& text)
{
    listeners.call ([&text] (Listener& l) { l.statusShown (text); });
}

void PracticeViewModel::addListener (Listener* l)     { listeners.add (l); }
void PracticeViewModel::removeListener (Listener* l)  { listeners.remove (l); }
