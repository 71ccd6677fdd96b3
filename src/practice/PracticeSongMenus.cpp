/*
 * Shows the menus and dialogs that act on a practice song and carries out what is picked:
 * favourites, setlist membership, routines and deletion, plus adding songs from a setlist entry, a
 * catalog entry or a jam recording. Menus and dialogs answer later, so their callbacks hold a weak
 * reference and a song id instead of pointers, and look the song up again before changing it. The
 * setlist choosers and the name dialog all end in addSongToSetlist, which changes the store and
 * then has the song list sync with it. A catalog song that the library lacks waits in
 * pendingCatalogSong between addCatalogSongToSetlist and that call.
 */
#include "practice/PracticeSongMenus.h"
#include "practice/PracticeSongList.h"
#include "ui/DialogFieldFocus.h"
#include "ui/DialogHelpers.h"

namespace
{
    // An id from firstMoveFromId, firstRemoveFromId or firstRoutineId upwards is that base plus an
    // index, and handleSongMenuResult subtracts the base again, so builder and handler must keep
    // using the same constants.
    constexpr int favouriteId = 4, addToSetlistId = 1, moveId = 2, deleteId = 3, firstMoveFromId = 10,
                  firstRemoveFromId = 100, newRoutineId = 7000, firstRoutineId = 7001;
}

PracticeComponent::SongMenus::SongMenus (juce::Component& v, PracticeViewModel& m, SongList& l, PracticeJournal& j,
                                         JournalTimerPanel& t, Actions a)
    : view (v), model (m), songs (l), journal (j), timerPanel (t), actions (std::move (a))
{
}

// The values are passed by position: the artist lands in the entry's band and the title in its
// name, the fields openSetlistSong reads back.
SetlistManager::Song PracticeComponent::SongMenus::toSetlistSong (const PracticeSong& song)
{
    return { song.artist, song.title, song.preset, song.id, song.tuning, song.catalogId };
}

// Each part is preceded by its length, so different splits of the same text give different keys:
// "Gig", "Intro" and an empty band become "3:Gig5:Intro0:". openSetlistSong compares this text
// with the sourceEntry of songs, so a changed format would no longer match keys already set.
juce::String PracticeComponent::SongMenus::setlistSourceKey (const juce::String& setlist, const juce::String& title,
                                                            const juce::String& band)
{
    juce::String key;

    for (const auto* part : { &setlist, &title, &band })
        key << part->length() << ":" << *part;

    return key;
}

// The setlist a move takes the song out of. The setlist the filter shows wins; otherwise the
// answer is clear only when exactly one setlist holds the song. With none or several the result is
// empty, and the context menu then leaves out the move or asks which one.
juce::String PracticeComponent::SongMenus::sourceSetlistFor (const juce::String& songId) const
{
    if (const auto filtered = songs.filteredSetlist(); filtered.isNotEmpty())
        return filtered;

    auto* store = model.getSetlistStore();

    if (store == nullptr)
        return {};

    const auto holding = store->getSetlistsContaining (songId);
    return holding.size() == 1 ? holding[0] : juce::String();
}

//==============================================================================
void PracticeComponent::SongMenus::showSongContextMenu (const juce::String& songId, juce::Component& target)
{
    if (model.getLibrary().findSong (songId) == nullptr)
        return;

    const auto source = sourceSetlistFor (songId);
    auto* store = model.getSetlistStore();
    // Captured with the callback because the move and remove ids are indexes into this list; the
    // result must be read against the names the menu showed, even if the store changes while it is
    // open. buildSongContextMenu fetches the same list in the same call, so the order agrees.
    const auto holding = store != nullptr ? store->getSetlistsContaining (songId) : juce::StringArray();

    juce::WeakReference<SongMenus> weakThis (this);
    buildSongContextMenu (songId).showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&target),
                                                 [weakThis, songId, source, holding] (int result)
    {
        if (weakThis != nullptr)
            weakThis->handleSongMenuResult (result, songId, source, holding);
    });
}

