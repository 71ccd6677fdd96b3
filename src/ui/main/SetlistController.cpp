/*
 * Keeps one song of one setlist current and makes the rig follow it: choosing a song loads its
 * linked preset, or an empty guitar rig when it links to none. The position is held as two indexes
 * that mirror the selection in the setlist store, so each use looks the song up again and copes
 * with a setlist or song that is gone. Song choices from the menu, the list and stepping all end
 * in loadSetlistSong. Changes of mode or selection are told to the context's listener, which
 * refreshes the views. Dialog and menu answers arrive later and are checked against the state of
 * that moment before they act.
 */
#include "ui/main/SetlistController.h"
#include "app/AlertLayout.h"
#include "app/Diagnostics.h"
#include "app/UiSettings.h"
#include "audio/AudioEngine.h"
#include "ui/main/PresetController.h"
#include "rig/PresetLibrary.h"
#include "rig/RigListener.h"
#include "ui/main/RigSession.h"
#include "rig/SceneEngine.h"
#include "ui/BrowserMenuAction.h"
#include "ui/BrowserMenuHeader.h"
#include "ui/DialogHost.h"
#include "ui/MenuPainters.h"
#include "ui/SetlistSongMenuRow.h"

namespace
{
    // Ids of the fixed menu items. They share one number range with the song rows, which is why
    // buildSetlistMenu steps over them.
    enum SetlistMenuId
    {
        setlistManagerId = 1100, noSetlistsId = 9000
    };

    // Song rows count from 1 and must not take the ids of the other items.
    bool isReservedSetlistMenuId (int id, int numSetlists)
    {
        // The "No songs" row of setlist i has the id noSetlistsId + i. With 3 setlists, 1100 and
        // 9000 to 9003 are therefore kept from songs.
        return id == setlistManagerId || (id >= noSetlistsId && id <= noSetlistsId + numSetlists);
    }

    juce::String quoted (const juce::String& text)
    {
        return "\"" + text + "\"";
    }
}

SetlistController::SetlistController (RigContext& ctx, RigSession& session, PresetController& presetController)
    : context (ctx), rigSession (session), presets (presetController), setlists (ctx.setlists)
{
    // The selection must be read before the mode, because a stored setlist mode counts only while
    // the selected setlist exists.
    currentSetlist = setlists.getSelectedSetlist();
    currentSong = setlists.getSelectedSong();
    setlistMode = UiSettings::getSetlistMode() && juce::isPositiveAndBelow (currentSetlist, setlists.getNumSetlists());
}

// Copies the two indexes without telling the listener, so a caller that needs the views refreshed
// does that itself.
void SetlistController::followStoreSelection()
{
    currentSetlist = setlists.getSelectedSetlist();
    currentSong = setlists.getSelectedSong();
}

// Takes over selection and mode after the store's content has changed. The listener is called
// last, when selection, mode and expansion agree again.
void SetlistController::reloadFromStore()
{
    followStoreSelection();
    const auto stored = UiSettings::getSetlistMode();
    setlistMode = stored && juce::isPositiveAndBelow (currentSetlist, setlists.getNumSetlists());

    // The setting is written back only if the selected setlist no longer exists, so the next start
    // doesn't ask for a mode that can't be entered.
    if (setlistMode != stored)
        UiSettings::setSetlistMode (setlistMode);

    if (! setlistMode)
        setlistExpanded = false;

    context.listener.presetSelectionChanged();
    context.listener.contentSizeChanged();
}

juce::String SetlistController::songLabel (const SetlistManager::Song& song)
{
    const auto label = SetlistManager::getSongDisplayName (song);
    return label.isNotEmpty() ? label : juce::String ("Untitled");
}

//==============================================================================
const SetlistManager::Setlist* SetlistController::getCurrentSetlistPtr() const
{
    return setlists.getSetlist (currentSetlist);
}

// Null when either index is out of range. The pointer leads into the setlist's own song array, so
// fetch it again after the songs have been replaced, as linkPresetToCurrentSong does.
const SetlistManager::Song* SetlistController::getCurrentSetlistSong() const
{
    const auto* setlist = setlists.getSetlist (currentSetlist);

    if (setlist == nullptr || ! juce::isPositiveAndBelow (currentSong, setlist->songs.size()))
        return nullptr;

    return &setlist->songs.getReference (currentSong);
}

