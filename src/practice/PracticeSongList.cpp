#include "practice/PracticeSongList.h"
#include "practice/PracticeGlyphs.h"
#include "practice/PracticeSections.h"
#include "practice/PracticeTransport.h"
#include "sources/PracticePlayer.h"
#include "ui/DialogHelpers.h"
#include "ui/LogoAndBadges.h"
#include "look/Palette.h"
#include "look/ToolIcons.h"
#include "look/UiFonts.h"

#include <algorithm>

PracticeComponent::SongList::SongList (PracticeComponent& o) : owner (o) {}

//==============================================================================
void PracticeComponent::SongList::rebuildSongFilterBox()
{
    auto& v = owner;
    const juce::ScopedValueSetter<bool> updating (v.updatingEditor, true);
    auto& box = v.songFilterBox;
    const auto remembered = box.getText();
    box.clear (juce::dontSendNotification);

    box.addSectionHeading ("SONGS");
    box.addItem ("All Songs", allSongsId);
    box.addItem ("Recent Songs", recentSongsId);
    box.addItem ("Favorite Songs", favouriteSongsId);

    juce::StringArray names;

    if (v.setlistManager != nullptr)
    {
        for (int i = 0; i < v.setlistManager->getNumSetlists(); ++i)
            names.add (v.setlistManager->getSetlistName (i));
    }
    else
    {
        for (const auto& song : v.library.songs)
            if (song.setlist.isNotEmpty())
                names.addIfNotAlreadyThere (song.setlist);
    }

    names.sort (true);

    if (! names.isEmpty())
    {
        box.addSectionHeading ("SETLISTS");

        for (int i = 0; i < names.size(); ++i)
            box.addItem (names[i], firstSetlistId + i);
    }

    int id = allSongsId;

    if (remembered == "Recent Songs")
        id = recentSongsId;
    else if (remembered == "Favorite Songs")
        id = favouriteSongsId;
    else if (names.contains (remembered))
        id = firstSetlistId + names.indexOf (remembered);

    box.setSelectedId (id, juce::dontSendNotification);
}

void PracticeComponent::SongList::rebuildVisibleSongs()
{
    auto& v = owner;
    const juce::ScopedValueSetter<bool> updating (v.updatingEditor, true);
    const auto search = v.searchEditor.getText().trim();
    const auto matches = [&search] (const PracticeSong& song)
    {
        return search.isEmpty() || (song.title + " " + song.artist).containsIgnoreCase (search);
    };

    auto& songs = v.library.songs;
    v.visibleSongs.clear();
    const auto filter = v.songFilterBox.getSelectedId();

    if (filter == recentSongsId)
    {
        for (const auto& id : v.library.recent)
            for (size_t i = 0; i < songs.size(); ++i)
                if (songs[i].id == id)
                {
                    if (matches (songs[i]))
                        v.visibleSongs.push_back ((int) i);

                    break;
                }
    }
    else if (filter >= firstSetlistId)
    {
        const auto name = v.songFilterBox.getText();

        for (size_t i = 0; i < songs.size(); ++i)
        {
            const bool inList = v.setlistManager != nullptr ? songs[i].setlists.contains (name) : songs[i].setlist == name;

            if (inList && matches (songs[i]))
                v.visibleSongs.push_back ((int) i);
        }

        if (v.setlistManager != nullptr)
        {
            if (const auto* setlist = v.setlistManager->getSetlist (v.setlistManager->indexOfSetlist (name)))
            {
                const auto position = [setlist] (const PracticeSong& song)
                {
                    for (int i = 0; i < setlist->songs.size(); ++i)
                        if (setlist->songs.getReference (i).id == song.id)
                            return i;

                    return std::numeric_limits<int>::max();
                };

                std::stable_sort (v.visibleSongs.begin(), v.visibleSongs.end(),
                                  [&] (int a, int b) { return position (songs[(size_t) a]) < position (songs[(size_t) b]); });
            }
        }
    }
    else
    {
        for (size_t i = 0; i < songs.size(); ++i)
            if ((filter != favouriteSongsId || songs[i].favorite) && matches (songs[i]))
                v.visibleSongs.push_back ((int) i);
    }

    v.songList.updateContent();
    v.songList.deselectAllRows();

    const auto row = std::find (v.visibleSongs.begin(), v.visibleSongs.end(), v.selectedSong);

    if (row != v.visibleSongs.end())
        v.songList.selectRow ((int) (row - v.visibleSongs.begin()));

    v.songList.repaint();
}

//==============================================================================
void PracticeComponent::SongList::selectSong (int index)
{
    auto& v = owner;

    if (v.getSelectedSongPtr() != nullptr)
        v.saveChanges();

    v.player.setPlaying (false);
    v.selectedSong = juce::isPositiveAndBelow (index, (int) v.library.songs.size()) ? index : -1;
    v.selectedSection = -1;
    v.transport->currentSection = -2;

    auto* song = v.getSelectedSongPtr();
    v.library.selected = song != nullptr ? song->id : juce::String();
    v.setStatus ({});
    v.presetMissing = false;

    if (song != nullptr)
    {
        const auto recentBefore = v.library.recent;
        v.library.markRecent (*song);

        const bool startAdded = v.sections->ensureStartMarker();

        if (v.library.recent != recentBefore || startAdded)
            v.dirty = true;
    }

    v.refreshEditor();
    rebuildSongFilterBox();
    rebuildVisibleSongs();

    if (v.managerVisible)
    {
        v.pendingPresetSongId.clear();
        v.pendingPresetName.clear();
    }
    else
    {
        v.transport->loadSelectedSong (false);
        v.scheduleLinkedPresetApply();
    }

    v.dirty = true;
    v.resized();
    v.repaint();
}

