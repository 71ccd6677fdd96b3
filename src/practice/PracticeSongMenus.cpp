#include "practice/PracticeSongMenus.h"
#include "practice/PracticeLinkedPreset.h"
#include "practice/PracticeSections.h"
#include "practice/PracticeSongList.h"
#include "practice/PracticeTransport.h"
#include "practice/PracticeWebLoops.h"
#include "sources/PracticePlayer.h"
#include "ui/DialogHelpers.h"

namespace
{
    constexpr int favouriteId = 4, addToSetlistId = 1, moveId = 2, deleteId = 3, firstMoveFromId = 10,
                  firstRemoveFromId = 100, newRoutineId = 7000, firstRoutineId = 7001;
}

PracticeComponent::SongMenus::SongMenus (PracticeComponent& o, PracticeViewModel& m) : owner (o), model (m) {}

SetlistManager::Song PracticeComponent::SongMenus::toSetlistSong (const PracticeSong& song)
{
    return { song.artist, song.title, song.preset, song.id, song.tuning, song.catalogId };
}

juce::String PracticeComponent::SongMenus::setlistSourceKey (const juce::String& setlist, const juce::String& title,
                                                            const juce::String& band)
{
    juce::String key;

    for (const auto* part : { &setlist, &title, &band })
        key << part->length() << ":" << *part;

    return key;
}

juce::String PracticeComponent::SongMenus::sourceSetlistFor (const juce::String& songId) const
{
    if (owner.songFilterBox.getSelectedId() >= SongList::firstSetlistId)
        return owner.songFilterBox.getText();

    if (owner.setlistManager == nullptr)
        return {};

    const auto holding = owner.setlistManager->getSetlistsContaining (songId);
    return holding.size() == 1 ? holding[0] : juce::String();
}

//==============================================================================
void PracticeComponent::SongMenus::showSongContextMenu (const juce::String& songId, juce::Component& target)
{
    if (model.getLibrary().findSong (songId) == nullptr)
        return;

    const auto source = sourceSetlistFor (songId);
    const auto holding = owner.setlistManager != nullptr ? owner.setlistManager->getSetlistsContaining (songId) : juce::StringArray();

    juce::WeakReference<PracticeComponent> weakOwner (&owner);
    buildSongContextMenu (songId).showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&target),
                                                 [weakOwner, songId, source, holding] (int result)
    {
        if (weakOwner != nullptr)
            weakOwner->songMenus->handleSongMenuResult (result, songId, source, holding);
    });
}

juce::PopupMenu PracticeComponent::SongMenus::buildSongContextMenu (const juce::String& songId) const
{
    juce::PopupMenu menu;
    const auto* song = model.getLibrary().findSong (songId);

    if (song == nullptr)
        return menu;

    auto* store = owner.setlistManager;
    const auto source = sourceSetlistFor (songId);
    const auto holding = store != nullptr ? store->getSetlistsContaining (songId) : juce::StringArray();

    menu.addItem (favouriteId, song->favorite ? "Remove from favorites" : "Add to favorites");

    if (store != nullptr)
    {
        menu.addSeparator();
        menu.addItem (addToSetlistId, "Add to another setlist...");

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

    owner.webLoops->addMenu (menu, songId);

    juce::PopupMenu routines;
    const auto& journalRoutines = owner.journal.routines;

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
    if (result <= 0 || model.getLibrary().findSong (songId) == nullptr)
        return;

    // The routine items come first: their ids lie inside the web-loop range,
    // which lists only as many saved loops as fit below them.
    const bool routineItem = result >= newRoutineId && result < firstRoutineId + 50;

    if (! routineItem && result > 5000)
    {
        owner.handleWebLoopMenuResult (result, songId);
        return;
    }

    if (result == favouriteId)
    {
        toggleFavourite (songId);
    }
    else if (result == deleteId)
    {
        owner.songs->confirmDeleteSong (songId);
    }
    else if (result == newRoutineId)
    {
        addSongToRoutine (songId, {});
    }
    else if (result >= firstRoutineId && result < firstRoutineId + 50)
    {
        const auto index = (size_t) (result - firstRoutineId);

        if (index < owner.journal.routines.size())
            addSongToRoutine (songId, owner.journal.routines[index].id);
    }
    else if (auto* store = owner.setlistManager)
    {
        auto& target = *static_cast<juce::Component*> (&owner.songList);

        if (result == addToSetlistId)
            showSetlistChooser (songId, false, source, target);
        else if (result == moveId)
            showSetlistChooser (songId, true, source, target);
        else if (result >= firstMoveFromId && result < firstMoveFromId + holding.size())
            showSetlistChooser (songId, true, holding[result - firstMoveFromId], target);
        else if (result >= firstRemoveFromId && result < firstRemoveFromId + holding.size())
        {
            store->removeSong (store->indexOfSetlist (holding[result - firstRemoveFromId]), songId);
            owner.syncWithSetlists();
        }
    }
}

void PracticeComponent::SongMenus::toggleFavourite (const juce::String& songId)
{
    auto* song = model.getLibrary().findSong (songId);
    song->favorite = ! song->favorite;
    model.markChanged();

    if (owner.songFilterBox.getSelectedId() == SongList::favouriteSongsId)
        owner.songs->rebuildVisibleSongs();
    else
        owner.songList.repaint();
}

//==============================================================================
void PracticeComponent::SongMenus::showSetlistChooser (const juce::String& songId, bool move, const juce::String& source,
                                                       juce::Component& target)
{
    if (owner.setlistManager == nullptr)
        return;

    const auto count = owner.setlistManager->getNumSetlists();
    const auto from = move ? source : juce::String();
    juce::WeakReference<PracticeComponent> weakOwner (&owner);
    buildSetlistChooser (songId, move, source).showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&target),
                                                              [weakOwner, songId, from, count] (int result)
    {
        if (weakOwner == nullptr || result <= 0 || weakOwner->setlistManager == nullptr)
            return;

        if (result == count + 1)
            weakOwner->songMenus->showNewSetlistDialog (songId, from);
        else
            weakOwner->songMenus->addSongToSetlist (songId, weakOwner->setlistManager->getSetlistName (result - 1), from);
    });
}

