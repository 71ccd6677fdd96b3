/*
 * Takes a web loop from a pasted link or a chosen file, lets the user pick the song it goes to,
 * and opens, renames or removes loops already saved. An import runs through import,
 * showImportDialog and commitImport, and openDialog lets one import or message through at a time.
 * Dialogs and menus answer asynchronously, so their callbacks hold a weak reference to this object
 * and find the song again by id instead of keeping a pointer to it. Changes reach the view through
 * the optional hooks in actions.
 */
#include "practice/PracticeWebLoops.h"
#include "app/AlertLayout.h"
#include "app/Diagnostics.h"
#include "practice/PracticeSongList.h"
#include "practice/WebLoop.h"
#include "practice/WebLoopImport.h"
#include "ui/DialogFieldFocus.h"
#include "ui/DialogHelpers.h"
#include "ui/DialogTextPanel.h"

#include <cmath>

// Rounds to whole milliseconds before splitting, so a carry reaches the seconds and minutes:
// 59.9996 becomes 60000 ms and reads "01:00.000", never "00:60.000". Negative times read as zero,
// and minutes run on past 59, so 3600 seconds is "60:00.000".
juce::String formatLoopTime (double seconds)
{
    const auto total = (juce::int64) std::llround (juce::jmax (0.0, seconds) * 1000.0);
    const auto minutes = total / 60000;
    const auto secs = (total / 1000) % 60;
    const auto millis = total % 1000;
    return juce::String (minutes).paddedLeft ('0', 2) + ":" + juce::String (secs).paddedLeft ('0', 2) + "."
           + juce::String (millis).paddedLeft ('0', 3);
}

namespace
{
    // Each saved loop takes three ids in a row from firstLoopId: open, rename, remove. The fixed
    // items stay below 6000 and above 5000, the limit handleMenuResult tests.
    constexpr int pasteLinkId = 5001, chooseFileId = 5002, openSongId = 5003, firstLoopId = 6000;
    constexpr int maxLoopNameLength = 128;

    juce::String songLabel (const juce::String& title, const juce::String& artist)
    {
        return artist.isEmpty() ? title : title + " - " + artist;
    }
}

PracticeComponent::WebLoops::WebLoops (juce::Component& v, PracticeViewModel& m, const OpenUrl& open, Actions a)
    : view (v), model (m), openUrl (open), actions (std::move (a))
{
}

void PracticeComponent::WebLoops::saveChanges()
{
    if (actions.saveChanges != nullptr)
        actions.saveChanges();
}

//==============================================================================
bool PracticeComponent::WebLoops::raiseOpenDialog()
{
    // True means the new request was dropped and the caller must return at once. The open dialog
    // comes to the front with the keyboard focus, and the status line says why nothing else
    // happened.
    if (openDialog == nullptr)
        return false;

    openDialog->toFront (true);
    model.showStatus (droppedRequestText);
    Diagnostics::log ("Web loop request dropped: another import was open");
    return true;
}

void PracticeComponent::WebLoops::importFile (const juce::File& file)
{
    import ([&file] (WebLoop& loop, juce::String& error) { return readWebLoopFile (file, loop, error); });
}

void PracticeComponent::WebLoops::importLink (const juce::String& link)
{
    import ([&link] (WebLoop& loop, juce::String& error) { return decodeWebLoopLink (link, loop, error); });
}

// The open dialog is checked before decoding, so a dropped request reads no file or link. decode
// runs before this returns, which is why both callers may capture their argument by reference.
void PracticeComponent::WebLoops::import (const std::function<bool (WebLoop&, juce::String&)>& decode)
{
    if (raiseOpenDialog())
        return;

    WebLoop loop;
    juce::String error;

    if (decode (loop, error))
        showImportDialog (loop);
    else
        showMessage (error);
}

