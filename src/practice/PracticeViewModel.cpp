#include "practice/PracticeViewModel.h"

#include <algorithm>

// On a copy: a listener may add or remove listeners while it is told.
template <typename Call>
void PracticeViewModel::notify (Call&& call)
{
    const auto current = listeners;

    for (auto* l : current)
        if (std::find (listeners.begin(), listeners.end(), l) != listeners.end())
            call (*l);
}

//==============================================================================
PracticeViewModel::PracticeViewModel (const juce::File& libraryFile) : library (libraryFile) {}

void PracticeViewModel::setSelectedIndex (int index) noexcept
{
    selectedIndex = juce::isPositiveAndBelow (index, (int) library.songs.size()) ? index : -1;
}

PracticeSong* PracticeViewModel::getSelectedSong() noexcept
{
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
    const auto first = (int) library.songs.size();

    for (auto& song : songs)
        library.songs.push_back (std::move (song));

    showAmongAllSongs (first);
    return first;
}

void PracticeViewModel::showAmongAllSongs (int index)
{
    notify ([index] (Listener& l) { l.shownAmongAllSongs (index); });
}

void PracticeViewModel::noteSongsChanged()
{
    notify ([] (Listener& l) { l.songsChanged(); });
}

void PracticeViewModel::noteSelectedSongEdited()
{
    markChanged();
    notify ([] (Listener& l) { l.selectedSongEdited(); });
}

bool PracticeViewModel::save()
{
    if (! library.save())
        return false;

    unsaved = false;
    return true;
}

void PracticeViewModel::setDropHover (bool on)
{
    dropHover = on;
    notify ([] (Listener& l) { l.dropHoverChanged(); });
}

void PracticeViewModel::showStatus (const juce::String& text)
{
    notify ([&text] (Listener& l) { l.statusShown (text); });
}

void PracticeViewModel::addListener (Listener* l)
{
    if (l != nullptr && std::find (listeners.begin(), listeners.end(), l) == listeners.end())
        listeners.push_back (l);
}

void PracticeViewModel::removeListener (Listener* l)
{
    listeners.erase (std::remove (listeners.begin(), listeners.end(), l), listeners.end());
}