juce::PopupMenu PracticeComponent::SongMenus::buildSetlistChooser (const juce::String& songId, bool move,
                                                                   const juce::String& source) const
{
    juce::PopupMenu menu;
    auto* store = owner.setlistManager;

    if (store == nullptr)
        return menu;

    const auto holding = store->getSetlistsContaining (songId);
    const auto count = store->getNumSetlists();

    for (int i = 0; i < count; ++i)
    {
        const auto name = store->getSetlistName (i);
        const bool enabled = move ? name != source : ! holding.contains (name);
        menu.addItem (i + 1, name, enabled, holding.contains (name));
    }

    menu.addSeparator();
    menu.addItem (count + 1, "New Setlist...");
    return menu;
}

void PracticeComponent::SongMenus::showNewSetlistDialog (const juce::String& songId, const juce::String& source)
{
    auto* dialog = new juce::AlertWindow ("New Setlist", {}, juce::MessageBoxIconType::NoIcon, &owner);
    dialog->addTextEditor ("name", {}, "SETLIST NAME");
    dialog->addButton ("Create", 1, juce::KeyPress (juce::KeyPress::returnKey));
    dialog->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    layoutDialogFields (*dialog, 320);

    juce::WeakReference<PracticeComponent> weakOwner (&owner);
    dialog->enterModalState (true, juce::ModalCallbackFunction::create ([weakOwner, dialog, songId, source] (int result)
    {
        if (result == 1 && weakOwner != nullptr)
            weakOwner->songMenus->addSongToSetlist (songId, dialog->getTextEditorContents ("name"), source);
    }), true);
}

void PracticeComponent::SongMenus::addSongToSetlist (const juce::String& songId, const juce::String& givenName,
                                                     const juce::String& source)
{
    auto* store = owner.setlistManager;
    const auto name = givenName.trim();

    if (store == nullptr || name.isEmpty())
        return;

    auto* song = model.getLibrary().findSong (songId);

    if (song == nullptr && owner.pendingCatalogSong.has_value() && owner.pendingCatalogSong->id == songId)
    {
        if ((int) model.getSongs().size() >= PracticeLibrary::maxSongs)
            return;

        model.getSongs().push_back (*owner.pendingCatalogSong);
        owner.pendingCatalogSong.reset();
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

    if (source.isNotEmpty() && source != name)
        store->removeSong (store->indexOfSetlist (source), songId);

    owner.syncWithSetlists();
    model.showStatus ("Added to " + name);

    if (model.isExplorerVisible())
        owner.songExplorer.setStatusText ("Added to " + name);
}

void PracticeComponent::SongMenus::showSetlistMenu()
{
    if (owner.setlistManager != nullptr)
    {
        showSetlistMembershipMenu();
        return;
    }

    const auto setlists = owner.getSetlists != nullptr ? owner.getSetlists() : std::vector<SetlistManager::Setlist>();
    juce::PopupMenu menu;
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

    juce::WeakReference<PracticeComponent> weakOwner (&owner);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&owner.addToSetlistButton), [weakOwner, items] (int result)
    {
        if (weakOwner != nullptr && juce::isPositiveAndNotGreaterThan (result, (int) items.size()) && result > 0)
            weakOwner->songMenus->openSetlistSong (items[(size_t) result - 1].first, items[(size_t) result - 1].second);
    });
}

