/*
 * Edits the jam selected in the RiffManager library: settings, linked preset, group and the audio
 * of loops A and B. Widget callbacks take a copy of the stored jam, change it, write it back with
 * library.updateJam and, on failure, mostly refill the widgets from the library, which holds the
 * valid state. The selection is kept as index, storage id and name, so jamsChanged can find the
 * jam again after rows move. Suppress flags keep the filling of widgets from being taken for an
 * edit. Takes are loaded and saved through takes, and loadJam saves the current take before
 * replacing it.
 */
#include "jam/RiffEditorComponent.h"

#include "app/ProfileStore.h"
#include "jam/JamEditorFields.h"
#include "jam/JamEditorValues.h"
#include "jam/JamManagerDialogs.h"
#include "jam/JamManagerLayout.h"
#include "sources/BeatProject.h"
#include "sources/JamLoopAssignment.h"
#include "sources/JamMediaFolders.h"
#include "sources/RiffRecorder.h"
#include "look/Palette.h"
#include "look/UiFonts.h"

namespace
{
    // Extensions without dots or wildcards, as hasFileExtension expects them; it ignores case. The
    // chooser in chooseLoopFile has its own wildcard list, so a new format has to go into both.
    const char* const audioFilePattern = "wav;aif;aiff;flac;ogg;mp3";
    const char* const saveFailedText = "Could not save the Jam.";

    // Loops are numbered 0 and 1 throughout; here everything but 0 reads as B.
    juce::String partLetter (int part)     { return part == 0 ? "A" : "B"; }

    void setToggle (juce::Button& button, bool on)
    {
        JamEditorValues::setToggle (button, on);
    }
}

//==============================================================================
int RiffEditorComponent::LibraryListModel::getNumRows()
{
    // Rows are library indexes with no offset or filter, which is why selectedRowsChanged can pass
    // a row straight to selectRow.
    return panel.library.getNumJams();
}

void RiffEditorComponent::LibraryListModel::selectedRowsChanged (int lastRowSelected)
{
    // refreshList moves the row itself under suppressSelection, and a cleared list reports -1;
    // neither is a choice by the player.
    if (! panel.suppressSelection && lastRowSelected >= 0)
        panel.selectRow (lastRowSelected);
}

//==============================================================================
RiffEditorComponent::RiffEditorComponent (RiffManager& l, RiffRecorder& r)
    : library (l), looper (r), takes (l, r), controls (*this)
{
    libraryList.setModel (&listModel);
    libraryList.setColour (juce::ListBox::backgroundColourId, Palette::panel);
    // addChildComponent adds the list without making it visible; it stays hidden until setVisible
    // is called on it.
    addChildComponent (libraryList);

    statusLabel.setColour (juce::Label::textColourId, Palette::textSecondary);
    addChildComponent (statusLabel);

    // The callbacks are in place before showJamPage fills the widgets, so filling code must use
    // dontSendNotification or raise a suppress flag. setSelected comes before showJamPage because
    // the page shows the selected jam.
    wireControls();
    setSelected (library.getSelectedJam());
    showJamPage();
    // Registered last, so the library can't call jamsChanged while the panel is half built.
    library.addListener (this);
}

RiffEditorComponent::~RiffEditorComponent()
{
    // The library is held by reference and must outlive the panel; left registered, it would later
    // call a destroyed listener.
    library.removeListener (this);
    // Detached so the list can't ask a destroyed model for rows, whichever of the two members goes
    // first.
    libraryList.setModel (nullptr);
}

