/*
 * Edits the setlists and songs of a SetlistManager. The panel remembers which setlist and song are
 * shown by index alone and reads their contents from the store. Typed field text is committed to
 * the song at those indexes, so a commit has to come before they change. Song list edits work on a
 * copy that goes back through editSongs(), which reports failure; after success the rows and
 * fields are shown again. While updating is set, selection changes the panel makes itself are not
 * taken for the user's.
 */
#include "tools/SetlistEditorComponent.h"
#include "ui/ControlStyles.h"
#include "ui/DialogHelpers.h"
#include "look/Palette.h"
#include "look/UiFonts.h"

namespace
{
    constexpr int nameDialogWidth = 320;
    const char* const uniqueNameText = "Enter a unique non-empty name.";

    void paintRowText (juce::Graphics& g, const juce::String& text, bool isSet, int x, int width, int height)
    {
        g.setColour (isSet ? Palette::textPrimary : Palette::textSecondary);
        g.drawText (text, x + 8, 0, width - 16, height, juce::Justification::centredLeft, true);
    }
}

//==============================================================================
int SetlistEditorComponent::SetlistListModel::getNumRows()
{
    return panel->store.getNumSetlists();
}

void SetlistEditorComponent::SetlistListModel::paintListBoxItem (int row, juce::Graphics& g, int width, int height,
                                                                 bool selected)
{
    if (selected)
        drawSelectedRowBackground (g, width, height);

    g.setFont (semiBoldFont (14.0f));
    paintRowText (g, panel->store.getSetlistName (row), true, 0, width, height);
}

// The list box reports -1 when nothing is selected, so clearing the selection leaves the shown
// setlist as it is.
void SetlistEditorComponent::SetlistListModel::selectedRowsChanged (int row)
{
    if (! panel->updating && row >= 0)
        panel->selectSetlist (row);
}

int SetlistEditorComponent::SongListModel::getNumRows()
{
    const auto* list = panel->shownSetlist();
    return list != nullptr ? list->songs.size() : 0;
}

void SetlistEditorComponent::SongListModel::paintListBoxItem (int row, juce::Graphics& g, int width, int height,
                                                              bool selected)
{
    // A repaint can ask for a row the store no longer has, before the list box has been told of
    // the new count.
    const auto* list = panel->shownSetlist();

    if (list == nullptr || ! juce::isPositiveAndBelow (row, list->songs.size()))
        return;

    if (selected)
        drawSelectedRowBackground (g, width, height);

    const auto& song = list->songs.getReference (row);
    const auto title = cleanSongName (song.name);
    const auto [first, second] = columnBounds (width);

    g.setFont (semiBoldFont (14.0f));
    paintRowText (g, title.isNotEmpty() ? title : juce::String ("-"), title.isNotEmpty(), 0, first, height);
    paintRowText (g, song.band.isNotEmpty() ? song.band : juce::String ("-"), song.band.isNotEmpty(), first,
                  second - first, height);
    paintRowText (g, song.preset.isNotEmpty() ? song.preset : juce::String ("No linked preset"),
                  song.preset.isNotEmpty(), second, width - second, height);
}

// The test against currentSong keeps a selection that merely repeats the shown song from
// committing and reloading the fields.
void SetlistEditorComponent::SongListModel::selectedRowsChanged (int row)
{
    if (! panel->updating && row >= 0 && row != panel->currentSong)
        panel->selectSongRow (row);
}

// Turns a double-click into editing the field of the column under the mouse: preset box, song name
// or artist.
void SetlistEditorComponent::SongListModel::listBoxItemDoubleClicked (int row, const juce::MouseEvent& e)
{
    if (! juce::isPositiveAndBelow (row, getNumRows()))
        return;

    // Selecting first brings this row's song into the fields, so the focus does not land on
    // another song's text.
    if (! panel->songList.isRowSelected (row))
        panel->songList.selectRow (row);

    // The same split as in painting, so that the clicked column is the one the user sees.
    const auto [first, second] = columnBounds (panel->songList.getVisibleRowWidth());
    auto& fields = panel->fields;

    if (e.x >= second)
    {
        fields.getPresetBox().showPopup();
        return;
    }

    auto& editor = e.x < first ? fields.getSongEditor() : fields.getArtistEditor();
    editor.grabKeyboardFocus();
    editor.selectAll();
}

