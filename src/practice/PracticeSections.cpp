/*
 * Edits the section markers of the selected song and opens the dialogs and menus that lead to
 * those edits. An edit changes the song's section list in place and then tells the model. Dialogs
 * and menus answer later, so each callback carries the song id and values such as the section's
 * start, and the song is checked and the section looked up again before anything is changed. The
 * list must stay ordered by start, and selectedSection is an index into it, so code that inserts,
 * moves or removes a section has to settle that index as well.
 */
#include "practice/PracticeSections.h"
#include "practice/PracticeLinkedPreset.h"
#include "practice/PracticeTransport.h"
#include "practice/PracticeWaveform.h"
#include "sources/PracticePlayer.h"
#include "ui/DialogFieldFocus.h"
#include "ui/DialogHelpers.h"
#include "ui/StrumhallLookAndFeel.h"

#include <algorithm>

namespace
{
    // Markers closer than 50 ms count as the same spot: addMarker selects the existing one instead
    // of adding another, and ensureStartMarker accepts a first marker at up to 0.05 s as the
    // start.
    constexpr double sameMarkerSeconds = 0.05;
    const char* const followActiveSceneText = "Follow active scene";

    // Ids start at 1 because a popup menu reports 0 when it is dismissed. Ids 2 to 5 stand for
    // scenes 0 to 3 (firstSceneId + scene), so nothing else may take 3, 4 or 5, and
    // followActiveSceneId must stay right behind them for the range test in applyMarkerMenuResult.
    enum MarkerMenuId { deleteMarkerId = 1, firstSceneId = 2, followActiveSceneId = 6, renameSectionId = 7 };
    enum WaveformMenuId { addMarkerId = 1, removeTrackId = 2, chooseTrackId = 3, choosePdfId = 4, removePdfId = 5 };

    // The order matters beyond display: selectSection takes the next element's start as the loop
    // end, moveSection searches with upper_bound, and ensureStartMarker looks at the front element
    // alone.
    void sortByStart (std::vector<SongSection>& sections)
    {
        std::stable_sort (sections.begin(), sections.end(),
                          [] (const SongSection& a, const SongSection& b) { return a.start < b.start; });
    }
}

PracticeComponent::Sections::Sections (juce::Component& v, PracticeViewModel& m, PracticePlayer& p, Waveform& w,
                                       Transport& t, const PracticeLinkedPreset& preset, Hooks h, Actions a)
    : view (v), model (m), player (p), waveform (w), transport (t), linkedPreset (preset), hooks (h), actions (std::move (a))
{
}

//==============================================================================
int PracticeComponent::Sections::activeScene() const
{
    return hooks.activeScene != nullptr ? hooks.activeScene() : -1;
}

bool PracticeComponent::Sections::sceneHasName (int scene) const
{
    if (scene < 0 || scene > 3 || hooks.sceneNames == nullptr)
        return false;

    return hooks.sceneNames()[scene].trim().isNotEmpty();
}

// A negative scene means the active one here, or scene 0 when the activeScene hook is unset; if
// the hook itself answers with a negative number, the label is empty. An empty name falls back to
// a one-based number, so scene 2 reads "Scene 3".
juce::String PracticeComponent::Sections::sceneLabel (int scene) const
{
    if (scene < 0)
    {
        scene = hooks.activeScene != nullptr ? hooks.activeScene() : 0;

        if (scene < 0)
            return {};
    }

    if (scene > 3)
        return {};

    const auto name = hooks.sceneNames != nullptr ? hooks.sceneNames()[scene] : juce::String();
    return name.isNotEmpty() ? name : "Scene " + juce::String (scene + 1);
}

//==============================================================================
bool PracticeComponent::Sections::canEditOnTrack() const
{
    const auto* song = model.getSelectedSong();
    return song != nullptr && ! player.isLoading() && player.getDurationSeconds() > 0.0;
}

