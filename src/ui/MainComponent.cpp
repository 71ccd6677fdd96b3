#include "ui/MainComponent.h"
#include "ui/MainWindow.h"
#include "ui/Palette.h"
#include "ui/StrumhallLookAndFeel.h"
#include "app/Diagnostics.h"
#include "app/LaunchGuard.h"
#include "app/ProfileStore.h"
#include "app/UiSettings.h"
#include "platform/Launcher.h"
#include "practice/WebLoopImport.h"
#include "app/AlertLayout.h"
#include "rig/Preset.h"
#include "controls/ShortcutManager.h"
#include "ui/BrowserMenuAction.h"
#include "ui/BrowserMenuHeader.h"
#include "ui/DialogHelpers.h"
#include "ui/MenuPainters.h"
#include "ui/SetlistSongMenuRow.h"
#include "ui/PresetOptionsMenu.h"
#include "ui/PluginListPanel.h"

namespace
{
    constexpr int viewWidth = 580;
    constexpr int margin = 16;
    constexpr int gap = 12;
    constexpr int headerHeight = 124;
    constexpr int presetBarHeight = 132;
    constexpr int chainPanelHeight = 280;
    constexpr int sceneRowHeight = 44;
    constexpr int songRowHeight = 30;
    constexpr int songListGap = 8;
    const juce::Colour transparent { 0x00000000 };

    void setTransparentPad (juce::TextButton& b)
    {
        b.setColour (juce::TextButton::buttonColourId, transparent);
        b.setColour (juce::TextButton::buttonOnColourId, transparent);
    }

    void setCaption (juce::TextButton& b, const juce::String& text, const juce::String& componentID, bool toggles)
    {
        b.setButtonText (text);
        b.setComponentID (componentID);
        b.setClickingTogglesState (toggles);
    }
}

//==============================================================================
void MainComponent::SceneBarButton::mouseDown (const juce::MouseEvent& e)
{
    // A right-button press never clicks the button.
    if (e.mods.isPopupMenu())
        return;

    juce::TextButton::mouseDown (e);
}

void MainComponent::SceneBarButton::mouseUp (const juce::MouseEvent& e)
{
    // A right-button release opens the scene menu; it never clicks.
    if (e.mods.isPopupMenu())
    {
        if (auto* owner = findParentComponentOfClass<MainComponent>(); owner != nullptr && contains (e.getPosition()))
            owner->showSceneMenu ((int) getProperties()[StyleProperty::sceneIndex]);

        return;
    }

    juce::TextButton::mouseUp (e);
}