void RiffEditorComponent::wireControls()
{
    auto& c = controls;
    // Three grades of storing: storeUnlessFilling ignores changes made while refreshSceneChoices
    // fills the boxes, storeAndLayout also lays the page out again because a value such as the
    // mode decides which controls are shown, and store just writes.
    auto storeUnlessFilling = [this] { if (! suppressSceneEdits) storeEditorValues(); };
    auto storeAndLayout = [this] { storeEditorValues(); resized(); };
    auto store = [this] { storeEditorValues(); };

    for (auto* box : std::initializer_list<juce::ComboBox*> { &c.barsBoxA, &c.barsBoxB, &c.patternBoxA, &c.patternBoxB, &c.sceneBoxA, &c.sceneBoxB })
        box->onChange = storeUnlessFilling;

    for (auto* box : { &c.modeBox, &c.timeBox, &c.kitBox })
        box->onChange = storeAndLayout;

    for (auto* button : { &c.countInButton, &c.fillsButton, &c.loopButton, &c.recToDubButton })
        button->onClick = storeAndLayout;

    c.drumsButtonA.onClick = c.drumsButtonB.onClick = store;
    c.partNameBoxA.onChange = c.partNameBoxB.onChange = store;
    c.loopLevelSlider.onValueChange = c.drumLevelSlider.onValueChange = store;

    c.tempoLabel.onTextChange = [this] { onTempoEdited(); };
    c.presetBox.onChange = [this] { onPresetChosen(); };
    c.groupBox.onChange = [this] { onGroupChosen(); };
    c.oneLoopButton.onClick = [this] { setTwoLoops (false); };
    c.twoLoopsButton.onClick = [this] { setTwoLoops (true); };

    // part is captured by value, so each callback keeps its own loop number after the loop
    // variable is gone.
    for (int part = 0; part < 2; ++part)
    {
        // A beat of the player's own goes onto the loop through the chooser's My Beats.
        c.patternBox (part).onMyBeatChosen = [this, part] (const BeatProject& beat) { applyBeat (part == 0, beat); };
        c.openLoopButton (part).onClick = [this, part] { chooseLoopFile (part); };
        c.clearLoopButton (part).onClick = [this, part] { clearLoopAudio (part); };
    }

    // Return and loss of focus both commit, so one edit can arrive twice; commitNameEdit finds the
    // name unchanged the second time and writes nothing.
    c.nameEditor.onReturnKey = [this] { commitNameEdit(); };
    c.nameEditor.onFocusLost = [this] { commitNameEdit(); };
    c.nameEditor.onEscapeKey = [this]
    {
        const auto jam = selectedJam();
        // The stored name goes back before the focus is dropped. Dropping it runs onFocusLost and
        // so commitNameEdit, which would otherwise rename the jam to the text just cancelled.
        controls.nameEditor.setText (jam ? jam->name : juce::String(), false);
        juce::Component::unfocusAllComponents();
    };

    c.deleteButton.onClick = [this]
    {
        if (onDeleteJam != nullptr)
            onDeleteJam (selectedJamIndex);
    };
}

//==============================================================================
void RiffEditorComponent::setSelected (int index)
{
    // An index without a jam ends as -1 with empty id and name, which jamsChanged reads as no
    // selection. This changes just what the panel remembers; the widgets and the library's own
    // selection are left to the caller.
    const auto jam = library.getJam (index);
    selectedJamIndex = jam ? index : -1;
    selectedId = jam ? jam->storageId : juce::String();
    selectedName = jam ? jam->name : juce::String();
}

void RiffEditorComponent::jamRenamed (const juce::String& oldName, const juce::String& newName)
{
    // A jam with a storage id can be found by it under any name. One without an id is known by its
    // name alone, so the remembered name has to follow the rename or jamsChanged would look for
    // the old one.
    if (selectedId.isEmpty() && selectedName == oldName)
        selectedName = newName;
}

void RiffEditorComponent::jamsChanged()
{
    // The selected jam where it is now. When it is gone (deleted, or not in
    // a library reloaded in place) the library's selection counts.
    const bool hadJam = selectedId.isNotEmpty() || selectedName.isNotEmpty();
    // Rows may have moved, so the old index can't be trusted: with the jam at 3 and row 1 deleted,
    // it is now at 2. hadJam is taken earlier because setSelected may overwrite id and name below.
    selectedJamIndex = library.findJam (selectedId, selectedName);
    const bool sameJam = selectedJamIndex >= 0;

    if (! sameJam)
        setSelected (library.getSelectedJam());

    // A name being typed stays.
    auto& name = controls.nameEditor;
    // refreshEditor overwrites the name box, so the text is saved first. It is put back just for
    // the same jam; otherwise a name typed for a deleted jam would be committed to the one
    // selected in its place.
    const bool typing = name.hasKeyboardFocus (true);
    const auto typed = name.getText();

    refreshList();
    refreshEditor();

    if (typing && sameJam)
        name.setText (typed, false);

    // Called when there was a jam and the fallback found none either. It comes last, when list and
    // editor already show the empty state.
    if (hadJam && selectedJamIndex < 0 && onSelectedJamGone != nullptr)
        onSelectedJamGone();
}

// Returns the jam by value: changes to the result reach the library only through updateJam, and a
// copy held across a save or a rename can be out of date.
std::optional<RiffManager::Jam> RiffEditorComponent::selectedJam() const
{
    return library.getJam (selectedJamIndex);
}

bool RiffEditorComponent::hasSelection() const
{
    // Rejects -1 as well as an index left past the end by a shorter library.
    return juce::isPositiveAndBelow (selectedJamIndex, library.getNumJams());
}

void RiffEditorComponent::setStatus (const juce::String& text)
{
    statusLabel.setText (text, juce::dontSendNotification);

    if (showStatus != nullptr)
        showStatus (text);
}

