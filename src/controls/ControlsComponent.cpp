/*
 * Lists every action with its keyboard key and MIDI control, and adds rows for presets and plugin
 * bypass when MIDI is available. A click puts one row into learning, either for a key, which
 * keyPressed() completes, or for MIDI, which the manager completes and timerCallback() notices.
 * keyLearnRow and midiLearnRow hold the learning row or -1, and starting one kind ends the other.
 * Changes made elsewhere are found by comparing text signatures ten times a second. Action rows
 * come first in rows and are never removed, so an action's number is also its row index; the rows
 * behind them are rebuilt when presets or plugins change.
 */
#include "controls/ControlsComponent.h"
#include "audio/PluginChain.h"
#include "controls/MidiDeviceWorker.h"
#include "controls/MidiManager.h"
#include "controls/ShortcutManager.h"
#include "rig/PresetLibrary.h"
#include "ui/ControlStyles.h"
#include "look/Palette.h"
#include "ui/StrumhallLookAndFeel.h"
#include "look/UiFonts.h"

namespace
{
    using SM = ShortcutManager;

    // The action rows as the page lists them, category by category.
    const std::vector<int> displayOrder[] = {
        { SM::showPlay, SM::togglePractice, SM::toggleJam, SM::toggleMiniMode, SM::openSettings, SM::openUserGuide,
          SM::toggleKeyHints },
        { SM::sceneA, SM::sceneB, SM::sceneC, SM::sceneD, SM::nextScene, SM::previousScene },
        { SM::toggleTuner, SM::toggleMetronome, SM::metronomeClick, SM::tapTempo, SM::toggleRecorder, SM::mute,
          SM::switchControlSet },
        { SM::play, SM::stop, SM::record, SM::loop, SM::undoLoop, SM::saveTake },
        { SM::loopARec, SM::loopAPlay, SM::loopBRec, SM::loopBPlay, SM::switchLoopTrack, SM::loopTrackA, SM::loopTrackB,
          SM::loopTrackAB, SM::clearLoop },
        { SM::previousPreset, SM::nextPreset, SM::savePreset, SM::presetBrowser },
    };

    // The key column starts 8 pixels after the name, 210 + 8 = 218, and a row of 28 plus a gap of
    // 4 gives the step of 32.
    constexpr int nameWidth = 210, keyX = 218, rowHeight = 28, rowStep = 32;
    constexpr int headerHeight = 18, headerStep = 24, groupGap = 10, scrollToRowOffset = 48;

    bool hasNoModifiers (const juce::KeyPress& key)
    {
        return ! key.getModifiers().isAnyModifierKeyDown();
    }

    // With a modifier held these keys do not clear, so Ctrl+Backspace, for example, can be learned
    // as a shortcut.
    bool isClearKey (const juce::KeyPress& key)
    {
        return hasNoModifiers (key)
            && (key.getKeyCode() == juce::KeyPress::backspaceKey || key.getKeyCode() == juce::KeyPress::deleteKey);
    }

    void setGlow (juce::Component& c, bool on)
    {
        c.getProperties().set (StyleProperty::glow, on);
        c.repaint();
    }

    void styleHeader (juce::Label& label, const juce::String& text, juce::Justification justification)
    {
        label.setText (text, juce::dontSendNotification);
        ControlStyles::label (label, headingFont (10.5f, juce::Font::bold), Palette::textSecondary, justification);
    }
}

//==============================================================================
ControlsComponent::LearnButton::LearnButton()
{
    getProperties().set (StyleProperty::compactShortcut, true);
    ControlStyles::headerButton (*this);
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
}

// A right click never reaches the base class, so it opens the menu without also starting a learn.
// sawPress is reset so that an earlier press cannot be matched with a later release.
void ControlsComponent::LearnButton::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
    {
        sawPress = false;

        if (onRightClick != nullptr)
            onRightClick (e);

        return;
    }

    sawPress = true;
    juce::TextButton::mouseDown (e);
}

void ControlsComponent::LearnButton::mouseUp (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu() || e.mods.isRightButtonDown())
        return;

    // A click whose press went elsewhere (a menu that just closed) still counts.
    if (! std::exchange (sawPress, false) && ! e.mouseWasDraggedSinceMouseDown())
    {
        // There was no press for the base class to pair with this release, so the click is sent by
        // hand. A drag that ends here is no click and goes on to the base class.
        triggerClick();
        return;
    }

    juce::TextButton::mouseUp (e);
}