//==============================================================================
MainComponent::MainComponent (AudioEngine& audioEngine, PluginManager& plugins, bool deferred)
    : engine (audioEngine),
      pluginManager (plugins),
      sceneEngine (audioEngine.getGuitarChain()),
      updateChecker ([] {}, "1.1.2"),
      mutePolicy (deferred),
      presetLibrary (ProfileStore::getActiveProfileFolder()),
      startup (context, mutePolicy, rigSession, presets, deferred),
      guitarChainView (audioEngine.getGuitarChain(), plugins),
      keysChainView (audioEngine.getKeysChain(), plugins)
{
    sceneCommands.isPresetManagerShowing = [this] { return isPresetManagerShowing(); };
    sceneCommands.areSceneLettersShown = [this] { return guitarChainView.getShowSceneLetters(); };
    sceneCommands.showSceneLetters = [this] (bool show) { guitarChainView.setShowSceneLetters (show); };

    // What a session save asks of the rest.
    rigSession.isPresetWriteRunning = [this] { return presets.isPresetWriteRunning(); };
    rigSession.getSelectedPresetName = [this] { return presets.getSelectedLibraryPresetName(); };
    startup.onContinueScan = [this] { showPluginsWindow (true); };

    // Device changes; opaque, takes the keyboard.
    engine.getDeviceManager().addChangeListener (this);
    setOpaque (true);
    setWantsKeyboardFocus (true);

    // Logo.
    logoLabel.setText (logoImage.isValid() ? juce::String() : juce::String ("TONMARR"), juce::dontSendNotification);
    logoLabel.setJustificationType (juce::Justification::centred);
    logoLabel.setFont (uiFont (22.0f, juce::Font::bold));
    logoLabel.setColour (juce::Label::textColourId, Palette::textPrimary);
    logoLabel.setInterceptsMouseClicks (true, false);
    logoLabel.addMouseListener (this, false);
    addAndMakeVisible (logoLabel);

    // Header analyser.
    spectrumView = std::make_unique<SpectrumView>();
    addChildComponent (*spectrumView);
    spectrumView->setVisible (UiSettings::getHeaderAnalyzer());
    logoLabel.setVisible (! spectrumView->isVisible());

    // Audio device link.
    styleHeaderButton (audioStatusButton);
    audioStatusButton.setComponentID ("statusDeviceLink");
    audioStatusButton.setTooltip ("Audio settings");
    audioStatusButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setTransparentPad (audioStatusButton);
    audioStatusButton.setColour (juce::TextButton::textColourOffId, Palette::textSecondary);
    audioStatusButton.setColour (juce::TextButton::textColourOnId, Palette::accent);
    addAndMakeVisible (audioStatusButton);

    // Update link, hidden until an update is known.
    styleHeaderButton (updateButton);
    updateButton.setComponentID ("statusDeviceLink");
    updateButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setTransparentPad (updateButton);
    updateButton.setColour (juce::TextButton::textColourOffId, Palette::accent);
    updateButton.setColour (juce::TextButton::textColourOnId, Palette::textPrimary);
    addChildComponent (updateButton);
    updateChecker.addChangeListener (this);
    {
        juce::Component::SafePointer<MainComponent> self (this);
        juce::Timer::callAfterDelay (10000, [self]
        {
            if (self != nullptr)
                self->updateChecker.checkIfDue (juce::Time::getCurrentTime());
        });
    }

    // Tool buttons and their panels.
    const std::tuple<juce::TextButton*, const char*, const char*, juce::Component*> tools[] = {
        { &metronomeButton, "toolMetronome", "Metronome", &metronomePanel },
        { &tunerButton, "toolTuner", "Tuner", &tunerPanel },
        { &recorderButton, "toolRecorder", "Recorder", &recorderPanel },
    };
    for (auto& [button, id, tip, panel] : tools)
    {
        styleIconButton (*button, id);
        button->setClickingTogglesState (true);
        button->setTooltip (tip);
        addAndMakeVisible (*button);
        addChildComponent (*panel);
    }

    // Mode switch.
    styleModeButton (playButton, "PLAY");
    styleModeButton (practiceButton, "PRACTICE");
    styleModeButton (jamButton, "JAM");
    const std::tuple<juce::TextButton*, const char*, int, const char*> modes[] = {
        { &playButton, "play", 127928, "Play: presets and signal chain" },
        { &practiceButton, "practice", 9835, "Practice songs, backing tracks, section loops and scenes" },
        { &jamButton, "jam", 128257, "Jam: looper, drums, and riff library" },
    };
    for (auto& [button, icon, glyph, tip] : modes)
    {
        button->getProperties().set (StyleProperty::modeIcon, icon);
        button->getProperties().set (StyleProperty::glyph, glyph);
        button->getProperties().set ("glyphFont", "Segoe UI Symbol");
        button->setTooltip (tip);
        addAndMakeVisible (*button);
    }

    // The Jam view and its library.
    addChildComponent (jamView);

    // Pin and settings.
    styleIconButton (pinButton, "toolPin");
    pinButton.setClickingTogglesState (true);
    pinButton.setTooltip ("Always on top");
    addAndMakeVisible (pinButton);
    styleIconButton (settingsButton, "toolSettings");
    settingsButton.setTooltip ("Settings");
    addAndMakeVisible (settingsButton);

    // INPUT caption.
    inputLabel.setText ("INPUT", juce::dontSendNotification);
    inputLabel.setJustificationType (juce::Justification::centred);
    inputLabel.setFont (headingFont (11.0f, juce::Font::bold));
    inputLabel.setColour (juce::Label::textColourId, Palette::textSecondary);
    addAndMakeVisible (inputLabel);

    // OUTPUT caption and mute LED.
    for (auto& [button, text, id] : { std::tuple<juce::TextButton*, const char*, const char*> { &outputMuteLabel, "OUTPUT", "controlMuteLabel" },
                                      std::tuple<juce::TextButton*, const char*, const char*> { &outputMuteLed, "", "controlMuteLed" } })
    {
        styleHeaderButton (*button);
        setCaption (*button, text, id, true);
        button->setTooltip ("Mute output");
        button->setMouseCursor (juce::MouseCursor::PointingHandCursor);
        setTransparentPad (*button);
        addAndMakeVisible (*button);
    }

    // Gain knobs, 0 dB in the middle of the travel.
    const std::tuple<juce::Slider*, double, double, const char*> knobs[] = {
        { &inputGainSlider, -24.0, 24.0, "Input" },
        { &outputGainSlider, -60.0, 12.0, "Output" },
    };
    for (auto& [knob, low, high, name] : knobs)
    {
        styleGainKnob (*knob);
        knob->setRange (low, high, 0.1);
        knob->setSkewFactorFromMidPoint (0.0);
        knob->setValue (0.0, juce::sendNotificationAsync);
        knob->setTextValueSuffix (" dB");
        knob->setNumDecimalPlacesToDisplay (1);
        knob->setDoubleClickReturnValue (true, 0.0, juce::ModifierKeys::altModifier);
        knob->setName (name);
        addAndMakeVisible (*knob);
    }

    inputGainSlider.onValueChange = [this] { rigSession.setInputGainDb (inputGainSlider.getValue()); };
    outputGainSlider.onValueChange = [this] { rigSession.setOutputGainDb (outputGainSlider.getValue()); };

    // Meters; the right ones show with a second channel.
    addAndMakeVisible (inputMeterLeft);
    addAndMakeVisible (outputMeterLeft);
    addChildComponent (inputMeterRight);
    addChildComponent (outputMeterRight);

    // PRESET / SETLIST switch.
    for (auto& [button, text] : { std::pair<juce::TextButton*, const char*> { &presetToggle, "PRESET" },
                                  std::pair<juce::TextButton*, const char*> { &setlistToggle, "SETLIST" } })
    {
        styleHeaderButton (*button);
        setCaption (*button, text, "modeToggle", true);
        button->setRadioGroupId (1);
        setTransparentPad (*button);
        addAndMakeVisible (*button);
    }

    // Preset name and the song stepping buttons.
    styleHeaderButton (presetNameButton);
    presetNameButton.setComponentID ("presetName");
    presetNameButton.setColour (juce::TextButton::buttonColourId, Palette::panel);
    addAndMakeVisible (presetNameButton);
    styleIconButton (previousSongButton, "presetPrev");
    previousSongButton.setTooltip ("Previous song");
    addChildComponent (previousSongButton);
    styleIconButton (nextSongButton, "presetNext");
    nextSongButton.setTooltip ("Next song");
    addChildComponent (nextSongButton);
    styleIconButton (setlistExpandButton, "setlistExpand");
    setlistExpandButton.setTooltip ("Expand setlist");
    setlistExpandButton.setClickingTogglesState (true);
    addChildComponent (setlistExpandButton);

    // Songs of the current setlist.
    setlistSongList.setModel (&setlists.getSongListModel());
    setlistSongList.setRowHeight (30);
    setlistSongList.setOutlineThickness (1);
    setlistSongList.getViewport()->setScrollBarsShown (false, false);
    setlistSongList.setColour (juce::ListBox::backgroundColourId, Palette::panel);
    setlistSongList.setColour (juce::ListBox::outlineColourId, Palette::outline);
    addChildComponent (setlistSongList);

    // Save, browse, revert.
    styleIconButton (savePresetButton, "presetSave");
    styleIconButton (browsePresetsButton, "presetBrowse");
    styleIconButton (revertPresetButton, "presetRevert");
    addAndMakeVisible (savePresetButton);
    addAndMakeVisible (browsePresetsButton);
    addAndMakeVisible (revertPresetButton);

    // Scene bar.
    for (int i = 0; i < 4; ++i)
    {
        auto& b = sceneButtons[i];
        b.setClickingTogglesState (false);
        b.setColour (juce::TextButton::buttonColourId, Palette::panel);
        b.setColour (juce::TextButton::textColourOffId, Palette::textPrimary);
        b.setButtonText (juce::String::charToString ((juce::juce_wchar) ('A' + i)));
        b.setComponentID ("sceneLetter");
        b.getProperties().set (StyleProperty::sceneIndex, i);
        b.getProperties().set (StyleProperty::sceneBar, true);
        b.getProperties().set (StyleProperty::sceneActive, i == sceneEngine.activeScene);
        b.setWantsKeyboardFocus (false);
        addAndMakeVisible (b);
    }
    addSceneButton.setColour (juce::TextButton::buttonColourId, Palette::panel);
    addSceneButton.setColour (juce::TextButton::textColourOffId, Palette::textPrimary);
    addSceneButton.setButtonText ("+");
    addSceneButton.setComponentID ("addScene");
    addSceneButton.setWantsKeyboardFocus (false);
    addSceneButton.setTooltip ("Add a scene. It starts as a copy of scene A, then keeps its own settings for every plugin. "
                               "A plugin's row shows a scene's letter when it differs from A. "
                               "To start a scene again from A, right-click A > Copy to scene.");
    addAndMakeVisible (addSceneButton);

    // Setlist selection and the preset bar mode.
    (setlists.isSetlistMode() ? setlistToggle : presetToggle).setToggleState (true, juce::dontSendNotification);
    presetNameButton.setButtonText ("No Preset");
    presetNameButton.getProperties().set (StyleProperty::placeholder, true);

    // Signal-chain header.
    signalChainLabel.setText ("SIGNAL CHAIN", juce::dontSendNotification);
    signalChainLabel.setFont (headingFont (12.0f, juce::Font::bold));
    signalChainLabel.setColour (juce::Label::textColourId, Palette::textSecondary);
    addAndMakeVisible (signalChainLabel);
    for (auto& [tab, text, tip] : { std::tuple<juce::TextButton*, const char*, const char*> { &guitarTabButton, "GUITAR", "Show the guitar chain" },
                                    std::tuple<juce::TextButton*, const char*, const char*> { &keysTabButton, "KEYS", "Show the keys chain" } })
    {
        styleHeaderButton (*tab);
        setCaption (*tab, text, "rigTab", false);
        tab->setTooltip (tip);
        addAndMakeVisible (*tab);
    }
    guitarTabButton.setToggleState (true, juce::dontSendNotification);
    for (auto& [dot, text] : { std::pair<juce::TextButton*, const char*> { &guitarPathDot, "guitar" },
                               std::pair<juce::TextButton*, const char*> { &keysPathDot, "keys" } })
    {
        styleHeaderButton (*dot);
        setCaption (*dot, text, "rigPathDot", true);
        addAndMakeVisible (*dot);
    }
    guitarPathDot.setToggleState (true, juce::dontSendNotification);   // the engine's guitar path plays

    // Plug-in manager button and the guitar chain.
    styleIconButton (managePluginsButton, "managePlugins");
    managePluginsButton.setTooltip ("Manage and scan plugins");
    managePluginsButton.onClick = [this] { showPluginsWindow (false); };
    addAndMakeVisible (managePluginsButton);
    guitarChainViewport.setViewedComponent (&guitarChainView, false);
    guitarChainViewport.setScrollBarsShown (true, false);
    addAndMakeVisible (guitarChainViewport);

    // Keys rig controls, hidden while the keys rig is off.
    styleGainKnob (keysLevelSlider);
    keysLevelSlider.setRange (-60.0, 12.0, 0.1);
    keysLevelSlider.setSkewFactorFromMidPoint (0.0);
    keysLevelSlider.setValue (0.0, juce::dontSendNotification);
    keysLevelSlider.setDoubleClickReturnValue (true, 0.0, juce::ModifierKeys::altModifier);
    keysLevelSlider.setTooltip ("Instrument level");
    addAndMakeVisible (keysLevelSlider);
    keysLevelSlider.setVisible (false);
    keysMidiButton.setClickingTogglesState (false);
    keysMidiButton.setColour (juce::TextButton::buttonColourId, Palette::panel);
    keysMidiButton.setColour (juce::TextButton::textColourOffId, Palette::textPrimary);
    keysMidiButton.getProperties().set (StyleProperty::dropdown, true);
    keysMidiButton.setTitle ("Keys MIDI input");
    addChildComponent (keysMidiButton);
    keysChainViewport.setViewedComponent (&keysChainView, false);
    keysChainViewport.setScrollBarsShown (true, false);
    addChildComponent (keysChainViewport);
    wireChainViews();

    // Scene buttons switch scenes; the mute buttons are the player's own mute.
    for (int i = 0; i < 4; ++i)
        sceneButtons[i].onClick = [this, i] { sceneCommands.switchScene (i); };
    addSceneButton.onClick = [this] { sceneCommands.showAddSceneDialog(); };

    // The PRESET / SETLIST switch and the song buttons.
    presetToggle.onClick = [this] { if (setlists.isSetlistMode()) setlists.leaveSetlistMode(); };
    setlistToggle.onClick = [this] { if (! setlists.isSetlistMode()) setlists.enterSetlistMode(); };
    showSetlistSwitch();
    previousSongButton.onClick = [this] { setlists.stepSetlistSong (-1); };
    nextSongButton.onClick = [this] { setlists.stepSetlistSong (+1); };
    setlistExpandButton.onClick = [this] { setlists.setExpanded (setlistExpandButton.getToggleState()); };

    // The chain tabs show a chain; their dots switch its path.
    guitarTabButton.onClick = [this] { showChainTab (0); };
    keysTabButton.onClick = [this] { showChainTab (1); };
    guitarPathDot.onClick = [this] { rigSession.setGuitarPathOn (guitarPathDot.getToggleState()); };
    keysPathDot.onClick = [this] { rigSession.setKeysPathOn (keysPathDot.getToggleState()); };

    for (auto* b : { &outputMuteLabel, &outputMuteLed })
        b->onClick = [this, b] { onOutputMuteClicked (b->getToggleState()); };

    wirePresetBar();

    // Without a deferred start the session is restored here.
    startup.restoreNow();

    // The headers as the restored rig has them.
    applyKeysRigEnabled();
    updateSignalChainHeader();
    updateMuteButtons();
    updatePresetHeader();


    // Mouse listeners for the right-click menus.
    for (auto* c : mouseWatchedComponents())
        if (c != &logoLabel)
            c->addMouseListener (this, c == &metronomePanel || c == &recorderPanel || c == &jamView);

    // The 30 Hz timer.
    startTimerHz (30);

    // Panel states.
    metronomePanel.setExpanded (UiSettings::getMetronomeExpanded());
    batchingPanelChanges = true;
    tunerPanel.setExpanded (UiSettings::getTunerExpanded());
    recorderPanel.setExpanded (UiSettings::getRecorderExpanded());
    batchingPanelChanges = false;

    // Mode.
    mode = jamViewVisible ? 2 : 0;
    styleModeButtons();

    // Mini view, window size, and the start-up gate.
    miniMode = UiSettings::getMiniMode();
    updateWindowSize();

    if (startup.isStarting())
        setEnabled (false);
}