void RiffEditorComponent::reportWriteFailure()
{
    // The refresh puts the stored values back into the widgets, so a refused edit doesn't stay on
    // screen as if it were saved.
    setStatus (saveFailedText);
    refreshEditor();
}

//==============================================================================
// Selection.

void RiffEditorComponent::selectAndLoadJam (int index)
{
    // A bad index leaves the present selection alone; passed on to selectRow, it would clear it.
    if (! juce::isPositiveAndBelow (index, library.getNumJams()))
        return;

    showJamPage();
    selectRow (index);
    // loadJam takes no index and works on the selection, so selectRow has to run first.
    loadJam();
}

// Selects for editing and leaves the looper's content as it is, unlike selectAndLoadJam.
void RiffEditorComponent::selectJam (int index)
{
    if (! juce::isPositiveAndBelow (index, library.getNumJams()))
        return;

    showJamPage();
    selectRow (index);
}

void RiffEditorComponent::selectRow (int index)
{
    // The panel's selection is set before the library's, so a jamsChanged call raised by
    // setSelectedJam would already look for the new jam.
    setSelected (index);
    library.setSelectedJam (index);
    refreshEditor();
    changed();
}

void RiffEditorComponent::reloadFromLibrary()
{
    // Here the library's selection wins outright, whereas jamsChanged first tries to keep the
    // panel's own jam.
    setSelected (library.getSelectedJam());
    refreshList();
    refreshEditor();
}

void RiffEditorComponent::refreshList()
{
    // chooseLoopFile notes this number before it opens the file chooser and drops the answer if
    // the list was rebuilt meanwhile.
    ++listGeneration;
    // selectRow below triggers selectedRowsChanged; without the flag each refresh would select the
    // jam again and announce a change nobody made.
    suppressSelection = true;
    libraryList.updateContent();

    if (hasSelection())
        libraryList.selectRow (selectedJamIndex, false, true);
    else
        libraryList.deselectAllRows();

    suppressSelection = false;
}

//==============================================================================
// Loading and the automatic save.

void RiffEditorComponent::loadJam()
{
    // Brings the selected jam into the looper in a fixed order: save the current take, load the
    // loops, load the preset, apply the settings. Either of the first two can end the load, and
    // then preset and settings stay as they were.
    auto jam = selectedJam();

    if (! jam)
        return;

    if (saveCurrentTake != nullptr)
    {
        // A take that couldn't be saved must not be replaced, so the load ends here.
        if (! saveCurrentTake())
            return;

        // That save may have reordered or extended the library: the
        // selection followed its jam.
        jam = selectedJam();

        if (! jam)
            return;
    }

    // Nothing below runs after a failure, so the jam isn't remembered as loaded either.
    if (! takes.loadLoops (*jam))
    {
        setStatus ("Could not load all loops. Current take kept; stop capture and check the WAV files.");
        return;
    }

    if (onJamApplied != nullptr)
        onJamApplied (*jam);

    // The preset goes first and the jam's settings after it, so where both set the same value the
    // jam's counts.
    if (jam->preset.isNotEmpty() && loadPreset != nullptr)
        loadPreset (jam->preset);

    takes.applySettings (*jam);
    // assignLoopFile and clearLoopAudio compare this jam with the selected one to tell whether a
    // loop edit must reach the looper too.
    takes.rememberLoadedJam (selectedJamIndex);
    setStatus (((jam->hasA || jam->hasB) ? "Loaded  " : "Loaded settings  ") + jam->name);

    if (onLoaded != nullptr)
        onLoaded();

    changed();
}

bool RiffEditorComponent::saveJam (const RiffManager::Jam& captured, bool saveAudio)
{
    int saved = -1;
    // The callback moves selection and page to the jam whose index saveTake hands it. saved
    // receives the index used in the message below and stays -1 until saveTake sets it.
    const auto result = takes.saveTake (captured, saveAudio, getCurrentPresetName, [this] (int index)
    {
        setSelected (index);
        showJamPage();
    }, saved);

    switch (result)
    {
        case JamTakeStore::SaveResult::capturing:
            // Refused without a status text, as capture is still running; the caller learns of it
            // from the return value alone.
            return false;

        case JamTakeStore::SaveResult::noNewJam:
            setStatus ("Could not automatically save Jam");
            return false;

        case JamTakeStore::SaveResult::failed:
            // A missing media folder is something the player can put right, so it gets its own
            // text with the path.
            if (isMediaFolderMissing())
                setStatus ("Not saved: " + readConfiguredMediaFolder().getFullPathName()
                           + " isn't available. Reconnect it or change the folder in Settings; your take is still here.");
            else
                setStatus ("Automatic save failed; your take is still here and Jam keeps retrying.");
            return false;

        case JamTakeStore::SaveResult::saved:
            break;
    }

    refreshList();
    setStatus ("Saved jam  " + library.getJamName (saved));
    return true;
}