int SetlistController::getNumCurrentSongs() const
{
    const auto* setlist = setlists.getSetlist (currentSetlist);
    return setlist != nullptr ? setlist->songs.size() : 0;
}

void SetlistController::enterSetlistMode()
{
    // The earlier mode is remembered because entering the mode twice refreshes the views but must
    // not load the preset again.
    const auto was = std::exchange (setlistMode, true);
    UiSettings::setSetlistMode (true);
    context.listener.presetSelectionChanged();
    context.listener.contentSizeChanged();

    if (was || context.scenes.rigModified)
        return;

    // The current song's preset plays, unless the rig holds unsaved changes.
    if (const auto* song = getCurrentSetlistSong())
    {
        const auto linked = song->preset.trim();
        const auto index = context.library.indexOfPreset (linked);

        // The name is read back from the index, so an unknown link loads nothing. A preset that is
        // already selected isn't loaded a second time.
        if (linked.isNotEmpty() && linked != presets.getSelectedPresetName()
            && context.library.getPresetName (index) == linked)
            presets.loadPreset (index);
    }
}

// Leaves the rig and the current song as they are. Without collapse the expanded state is kept
// too.
void SetlistController::endSetlistMode (bool collapse)
{
    setlistMode = false;

    if (collapse)
        setlistExpanded = false;

    UiSettings::setSetlistMode (false);
    context.listener.presetSelectionChanged();
    context.listener.contentSizeChanged();
}

void SetlistController::setExpanded (bool expanded)
{
    // The list can be expanded only in setlist mode; a request to expand it outside the mode
    // leaves it collapsed.
    setlistExpanded = expanded && setlistMode;
    context.listener.presetSelectionChanged();
    context.listener.contentSizeChanged();
}

//==============================================================================
void SetlistController::loadSetlistSong (int setlistIndex, int songIndex)
{
    const auto* setlist = setlists.getSetlist (setlistIndex);

    if (setlist == nullptr || ! juce::isPositiveAndBelow (songIndex, setlist->songs.size()))
        return;

    // A copy, so the steps below keep working with the chosen song even if the selection change or
    // the hook alters the list.
    const auto song = setlist->songs[songIndex];
    currentSetlist = setlistIndex;
    currentSong = songIndex;
    setlists.setSelection (setlistIndex, songIndex);
    // Choosing a song counts as a scene change even when no preset gets loaded. Scene copy dialogs
    // carry this count from the time they opened.
    ++context.scenes.sceneChangeCounter;

    if (onSongChosen != nullptr)
        onSongChosen (setlist->name, song);

    const auto linked = song.preset.trim();
    const auto index = context.library.indexOfPreset (linked);
    context.listener.presetSelectionChanged();

    if (linked.isEmpty())
    {
        loadEmptyGuitarRig();
        return;
    }

    // The song is already current at this point. With a missing preset it stays so, and the rig
    // plays on unchanged.
    if (context.library.getPresetName (index) != linked)
    {
        context.dialogs.warn ("Missing preset",
                              "Song " + quoted (song.name) + " links to preset " + quoted (linked) + ", which was not found.");
        return;
    }

    presets.loadPreset (index);
}