//==============================================================================
SetlistEditorComponent::SetlistEditorComponent (SetlistManager& s, PresetLibrary& library)
    : store (s), fields (s, library)
{
    for (auto* label : { &titleLabel, &songColumnLabel, &artistColumnLabel, &presetColumnLabel })
    {
        label->setFont (headingFont (10.5f, juce::Font::bold));
        label->setColour (juce::Label::textColourId, Palette::textSecondary);
        addAndMakeVisible (*label);
    }

    titleLabel.setText ("SETLISTS", juce::dontSendNotification);
    songColumnLabel.setText ("SONG", juce::dontSendNotification);
    artistColumnLabel.setText ("ARTIST", juce::dontSendNotification);
    presetColumnLabel.setText ("PRESET", juce::dontSendNotification);

    for (auto [list, model] : { std::pair<juce::ListBox*, juce::ListBoxModel*> { &setlistList, &setlistModel },
                                std::pair<juce::ListBox*, juce::ListBoxModel*> { &songList, &songModel } })
    {
        list->setModel (model);
        list->setRowHeight (28);
        list->setOutlineThickness (1);
        addAndMakeVisible (*list);
    }

    struct ButtonSpec { juce::TextButton* button; const char* text; const char* tooltip; std::function<void()> click; };

    for (auto& spec : { ButtonSpec { &addButton, "ADD", "Add setlist", [this] { showAddSetlistDialog(); } },
                        ButtonSpec { &renameButton, "RENAME", "Rename setlist", [this] { showRenameSetlistDialog(); } },
                        ButtonSpec { &deleteButton, "DELETE", "Delete setlist", [this] { confirmDeleteSetlist(); } },
                        ButtonSpec { &addSongButton, "ADD SONG", "", [this] { addNewSong(); } },
                        ButtonSpec { &removeSongButton, "REMOVE", "", [this] { removeSelectedSong(); } },
                        ButtonSpec { &moveUpButton, "", "Move song up", [this] { moveSelectedSong (-1); } },
                        ButtonSpec { &moveDownButton, "", "Move song down", [this] { moveSelectedSong (+1); } },
                        ButtonSpec { &doneButton, "DONE", "", [this] { hideWindow(); } } })
    {
        ControlStyles::headerButton (*spec.button);
        spec.button->setButtonText (spec.text);
        spec.button->setTooltip (spec.tooltip);
        spec.button->onClick = spec.click;
        addAndMakeVisible (*spec.button);
    }

    // The look-and-feel draws their arrows by these IDs.
    moveUpButton.setComponentID ("presetPrev");
    moveDownButton.setComponentID ("presetNext");

    // Edits made in the fields end in methods of this panel, so they pass the same failure checks
    // as those made with the buttons.
    fields.onCommit = [this] { commitSongFields(); };
    fields.onMoveTo = [this] (int setlist) { moveSongTo (setlist); };
    fields.onAddTo = [this] (int setlist) { addSongTo (setlist); };
    addAndMakeVisible (fields);

    store.addChangeListener (this);
    // The list box needs its rows before one can be selected below.
    refreshSetlistList();

    if (const auto startSetlist = store.getSelectedSetlist(); startSetlist >= 0)
    {
        const auto startSong = store.getSelectedSong();
        // This runs selectSetlist() through the model, which fills the song list; only then does
        // the starting song have a row to select.
        setlistList.selectRow (startSetlist);

        if (startSong >= 0)
            songList.selectRow (startSong);
    }

    // Set last because it triggers resized(), which lays out everything added above.
    setSize (720, 480);
}

SetlistEditorComponent::~SetlistEditorComponent()
{
    // Open dialogs hold callbacks that use this panel, so they are closed before anything else is
    // taken apart.
    dialogs.close();
    store.removeChangeListener (this);
    setlistList.setModel (nullptr);
    songList.setModel (nullptr);
}

// The song title without what may follow it in a stored name: the text from the legacy arrow on,
// then one closing bracket group set off by two spaces. "Intro  (live)" gives "Intro", while
// "Intro (live)" with a single space stays whole. The result can be empty, which the song list
// shows as a dash.
juce::String SetlistEditorComponent::cleanSongName (const juce::String& name)
{
    auto text = name;

    if (const auto arrow = SetlistManager::findLegacyArrow (text); arrow >= 0)
        text = text.substring (0, arrow);

    if (text.contains ("  (") && text.endsWithChar (')'))
        text = text.substring (0, text.lastIndexOf ("  ("));

    return text.trim();
}