//==============================================================================
// Library commands.

void RiffEditorComponent::showAddJamDialog (const juce::String& group)
{
    showJamPage();

    // Adding a jam ends in loadJam, which replaces the loops, so it can't start during capture.
    if (takes.isCapturing())
    {
        setStatus ("Stop capture before adding a jam");
        changed();
        return;
    }

    // The dialog answers later, when the panel may be gone; the SafePointer is null by then and
    // the answer is dropped.
    juce::Component::SafePointer<RiffEditorComponent> panel (this);

    JamManagerDialogs::showAddJam (this, JamTakeStore::nextFreeJamName (library), library.getGroups(), group,
                                   [panel] (const juce::String& name, const juce::String& chosenGroup)
    {
        if (panel != nullptr)
            panel->addJam (name, chosenGroup);
    });
}

void RiffEditorComponent::addJam (const juce::String& name, const juce::String& group)
{
    // Without a saved take no jam is added, so a failure leaves the library unchanged.
    if (saveCurrentTake != nullptr && ! saveCurrentTake())
        return;

    const int index = library.addJam (name, group);

    if (index < 0)
    {
        // A free name that still failed: the library could not be written.
        bool taken = name.trim().isEmpty();

        // Compared trimmed and without case: " blues " counts as taken when "Blues" exists. This
        // just picks the message, as addJam has already refused.
        for (int i = 0; i < library.getNumJams() && ! taken; ++i)
            taken = library.getJamName (i).equalsIgnoreCase (name.trim());

        setStatus (taken ? "Could not add jam (empty or duplicate name)" : saveFailedText);
        changed();
        return;
    }

    // The new jam must be selected before loadJam. That calls saveCurrentTake a second time, so
    // the callback has to cope with two calls in a row.
    setSelected (index);
    library.setSelectedJam (index);
    refreshList();
    refreshEditor();
    loadJam();
}

void RiffEditorComponent::commitNameEdit()
{
    const auto jam = selectedJam();

    if (! jam)
        return;

    const auto text = controls.nameEditor.getText().trim();

    // Writing the stored name back also removes spaces typed around an unchanged name.
    if (text.isEmpty() || text == jam->name)
    {
        controls.nameEditor.setText (jam->name, false);
        return;
    }

    // A rename can move the jam to another row, so the returned index replaces the old one; a
    // negative one means refused.
    const int index = library.renameJam (selectedJamIndex, text);

    if (index < 0)
    {
        // Restored before the message opens: if the box loses focus to it, commitNameEdit sees an
        // unchanged name and doesn't report the failure twice.
        controls.nameEditor.setText (jam->name, false);
        JamManagerDialogs::showRenameFailed (this, text);
        return;
    }

    setSelected (index);
    refreshList();
    refreshEditor();
    changed();
}

void RiffEditorComponent::onGroupChosen()
{
    const auto jam = selectedJam();
    const int id = controls.groupBox.getSelectedId();

    // Ids as set by refreshGroupChoices: 1 is ungrouped, 2 the new group command, 3 and up the
    // groups; 0 means nothing is chosen.
    if (! jam || id <= 0)
        return;

    if (id == 2)
    {
        // "New group..." is a command and not a value, so the box goes back to the jam's present
        // group before the callback runs.
        refreshGroupChoices();

        if (onNewGroup != nullptr)
            onNewGroup (jam->name);

        return;
    }

    // The move is left to the callback; an empty group name stands for ungrouped.
    if (onMoveJamToGroup != nullptr)
        onMoveJamToGroup (jam->name, id == 1 ? juce::String() : controls.groupBox.getText());
}

//==============================================================================
// The editor.

void RiffEditorComponent::showJamPage()
{
    auto& c = controls;

    for (auto* comp : std::initializer_list<juce::Component*> { &c.oneLoopButton, &c.twoLoopsButton, &c.tempoCaption,
                                                                 &c.tempoLabel, &c.presetCaption, &c.presetBox,
                                                                 &c.groupCaption, &c.groupBox })
        comp->setVisible (true);

    // Without a source of scene names the scene boxes have nothing to offer and stay hidden.
    for (auto* comp : std::initializer_list<juce::Component*> { &c.sceneCaptionA, &c.sceneBoxA, &c.sceneCaptionB, &c.sceneBoxB })
        comp->setVisible (getSceneNames != nullptr);

    refreshList();
    refreshEditor();
    resized();
}