MainComponent::~MainComponent()
{
    // Results that arrive from now on, a write ending in the wait below among them, complete nothing.
    dialogs.close();

    // An open menu's rows refer to the library and the chains.
    juce::PopupMenu::dismissAllActiveMenus();

    // A running preset write: waited for, but not for ever.
    const auto writerAbandoned = presets.finishWriteBeforeClosing();

    // Listeners and the Feedback window.
    updateChecker.removeChangeListener (this);
    engine.getDeviceManager().removeChangeListener (this);
    feedbackWindow.reset();

    // The session restore has not crashed.
    startup.endRestoreMarker();

    // The Practice window; the view is not deleted with it.
    if (practiceWindow != nullptr)
    {
        practiceWindow->clearContentComponent();
        practiceWindow.reset();
    }

    // Mouse listeners.
    for (auto* c : mouseWatchedComponents())
        c->removeMouseListener (this);

    // The Jam window.
    if (jamWindow != nullptr)
    {
        jamWindow->clearContentComponent();
        jamWindow.reset();
    }

    stopTimer();

    // The last session save; the writer thread drains its queue before it ends.
    rigSession.shutDown (writerAbandoned);
}

std::vector<juce::Component*> MainComponent::mouseWatchedComponents()
{
    return { &logoLabel, &metronomePanel, &recorderPanel, &jamView, &metronomeButton, &tunerButton,
             &recorderButton, &practiceButton, &jamButton, &settingsButton, &outputMuteLabel, &outputMuteLed,
             &presetNameButton, &savePresetButton, &previousSongButton, &nextSongButton,
             &sceneButtons[0], &sceneButtons[1], &sceneButtons[2], &sceneButtons[3] };
}

//==============================================================================
void MainComponent::styleHeaderButton (juce::TextButton& b)
{
    b.setClickingTogglesState (false);
    b.setColour (juce::TextButton::buttonColourId, Palette::panel);
    b.setColour (juce::TextButton::textColourOffId, Palette::textPrimary);
}

void MainComponent::styleIconButton (juce::TextButton& b, const juce::String& componentID)
{
    styleHeaderButton (b);
    b.setButtonText ({});
    b.setComponentID (componentID);
}

