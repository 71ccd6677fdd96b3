#pragma once

#include <juce_audio_utils/juce_audio_utils.h>
#include <memory>

// The content of the Audio Settings window: JUCE's device selector for the
// engine's device manager (ALSA or JACK, the devices, rate, buffer size, MIDI
// inputs and the MIDI output), with a hint about the chosen driver above it,
// one "Input channel:" choice in place of JUCE's input list, the buffer sizes
// worth offering, and "No MIDI output" for the empty MIDI output. Choosing an
// output device that is also an input device under the same name makes it the
// input device too.
//
// Every change goes straight to the device manager, whose engine writes
// audio_settings.xml. A change that leaves no device open is reported in the
// hint and the log, and the device that was open before is opened again.
//
// The window sizes the panel 500 x 560, then fitToSelector; the panel follows
// the selector's height from then on. Message thread only.
class AudioSettingsPanel : public juce::Component,
                           private juce::ChangeListener,
                           private juce::ComponentListener,
                           private juce::ComboBox::Listener
{
public:
    explicit AudioSettingsPanel (juce::AudioDeviceManager&);
    ~AudioSettingsPanel() override;

    // The panel takes the height the selector laid itself out to.
    void fitToSelector();

    juce::String getHintText() const    { return hintLabel.getText(); }

    void resized() override;

private:
    // What was open before a choice in the selector.
    struct OpenDevice
    {
        juce::String typeName;
        juce::AudioDeviceManager::AudioDeviceSetup setup;
        bool open = false;
    };

    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;
    void comboBoxChanged (juce::ComboBox*) override;

    void refreshHint();
    void refreshInputChoice();
    void inputChoiceChanged();
    // The selector's controls after JUCE rebuilt them.
    void selectorRebuilt();
    void checkChoiceOpened (const OpenDevice& before);

    juce::AudioDeviceManager& deviceManager;
    juce::Label hintLabel;
    juce::Label inputLabel;
    juce::ComboBox inputChoice;
    juce::String outputDeviceName;
    std::unique_ptr<juce::AudioDeviceSelectorComponent> selector;
    juce::String failureText;    // the last choice that did not open, until the next choice
    bool reopening = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioSettingsPanel)
};
