#pragma once

#include "controls/MidiControl.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <vector>
#include "platform/Hook.h"

class AudioEngine;
class RigSession;

// The keys rig's MIDI input: which input (all of them, or one by its stable
// identifier) and which channel (0 for all, else 1 to 16) play the keys
// chain. The choice belongs to the live rig (RigSession keeps it, presets and
// the session file save it); this class applies it to the engine and the MIDI
// manager, and runs the keys chain header's MIDI button: its text, tooltip
// and visibility, and the menu that changes the choice.
//
// The keys rig listens while it is enabled in the settings and shown, its
// path is on and its chain holds a plug-in. A chosen input that is unplugged
// stays chosen and is shown as not connected.
//
// The main component owns one and calls apply() whenever the rig, the keys
// path, the keys chain or the keys rig setting changed, and refreshButton()
// every two seconds so that connection changes show. Message thread only.
class KeysMidiInput
{
public:
    KeysMidiInput (AudioEngine&, RigSession&, juce::TextButton& button);
    ~KeysMidiInput();

    //==============================================================================
    // Filled by the main component.
    // Whether the KEYS tab is selected (the button shows only there).
    Hook<bool()> isKeysTabShown;
    // The player chose another input or channel: the rig is modified.
    Hook<void()> onChoiceChanged;

    //==============================================================================
    void apply();
    void refreshButton();
    bool shouldShowButton() const;
    // Whether the keys chain takes MIDI now (as apply() last found).
    bool isListening() const noexcept   { return listening; }

    // A choice from the menu, or from a test: the channel is clamped to 0-16;
    // nothing happens when both stay as they are.
    void choose (const juce::String& deviceId, int channel);

    //==============================================================================
    // The texts the button shows for a choice and a device list.
    struct ButtonTexts
    {
        juce::String text, tooltip;
    };

    static ButtonTexts describe (const juce::String& deviceId, int channel, const std::vector<MidiControl::Device>&);

    // The identifiers the menu lists: the devices' in list order without
    // repeats, then the chosen one when it is not among them.
    static juce::StringArray menuIdentifiers (const juce::String& deviceId, const std::vector<MidiControl::Device>&);
    // Items: 1 every input, firstChannelItem + n channel n (0 every channel),
    // firstInputItem + i the identifier at i (inputs come last: any number fits).
    static constexpr int firstChannelItem = 100;
    static constexpr int firstInputItem = 1000;
    static juce::PopupMenu buildMenu (const juce::StringArray& identifiers, const juce::String& deviceId, int channel,
                                      const std::vector<MidiControl::Device>&);

    // The button's click: the menu under the button.
    void showMenu();
    // What a menu result chooses; the identifiers are those the menu listed.
    void menuChosen (int result, const juce::StringArray& identifiers);

private:
    AudioEngine& engine;
    RigSession& rigSession;
    juce::TextButton& button;
    bool listening = false;
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);

    JUCE_DECLARE_NON_COPYABLE (KeysMidiInput)
};
