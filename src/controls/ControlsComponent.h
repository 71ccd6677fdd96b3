#pragma once

#include "controls/MidiControl.h"
#include "ui/ShowingWatch.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <memory>
#include <vector>
#include "platform/Hook.h"

class MidiManager;
class PluginChain;
class PresetLibrary;

// The KEYBOARD & MIDI page: one row per action, grouped by category, with
// the action's key and its MIDI control; below them MIDI-only rows that load
// each library preset and bypass each guitar-chain slot. A click on a KEY
// button learns the next key pressed, a click on a MIDI button the next
// control moved on a Host input; right-clicks offer the rest. The MIDI
// column shows one control set at a time (the SET 1 and SET 2 tabs).
//
// Keys are stored at once by ShortcutManager, MIDI controls by the MIDI
// manager, whose learn this page only starts, ends and reports. Without a
// MIDI manager the page shows the key column alone. Every showing rebuilds
// the rows from the library and the chain; while visible a 100 ms timer
// follows edits made elsewhere. Message thread only.
class ControlsComponent : public juce::Component,
                          private juce::Timer
{
public:
    // Each may be null; the application gives all three.
    ControlsComponent (MidiManager*, PresetLibrary*, PluginChain* guitarChain);
    ~ControlsComponent() override;

    // Opens the MIDI Devices window.
    Hook<void()> onOpenMidiDevices;

    // Scroll to an action's row and learn its key, or its MIDI control with
    // the press trigger; actions out of range are ignored.
    void learnKey (int action);
    void learnMidi (int action);

    // The text of a mapping on the MIDI buttons: "CC 20 ch 1", "PC 5 ch 2 (hold)", "MMC Play".
    static juce::String describeMapping (const MidiControl::Mapping&);

    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;
    void paint (juce::Graphics&) override;
    void visibilityChanged() override;

    // A text button that never takes the keyboard focus and hands
    // right-button presses to its handler instead of clicking.
    class LearnButton : public juce::TextButton
    {
    public:
        LearnButton();
        Hook<void (const juce::MouseEvent&)> onRightClick;

        void mouseDown (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;

    private:
        bool sawPress = false;
    };

private:
    struct Row
    {
        MidiControl::Command command;
        juce::Label name;
        std::unique_ptr<LearnButton> key, midi;
    };

    static constexpr int numActionRows = 39;
    static constexpr int numCategories = 6;

    void timerCallback() override;
    // Shown or hidden, by itself or with its window.
    void showingChanged (bool showing);
    void rebuild();
    Row& addRow (const MidiControl::Command&, const juce::String& label, bool withKey);
    juce::String labelOf (int row) const;
    void setStatus (const juce::String& text, juce::Colour colour);
    void scrollToRow (int row);

    // Keys.
    void refreshKeyColumn();
    static juce::String keySignature();
    void startKeyLearn (int row);
    void endKeyLearn();
    void keyButtonClicked (int row);
    juce::PopupMenu buildKeyMenu (int row) const;
    void keyMenuChosen (int row, int result, const juce::KeyPress& defaultKey);
    void refreshKeyHintsButton();
    void resetKeys();

    // MIDI.
    int findMappingIndex (int row) const;
    void refreshMidiColumn();
    juce::String mappingSignature() const;
    juce::String rowsSignature() const;
    void startMidiLearn (int row, MidiControl::Trigger);
    void endMidiLearn (bool withMessage);
    void midiLearnEnded();
    void midiButtonClicked (int row);
    void clearMidi (int row);
    juce::PopupMenu buildMidiMenu (int row) const;
    void midiMenuChosen (const MidiControl::Command&, int result);
    void selectSet (int set);
    void rebuildPresetAndBypassRows();
    bool hostDeviceConnected() const;

    void layoutRows();

    MidiManager* const midi;
    PresetLibrary* const library;
    PluginChain* const guitarChain;

    juce::Label title, keyHeader, midiHeader;
    juce::Viewport viewport;
    juce::Component content;
    juce::Label categoryHeaders[numCategories];
    juce::Label presetHeader, bypassHeader;
    std::vector<std::unique_ptr<Row>> rows;
    juce::TextButton resetKeysButton, keyHintsButton, midiDevicesButton;
    juce::TextButton setButtons[2];
    int shownSet = 1;
    juce::Label status;
    int keyLearnRow = -1, midiLearnRow = -1;
    std::vector<MidiControl::Mapping> learnSnapshot;
    juce::String lastKeySignature, lastMappingSignature, lastRowsSignature;
    std::unique_ptr<ShowingWatch> showingWatch;

    friend class ControlsInspector;   // tests look at the rows in place

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ControlsComponent)
};