//==============================================================================
ControlsComponent::ControlsComponent (MidiManager* manager, PresetLibrary* presets, PluginChain* chain)
    : midi (manager), library (presets), guitarChain (chain)
{
    title.setText ("KEYBOARD & MIDI", juce::dontSendNotification);
    ControlStyles::label (title, headingFont (16.0f, juce::Font::bold), Palette::textPrimary, juce::Justification::centredLeft);
    addAndMakeVisible (title);

    styleHeader (keyHeader, "KEY", juce::Justification::centred);
    styleHeader (midiHeader, "MIDI", juce::Justification::centred);
    content.addAndMakeVisible (keyHeader);
    content.addChildComponent (midiHeader);
    midiHeader.setVisible (midi != nullptr);

    for (int i = 0; i < numCategories; ++i)
    {
        styleHeader (categoryHeaders[i], SM::getCategoryName (i), juce::Justification::centredLeft);
        content.addAndMakeVisible (categoryHeaders[i]);
    }

    styleHeader (presetHeader, "LOAD PRESET", juce::Justification::centredLeft);
    styleHeader (bypassHeader, "BYPASS PLUGIN", juce::Justification::centredLeft);
    content.addChildComponent (presetHeader);
    content.addChildComponent (bypassHeader);

    viewport.setViewedComponent (&content, false);
    viewport.setScrollBarsShown (true, false);
    addAndMakeVisible (viewport);

    // These rows have to be added first and in numeric order: the key functions, learnKey() and
    // layoutRows() all use the action number as an index into rows.
    for (int action = 0; action < numActionRows; ++action)
    {
        MidiControl::Command command;
        command.action = action;
        addRow (command, SM::getActionLabel (action), true);
    }

    resetKeysButton.setButtonText ("RESET KEYS");
    resetKeysButton.setTooltip ("Put every keyboard key back to Tonmarr's defaults (MIDI is kept)");
    resetKeysButton.onClick = [this] { resetKeys(); };
    keyHintsButton.onClick = [this]
    {
        SM::setKeyHintsShown (! SM::areKeyHintsShown());
        refreshKeyHintsButton();
    };
    midiDevicesButton.setButtonText ("MIDI DEVICES...");
    midiDevicesButton.setTooltip ("Choose which MIDI devices control Tonmarr, and route MIDI to plugins");
    midiDevicesButton.onClick = [this]
    {
        if (onOpenMidiDevices != nullptr)
            onOpenMidiDevices();
    };

    // Keys stay with the page, which learns them: Return on a focused
    // button would click it instead.
    for (auto* b : { &resetKeysButton, &keyHintsButton, &midiDevicesButton, &setButtons[0], &setButtons[1] })
    {
        ControlStyles::headerButton (*b);
        b->setWantsKeyboardFocus (false);
        b->setMouseClickGrabsKeyboardFocus (false);
        // The buttons are added hidden, and each is shown below only if it applies; without a
        // MidiManager the set buttons and MIDI DEVICES stay hidden.
        addChildComponent (*b);
    }

    resetKeysButton.setVisible (true);
    keyHintsButton.setVisible (true);
    midiDevicesButton.setVisible (midi != nullptr);
    refreshKeyHintsButton();

    for (int i = 0; i < 2; ++i)
    {
        const juce::String number (i + 1);
        setButtons[i].setButtonText ("SET " + number);
        setButtons[i].setTooltip ("Show and learn MIDI set " + number
                                  + ". A switch assigned to Switch control set (TOOLS) changes sets; controls in both sets work in either.");
        setButtons[i].setVisible (midi != nullptr);
        setButtons[i].onClick = [this, i] { selectSet (i + 1); };
    }

    selectSet (1);

    ControlStyles::label (status, uiFont (12.0f), Palette::textSecondary, juce::Justification::centredLeft);
    addAndMakeVisible (status);

    setWantsKeyboardFocus (true);
    viewport.setWantsKeyboardFocus (false);
    content.setWantsKeyboardFocus (false);

    showingWatch = std::make_unique<ShowingWatch> (*this, [this] (bool showing) { showingChanged (showing); });
    // The size is set after the rows exist because it leads through resized() to layoutRows(),
    // which looks up every action's row.
    setSize (600, 700);
}

ControlsComponent::~ControlsComponent()
{
    // With the watch gone no showing callback can reach the page while it is torn down. The
    // manager outlives this call, so a learn started here is cancelled rather than left waiting
    // for a control.
    showingWatch.reset();

    if (midi != nullptr && midiLearnRow >= 0)
        midi->cancelLearn();
}