void MainComponent::styleModeButton (juce::TextButton& b, const juce::String& text)
{
    styleHeaderButton (b);
    b.setButtonText (text);
    b.setComponentID ("appModeLink");
    b.setClickingTogglesState (true);
    b.setRadioGroupId (2);
    setTransparentPad (b);
    b.setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void MainComponent::styleGainKnob (juce::Slider& s)
{
    s.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    s.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    s.setRotaryParameters (3.926991f, 8.63938f, true);
    s.setPopupDisplayEnabled (true, false, this, 2000);
}

void MainComponent::styleModeButtons()
{
    juce::TextButton* buttons[] = { &playButton, &practiceButton, &jamButton };
    for (int i = 0; i < 3; ++i)
    {
        buttons[i]->setToggleState (i == mode, juce::dontSendNotification);
        buttons[i]->setColour (juce::TextButton::textColourOffId, i == mode ? Palette::accent : Palette::textSecondary);
        buttons[i]->setColour (juce::TextButton::textColourOnId, Palette::accent);
    }
    repaint();
}

//==============================================================================
//==============================================================================
// What the collaborators report: the views follow.
void MainComponent::presetSelectionChanged()
{
    showSetlistSwitch();
    updatePresetHeader();
}

void MainComponent::rigModifiedChanged()       { updateUnsavedMarker(); }
void MainComponent::scenesChanged()
{
    refreshSceneBar();
    repaint();
}

void MainComponent::chainsWillChange()         { clearChainViews(); }
void MainComponent::chainsChanged()            { resetChainViews(); }
void MainComponent::contentSizeChanged()       { updateWindowSize(); }
void MainComponent::startupStatusChanged()     { repaint (presetBarArea); }

void MainComponent::startupEnded()
{
    setEnabled (true);
    refreshSceneBar();
    // The keys rig's default follows the restored keys chain.
    applyKeysRigEnabled();
    updateSignalChainHeader();
    updatePresetHeader();
    updateWindowSize();
    repaint();
}

void MainComponent::outputMuteChanged()
{
    engine.setOutputMuted (mutePolicy.isMuted());
    updateMuteButtons();
}

void MainComponent::rigLoadingChanged (bool loading)
{
    guitarChainView.setEnabled (! loading);
    keysChainView.setEnabled (! loading);
    signalChainLabel.getProperties().set (StyleProperty::loading, loading);
    repaint (chainArea);
}

void MainComponent::rigValuesChanged()
{
    inputGainSlider.setValue (rigSession.getInputGainDb(), juce::dontSendNotification);
    outputGainSlider.setValue (rigSession.getOutputGainDb(), juce::dontSendNotification);
    keysLevelSlider.setValue (rigSession.getKeysLevelDb(), juce::dontSendNotification);
    updateSignalChainHeader();
}

void MainComponent::onOutputMuteClicked (bool muted)
{
    mutePolicy.playerSetMute (muted);
    outputMuteChanged();
    rigSession.queueSessionSave();
}

void MainComponent::updateMuteButtons()
{
    const auto muted = engine.isOutputMuted();

    for (auto* b : { &outputMuteLabel, &outputMuteLed })
    {
        b->setToggleState (muted, juce::dontSendNotification);
        b->setTooltip (ShortcutManager::withKeyHint ("Mute output", ShortcutManager::mute));
        b->repaint();
    }

    outputMuteLabel.setColour (juce::TextButton::textColourOffId, Palette::textSecondary);
    outputMuteLabel.setColour (juce::TextButton::textColourOnId, Palette::textSecondary);
}

void MainComponent::updateMeterVisibility()
{
    const auto stereoIn = engine.getNumInputChannels() >= 2;
    const auto stereoOut = engine.getNumOutputChannels() >= 2;

    if (inputMeterRight.isVisible() == stereoIn && outputMeterRight.isVisible() == stereoOut)
        return;

    inputMeterRight.setVisible (stereoIn);
    outputMeterRight.setVisible (stereoOut);
    resized();
}

//==============================================================================
void MainComponent::updateSignalChainHeader()
{
    const auto keysTab = shownChain == 1;
    const auto guitarOn = rigSession.isGuitarPathOn();
    const auto keysOn = rigSession.isKeysPathOn();
    const auto keysHasPlugins = engine.getKeysChain().getNumSlots() > 0;
    const auto keysMuted = ! keysOn || ! keysHasPlugins;

    playButton.getProperties().set (StyleProperty::modeIcon, keysTab ? "keys" : "play");
    playButton.repaint();

    guitarTabButton.setToggleState (! keysTab, juce::dontSendNotification);
    keysTabButton.setToggleState (keysTab, juce::dontSendNotification);
    guitarTabButton.getProperties().set (StyleProperty::pathMuted, ! guitarOn);
    keysTabButton.getProperties().set (StyleProperty::pathMuted, keysMuted);

    guitarPathDot.setToggleState (guitarOn, juce::dontSendNotification);
    guitarPathDot.getProperties().set (StyleProperty::pathMuted, ! guitarOn);
    keysPathDot.setToggleState (keysOn, juce::dontSendNotification);
    keysPathDot.getProperties().set (StyleProperty::pathMuted, keysMuted);
    guitarPathDot.setTooltip (guitarOn ? "Mute guitar path" : "Unmute guitar path");
    keysPathDot.setTooltip (keysOn ? "Mute keys path" : "Unmute keys path");

    for (auto* b : { &guitarTabButton, &keysTabButton, &guitarPathDot, &keysPathDot })
        b->repaint();

    signalChainLabel.setText ("SIGNAL CHAIN", juce::dontSendNotification);
    signalChainLabel.setVisible (true);
    managePluginsButton.setVisible (true);
    guitarChainViewport.setVisible (! keysTab);
    keysChainViewport.setVisible (keysTab);
    keysChainView.setAddButtonText (keysHasPlugins ? "+   ADD PLUGIN" : "+   ADD INSTRUMENT");
    keysLevelSlider.setVisible (keysTab);
    // The keys MIDI input choice belongs to the MIDI set-up, which this
    // window does not offer yet.
    keysMidiButton.setVisible (false);
}

void MainComponent::applyKeysRigEnabled()
{
    keysRigEnabled = UiSettings::getKeysRigEnabled (engine.getKeysChain().getNumSlots() > 0);

    for (auto* b : { &guitarTabButton, &keysTabButton, &guitarPathDot, &keysPathDot })
        b->setVisible (keysRigEnabled);

    if (! keysRigEnabled)
        shownChain = 0;
}

void MainComponent::showChainTab (int tab)
{
    tab = keysRigEnabled ? juce::jlimit (0, 1, tab) : 0;

    if (tab == shownChain)
    {
        updateSignalChainHeader();
        return;
    }

    shownChain = tab;
    updateSignalChainHeader();
    updateWindowSize();
}

//==============================================================================
void MainComponent::updatePresetHeader()
{
    const auto* setlist = setlists.isSetlistMode() ? setlistManager.getSetlist (setlists.getCurrentSetlist()) : nullptr;
    const auto* song = setlists.isSetlistMode() ? setlists.getCurrentSetlistSong() : nullptr;
    const auto hasPreset = presets.getSelectedPreset() >= 0;
    const auto unlinked = setlists.getCurrentSongPresetName();
    const auto numSongs = setlist != nullptr ? setlist->songs.size() : 0;

    // The preset's name, or the song's.
    juce::String header;

    if (! setlists.isSetlistMode())
        header = hasPreset ? presets.getSelectedPresetName() : juce::String ("No Preset");
    else if (song == nullptr)
        header = "No Song";
    else if (song->name.trim().isNotEmpty())
        header = song->name;
    else
        header = song->band.trim().isNotEmpty() ? song->band : juce::String ("Untitled");

    // The SETLIST toggle names the setlist beside its caption.
    const juce::String detail = setlists.isSetlistMode() ? (setlist != nullptr ? setlist->name : juce::String ("No Setlist")) : juce::String();

    if (setlistToggle.getProperties()[StyleProperty::detail].toString() != detail)
    {
        setlistToggle.getProperties().set (StyleProperty::detail, detail);

        if (! getLocalBounds().isEmpty())
            resized();

        setlistToggle.repaint();
    }

    setlistToggle.setTitle (setlists.isSetlistMode() && setlist != nullptr && setlist->name.isNotEmpty() ? "SETLIST: " + setlist->name
                                                                                            : juce::String ("SETLIST"));

    presetNameButton.setButtonText (header);
    presetNameButton.getProperties().set (StyleProperty::placeholder, header == "No Preset" || header == "No Song");
    presetNameButton.setTooltip (setlists.isSetlistMode() || hasPreset ? header : juce::String());

    // Under the name, in setlist mode: the preset that plays for the song.
    juce::String subtitle;

    if (song != nullptr)
    {
        const auto linked = song->preset.trim();

        if (unlinked.isNotEmpty())
            subtitle = "Preset: " + unlinked + " - not linked to this song";
        else if (linked.isNotEmpty())
            subtitle = "Preset: " + linked;
        else
            subtitle = "No preset linked";

        if (song->band.trim().isNotEmpty() && song->name.trim().isNotEmpty())
            subtitle = song->band + juce::String (juce::CharPointer_UTF8 ("  \xc2\xb7  ")) + subtitle;
    }

    presetNameButton.getProperties().set (StyleProperty::subtitle, subtitle);
    presetNameButton.getProperties().set (StyleProperty::subtitleWarn, unlinked.isNotEmpty());
    presetNameButton.getProperties().set (StyleProperty::accentSuffix, juce::String());
    presetNameButton.repaint();

    // Save, revert and browse.
    revertPresetButton.setEnabled (hasPreset || unlinked.isNotEmpty());
    savePresetButton.setTooltip (ShortcutManager::withKeyHint (setlists.isSetlistMode() ? "Save preset for this song"
                                                               : ! hasPreset ? "Save as new preset" : "Save to current preset",
                                                               ShortcutManager::savePreset));
    revertPresetButton.setTooltip (unlinked.isNotEmpty() ? "Revert to this song's saved preset"
                                                         : "Revert changes since this preset was loaded");
    browsePresetsButton.setTooltip (setlists.isSetlistMode() ? "Open Setlist Manager" : "Open Preset Manager");

    // Song stepping and the song list, in setlist mode only.
    const auto expanded = setlists.isSetlistMode() && setlists.isExpanded();
    previousSongButton.setVisible (setlists.isSetlistMode());
    nextSongButton.setVisible (setlists.isSetlistMode());
    setlistExpandButton.setVisible (setlists.isSetlistMode());
    previousSongButton.setTooltip (ShortcutManager::withKeyHint ("Previous song", ShortcutManager::previousPreset));
    nextSongButton.setTooltip (ShortcutManager::withKeyHint ("Next song", ShortcutManager::nextPreset));
    previousSongButton.setEnabled (numSongs > 1);
    nextSongButton.setEnabled (numSongs > 1);
    setlistExpandButton.setEnabled (numSongs > 0);
    setlistExpandButton.setToggleState (expanded, juce::dontSendNotification);
    setlistExpandButton.setTooltip (expanded ? "Collapse setlist" : "Expand setlist");
    setlistSongList.setVisible (expanded);

    updateSetlistSongList();

    updateUnsavedMarker();

    if (setlists.isSetlistMode() && ! getLocalBounds().isEmpty())
        resized();
}

void MainComponent::refreshSceneBar()
{
    const auto names = sceneCommands.getLiveSceneNames();
    bool anyNamed = false;

    for (const auto& n : names)
        anyNamed = anyNamed || n.isNotEmpty();

    bool layoutChanged = false;
    int defined = 0;

    for (int i = 0; i < 4; ++i)
    {
        auto& b = sceneButtons[i];
        const auto isDefined = names[i].isNotEmpty();
        defined += isDefined ? 1 : 0;
        const auto visible = (i == 0 && ! anyNamed) || isDefined;

        if (b.isVisible() != visible)
        {
            b.setVisible (visible);
            layoutChanged = true;
        }

        b.setButtonText (isDefined ? names[i] : getDefaultSceneName (i));
        b.getProperties().set (StyleProperty::sceneIndex, i);
        b.getProperties().set ("sceneEnabled", true);
        b.getProperties().set (StyleProperty::sceneActive, i == sceneEngine.activeScene && (anyNamed || i != 0));
        b.getProperties().set (StyleProperty::sceneBar, true);
        b.setTooltip (i == 0 && ! anyNamed ? juce::String ("Scene A. Use + to add scenes.") : sceneCommands.getSceneButtonTooltip (i));
        b.repaint();
    }

    const auto addVisible = defined < 4;

    if (addSceneButton.isVisible() != addVisible)
    {
        addSceneButton.setVisible (addVisible);
        layoutChanged = true;
    }

    guitarChainView.updateRowStates();

    if (layoutChanged)
        resized();
}

void MainComponent::handleExternalLink (const juce::String& text)
{
    if (text.startsWith ("tonmarr://beats/"))
    {
        DialogHost::logNotBuilt ("Importing a beat link", "Jam view");
        return;
    }

    // Without a Practice view to choose the song in, the loop is filed under
    // the song its import dialog would preselect.
    const auto result = WebLoopImport::importIntoLibraryFile (PracticeLibrary::getActiveFile(), text);

    if (result.error.isNotEmpty())
    {
        Diagnostics::log ("Web loop not imported: " + result.error);
        return;
    }

    Diagnostics::log (WebLoopImport::savedMessage);
    DialogHost::logNotBuilt ("Choosing the practice song of a web loop", "Practice view");
}

void MainComponent::showJamWindowAtStartup() {}

//==============================================================================
void MainComponent::parameterValueChanged (int, float)           { countParameterEdit(); }
void MainComponent::parameterGestureChanged (int, bool)          { countParameterEdit(); }

void MainComponent::countParameterEdit() noexcept
{
    // A scene's own state load is not an edit.
    if (sceneEngine.stateLoadsInProgress.load() > 0)
        return;

    parameterChangeCount.fetch_add (1);
    parametersTouched.store (true);
}

void MainComponent::timerCallback()
{
    rigSession.tick();

    if (startup.isStarting())
        return;

    detachCrashedEditors();


    presets.tick();

    if (presets.isPresetWriteRunning())
        return;

    updateMeterVisibility();
    sceneEngine.presetSelected = presets.getSelectedPreset() >= 0;

    if (sceneEngine.tick())
    {
        refreshSceneBar();
        finishChainEditPause();
    }
}

//==============================================================================
void MainComponent::updateUnsavedMarker()
{
    // Nothing glows while a preset write runs; in setlist mode a preset
    // other than the song's also asks to be saved.
    const auto writing = presets.isPresetWriteRunning();
    const auto dirty = ! writing && (sceneEngine.rigModified || setlists.getCurrentSongPresetName().isNotEmpty());
    savePresetButton.setEnabled (! writing);

    for (auto* b : { &savePresetButton, &revertPresetButton })
    {
        b->getProperties().set (StyleProperty::glow, dirty);
        b->repaint();
    }

    auto text = presetNameButton.getButtonText();

    while (text.endsWithChar ('*'))
        text = text.dropLastCharacters (1);

    if (dirty && text != "No Preset" && text != "No Song")
        text << "*";

    if (text != presetNameButton.getButtonText())
        presetNameButton.setButtonText (text);
}

void MainComponent::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == &engine.getDeviceManager())
    {
        auto* device = engine.getDeviceManager().getCurrentAudioDevice();
        audioStatusButton.setButtonText (device != nullptr ? device->getName() : juce::String ("No audio device"));
        startup.checkAudioDeviceFallback();
        updateMeterVisibility();
    }
    else if (source == &updateChecker)
    {
        updateButton.setVisible (updateChecker.hasUpdate());
    }
}