// The x positions where the artist and preset columns begin. They lie at 36 and 62 percent, but
// the first two columns keep at least 90 pixels: 456 gives 164 and 282, 200 gives 90 and 180. In a
// very narrow list the second bound can exceed the width, so layout code has to clamp it.
std::pair<int, int> SetlistEditorComponent::columnBounds (int width)
{
    const auto first = juce::jmax (90, width * 36 / 100);
    return { first, juce::jmax (first + 90, width * 62 / 100) };
}

// Null when no song is chosen or the index has run past the end after a change in the store. The
// pointer leads into the setlist's own array, so take a copy of the song before changing that
// array.
const SetlistManager::Song* SetlistEditorComponent::shownSong() const
{
    const auto* list = shownSetlist();
    return list != nullptr && juce::isPositiveAndBelow (currentSong, list->songs.size())
               ? &list->songs.getReference (currentSong) : nullptr;
}

//==============================================================================
void SetlistEditorComponent::changeListenerCallback (juce::ChangeBroadcaster*)
{
    refreshAll();
}

// Nothing is committed here, and both indexes stay as they are; callers whose edit moved or
// removed a row have to set them.
void SetlistEditorComponent::refreshAll()
{
    refreshSetlistList();
    refreshSongList();
    showSelectedSong();
}

void SetlistEditorComponent::refreshSetlistList()
{
    // Updating the content can alter the selection when rows have vanished, and that must not
    // count as a click.
    const juce::ScopedValueSetter<bool> busy (updating, true);
    setlistList.updateContent();
    setlistList.repaint();
}

void SetlistEditorComponent::refreshSongList()
{
    // The setter restores the previous value and not plain false, so a caller that has set the
    // flag itself is still covered after this returns.
    const juce::ScopedValueSetter<bool> busy (updating, true);
    songList.updateContent();
    songList.repaint();
}

void SetlistEditorComponent::showSelectedSong()
{
    fields.show (shownSong(), currentSetlist);
}

void SetlistEditorComponent::refreshMoveBoxes()
{
    fields.refreshMoveBoxes (shownSong(), currentSetlist);
}

void SetlistEditorComponent::selectSetlist (int row)
{
    if (row == currentSetlist)
        return;

    // The fields still belong to the old setlist and song. Committed after the indexes change,
    // their text would go to the wrong song or be lost.
    commitSongFields();
    currentSetlist = row;
    // A row number from the old setlist means nothing in the new one, so no song is shown until
    // one is picked.
    currentSong = -1;

    {
        const juce::ScopedValueSetter<bool> busy (updating, true);
        refreshSongList();
        songList.deselectAllRows();
    }

    showSelectedSong();
}

void SetlistEditorComponent::selectSongRow (int row)
{
    // Same order as in selectSetlist(): the old song's text is stored while currentSong still
    // points at it.
    commitSongFields();
    currentSong = row;
    showSelectedSong();
}

// Writes the field contents to the shown song if they differ from it. It runs before the panel
// leaves a song, moves or copies it, or hides, and does nothing when no song is shown.
void SetlistEditorComponent::commitSongFields()
{
    const auto* list = shownSetlist();
    const auto* stored = shownSong();

    if (stored == nullptr)
        return;

    const auto song = fields.edited (*stored);

    // Equal fields write nothing, so merely walking through the songs neither saves the store nor
    // reports an edit.
    if (song.band == stored->band && song.name == stored->name && song.preset == stored->preset)
    {
        // A typed suffix that cleaning took away shows as gone.
        if (fields.getSongEditor().getText() != cleanSongName (stored->name))
            showSelectedSong();

        return;
    }

    // The change is made in a copy, so the store receives the whole list in one call that
    // editSongs() can check.
    auto songs = list->songs;
    songs.set (currentSong, song);

    if (editSongs ("Could not change song", std::move (songs)))
    {
        refreshSongList();
        notifyEdited();
    }
}

//==============================================================================
bool SetlistEditorComponent::refusedWhileUnreadable (const juce::String& title)
{
    // True means refused, with the message already shown. Callers therefore test it after their
    // silent checks, so that a button pressed with nothing selected stays quiet.
    if (store.isLoadedOk())
        return false;

    dialogs.showOk (juce::MessageBoxIconType::NoIcon, title, readOnlyText);
    return true;
}