// Appends a row and ties its buttons to its index. That index stays right because rows are only
// ever added at the end or cut off behind the action rows, taking their buttons with them. Each
// row has its own allocation, so the returned reference survives later growth of the vector.
ControlsComponent::Row& ControlsComponent::addRow (const MidiControl::Command& command, const juce::String& label, bool withKey)
{
    auto row = std::make_unique<Row>();
    row->command = command;
    row->name.setText (label, juce::dontSendNotification);
    row->name.setTooltip (label);
    row->name.setMinimumHorizontalScale (1.0f);
    ControlStyles::label (row->name, semiBoldFont (12.0f), Palette::textPrimary, juce::Justification::centredLeft);
    content.addAndMakeVisible (row->name);
    const auto index = (int) rows.size();

    if (withKey)
    {
        row->key = std::make_unique<LearnButton>();
        row->key->onClick = [this, index] { keyButtonClicked (index); };
        row->key->onRightClick = [this, index] (const juce::MouseEvent&)
        {
            // The menu answers later, when the page may be gone, so the callback checks a
            // SafePointer. The index can be captured here because only action rows have keys and
            // those never move.
            juce::Component::SafePointer<ControlsComponent> page (this);
            const auto defaultKey = SM::getDefaultKey (index);
            buildKeyMenu (index).showMenuAsync (juce::PopupMenu::Options().withTargetComponent (rows[(size_t) index]->key.get()),
                                                [page, index, defaultKey] (int result)
                                                {
                                                    if (page != nullptr)
                                                        page->keyMenuChosen (index, result, defaultKey);
                                                });
        };
        content.addAndMakeVisible (*row->key);
    }

    if (midi != nullptr)
    {
        row->midi = std::make_unique<LearnButton>();
        row->midi->onClick = [this, index] { midiButtonClicked (index); };
        row->midi->onRightClick = [this, index] (const juce::MouseEvent&)
        {
            juce::Component::SafePointer<ControlsComponent> page (this);
            // Unlike the key menu this one captures the command, because preset and bypass rows
            // can be rebuilt while the menu is open and the index could then mean another row.
            const auto command = rows[(size_t) index]->command;
            buildMidiMenu (index).showMenuAsync (juce::PopupMenu::Options().withTargetComponent (rows[(size_t) index]->midi.get()),
                                                 [page, command] (int result)
                                                 {
                                                     if (page != nullptr)
                                                         page->midiMenuChosen (command, result);
                                                 });
        };
        content.addAndMakeVisible (*row->midi);
    }

    rows.push_back (std::move (row));
    return *rows.back();
}

juce::String ControlsComponent::labelOf (int row) const
{
    return juce::isPositiveAndBelow (row, (int) rows.size()) ? rows[(size_t) row]->name.getText() : juce::String();
}

void ControlsComponent::setStatus (const juce::String& text, juce::Colour colour)
{
    status.setText (text, juce::dontSendNotification);
    status.setColour (juce::Label::textColourId, colour);
}

// Leaves 48 pixels above the row so that what comes before it stays in view; a row at y = 200
// scrolls to 152, and one at y = 30 to 0. It relies on layoutRows() having placed the row.
void ControlsComponent::scrollToRow (int row)
{
    viewport.setViewPosition (0, juce::jmax (0, rows[(size_t) row]->name.getY() - scrollToRowOffset));
}

void ControlsComponent::paint (juce::Graphics& g)
{
    g.fillAll (Palette::window);
}

//==============================================================================
void ControlsComponent::visibilityChanged()
{
    if (showingWatch != nullptr)
        showingWatch->check();
}

// Hiding the page ends both kinds of learn, so no key or control is captured for a page that can't
// be seen. Showing it rebuilds everything, since the timer did not follow changes in between.
void ControlsComponent::showingChanged (bool shown)
{
    if (! shown)
    {
        endKeyLearn();
        endMidiLearn (false);
        stopTimer();
        return;
    }

    rebuild();
    startTimer (100);
    grabKeyboardFocus();
}

// Learns end first because a learning row may be about to be deleted. The new rows then need their
// texts and bounds, so the refreshes and layoutRows() have to follow the rebuild.
void ControlsComponent::rebuild()
{
    endKeyLearn();
    endMidiLearn (false);
    rebuildPresetAndBypassRows();
    refreshKeyColumn();
    refreshMidiColumn();
    layoutRows();

    if (midi != nullptr)
        setStatus ("Click KEY and press a key, or MIDI and move a control. " + juce::String ("Backspace")
                   + " clears; right-click for more.", Palette::textSecondary);
    else
        setStatus ("Click a key, then press the shortcut. " + juce::String ("Backspace") + " clears.", Palette::textSecondary);
}

void ControlsComponent::timerCallback()
{
    if (keyHintsButton.getToggleState() != SM::areKeyHintsShown())
        refreshKeyHintsButton();

    // Keys read again from the file (a restored backup) show at once.
    if (keyLearnRow < 0 && keySignature() != lastKeySignature)
        refreshKeyColumn();

    if (midi == nullptr)
        return;

    if (midiLearnRow < 0)
    {
        // Rows are not rebuilt during a learn of either kind, so the index of the learning row
        // keeps its meaning. New rows have neither text nor position, hence the refresh and the
        // layout after them.
        if (keyLearnRow < 0 && rowsSignature() != lastRowsSignature)
        {
            rebuildPresetAndBypassRows();
            refreshMidiColumn();
            layoutRows();
        }

        if (mappingSignature() != lastMappingSignature)
            refreshMidiColumn();

        return;
    }

    // The page still has a learning row but the manager has stopped, so the learn ended without
    // endMidiLearn(), which would have reset the row.
    if (! midi->isLearning())
    {
        midiLearnEnded();
        return;
    }

    if (const auto prompt = midi->getLearnPrompt(); prompt.isNotEmpty())
        setStatus (prompt, Palette::textSecondary);
}

