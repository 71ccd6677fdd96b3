#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <vector>

#include "ui/LevelMeter.h"
#include "ui/SpectrumView.h"

// The header panel of the main view: the logo or the spectrum analyser, the
// audio device link and the update link, the pin and settings buttons, the
// PLAY / PRACTICE / JAM switch, the input and output knobs with their meters,
// the OUTPUT mute and the tool buttons. It lays out and paints its panel; the
// main component sets its state and fills its hooks. Message thread only.
class HeaderView : public juce::Component
{
public:
    // Knob values pop up in popupParent (the main view).
    explicit HeaderView (juce::Component& popupParent);

    //==============================================================================
    // Hooks, empty until the main component fills them.
    std::function<void (bool muted)> onOutputMuteClicked;
    std::function<void (double db)> onInputGainChanged, onOutputGainChanged;
    // The metronome, tuner and recorder buttons and the settings button.
    enum class Tool { metronome, tuner, recorder, settings };
    std::function<void (Tool)> onToolClicked;
    // PLAY, PRACTICE or JAM clicked (0, 1, 2); which one is lit stays as
    // setMode last said.
    std::function<void (int mode)> onModeClicked;

    //==============================================================================
    void setOutputMuted (bool muted);
    void setGains (double inputDb, double outputDb);
    // The right meters show with a second input or output channel; true when
    // that changed the layout.
    bool setMeterChannels (int inputs, int outputs);
    // The current mode's button is lit, the others are not.
    void setMode (int mode);
    // A tool button is lit while its panel shows.
    void setToolLit (Tool, bool lit);
    // The mini view keeps the header without the mode switch.
    void setModeSwitchShown (bool shown);
    // The PLAY button shows keys while the keys chain is shown.
    void setPlayIcon (bool keysShown);
    void setDeviceName (const juce::String& name);
    void setUpdateAvailable (bool available);

    // The controls whose right-clicks the main component handles.
    std::vector<juce::Component*> getMouseWatchedControls();

    void resized() override;
    void paint (juce::Graphics&) override;

private:
    juce::Label logoLabel;
    juce::Image logoImage;
    SpectrumView spectrumView;
    juce::TextButton audioStatusButton, updateButton;
    juce::TextButton metronomeButton, tunerButton, recorderButton;
    juce::TextButton playButton, practiceButton, jamButton;
    juce::TextButton pinButton, settingsButton;
    juce::Label inputLabel;
    juce::TextButton outputMuteLabel, outputMuteLed;
    juce::Slider inputGainSlider, outputGainSlider;
    LevelMeter inputMeterLeft, outputMeterLeft, inputMeterRight, outputMeterRight;

    friend class MainComponentInspector;   // tests look at the controls in place
    friend class HeaderRefreshInspector;
    friend class PresetCommandsInspector;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HeaderView)
};