void PracticeComponent::SongList::restoreSavedState()
{
    auto& v = owner;
    syncWithSetlists();
    v.songListCollapsed = v.library.listCollapsed;
    v.sidebarScale = (float) juce::jlimit (0.85, 1.5, v.library.sidebarScale);
    rebuildSongFilterBox();

    int index = v.library.songs.empty() ? -1 : 0;

    for (size_t i = 0; i < v.library.songs.size(); ++i)
        if (v.library.songs[i].id == v.library.selected && v.library.selected.isNotEmpty())
            index = (int) i;

    selectSong (index);

    if (v.library.readError.isNotEmpty())
        v.setStatus (v.library.readError);

    v.updateSongListToggle();
}

void PracticeComponent::SongList::syncWithSetlists()
{
    auto& v = owner;

    if (v.setlistManager == nullptr)
        return;

    const auto* selected = v.getSelectedSongPtr();
    const auto remembered = selected != nullptr ? selected->id : v.library.selected;
    v.library.syncWithSetlists (*v.setlistManager);

    v.selectedSong = -1;

    for (size_t i = 0; i < v.library.songs.size(); ++i)
        if (v.library.songs[i].id == remembered || v.library.songs[i].id == v.library.selected)
            v.selectedSong = (int) i;

    rebuildSongFilterBox();
    rebuildVisibleSongs();
    v.refreshEditor();
    v.dirty = true;
    v.saveChanges();
}

//==============================================================================
void PracticeComponent::SongList::confirmDeleteSong (const juce::String& songId)
{
    const auto* song = owner.library.findSong (songId);

    if (song == nullptr)
        return;

    const auto name = song->title.trim().isNotEmpty() ? song->title : juce::String ("this song");
    juce::WeakReference<PracticeComponent> weakOwner (&owner);

    showConfirmation (juce::MessageBoxIconType::NoIcon, "Delete Song",
                      "Delete \"" + name + "\" and its saved practice setup? Linked audio and PDFs are kept.", &owner,
                      [weakOwner, songId] (int result)
                      {
                          if (result == 1 && weakOwner != nullptr)
                              weakOwner->songs->deleteSong (songId);
                      });
}

void PracticeComponent::SongList::deleteSong (const juce::String& songId)
{
    auto& v = owner;
    auto& songs = v.library.songs;
    const auto it = std::find_if (songs.begin(), songs.end(), [&songId] (const PracticeSong& s) { return s.id == songId; });

    if (it == songs.end())
        return;

    v.player.setPlaying (false);

    if (v.setlistManager != nullptr)
        for (const auto& name : v.setlistManager->getSetlistsContaining (songId))
            v.setlistManager->removeSong (v.setlistManager->indexOfSetlist (name), songId);

    // The selection is by index: let go of it before the list shifts.
    v.selectedSong = -1;
    songs.erase (it);
    v.library.recent.removeString (songId);
    selectSong (-1);
    v.dirty = true;
}

//==============================================================================
void PracticeComponent::SongList::paintRow (int row, juce::Graphics& g, int width, int height, bool selected) const
{
    const auto& v = owner;

    if (! juce::isPositiveAndBelow (row, (int) v.visibleSongs.size()))
        return;

    const auto& song = v.library.songs[(size_t) v.visibleSongs[(size_t) row]];
    g.setColour (selected ? Palette::accent.withAlpha (0.18f) : Palette::panel);
    g.fillRoundedRectangle (3.0f, 2.0f, (float) width - 6.0f, (float) height - 4.0f, 6.0f);

    float x = (float) width - 44.0f;

    if (song.audio.isNotEmpty())
    {
        PracticeGlyphs::drawBeamedNotes (g, { x - 11.5f, 8.0f, 12.0f, 12.0f }, Palette::accent);
        x -= 16.0f;
    }

    if (song.tabUrl.isNotEmpty() || song.pdf.isNotEmpty())
    {
        g.setColour (Palette::accent);
        paintToolIcon (g, 21, { x - 12.0f, 7.5f, 13.0f, 13.0f });
        x -= 16.0f;
    }

    if (song.youtubeUrl.isNotEmpty())
    {
        drawPlayBadge (g, { x - 11.0f, 8.5f, 11.0f, 11.0f }, Palette::red);
        x -= 16.0f;
    }

    g.setColour (Palette::textPrimary);
    g.setFont (semiBoldFont (14.0f));
    g.drawText (song.title.isNotEmpty() ? song.title : juce::String ("Untitled song"),
                juce::Rectangle<float> (12.0f, 4.0f, x - 12.0f, 20.0f), juce::Justification::centredLeft, true);

    g.setColour (Palette::textSecondary);
    g.setFont (uiFont (11.0f));
    g.drawText (song.artist, juce::Rectangle<float> (12.0f, 24.0f, (float) width - 122.0f, 14.0f),
                juce::Justification::centredLeft, true);

    StarRating::drawStars (g, { (float) width - 104.0f, 24.0f, 64.0f, 14.0f }, song.rating);
}

juce::String PracticeComponent::SongList::nameForRow (int row) const
{
    const auto& v = owner;

    if (! juce::isPositiveAndBelow (row, (int) v.visibleSongs.size()))
        return {};

    const auto& song = v.library.songs[(size_t) v.visibleSongs[(size_t) row]];
    auto name = song.title.isNotEmpty() ? song.title : juce::String ("Untitled song");

    if (song.artist.isNotEmpty())
        name << ", " << song.artist;

    return name;
}