//==============================================================================
void ControlsComponent::learnKey (int action)
{
    if (! juce::isPositiveAndBelow (action, numActionRows))
        return;

    scrollToRow (action);
    startKeyLearn (action);
}

void ControlsComponent::refreshKeyColumn()
{
    for (int i = 0; i < numActionRows; ++i)
    {
        auto& button = *rows[(size_t) i]->key;
        button.setButtonText (i == keyLearnRow ? juce::String ("Press a key...") : SM::getKeyText (i));
        setGlow (button, i == keyLearnRow);
    }

    // Remembering what was just shown keeps the timer from refreshing again for the same texts.
    lastKeySignature = keySignature();
}

juce::String ControlsComponent::keySignature()
{
    juce::String signature;

    for (int i = 0; i < numActionRows; ++i)
        signature << SM::getKeyText (i) << ";";

    return signature;
}

// Clicking another row while one is learning moves the prompt there, since there is only one
// keyLearnRow. The page takes the focus because keyPressed() is where the key arrives.
void ControlsComponent::startKeyLearn (int row)
{
    endMidiLearn (false);
    keyLearnRow = row;
    refreshKeyColumn();

    if (isShowing())
        grabKeyboardFocus();

    setStatus ("Press a key for " + labelOf (row) + ". " + "Backspace" + " clears; click again to cancel.", Palette::textSecondary);
}

void ControlsComponent::endKeyLearn()
{
    if (keyLearnRow < 0)
        return;

    keyLearnRow = -1;
    refreshKeyColumn();
}

void ControlsComponent::keyButtonClicked (int row)
{
    if (row == keyLearnRow)
        endKeyLearn();
    else
        startKeyLearn (row);
}

bool ControlsComponent::keyPressed (const juce::KeyPress& key)
{
    if (midiLearnRow >= 0)
    {
        if (hasNoModifiers (key) && key.getKeyCode() == juce::KeyPress::escapeKey)
            endMidiLearn (true);
        else if (isClearKey (key))
            clearMidi (midiLearnRow);

        // Every key is consumed during a MIDI learn, so no shortcut fires while the user is
        // reaching for a control.
        return true;
    }

    if (keyLearnRow < 0 || key.getKeyCode() == 0)
        return false;

    // Taken before keyLearnRow is reset, and used for the messages as well. Escape has no special
    // part in a key learn: it gets assigned like other keys, and a second click on the button is
    // the way to cancel.
    const auto action = keyLearnRow;
    const auto label = labelOf (action);

    if (isClearKey (key))
    {
        SM::setKey (action, {});
        setStatus ("Cleared the key for " + label, Palette::textSecondary);
    }
    else
    {
        // Asked before setKey(), because afterwards the key leads to the new action and its former
        // owner could not be named.
        const auto previous = SM::actionForKey (key);
        SM::setKey (action, key);
        auto text = label + ": " + SM::getKeyText (action);

        if (previous != SM::noAction && previous != action)
            text << " (taken from " << SM::getActionLabel (previous) << ")";

        setStatus (text, Palette::textSecondary);
    }

    // Reset before the refresh, which would otherwise write "Press a key..." over the new key.
    keyLearnRow = -1;
    refreshKeyColumn();
    return true;
}

// The item numbers are the results keyMenuChosen() acts on, and JUCE returns 0 for a menu closed
// without a choice. "Default" is missing for an action that has no default key, and greyed out
// when that key is already set.
juce::PopupMenu ControlsComponent::buildKeyMenu (int row) const
{
    juce::PopupMenu menu;
    menu.addSectionHeader (labelOf (row));
    menu.addItem (1, "Change key...");
    menu.addItem (2, "Clear", SM::getKey (row).isValid());

    if (const auto defaultKey = SM::getDefaultKey (row); defaultKey.isValid())
        menu.addItem (3, "Default: " + SM::describeKey (defaultKey), SM::getKey (row) != defaultKey);

    return menu;
}

// Uses the default key read when the menu opened, so the key that gets set is the one the item
// named.
void ControlsComponent::keyMenuChosen (int row, int result, const juce::KeyPress& defaultKey)
{
    if (! juce::isPositiveAndBelow (row, numActionRows))
        return;

    if (result == 1)
    {
        startKeyLearn (row);
        return;
    }

    if (result != 2 && result != 3)
        return;

    SM::setKey (row, result == 2 ? juce::KeyPress() : defaultKey);
    refreshKeyColumn();
    setStatus (labelOf (row) + ": " + SM::getKeyText (row), Palette::textSecondary);
}