// A message counts as an open dialog too: it is dropped while another one is up, and it holds back
// imports while it shows. Code that reports an error from a dialog's own callback must therefore
// clear openDialog first.
void PracticeComponent::WebLoops::showMessage (const juce::String& text)
{
    if (raiseOpenDialog())
        return;

    auto* alert = new juce::AlertWindow ("Web loop import", text, juce::MessageBoxIconType::NoIcon, &view);
    alert->addButton ("OK", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    layoutAlertWindow (*alert);
    openDialog = alert;
    alert->enterModalState (true, nullptr, true);
}

// Gives an index into the destination box, not into the songs: 0 is the "Create a new" entry and
// song i sits at i + 1, so the third song gives 3. This holds only while showImportDialog fills
// the box in the order of getSongs.
int PracticeComponent::WebLoops::preselectedDestination (const WebLoop& loop) const
{
    const auto id = WebLoopImport::preselectedSongId (model.getLibrary(), loop);

    if (id.isNotEmpty())
        for (size_t i = 0; i < model.getSongs().size(); ++i)
            if (model.getSongs()[i].id == id)
                return (int) i + 1;

    return 0;
}

void PracticeComponent::WebLoops::showImportDialog (const WebLoop& given)
{
    if (raiseOpenDialog())
        return;

    ImportChoice choice;
    juce::String error;

    // From here on the dialog and the commit use the re-read copy in choice.loop, not the loop
    // that was passed in.
    if (! reReadWebLoop (given, choice.loop, error))
    {
        showMessage (error);
        return;
    }

    // A library that could not be read takes no import; its error is shown instead of the dialog.
    if (model.getLibrary().readError.isNotEmpty())
    {
        showMessage (model.getLibrary().readError);
        return;
    }

    // Must come before the destinations are listed: a reload afterwards could leave the dialog
    // offering the songs from before it.
    if (model.isManagerVisible() && actions.reloadIfChanged != nullptr)
        actions.reloadIfChanged();

    saveChanges();

    if (actions.showManager != nullptr)
        actions.showManager();

    const auto& loop = choice.loop;
    auto* dialog = new juce::AlertWindow ("Import YouTube Loop",
                                          "Choose a Practice entry for this loop.\nYour local audio and linked rig will stay unchanged.",
                                          juce::MessageBoxIconType::NoIcon, &view);
    auto& panel = addDialogTextPanel (*dialog, 200);
    panel.addRow (loop.contentType, songLabel (loop.title, loop.artist));
    panel.addRow ("Section", loop.loopName);
    panel.addRow ("Loop", formatLoopTime (loop.startSeconds) + " to " + formatLoopTime (loop.endSeconds));
    panel.addRow ("Speed", formatShortestNumber (loop.playbackRate) + "x");
    panel.addRow ("Video", webLoopSourceUrl (loop.videoId));

    if (loop.notes.trim().isNotEmpty())
        panel.addRow ("Notes", loop.notes);

    // destinations and choice.songIds run in parallel, because the box gives back only an index.
    // Entry 0 has an empty id for the new entry, and each song must be added to both lists.
    juce::StringArray destinations { "Create a new " + loop.contentType + " entry" };
    choice.songIds.add ({});

    for (const auto& song : model.getSongs())
    {
        destinations.add (songLabel (song.title, song.artist));
        choice.songIds.add (song.id);
    }

    dialog->addComboBox ("destination", destinations, "Save To");
    dialog->getComboBoxComponent ("destination")->setSelectedItemIndex (preselectedDestination (loop), juce::dontSendNotification);
    dialog->addComboBox ("duplicate", { "Update matching video and section", "Save as a new section" }, "Matching Section");
    dialog->getComboBoxComponent ("duplicate")->setSelectedItemIndex (0, juce::dontSendNotification);
    dialog->addButton ("Save", 1);
    dialog->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    layoutDialogFields (*dialog, 520);
    openDialog = dialog;

    juce::WeakReference<WebLoops> weakThis (this);
    // The choice is copied into the callback because this function returns while the dialog is
    // still up. The last argument hands the dialog to the modal manager, which deletes it after
    // the callback, so its boxes can still be read there.
    dialog->enterModalState (true, juce::ModalCallbackFunction::create ([weakThis, dialog, choice] (int result)
    {
        if (weakThis != nullptr)
            weakThis->commitImport (result, *dialog, choice);
    }), true);
}

void PracticeComponent::WebLoops::commitImport (int result, juce::AlertWindow& dialog, const ImportChoice& choice)
{
    // Cleared first, on Cancel as well; otherwise the error message below would be taken for a
    // second request and dropped.
    openDialog = nullptr;

    if (result != 1)
        return;

    const auto index = dialog.getComboBoxComponent ("destination")->getSelectedItemIndex();

    // A box without a selection gives -1, which ends the import here before it can index songIds.
    if (! juce::isPositiveAndBelow (index, choice.songIds.size()))
        return;

    const bool updateMatching = dialog.getComboBoxComponent ("duplicate")->getSelectedItemIndex() == 0;
    // Copied as a string before the commit, since a pointer to the selected song may not outlive a
    // change to the song vector.
    const auto selectedId = model.getSelectedSong() != nullptr ? model.getSelectedSong()->id : juce::String();
    const auto filed = WebLoopImport::commit (model.getLibrary(), choice.loop, choice.songIds[index], updateMatching);

    // The song vector may have been rebuilt: find the selection again by id.
    model.setSelectedIndex (-1);

    for (size_t i = 0; i < model.getSongs().size(); ++i)
        if (model.getSongs()[i].id == selectedId)
            model.setSelectedIndex ((int) i);

    // The selection is already restored at this point, so a failed import leaves the user on the
    // same song, if it still exists.
    if (filed.error.isNotEmpty())
    {
        model.noteSongsChanged();
        showMessage (filed.error);
        return;
    }

    // Found by the id the commit returned, as a newly created entry has no index known here.
    int filedIndex = -1;

    for (size_t i = 0; i < model.getSongs().size(); ++i)
        if (model.getSongs()[i].id == filed.songId)
            filedIndex = (int) i;

    model.showAmongAllSongs (filedIndex);

    if (actions.showManager != nullptr)
        actions.showManager();

    model.showStatus (WebLoopImport::savedMessage);
}

//==============================================================================
void PracticeComponent::WebLoops::addMenu (juce::PopupMenu& menu, const juce::String& songId) const
{
    juce::PopupMenu sub;
    sub.addItem (pasteLinkId, "Import pasted Tonmarr link...");
    sub.addItem (chooseFileId, "Import .tonmarr-practice file...");
    sub.addItem (openSongId, "Open in Web Looper");

    // An unknown song or one without loops gets just the three fixed items.
    if (const auto* song = model.getLibrary().findSong (songId); song != nullptr && ! song->webLoops.empty())
    {
        sub.addSeparator();

        // Ids from 7000 belong to the song menu's routine items.
        for (size_t i = 0; i < song->webLoops.size() && firstLoopId + 3 * (int) i + 2 < 7000; ++i)
        {
            // The loop with index 2 gets 6006 to 6008. The last one that fits has index 332 and
            // ids 6996 to 6998; further loops are left out of the menu.
            const int base = firstLoopId + 3 * (int) i;
            juce::PopupMenu loopMenu;
            loopMenu.addItem (base, "Open in Web Looper");
            loopMenu.addItem (base + 1, "Rename...");
            loopMenu.addItem (base + 2, "Remove");
            sub.addSubMenu ("YouTube: " + song->webLoops[i].loopName, loopMenu);
        }
    }

    menu.addSeparator();
    menu.addSubMenu ("Web loops", sub);
}

// False leaves the result to the caller, including 0 for a dismissed menu. Anything above 5000
// counts as handled, and ids from 7000 would be read as loops too, so the song menu must take out
// its own ids before calling this.
bool PracticeComponent::WebLoops::handleMenuResult (int result, const juce::String& songId)
{
    if (result <= 5000)
        return false;

    if (result == pasteLinkId)
        showPasteDialog();
    else if (result == chooseFileId)
        showFileDialog();
    else if (result == openSongId)
        openSongPage (songId);
    else if (result >= firstLoopId)
    {
        // Reverses the numbering of addMenu: 6007 is 7 past the base, so index 2 and remainder 1,
        // the rename of the third loop.
        const int index = (result - firstLoopId) / 3;

        switch ((result - firstLoopId) % 3)
        {
            case 0:  openSavedLoop (songId, index); break;
            case 1:  showRenameDialog (songId, index); break;
            default: removeSavedLoop (songId, index); break;
        }
    }

    return true;
}

// This dialog is not stored in openDialog, so the import started from its callback is not blocked
// by the dialog it came from.
void PracticeComponent::WebLoops::showPasteDialog()
{
    auto* dialog = new juce::AlertWindow ("Import web loop", "Paste a tonmarr://practice/save link.",
                                          juce::MessageBoxIconType::NoIcon, &view);
    dialog->addTextEditor ("link", {}, "Import link");
    dialog->getTextEditor ("link")->setInputRestrictions ((int) WebLoopLimits::maxLinkBytes);
    dialog->addButton ("Import", 1);
    dialog->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    layoutDialogFields (*dialog, 520);

    juce::WeakReference<WebLoops> weakThis (this);
    dialog->enterModalState (true, juce::ModalCallbackFunction::create ([weakThis, dialog] (int result)
    {
        if (result == 1 && weakThis != nullptr)
            weakThis->importLink (dialog->getTextEditorContents ("link").trim());
    }), true);
    focusFirstDialogField (*dialog);
}

void PracticeComponent::WebLoops::showFileDialog()
{
    // Kept in a member because the chooser must live until its asynchronous callback has run.
    fileChooser = std::make_unique<juce::FileChooser> ("Import YouTube web loop", juce::File(), "*.tonmarr-practice");
    juce::WeakReference<WebLoops> weakThis (this);
    fileChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                              [weakThis] (const juce::FileChooser& chooser)
    {
        const auto file = chooser.getResult();

        // A cancelled chooser gives an empty file, which fails this test.
        if (weakThis != nullptr && file.existsAsFile())
            weakThis->importFile (file);
    });
}