// With askName the work goes to addSectionAt, whose dialog comes back here through finishAddDialog
// with askName false. In an empty list, adding at 12.0 s creates "Section 1", ensureStartMarker
// puts "Start" at 0.0 before it, and the new marker ends up selected at index 1.
void PracticeComponent::Sections::addMarker (double seconds, bool askName)
{
    auto* song = model.getSelectedSong();

    if (song == nullptr || song->audio.isEmpty() || ! canEditOnTrack())
        return;

    if (askName)
    {
        addSectionAt (seconds);
        return;
    }

    const auto t = juce::jlimit (0.0, player.getDurationSeconds(), seconds);
    auto& list = song->sections;

    // Runs before anything is inserted: at 10.03 s beside a marker at 10.00 s the list stays as it
    // is and the existing marker becomes the selection.
    for (int i = 0; i < (int) list.size(); ++i)
    {
        if (std::abs (list[(size_t) i].start - t) < sameMarkerSeconds)
        {
            selectSection (i, false);
            return;
        }
    }

    SongSection section;
    section.name = "Section " + juce::String ((int) list.size() + 1);
    section.start = t;
    section.scene = -1;
    list.push_back (section);
    sortByStart (list);
    ensureStartMarker();

    // Sorting and a possible "Start" marker have shifted positions, so the new section is found by
    // its start. Exact comparison works because t was stored unchanged and the check above ruled
    // out an equal start.
    for (int i = 0; i < (int) list.size(); ++i)
        if (list[(size_t) i].start == t)
            selectedSection = i;

    refreshSectionControls();
    model.markChanged();
}

// Returns whether it inserted the marker; an empty list stays empty. It neither refreshes the
// controls nor marks the model changed, so the caller has to, as addMarker does.
bool PracticeComponent::Sections::ensureStartMarker()
{
    auto* song = model.getSelectedSong();

    if (song == nullptr || song->sections.empty() || song->sections.front().start <= sameMarkerSeconds)
        return false;

    SongSection start;
    start.name = "Start";
    start.start = 0.0;
    start.scene = -1;
    song->sections.insert (song->sections.begin(), start);

    // The insertion at the front moves the other sections up by one, and the index follows to keep
    // naming the same section.
    if (selectedSection >= 0)
        ++selectedSection;

    return true;
}

// Takes the section out, clamps its new start to the track and puts it back where the order holds,
// so no full sort is needed. With starts 0, 10 and 20, moving index 1 to 25 leaves 0 and 20, and
// it goes in at index 2. Continue with the returned index, because the old one may now name a
// neighbour; -1 means nothing was moved.
int PracticeComponent::Sections::moveSection (int index, double newStart)
{
    auto* song = model.getSelectedSong();

    if (song == nullptr || ! juce::isPositiveAndBelow (index, (int) song->sections.size()) || player.isLoading())
        return -1;

    auto& list = song->sections;
    auto section = list[(size_t) index];
    list.erase (list.begin() + index);
    section.start = juce::jlimit (0.0, player.getDurationSeconds(), newStart);

    // After the last section whose start is not greater than the new one.
    auto at = std::upper_bound (list.begin(), list.end(), section.start,
                                [] (double t, const SongSection& s) { return t < s.start; });
    const auto newIndex = (int) (at - list.begin());
    list.insert (at, section);

    selectedSection = newIndex;
    refreshSectionControls();
    model.markChanged();
    return newIndex;
}

void PracticeComponent::Sections::removeSection (int index)
{
    auto* song = model.getSelectedSong();

    if (song == nullptr || ! juce::isPositiveAndBelow (index, (int) song->sections.size()))
        return;

    song->sections.erase (song->sections.begin() + index);
    // Later sections have moved down by one, so an old index could name the wrong one; the
    // selection is dropped whichever section was removed.
    selectedSection = -1;
    refreshSectionControls();
    model.markChanged();
}

// An index out of range clears the selection rather than failing, which lets
// refreshSectionControls pass in the stored index after any edit of the list. Playback and the
// rig's scene are touched only with loopIt.
void PracticeComponent::Sections::selectSection (int index, bool loopIt)
{
    const PracticeViewModel::FillingControls filling (model);
    auto* song = model.getSelectedSong();
    const bool valid = song != nullptr && juce::isPositiveAndBelow (index, (int) song->sections.size());
    selectedSection = valid ? index : -1;

    if (valid && loopIt)
    {
        const auto& list = song->sections;
        song->loopA = list[(size_t) index].start;
        // A section ends where the next begins, and the last one at the track's end: with starts
        // 0, 12 and 30, index 1 loops 12 to 30 and index 2 loops 30 to the duration.
        song->loopB = index + 1 < (int) list.size() ? list[(size_t) index + 1].start : player.getDurationSeconds();
        player.seek (juce::jmax (0.0, song->loopA));
        transport.applyLoopToPlayer();
        transport.resetSectionTracking();

        const auto scene = list[(size_t) index].scene;

        // A section without a scene (-1) leaves the rig as it is, and so does a missing linked
        // preset.
        if (! linkedPreset.isMissing() && scene >= 0 && hooks.changeScene != nullptr)
            hooks.changeScene (scene);
    }

    waveform.repaint();
}