void MainComponent::parentHierarchyChanged()
{
    updateWindowSize();
}

//==============================================================================
void MainComponent::setMiniMode (bool shouldBeMini)
{
    if (miniMode == shouldBeMini)
        return;

    miniMode = shouldBeMini;
    UiSettings::setMiniMode (miniMode);
    juce::Logger::writeToLog (miniMode ? "Mini mode" : "Full view");

    // The mini view keeps the header without the mode switch.
    for (auto* b : { &playButton, &practiceButton, &jamButton })
        b->setVisible (! miniMode);

    updateWindowSize();
    repaint();

    if (auto* window = findParentComponentOfClass<MainWindow>())
        window->updateMiniViewButton();
}

int MainComponent::getPresetBarHeight() const
{
    if (! (setlists.isSetlistMode() && setlists.isExpanded()))
        return presetBarHeight;

    const auto* setlist = setlistManager.getSetlist (setlists.getCurrentSetlist());
    return presetBarHeight + songListGap + juce::jmax (1, setlist != nullptr ? setlist->songs.size() : 0) * songRowHeight + 2;
}

void MainComponent::updateWindowSize()
{
    if (sizingWindow)
        return;

    sizingWindow = true;
    int height = margin + headerHeight + gap + getPresetBarHeight() + gap + chainPanelHeight + margin;

    // Never taller than the display holds at the smallest scale.
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        height = juce::jmin (height, juce::jmax (1, juce::roundToInt ((display->userArea.getHeight() - 48) / 0.75)));

    // The window takes the content's height.
    if (auto* window = findParentComponentOfClass<MainWindow>())
        window->setBaseSize (viewWidth, height);

    if (getWidth() != viewWidth || getHeight() != height)
        setSize (viewWidth, height);
    else
        resized();

    sizingWindow = false;
}