// Builds the rig from a capture of the running one, removes the guitar part and hands it to the
// preset controller as a rig without a selected preset.
void SetlistController::loadEmptyGuitarRig()
{
    if (context.scenes.loadingPreset)
        return;

    // As a preset load does, the empty rig waits for a running preset write,
    // unless another song was chosen meanwhile.
    if (presets.isPresetWriteRunning())
    {
        const auto setlistIndex = currentSetlist, songIndex = currentSong;
        // Each retry runs the whole method again, so it waits another 50 ms for as long as the
        // write lasts.
        context.dialogs.afterDelay (50, [this, setlistIndex, songIndex]
        {
            if (currentSetlist == setlistIndex && currentSong == songIndex)
                loadEmptyGuitarRig();
        });
        return;
    }

    // The guitar chain goes through the same crossfade as a preset load;
    // the gains and the keys rig stay as they are.
    auto rig = rigSession.captureRig();
    rig.name = rig.group = {};
    rig.guitarSlots.clear();
    rig.sceneNames = { "", "", "", "" };
    rig.activeScene = 0;

    auto& keys = context.engine.getKeysChain();

    // i walks the chain's slots and k the captured ones, which leave out empty slots. With slots
    // filled, empty, filled, i = 0 meets k = 0 and i = 2 meets k = 1. Moving k for an empty slot
    // would give a plugin another one's state.
    for (int i = 0, k = 0; i < keys.getNumSlots() && k < rig.keysSlots.size(); ++i)
    {
        juce::PluginDescription description;

        if (! keys.getSlotDescription (i, description))
            continue;

        // A captured state may be empty. It is then read from the running plugin, so the keys rig
        // keeps its settings through the load.
        if (auto& slot = rig.keysSlots.getReference (k++); slot.state.isEmpty())
            keys.getSlotState (i, slot.state);
    }

    juce::StringArray unavailable;
    presets.loadUnselectedRig (rig, unavailable);
    rigSession.queueSessionSave();
    context.listener.contentSizeChanged();

    if (! unavailable.isEmpty())
    {
        Diagnostics::log ("Unavailable plugins: " + unavailable.joinIntoString ("; "));
        rigSession.showUnavailable (unavailable);
    }
}

void SetlistController::stepSetlistSong (int direction)
{
    const auto* setlist = setlists.getSetlist (currentSetlist);

    if (setlist == nullptr || setlist->songs.isEmpty() || direction == 0)
        return;

    const auto count = setlist->songs.size();
    // Wraps at both ends. Of 5 songs, going back from index 0 gives (-1 % 5 + 5) % 5 = 4, and
    // going on from 4 gives 0; the added count is needed because % keeps the minus sign. Without a
    // valid current song, forward starts at the first and back at the last.
    const auto next = juce::isPositiveAndBelow (currentSong, count) ? ((currentSong + direction) % count + count) % count
                                                                     : (direction < 0 ? count - 1 : 0);
    loadSetlistSong (currentSetlist, next);
}

// Answers the selected preset's name when it differs from the song's link, which includes a song
// without a link. Empty means there is no difference to show, or that setlist mode, song or
// selected preset is missing.
juce::String SetlistController::getCurrentSongPresetName() const
{
    const auto* song = getCurrentSetlistSong();
    const auto& selectedName = presets.getSelectedPresetName();

    if (! setlistMode || selectedName.isEmpty() || song == nullptr)
        return {};

    return selectedName != song->preset.trim() ? selectedName : juce::String();
}

void SetlistController::linkPresetToCurrentSong (const juce::String& name)
{
    const auto trimmed = name.trim();
    const auto* setlist = setlists.getSetlist (currentSetlist);

    // A current song implies that the setlist exists, so the pointer needs no test of its own.
    if (trimmed.isEmpty() || getCurrentSetlistSong() == nullptr)
        return;

    // The change is made on a copy and handed over as a whole list; the store's own array is not
    // edited here.
    auto songs = setlist->songs;
    songs.getReference (currentSong).preset = trimmed;
    setlists.setSongs (currentSetlist, songs);
    context.listener.presetSelectionChanged();

    // A setlist file that could not be taken refuses the change: say so.
    if (const auto* song = getCurrentSetlistSong(); song == nullptr || song->preset != trimmed)
        context.dialogs.warn ("Could not link preset",
                              setlists.getStoreFile().getFileName()
                                  + " could not be changed, so the song keeps its linked preset.");
}

// Moves the selection to the song with this id without loading anything, for a preset that is
// already being dealt with elsewhere.
void SetlistController::selectSetlistSongForPreset (const juce::String& songId)
{
    if (songId.isEmpty())
        return;

    auto findIn = [&songId] (const SetlistManager::Setlist* setlist)
    {
        if (setlist != nullptr)
            for (int j = 0; j < setlist->songs.size(); ++j)
                if (setlist->songs.getReference (j).id == songId)
                    return j;

        return -1;
    };

    // The current setlist is searched first, so it wins if the same id also occurs in an earlier
    // one.
    int foundSetlist = currentSetlist;
    int foundSong = findIn (setlists.getSetlist (currentSetlist));

    for (int i = 0; foundSong < 0 && i < setlists.getNumSetlists(); ++i)
        if ((foundSong = findIn (setlists.getSetlist (i))) >= 0)
            foundSetlist = i;

    // Stopping when the song is already current avoids a needless store change and view refresh.
    if (foundSong < 0 || (foundSetlist == currentSetlist && foundSong == currentSong))
        return;

    currentSetlist = foundSetlist;
    currentSong = foundSong;
    setlists.setSelection (currentSetlist, currentSong);
    context.listener.presetSelectionChanged();
}