// Call this straight after a change to the store. It judges by the store's state and not by what
// the change returned: a failure is a store that is not loaded properly or still has unsaved data.
// True means that the panel has been refreshed and the user told, so the caller just returns.
bool SetlistEditorComponent::editFailed (const juce::String& title)
{
    if (store.isLoadedOk() && ! store.isUnsaved())
        return false;

    // The page shows what the store holds before the message takes the
    // focus, so that no field commits the refused text again.
    refreshAll();
    dialogs.showOk (juce::MessageBoxIconType::NoIcon, title, store.isLoadedOk() ? notSavedText : readOnlyText);
    return true;
}

// Puts a changed song list into the shown setlist. It returns true only if the store saved it with
// the full number of songs; otherwise the message has been shown and the caller must not go on to
// select or report anything.
bool SetlistEditorComponent::editSongs (const juce::String& failureTitle, juce::Array<SetlistManager::Song> songs)
{
    // Taken before the move below, which leaves the array empty. If 12 songs are handed over and
    // the setlist then holds 11, the limit was hit.
    const auto expected = songs.size();
    store.setSongs (currentSetlist, std::move (songs));

    if (editFailed (failureTitle))
        return false;

    // The store keeps the songs within what it can load again.
    if (const auto* list = shownSetlist(); list == nullptr || list->songs.size() != expected)
    {
        refreshAll();
        dialogs.showOk (juce::MessageBoxIconType::NoIcon, failureTitle,
                        "Setlists hold at most " + juce::String (SetlistManager::maxSongs) + " songs in all.");
        return false;
    }

    return true;
}

// Shows the given song after the rows changed, or none for -1, and reports the edit. It does not
// commit, because the fields may still hold the text of a song that has moved or gone.
void SetlistEditorComponent::showSongAfterEdit (int song)
{
    currentSong = song;

    {
        // A selection change let through here could reach selectSongRow(), which would commit that
        // old text to the song now at the index.
        const juce::ScopedValueSetter<bool> busy (updating, true);
        refreshSongList();

        if (song >= 0)
            songList.selectRow (song);
        else
            songList.deselectAllRows();
    }

    showSelectedSong();
    notifyEdited();
}

void SetlistEditorComponent::notifyEdited()
{
    if (onEdited != nullptr)
        onEdited();
}

//==============================================================================
void SetlistEditorComponent::showAddSetlistDialog()
{
    // Checked before asking, so that nobody types a name that cannot be stored.
    if (refusedWhileUnreadable ("Could not add setlist"))
        return;

    askSetlistName ("Add Setlist", "Name the new setlist.", {}, "Add", "Could not add setlist",
                    [this] (const juce::String& name) { return store.addSetlist (name); });
}

void SetlistEditorComponent::showRenameSetlistDialog()
{
    // The dialog answers later, so index and name are both kept: the name shows whether the index
    // still means the same setlist.
    const auto index = currentSetlist;
    const auto oldName = store.getSetlistName (index);

    if (shownSetlist() == nullptr || refusedWhileUnreadable ("Could not rename setlist"))
        return;

    askSetlistName ("Rename Setlist", "Enter a new name.", oldName, "Rename", "Could not rename setlist",
                    [this, index, oldName] (const juce::String& name) -> std::optional<int>
    {
        // The setlist was changed elsewhere meanwhile: the answer was for another.
        if (store.getSetlistName (index) != oldName)
            return std::nullopt;

        return store.renameSetlist (index, name);
    });
}

// Asks for a name and hands it to apply, whose result decides what follows. No value drops the
// answer without a message, a negative number means the name was refused, and any other number is
// the row to select.
void SetlistEditorComponent::askSetlistName (const juce::String& title, const juce::String& message,
                                             const juce::String& proposal, const juce::String& confirmText,
                                             const juce::String& failureTitle,
                                             std::function<std::optional<int> (const juce::String&)> apply)
{
    dialogs.askForName (title, message, "SETLIST NAME", proposal, confirmText, nameDialogWidth,
                        [this, failureTitle, apply = std::move (apply)] (const juce::String& name)
    {
        const auto index = apply (name);

        // The store's failure is tested before the negative index, so a save that failed is not
        // reported as a bad name.
        if (! index.has_value() || editFailed (failureTitle))
            return;

        if (*index < 0)
        {
            dialogs.showOk (juce::MessageBoxIconType::NoIcon, failureTitle, uniqueNameText);
            return;
        }

        // Selecting the row shows that setlist.
        refreshAll();
        // This works only after the refresh above, since the list box ignores a row it has not
        // counted yet.
        setlistList.selectRow (*index);
        notifyEdited();
    });
}

