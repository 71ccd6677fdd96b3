#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <vector>

#include "ui/LevelMeter.h"
#include "ui/SpectrumView.h"
#include "ui/StatusBanner.h"
#include "platform/Hook.h"

class AnalyserTap;

// The header panel of the main view: the logo or the spectrum analyser, the
// audio device link and the update link, the pin and settings buttons, the
// PLAY / PRACTICE / JAM switch, the input and output knobs with their meters,
// the OUTPUT mute and the tool buttons. It lays out and paints its panel (the
// mode switch row with it); the main component sets its state, feeds the
// meters from its timer and fills its hooks. Message thread only.
class HeaderView : public juce::Component
{
public:
    // Knob values pop up in popupParent (the main view); the spectrum view
    // reads the engine's analyser tap.
    HeaderView (juce::Component& popupParent, AnalyserTap&);

    //==============================================================================
    // Hooks, empty until the main component fills them.
    Hook<void (bool muted)> onOutputMuteClicked;
    Hook<void (double db)> onInputGainChanged, onOutputGainChanged;
    // A click on PLAY (0), PRACTICE (1) or JAM (2).
    Hook<void (int button)> onModeClicked;
    // A click on the tuner (0), metronome (1) or recorder (2) button, with its new toggle state.
    Hook<void (int tool, bool on)> onToolClicked;
    // A click on the status banner, on settings, on the pin (with its new state).
    Hook<void()> onStatusBannerClicked, onSettingsClicked;
    // A click on the update link, shown while an update is known.
    Hook<void()> onUpdateClicked;
    Hook<void (bool pinned)> onPinClicked;
    // A right-click on the logo or the analyser over it.
    Hook<void()> onLogoMenu;
    // A left-button drag on the header's background or the logo moves the
    // main window: its start, each move and its end, in screen coordinates.
    Hook<void (juce::Point<int> screen)> onDragStarted, onDragged;
    Hook<void()> onDragEnded;

    //==============================================================================
    void setOutputMuted (bool muted);
    // The tooltips that name a key, made again after the keys changed.
    void refreshKeyTooltips();
    void setGains (double inputDb, double outputDb);
    // The right meters show with a second input or output channel; true when
    // that changed the layout.
    bool setMeterChannels (int inputs, int outputs);
    // The four peaks of a timer tick: input left and right, output left and right.
    void setMeterLevels (float inputLeft, float inputRight, float outputLeft, float outputRight);
    // The spectrum analyser in place of the logo, or the logo.
    void setShowSpectrum (bool show);
    bool isSpectrumShown() const                         { return spectrumView.isVisible(); }
    juce::Component& getLogo() noexcept                  { return logoLabel; }
    // The current mode's button is lit, the others are not.
    void setMode (int mode);
    // The mini view keeps the header without the mode switch; the header is
    // shorter then, and everything else keeps its place.
    void setModeSwitchShown (bool shown);
    static int heightFor (bool miniView)                 { return miniView ? 148 : 218; }
    // A tool button lit and glowing while its panel shows (or, for the
    // metronome, while it clicks); its tooltip carries the key hint.
    void setToolState (int tool, bool shown, bool glow);
    // The pin lit and glowing while the main window stays on top.
    void setPinned (bool pinned);
    // The PLAY button shows keys while the keys chain is shown.
    void setPlayIcon (bool keysShown);
    // The status banner: shown with its title and tooltip, or hidden.
    void showStatusBanner (const StatusBanner::State&);
    // The update link reads "UPDATE " and the version; hidden for an empty version.
    void setUpdateAvailable (const juce::String& version);
    juce::Component& getModeButton (int button) noexcept;

    // The controls whose right-clicks the main component handles.
    std::vector<juce::Component*> getMouseWatchedControls();

    void resized() override;
    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    void paintModeSwitch (juce::Graphics&);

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
    juce::Rectangle<int> modeSwitchArea;
    bool modeSwitchShown = true, dragging = false;

    friend class MainComponentInspector;   // tests look at the controls in place
    friend class HeaderRefreshInspector;
    friend class MainMenusInspector;
    friend class PresetCommandsInspector;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HeaderView)
};