void PracticeComponent::WebLoops::openSongPage (const juce::String& songId)
{
    juce::URL parameters;

    // Without a matching song the page still opens, just without parameters.
    if (const auto* song = model.getLibrary().findSong (songId))
        parameters = parameters.withParameter ("title", song->title).withParameter ("artist", song->artist)
                               .withParameter ("entryId", song->id).withParameter ("catalogId", song->catalogId);

    // The address is already complete and encoded; parsing it would take its query apart and
    // encode it again.
    if (openUrl != nullptr)
        openUrl (juce::URL::createWithoutParsing (webLooperPageUrl (parameters)));
}

void PracticeComponent::WebLoops::openSavedLoop (const juce::String& songId, int index)
{
    const auto* song = model.getLibrary().findSong (songId);

    if (song == nullptr || ! juce::isPositiveAndBelow (index, (int) song->webLoops.size()))
        return;

    // Works on a copy that takes the song's current id, title and artist, so the link follows a
    // renamed song while the saved loop stays as it is.
    auto loop = song->webLoops[(size_t) index];
    loop.entryId = song->id;
    loop.title = song->title;
    loop.artist = song->artist;
    const auto link = makeWebLooperUrl (loop);

    if (link.isEmpty())
        showMessage ("The saved loop metadata is invalid. Rename the song or section and try again.");
    else if (openUrl != nullptr)
        openUrl (juce::URL::createWithoutParsing (link));
}