// Kept apart from showing the menu, so it changes nothing and only describes the current state. An
// unknown song gives an empty menu.
juce::PopupMenu PracticeComponent::SongMenus::buildSongContextMenu (const juce::String& songId) const
{
    juce::PopupMenu menu;
    const auto* song = model.getLibrary().findSong (songId);

    if (song == nullptr)
        return menu;

    auto* store = model.getSetlistStore();
    const auto source = sourceSetlistFor (songId);
    const auto holding = store != nullptr ? store->getSetlistsContaining (songId) : juce::StringArray();

    menu.addItem (favouriteId, song->favorite ? "Remove from favorites" : "Add to favorites");

    if (store != nullptr)
    {
        menu.addSeparator();
        menu.addItem (addToSetlistId, "Add to another setlist...");

        // A known source needs a single item. Without one, a song in "A" and "B" gets a submenu
        // with id 10 for "From A..." and 11 for "From B...". A song in no setlist gets no move
        // entry unless the filter supplies a source.
        if (source.isNotEmpty())
        {
            menu.addItem (moveId, "Move to setlist...");
        }
        else if (holding.size() > 1)
        {
            juce::PopupMenu moveMenu;

            for (int i = 0; i < holding.size(); ++i)
                moveMenu.addItem (firstMoveFromId + i, "From " + holding[i] + "...");

            menu.addSubMenu ("Move to setlist", moveMenu);
        }

        juce::PopupMenu removeMenu;

        for (int i = 0; i < holding.size(); ++i)
            removeMenu.addItem (firstRemoveFromId + i, holding[i]);

        menu.addSubMenu ("Remove from setlist", removeMenu, ! holding.isEmpty());
        menu.addSeparator();
    }

    // Results above 5000, apart from the routine ids, are handed back to handleWebLoopMenuResult,
    // so items added here need ids in that range to be routed there.
    if (actions.addWebLoopMenu != nullptr)
        actions.addWebLoopMenu (menu, songId);

    juce::PopupMenu routines;
    const auto& journalRoutines = journal.routines;

    // A routine with 50 steps stays visible but can't be picked. New routines stop at 50 as well,
    // which keeps the ids within 7001 to 7050, the span handleSongMenuResult accepts.
    for (size_t i = 0; i < journalRoutines.size(); ++i)
        routines.addItem (firstRoutineId + (int) i, journalRoutines[i].name, journalRoutines[i].steps.size() < 50);

    if (! journalRoutines.empty())
        routines.addSeparator();

    routines.addItem (newRoutineId, "New routine...", journalRoutines.size() < 50);
    menu.addSubMenu ("Add to routine", routines);
    menu.addSeparator();
    menu.addItem (deleteId, "Delete song...");
    return menu;
}

void PracticeComponent::SongMenus::handleSongMenuResult (int result, const juce::String& songId, const juce::String& source,
                                                         const juce::StringArray& holding)
{
    // Zero means the menu was dismissed. The song is looked up again because it may have been
    // deleted while the menu was open.
    if (result <= 0 || model.getLibrary().findSong (songId) == nullptr)
        return;

    // The routine items come first: their ids lie inside the web-loop range,
    // which lists only as many saved loops as fit below them.
    const bool routineItem = result >= newRoutineId && result < firstRoutineId + 50;

    // For example, 6000 goes to the web loop action, while 7003 is kept back and becomes routine
    // index 2 below.
    if (! routineItem && result > 5000)
    {
        if (actions.handleWebLoopMenuResult != nullptr)
            actions.handleWebLoopMenuResult (result, songId);

        return;
    }

    if (result == favouriteId)
    {
        toggleFavourite (songId);
    }
    else if (result == deleteId)
    {
        songs.confirmDeleteSong (songId);
    }
    else if (result == newRoutineId)
    {
        addSongToRoutine (songId, {});
    }
    else if (result >= firstRoutineId && result < firstRoutineId + 50)
    {
        const auto index = (size_t) (result - firstRoutineId);

        // The list of routines may have become shorter while the menu was open, so the index is
        // checked against its current size.
        if (index < journal.routines.size())
            addSongToRoutine (songId, journal.routines[index].id);
    }
    else if (auto* store = model.getSetlistStore())
    {
        // The second menu opens at the list box, because the component the first one was attached
        // to isn't passed to this method.
        auto& target = *static_cast<juce::Component*> (&songs.listBox());

        if (result == addToSetlistId)
            showSetlistChooser (songId, false, source, target);
        else if (result == moveId)
            showSetlistChooser (songId, true, source, target);
        else if (result >= firstMoveFromId && result < firstMoveFromId + holding.size())
            showSetlistChooser (songId, true, holding[result - firstMoveFromId], target);
        else if (result >= firstRemoveFromId && result < firstRemoveFromId + holding.size())
        {
            store->removeSong (store->indexOfSetlist (holding[result - firstRemoveFromId]), songId);
            songs.syncWithSetlists();
        }
    }
}