void PracticeComponent::Sections::refreshSectionControls()
{
    const PracticeViewModel::FillingControls filling (model);
    selectSection (selectedSection, false);
    transport.resetSectionTracking();
    waveform.repaint();
}

//==============================================================================
void PracticeComponent::Sections::placeDialogNearMarker (juce::Component& dialog, double seconds) const
{
    // The placement uses the dialog's current width and height, so its fields have to be laid out
    // first.
    const auto point = waveform.screenPointAt (seconds);

    if (! point.has_value())
        return;

    const auto screen = *point;
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForPoint (screen);

    if (display == nullptr)
        return;

    const auto area = display->userArea;
    const int dw = dialog.getWidth(), dh = dialog.getHeight();
    int left = screen.x + 14;

    // Flips to the marker's left when the right side lacks room. On a display from 0 to 1920 with
    // the marker at 1800, a 320-wide dialog would reach 2134, so it goes to 1800 - 320 - 14 =
    // 1466.
    if (left + dw > area.getRight())
        left = screen.x - dw - 14;

    left = juce::jmax (left, area.getX());
    const int top = screen.y + 24 < area.getY() ? area.getY()
                                                : juce::jmin (screen.y + 24, juce::jmax (area.getY(), area.getBottom() - dh));
    dialog.setTopLeftPosition (left, top);
}

void PracticeComponent::Sections::addSectionAt (double seconds)
{
    auto* song = model.getSelectedSong();

    if (song == nullptr || ! canEditOnTrack())
        return;

    const auto t = juce::jlimit (0.0, player.getDurationSeconds(), seconds);
    auto* dialog = new juce::AlertWindow ("Add Section", {}, juce::MessageBoxIconType::NoIcon, &view);
    dialog->addTextEditor ("name", "Section " + juce::String ((int) song->sections.size() + 1), "SECTION");

    // The two lists run in parallel, so a combo box index can be turned back into a scene. If only
    // scenes 0 and 2 have names, scenes becomes {0, 2, -1}, and the second entry means scene 2.
    std::vector<int> scenes;
    juce::StringArray labels;

    for (int i = 0; i < 4; ++i)
    {
        if (sceneHasName (i))
        {
            scenes.push_back (i);
            labels.add (sceneLabel (i));
        }
    }

    if (! scenes.empty())
    {
        // The last choice switches no scene, as the marker menu's.
        scenes.push_back (-1);
        labels.add (followActiveSceneText);
        dialog->addComboBox ("scene", labels, "SCENE");
        auto* box = dialog->getComboBoxComponent ("scene");
        const int active = activeScene();
        // The search stops before the trailing -1; otherwise an unknown active scene, which is
        // also -1, would preselect the follow entry. Without a match the first named scene is
        // selected.
        const auto found = std::find (scenes.begin(), scenes.end() - 1, active);
        box->setSelectedItemIndex (found != scenes.end() - 1 ? (int) (found - scenes.begin()) : 0, juce::dontSendNotification);
        box->getProperties().set (StyleProperty::nameDropdown, true);
    }

    dialog->addButton ("Add", 1, juce::KeyPress (juce::KeyPress::returnKey));
    dialog->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    layoutDialogFields (*dialog, 320);
    placeDialogNearMarker (*dialog, t);
    openDialog = dialog;

    juce::WeakReference<Sections> weakThis (this);
    const auto songId = song->id;

    // The true passed last makes JUCE delete the dialog once it is dismissed, after this callback
    // has run, so the raw pointer may be read here but not kept.
    dialog->enterModalState (true, juce::ModalCallbackFunction::create ([weakThis, dialog, songId, t, scenes] (int result)
    {
        if (result == 1 && weakThis != nullptr)
            weakThis->finishAddDialog (*dialog, songId, t, scenes);
    }), true);
    focusFirstDialogField (*dialog);
}