void PracticeComponent::WebLoops::showRenameDialog (const juce::String& songId, int index)
{
    const auto* song = model.getLibrary().findSong (songId);

    if (song == nullptr || ! juce::isPositiveAndBelow (index, (int) song->webLoops.size()))
        return;

    // A full copy, because the index may point to another loop by the time the dialog is answered.
    const auto original = song->webLoops[(size_t) index];
    auto* dialog = new juce::AlertWindow ("Rename web loop", {}, juce::MessageBoxIconType::NoIcon, &view);
    dialog->addTextEditor ("name", original.loopName, "Section name");
    dialog->getTextEditor ("name")->setInputRestrictions (maxLoopNameLength);
    dialog->addButton ("Rename", 1);
    dialog->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    layoutDialogFields (*dialog, 320);

    juce::WeakReference<WebLoops> weakThis (this);
    dialog->enterModalState (true, juce::ModalCallbackFunction::create ([weakThis, &viewModel = model, dialog, songId, original] (int result)
    {
        if (result != 1 || weakThis == nullptr)
            return;

        auto* current = viewModel.getLibrary().findSong (songId);

        if (current == nullptr)
            return;

        auto& loops = current->webLoops;
        // Finds the loop by content. The times can be compared exactly, as original is an
        // unaltered copy. If the loop was changed or removed in the meantime, the rename ends
        // without a message.
        const auto it = std::find_if (loops.begin(), loops.end(), [&original] (const WebLoop& l)
        {
            return l.videoId == original.videoId && l.loopName == original.loopName
                   && l.startSeconds == original.startSeconds && l.endSeconds == original.endSeconds;
        });

        if (it == loops.end())
            return;

        // The new name is tried on a copy and re-read like an import, so a rejected name leaves
        // the saved loop untouched.
        auto renamed = *it;
        renamed.loopName = dialog->getTextEditorContents ("name").trim();
        WebLoop reRead;
        juce::String error;

        if (! reReadWebLoop (renamed, reRead, error))
        {
            weakThis->showMessage (error);
            return;
        }

        // Names must be unique within the song, whatever the video, and case counts. The loop
        // itself is skipped, so confirming an unchanged name is accepted.
        for (auto other = loops.begin(); other != loops.end(); ++other)
            if (other != it && other->loopName == reRead.loopName)
            {
                weakThis->showMessage ("A web section with this name already exists.");
                return;
            }

        *it = reRead;
        viewModel.markChanged();
        weakThis->saveChanges();
    }), true);
    focusFirstDialogField (*dialog);
}