void SetlistController::showLinkedPresetSavePrompt()
{
    const auto* song = getCurrentSetlistSong();

    if (song == nullptr)
    {
        presets.showNewPresetDialog (false, false);
        return;
    }

    // A non-empty name means the song plays with another preset than its linked one. The result
    // handler uses the same test to tell linking from a plain update.
    const auto other = getCurrentSongPresetName();
    const auto linked = song->preset.trim();
    const auto modified = context.scenes.rigModified;
    auto& library = context.library;
    juce::String text, confirmText;

    if (other.isNotEmpty())
    {
        text = modified ? "You have changed the preset linked to this song and edited it. Would you like to update the "
                          "selected preset and link it to this song, or create a new preset?"
                        : "You have changed the preset linked to this song. Would you like to save with the selected "
                          "preset, or create a new preset?";
        confirmText = modified ? "Update " + quoted (other) + " and Link" : "Link " + quoted (other);
    }
    else if (linked.isNotEmpty() && library.getPresetName (library.indexOfPreset (linked)) == linked)
    {
        text = "Update the linked preset, or create a new preset for this song?";
        confirmText = "Update " + quoted (linked);
    }
    else
    {
        presets.showNewPresetDialog (true, false);
        return;
    }

    auto* dialog = new juce::AlertWindow ("Save", text, juce::MessageBoxIconType::QuestionIcon, &context.dialogs.getOwner());
    dialog->addButton (confirmText, 1, juce::KeyPress (juce::KeyPress::returnKey));
    dialog->addButton ("Save As New...", 2);
    dialog->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    layoutAlertWindow (*dialog);

    // The dialog's answer refers to the preset named in its text, so it is dropped if another one
    // has been selected by then.
    const auto nameAtOpening = presets.getSelectedPresetName();

    context.dialogs.runModal (dialog, [this, nameAtOpening, other, linked, modified] (int result, juce::AlertWindow*)
    {
        if (presets.getSelectedPresetName() != nameAtOpening)
            return;

        // For a differing preset, an edited rig is saved first and linked only if that succeeds.
        // An unedited one is linked without writing the preset.
        if (result == 2)
            presets.showNewPresetDialog (true, false);
        else if (result == 1 && other.isEmpty())
            presets.saveRigToPreset (linked);
        else if (result == 1 && (! modified || presets.saveRigToPreset (other)))
            linkPresetToCurrentSong (other);
    });
}

//==============================================================================
juce::PopupMenu SetlistController::buildSetlistMenu (std::vector<SetlistMenuEntry>& entries)
{
    juce::PopupMenu menu;
    const auto numSetlists = setlists.getNumSetlists();
    // A song's entry sits at its item id minus 1; onSetlistMenuChosen relies on this.
    entries.clear();

    if (numSetlists == 0)
        menu.addItem (noSetlistsId, "No setlists", false);

    for (int i = 0; i < numSetlists; ++i)
    {
        const auto* setlist = setlists.getSetlist (i);
        juce::PopupMenu::Item header (setlist->name);
        header.itemID = 0;
        header.isEnabled = false;
        header.customComponent = new BrowserMenuHeader (setlist->name, i == currentSetlist);
        menu.addItem (std::move (header));

        if (setlist->songs.isEmpty())
            menu.addItem (noSetlistsId + i, "No songs", false);

        for (int j = 0; j < setlist->songs.size(); ++j)
        {
            const auto& song = setlist->songs.getReference (j);

            // Empty entries fill the reserved ids so that position and id stay in step. At 1099
            // entries the next id would be 1100, so one filler goes in and the song gets 1101.
            while (isReservedSetlistMenuId ((int) entries.size() + 1, numSetlists))
                entries.push_back ({});

            // Name and song id are stored besides the position, so the song can still be found if
            // the setlists change while the menu is open.
            entries.push_back ({ i, setlist->name, song.id });
            menu.addCustomItem ((int) entries.size(),
                                std::make_unique<SetlistSongMenuRow> (juce::String (j + 1), songLabel (song), song.preset,
                                                                      i == currentSetlist && j == currentSong),
                                nullptr, songLabel (song));
        }
    }

    menu.addSeparator();
    menu.addCustomItem (setlistManagerId, std::make_unique<BrowserMenuAction> ("Setlist Manager..."), nullptr,
                        "Setlist Manager...");
    return menu;
}

