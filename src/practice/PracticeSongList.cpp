#include "practice/PracticeSongList.h"
#include "practice/PracticeGlyphs.h"
#include "practice/PracticeLinkedPreset.h"
#include "practice/PracticeSections.h"
#include "practice/PracticeTransport.h"
#include "sources/PracticePlayer.h"
#include "ui/DialogHelpers.h"
#include "ui/LogoAndBadges.h"
#include "look/Palette.h"
#include "look/ToolIcons.h"
#include "look/UiFonts.h"

#include <algorithm>

PracticeComponent::SongList::SongList (PracticeComponent& o, PracticeViewModel& m) : owner (o), model (m)
{
    model.addListener (this);
}

PracticeComponent::SongList::~SongList()
{
    model.removeListener (this);
}

void PracticeComponent::SongList::shownAmongAllSongs (int index)
{
    owner.searchEditor.setText ({}, juce::dontSendNotification);
    owner.songFilterBox.setSelectedId (allSongsId, juce::dontSendNotification);

    if (juce::isPositiveAndBelow (index, (int) model.getSongs().size()))
        selectSong (index);
}

void PracticeComponent::SongList::songsChanged()
{
    rebuildVisibleSongs();
}

//==============================================================================
void PracticeComponent::SongList::rebuildSongFilterBox()
{
    auto& v = owner;
    const PracticeViewModel::FillingControls filling (model);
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
        for (const auto& song : model.getSongs())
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
    const PracticeViewModel::FillingControls filling (model);
    const auto search = v.searchEditor.getText().trim();
    const auto matches = [&search] (const PracticeSong& song)
    {
        return search.isEmpty() || (song.title + " " + song.artist).containsIgnoreCase (search);
    };

    auto& songs = model.getSongs();
    visibleSongs.clear();
    const auto filter = v.songFilterBox.getSelectedId();

    if (filter == recentSongsId)
    {
        for (const auto& id : model.getLibrary().recent)
            for (size_t i = 0; i < songs.size(); ++i)
                if (songs[i].id == id)
                {
                    if (matches (songs[i]))
                        visibleSongs.push_back ((int) i);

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
                visibleSongs.push_back ((int) i);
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

                std::stable_sort (visibleSongs.begin(), visibleSongs.end(),
                                  [&] (int a, int b) { return position (songs[(size_t) a]) < position (songs[(size_t) b]); });
            }
        }
    }
    else
    {
        for (size_t i = 0; i < songs.size(); ++i)
            if ((filter != favouriteSongsId || songs[i].favorite) && matches (songs[i]))
                visibleSongs.push_back ((int) i);
    }

    v.songList.updateContent();
    v.songList.deselectAllRows();

    const auto row = std::find (visibleSongs.begin(), visibleSongs.end(), model.getSelectedIndex());

    if (row != visibleSongs.end())
        v.songList.selectRow ((int) (row - visibleSongs.begin()));

    v.songList.repaint();
}

//==============================================================================
void PracticeComponent::SongList::selectSong (int index)
{
    auto& v = owner;

    if (model.getSelectedSong() != nullptr)
        v.saveChanges();

    v.player.setPlaying (false);
    model.setSelectedIndex (juce::isPositiveAndBelow (index, (int) model.getSongs().size()) ? index : -1);
    v.sections->clearSelection();
    v.transport->resetSectionTracking();

    auto* song = model.getSelectedSong();
    model.getLibrary().selected = song != nullptr ? song->id : juce::String();
    model.showStatus ({});
    v.linkedPreset->forgetMissing();

    if (song != nullptr)
    {
        const auto recentBefore = model.getLibrary().recent;
        model.getLibrary().markRecent (*song);

        const bool startAdded = v.sections->ensureStartMarker();

        if (model.getLibrary().recent != recentBefore || startAdded)
            model.markChanged();
    }

    v.refreshEditor();
    rebuildSongFilterBox();
    rebuildVisibleSongs();

    if (model.isManagerVisible())
    {
        v.linkedPreset->cancel();
    }
    else
    {
        v.transport->loadSelectedSong (false);
        v.linkedPreset->schedule (v.transport->now());
    }

    model.markChanged();
    v.resized();
    v.repaint();
}