void PracticeComponent::Sections::finishAddDialog (juce::AlertWindow& dialog, const juce::String& songId, double seconds,
                                                   const std::vector<int>& scenes)
{
    const auto* song = model.getSelectedSong();

    if (song == nullptr || song->id != songId || player.isLoading())
        return;

    const auto name = dialog.getTextEditorContents ("name").trim();

    if (name.isEmpty())
        return;

    // Stays -1 when the dialog had no scene box, because no scene was named.
    int scene = -1;

    if (auto* box = dialog.getComboBoxComponent ("scene"))
    {
        const auto chosen = box->getSelectedItemIndex();

        if (juce::isPositiveAndBelow (chosen, (int) scenes.size()))
            scene = scenes[(size_t) chosen];
    }

    // addMarker leaves the marker selected, so selectedSection tells which section to fill in. If
    // one already stood within 0.05 s, that section takes the typed name and the chosen scene.
    addMarker (seconds, false);

    if (auto* current = model.getSelectedSong(); current != nullptr
                                                    && juce::isPositiveAndBelow (selectedSection, (int) current->sections.size()))
    {
        auto& section = current->sections[(size_t) selectedSection];
        section.name = name;
        section.scene = scene;
    }

    refreshSectionControls();
    model.markChanged();
}

void PracticeComponent::Sections::renameSection (int index)
{
    const auto* song = model.getSelectedSong();

    if (song == nullptr || ! juce::isPositiveAndBelow (index, (int) song->sections.size()))
        return;

    const auto& section = song->sections[(size_t) index];
    auto* dialog = new juce::AlertWindow ("Rename Section", {}, juce::MessageBoxIconType::NoIcon, &view);
    dialog->addTextEditor ("name", section.name, "SECTION");
    dialog->addButton ("Rename", 1, juce::KeyPress (juce::KeyPress::returnKey));
    dialog->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    layoutDialogFields (*dialog, 320);
    placeDialogNearMarker (*dialog, section.start);
    openDialog = dialog;

    juce::WeakReference<Sections> weakThis (this);
    const auto songId = song->id;
    // The start identifies the section when the dialog closes; an index could by then name another
    // one.
    const auto start = section.start;

    dialog->enterModalState (true, juce::ModalCallbackFunction::create ([weakThis, dialog, songId, start] (int result)
    {
        if (result == 1 && weakThis != nullptr)
            weakThis->finishRenameDialog (*dialog, songId, start);
    }), true);
    focusFirstDialogField (*dialog);
}

void PracticeComponent::Sections::finishRenameDialog (juce::AlertWindow& dialog, const juce::String& songId, double start)
{
    auto* song = model.getSelectedSong();

    if (song == nullptr || song->id != songId)
        return;

    const auto name = dialog.getTextEditorContents ("name").trim();

    if (name.isEmpty())
        return;

    // A section moved meanwhile keeps its name.
    for (auto& section : song->sections)
    {
        if (section.start == start)
        {
            section.name = name;
            refreshSectionControls();
            model.markChanged();
            return;
        }
    }
}

//==============================================================================
juce::PopupMenu PracticeComponent::Sections::createMarkerMenu (int index) const
{
    juce::PopupMenu menu;
    const auto* song = model.getSelectedSong();

    if (song == nullptr || ! juce::isPositiveAndBelow (index, (int) song->sections.size()))
        return menu;

    const auto scene = song->sections[(size_t) index].scene;
    menu.addItem (renameSectionId, "Rename section");

    bool anyNamed = false;

    for (int j = 0; j < 4; ++j)
        anyNamed = anyNamed || sceneHasName (j);

    if (anyNamed)
    {
        menu.addSeparator();
        menu.addSectionHeader ("Assign scene");

        for (int j = 0; j < 4; ++j)
        {
            if (! sceneHasName (j))
                continue;

            juce::PopupMenu::Item item (sceneLabel (j));
            item.itemID = firstSceneId + j;
            item.isTicked = scene == j;
            item.colour = sceneColour (j);
            menu.addItem (item);
        }

        menu.addItem (followActiveSceneId, followActiveSceneText, true, scene < 0);
    }
    else if (scene >= 0)
    {
        // No scene has a name, yet this section is still bound to one, so the entry is offered as
        // the way to unbind it.
        menu.addItem (followActiveSceneId, followActiveSceneText);
    }

    menu.addSeparator();
    menu.addItem (deleteMarkerId, "Delete marker");
    return menu;
}

void PracticeComponent::Sections::showMarkerMenu (int index, juce::Point<int> screenPoint)
{
    const auto* song = model.getSelectedSong();

    if (song == nullptr || ! juce::isPositiveAndBelow (index, (int) song->sections.size()))
        return;

    selectSection (index, false);

    const auto songId = song->id;
    const auto start = song->sections[(size_t) index].start;
    const auto name = song->sections[(size_t) index].name;
    juce::WeakReference<Sections> weakThis (this);

    createMarkerMenu (index).showMenuAsync (juce::PopupMenu::Options()
                                                .withTargetComponent (&waveform)
                                                .withTargetScreenArea ({ screenPoint.x, screenPoint.y, 1, 1 }),
                                            [weakThis, songId, start, name] (int result)
                                            {
                                                if (weakThis != nullptr)
                                                    weakThis->applyMarkerMenuResult (result, songId, start, name);
                                            });
}