void SetlistController::showSetlistMenu()
{
    auto* anchor = menuAnchor.getComponent();

    if (anchor == nullptr)
        return;

    // The menu answers after this method has returned, so the callback shares ownership of the
    // entries.
    auto entries = std::make_shared<std::vector<SetlistMenuEntry>>();
    auto menu = buildSetlistMenu (*entries);
    auto open = context.dialogs.openness();

    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (anchor)
                                                  .withMinimumWidth (anchor->getWidth())
                                                  .withStandardItemHeight (30),
                        [this, open, entries] (int id)
                        {
                            // Asked before any member is touched, as the answer may come late.
                            if (open())
                                onSetlistMenuChosen (id, *entries);
                        });
}

void SetlistController::onSetlistMenuChosen (int itemId, const std::vector<SetlistMenuEntry>& entries)
{
    if (itemId == setlistManagerId)
    {
        context.listener.libraryManagerRequested (true, false);
        return;
    }

    // A dismissed menu gives id 0, which becomes -1 here and is turned away.
    if (! juce::isPositiveAndBelow (itemId - 1, (int) entries.size()))
        return;

    const auto& entry = entries[(size_t) itemId - 1];

    // The setlist at the entry's position, when it still has that name;
    // otherwise the first setlist of that name.
    auto setlistIndex = entry.setlist;

    if (setlists.getSetlistName (setlistIndex) != entry.setlistName || entry.setlistName.isEmpty())
        setlistIndex = setlists.indexOfSetlist (entry.setlistName);

    const auto* setlist = setlists.getSetlist (setlistIndex);

    // An empty song id marks a filler entry.
    if (setlist == nullptr || entry.songId.isEmpty())
        return;

    // Searching by id finds a song that has moved within its setlist. If it has been removed,
    // nothing is loaded.
    for (int j = 0; j < setlist->songs.size(); ++j)
        if (setlist->songs.getReference (j).id == entry.songId)
            return loadSetlistSong (setlistIndex, j);
}

//==============================================================================
int SetlistController::SongListModel::getNumRows()
{
    return owner.getNumCurrentSongs();
}

void SetlistController::SongListModel::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    const auto* setlist = owner.getCurrentSetlistPtr();

    // A list box may paint rows beyond the last song, and the songs may have changed since the
    // last update.
    if (setlist == nullptr || ! juce::isPositiveAndBelow (row, setlist->songs.size()))
        return;

    const auto& song = setlist->songs.getReference (row);
    const auto current = row == owner.currentSong;
    // Only the current row can show a differing preset. If it links to "Clean" while "Lead" is
    // selected, the subtitle names both, with "Clean" first.
    const auto other = current ? owner.getCurrentSongPresetName() : juce::String();
    auto subtitle = song.preset.isNotEmpty() ? song.preset : juce::String ("no preset");

    if (other.isNotEmpty())
        subtitle << "  " << juce::String (juce::CharPointer_UTF8 ("\xe2\x86\x92")) << "  " << other;

    drawMenuRow (g, { 0, 0, width, height }, songLabel (song), subtitle, selected, current, juce::String (row + 1),
                 other.isNotEmpty(), true, {}, false);
}

void SetlistController::SongListModel::listBoxItemClicked (int row, const juce::MouseEvent&)
{
    // Clicking the current song loads it again, which brings its linked preset back after another
    // one was selected.
    owner.loadSetlistSong (owner.currentSetlist, row);
}