void MainComponent::resized()
{
    auto area = getLocalBounds().reduced (margin, 0);
    area.removeFromTop (margin);

    headerArea = area.removeFromTop (headerHeight);
    area.removeFromTop (gap);
    presetBarArea = area.removeFromTop (getPresetBarHeight());
    area.removeFromTop (gap);
    chainArea = area.removeFromTop (chainPanelHeight);
    metronomeArea = tunerArea = recorderArea = practiceArea = {};

    // Header: logo and mode switch on top, the level controls below.
    {
        auto h = headerArea.reduced (12, 10);
        auto top = h.removeFromTop (44);
        modeSwitchArea = top.removeFromRight (3 * 76);
        auto modes = modeSwitchArea;
        for (auto* b : { &playButton, &practiceButton, &jamButton })
            b->setBounds (modes.removeFromLeft (76).reduced (2, 0));
        logoLabel.setBounds (top.removeFromLeft (160));
        if (spectrumView != nullptr)
            spectrumView->setBounds (logoLabel.getBounds());
        settingsButton.setBounds (top.removeFromRight (32).withSizeKeepingCentre (32, 32));
        top.removeFromRight (4);
        pinButton.setBounds (top.removeFromRight (32).withSizeKeepingCentre (32, 32));
        audioStatusButton.setBounds (top.reduced (6, 10));
        updateButton.setBounds (audioStatusButton.getBounds());

        h.removeFromTop (6);
        auto row = h;
        auto input = row.removeFromLeft (140);
        inputLabel.setBounds (input.removeFromTop (16));
        inputGainSlider.setBounds (input.removeFromLeft (40));
        input.removeFromLeft (8);
        inputMeterLeft.setBounds (input.removeFromLeft (8).reduced (0, 4));
        input.removeFromLeft (2);
        inputMeterRight.setBounds (inputMeterRight.isVisible() ? input.removeFromLeft (8).reduced (0, 4) : juce::Rectangle<int>());

        auto output = row.removeFromLeft (160);
        auto caption = output.removeFromTop (16);
        outputMuteLed.setBounds (caption.removeFromLeft (16));
        outputMuteLabel.setBounds (caption.removeFromLeft (70));
        outputGainSlider.setBounds (output.removeFromLeft (40));
        output.removeFromLeft (8);
        outputMeterLeft.setBounds (output.removeFromLeft (8).reduced (0, 4));
        output.removeFromLeft (2);
        outputMeterRight.setBounds (outputMeterRight.isVisible() ? output.removeFromLeft (8).reduced (0, 4) : juce::Rectangle<int>());

        auto toolsRow = row.removeFromRight (3 * 40).withSizeKeepingCentre (3 * 40, 36);
        for (auto* b : { &metronomeButton, &tunerButton, &recorderButton })
            b->setBounds (toolsRow.removeFromLeft (40).reduced (2, 0));
    }

    // Preset bar: the switch, the name with its buttons, the scene bar and,
    // expanded, the songs of the setlist.
    {
        auto p = presetBarArea.reduced (12, 10);
        auto top = p.removeFromTop (22);
        presetToggle.setBounds (top.removeFromLeft (juce::jmin (top.getWidth(), 70)));

        // The SETLIST toggle is as wide as its caption and the setlist's name.
        const auto font = headingFont (12.0f, juce::Font::bold);
        const auto detail = setlistToggle.getProperties()[StyleProperty::detail].toString();
        auto toggleWidth = juce::roundToInt (font.getStringWidthFloat (setlistToggle.getButtonText()))
                         + (detail.isNotEmpty() ? juce::roundToInt (font.getStringWidthFloat (detail)) + 21 : 4);
        toggleWidth = juce::jmax (64, toggleWidth);
        if (setlists.isSetlistMode())
            toggleWidth = juce::jmin (toggleWidth, juce::jmax (64, top.getWidth() - 28));
        setlistToggle.setBounds (top.removeFromLeft (juce::jmin (toggleWidth, top.getWidth())));

        if (setlists.isSetlistMode())
        {
            top.removeFromLeft (4);
            setlistExpandButton.setBounds (top.removeFromLeft (juce::jmin (18, top.getWidth())).withSizeKeepingCentre (18, 18));
        }
        else
        {
            setlistExpandButton.setBounds ({});
        }

        p.removeFromTop (6);
        auto nameRow = p.removeFromTop (34);
        for (auto* b : { &revertPresetButton, &browsePresetsButton, &savePresetButton })
        {
            b->setBounds (nameRow.removeFromRight (34));
            nameRow.removeFromRight (4);
        }

        // In setlist mode the song buttons sit between the name and the save group.
        if (setlists.isSetlistMode())
        {
            nameRow.removeFromRight (4);
            nextSongButton.setBounds (nameRow.removeFromRight (juce::jmin (30, nameRow.getWidth())));
            nameRow.removeFromRight (juce::jmin (4, nameRow.getWidth()));
            previousSongButton.setBounds (nameRow.removeFromRight (juce::jmin (30, nameRow.getWidth())));
            nameRow.removeFromRight (juce::jmin (6, nameRow.getWidth()));
        }
        else
        {
            previousSongButton.setBounds ({});
            nextSongButton.setBounds ({});
        }
        presetNameButton.setBounds (nameRow);

        p.removeFromTop (6);
        auto scenes = p.removeFromTop (juce::jmin (p.getHeight(), sceneRowHeight));
        const int tile = (scenes.getWidth() - 36 - 4 * 6) / 4;
        for (auto& b : sceneButtons)
        {
            b.setBounds (scenes.removeFromLeft (tile));
            scenes.removeFromLeft (6);
        }
        addSceneButton.setBounds (scenes.removeFromLeft (36));

        if (setlists.isSetlistMode() && setlists.isExpanded())
        {
            p.removeFromTop (juce::jmin (p.getHeight(), songListGap));
            setlistSongList.setBounds (p);
        }
        else
        {
            setlistSongList.setBounds ({});
        }
    }

    // Signal chain: caption, tabs and the chain view.
    {
        auto c = chainArea.reduced (12, 10);
        auto top = c.removeFromTop (28);
        // With the keys rig, the two tabs are centred; each tab's path dot
        // sits at its right end.
        if (keysRigEnabled)
        {
            const auto v = top.getX() + (top.getWidth() - 218) / 2;
            const auto dotY = top.getY() + (top.getHeight() - 18) / 2;
            guitarTabButton.setBounds (v, top.getY(), 112, top.getHeight());
            guitarPathDot.setBounds (v + 91, dotY, 18, 18);
            keysTabButton.setBounds (v + 118, top.getY(), 100, top.getHeight());
            keysPathDot.setBounds (v + 197, dotY, 18, 18);
        }
        else
        {
            for (auto* b : { &guitarTabButton, &keysTabButton, &guitarPathDot, &keysPathDot })
                b->setBounds ({});
        }

        signalChainLabel.setBounds (top.removeFromLeft (120));
        managePluginsButton.setBounds (top.removeFromRight (30));
        keysLevelSlider.setBounds (keysLevelSlider.isVisible() ? top.removeFromRight (30) : juce::Rectangle<int>());
        keysMidiButton.setBounds (keysMidiButton.isVisible() ? top.removeFromRight (120) : juce::Rectangle<int>());
        c.removeFromTop (6);
        guitarChainViewport.setBounds (shownChain == 0 ? c : juce::Rectangle<int>());
        keysChainViewport.setBounds (shownChain == 1 ? c : juce::Rectangle<int>());
        guitarChainView.setSize (c.getWidth(), guitarChainView.getIdealHeight());
        keysChainView.setSize (c.getWidth(), keysChainView.getIdealHeight());
    }
}