void RiffEditorComponent::refreshEditor()
{
    auto& c = controls;
    const auto jam = selectedJam();

    for (auto* comp : c.jamControls())
        comp->setEnabled ((bool) jam);

    refreshGroupChoices();

    if (jam)
    {
        c.subtitleLabel.setText ("Jam setup and loops", juce::dontSendNotification);
        c.nameEditor.setText (jam->name, false);
        JamEditorValues::showJamValues (controls, *jam);
        refreshSceneChoices();
        refreshPresetChoices();
        // Set after the jamControls loop, so that the presence of audio has the last word on these
        // buttons.
        c.clearLoopButtonA.setEnabled (jam->hasA);
        c.clearLoopButtonB.setEnabled (jam->hasB);
    }
    else
    {
        c.clearLoopButtonA.setEnabled (false);
        c.clearLoopButtonB.setEnabled (false);
        c.subtitleLabel.setText ("Select a jam", juce::dontSendNotification);
        c.nameEditor.setText ({}, false);
        c.tempoLabel.setText ("120", juce::dontSendNotification);
        setToggle (c.oneLoopButton, false);
        setToggle (c.twoLoopsButton, true);
        refreshSceneChoices();
        refreshPresetChoices();
    }

    // The layout depends on the mode box and on the jam's loops, so it follows the filling.
    resized();
    updateLoopRows();
}

void RiffEditorComponent::refreshPresetChoices()
{
    // Makes onPresetChosen ignore changes during the fill; the setter restores the flag when the
    // method ends.
    const juce::ScopedValueSetter<bool> filling (suppressPresetEdits, true);
    const auto jam = selectedJam();
    const auto linked = jam ? jam->preset.trim() : juce::String();
    const auto names = JamEditorFields::presetChoices (getPresetNames != nullptr ? getPresetNames() : juce::StringArray(),
                                                       linked);
    auto& box = controls.presetBox;
    box.clear (juce::dontSendNotification);
    box.addItem ("No linked preset", 1);

    for (int i = 0; i < names.size(); ++i)
        box.addItem (names[i], i + 2);

    // Id 1 means no link and names start at 2, so the name at index 0 has id 2. A linked name not
    // in the list gives -1 + 2 = 1 and shows as no link.
    box.setSelectedId (linked.isEmpty() ? 1 : names.indexOf (linked) + 2, juce::dontSendNotification);
}

void RiffEditorComponent::refreshSceneChoices()
{
    // While this is raised, storeUnlessFilling writes nothing, so a half-filled box can't
    // overwrite the jam's scenes.
    const juce::ScopedValueSetter<bool> filling (suppressSceneEdits, true);
    const auto jam = selectedJam();
    auto names = getSceneNames != nullptr ? getSceneNames() : juce::StringArray();

    // A linked preset's scene names replace the current ones, since that preset is loaded along
    // with the jam.
    if (jam && jam->preset.trim().isNotEmpty() && getPresetSceneNames != nullptr)
        names = getPresetSceneNames (jam->preset);

    // When all names are blank the list is padded to at least four and the first gets a name: an
    // empty list becomes "Scene A" and three blanks, while six blanks stay six entries.
    if (getSceneNames != nullptr && names.joinIntoString ({}).trim().isEmpty())
    {
        while (names.size() < 4)
            names.add ({});

        names.set (0, "Scene A");
    }

    fillSceneChoices (controls.sceneBoxA, names, jam ? jam->sceneA : -1);
    fillSceneChoices (controls.sceneBoxB, names, jam ? jam->sceneB : -1);
    resized();
}

void RiffEditorComponent::refreshGroupChoices()
{
    auto& box = controls.groupBox;
    const auto jam = selectedJam();
    box.clear (juce::dontSendNotification);
    box.setEnabled ((bool) jam);

    if (! jam)
        return;

    const auto groups = library.getGroups();
    box.addItem ("Ungrouped", 1);

    // Ids 1 and 2 are taken by the fixed entries, so group 0 has id 3 and group 2 has id 5.
    for (int i = 0; i < groups.size(); ++i)
        box.addItem (groups[i], i + 3);

    box.addSeparator();
    box.addItem ("New group...", 2);

    // Compared without case. A group the library doesn't list shows as "Ungrouped", and nothing is
    // written for it.
    const int found = groups.indexOf (jam->group, true);
    box.setSelectedId (jam->group.isNotEmpty() && found >= 0 ? found + 3 : 1, juce::dontSendNotification);
}