// The song must be in the library, as the pointer is used without a check; handleSongMenuResult
// makes sure of that just before the call.
void PracticeComponent::SongMenus::toggleFavourite (const juce::String& songId)
{
    auto* song = model.getLibrary().findSong (songId);
    song->favorite = ! song->favorite;
    model.markChanged();

    // Under the favourites filter the change decides whether the song has a row at all, so the
    // rows are rebuilt. Under other filters the same rows remain and only need painting again.
    if (songs.showsFavourites())
        songs.rebuildVisibleSongs();
    else
        songs.listBox().repaint();
}

//==============================================================================
void PracticeComponent::SongMenus::showSetlistChooser (const juce::String& songId, bool move, const juce::String& source,
                                                       juce::Component& target)
{
    if (model.getSetlistStore() == nullptr)
        return;

    // The id after the last setlist means "New Setlist...", so the callback needs the count from
    // when the menu was built: with three setlists, 1 to 3 name a setlist and 4 opens the dialog.
    const auto count = model.getSetlistStore()->getNumSetlists();
    // Left empty for a plain add, which tells addSongToSetlist to remove the song from nowhere.
    const auto from = move ? source : juce::String();
    juce::WeakReference<SongMenus> weakThis (this);
    buildSetlistChooser (songId, move, source).showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&target),
                                                              [weakThis, songId, from, count] (int result)
    {
        if (weakThis == nullptr || result <= 0 || weakThis->model.getSetlistStore() == nullptr)
            return;

        if (result == count + 1)
            weakThis->showNewSetlistDialog (songId, from);
        else
            weakThis->addSongToSetlist (songId, weakThis->model.getSetlistStore()->getSetlistName (result - 1), from);
    });
}

juce::PopupMenu PracticeComponent::SongMenus::buildSetlistChooser (const juce::String& songId, bool move,
                                                                   const juce::String& source) const
{
    juce::PopupMenu menu;
    auto* store = model.getSetlistStore();

    if (store == nullptr)
        return menu;

    const auto holding = store->getSetlistsContaining (songId);
    const auto count = store->getNumSetlists();

    for (int i = 0; i < count; ++i)
    {
        const auto name = store->getSetlistName (i);
        // A move rules out only the setlist it starts from, so another one that already holds the
        // song is ticked but can still be picked. An add rules out every setlist that holds the
        // song.
        const bool enabled = move ? name != source : ! holding.contains (name);
        menu.addItem (i + 1, name, enabled, holding.contains (name));
    }

    menu.addSeparator();
    menu.addItem (count + 1, "New Setlist...");
    return menu;
}

void PracticeComponent::SongMenus::showNewSetlistDialog (const juce::String& songId, const juce::String& source)
{
    auto* dialog = new juce::AlertWindow ("New Setlist", {}, juce::MessageBoxIconType::NoIcon, &view);
    dialog->addTextEditor ("name", {}, "SETLIST NAME");
    dialog->addButton ("Create", 1, juce::KeyPress (juce::KeyPress::returnKey));
    dialog->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    layoutDialogFields (*dialog, 320);

    juce::WeakReference<SongMenus> weakThis (this);
    // The final true makes the dialog delete itself once dismissed. JUCE runs the callback before
    // that, so the name can still be read from it there.
    dialog->enterModalState (true, juce::ModalCallbackFunction::create ([weakThis, dialog, songId, source] (int result)
    {
        if (result == 1 && weakThis != nullptr)
            weakThis->addSongToSetlist (songId, dialog->getTextEditorContents ("name"), source);
    }), true);
    // Comes after enterModalState, which takes the keyboard focus for the dialog itself.
    focusFirstDialogField (*dialog);
}