void MainComponent::paint (juce::Graphics& g)
{
    g.fillAll (Palette::darkest);

    for (auto r : { headerArea, metronomeArea, tunerArea, recorderArea, presetBarArea, practiceArea, chainArea })
    {
        if (r.isEmpty())
            continue;

        g.setColour (Palette::window);
        g.fillRoundedRectangle (r.toFloat(), 10.0f);
        g.setColour (Palette::outline);
        g.drawRoundedRectangle (r.toFloat().reduced (0.5f), 10.0f, 1.0f);
    }
}

void MainComponent::paintOverChildren (juce::Graphics& g)
{
    if (! startup.isStarting() || presetBarArea.isEmpty())
        return;

    // The preset bar is covered while the start-up runs.
    g.setColour (Palette::window);
    g.fillRoundedRectangle (presetBarArea.toFloat(), 10.0f);
    g.setColour (Palette::textSecondary);
    g.setFont (uiFont (13.0f));
    g.drawText (startup.getStatusText(), presetBarArea, juce::Justification::centred);
}

bool MainComponent::isPresetManagerShowing() const
{
    return libraryManagerWindow != nullptr && libraryManagerWindow->isShowing();
}

void MainComponent::showSceneMenu (int scene)
{
    if (juce::isPositiveAndBelow (scene, 4))
        sceneCommands.showSceneMenu (scene, sceneButtons[scene]);
}

bool MainComponent::keyPressed (const juce::KeyPress& key)
{
    if (startup.isStarting())
        return true;

    if (ShortcutManager::isTextEntryFocused())
        return false;

    // Ctrl+Z brings back the latest removed plug-in; with none left the key goes on.
    const auto mods = key.getModifiers();

    if (juce::CharacterFunctions::toUpperCase ((juce::juce_wchar) key.getKeyCode()) == 'Z' && mods.isCtrlDown()
        && ! mods.isShiftDown() && ! mods.isAltDown() && undoChainRemoval())
        return true;

    const auto action = ShortcutManager::actionForKey (key);

    if (action >= ShortcutManager::sceneA && action <= ShortcutManager::sceneD)
    {
        sceneCommands.switchScene (action - ShortcutManager::sceneA);
        return true;
    }

    // [ and ] also where the layout needs Shift for them.
    const auto plain = ! key.getModifiers().isAnyModifierKeyDown() || key.getModifiers().isShiftDown();

    if (action == ShortcutManager::presetBrowser)
    {
        if (setlists.isSetlistMode())
            setlists.showSetlistMenu();
        else
            presets.showPresetBrowserMenu (nullptr);

        return true;
    }

    if (action == ShortcutManager::previousPreset || (plain && key.getTextCharacter() == '['))  { presets.stepPreset (-1); return true; }
    if (action == ShortcutManager::nextPreset || (plain && key.getTextCharacter() == ']'))      { presets.stepPreset (+1); return true; }

    return false;
}

//==============================================================================
void MainComponent::updateSetlistSongList()
{
    setlistSongList.updateContent();

    if (setlists.getCurrentSetlistSong() != nullptr)
        setlistSongList.selectRow (setlists.getCurrentSong(), true, true);
    else
        setlistSongList.deselectAllRows();

    setlistSongList.repaint();
}

void MainComponent::showSetlistSwitch()
{
    for (auto [button, active] : { std::pair<juce::TextButton*, bool> { &presetToggle, ! setlists.isSetlistMode() },
                                   std::pair<juce::TextButton*, bool> { &setlistToggle, setlists.isSetlistMode() } })
    {
        button->setToggleState (active, juce::dontSendNotification);
        button->setColour (juce::TextButton::textColourOffId, active ? Palette::accent : Palette::textSecondary);
        button->setColour (juce::TextButton::textColourOnId, Palette::accent);
    }
}

void MainComponent::wirePresetBar()
{
    presets.setMenuAnchor (presetNameButton);
    setlists.setMenuAnchor (presetNameButton);
    presetNameButton.addMouseListener (&presetNameClicks, false);
    presetNameButton.onClick = [this]
    {
        if (std::exchange (presetNameClicks.popup, false))
            presets.showPresetOptionsMenu();
        else if (setlists.isSetlistMode())
            setlists.showSetlistMenu();
        else
            presets.showPresetBrowserMenu (nullptr);
    };
    savePresetButton.onClick = [this] { presets.saveCurrentPreset(); };
    revertPresetButton.onClick = [this] { presets.revertPreset(); };
    browsePresetsButton.onClick = [this] { presets.showPresetBrowserMenu (&browsePresetsButton); };
}