// Also called by the timer, because the hints can be switched from outside this page. The button's
// state is set without a notification so that it does not count as a click.
void ControlsComponent::refreshKeyHintsButton()
{
    const auto shown = SM::areKeyHintsShown();
    keyHintsButton.setButtonText (shown ? "KEY HINTS: ON" : "KEY HINTS: OFF");
    keyHintsButton.setToggleState (shown, juce::dontSendNotification);
    keyHintsButton.setTooltip (SM::withKeyHint ("Show each button's keyboard key on every screen", SM::toggleKeyHints));
    setGlow (keyHintsButton, shown);
}

void ControlsComponent::resetKeys()
{
    // A pending key learn ends first, or the next key press would change one of the keys just
    // reset.
    endKeyLearn();
    SM::resetToDefaults (true);
    refreshKeyColumn();
    setStatus ("Keyboard keys reset to the defaults", Palette::textSecondary);
}

//==============================================================================
juce::String ControlsComponent::describeMapping (const MidiControl::Mapping& m)
{
    if (m.type == MidiControl::mmc)
        return "MMC " + MidiControl::mmcCommandName (m.number);

    const char* kind = m.type == MidiControl::cc ? "CC " : m.type == MidiControl::pc ? "PC " : "Note ";
    auto text = kind + juce::String (m.number) + " ch " + juce::String (m.channel);

    switch (m.trigger)
    {
        case MidiControl::release:  text << " (release)"; break;
        case MidiControl::change:   text << " (any)"; break;
        case MidiControl::hold:     text << " (hold)"; break;
        case MidiControl::press:    break;
    }

    return text;
}

void ControlsComponent::learnMidi (int action)
{
    if (midi == nullptr || ! juce::isPositiveAndBelow (action, numActionRows))
        return;

    scrollToRow (action);
    startMidiLearn (action, MidiControl::press);
}

// Finds the first mapping of the row's command that is in force for the set on show, where set 0
// counts for both. The result is an index into the manager's current list, so it has to be used at
// once and looked up again after any change; -1 means none.
int ControlsComponent::findMappingIndex (int row) const
{
    if (midi == nullptr || ! juce::isPositiveAndBelow (row, (int) rows.size()))
        return -1;

    const auto mappings = midi->getMappings();

    for (size_t i = 0; i < mappings.size(); ++i)
        if (mappings[i].command == rows[(size_t) row]->command && (mappings[i].set == 0 || mappings[i].set == shownSet))
            return (int) i;

    return -1;
}

void ControlsComponent::refreshMidiColumn()
{
    if (midi == nullptr)
        return;

    const auto devices = midi->getDevices();
    const auto mappings = midi->getMappings();

    for (size_t r = 0; r < rows.size(); ++r)
    {
        auto& button = *rows[r]->midi;
        juce::String text ("Unassigned"), tooltip ("Click, then move a control. Right-click for Hold.");
        bool connected = true;

        for (const auto& m : mappings)
        {
            if (m.command != rows[r]->command || (m.set != 0 && m.set != shownSet))
                continue;

            auto displayName = m.device;
            // False until the mapped device is found in the list, so a device that is unknown is
            // treated like one that is unplugged. A row without a mapping keeps true and is drawn
            // in the normal colour.
            connected = false;

            for (const auto& d : devices)
                if (d.id == m.device)
                {
                    displayName = MidiDeviceWorker::displayDeviceName (d.name);
                    connected = d.connected;
                }

            text = describeMapping (m);
            tooltip = displayName + (connected ? "" : " (not connected)") + ": " + MidiControl::describeSource (m);

            if (m.set != 0)
                tooltip << " (set " << m.set << ")";

            // Stopping at the first match is the rule findMappingIndex() follows as well, so Clear
            // and the trigger items act on the mapping the button shows.
            break;
        }

        const auto learning = (int) r == midiLearnRow;
        button.setButtonText (learning ? juce::String ("Move a control...") : text);
        button.setTooltip (tooltip);
        button.setColour (juce::TextButton::textColourOffId, ! connected && ! learning ? Palette::textSecondary : Palette::textPrimary);
        setGlow (button, learning);
    }

    lastMappingSignature = mappingSignature();
}

// Any difference in this text makes the timer refresh the column. The set on show is not part of
// it, because selectSet() refreshes by itself.
juce::String ControlsComponent::mappingSignature() const
{
    juce::String signature;

    if (midi == nullptr)
        return signature;

    for (const auto& m : midi->getMappings())
        signature << MidiControl::describeCommand (m.command) << describeMapping (m) << m.device << m.set << ";";

    // A mapped device that comes or goes changes how its buttons look.
    signature << "|";

    for (const auto& d : midi->getDevices())
        if (d.connected)
            signature << d.id << ";";

    return signature;
}