void PracticeComponent::SongList::restoreSavedState()
{
    auto& v = owner;
    syncWithSetlists();
    model.setSongListCollapsed (model.getLibrary().listCollapsed);
    model.setSidebarScale ((float) juce::jlimit (0.85, 1.5, model.getLibrary().sidebarScale));
    rebuildSongFilterBox();

    int index = model.getSongs().empty() ? -1 : 0;

    for (size_t i = 0; i < model.getSongs().size(); ++i)
        if (model.getSongs()[i].id == model.getLibrary().selected && model.getLibrary().selected.isNotEmpty())
            index = (int) i;

    selectSong (index);

    if (model.getLibrary().readError.isNotEmpty())
        model.showStatus (model.getLibrary().readError);

    v.updateSongListToggle();
}

void PracticeComponent::SongList::syncWithSetlists()
{
    auto& v = owner;

    if (v.setlistManager == nullptr)
        return;

    const auto* selected = model.getSelectedSong();
    const auto remembered = selected != nullptr ? selected->id : model.getLibrary().selected;
    model.getLibrary().syncWithSetlists (*v.setlistManager);

    model.setSelectedIndex (-1);

    for (size_t i = 0; i < model.getSongs().size(); ++i)
        if (model.getSongs()[i].id == remembered || model.getSongs()[i].id == model.getLibrary().selected)
            model.setSelectedIndex ((int) i);

    rebuildSongFilterBox();
    rebuildVisibleSongs();
    v.refreshEditor();
    model.markChanged();
    v.saveChanges();
}

void PracticeComponent::SongList::moveSelectedSong (int delta)
{
    const auto it = std::find (visibleSongs.begin(), visibleSongs.end(), model.getSelectedIndex());

    if (it == visibleSongs.end())
        return;

    const auto p = (int) (it - visibleSongs.begin());

    if (! juce::isPositiveAndBelow (p + delta, (int) visibleSongs.size()))
        return;

    const auto n = visibleSongs[(size_t) (p + delta)];
    auto& moved = model.getSongs()[(size_t) model.getSelectedIndex()];
    auto& other = model.getSongs()[(size_t) n];

    if (owner.setlistManager != nullptr && owner.songFilterBox.getSelectedId() >= firstSetlistId)
    {
        const auto index = owner.setlistManager->indexOfSetlist (owner.songFilterBox.getText());

        if (const auto* setlist = owner.setlistManager->getSetlist (index))
        {
            auto entries = setlist->songs;
            int a = -1, b = -1;

            for (int i = 0; i < entries.size(); ++i)
            {
                if (a < 0 && entries[i].id == moved.id)   a = i;
                if (b < 0 && entries[i].id == other.id)   b = i;
            }

            if (a >= 0 && b >= 0)
            {
                entries.swap (a, b);
                owner.setlistManager->setSongs (index, entries);
            }
        }
    }

    std::swap (model.getSongs()[(size_t) model.getSelectedIndex()], model.getSongs()[(size_t) n]);
    model.setSelectedIndex (n);
    rebuildVisibleSongs();
    model.markChanged();
}

//==============================================================================
void PracticeComponent::SongList::confirmDeleteSong (const juce::String& songId)
{
    const auto* song = model.getLibrary().findSong (songId);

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
    auto& songs = model.getSongs();
    const auto it = std::find_if (songs.begin(), songs.end(), [&songId] (const PracticeSong& s) { return s.id == songId; });

    if (it == songs.end())
        return;

    v.player.setPlaying (false);

    if (v.setlistManager != nullptr)
        for (const auto& name : v.setlistManager->getSetlistsContaining (songId))
            v.setlistManager->removeSong (v.setlistManager->indexOfSetlist (name), songId);

    // The selection is by index: let go of it before the list shifts.
    model.setSelectedIndex (-1);
    songs.erase (it);
    model.getLibrary().recent.removeString (songId);
    selectSong (-1);
    model.markChanged();
}

//==============================================================================
void PracticeComponent::SongList::paintRow (int row, juce::Graphics& g, int width, int height, bool selected) const
{
    if (! juce::isPositiveAndBelow (row, (int) visibleSongs.size()))
        return;

    const auto& song = model.getSongs()[(size_t) visibleSongs[(size_t) row]];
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

int PracticeComponent::SongList::songAtRow (int row) const
{
    return juce::isPositiveAndBelow (row, (int) visibleSongs.size()) ? visibleSongs[(size_t) row] : -1;
}

juce::String PracticeComponent::SongList::nameForRow (int row) const
{
    if (! juce::isPositiveAndBelow (row, (int) visibleSongs.size()))
        return {};

    const auto& song = model.getSongs()[(size_t) visibleSongs[(size_t) row]];
    auto name = song.title.isNotEmpty() ? song.title : juce::String ("Untitled song");

    if (song.artist.isNotEmpty())
        name << ", " << song.artist;

    return name;
}