//==============================================================================
// Chain view events
void MainComponent::wireChainViews()
{
    auto& guitar = guitarChainView;
    auto& scenes = sceneEngine;

    scenes.isEditorOpen = [this] (int slot) { return guitarChainView.hasOpenEditor (slot); };
    scenes.onRowsChanged = [this] { guitarChainView.updateRowStates(); };

    guitar.onChainChanged = [this] { reportGuitarChainEdit(); };
    guitar.onPluginAdded = [this] { sceneEngine.onChainSlotsChanged(); };
    guitar.onUndoStepAdded = [this] { noteUndoStep (guitarChainView); };
    guitar.onEditorActivity = [this] (int slot) { onGuitarEditorActivity (slot); };
    guitar.onBeforeDuplicate = [this] (int) { sceneEngine.captureActiveSceneParameters (false); };
    guitar.onSlotDuplicated = [this] (int from, int to)
    {
        sceneEngine.insertSlotScenesCopy (from, to);
        guitarChainView.setHoldFlag (true);
    };
    guitar.onSlotRemoved = [this] (int slot) { sceneEngine.removeSlotScenes (slot); };
    guitar.onSlotReloaded = [this] (int) { reportGuitarSlotReloaded(); };
    // The listeners come back on the remaining plug-ins when the pause ends.
    guitar.onBeforeSlotRemoved = [this] (int)
    {
        sceneEngine.captureActiveSceneParameters (false);
        sceneEngine.unwatchGuitarPlugins();
    };
    guitar.captureSlotScenes = [this] (int slot) { return sceneEngine.snapshotSlotScenes (slot); };
    guitar.onBeforeSlotRestored = [this] (int) { sceneEngine.captureActiveSceneParameters (false); };
    guitar.onRestoreSlotScenes = [this] (int slot, PluginChainComponent::SlotScenes record)
    {
        sceneEngine.restoreSlotScenes (record, slot);
    };
    guitar.onSlotMoved = [this] (int from, int to) { sceneEngine.moveSlotScenes (from, to); };
    guitar.onSlotBypassToggled = [this] (int slot) { sceneEngine.onSlotBypassToggled (slot); };
    guitar.hasSceneVariations = [this] (int slot) { return sceneEngine.slotHasSceneVariations (slot); };
    guitar.sceneDiffersForSlot = [this] (int slot, int scene) { return sceneEngine.sceneDiffersFromFirst (slot, scene); };
    guitar.isSceneDefined = [this] (int scene) { return sceneEngine.isSceneDefined (scene); };
    guitar.getActiveScene = [this] { return sceneEngine.activeScene; };
    guitar.getSceneName = [this] (int scene)
    {
        return sceneCommands.getLiveSceneNames()[scene];
    };
    guitar.onSceneLetterClicked = [this] (int, int scene) { sceneCommands.switchScene (scene); };
    guitar.onEditorShown = [this] (int slot) { sceneEngine.beginSlotEdit (slot); };
    guitar.onEditorClosed = [this] (int slot) { sceneEngine.commitSlotEdit (slot); };
    guitar.onScanRequested = [this] { showPluginsWindow (true); };
    guitar.setShowSceneLetters (UiSettings::getShowPluginSceneLetters());

    // The keys chain has no scenes: its edits only mark the rig.
    keysChainView.onChainChanged = [this] { reportKeysChainEdit(); };
    keysChainView.onPluginAdded = [this] { rigSession.keysPluginAdded(); };
    keysChainView.onUndoStepAdded = [this] { noteUndoStep (keysChainView); };
    keysChainView.onEditorActivity = [this] (int) { markRigModified(); };
    keysChainView.onScanRequested = [this] { showPluginsWindow (true); };
}

juce::int64 MainComponent::sceneNow() const
{
    return sceneEngine.now != nullptr ? sceneEngine.now() : (juce::int64) juce::Time::getMillisecondCounterHiRes();
}

void MainComponent::fitChainViews()
{
    // The header names what the keys chain's add button adds.
    updateSignalChainHeader();

    for (auto* view : { &guitarChainView, &keysChainView })
        if (view->getHeight() != view->getIdealHeight())
            view->setSize (view->getWidth(), view->getIdealHeight());
}

void MainComponent::noteUndoStep (PluginChainComponent& view)
{
    // Ctrl+Z takes the views from the back; the oldest entries are let go.
    undoOrder.push_back (&view);

    if (undoOrder.size() > 40)
        undoOrder.erase (undoOrder.begin());
}

void MainComponent::clearChainViews()
{
    guitarChainView.closeAllEditors();
    keysChainView.closeAllEditors();
}

void MainComponent::resetChainViews()
{
    guitarChainView.resetFromChain();
    keysChainView.resetFromChain();
    undoOrder.clear();
    fitChainViews();
}

void MainComponent::detachCrashedEditors()
{
    guitarChainView.detachEditorsOfCrashedSlots();
    keysChainView.detachEditorsOfCrashedSlots();
}

void MainComponent::reportGuitarChainEdit()
{
    engine.requestDelayReset();
    sceneEngine.settleTicks = 0;
    sceneEngine.postEditTicks = 0;
    chainEditSaveDeferred = true;
    sceneEngine.pauseTicks = 4;
    guitarChainView.setHoldFlag (true);

    // A rig without a selected preset is never modified.
    const auto differs = presets.getSelectedPreset() >= 0 && sceneEngine.makeRigFingerprint (-1) != sceneEngine.savedFingerprint;
    sceneEngine.forcedModified = differs;

    if (sceneEngine.rigModified != differs)
    {
        sceneEngine.rigModified = differs;
        updateUnsavedMarker();
    }

    fitChainViews();
}

void MainComponent::reportGuitarSlotReloaded()
{
    sceneEngine.watchGuitarPlugins();

    if (! sceneEngine.rigModified)
        sceneEngine.markRigSaved();
}

void MainComponent::reportKeysChainEdit()
{
    engine.requestDelayReset();
    sceneEngine.settleTicks = 0;
    markRigModified();
    rigSession.queueSessionSave();
    fitChainViews();
    updateWindowSize();
}

void MainComponent::finishChainEditPause()
{
    guitarChainView.setHoldFlag (false);
    guitarChainView.updateRowStates();

    if (std::exchange (chainEditSaveDeferred, false))
    {
        rigSession.queueSessionSave();
        updateWindowSize();
    }
}

void MainComponent::onGuitarEditorActivity (int slot)
{
    const auto& records = sceneEngine.liveSlotScenes;

    if (! juce::isPositiveAndBelow (slot, (int) records.size()))
        return;

    // Clicks right after the editor opened are not looked at.
    const auto start = records[(size_t) slot].editStartTime;

    if (start == 0 || sceneNow() - start >= 80)
        sceneEngine.pollSlotEdits (slot, false);
}

bool MainComponent::undoChainRemoval()
{
    while (! undoOrder.empty())
    {
        auto* view = undoOrder.back();
        undoOrder.pop_back();

        if (view->undoLastRemoval())
            return true;
    }

    return false;
}

//==============================================================================
// Plugins window

void MainComponent::showPluginsWindow (bool startScan)
{
    if (pluginsWindow == nullptr)
    {
        auto panel = std::make_unique<PluginListPanel> (pluginManager);
        panel->setSize (600, 540);

        auto window = std::make_unique<UtilityWindow> ("Plugins");
        window->setContentOwned (panel.release(), true);
        window->centreWithSize (window->getWidth(), window->getHeight());

        auto* mainWindow = findParentComponentOfClass<MainWindow>();
        window->setAlwaysOnTop (mainWindow != nullptr && mainWindow->isPinned());
        pluginsWindow = std::move (window);
    }

    pluginsWindow->setVisible (true);
    pluginsWindow->toFront (true);

    if (startScan)
        if (auto* panel = dynamic_cast<PluginListPanel*> (pluginsWindow->getContentComponent()))
            panel->scanForPlugins();
}
