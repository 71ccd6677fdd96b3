/*
 * Shows the library as a filtered, searchable list and carries out selecting, adding, moving and
 * deleting songs. The rows are visibleSongs, a vector of indices into the model's songs, so it has
 * to be rebuilt whenever songs are added, removed or swapped. A click passes through
 * selectedRowsChanged() to selectSong(), which saves, stops playback, switches the index and then
 * refreshes the editor, the filter box and the rows. With a setlist store, setlist names,
 * membership and order come from the store; without one, each song's single setlist name is used.
 */
#include "practice/PracticeSongList.h"
#include "practice/PracticeGlyphs.h"
#include "practice/PracticeSongMenus.h"
#include "practice/PracticeSongRow.h"
#include "practice/PracticeStarRating.h"
#include "ui/ControlStyles.h"
#include "ui/DialogHelpers.h"
#include "ui/StrumhallLookAndFeel.h"
#include "ui/LogoAndBadges.h"
#include "look/Palette.h"
#include "look/ToolIcons.h"
#include "look/UiFonts.h"

#include <algorithm>

// The list registers itself with the model and unregisters in its destructor, so the model has to
// outlive it.
PracticeComponent::SongList::SongList (juce::Component& v, PracticeViewModel& m, Actions a)
    : view (v), model (m), actions (std::move (a))
{
    model.addListener (this);
    setUpControls();
}

void PracticeComponent::SongList::setUpControls()
{
    ControlStyles::textField (searchEditor, "Search songs", semiBoldFont (14.0f), 32);
    searchEditor.setTooltip ("Search songs or artists");
    searchEditor.setTitle ("Search songs or artists");
    searchEditor.getProperties().set (StyleProperty::searchIcon, true);
    songFilterBox.getProperties().set (StyleProperty::nameDropdown, true);
    // paintRow() relies on this height: the title takes 4 to 24 and the artist 24 to 38, which
    // leaves 6 pixels below.
    list.setRowHeight (44);

    modeLabel.setText ("PRACTICE", juce::dontSendNotification);
    ControlStyles::label (modeLabel, headingFont (22.0f, juce::Font::bold), Palette::textPrimary, juce::Justification::centredLeft);
    modeLabel.getProperties().set (StyleProperty::modeIcon, "practice");
    modeLabel.getProperties().set (StyleProperty::modeIconHeight, 28.0);

    ControlStyles::describedButton (songListToggle, "setlistExpand", "Hide song list");
    songListToggle.getProperties().set (StyleProperty::horizontalSidebar, true);
    // The button flips its own state on a click. On means the list is shown, so it starts on, and
    // showCollapsed() sets it again from the real state.
    songListToggle.setClickingTogglesState (true);
    songListToggle.setToggleState (true, juce::dontSendNotification);
    ControlStyles::describedButton (addSongButton, "controlIncrease", "Add practice entry");

    // The state is kept twice: the model's flag drives the view, and the library's copy is what
    // restoreSavedState() reads back.
    songListToggle.onClick = [this]
    {
        model.setSongListCollapsed (! model.isSongListCollapsed());
        model.getLibrary().listCollapsed = model.isSongListCollapsed();
        model.markChanged();

        if (actions.updateSongListToggle != nullptr)
            actions.updateSongListToggle();
    };

    addSongButton.onClick = [this] { addNewSong(); };
    searchEditor.onTextChange = [this] { rebuildVisibleSongs(); };
    songFilterBox.onChange = [this]
    {
        // While the box is being refilled its selection is not a choice by the user, and the
        // caller rebuilds the rows itself.
        if (! model.isFillingControls())
            rebuildVisibleSongs();
    };
}

// The toggle and the mode label stay, so there is still something to click to bring the list back.
// The tooltip names what the next click does, not the present state.
void PracticeComponent::SongList::showCollapsed (bool collapsed)
{
    songListToggle.setToggleState (! collapsed, juce::dontSendNotification);
    const auto text = collapsed ? "Show song list" : "Hide song list";
    songListToggle.setTooltip (text);
    songListToggle.setTitle (text);

    modeLabel.setVisible (true);
    searchEditor.setVisible (! collapsed);
    songFilterBox.setVisible (! collapsed);
    list.setVisible (! collapsed);
}