juce::String ControlsComponent::rowsSignature() const
{
    juce::String signature;

    if (library != nullptr)
        for (int i = 0; i < library->getNumPresets(); ++i)
            signature << library->getPresetName (i) << ";";

    // The separator keeps the two lists apart: a preset called "Lead" gives "Lead;|" and a plugin
    // of that name "|Lead;".
    signature << "|";

    if (guitarChain != nullptr)
        for (int i = 0; i < guitarChain->getNumSlots(); ++i)
            signature << guitarChain->getSlotTitle (i) << ";";

    return signature;
}

bool ControlsComponent::hostDeviceConnected() const
{
    for (const auto& d : midi->getDevices())
        if (d.connected && d.host)
            return true;

    return false;
}

// Needs a MidiManager, which is sure here because the MIDI buttons exist only with one and the
// other callers test for it.
void ControlsComponent::startMidiLearn (int row, MidiControl::Trigger trigger)
{
    endKeyLearn();
    // Taken before the learn begins, so that midiLearnEnded() can tell which commands lost their
    // control to it.
    learnSnapshot = midi->getMappings();

    const auto& command = rows[(size_t) row]->command;
    int set = 0;

    // The set switch goes into set 0 because it has to work in both sets; in one set alone it
    // could lead there but not back. Set 1 is used only once such a switch exists. Until then a
    // control learned on page 1 gets 0 and works everywhere.
    if (command.kind == MidiControl::shortcut && command.action == SM::switchControlSet)
        set = 0;
    else if (shownSet == 2)
        set = 2;
    else
        set = midi->hasControlSetSwitch() ? 1 : 0;

    midi->beginLearn (command, trigger, false, set);
    midiLearnRow = row;
    refreshMidiColumn();

    if (isShowing())
        grabKeyboardFocus();

    // The learn stays active after this message, so turning Host on in the meantime does not
    // require another click.
    if (! hostDeviceConnected())
        setStatus ("No MIDI device is set to control Tonmarr: turn on Host in MIDI Devices.", Palette::recordRed);
    else if (trigger == MidiControl::hold)
        setStatus ("Press and release a footswitch (it must send CC 127 then 0). Esc cancels.", Palette::textSecondary);
    else
        setStatus ("Move a control for " + labelOf (row) + ". " + "Backspace" + " clears, Esc cancels.", Palette::textSecondary);
}

// The row is reset before cancelLearn(), so the timer does not take the cancelled learn for one
// that finished, and the refresh shows the mapping again. Callers that set a status of their own,
// or none, pass false.
void ControlsComponent::endMidiLearn (bool withMessage)
{
    if (midiLearnRow < 0)
        return;

    midiLearnRow = -1;
    midi->cancelLearn();
    refreshMidiColumn();

    if (withMessage)
        setStatus ("MIDI learn cancelled", Palette::textSecondary);
}

// Runs when the manager has ended the learn by itself, so there is nothing to cancel. The row
// index is still good because the timer does not rebuild rows while midiLearnRow is set.
void ControlsComponent::midiLearnEnded()
{
    const auto row = midiLearnRow;
    midiLearnRow = -1;
    refreshMidiColumn();

    const auto& command = rows[(size_t) row]->command;
    const auto mappings = midi->getMappings();
    const MidiControl::Mapping* learned = nullptr;

    // There is no break, so with several mappings for the command the last one in the list is
    // reported.
    for (const auto& m : mappings)
        if (m.command == command)
            learned = &m;

    if (learned == nullptr)
    {
        setStatus ("MIDI learn cancelled", Palette::textSecondary);
        return;
    }

    juce::StringArray taken;

    for (const auto& before : learnSnapshot)
    {
        if (before.command == command)
            continue;

        // A command counts as taken only if it has no mapping left at all. If Stop learns the
        // switch that was Play's only control, Play is in the snapshot but not in the new list and
        // is named; had Play another control in set 2, it would not be.
        const auto stillMapped = std::any_of (mappings.begin(), mappings.end(),
                                              [&] (const MidiControl::Mapping& m) { return m.command == before.command; });

        if (! stillMapped)
            taken.addIfNotAlreadyThere (MidiControl::describeCommand (before.command));
    }

    auto text = labelOf (row) + ": " + describeMapping (*learned);

    if (! taken.isEmpty())
        text << " (taken from " << taken.joinIntoString (", ") << ")";

    setStatus (text, Palette::textSecondary);
}

void ControlsComponent::midiButtonClicked (int row)
{
    if (row == midiLearnRow)
        endMidiLearn (true);
    else
        startMidiLearn (row, MidiControl::press);
}