void PracticeComponent::Sections::applyMarkerMenuResult (int result, const juce::String& songId, double start,
                                                         const juce::String& name)
{
    auto* song = model.getSelectedSong();

    if (result <= 0 || song == nullptr || song->id != songId)
        return;

    // Positions may have shifted while the menu was open, so the section is looked up by start and
    // name together; if either has changed, nothing happens.
    int index = -1;

    for (int i = 0; i < (int) song->sections.size() && index < 0; ++i)
        if (song->sections[(size_t) i].start == start && song->sections[(size_t) i].name == name)
            index = i;

    if (index < 0)
        return;

    if (result == deleteMarkerId)
    {
        removeSection (index);
    }
    else if (result == renameSectionId)
    {
        renameSection (index);
    }
    else if (result >= firstSceneId && result <= followActiveSceneId)
    {
        // The id maps back by subtraction: 4 gives scene 2, while 6 stores -1. The rig does not
        // switch now, since selectSection is called without looping.
        song->sections[(size_t) index].scene = result == followActiveSceneId ? -1 : result - firstSceneId;
        selectSection (index, false);
        transport.resetSectionTracking();
        model.markChanged();
        waveform.repaint();
    }
}

juce::PopupMenu PracticeComponent::Sections::createWaveformMenu() const
{
    juce::PopupMenu menu;
    const auto* song = model.getSelectedSong();

    if (song == nullptr)
        return menu;

    const bool hasTrack = song->audio.isNotEmpty(), hasPdf = song->pdf.isNotEmpty();

    if (canEditOnTrack())
    {
        menu.addItem (addMarkerId, "Add marker...");
        menu.addSeparator();
    }

    menu.addItem (chooseTrackId, hasTrack ? "Replace backing track..." : "Choose backing track...");
    menu.addItem (choosePdfId, hasPdf ? "Replace tab / PDF file..." : "Choose tab / PDF file...");

    if (hasTrack || hasPdf)
    {
        menu.addSeparator();

        if (hasTrack)
            menu.addItem (removeTrackId, "Remove backing track");

        if (hasPdf)
            menu.addItem (removePdfId, "Remove tab / PDF file");
    }

    return menu;
}

void PracticeComponent::Sections::showWaveformMenu (double seconds, juce::Point<int> screenPoint)
{
    const auto* song = model.getSelectedSong();

    if (song == nullptr)
        return;

    const auto songId = song->id;
    juce::WeakReference<Sections> weakThis (this);

    createWaveformMenu().showMenuAsync (juce::PopupMenu::Options()
                                            .withTargetScreenArea ({ screenPoint.x, screenPoint.y, 1, 1 }),
                                        [weakThis, songId, seconds] (int result)
                                        {
                                            if (weakThis != nullptr)
                                                weakThis->applyWaveformMenuResult (result, songId, seconds);
                                        });
}

void PracticeComponent::Sections::applyWaveformMenuResult (int result, const juce::String& songId, double clickedSeconds)
{
    const auto* song = model.getSelectedSong();

    if (result <= 0 || song == nullptr || song->id != songId)
        return;

    switch (result)
    {
        case addMarkerId:
        {
            // A negative result means there is no cursor to use. The marker then goes to the
            // loop's start if the click fell inside the loop, and otherwise to the click: with a
            // loop from 10 to 20, clicking at 15 opens the dialog for 10, and clicking at 25 opens
            // it for 25.
            const auto cursor = waveform.cursorOr (-1.0);

            if (cursor >= 0.0)
                addSectionAt (cursor);
            else if (song->loopA < song->loopB && clickedSeconds >= song->loopA && clickedSeconds <= song->loopB)
                addSectionAt (song->loopA);
            else
                addSectionAt (clickedSeconds);

            break;
        }

        case removeTrackId:   if (actions.removeBackingTrack != nullptr) actions.removeBackingTrack(); break;
        case chooseTrackId:   if (actions.chooseFile != nullptr) actions.chooseFile (false); break;
        case choosePdfId:     if (actions.chooseFile != nullptr) actions.chooseFile (true); break;
        case removePdfId:     if (actions.removeLocalPdf != nullptr) actions.removeLocalPdf(); break;
        default: break;
    }
}