PracticeComponent::SongList::~SongList()
{
    model.removeListener (this);
}

// Clears the search and the filter because either could hide the song and leave it without a row.
// Both are changed silently, since selectSong() rebuilds the rows once for both.
void PracticeComponent::SongList::shownAmongAllSongs (int index)
{
    searchEditor.setText ({}, juce::dontSendNotification);
    songFilterBox.setSelectedId (allSongsId, juce::dontSendNotification);

    if (juce::isPositiveAndBelow (index, (int) model.getSongs().size()))
        selectSong (index);
}

// Called by the model. The indices in visibleSongs may no longer fit the songs, so the rows are
// worked out again.
void PracticeComponent::SongList::songsChanged()
{
    rebuildVisibleSongs();
}

//==============================================================================
void PracticeComponent::SongList::rebuildSongFilterBox()
{
    const PracticeViewModel::FillingControls filling (model);
    auto& box = songFilterBox;
    auto* store = model.getSetlistStore();
    // The choice is remembered by its text because setlist ids follow the sorted order. With
    // "Blues" and "Rock", "Rock" has firstSetlistId + 1; once "Jazz" is added it has
    // firstSetlistId + 2 and is still found by name.
    const auto remembered = box.getText();
    box.clear (juce::dontSendNotification);

    box.addSectionHeading ("SONGS");
    box.addItem ("All Songs", allSongsId);
    box.addItem ("Recent Songs", recentSongsId);
    box.addItem ("Favorite Songs", favouriteSongsId);

    juce::StringArray names;

    if (store != nullptr)
    {
        for (int i = 0; i < store->getNumSetlists(); ++i)
            names.add (store->getSetlistName (i));
    }
    else
    {
        // Duplicates are dropped with letter case taken into account, so "Rock" and "rock" both
        // appear.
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

    // A remembered setlist that no longer exists falls back to all songs.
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
    // Deselecting and selecting rows below calls selectedRowsChanged(), which ignores it while
    // this guard is alive. Without the guard it would call selectSong(), which calls this method
    // again.
    const PracticeViewModel::FillingControls filling (model);
    auto* store = model.getSetlistStore();
    const auto search = searchEditor.getText().trim();
    // Title and artist are searched as one text, so a search may span both: "blue ann" finds "Sky
    // Blue" by "Ann Lee". An empty search matches everything.
    const auto matches = [&search] (const PracticeSong& song)
    {
        return search.isEmpty() || (song.title + " " + song.artist).containsIgnoreCase (search);
    };

    auto& songs = model.getSongs();
    visibleSongs.clear();
    const auto filter = songFilterBox.getSelectedId();

    if (filter == recentSongsId)
    {
        // The outer loop runs over the recent ids, so the rows follow that order and not the
        // library's. An id without a song adds no row.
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
        // The id only tells that a setlist is chosen; which one is read from the box's text.
        const auto name = songFilterBox.getText();

        for (size_t i = 0; i < songs.size(); ++i)
        {
            // With a store a song can be in several setlists, without one in a single setlist.
            const bool inList = store != nullptr ? songs[i].setlists.contains (name) : songs[i].setlist == name;

            if (inList && matches (songs[i]))
                visibleSongs.push_back ((int) i);
        }

        if (store != nullptr)
        {
            if (const auto* setlist = store->getSetlist (store->indexOfSetlist (name)))
            {
                // Gives the song's place in the setlist so that the rows follow the setlist's
                // order. If the setlist runs C, A and the library has A at 0 and C at 2, the rows
                // {0, 2} become {2, 0}. Songs not found get the largest int and go last, and the
                // stable sort keeps them in library order.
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

    // The list box has to learn the new number of rows before a row can be selected. If the filter
    // hides the selected song, no row is highlighted, but the song stays selected in the model.
    list.updateContent();
    list.deselectAllRows();

    const auto row = std::find (visibleSongs.begin(), visibleSongs.end(), model.getSelectedIndex());

    if (row != visibleSongs.end())
        list.selectRow ((int) (row - visibleSongs.begin()));

    list.repaint();
}

//==============================================================================
void PracticeComponent::SongList::selectSong (int index)
{
    const auto call = [] (const std::function<void()>& action)
    {
        if (action != nullptr)
            action();
    };

    // The order matters: changes are saved and playback stops while the old song is still
    // selected, and the playing state is reset once the new index is in place.
    if (model.getSelectedSong() != nullptr)
        call (actions.saveChanges);

    call (actions.stopPlaying);
    // An index outside the library becomes -1, which means that no song is selected.
    model.setSelectedIndex (juce::isPositiveAndBelow (index, (int) model.getSongs().size()) ? index : -1);
    call (actions.resetPlayingState);

    auto* song = model.getSelectedSong();
    // The id is remembered, not the index, because positions change when songs are moved or
    // deleted.
    model.getLibrary().selected = song != nullptr ? song->id : juce::String();
    model.showStatus ({});

    if (song != nullptr)
    {
        const auto recentBefore = model.getLibrary().recent;
        model.getLibrary().markRecent (*song);

        const bool startAdded = actions.ensureStartMarker != nullptr && actions.ensureStartMarker();

        if (model.getLibrary().recent != recentBefore || startAdded)
            model.markChanged();
    }

    call (actions.refreshEditor);
    // The filter box goes first, since the rows are chosen by its selected id and text.
    rebuildSongFilterBox();
    rebuildVisibleSongs();
    call (actions.songSelected);
    model.markChanged();
    call (actions.relayout);
}

void PracticeComponent::SongList::restoreSavedState()
{
    // Synchronising may change the songs, so it comes before the saved selection is turned into an
    // index.
    syncWithSetlists();
    model.setSongListCollapsed (model.getLibrary().listCollapsed);
    // A saved scale outside 0.85 to 1.5 is pulled to the nearer end: 3.0 becomes 1.5.
    model.setSidebarScale ((float) juce::jlimit (0.85, 1.5, model.getLibrary().sidebarScale));
    rebuildSongFilterBox();

    // The first song is the fallback when the saved id is empty or unknown; an empty library gives
    // -1.
    int index = model.getSongs().empty() ? -1 : 0;

    for (size_t i = 0; i < model.getSongs().size(); ++i)
        if (model.getSongs()[i].id == model.getLibrary().selected && model.getLibrary().selected.isNotEmpty())
            index = (int) i;

    selectSong (index);

    // This has to come after selectSong(), which clears the status line and would wipe the
    // message.
    if (model.getLibrary().readError.isNotEmpty())
        model.showStatus (model.getLibrary().readError);

    if (actions.updateSongListToggle != nullptr)
        actions.updateSongListToggle();
}

void PracticeComponent::SongList::syncWithSetlists()
{
    auto* store = model.getSetlistStore();

    if (store == nullptr)
        return;

    // The selection is carried over by id, because the index may point to another song after the
    // library has been synchronised. When nothing is selected yet, as at the start of
    // restoreSavedState(), the saved id is used.
    const auto* selected = model.getSelectedSong();
    const auto remembered = selected != nullptr ? selected->id : model.getLibrary().selected;
    model.getLibrary().syncWithSetlists (*store);

    // If the loop below finds no matching song, the selection stays empty.
    model.setSelectedIndex (-1);

    for (size_t i = 0; i < model.getSongs().size(); ++i)
        if (model.getSongs()[i].id == remembered || model.getSongs()[i].id == model.getLibrary().selected)
            model.setSelectedIndex ((int) i);

    rebuildSongFilterBox();
    rebuildVisibleSongs();

    if (actions.refreshEditor != nullptr)
        actions.refreshEditor();

    model.markChanged();

    if (actions.saveChanges != nullptr)
        actions.saveChanges();
}

void PracticeComponent::SongList::addNewSong()
{
    PracticeSong song;
    song.title = "New song";
    // The new song takes the setlist that is being shown; otherwise the active filter would hide
    // it straight away.
    song.setlist = filteredSetlist();

    model.getSongs().push_back (song);
    selectSong ((int) model.getSongs().size() - 1);

    // With a store, the filter looks at the song's membership in setlists, not at this name. The
    // song is therefore added to the store's setlist and synchronised back into the library.
    if (auto* store = model.getSetlistStore(); store != nullptr && song.setlist.isNotEmpty())
    {
        auto index = store->indexOfSetlist (song.setlist);

        // The box may name a setlist that the store does not have, so it is created. An index
        // still below zero means that this failed, and the song stays in the library alone.
        if (index < 0)
            index = store->addSetlist (song.setlist);

        if (index >= 0)
        {
            store->addSong (index, SongMenus::toSetlistSong (song));
            syncWithSetlists();
        }
    }

    if (actions.editSelectedSong != nullptr)
        actions.editSelectedSong (true);

    model.markChanged();
}

// Empty for "All Songs", "Recent Songs" and "Favorite Songs", which are not setlists.
juce::String PracticeComponent::SongList::filteredSetlist() const
{
    return songFilterBox.getSelectedId() >= firstSetlistId ? songFilterBox.getText() : juce::String();
}

bool PracticeComponent::SongList::showsFavourites() const
{
    return songFilterBox.getSelectedId() == favouriteSongsId;
}

// Moves the song past its neighbour in the visible rows, not in the library. With visibleSongs {0,
// 3, 5} and song 3 selected, a delta of 1 gives p = 1 and n = 5: songs 3 and 5 change places, the
// hidden song 4 stays, and the selection becomes 5.
void PracticeComponent::SongList::moveSelectedSong (int delta)
{
    const auto it = std::find (visibleSongs.begin(), visibleSongs.end(), model.getSelectedIndex());

    if (it == visibleSongs.end())
        return;

    const auto p = (int) (it - visibleSongs.begin());

    // At the first or last row there is no neighbour on that side, so nothing moves.
    if (! juce::isPositiveAndBelow (p + delta, (int) visibleSongs.size()))
        return;

    const auto n = visibleSongs[(size_t) (p + delta)];
    auto& moved = model.getSongs()[(size_t) model.getSelectedIndex()];
    auto& other = model.getSongs()[(size_t) n];

    // Under a setlist filter the rows are sorted by the store's order, so swapping in the library
    // alone would not be seen. The setlist's entries are swapped as well.
    if (auto* store = model.getSetlistStore(); store != nullptr && songFilterBox.getSelectedId() >= firstSetlistId)
    {
        const auto index = store->indexOfSetlist (songFilterBox.getText());

        if (const auto* setlist = store->getSetlist (index))
        {
            // The store's setlist is const here, so a copy is changed and handed back whole.
            auto entries = setlist->songs;
            int a = -1, b = -1;

            for (int i = 0; i < entries.size(); ++i)
            {
                // Takes the first entry with each id, as the sort in rebuildVisibleSongs() does,
                // so both agree when a song is listed twice.
                if (a < 0 && entries[i].id == moved.id)   a = i;
                if (b < 0 && entries[i].id == other.id)   b = i;
            }

            if (a >= 0 && b >= 0)
            {
                entries.swap (a, b);
                store->setSongs (index, entries);
            }
        }
    }

    // From here on moved and other each refer to the other song, because the swap exchanges the
    // contents of the two places. Their ids are read before this point.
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

    // A title made up of blanks would leave empty quotes in the question.
    const auto name = song->title.trim().isNotEmpty() ? song->title : juce::String ("this song");
    // The answer comes later, so the dialog keeps the id and a weak reference. If the list has
    // gone by then, nothing happens.
    juce::WeakReference<SongList> weakThis (this);

    showConfirmation (juce::MessageBoxIconType::NoIcon, "Delete Song",
                      "Delete \"" + name + "\" and its saved practice setup? Linked audio and PDFs are kept.", &view,
                      [weakThis, songId] (int result)
                      {
                          if (result == 1 && weakThis != nullptr)
                              weakThis->deleteSong (songId);
                      });
}

void PracticeComponent::SongList::deleteSong (const juce::String& songId)
{
    auto& songs = model.getSongs();
    // The song may have disappeared while the question was open; an unknown id changes nothing.
    const auto it = std::find_if (songs.begin(), songs.end(), [&songId] (const PracticeSong& s) { return s.id == songId; });

    if (it == songs.end())
        return;

    if (actions.stopPlaying != nullptr)
        actions.stopPlaying();

    // The store's setlists have entries of their own, so the song is taken out of each one that
    // contains it. The index is looked up by name each time.
    if (auto* store = model.getSetlistStore())
        for (const auto& name : store->getSetlistsContaining (songId))
            store->removeSong (store->indexOfSetlist (name), songId);

    // The selection is by index: let go of it before the list shifts.
    model.setSelectedIndex (-1);
    // Uses the iterator found at the top, so nothing in between may add or remove songs.
    songs.erase (it);
    model.getLibrary().recent.removeString (songId);
    // Nothing is selected at this point, so selectSong() skips its save step and goes on to clear
    // the saved selection and rebuild the rows.
    selectSong (-1);
    model.markChanged();
}

//==============================================================================
void PracticeComponent::SongList::paintRow (int row, juce::Graphics& g, int width, int height, bool selected) const
{
    // A ListBox may ask for a row that has no item, for instance while its content is changing.
    if (! juce::isPositiveAndBelow (row, (int) visibleSongs.size()))
        return;

    const auto& song = model.getSongs()[(size_t) visibleSongs[(size_t) row]];
    g.setColour (selected ? Palette::accent.withAlpha (0.18f) : Palette::panel);
    g.fillRoundedRectangle (3.0f, 2.0f, (float) width - 6.0f, (float) height - 4.0f, 6.0f);

    // The badges are placed from right to left and the title gets the rest. At a width of 300, x
    // starts at 256; with audio and a lesson link it goes to 240 and then 224, so the title is 224
    // - 12 = 212 wide.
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
    // At a width of 300 the artist runs from 12 to 190, which leaves 6 pixels before the stars at
    // 196.
    g.drawText (song.artist, juce::Rectangle<float> (12.0f, 24.0f, (float) width - 122.0f, 14.0f),
                juce::Justification::centredLeft, true);

    StarRating::drawStars (g, { (float) width - 104.0f, 24.0f, 64.0f, 14.0f }, song.rating);
}

int PracticeComponent::SongList::songAtRow (int row) const
{
    return juce::isPositiveAndBelow (row, (int) visibleSongs.size()) ? visibleSongs[(size_t) row] : -1;
}

// Joins title and artist with a comma, as in "Sky Blue, Ann Lee", and leaves the comma out when
// there is no artist.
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

//==============================================================================
void PracticeComponent::SongList::editSong()
{
    if (actions.editSelectedSong != nullptr)
        actions.editSelectedSong (false);
}

void PracticeComponent::SongList::showSongMenu (const juce::String& songId, juce::Component& target)
{
    if (actions.showSongMenu != nullptr)
        actions.showSongMenu (songId, target);
}

void PracticeComponent::SongList::setSelectedRating (int rating)
{
    if (auto* song = model.getSelectedSong())
    {
        song->rating = rating;

        if (actions.showRating != nullptr)
            actions.showRating (rating);

        model.markChanged();
    }
}

void PracticeComponent::SongList::hideJournal()
{
    if (model.isJournalVisible() && actions.hideJournal != nullptr)
        actions.hideJournal();
}

//==============================================================================
int PracticeComponent::SongList::getNumRows()   { return getNumVisible(); }

void PracticeComponent::SongList::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    paintRow (row, g, width, height, selected);
}

juce::String PracticeComponent::SongList::getNameForRow (int row)   { return nameForRow (row); }

void PracticeComponent::SongList::selectedRowsChanged (int row)
{
    // A deselected list reports row -1, which is ignored here, so the model keeps its song.
    if (model.isFillingControls() || ! juce::isPositiveAndBelow (row, getNumVisible()))
        return;

    hideJournal();
    selectSong (songAtRow (row));
}

// The list box passes in a component it made earlier, or null, and owns what is returned. One of
// another type has to be deleted here before it is replaced. A reused row may now stand for
// another song, so it is refreshed either way.
juce::Component* PracticeComponent::SongList::refreshComponentForRow (int row, bool selected, juce::Component* existing)
{
    auto* songRow = dynamic_cast<SongRow*> (existing);

    if (songRow == nullptr)
    {
        delete existing;
        songRow = new SongRow (model, *this);
    }

    songRow->refresh (row, selected);
    return songRow;
}

void PracticeComponent::SongList::deleteKeyPressed (int)
{
    if (actions.deletePressed != nullptr)
        actions.deletePressed();
}