void PracticeComponent::WebLoops::removeSavedLoop (const juce::String& songId, int index)
{
    auto* song = model.getLibrary().findSong (songId);

    if (song == nullptr || ! juce::isPositiveAndBelow (index, (int) song->webLoops.size()))
        return;

    // Later loops move down by one, so menu ids handed out before this no longer match them.
    song->webLoops.erase (song->webLoops.begin() + index);
    model.markChanged();
    saveChanges();

    if (actions.refreshEditor != nullptr)
        actions.refreshEditor();
}

//==============================================================================
bool PracticeComponent::WebLoops::openSelectedSongsLoop (juce::Component& menuTarget)
{
    // False means there was nothing to open. With several loops the result is true as soon as the
    // menu is requested, even if the user then dismisses it.
    const auto* song = model.getSelectedSong();

    if (song == nullptr || song->webLoops.empty())
        return false;

    if (song->webLoops.size() == 1)
    {
        openSelectedSongsLoopAt (0);
        return true;
    }

    juce::PopupMenu menu;

    // Ids start at 1 because a dismissed menu returns 0.
    for (size_t i = 0; i < song->webLoops.size(); ++i)
        menu.addItem ((int) i + 1, song->webLoops[i].title);

    juce::WeakReference<WebLoops> weakThis (this);
    const auto songId = song->id;

    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&menuTarget), [weakThis, songId] (int result)
    {
        if (weakThis == nullptr || result <= 0)
            return;

        // The selection can change while the menu is up, and the index means something only for
        // the song it was built from.
        if (auto* s = weakThis->model.getSelectedSong(); s != nullptr && s->id == songId)
            weakThis->openSelectedSongsLoopAt (result - 1);
    });

    return true;
}

void PracticeComponent::WebLoops::openSelectedSongsLoopAt (int index)
{
    const auto* song = model.getSelectedSong();

    if (song == nullptr || ! juce::isPositiveAndBelow (index, (int) song->webLoops.size()))
        return;

    const auto link = makeWebLooperUrl (song->webLoops[(size_t) index]);

    // A missing openUrl hook is reported like an invalid link, so the user gets an answer either
    // way.
    if (link.isEmpty() || openUrl == nullptr)
    {
        showMessage ("This saved loop could not be opened.");
        return;
    }

    openUrl (juce::URL::createWithoutParsing (link));

    // Reached only once the link has been handed to openUrl; a loop that could not be opened
    // starts no timing.
    if (actions.startLinkTiming != nullptr)
        actions.startLinkTiming();
}