void SetlistEditorComponent::confirmDeleteSetlist()
{
    const auto index = currentSetlist;
    const auto name = store.getSetlistName (index);

    if (shownSetlist() == nullptr || refusedWhileUnreadable ("Could not delete setlist"))
        return;

    dialogs.confirm (juce::MessageBoxIconType::NoIcon, "Delete Setlist", "Delete " + name.quoted() + "?",
                     [this, index, name] (int result)
    {
        // As with renaming, the name must still match, or a change made while the question was
        // open could delete a different setlist.
        if (result != 1 || store.getSetlistName (index) != name)
            return;

        // Pending text is stored first, so that it is kept if the deletion fails.
        commitSongFields();
        store.removeSetlist (index);

        if (editFailed ("Could not delete setlist"))
            return;

        // The index now belongs to the setlist that followed: after deleting 1 of 0 to 2, the
        // former 2 is at 1. Both indexes are cleared before the refresh so that this neighbour is
        // not shown as if it had been chosen.
        currentSetlist = -1;
        currentSong = -1;
        refreshAll();

        {
            const juce::ScopedValueSetter<bool> busy (updating, true);
            setlistList.deselectAllRows();
            songList.deselectAllRows();
        }

        notifyEdited();
    });
}

void SetlistEditorComponent::addNewSong()
{
    const auto* list = shownSetlist();

    if (list == nullptr || refusedWhileUnreadable ("Could not add song"))
        return;

    // The new song is blank apart from its fresh id; its name, artist and preset are filled in
    // through the fields.
    SetlistManager::Song song;
    song.id = SetlistManager::createSongId();
    auto songs = list->songs;
    songs.add (song);

    if (! editSongs ("Could not add song", std::move (songs)))
        return;

    // The song was appended, so the last row is the new one.
    showSongAfterEdit (songModel.getNumRows() - 1);
}

void SetlistEditorComponent::removeSelectedSong()
{
    const auto* list = shownSetlist();

    if (shownSong() == nullptr || refusedWhileUnreadable ("Could not remove song"))
        return;

    auto songs = list->songs;
    songs.remove (currentSong);

    if (! editSongs ("Could not remove song", std::move (songs)))
        return;

    // No neighbour is selected, so pressing the button again removes nothing until another song is
    // picked.
    showSongAfterEdit (-1);
}

void SetlistEditorComponent::moveSelectedSong (int delta)
{
    const auto* list = shownSetlist();
    const auto target = currentSong + delta;

    // A shown song implies a shown setlist, so the list may be read after the first test. Moving
    // song 0 up gives target -1 and ends here without a message.
    if (shownSong() == nullptr || ! juce::isPositiveAndBelow (target, list->songs.size())
         || refusedWhileUnreadable ("Could not move song"))
        return;

    auto songs = list->songs;
    songs.swap (currentSong, target);

    if (! editSongs ("Could not move song", std::move (songs)))
        return;

    // The selection follows the song, so repeated presses keep moving the same one.
    showSongAfterEdit (target);
}

void SetlistEditorComponent::moveSongTo (int setlist)
{
    if (setlist == currentSetlist || shownSong() == nullptr)
        return;

    // Typed text has to reach the store first, because the song is moved from there and not from
    // the fields.
    commitSongFields();

    if (refusedWhileUnreadable ("Could not move song"))
    {
        // The box still shows the setlist that was picked, although the song has stayed where it
        // was.
        refreshMoveBoxes();
        return;
    }

    const auto moved = store.moveSong (currentSetlist, currentSong, setlist);

    if (editFailed ("Could not move song"))
        return;

    // The store can decline the move without a failure of its own; then the boxes are reset and no
    // message appears.
    if (! moved)
    {
        refreshMoveBoxes();
        return;
    }

    // The song has left this setlist, and its old index may now be that of the next one.
    showSongAfterEdit (-1);
}