// Adds the song to the named setlist, creating the setlist if it doesn't exist, and with a source
// turns the add into a move. A blank name, an unknown song or a setlist that can't be created ends
// the call without a message.
void PracticeComponent::SongMenus::addSongToSetlist (const juce::String& songId, const juce::String& givenName,
                                                     const juce::String& source)
{
    auto* store = model.getSetlistStore();
    const auto name = givenName.trim();

    if (store == nullptr || name.isEmpty())
        return;

    auto* song = model.getLibrary().findSong (songId);

    // A catalog song enters the library only here, once a setlist has been chosen, so closing the
    // chooser adds nothing. The id comparison keeps a song left waiting by an earlier, cancelled
    // choice from being added in place of another one.
    if (song == nullptr && pendingCatalogSong.has_value() && pendingCatalogSong->id == songId)
    {
        if ((int) model.getSongs().size() >= PracticeLibrary::maxSongs)
            return;

        model.getSongs().push_back (*pendingCatalogSong);
        pendingCatalogSong.reset();
        song = &model.getSongs().back();
    }

    if (song == nullptr)
        return;

    auto index = store->indexOfSetlist (name);

    if (index < 0)
        index = store->addSetlist (name);

    if (index < 0)
        return;

    const auto entry = toSetlistSong (*song);
    store->addSong (index, entry);

    // The removal follows the add, so the early returns above leave the song in its source.
    // Without the name comparison, moving a song from "Gig" to a typed "Gig" would take it out of
    // the setlist it should stay in.
    if (source.isNotEmpty() && source != name)
        store->removeSong (store->indexOfSetlist (source), songId);

    songs.syncWithSetlists();
    model.showStatus ("Added to " + name);

    if (model.isExplorerVisible() && actions.showExplorerStatus != nullptr)
        actions.showExplorerStatus ("Added to " + name);
}

// With a setlist store the menu toggles the selected song's membership. Without one it lists the
// songs of the setlists the view supplies, and picking one opens it for practice.
void PracticeComponent::SongMenus::showSetlistMenu()
{
    if (model.getSetlistStore() != nullptr)
    {
        showSetlistMembershipMenu();
        return;
    }

    const auto setlists = actions.getSetlists != nullptr ? actions.getSetlists() : std::vector<SetlistManager::Setlist>();
    juce::PopupMenu menu;
    // One flat list for all submenus, so an id is a position in it plus one. With two songs in the
    // first setlist and three in the second, the ids are 1 to 2 and 3 to 5, and result 4 picks
    // items[3], the second setlist's second song.
    std::vector<std::pair<juce::String, SetlistManager::Song>> items;

    for (const auto& setlist : setlists)
    {
        juce::PopupMenu sub;

        for (const auto& entry : setlist.songs)
        {
            auto label = SetlistManager::getSongDisplayName (entry);

            if (label.isEmpty())
                label = entry.preset.isNotEmpty() ? entry.preset : juce::String ("Untitled song");

            items.emplace_back (setlist.name, entry);
            sub.addItem ((int) items.size(), label);
        }

        if (setlist.songs.isEmpty())
            sub.addItem (-1, "No songs in this setlist", false);

        menu.addSubMenu (setlist.name, sub);
    }

    if (setlists.empty())
        menu.addItem (-1, "No setlists yet", false);

    juce::WeakReference<SongMenus> weakThis (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (setlistMenuTarget()), [weakThis, items] (int result)
    {
        // isPositiveAndNotGreaterThan also accepts 0, the result of a dismissed menu, which would
        // index before the first item; hence the extra test.
        if (weakThis != nullptr && juce::isPositiveAndNotGreaterThan (result, (int) items.size()) && result > 0)
            weakThis->openSetlistSong (items[(size_t) result - 1].first, items[(size_t) result - 1].second);
    });
}

juce::Component* PracticeComponent::SongMenus::setlistMenuTarget() const
{
    // With a null target the JUCE menu options keep their default position, at the mouse.
    return actions.setlistMenuTarget != nullptr ? actions.setlistMenuTarget() : nullptr;
}