// The parameter is a copy, so keyPressed() can pass midiLearnRow even though ending the learn
// resets it. The index is looked up after that, directly before the removal. Only the mapping for
// the set on show goes.
void ControlsComponent::clearMidi (int row)
{
    if (row == midiLearnRow)
        endMidiLearn (false);

    if (const auto index = findMappingIndex (row); index >= 0)
        midi->removeMapping (index);

    refreshMidiColumn();
    setStatus ("Cleared the MIDI control for " + labelOf (row), Palette::textSecondary);
}

juce::PopupMenu ControlsComponent::buildMidiMenu (int row) const
{
    juce::PopupMenu menu;
    menu.addSectionHeader (labelOf (row));
    menu.addItem (1, "Learn (tap)...");
    menu.addItem (2, "Learn hold (2 s)...");

    const auto index = findMappingIndex (row);

    // The trigger choices are offered only for CC mappings that are not holds, since a hold
    // already needs both the press and the release. The numbers 10 to 12 are matched in
    // midiMenuChosen().
    if (index >= 0)
    {
        const auto mapping = midi->getMappings()[(size_t) index];

        if (mapping.type == MidiControl::cc && mapping.trigger != MidiControl::hold)
        {
            menu.addSeparator();
            menu.addSectionHeader ("FIRES ON");
            menu.addItem (10, "Press", true, mapping.trigger == MidiControl::press);
            menu.addItem (11, "Release", true, mapping.trigger == MidiControl::release);
            menu.addItem (12, "Every change", true, mapping.trigger == MidiControl::change);
        }
    }

    menu.addSeparator();
    menu.addItem (20, "Clear", index >= 0);
    return menu;
}

void ControlsComponent::midiMenuChosen (const MidiControl::Command& command, int result)
{
    if (midi == nullptr)
        return;

    // The row is searched for by command, because the list may have been rebuilt since the menu
    // opened. A preset deleted or renamed meanwhile is not found, and the choice is dropped.
    int row = -1;

    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i]->command == command)
            row = (int) i;

    if (row < 0)
        return;

    switch (result)
    {
        case 1:  startMidiLearn (row, MidiControl::press); break;
        case 2:  startMidiLearn (row, MidiControl::hold); break;
        case 10:
        case 11:
        case 12:
            // Looked up afresh, since the mappings may have changed while the menu was open.
            if (const auto index = findMappingIndex (row); index >= 0)
            {
                const auto trigger = result == 10 ? MidiControl::press : result == 11 ? MidiControl::release : MidiControl::change;
                midi->setMappingTrigger (index, trigger);
                refreshMidiColumn();
            }
            break;
        case 20: clearMidi (row); break;
        default: break;
    }
}

// Any value but 2 counts as set 1. A running learn was started for the set shown before, so it is
// ended rather than carried over. Without a MidiManager only the glow of the hidden buttons
// changes.
void ControlsComponent::selectSet (int set)
{
    shownSet = set == 2 ? 2 : 1;

    for (int i = 0; i < 2; ++i)
        setGlow (setButtons[i], i + 1 == shownSet);

    endMidiLearn (false);
    refreshMidiColumn();

    if (shownSet == 2 && midi != nullptr && ! midi->hasControlSetSwitch())
        setStatus ("Set 2 is reached with Switch control set (TOOLS): assign it to a switch, or to a hold.", Palette::textSecondary);
}

// Cuts the list back to the action rows and appends the current presets and plugin slots. Deleting
// a row also takes its label and button off the page. Callers have to run refreshMidiColumn() and
// layoutRows() afterwards.
void ControlsComponent::rebuildPresetAndBypassRows()
{
    // A learn on a preset or bypass row cannot outlive the row, while one on an action row can go
    // on.
    if (midiLearnRow >= numActionRows)
        endMidiLearn (false);

    lastRowsSignature = rowsSignature();
    rows.resize ((size_t) numActionRows);

    if (midi == nullptr)
        return;

    if (library != nullptr)
        for (int i = 0; i < library->getNumPresets(); ++i)
        {
            MidiControl::Command command;
            command.kind = MidiControl::preset;
            // A preset is bound by its name and a plugin by its slot number, so a bypass control
            // stays with the position when the plugin in it changes. Slots count from 0 but are
            // labelled from 1.
            command.preset = library->getPresetName (i);
            addRow (command, command.preset, false);
        }

    if (guitarChain != nullptr)
        for (int i = 0; i < guitarChain->getNumSlots(); ++i)
        {
            MidiControl::Command command;
            command.kind = MidiControl::bypass;
            command.slot = i;
            addRow (command, juce::String (i + 1) + ". " + guitarChain->getSlotTitle (i), false);
        }
}