void RiffEditorComponent::storeEditorValues()
{
    const auto jam = selectedJam();

    if (! jam)
        return;

    // Built from the stored jam and the widgets together, so every widget must be filled before
    // this runs; a half-filled page would be written as it stands.
    const auto copy = JamEditorValues::editedCopy (controls, *jam);
    setSceneBoxColour (controls.sceneBoxA, copy.sceneA);
    setSceneBoxColour (controls.sceneBoxB, copy.sceneB);

    if (! library.updateJam (selectedJamIndex, copy))
    {
        reportWriteFailure();
        return;
    }

    for (auto* button : { &controls.drumsButtonA, &controls.drumsButtonB })
    {
        // The property repeats the toggle state for drawing. Setting a property doesn't redraw the
        // button, hence the repaint.
        button->getProperties().set ("glow", button->getToggleState());
        button->repaint();
    }

    changed();
}

void RiffEditorComponent::onTempoEdited()
{
    const auto jam = selectedJam();

    if (! jam)
        return;

    double bpm = 0.0;

    if (! JamEditorFields::parseTempo (controls.tempoLabel.getText(), bpm))
    {
        // Unreadable text is replaced by the stored tempo, rounded, and nothing is written.
        controls.tempoLabel.setText (juce::String (juce::roundToInt (jam->bpm)), juce::dontSendNotification);
        return;
    }

    // The label is put in order before storing, because storeEditorValues works from the widgets:
    // 119.6 is shown as 120. No notification, or this method would run again.
    controls.tempoLabel.setText (juce::String (juce::roundToInt (bpm)), juce::dontSendNotification);
    storeEditorValues();
}

void RiffEditorComponent::onPresetChosen()
{
    if (suppressPresetEdits)
        return;

    // The link must be stored before refreshSceneChoices, which reads the preset from the
    // library's jam and not from the box.
    storeEditorValues();

    if (! hasSelection())
        return;

    const auto& box = controls.presetBox;
    // Read after the store: if that failed, refreshEditor has already put the old preset back into
    // the box. Id 1 gives an empty name, so removing the link loads nothing.
    const auto name = box.getSelectedId() > 1 ? box.getText() : juce::String();

    if (name.isNotEmpty() && loadPreset != nullptr)
        loadPreset (name);

    refreshSceneChoices();
}

void RiffEditorComponent::setTwoLoops (bool twoLoops)
{
    const auto jam = selectedJam();

    if (! jam)
    {
        // With no jam the click is undone, back to the two-loop state that refreshEditor shows for
        // an empty selection.
        setToggle (controls.oneLoopButton, false);
        setToggle (controls.twoLoopsButton, true);
        return;
    }

    if (jam->sectionB == twoLoops)
        return;

    auto copy = *jam;
    copy.sectionB = twoLoops;

    // With one loop nothing may still point at loop B: it is disarmed, play mode returns to 0 and
    // an active loop of 1 becomes 0. Its audio fields are left alone, so they are still there when
    // the second loop is turned on again.
    if (! twoLoops)
    {
        copy.playMode = 0;
        copy.armB = false;

        if (copy.active == 1)
            copy.active = 0;
    }

    if (! library.updateJam (selectedJamIndex, copy))
    {
        reportWriteFailure();
        return;
    }

    refreshEditor();
    changed();
}

void RiffEditorComponent::applyBeat (bool loopA, const BeatProject& beat)
{
    const auto jam = selectedJam();

    if (! jam)
        return;

    // Checked before anything is copied, so a refused beat leaves beat, drums and kit as they
    // were.
    if (jam->loopFree || jam->numerator != 4 || jam->denominator != 4)
    {
        setStatus ("Choose SONG mode and 4/4 before using this beat.");
        return;
    }

    // The jam takes the beat's JSON itself and no reference to a file in My Beats. The loop's
    // drums are switched on with it, so the choice takes effect at once.
    auto copy = *jam;
    (loopA ? copy.beatA : copy.beatB) = beat.json;
    (loopA ? copy.drums : copy.drumsB) = true;

    // Kit 0 gives way to kit 2 when a beat is applied; a kit already chosen stays.
    if (copy.drumKit == 0)
        copy.drumKit = 2;

    if (! library.updateJam (selectedJamIndex, copy))
    {
        setStatus (saveFailedText);
        return;
    }

    refreshEditor();
    changed();
}

//==============================================================================
// Loop audio.