// Expects a setlist store, which showSetlistMenu has checked. A tick marks each setlist that holds
// the selected song, and picking an entry reverses that.
void PracticeComponent::SongMenus::showSetlistMembershipMenu()
{
    auto* store = model.getSetlistStore();
    const auto* song = model.getSelectedSong();

    if (song == nullptr)
        return;

    const auto holding = store->getSetlistsContaining (song->id);
    const auto count = store->getNumSetlists();
    juce::PopupMenu menu;
    menu.addSectionHeader ("SETLISTS");

    for (int i = 0; i < count; ++i)
        menu.addItem (i + 1, store->getSetlistName (i), true, holding.contains (store->getSetlistName (i)));

    if (count == 0)
        menu.addItem (-1, "No setlists yet", false);

    menu.addSeparator();
    menu.addItem (count + 1, "New Setlist...");

    // The id is copied because the song pointer may no longer be valid when the menu answers, and
    // the selection may have changed by then.
    const auto songId = song->id;
    juce::WeakReference<SongMenus> weakThis (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (setlistMenuTarget()),
                        [weakThis, songId, count] (int result)
    {
        auto* menus = weakThis.get();

        if (menus == nullptr || result <= 0)
            return;

        auto& viewModel = menus->model;
        auto* setlists = viewModel.getSetlistStore();

        if (setlists == nullptr || viewModel.getLibrary().findSong (songId) == nullptr)
            return;

        if (result == count + 1)
        {
            menus->showNewSetlistDialog (songId, {});
            return;
        }

        const auto name = setlists->getSetlistName (result - 1);

        // Membership is read again from the store instead of from the ticks shown, so the toggle
        // acts on the state at the time of the pick.
        if (setlists->getSetlistsContaining (songId).contains (name))
        {
            setlists->removeSong (result - 1, songId);
            menus->songs.syncWithSetlists();
            viewModel.showStatus ("Removed from " + name);
        }
        else
        {
            menus->addSongToSetlist (songId, name, {});
        }
    });
}

//==============================================================================
void PracticeComponent::SongMenus::openSetlistSong (const juce::String& setlistName, const SetlistManager::Song& entry)
{
    auto title = entry.name;

    if (title.isEmpty())
        title = entry.preset.isNotEmpty() ? entry.preset : juce::String ("Untitled song");

    const auto key = setlistSourceKey (setlistName, title, entry.band);
    // Hides the SongList member of the same name: in this method songs means the library's songs.
    auto& songs = model.getSongs();
    int index = -1;

    if (entry.id.isNotEmpty())
        for (size_t i = 0; i < songs.size(); ++i)
            if (songs[i].id == entry.id)
                index = (int) i;

    if (index < 0)
    {
        for (size_t i = 0; i < songs.size() && index < 0; ++i)
        {
            const auto& s = songs[i];

            // The field comparison applies only to songs without a source key, so a song already
            // tied to one entry isn't taken over by another that looks the same.
            if (s.sourceEntry == key
                 || (s.sourceEntry.isEmpty() && s.setlist == setlistName && s.title == title && s.artist == entry.band
                     && s.preset == entry.preset))
                index = (int) i;
        }

        if (index < 0)
        {
            if ((int) songs.size() >= PracticeLibrary::maxSongs)
                return;

            PracticeSong fresh;
            fresh.title = title;
            fresh.artist = entry.band;
            fresh.preset = entry.preset;
            fresh.setlist = setlistName;

            // Taking over the entry's id lets the next opening match by id; otherwise the song
            // keeps the id it was constructed with.
            if (entry.id.isNotEmpty())
                fresh.id = entry.id;

            songs.push_back (fresh);
            index = (int) songs.size() - 1;
        }

        // Ties the song to the entry, so a later opening finds it by key even if its title or
        // artist has since been edited in the library.
        songs[(size_t) index].sourceEntry = key;
    }

    model.showAmongAllSongs (index);

    if (actions.dropPendingPreset != nullptr)
        actions.dropPendingPreset();

    model.markChanged();
}