//==============================================================================
void ControlsComponent::resized()
{
    const auto bounds = getLocalBounds();
    juce::Rectangle<int> area (bounds.getX() + 16, bounds.getY() + 16, juce::jmax (bounds.getWidth() - 32, 0),
                               juce::jmax (bounds.getHeight() - 32, 0));
    const auto f = area.getWidth();

    auto titleRow = area.removeFromTop (24);

    if (midi != nullptr)
    {
        setButtons[1].setBounds (titleRow.removeFromRight (64));
        titleRow.removeFromRight (6);
        setButtons[0].setBounds (titleRow.removeFromRight (64));
    }

    title.setBounds (titleRow);

    area.removeFromTop (10);
    // The viewport takes the height that is left after 72 pixels for the gap, the button row, a
    // second gap and the status line. In a very small window it shrinks to 0 instead of going
    // negative.
    viewport.setBounds (area.removeFromTop (juce::jmax (0, area.getHeight() - (10 + 32 + 8 + 22))));
    area.removeFromTop (10);
    auto buttonRow = area.removeFromTop (32);
    area.removeFromTop (8);
    status.setBounds (area.removeFromTop (22));

    if (midi != nullptr)
    {
        // At the default width of 600 the area is 568 wide, and less two gaps of 8 that makes 184
        // for each of three buttons. Without MIDI there are two, at 280 each.
        const auto each = juce::jmax (0, (f - 16) / 3);
        resetKeysButton.setBounds (buttonRow.removeFromLeft (each));
        buttonRow.removeFromLeft (8);
        keyHintsButton.setBounds (buttonRow.removeFromLeft (each));
        buttonRow.removeFromLeft (8);
        midiDevicesButton.setBounds (buttonRow);
    }
    else
    {
        const auto each = juce::jmax (0, (f - 8) / 2);
        resetKeysButton.setBounds (buttonRow.removeFromLeft (each));
        buttonRow.removeFromLeft (8);
        keyHintsButton.setBounds (buttonRow.removeFromLeft (each));
    }

    layoutRows();
}

void ControlsComponent::layoutRows()
{
    const auto w = juce::jmax (0, viewport.getWidth() - viewport.getScrollBarThickness());
    // The 226 are the key column's start at 218 plus the gap of 8 before the MIDI column. With w =
    // 560 each column is 167 wide and MIDI runs from 393 to 560; without MIDI the key column takes
    // all 342.
    const auto c = juce::jmax (0, midi != nullptr ? (w - 226) / 2 : w - 218);
    const auto midiX = c + 226;
    // Both lambdas below place their item at y and move it on, so the order of the calls is the
    // order on the page. After the first header and its 7 rows y is 24 + 7 * 32 = 248, and the
    // next header sits 10 lower, at 258.
    int y = 0;

    auto placeRow = [&] (Row& row)
    {
        row.name.setBounds (0, y, nameWidth, rowHeight);

        if (row.key != nullptr)
            row.key->setBounds (keyX, y, c, rowHeight);

        if (row.midi != nullptr)
            row.midi->setBounds (midiX, y, c, rowHeight);

        y += rowStep;
    };

    auto placeHeader = [&] (juce::Label& header, int width)
    {
        if (y > 0)
            y += groupGap;

        header.setBounds (0, y, width, headerHeight);
        y += headerStep;
    };

    for (int category = 0; category < numCategories; ++category)
    {
        if (category == 0)
        {
            // The column titles share the line of the first category, so they are placed before
            // placeHeader() moves y, and that category's label is kept to the width of the names
            // so as not to cover them.
            keyHeader.setBounds (keyX, y, c, headerHeight);
            midiHeader.setBounds (midiX, y, c, headerHeight);
        }

        placeHeader (categoryHeaders[category], category == 0 ? nameWidth : w);

        for (auto action : displayOrder[category])
            placeRow (*rows[(size_t) action]);
    }

    int numPresetRows = 0, numBypassRows = 0;

    // Rows behind the actions are either presets or bypasses, so what is not a preset counts as a
    // bypass. With no rows of a kind its header is hidden and takes up no space.
    for (size_t i = numActionRows; i < rows.size(); ++i)
        ++(rows[i]->command.kind == MidiControl::preset ? numPresetRows : numBypassRows);

    presetHeader.setVisible (numPresetRows > 0);
    bypassHeader.setVisible (numBypassRows > 0);

    for (auto* group : { &presetHeader, &bypassHeader })
    {
        if (! group->isVisible())
            continue;

        placeHeader (*group, w);
        const auto kind = group == &presetHeader ? MidiControl::preset : MidiControl::bypass;

        for (size_t i = numActionRows; i < rows.size(); ++i)
            if (rows[i]->command.kind == kind)
                placeRow (*rows[i]);
    }

    // The height comes from the rows just placed, so the viewport's scroll range follows whenever
    // presets or plugins come and go.
    content.setSize (w, y);
}