void RiffEditorComponent::updateLoopRows()
{
    const auto jam = selectedJam();

    for (int part = 0; part < 2; ++part)
    {
        // A shown loop has either the open button and hint or the file name and clear button,
        // depending on its audio. Loop B of a one-loop jam hides all four, even when hasB is true.
        const bool audio = jam && (part == 0 ? jam->hasA : jam->hasB);
        const bool shown = jam && (part == 0 || jam->sectionB);
        controls.openLoopButton (part).setVisible (shown && ! audio);
        controls.loopHintLabel (part).setVisible (shown && ! audio);
        controls.loopFileLabel (part).setVisible (shown && audio);
        controls.clearLoopButton (part).setVisible (shown && audio);
        controls.loopFileLabel (part).setText (audio ? getLoopFileLabel (part) : juce::String(), juce::dontSendNotification);
    }

    // An empty rectangle contains no point, so loopCellAt can't return loop B as a drop target for
    // a one-loop jam.
    if (jam && ! jam->sectionB)
        audioCellB.setWidth (0);

    repaintCells();
}

void RiffEditorComponent::repaintCells()
{
    // Both cells are empty before the first layout; after that just their area is redrawn, not the
    // whole panel.
    if (! audioCellA.isEmpty() || ! audioCellB.isEmpty())
        repaint (JamManagerLayout::cellsArea (audioCellA, audioCellB));
}

juce::String RiffEditorComponent::getLoopFileLabel (int part) const
{
    const auto jam = selectedJam();

    if (! jam)
        return {};

    // The name stored with the jam comes first; without one the audio file's own name is shown.
    const auto& name = part == 0 ? jam->audioNameA : jam->audioNameB;
    return name.isNotEmpty() ? name : getLoopAudioFile (part).getFileNameWithoutExtension();
}

juce::File RiffEditorComponent::getLoopAudioFile (int part) const
{
    const auto jam = selectedJam();
    return jam ? library.jamAudioFile (jam->name, part) : juce::File();
}

void RiffEditorComponent::chooseLoopFile (int part)
{
    const auto jam = selectedJam();

    if (! jam)
        return;

    // The chooser answers later, so the panel, the list generation and the jam's identity are
    // noted now and compared then.
    juce::Component::SafePointer<RiffEditorComponent> panel (this);
    const auto generation = listGeneration;
    const auto id = jam->storageId, name = jam->name;

    // Upper-case patterns too: the desktop's chooser may filter by case.
    chooser = std::make_shared<juce::FileChooser> ("Assign WAV to loop " + partLetter (part), jamsExportsFolder(),
                                                   "*.wav;*.aif;*.aiff;*.flac;*.ogg;*.mp3;*.WAV;*.AIF;*.AIFF;*.FLAC;*.OGG;*.MP3");
    // The callback holds this second reference, so the chooser lives until it has answered even if
    // the member is replaced by another one.
    auto keep = chooser;

    keep->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                       [panel, part, generation, id, name, keep] (const juce::FileChooser& fc)
    {
        const auto file = fc.getResult();

        // A cancelled chooser yields an empty File, which doesn't exist, so the same test covers
        // it.
        if (panel == nullptr || ! file.existsAsFile() || panel->listGeneration != generation)
            return;

        const auto jamNow = panel->selectedJam();

        // The generation misses a plain change of selection, since selectRow doesn't rebuild the
        // list. Id and name catch that, so the file can't land in another jam.
        if (jamNow && jamNow->name == name && jamNow->storageId == id)
            panel->assignLoopFile (file, part);
    });
}

void RiffEditorComponent::assignLoopFile (const juce::File& file, int part)
{
    if (! hasSelection() || ! isAudioFile (file))
        return;

    // True when the looper holds this very jam and must take the new audio too. hasSelection has
    // ruled out -1, so a negative answer for no loaded jam can't match.
    const bool looperHolds = takes.findLoadedJam() == selectedJamIndex;

    switch (JamLoopAssignment::assign (library, looper, selectedJamIndex, part, file, looperHolds))
    {
        case JamLoopAssignment::Result::importFailed:
            setStatus ("Could not import  " + file.getFileName());
            return;

        case JamLoopAssignment::Result::writeFailed:
        case JamLoopAssignment::Result::libraryFailed:
            // With the jam in the looper the audio is already there despite the failed write, so
            // the change is announced; otherwise just the failure is shown.
            if (looperHolds)
            {
                setStatus ("Imported to looper, but library write failed");
                changed();
            }
            else
            {
                setStatus (saveFailedText);
            }

            refreshEditor();
            return;

        case JamLoopAssignment::Result::done:
            break;
    }

    refreshList();
    refreshEditor();
    // CharPointer_UTF8 is needed because juce::String expects a plain char literal to be ASCII.
    setStatus ("Assigned  " + file.getFileNameWithoutExtension() + "  " + juce::String (juce::CharPointer_UTF8 ("\xe2\x86\x92"))
               + "  " + partLetter (part));
    changed();
}