// Looks for the catalog entry among the library songs, then offers the setlists. The same catalog
// id is enough; otherwise title and artist must agree, ignoring case, and the tuning must be equal
// or unset in the library song.
void PracticeComponent::SongMenus::addCatalogSongToSetlist (const LearningSong& entry)
{
    const PracticeSong* found = nullptr;

    for (const auto& song : model.getSongs())
    {
        if ((entry.id.isNotEmpty() && song.catalogId == entry.id)
             || (song.title.equalsIgnoreCase (entry.title) && song.artist.equalsIgnoreCase (entry.artist)
                 && (song.tuning.isEmpty() || song.tuning == entry.tuning)))
        {
            found = &song;
            break;
        }
    }

    juce::String songId;

    if (found == nullptr)
    {
        PracticeSong prepared;
        prepared.title = entry.title;
        prepared.artist = entry.artist;
        prepared.tuning = entry.tuning;
        prepared.catalogId = entry.id;
        // Held outside the library until addSongToSetlist claims it by this id. A later catalog
        // song that isn't in the library replaces it.
        pendingCatalogSong = prepared;
        songId = prepared.id;
    }
    else
    {
        songId = found->id;
        model.markChanged();

        if (actions.saveChanges != nullptr)
            actions.saveChanges();
    }

    if (auto* target = actions.explorerTarget != nullptr ? actions.explorerTarget() : nullptr)
        showSetlistChooser (songId, false, {}, *target);
}

// Returns the new song's id, or an empty string when the file doesn't exist or the library is
// full.
juce::String PracticeComponent::SongMenus::addSongFromJam (const juce::File& file, const juce::String& title,
                                                          const juce::String& presetName)
{
    if (! file.existsAsFile() || (int) model.getSongs().size() >= PracticeLibrary::maxSongs)
        return {};

    PracticeSong song;
    // A title of blanks counts as none: for "riff01.wav" the song is then called "riff01".
    song.title = title.trim().isNotEmpty() ? title.trim() : file.getFileNameWithoutExtension();
    song.artist = "Jam";
    song.audio = file.getFullPathName();
    song.preset = presetName;
    model.getSongs().push_back (song);

    model.markChanged();

    if (actions.saveChanges != nullptr)
        actions.saveChanges();

    songs.rebuildVisibleSongs();
    model.showStatus ("Added from Jam: " + song.title);
    return song.id;
}

// With a routine id the song is added at once. With an empty one a dialog asks for a name, and its
// callback creates the routine and calls this method again with the new id, so the second call
// takes the direct path.
void PracticeComponent::SongMenus::addSongToRoutine (const juce::String& songId, const juce::String& routineId)
{
    const auto* song = model.getLibrary().findSong (songId);

    if (song == nullptr)
        return;

    if (routineId.isNotEmpty())
    {
        const auto* routine = journal.findRoutine (routineId);

        if (routine != nullptr && timerPanel.addSongToRoutine (routineId, *song))
        {
            // The routine is looked up again rather than read through the earlier pointer, which
            // need not stay valid once the panel has changed the routine.
            model.showStatus ("Added to the routine " + journal.findRoutine (routineId)->name + " (Journal)");

            if (actions.saveChanges != nullptr)
                actions.saveChanges();
        }

        return;
    }

    auto* dialog = new juce::AlertWindow ("New routine", "The song is its first exercise.", juce::MessageBoxIconType::NoIcon, &view);
    dialog->addTextEditor ("name", {}, "Routine");
    dialog->getTextEditor ("name")->setInputRestrictions (120);
    dialog->addButton ("Add", 1, juce::KeyPress (juce::KeyPress::returnKey));
    dialog->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    juce::WeakReference<SongMenus> weakThis (this);
    dialog->enterModalState (true, juce::ModalCallbackFunction::create ([weakThis, dialog, songId] (int result)
    {
        if (result != 1 || weakThis == nullptr)
            return;

        const auto id = weakThis->timerPanel.createRoutine (dialog->getTextEditorContents ("name"));

        // An empty id means no routine was created. Passing it on would open the name dialog
        // again.
        if (id.isNotEmpty())
            weakThis->addSongToRoutine (songId, id);
    }), true);
    focusFirstDialogField (*dialog);
}