void PracticeComponent::SongMenus::showSetlistMembershipMenu()
{
    auto* store = owner.setlistManager;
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

    const auto songId = song->id;
    juce::WeakReference<PracticeComponent> weakOwner (&owner);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&owner.addToSetlistButton),
                        [weakOwner, &viewModel = model, songId, count] (int result)
    {
        auto* v = weakOwner.get();

        if (v == nullptr || result <= 0 || v->setlistManager == nullptr || viewModel.getLibrary().findSong (songId) == nullptr)
            return;

        if (result == count + 1)
        {
            v->songMenus->showNewSetlistDialog (songId, {});
            return;
        }

        const auto name = v->setlistManager->getSetlistName (result - 1);

        if (v->setlistManager->getSetlistsContaining (songId).contains (name))
        {
            v->setlistManager->removeSong (result - 1, songId);
            v->syncWithSetlists();
            viewModel.showStatus ("Removed from " + name);
        }
        else
        {
            v->songMenus->addSongToSetlist (songId, name, {});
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

            if (entry.id.isNotEmpty())
                fresh.id = entry.id;

            songs.push_back (fresh);
            index = (int) songs.size() - 1;
        }

        songs[(size_t) index].sourceEntry = key;
    }

    owner.searchEditor.setText ({}, juce::dontSendNotification);
    owner.songFilterBox.setSelectedId (SongList::allSongsId, juce::dontSendNotification);
    owner.selectSong (index);
    owner.linkedPreset->cancel();
    model.markChanged();
}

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
        owner.pendingCatalogSong = prepared;
        songId = prepared.id;
    }
    else
    {
        songId = found->id;
        model.markChanged();
        owner.saveChanges();
    }

    showSetlistChooser (songId, false, {}, owner.explorerButton);
}

juce::String PracticeComponent::SongMenus::addSongFromJam (const juce::File& file, const juce::String& title,
                                                          const juce::String& presetName)
{
    if (! file.existsAsFile() || (int) model.getSongs().size() >= PracticeLibrary::maxSongs)
        return {};

    PracticeSong song;
    song.title = title.trim().isNotEmpty() ? title.trim() : file.getFileNameWithoutExtension();
    song.artist = "Jam";
    song.audio = file.getFullPathName();
    song.preset = presetName;
    model.getSongs().push_back (song);

    model.markChanged();
    owner.saveChanges();
    owner.songs->rebuildVisibleSongs();
    model.showStatus ("Added from Jam: " + song.title);
    return song.id;
}

void PracticeComponent::SongMenus::addSongToRoutine (const juce::String& songId, const juce::String& routineId)
{
    const auto* song = model.getLibrary().findSong (songId);

    if (song == nullptr)
        return;

    if (routineId.isNotEmpty())
    {
        const auto* routine = owner.journal.findRoutine (routineId);

        if (routine != nullptr && owner.timerPanel.addSongToRoutine (routineId, *song))
        {
            model.showStatus ("Added to the routine " + owner.journal.findRoutine (routineId)->name + " (Journal)");
            owner.saveChanges();
        }

        return;
    }

    auto* dialog = new juce::AlertWindow ("New routine", "The song is its first exercise.", juce::MessageBoxIconType::NoIcon, &owner);
    dialog->addTextEditor ("name", {}, "Routine");
    dialog->getTextEditor ("name")->setInputRestrictions (120);
    dialog->addButton ("Add", 1, juce::KeyPress (juce::KeyPress::returnKey));
    dialog->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    juce::WeakReference<PracticeComponent> weakOwner (&owner);
    dialog->enterModalState (true, juce::ModalCallbackFunction::create ([weakOwner, dialog, songId] (int result)
    {
        if (result != 1 || weakOwner == nullptr)
            return;

        const auto id = weakOwner->timerPanel.createRoutine (dialog->getTextEditorContents ("name"));

        if (id.isNotEmpty())
            weakOwner->songMenus->addSongToRoutine (songId, id);
    }), true);
}

//==============================================================================
void PracticeComponent::SongMenus::onLinkedPresetChanged()
{
    auto* song = model.getSelectedSong();

    if (model.isFillingControls() || song == nullptr)
        return;

    const auto& box = owner.linkedPresetBox;
    song->preset = box.getSelectedId() <= 1 ? juce::String() : box.getText();

    if (owner.setlistManager != nullptr)
        owner.setlistManager->updateSong (toSetlistSong (*song));

    if (! (model.isManagerVisible() && song->id != owner.transport->getLoadedSongId()))
    {
        owner.player.setPlaying (false);
        owner.linkedPreset->loadNow();
    }

    owner.transport->resetSectionTracking();
    owner.sections->refreshSectionControls();
    model.markChanged();
}