void RiffEditorComponent::clearLoopAudio (int part)
{
    if (! hasSelection())
        return;

    const bool looperHolds = takes.findLoadedJam() == selectedJamIndex;

    // Every result but done is reported as a failed write, and the refresh shows what the library
    // still holds.
    if (JamLoopAssignment::clear (library, looper, selectedJamIndex, part, looperHolds) != JamLoopAssignment::Result::done)
    {
        reportWriteFailure();
        return;
    }

    refreshList();
    refreshEditor();
    setStatus ("Cleared loop " + partLetter (part));
    changed();
}

//==============================================================================
// Drops.

bool RiffEditorComponent::isAudioFile (const juce::File& file)
{
    // existsAsFile rules out a folder whose name ends like an audio file.
    return file.existsAsFile() && file.hasFileExtension (audioFilePattern);
}

int RiffEditorComponent::loopCellAt (juce::Point<int> point) const
{
    if (audioCellA.contains (point))
        return 0;

    return audioCellB.contains (point) ? 1 : -1;
}

void RiffEditorComponent::setDropHighlight (int cell)
{
    // Drag moves arrive in quick succession; just a change of cell is worth a repaint.
    if (cell == dropHighlight)
        return;

    dropHighlight = cell;
    repaintCells();
}

bool RiffEditorComponent::isInterestedInFileDrag (const juce::StringArray& files)
{
    // One usable file is enough to accept the drag. The path is tested first because juce::File
    // asserts on a relative one.
    for (const auto& path : files)
        if (juce::File::isAbsolutePath (path) && isAudioFile (juce::File (path)))
            return true;

    return false;
}

// The empty list does no harm, as fileDragMove looks at the position alone.
void RiffEditorComponent::fileDragEnter (const juce::StringArray&, int x, int y)   { fileDragMove ({}, x, y); }
void RiffEditorComponent::fileDragMove (const juce::StringArray&, int x, int y)    { setDropHighlight (loopCellAt ({ x, y })); }
void RiffEditorComponent::fileDragExit (const juce::StringArray&)                  { setDropHighlight (-1); }

void RiffEditorComponent::filesDropped (const juce::StringArray& files, int x, int y)
{
    const int target = loopCellAt ({ x, y });
    // Cleared before any return, so the cell doesn't stay lit after a drop that is refused.
    setDropHighlight (-1);

    if (target < 0 || ! hasSelection())
        return;

    for (const auto& path : files)
        if (juce::File::isAbsolutePath (path) && isAudioFile (juce::File (path)))
        {
            // A cell holds one file, so the first usable one is taken and the rest of the drop is
            // ignored.
            assignLoopFile (juce::File (path), target);
            return;
        }
}

bool RiffEditorComponent::isInterestedInDragSource (const SourceDetails& details)
{
    // A drag from inside the app has to carry the file's full path as its description; other text
    // is turned down.
    const auto path = details.description.toString();
    return juce::File::isAbsolutePath (path) && isAudioFile (juce::File (path));
}

void RiffEditorComponent::itemDragMove (const SourceDetails& details)   { setDropHighlight (loopCellAt (details.localPosition)); }
void RiffEditorComponent::itemDragExit (const SourceDetails&)           { setDropHighlight (-1); }

void RiffEditorComponent::itemDropped (const SourceDetails& details)
{
    // Passed on as a list of one, so both kinds of drop share the same checks.
    filesDropped ({ details.description.toString() }, details.localPosition.x, details.localPosition.y);
}

//==============================================================================
void RiffEditorComponent::paint (juce::Graphics& g)
{
    const auto jam = selectedJam();
    // Draws from the areas of the last resized call, so a change of mode or loops needs a new
    // layout before the repaint.
    JamManagerLayout::paint (g, areas, controls.modeBox.getSelectedId() == 2, dropHighlight,
                             jam && jam->hasA, jam && jam->hasB);
}

void RiffEditorComponent::resized()
{
    const auto jam = selectedJam();
    const bool looperMode = controls.modeBox.getSelectedId() == 2;
    // No jam counts as two loops, matching the toggles that refreshEditor sets.
    const bool twoLoops = ! jam || jam->sectionB;
    const bool sceneRows = getSceneNames != nullptr;

    areas = JamManagerLayout::layOut (controls, getLocalBounds(), looperMode, twoLoops, sceneRows);
    // Separate copies, because updateLoopRows may narrow audioCellB. They must be taken afresh
    // before it runs, or a cell once narrowed to 0 would stay so when loop B returns.
    audioCellA = areas.audioCellA;
    audioCellB = areas.audioCellB;
    JamManagerLayout::showFor (controls, looperMode, twoLoops, sceneRows);
    JamManagerLayout::styleToggles (controls);
    updateLoopRows();
}