void SetlistEditorComponent::addSongTo (int setlist)
{
    commitSongFields();

    if (const auto* song = shownSong(); song != nullptr && ! refusedWhileUnreadable ("Could not add song"))
    {
        // A reference would point into an array that the store may reallocate while adding, for
        // instance when the target is the shown setlist.
        const auto copy = *song;
        store.addSong (setlist, copy);

        if (! editFailed ("Could not add song"))
            notifyEdited();
    }

    // Reached on success and failure alike: adding is a single action, so the box does not keep
    // the choice.
    refreshMoveBoxes();
}

void SetlistEditorComponent::hideWindow()
{
    // Hiding does not destroy the panel, so its destructor cannot be relied on to store the text
    // still in the fields.
    commitSongFields();

    if (auto* window = findParentComponentOfClass<juce::DialogWindow>())
        window->setVisible (false);
}

//==============================================================================
void SetlistEditorComponent::resized()
{
    auto area = getLocalBounds().reduced (16);
    area.setSize (juce::jmax (0, area.getWidth()), juce::jmax (0, area.getHeight()));

    // Cuts a strip from the bottom or left of r, which keeps the rest. The strip is limited to the
    // room left, so a small window yields empty areas and not negative ones.
    const auto cut = [] (juce::Rectangle<int>& r, int px, bool fromBottom)
    {
        px = juce::jmin (px, fromBottom ? r.getHeight() : r.getWidth());
        return fromBottom ? r.removeFromBottom (px) : r.removeFromLeft (px);
    };

    // Buttons right to left, each cut to the room left, 4 px apart.
    const auto placeRow = [] (juce::Rectangle<int> row, std::initializer_list<std::pair<juce::Component*, int>> items)
    {
        auto first = true;

        for (auto [component, width] : items)
        {
            if (! first)
                row.removeFromRight (juce::jmin (row.getWidth(), 4));

            component->setBounds (row.removeFromRight (juce::jmin (row.getWidth(), width)));
            first = false;
        }
    };

    // The column comes in by value, so the caller's rectangle keeps its full size. At the starting
    // height of 448, after the margins, the title takes 18, the buttons 30 and the gaps 14,
    // leaving 386 in the middle. Both halves use this split, which keeps their titles and buttons
    // level.
    const auto splitRows = [] (juce::Rectangle<int> column, juce::Rectangle<int>& title, juce::Rectangle<int>& buttons)
    {
        title = column.removeFromTop (juce::jmin (column.getHeight(), 18));
        column.removeFromTop (juce::jmin (column.getHeight(), 6));
        buttons = column.removeFromBottom (juce::jmin (column.getHeight(), 30));
        column.removeFromBottom (juce::jmin (column.getHeight(), 8));
        return column;
    };

    // Left: the setlists.
    auto left = cut (area, 220, false);
    juce::Rectangle<int> title, buttons;
    const auto band = splitRows (left, title, buttons);
    titleLabel.setBounds (title);
    // The widths and gaps add up to 218 of the 220 pixels; a wider button would squeeze ADD, which
    // is placed last.
    placeRow (buttons, { { &deleteButton, 70 }, { &renameButton, 80 }, { &addButton, 60 } });
    setlistList.setBounds (band);

    // Right: the songs over the shown song's fields, in the same rows.
    cut (area, 12, false);
    auto right = area;
    auto songBand = splitRows (right, title, buttons);

    const auto wr = right.getWidth();
    const auto [first, second] = columnBounds (wr);
    auto labels = title;
    // Clamped because the minimum column widths can add up to more than the space there is.
    songColumnLabel.setBounds (labels.removeFromLeft (juce::jmin (wr, first)));
    artistColumnLabel.setBounds (labels.removeFromLeft (juce::jmin (labels.getWidth(), second - first)));
    presetColumnLabel.setBounds (labels);

    placeRow (buttons, { { &moveDownButton, 32 }, { &moveUpButton, 32 }, { &removeSongButton, 80 },
                         { &addSongButton, 90 }, { &doneButton, 60 } });

    // The fields get their 180 pixels first and the song list takes what remains, 198 of 386 at
    // the starting size, so a shorter window shrinks the list before the fields.
    fields.setBounds (cut (songBand, 180, true));
    cut (songBand, 8, true);
    songList.setBounds (songBand);
}
