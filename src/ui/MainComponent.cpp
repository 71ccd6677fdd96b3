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
    // Windows that are not part of this version: the request is told in the
    // log rather than dropped unseen.
    void logNotBuilt (const juce::String& action, const juce::String& missing)
    {
        Diagnostics::log (action + " asked for, but there is no " + missing + " yet");
    }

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
      deferredStart (deferred),
      presetLibrary (ProfileStore::getActiveProfileFolder()),
      guitarChainView (audioEngine.getGuitarChain(), plugins),
      keysChainView (audioEngine.getKeysChain(), plugins)
{
    // What a session save and the start-up's background load ask of the rest.
    rigSession.isStarting = [this] { return deferredStart; };
    rigSession.isPresetWriteRunning = [this] { return presetWriteTask != nullptr; };
    rigSession.getSelectedPresetName = [this]
    {
        return juce::isPositiveAndBelow (selectedPreset, presetLibrary.getNumPresets()) ? selectedPresetName : juce::String();
    };
    rigSession.onStartupProgress = [this] (const juce::String& text) { setStartupStatusText (text); };
    rigSession.onStartupLoadFinished = [this] (const juce::StringArray& unavailable)
    {
        startupUnavailable.addArray (unavailable);
        setStartupStatusText ("Finishing your rig...");
        dialogs.afterDelay (35, [this]
        {
            if (deferredStart)
                finishStartup();
        });
    };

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
    setlistSongList.setModel (&setlistSongListModel);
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
    currentSetlist = setlistManager.getSelectedSetlist();
    currentSong = setlistManager.getSelectedSong();
    setlistMode = UiSettings::getSetlistMode() && juce::isPositiveAndBelow (currentSetlist, setlistManager.getNumSetlists());
    (setlistMode ? setlistToggle : presetToggle).setToggleState (true, juce::dontSendNotification);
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
        sceneButtons[i].onClick = [this, i] { switchScene (i); };
    addSceneButton.onClick = [this] { showAddSceneDialog(); };

    // The PRESET / SETLIST switch and the song buttons.
    presetToggle.onClick = [this] { if (setlistMode) leaveSetlistMode(); };
    setlistToggle.onClick = [this] { if (! setlistMode) enterSetlistMode(); };
    showSetlistSwitch();
    previousSongButton.onClick = [this] { stepSetlistSong (-1); };
    nextSongButton.onClick = [this] { stepSetlistSong (+1); };
    setlistExpandButton.onClick = [this] { onSetlistExpandClicked (setlistExpandButton.getToggleState()); };

    // The chain tabs show a chain; their dots switch its path.
    guitarTabButton.onClick = [this] { showChainTab (0); };
    keysTabButton.onClick = [this] { showChainTab (1); };
    guitarPathDot.onClick = [this] { rigSession.setGuitarPathOn (guitarPathDot.getToggleState()); };
    keysPathDot.onClick = [this] { rigSession.setKeysPathOn (keysPathDot.getToggleState()); };

    for (auto* b : { &outputMuteLabel, &outputMuteLed })
        b->onClick = [this, b] { onOutputMuteClicked (b->getToggleState()); };

    wirePresetBar();

    // Without a deferred start the session is restored here.
    if (! deferredStart)
    {
        restoreStarted = true;
        safeModeSession = LaunchGuard::getSafeModeReason() != LaunchGuard::noSafeMode;

        if (safeModeSession)
            enterSafeModeSession();
        else
            restoreLastSession();
    }

    // The headers as the restored rig has them.
    applyKeysRigEnabled();
    updateSignalChainHeader();
    updateMuteButtons();
    updatePresetHeader();

    {
        juce::Component::SafePointer<MainComponent> self (this);
        juce::MessageManager::callAsync ([self]
        {
            if (self != nullptr && ! self->deferredStart)
                self->showStartupPrompts();
        });
    }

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

    if (deferredStart)
        setEnabled (false);
}

MainComponent::~MainComponent()
{
    closingDown = true;   // a write that ends in the wait below completes nothing

    // An open menu's rows refer to the library and the chains.
    juce::PopupMenu::dismissAllActiveMenus();

    // A running preset write: waited for, but not for ever.
    bool writerAbandoned = false;

    if (presetWriteTask != nullptr)
    {
        const auto start = juce::Time::getMillisecondCounter();
        while (presetWriteTask->isRunning()
               && juce::Time::getMillisecondCounter() - start < (juce::uint32) presetWriteWaitMs)
        {
            if (juce::MessageManager::getInstance()->isThisTheMessageThread())
                juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
            else
                juce::Thread::sleep (20);
        }

        if (presetWriteTask->isRunning())
        {
            // Its write still uses the task's library and the writer thread:
            // both are left to the end of the process rather than freed under it.
            Diagnostics::log ("Quit: the preset save did not finish in " + juce::String (presetWriteWaitMs / 1000)
                              + " s; not waiting for it");
            presetWriteTask.release();
            writerAbandoned = true;
        }
        presetWriteTask.reset();
    }

    // Listeners and the Feedback window.
    updateChecker.removeChangeListener (this);
    engine.getDeviceManager().removeChangeListener (this);
    feedbackWindow.reset();

    // The session restore has not crashed.
    if (std::exchange (restoreMarkerPending, false))
        LaunchGuard::endSessionRestore();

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
void MainComponent::beginSessionRestore (std::function<void()> continuation)
{
    if (! deferredStart || std::exchange (restoreStarted, true))
        return;

    startupContinuation = std::move (continuation);
    setStartupStatusText ("Restoring your session...");
    safeModeSession = LaunchGuard::getSafeModeReason() != LaunchGuard::noSafeMode;

    if (safeModeSession)
        enterSafeModeSession();
    else
        restoreLastSession();

    mutePolicy.restoreBegun();
    outputMuteChanged();
    updateRigLoadProgress();
}

namespace
{
    juce::String disabledAfterCrashText (const juce::StringArray& names)
    {
        return "Tonmarr closed unexpectedly last time, and the crash came from " + names.joinIntoString (", ")
             + ".\n\nIt has been disabled so it does not load: it stays in the signal chain, greyed out, and your "
               "presets keep its settings. After updating it, right-click it and choose Enable Plugin.";
    }

    // A safety copy of the session beside it; false (and logged) when the
    // copy could not be made whole.
    bool keepSessionCopy (const juce::File& session, const juce::String& copyName)
    {
        const auto copy = session.getSiblingFile (copyName);

        if (session.copyFileTo (copy) && copy.getSize() == session.getSize())
            return true;

        Diagnostics::log ("Could not keep the last session as " + copy.getFullPathName());
        return false;
    }
}

void MainComponent::restoreLastSession()
{
    restoreStarted = true;
    const auto folder = presetLibrary.getFolder();
    const auto sessionFile = PresetLibrary::getSessionFile (folder);

    Preset session;
    bool sessionMuted = false;
    juce::String selectedName;

    if (! PresetLibrary::readLastSession (folder, session, sessionMuted, selectedName))
    {
        mutePolicy.sessionUnreadable (sessionFile.existsAsFile(), engine.hasNonMicrophoneInput());
        outputMuteChanged();

        if (sessionFile.existsAsFile())
        {
            // The unreadable file is left alone until the player has a rig again.
            rigSession.holdSavesUntilAPluginIsAdded();
            showOkAlert (juce::MessageBoxIconType::WarningIcon, "Saved session could not be loaded",
                         "The saved session is unreadable. Output remains muted. Your session file has not been "
                         "changed; open a preset when ready.", this, nullptr);
        }
        else if (presetLibrary.getNumPresets() > 0)
            loadPreset (0);

        return;
    }

    // A crash inside a plug-in of this rig: that plug-in is disabled and the
    // rest restored.
    juce::StringArray disabledNames;
    juce::String crashModule, crashCode;

    if (LaunchGuard::takeCrashMarker (crashModule, crashCode))
    {
        for (auto* slots : { &session.guitarSlots, &session.keysSlots })
            for (const auto& slot : *slots)
                if (LaunchGuard::isCrashInPlugin (crashModule, slot.description))
                {
                    pluginManager.setDisabled (slot.description, true);
                    disabledNames.addIfNotAlreadyThere (slot.displayName.isNotEmpty() ? slot.displayName
                                                                                       : slot.description.name);
                }
    }

    if (LaunchGuard::isSessionRestorePending() && disabledNames.isEmpty())
    {
        // The last restore never finished: start empty and keep the session.
        // Without its copy the session file itself is kept: no empty rig is
        // saved over it until the player has a rig again.
        LaunchGuard::endSessionRestore();
        const auto kept = keepSessionCopy (sessionFile, "last_session_before_crash.xml");

        if (! kept)
            rigSession.holdSavesUntilAPluginIsAdded();

        showOkAlert (juce::MessageBoxIconType::WarningIcon, "Started with an empty rig",
                     "Tonmarr closed while loading your last session, so it has started with an empty signal chain "
                     "this time.\n\nYour saved presets are unchanged. "
                     + juce::String (kept ? "The previous session was kept as last_session_before_crash.xml."
                                          : "The previous session could not be copied to last_session_before_crash.xml, "
                                            "so last_session.xml is left as it is until you load a preset or add a plugin."),
                     this, nullptr);
        return;
    }

    if (LaunchGuard::isSessionRestorePending())
        LaunchGuard::endSessionRestore();

    setLoadingPreset (true);
    Diagnostics::log ("Restoring last session");
    LaunchGuard::beginSessionRestore();
    restoreMarkerPending = deferredStart;

    juce::StringArray unavailable;
    rigSession.loadRig (session, unavailable);

    if (! deferredStart)
        LaunchGuard::endSessionRestore();

    if (! unavailable.isEmpty())
        Diagnostics::log ("Unavailable plugins: " + unavailable.joinIntoString ("; "));

    if (! disabledNames.isEmpty())
        Diagnostics::log ("Disabled after a crash: " + disabledNames.joinIntoString (", "));

    mutePolicy.sessionRestored (sessionMuted, ! unavailable.isEmpty(), engine.hasNonMicrophoneInput());
    outputMuteChanged();

    const auto index = presetLibrary.indexOfPreset (selectedName);
    selectPreset (presetLibrary.getPresetName (index) == selectedName ? index : -1);
    setLoadingPreset (false);

    if (! unavailable.isEmpty() || ! disabledNames.isEmpty())
    {
        juce::Component::SafePointer<MainComponent> self (this);
        runAfterDelay ([self, unavailable, disabledNames]
        {
            if (self == nullptr)
                return;

            if (! unavailable.isEmpty())
                self->rigSession.showUnavailable (unavailable);

            if (! disabledNames.isEmpty())
                showOkAlert (juce::MessageBoxIconType::WarningIcon, "Plugin disabled after a crash",
                             disabledAfterCrashText (disabledNames), self.getComponent(), nullptr);
        }, 100);
    }

    updateWindowSize();
    sceneEngine.markRigSaved();
}

void MainComponent::enterSafeModeSession()
{
    restoreStarted = true;
    rigSession.holdSavesUntilAPluginIsAdded();

    const auto sessionFile = PresetLibrary::getSessionFile (presetLibrary.getFolder());
    mutePolicy.safeModeEntered (sessionFile.existsAsFile(), engine.hasNonMicrophoneInput());
    outputMuteChanged();

    if (sessionFile.existsAsFile())
        keepSessionCopy (sessionFile, "last_session_before_safe_mode.xml");

    const auto text = StartupNotices::safeModeText (LaunchGuard::getSafeModeReason());
    juce::Component::SafePointer<MainComponent> self (this);
    juce::MessageManager::callAsync ([self, text]
    {
        if (self != nullptr)
            self->showSafeModeNotice (text);
    });
}

void MainComponent::updateRigLoadProgress()
{
    // The loader walks both chains for "Loading..." slots, one every 35 ms,
    // and ends with "Finishing your rig..." and finishStartup.
    if (deferredStart)
        rigSession.startDeferredLoad();
}

void MainComponent::finishStartup()
{
    if (rigSession.isAnySlotLoading())
    {
        rigSession.startDeferredLoad();
        return;
    }

    sceneEngine.watchGuitarPlugins();
    sceneEngine.ensureLiveSlotScenes();
    sceneEngine.refreshSceneMarkers();
    sceneEngine.captureActiveSceneParameters (true);
    sceneEngine.backgroundLoading = false;
    resetChainViews();
    engine.requestDelayReset();

    if (std::exchange (restoreMarkerPending, false))
        LaunchGuard::endSessionRestore();

    deferredStart = false;
    setEnabled (true);

    sceneEngine.markRigSaved();

    mutePolicy.startupFinished (engine.isOnFallbackDevice(), ! startupUnavailable.isEmpty());

    if (mutePolicy.isOnFallbackDevice())
        Diagnostics::log ("Audio interface missing at startup (" + engine.getSavedDeviceName()
                          + "): output muted on the fallback device");

    outputMuteChanged();
    refreshSceneBar();
    // The keys rig's default follows the restored keys chain.
    applyKeysRigEnabled();
    updateSignalChainHeader();
    updatePresetHeader();
    updateWindowSize();
    repaint();
    Diagnostics::log ("Startup ready");

    if (auto continuation = std::exchange (startupContinuation, nullptr))
        continuation();

    // The loader has logged them already.
    if (! startupUnavailable.isEmpty())
    {
        rigSession.showUnavailable (startupUnavailable);
    }
}

void MainComponent::checkAudioDeviceFallback()
{
    const auto change = mutePolicy.deviceChanged (engine.isOnFallbackDevice(), engine.hasNonMicrophoneInput(),
                                                  engine.hasSavedDeviceState());

    if (change.fellBack)
        Diagnostics::log ("Audio interface missing (" + engine.getSavedDeviceName()
                          + "): output muted on the fallback device");
    else if (change.returned)
        Diagnostics::log ("Audio interface back: output mute restored");

    if (change.guardReleased || change.fellBack || change.returned)
        outputMuteChanged();

    if (change.guardReleased)
        rigSession.queueSessionSave();
}

void MainComponent::runAfterDelay (std::function<void()> callback, int tries)
{
    juce::Component::SafePointer<MainComponent> self (this);
    juce::Timer::callAfterDelay (100, [self, callback = std::move (callback), tries]() mutable
    {
        if (self == nullptr)
            return;

        if (! self->isShowing() && tries > 1)
            self->runAfterDelay (std::move (callback), tries - 1);
        else if (callback != nullptr)
            callback();
    });
}

//==============================================================================
// What the collaborators report: the views follow.
void MainComponent::presetSelectionChanged()   { updatePresetHeader(); }
void MainComponent::rigModifiedChanged()       { updateUnsavedMarker(); }
void MainComponent::scenesChanged()            { refreshSceneBar(); }
void MainComponent::chainsWillChange()         { clearChainViews(); }
void MainComponent::chainsChanged()            { resetChainViews(); }
void MainComponent::contentSizeChanged()       { updateWindowSize(); }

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

void MainComponent::onSetlistExpandClicked (bool expanded)
{
    setlistExpanded = expanded && setlistMode;
    setlistExpandButton.setToggleState (setlistExpanded, juce::dontSendNotification);
    updatePresetHeader();
    updateWindowSize();
}

void MainComponent::setStartupStatusText (const juce::String& text)
{
    startupStatusText = text;
    repaint (presetBarArea);
}

//==============================================================================
void MainComponent::loadPreset (int index)
{
    if (presetWriteTask != nullptr)
    {
        deferredLoadName = presetLibrary.getPresetName (index);
        deferredLoadInBackground = rigSession.isBackgroundLoadAsked();
        return;
    }

    const auto* preset = presetLibrary.getPreset (index);

    if (isLoadingPreset() || preset == nullptr)
        return;

    const auto copy = *preset;
    Diagnostics::log ("Loading preset " + copy.name);
    setLoadingPreset (true);

    juce::StringArray unavailable;
    rigSession.loadRig (copy, unavailable);

    if (! unavailable.isEmpty())
        Diagnostics::log ("Unavailable plugins: " + unavailable.joinIntoString ("; "));

    selectPreset (index);
    setLoadingPreset (false);
    sceneEngine.markRigSaved();
    rigSession.queueSessionSave();
    updateWindowSize();
    presetLibrary.noteUsed (index);

    if (! unavailable.isEmpty())
        rigSession.showUnavailable (unavailable);
}

void MainComponent::loadPresetTrackingProgress (int index)
{
    if (deferredStart || presetLibrary.getPreset (index) == nullptr)
    {
        loadPreset (index);
        return;
    }

    rigSession.loadInBackground ([this, index] { loadPreset (index); });

    if (rigSession.isAnySlotLoading())
        rigSession.showLoadingProgress();
    else if (rigSession.areChainsLoading())
        rigSession.setChainsLoading (false);
}

bool MainComponent::loadPresetByName (const juce::String& name)
{
    const auto index = presetLibrary.indexOfPreset (name);

    if (index < 0 || presetLibrary.getPresetName (index) != name)
        return false;

    if (name != selectedPresetName || selectedPreset < 0)
        loadPresetTrackingProgress (index);

    return true;
}

void MainComponent::selectPreset (int index)
{
    if (juce::isPositiveAndBelow (index, presetLibrary.getNumPresets()))
    {
        selectedPreset = index;
        selectedPresetName = presetLibrary.getPresetName (index);
    }
    else
    {
        selectedPreset = -1;
        selectedPresetName = {};
    }

    sceneEngine.presetSelected = selectedPreset >= 0;
    updatePresetHeader();
}

void MainComponent::reselectPresetAfterLibraryChange()
{
    if (selectedPresetName.isEmpty())
    {
        selectPreset (-1);
        return;
    }

    const auto index = presetLibrary.indexOfPreset (selectedPresetName);
    selectPreset (presetLibrary.getPresetName (index) == selectedPresetName ? index : -1);
}

void MainComponent::updatePresetHeader()
{
    const auto* setlist = setlistMode ? setlistManager.getSetlist (currentSetlist) : nullptr;
    const auto* song = setlistMode ? getCurrentSetlistSong() : nullptr;
    const auto hasPreset = selectedPreset >= 0;
    const auto unlinked = getCurrentSongPresetName();
    const auto numSongs = setlist != nullptr ? setlist->songs.size() : 0;

    // The preset's name, or the song's.
    juce::String header;

    if (! setlistMode)
        header = hasPreset ? selectedPresetName : juce::String ("No Preset");
    else if (song == nullptr)
        header = "No Song";
    else if (song->name.trim().isNotEmpty())
        header = song->name;
    else
        header = song->band.trim().isNotEmpty() ? song->band : juce::String ("Untitled");

    // The SETLIST toggle names the setlist beside its caption.
    const juce::String detail = setlistMode ? (setlist != nullptr ? setlist->name : juce::String ("No Setlist")) : juce::String();

    if (setlistToggle.getProperties()[StyleProperty::detail].toString() != detail)
    {
        setlistToggle.getProperties().set (StyleProperty::detail, detail);

        if (! getLocalBounds().isEmpty())
            resized();

        setlistToggle.repaint();
    }

    setlistToggle.setTitle (setlistMode && setlist != nullptr && setlist->name.isNotEmpty() ? "SETLIST: " + setlist->name
                                                                                            : juce::String ("SETLIST"));

    presetNameButton.setButtonText (header);
    presetNameButton.getProperties().set (StyleProperty::placeholder, header == "No Preset" || header == "No Song");
    presetNameButton.setTooltip (setlistMode || hasPreset ? header : juce::String());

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
    savePresetButton.setTooltip (ShortcutManager::withKeyHint (setlistMode ? "Save preset for this song"
                                                               : ! hasPreset ? "Save as new preset" : "Save to current preset",
                                                               ShortcutManager::savePreset));
    revertPresetButton.setTooltip (unlinked.isNotEmpty() ? "Revert to this song's saved preset"
                                                         : "Revert changes since this preset was loaded");
    browsePresetsButton.setTooltip (setlistMode ? "Open Setlist Manager" : "Open Preset Manager");

    // Song stepping and the song list, in setlist mode only.
    const auto expanded = setlistMode && setlistExpanded;
    previousSongButton.setVisible (setlistMode);
    nextSongButton.setVisible (setlistMode);
    setlistExpandButton.setVisible (setlistMode);
    previousSongButton.setTooltip (ShortcutManager::withKeyHint ("Previous song", ShortcutManager::previousPreset));
    nextSongButton.setTooltip (ShortcutManager::withKeyHint ("Next song", ShortcutManager::nextPreset));
    previousSongButton.setEnabled (numSongs > 1);
    nextSongButton.setEnabled (numSongs > 1);
    setlistExpandButton.setEnabled (numSongs > 0);
    setlistExpandButton.setToggleState (expanded, juce::dontSendNotification);
    setlistExpandButton.setTooltip (expanded ? "Collapse setlist" : "Expand setlist");
    setlistSongList.setVisible (expanded);

    if (expanded)
        updateSetlistSongList();

    updateUnsavedMarker();

    if (setlistMode && ! getLocalBounds().isEmpty())
        resized();
}

void MainComponent::refreshSceneBar()
{
    const auto names = normaliseSceneNames (sceneEngine.liveSceneNames);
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
        b.setTooltip (i == 0 && ! anyNamed ? juce::String ("Scene A. Use + to add scenes.") : getSceneButtonTooltip (i));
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

juce::String MainComponent::getSceneButtonTooltip (int scene) const
{
    if (! juce::isPositiveAndBelow (scene, 4))
        return {};

    const auto names = normaliseSceneNames (sceneEngine.liveSceneNames);
    const auto letter = getDefaultSceneName (scene);
    auto text = letter;

    if (names[scene].isNotEmpty() && names[scene] != letter)
        text << "  " << names[scene];

    text = ShortcutManager::withKeyHint (text, ShortcutManager::sceneAction (scene));

    if (names[scene].isEmpty())
        return text;

    const auto first = sceneEngine.firstDefinedScene();
    const auto label = names[first].isNotEmpty() ? names[first] : getDefaultSceneName (first);

    return text + "\n" + (scene == first ? juce::String ("New scenes start as a copy of this one.")
                                         : "Keeps its own settings. To start it again from " + label
                                               + ", right-click " + label + " > Copy to scene.");
}

void MainComponent::handleExternalLink (const juce::String& text)
{
    if (text.startsWith ("tonmarr://beats/"))
    {
        logNotBuilt ("Importing a beat link", "Jam view");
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
    logNotBuilt ("Choosing the practice song of a web loop", "Practice view");
}

void MainComponent::showJamWindowAtStartup() {}
void MainComponent::showStartupPrompts()
{
    showStartupNotices();
}

StartupNotices::Actions MainComponent::noticeActions()
{
    // The feedback form is not part of this version: say so rather than
    // drop the choice unseen.
    StartupNotices::Actions actions;
    actions.tellUsWhatHappened = [] (const juce::File& report)
    {
        logNotBuilt ("Crash feedback on " + report.getFileName(), "feedback form");
    };
    actions.continueScan = [this] { showPluginsWindow (true); };
    return actions;
}

void MainComponent::showStartupNotices()
{
    const auto report = Diagnostics::takePendingCrashReport();
    const auto scanCrashNames = pluginManager.consumeScanCrashFile();

    StartupNotices::showStartupNotice (*this, scanCrashNames, report, getUnreadableFileNames(),
                                       pluginManager.getFormatManager(), noticeActions());
}

juce::StringArray MainComponent::getUnreadableFileNames() const
{
    return StartupNotices::unreadableFileNames (presetLibrary.isWritable() ? juce::File() : presetLibrary.getLibraryFile(),
                                                {}, setlistManager.isLoadedOk() ? juce::File() : setlistManager.getStoreFile(), {},
                                                pluginManager.arePrefsWritable() ? juce::File() : pluginManager.getPrefsFile());
}

void MainComponent::showScanCrashPrompt (const juce::StringArray& names, const juce::File& report)
{
    StartupNotices::showScanCrashPrompt (*this, names, report, noticeActions());
}

void MainComponent::showCrashReportPrompt (const juce::File& report)
{
    StartupNotices::showCrashReportPrompt (*this, report, noticeActions());
}

void MainComponent::showUnreadableDataNotice()
{
    StartupNotices::showUnreadableDataNotice (*this, getUnreadableFileNames());
}

void MainComponent::showSafeModeNotice (const juce::String& text)
{
    StartupNotices::showSafeModeNotice (*this, text);
}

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

    if (deferredStart)
        return;

    detachCrashedEditors();


    // Tonmarr FX may have changed the library file.
    if (++libraryCheckTicks >= 30)
    {
        libraryCheckTicks = 0;

        if (presetWriteTask == nullptr && presetLibrary.hasChangedOnDisk())
        {
            presetLibrary.reload();
            Diagnostics::log ("Preset library changed on disk; reloaded");
            reselectPresetAfterLibraryChange();
        }
    }

    if (presetWriteTask != nullptr)
        return;

    updateMeterVisibility();
    sceneEngine.presetSelected = selectedPreset >= 0;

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
    const auto dirty = presetWriteTask == nullptr && (sceneEngine.rigModified || getCurrentSongPresetName().isNotEmpty());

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

void MainComponent::switchScene (int scene)
{
    const auto result = sceneEngine.switchScene (scene);

    refreshSceneBar();

    if (result.logLine.isNotEmpty())
    {
        Diagnostics::log (result.logLine);
        showOkAlert (juce::MessageBoxIconType::WarningIcon, result.alertTitle, result.alertText, this, nullptr);
    }

    repaint();
}

juce::String MainComponent::copyScene (int from, int to)
{
    if (deferredStart)
        return "Wait for the preset to finish loading, then try again.";

    sceneEngine.presetSelected = selectedPreset >= 0;
    return copySceneAndStoreNames (from, to);
}

void MainComponent::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == &engine.getDeviceManager())
    {
        auto* device = engine.getDeviceManager().getCurrentAudioDevice();
        audioStatusButton.setButtonText (device != nullptr ? device->getName() : juce::String ("No audio device"));
        checkAudioDeviceFallback();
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
    if (! (setlistMode && setlistExpanded))
        return presetBarHeight;

    const auto* setlist = setlistManager.getSetlist (currentSetlist);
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
        if (setlistMode)
            toggleWidth = juce::jmin (toggleWidth, juce::jmax (64, top.getWidth() - 28));
        setlistToggle.setBounds (top.removeFromLeft (juce::jmin (toggleWidth, top.getWidth())));

        if (setlistMode)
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
        if (setlistMode)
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

        if (setlistMode && setlistExpanded)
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
    if (! deferredStart || presetBarArea.isEmpty())
        return;

    // The preset bar is covered while the start-up runs.
    g.setColour (Palette::window);
    g.fillRoundedRectangle (presetBarArea.toFloat(), 10.0f);
    g.setColour (Palette::textSecondary);
    g.setFont (uiFont (13.0f));
    g.drawText (startupStatusText, presetBarArea, juce::Justification::centred);
}

//==============================================================================
// Scene commands and setlist mode
namespace
{
    constexpr int dialogWidth = 320;
    constexpr int maxSceneNameLength = 3;

    void addNameField (juce::AlertWindow& dialog, const juce::String& name, const juce::String& text, const juce::String& caption)
    {
        dialog.addTextEditor (name, text, caption);

        if (auto* editor = dialog.getTextEditor (name))
            editor->setInputRestrictions (maxSceneNameLength);
    }

    juce::String quoted (const juce::String& text)
    {
        return "\"" + text + "\"";
    }

    juce::String songLabel (const SetlistManager::Song& song)
    {
        const auto label = SetlistManager::getSongDisplayName (song);
        return label.isNotEmpty() ? label : juce::String ("Untitled");
    }

    enum SceneMenuId
    {
        learnKeyId = 1, learnMidiId = 2, renameSceneId = 3, setUpScenesId = 4, sceneLettersId = 5, copyToSceneId = 10
    };

    enum SetlistMenuId
    {
        setlistManagerId = 1100, noSetlistsId = 9000
    };

    // Song rows count from 1 and must not take the ids of the other items.
    bool isReservedSetlistMenuId (int id, int numSetlists)
    {
        return id == setlistManagerId || (id >= noSetlistsId && id <= noSetlistsId + numSetlists);
    }
}

bool MainComponent::isSamePresetSelected (int presetIndex, const juce::String& presetName) const
{
    return presetIndex >= 0 && presetIndex == selectedPreset && presetName == selectedPresetName
        && juce::isPositiveAndBelow (selectedPreset, presetLibrary.getNumPresets());
}

bool MainComponent::isPresetManagerShowing() const
{
    return libraryManagerWindow != nullptr && libraryManagerWindow->isShowing();
}

void MainComponent::applyPresetScenes (int scene)
{
    const auto* preset = presetLibrary.getPreset (selectedPreset);

    if (preset == nullptr)
        return;

    sceneEngine.setSceneNames (preset->sceneNames);
    sceneEngine.ensureLiveSlotScenes();
    sceneEngine.refreshSceneMarkers();

    if (! sceneEngine.isSceneDefined (sceneEngine.activeScene))
        switchScene (scene);

    refreshSceneBar();
    rigSession.queueSessionSave();

    // Naming a scene of a saved rig does not make it modified.
    if (! sceneEngine.rigModified)
        markRigSaved();
}

void MainComponent::openSceneDialog (juce::AlertWindow* dialog, SceneDialogResult base,
                                     std::function<void (MainComponent&, const SceneDialogResult&)> handler)
{
    layoutDialogFields (*dialog, dialogWidth);

    juce::Component::SafePointer<MainComponent> self (this);
    juce::Component::SafePointer<juce::AlertWindow> safeDialog (dialog);

    // The fields are read before the dialog deletes itself.
    dialog->enterModalState (true, juce::ModalCallbackFunction::create ([self, safeDialog, base, handler] (int result)
    {
        if (self == nullptr)
            return;

        auto r = base;
        r.result = result;

        if (safeDialog != nullptr)
        {
            if (auto* first = safeDialog->getTextEditor ("first"))
                r.firstName = first->getText();

            if (auto* name = safeDialog->getTextEditor ("name"))
                r.name = name->getText();
        }

        handler (*self, r);
    }), true);
}

void MainComponent::showAddSceneDialog()
{
    if (! juce::isPositiveAndBelow (selectedPreset, presetLibrary.getNumPresets()))
    {
        showOkAlert (juce::MessageBoxIconType::NoIcon, "Add a Scene",
                     "Scenes belong to a preset. Save this rig as a preset first, then add scenes to it.", this, nullptr);
        return;
    }

    if (isPresetManagerShowing())
    {
        logNotBuilt ("Scene set-up", "Preset Manager window");
        return;
    }

    const auto first = ! sceneEngine.isSceneDefined (0) && ! sceneEngine.isSceneDefined (1)
                    && ! sceneEngine.isSceneDefined (2) && ! sceneEngine.isSceneDefined (3);
    int scene = -1;

    for (int s = first ? 1 : 0; s < 4 && scene < 0; ++s)
        if (! sceneEngine.isSceneDefined (s))
            scene = s;

    if (scene < 0)
        return;

    const auto letter = getDefaultSceneName (scene);
    const auto text = first ? juce::String ("Scenes switch between sounds in this preset. Name the sound you have now (scene A) "
                                            "and the new scene B, up to 3 characters each. B starts as a copy of A.")
                            : "Scene " + letter + " starts as a copy of the first scene, then keeps its own settings for "
                              "every plugin. Name it with up to 3 characters.";

    auto* dialog = new juce::AlertWindow ("Add a Scene", text, juce::MessageBoxIconType::NoIcon, this);

    if (first)
        addNameField (*dialog, "first", "A", "SCENE A (NOW)");

    addNameField (*dialog, "name", letter, first ? "NEW SCENE " + letter : "SCENE " + letter);
    dialog->addButton ("Add", 1, juce::KeyPress (juce::KeyPress::returnKey));
    dialog->addButton ("Preset Manager...", 2);
    dialog->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    SceneDialogResult base;
    base.presetIndex = selectedPreset;
    base.presetName = selectedPresetName;
    base.scene = scene;
    base.hasFirstField = first;
    openSceneDialog (dialog, base, [] (MainComponent& m, const SceneDialogResult& r) { m.onAddSceneNamed (r); });
}

void MainComponent::onAddSceneNamed (const SceneDialogResult& r)
{
    if (! isSamePresetSelected (r.presetIndex, r.presetName))
        return;

    if (r.result == 2)
    {
        logNotBuilt ("Scene set-up", "Preset Manager window");
        return;
    }

    if (r.result != 1)
        return;

    SceneNameList names;

    if (r.hasFirstField)
        names.push_back ({ 0, r.firstName });

    names.push_back ({ r.scene, r.name });

    const auto error = validateSceneNames (r.presetIndex, names);

    if (error.isNotEmpty())
    {
        showOkAlert (juce::MessageBoxIconType::WarningIcon, "Could not add the scene", error, this, nullptr);
        return;
    }

    applyPresetScenes (r.scene);
    showHowScenesWork();
}

void MainComponent::showRenameSceneDialog (int scene)
{
    if (! juce::isPositiveAndBelow (selectedPreset, presetLibrary.getNumPresets()) || ! juce::isPositiveAndBelow (scene, 4))
        return;

    if (isPresetManagerShowing())
    {
        logNotBuilt ("Scene set-up", "Preset Manager window");
        return;
    }

    const auto letter = getDefaultSceneName (scene);
    const auto defined = sceneEngine.isSceneDefined (scene);
    const auto name = normaliseSceneNames (sceneEngine.liveSceneNames)[scene];

    auto* dialog = new juce::AlertWindow (defined ? juce::String ("Rename Scene") : "Name Scene " + letter,
                                          "Up to 3 characters (like VS, CH, SOL).",
                                          juce::MessageBoxIconType::QuestionIcon, this);
    addNameField (*dialog, "name", defined ? name : letter, "SCENE " + letter);
    dialog->addButton (defined ? "Rename" : "Name", 1, juce::KeyPress (juce::KeyPress::returnKey));
    dialog->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    SceneDialogResult base;
    base.presetIndex = selectedPreset;
    base.presetName = selectedPresetName;
    base.scene = scene;
    openSceneDialog (dialog, base, [] (MainComponent& m, const SceneDialogResult& r) { m.onRenameSceneNamed (r); });
}

void MainComponent::onRenameSceneNamed (const SceneDialogResult& r)
{
    if (r.result != 1 || ! isSamePresetSelected (r.presetIndex, r.presetName))
        return;

    const auto error = validateSceneNames (r.presetIndex, { { r.scene, r.name } });

    if (error.isNotEmpty())
        showOkAlert (juce::MessageBoxIconType::WarningIcon, "Could not rename the scene", error, this, nullptr);
    else
        applyPresetScenes (r.scene);
}

void MainComponent::showCopySceneDialog (int from, int to)
{
    if (isPresetManagerShowing())
    {
        showOkAlert (juce::MessageBoxIconType::NoIcon, "Copy Scene", "Close the Preset Manager before copying a scene.",
                     this, nullptr);
        return;
    }

    SceneDialogResult base;
    base.result = 1;
    base.presetIndex = selectedPreset;
    base.presetName = selectedPresetName;
    base.scene = to;
    base.fromScene = from;
    base.changeCounter = sceneEngine.sceneChangeCounter;

    if (! sceneEngine.isSceneDefined (to))
    {
        onCopySceneConfirmed (base);
        return;
    }

    const auto names = normaliseSceneNames (sceneEngine.liveSceneNames);
    const auto fromLabel = names[from].isNotEmpty() ? names[from] : getDefaultSceneName (from);
    juce::Component::SafePointer<MainComponent> self (this);

    showConfirmation (juce::MessageBoxIconType::QuestionIcon, "Copy Scene",
                      "Replace scene " + names[to] + " with the settings from scene " + fromLabel
                          + "? The destination keeps its name. Save the preset to keep this change.",
                      this, [self, base] (int result)
                      {
                          if (self == nullptr)
                              return;

                          auto r = base;
                          r.result = result;
                          self->onCopySceneConfirmed (r);
                      });
}

void MainComponent::onCopySceneConfirmed (const SceneDialogResult& r)
{
    if (r.result != 1 || ! isSamePresetSelected (r.presetIndex, r.presetName)
        || r.changeCounter != sceneEngine.sceneChangeCounter)
        return;

    const auto error = copyScene (r.fromScene, r.scene);

    if (error.isNotEmpty())
        showOkAlert (juce::MessageBoxIconType::WarningIcon, "Could not copy scene", error, this, nullptr);
}

juce::String MainComponent::copySceneAndStoreNames (int from, int to)
{
    const auto* preset = presetLibrary.getPreset (selectedPreset);

    // The engine's own refusals come first and change nothing.
    if (preset == nullptr || ! juce::isPositiveAndBelow (from, 4) || ! juce::isPositiveAndBelow (to, 4) || from == to
        || sceneEngine.pauseTicks > 0 || sceneEngine.loadingPreset)
        return sceneEngine.copyScene (from, to);

    // The names the copy gives unnamed scenes are stored before anything is
    // copied, so a library that refuses them leaves the rig as it was.
    const auto stored = normaliseSceneNames (preset->sceneNames);
    const auto names = SceneEngine::namesForCopy (sceneEngine.liveSceneNames, from, to);
    SceneNameList noted, previous;

    for (auto s : { from, to })
    {
        if (names[s] != stored[s])
        {
            noted.push_back ({ s, names[s] });
            previous.push_back ({ s, stored[s] });
        }
    }

    if (! noted.empty())
        if (auto error = validateSceneNames (selectedPreset, noted); error.isNotEmpty())
            return error;

    auto error = sceneEngine.copyScene (from, to);

    if (error.isNotEmpty())
    {
        for (auto it = previous.rbegin(); it != previous.rend(); ++it)
            presetLibrary.renameScene (selectedPreset, it->first, it->second);
    }

    refreshSceneBar();

    if (error.isEmpty())
        rigSession.queueSessionSave();

    return error;
}

juce::String MainComponent::validateSceneNames (int presetIndex, const SceneNameList& given)
{
    const auto* preset = presetLibrary.getPreset (presetIndex);

    if (preset == nullptr)
        return "The preset is no longer in the library.";

    const auto before = normaliseSceneNames (preset->sceneNames);
    auto entries = before;

    for (const auto& [index, name] : given)
    {
        if (! juce::isPositiveAndBelow (index, 4))
            return "The preset is no longer in the library.";

        const auto normalised = normaliseSceneName (name);

        if (normalised.isEmpty())
            return "Enter a name for scene " + getDefaultSceneName (index) + ".";

        entries.set (index, normalised);
    }

    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j)
            if (entries[i].trim().isNotEmpty() && entries[i].trim().equalsIgnoreCase (entries[j].trim()))
                return "Two scenes can't share the name " + quoted (entries[i]) + ".";

    // Every name has passed; now they are stored, and a store that fails puts
    // back the ones stored before it, so the preset never holds half a change.
    std::vector<int> storedScenes;

    auto putBack = [&]
    {
        for (auto it = storedScenes.rbegin(); it != storedScenes.rend(); ++it)
            presetLibrary.renameScene (presetIndex, *it, before[*it]);
    };

    for (const auto& [index, name] : given)
    {
        const auto normalised = normaliseSceneName (name);
        const auto current = normaliseSceneNames (presetLibrary.getPreset (presetIndex)->sceneNames);
        bool taken = false;

        for (int s = 0; s < 4; ++s)
            taken = taken || (s != index && current[s] == normalised);

        if (taken)
        {
            putBack();
            return "Another scene already has that name.";
        }

        if (! presetLibrary.renameScene (presetIndex, index, normalised))
        {
            const auto why = presetLibrary.getLastSaveError();
            putBack();
            return "The scene names could not be stored in the preset library, so the preset was left unchanged."
                   + (why.isNotEmpty() ? "\n\n" + why : juce::String());
        }

        storedScenes.push_back (index);
    }

    return {};
}

juce::PopupMenu MainComponent::buildSceneMenu (int scene)
{
    const auto selected = juce::isPositiveAndBelow (selectedPreset, presetLibrary.getNumPresets());
    const auto names = normaliseSceneNames (sceneEngine.liveSceneNames);
    juce::PopupMenu menu;

    menu.addSectionHeader ("Scene " + getDefaultSceneName (scene));
    menu.addItem (renameSceneId, sceneEngine.isSceneDefined (scene) ? "Rename scene..." : "Name scene...", selected);
    menu.addItem (setUpScenesId, "Set up scenes in Preset Manager...", selected);

    juce::PopupMenu copyMenu;

    for (int i = 0; i < 4; ++i)
        if (i != scene)
            copyMenu.addItem (copyToSceneId + i, names[i].isNotEmpty() ? "Scene " + names[i]
                                                                       : "Scene " + getDefaultSceneName (i) + " (new)");

    menu.addSubMenu ("Copy to scene", copyMenu, selected && ! deferredStart && sceneEngine.pauseTicks == 0);
    menu.addItem (sceneLettersId, "Show scene letters on plugins", true, guitarChainView.getShowSceneLetters());
    menu.addSeparator();
    menu.addItem (learnKeyId, "Learn keyboard shortcut...");
    menu.addItem (learnMidiId, "Learn MIDI control...");
    return menu;
}

void MainComponent::showSceneMenu (int scene)
{
    if (! juce::isPositiveAndBelow (scene, 4))
        return;

    juce::Component::SafePointer<MainComponent> self (this);
    const auto presetIndex = selectedPreset;
    const auto presetName = selectedPresetName;

    buildSceneMenu (scene).showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&sceneButtons[scene]),
                                          [self, scene, presetIndex, presetName] (int id)
                                          {
                                              if (self != nullptr)
                                                  self->onSceneMenuChosen (scene, id, presetIndex, presetName);
                                          });
}

void MainComponent::onSceneMenuChosen (int scene, int id, int presetIndex, const juce::String& presetName)
{
    const auto action = ShortcutManager::getActionLabel (ShortcutManager::sceneAction (scene));

    switch (id)
    {
        case learnKeyId:
            logNotBuilt ("Learning a key for " + action, "Controls window");
            return;
        case learnMidiId:
            logNotBuilt ("Learning a MIDI control for " + action, "Controls window");
            return;
        case sceneLettersId:
        {
            const auto show = ! guitarChainView.getShowSceneLetters();
            guitarChainView.setShowSceneLetters (show);
            UiSettings::setShowPluginSceneLetters (show);
            return;
        }
        default:
            break;
    }

    if (! isSamePresetSelected (presetIndex, presetName))
        return;

    if (id == renameSceneId)
        showRenameSceneDialog (scene);
    else if (id == setUpScenesId)
        logNotBuilt ("Scene set-up", "Preset Manager window");
    else if (id >= copyToSceneId && id < copyToSceneId + 4 && id - copyToSceneId != scene)
        showCopySceneDialog (scene, id - copyToSceneId);
}

bool MainComponent::showHowScenesWork()
{
    if (UiSettings::getSceneGuideShown())
        return false;

    UiSettings::setSceneGuideShown (true);
    showOkAlert (juce::MessageBoxIconType::NoIcon, "How scenes work",
                 "Each scene is its own version of every plugin's settings in this preset. Switch scenes with the scene "
                 "buttons, the keys 1 to 4, or a MIDI footswitch.\n\n"
                 "- A new scene starts as a copy of scene A. After that it is independent: changing A doesn't change it.\n"
                 "- Change a plugin while on a scene and the change stays on that scene. Press SAVE to keep it.\n"
                 "- A letter on a plugin's row shows the scenes whose settings for it differ from A's.\n"
                 "- To start a scene again from A, right-click A and choose Copy to scene.",
                 this, nullptr);
    return true;
}

juce::StringArray MainComponent::getSceneLabels() const
{
    auto labels = normaliseSceneNames (sceneEngine.liveSceneNames);
    const auto* preset = presetLibrary.getPreset (selectedPreset);

    for (int s = 0; s < 4; ++s)
    {
        if ((s != sceneEngine.activeScene && labels[s].isEmpty()) || ! sceneEngine.isSceneModified (s, preset))
            continue;

        labels.set (s, (labels[s].isNotEmpty() ? labels[s] : "Scene " + getDefaultSceneName (s)) + "*");
    }

    return labels;
}

bool MainComponent::keyPressed (const juce::KeyPress& key)
{
    if (deferredStart)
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
        switchScene (action - ShortcutManager::sceneA);
        return true;
    }

    // [ and ] also where the layout needs Shift for them.
    const auto plain = ! key.getModifiers().isAnyModifierKeyDown() || key.getModifiers().isShiftDown();

    if (action == ShortcutManager::presetBrowser)
    {
        if (setlistMode)
            showSetlistMenu();
        else
            showPresetBrowserMenu (nullptr);

        return true;
    }

    if (action == ShortcutManager::previousPreset || (plain && key.getTextCharacter() == '['))  { stepPreset (-1); return true; }
    if (action == ShortcutManager::nextPreset || (plain && key.getTextCharacter() == ']'))      { stepPreset (+1); return true; }

    return false;
}

//==============================================================================
void MainComponent::showSetlistSwitch()
{
    for (auto [button, active] : { std::pair<juce::TextButton*, bool> { &presetToggle, ! setlistMode },
                                   std::pair<juce::TextButton*, bool> { &setlistToggle, setlistMode } })
    {
        button->setToggleState (active, juce::dontSendNotification);
        button->setColour (juce::TextButton::textColourOffId, active ? Palette::accent : Palette::textSecondary);
        button->setColour (juce::TextButton::textColourOnId, Palette::accent);
    }
}

void MainComponent::enterSetlistMode()
{
    const auto was = std::exchange (setlistMode, true);
    UiSettings::setSetlistMode (true);
    showSetlistSwitch();
    updatePresetHeader();
    updateWindowSize();

    if (was || sceneEngine.rigModified)
        return;

    // The current song's preset plays, unless the rig holds unsaved changes.
    if (const auto* song = getCurrentSetlistSong())
    {
        const auto linked = song->preset.trim();
        const auto index = presetLibrary.indexOfPreset (linked);

        if (linked.isNotEmpty() && linked != selectedPresetName && presetLibrary.getPresetName (index) == linked)
            loadPreset (index);
    }
}

void MainComponent::leaveSetlistMode()
{
    setlistMode = setlistExpanded = false;
    UiSettings::setSetlistMode (false);
    showSetlistSwitch();
    updatePresetHeader();
    updateWindowSize();
}

const SetlistManager::Song* MainComponent::getCurrentSetlistSong() const
{
    const auto* setlist = setlistManager.getSetlist (currentSetlist);

    if (setlist == nullptr || ! juce::isPositiveAndBelow (currentSong, setlist->songs.size()))
        return nullptr;

    return &setlist->songs.getReference (currentSong);
}

void MainComponent::loadSetlistSong (int setlistIndex, int songIndex)
{
    const auto* setlist = setlistManager.getSetlist (setlistIndex);

    if (setlist == nullptr || ! juce::isPositiveAndBelow (songIndex, setlist->songs.size()))
        return;

    const auto song = setlist->songs[songIndex];
    currentSetlist = setlistIndex;
    currentSong = songIndex;
    setlistManager.setSelection (setlistIndex, songIndex);
    ++sceneEngine.sceneChangeCounter;

    const auto linked = song.preset.trim();
    const auto index = presetLibrary.indexOfPreset (linked);
    updatePresetHeader();
    updateSetlistSongList();

    if (linked.isEmpty())
    {
        loadEmptyGuitarRig();
        return;
    }

    if (presetLibrary.getPresetName (index) != linked)
    {
        showOkAlert (juce::MessageBoxIconType::WarningIcon, "Missing preset",
                     "Song " + quoted (song.name) + " links to preset " + quoted (linked) + ", which was not found.",
                     this, nullptr);
        return;
    }

    loadPreset (index);
}

void MainComponent::loadEmptyGuitarRig()
{
    if (isLoadingPreset())
        return;

    // As a preset load does, the empty rig waits for a running preset write,
    // unless another song was chosen meanwhile.
    if (presetWriteTask != nullptr)
    {
        juce::Component::SafePointer<MainComponent> self (this);
        const auto setlistIndex = currentSetlist, songIndex = currentSong;
        juce::Timer::callAfterDelay (50, [self, setlistIndex, songIndex]
        {
            if (self != nullptr && self->currentSetlist == setlistIndex && self->currentSong == songIndex)
                self->loadEmptyGuitarRig();
        });
        return;
    }

    // The guitar chain goes through the same crossfade as a preset load;
    // the gains and the keys rig stay as they are.
    auto rig = rigSession.captureRig();
    rig.name = rig.group = {};
    rig.guitarSlots.clear();
    rig.sceneNames = { "", "", "", "" };
    rig.activeScene = 0;

    auto& keys = engine.getKeysChain();

    for (int i = 0, k = 0; i < keys.getNumSlots() && k < rig.keysSlots.size(); ++i)
    {
        juce::PluginDescription description;

        if (! keys.getSlotDescription (i, description))
            continue;

        if (auto& slot = rig.keysSlots.getReference (k++); slot.state.isEmpty())
            keys.getSlotState (i, slot.state);
    }

    juce::StringArray unavailable;
    loadUnselectedRig (rig, unavailable);
    rigSession.queueSessionSave();
    updateWindowSize();

    if (! unavailable.isEmpty())
    {
        Diagnostics::log ("Unavailable plugins: " + unavailable.joinIntoString ("; "));
        rigSession.showUnavailable (unavailable);
    }
}

void MainComponent::stepSetlistSong (int direction)
{
    const auto* setlist = setlistManager.getSetlist (currentSetlist);

    if (setlist == nullptr || setlist->songs.isEmpty() || direction == 0)
        return;

    const auto count = setlist->songs.size();
    const auto next = juce::isPositiveAndBelow (currentSong, count) ? ((currentSong + direction) % count + count) % count
                                                                     : (direction < 0 ? count - 1 : 0);
    loadSetlistSong (currentSetlist, next);
}

juce::String MainComponent::getCurrentSongPresetName() const
{
    const auto* song = getCurrentSetlistSong();

    if (! setlistMode || selectedPresetName.isEmpty() || song == nullptr)
        return {};

    return selectedPresetName != song->preset.trim() ? selectedPresetName : juce::String();
}

void MainComponent::linkPresetToCurrentSong (const juce::String& name)
{
    const auto trimmed = name.trim();
    const auto* setlist = setlistManager.getSetlist (currentSetlist);

    if (trimmed.isEmpty() || getCurrentSetlistSong() == nullptr)
        return;

    auto songs = setlist->songs;
    songs.getReference (currentSong).preset = trimmed;
    setlistManager.setSongs (currentSetlist, songs);
    updatePresetHeader();
    setlistSongList.repaint();

    // A setlist file that could not be taken refuses the change: say so.
    if (const auto* song = getCurrentSetlistSong(); song == nullptr || song->preset != trimmed)
        showOkAlert (juce::MessageBoxIconType::WarningIcon, "Could not link preset",
                     setlistManager.getStoreFile().getFileName() + " could not be changed, so the song keeps its linked preset.",
                     this, nullptr);
}

void MainComponent::updateSetlistSongList()
{
    setlistSongList.updateContent();

    if (getCurrentSetlistSong() != nullptr)
        setlistSongList.selectRow (currentSong, true, true);
    else
        setlistSongList.deselectAllRows();

    setlistSongList.repaint();
}

void MainComponent::selectSetlistSongForPreset (const juce::String& songId)
{
    if (songId.isEmpty())
        return;

    auto findIn = [&songId] (const SetlistManager::Setlist* setlist)
    {
        if (setlist != nullptr)
            for (int j = 0; j < setlist->songs.size(); ++j)
                if (setlist->songs.getReference (j).id == songId)
                    return j;

        return -1;
    };

    int foundSetlist = currentSetlist;
    int foundSong = findIn (setlistManager.getSetlist (currentSetlist));

    for (int i = 0; foundSong < 0 && i < setlistManager.getNumSetlists(); ++i)
        if ((foundSong = findIn (setlistManager.getSetlist (i))) >= 0)
            foundSetlist = i;

    if (foundSong < 0 || (foundSetlist == currentSetlist && foundSong == currentSong))
        return;

    currentSetlist = foundSetlist;
    currentSong = foundSong;
    setlistManager.setSelection (currentSetlist, currentSong);
    updateSetlistSongList();
    updatePresetHeader();
}

juce::PopupMenu MainComponent::buildSetlistMenu (std::vector<SetlistMenuEntry>& entries)
{
    juce::PopupMenu menu;
    const auto numSetlists = setlistManager.getNumSetlists();
    entries.clear();

    if (numSetlists == 0)
        menu.addItem (noSetlistsId, "No setlists", false);

    for (int i = 0; i < numSetlists; ++i)
    {
        const auto* setlist = setlistManager.getSetlist (i);
        juce::PopupMenu::Item header (setlist->name);
        header.itemID = 0;
        header.isEnabled = false;
        header.customComponent = new BrowserMenuHeader (setlist->name, i == currentSetlist);
        menu.addItem (std::move (header));

        if (setlist->songs.isEmpty())
            menu.addItem (noSetlistsId + i, "No songs", false);

        for (int j = 0; j < setlist->songs.size(); ++j)
        {
            const auto& song = setlist->songs.getReference (j);

            while (isReservedSetlistMenuId ((int) entries.size() + 1, numSetlists))
                entries.push_back ({});

            entries.push_back ({ i, setlist->name, song.id });
            menu.addCustomItem ((int) entries.size(),
                                std::make_unique<SetlistSongMenuRow> (juce::String (j + 1), songLabel (song), song.preset,
                                                                      i == currentSetlist && j == currentSong),
                                nullptr, songLabel (song));
        }
    }

    menu.addSeparator();
    menu.addCustomItem (setlistManagerId, std::make_unique<BrowserMenuAction> ("Setlist Manager..."), nullptr,
                        "Setlist Manager...");
    return menu;
}

void MainComponent::showSetlistMenu()
{
    auto entries = std::make_shared<std::vector<SetlistMenuEntry>>();
    auto menu = buildSetlistMenu (*entries);
    juce::Component::SafePointer<MainComponent> self (this);

    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&presetNameButton)
                                                  .withMinimumWidth (presetNameButton.getWidth())
                                                  .withStandardItemHeight (30),
                        [self, entries] (int id)
                        {
                            if (self != nullptr)
                                self->onSetlistMenuChosen (id, *entries);
                        });
}

void MainComponent::onSetlistMenuChosen (int itemId, const std::vector<SetlistMenuEntry>& entries)
{
    if (itemId == setlistManagerId)
    {
        logNotBuilt ("The Setlist Manager", "Setlist Manager window");
        return;
    }

    if (! juce::isPositiveAndBelow (itemId - 1, (int) entries.size()))
        return;

    const auto& entry = entries[(size_t) itemId - 1];

    // The setlist at the entry's position, when it still has that name;
    // otherwise the first setlist of that name.
    auto setlistIndex = entry.setlist;

    if (setlistManager.getSetlistName (setlistIndex) != entry.setlistName || entry.setlistName.isEmpty())
        setlistIndex = setlistManager.indexOfSetlist (entry.setlistName);

    const auto* setlist = setlistManager.getSetlist (setlistIndex);

    if (setlist == nullptr || entry.songId.isEmpty())
        return;

    for (int j = 0; j < setlist->songs.size(); ++j)
        if (setlist->songs.getReference (j).id == entry.songId)
            return loadSetlistSong (setlistIndex, j);
}

void MainComponent::showLinkedPresetSavePrompt()
{
    const auto* song = getCurrentSetlistSong();

    if (song == nullptr)
    {
        showNewPresetDialog (false, false);
        return;
    }

    const auto other = getCurrentSongPresetName();
    const auto linked = song->preset.trim();
    const auto modified = sceneEngine.rigModified;
    juce::String text, confirmText;

    if (other.isNotEmpty())
    {
        text = modified ? "You have changed the preset linked to this song and edited it. Would you like to update the "
                          "selected preset and link it to this song, or create a new preset?"
                        : "You have changed the preset linked to this song. Would you like to save with the selected "
                          "preset, or create a new preset?";
        confirmText = modified ? "Update " + quoted (other) + " and Link" : "Link " + quoted (other);
    }
    else if (linked.isNotEmpty() && presetLibrary.getPresetName (presetLibrary.indexOfPreset (linked)) == linked)
    {
        text = "Update the linked preset, or create a new preset for this song?";
        confirmText = "Update " + quoted (linked);
    }
    else
    {
        showNewPresetDialog (true, false);
        return;
    }

    auto* dialog = new juce::AlertWindow ("Save", text, juce::MessageBoxIconType::QuestionIcon, this);
    dialog->addButton (confirmText, 1, juce::KeyPress (juce::KeyPress::returnKey));
    dialog->addButton ("Save As New...", 2);
    dialog->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    layoutAlertWindow (*dialog);

    juce::Component::SafePointer<MainComponent> self (this);
    const auto nameAtOpening = selectedPresetName;

    dialog->enterModalState (true, juce::ModalCallbackFunction::create ([self, nameAtOpening, other, linked, modified] (int result)
    {
        if (self == nullptr || self->selectedPresetName != nameAtOpening)
            return;

        if (result == 2)
            self->showNewPresetDialog (true, false);
        else if (result == 1 && other.isEmpty())
            self->saveRigToPreset (linked);
        else if (result == 1 && (! modified || self->saveRigToPreset (other)))
            self->linkPresetToCurrentSong (other);
    }), true);
}

//==============================================================================
int MainComponent::SetlistSongListModel::getNumRows()
{
    const auto* setlist = owner.setlistManager.getSetlist (owner.currentSetlist);
    return setlist != nullptr ? setlist->songs.size() : 0;
}

void MainComponent::SetlistSongListModel::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    const auto* setlist = owner.setlistManager.getSetlist (owner.currentSetlist);

    if (setlist == nullptr || ! juce::isPositiveAndBelow (row, setlist->songs.size()))
        return;

    const auto& song = setlist->songs.getReference (row);
    const auto current = row == owner.currentSong;
    const auto other = current ? owner.getCurrentSongPresetName() : juce::String();
    auto subtitle = song.preset.isNotEmpty() ? song.preset : juce::String ("no preset");

    if (other.isNotEmpty())
        subtitle << "  " << juce::String (juce::CharPointer_UTF8 ("\xe2\x86\x92")) << "  " << other;

    drawMenuRow (g, { 0, 0, width, height }, songLabel (song), subtitle, selected, current, juce::String (row + 1),
                 other.isNotEmpty(), true, {}, false);
}

void MainComponent::SetlistSongListModel::listBoxItemClicked (int row, const juce::MouseEvent&)
{
    owner.loadSetlistSong (owner.currentSetlist, row);
}

//==============================================================================
// Preset commands and saving
namespace
{
    const juce::KeyPress returnKey (juce::KeyPress::returnKey), escapeKey (juce::KeyPress::escapeKey);
    constexpr int presetDialogWidth = 320;

    // A name-entry dialog with one "name" field; the callback runs with the
    // result and the field's text while the dialog still exists.
    void askForName (const juce::String& title, const juce::String& text, const juce::String& proposal,
                     const juce::String& confirmText, juce::Component* owner,
                     std::function<void (int, const juce::String&)> callback)
    {
        auto* alert = new juce::AlertWindow (title, text, juce::MessageBoxIconType::QuestionIcon, owner);
        alert->addTextEditor ("name", proposal, "PRESET NAME");
        alert->addButton (confirmText, 1, returnKey);
        alert->addButton ("Cancel", 0, escapeKey);
        layoutDialogFields (*alert, presetDialogWidth);

        juce::Component::SafePointer<juce::AlertWindow> dialog (alert);
        alert->enterModalState (true, juce::ModalCallbackFunction::create ([dialog, callback] (int result)
        {
            callback (result, dialog != nullptr ? dialog->getTextEditorContents ("name") : juce::String());
        }), true);

        if (auto* editor = alert->getTextEditor ("name"))
        {
            editor->grabKeyboardFocus();
            editor->selectAll();
        }
    }

}

void MainComponent::wirePresetBar()
{
    presetNameButton.addMouseListener (&presetNameClicks, false);
    presetNameButton.onClick = [this]
    {
        if (std::exchange (presetNameClicks.popup, false))
            showPresetOptionsMenu();
        else if (setlistMode)
            showSetlistMenu();
        else
            showPresetBrowserMenu (nullptr);
    };
    savePresetButton.onClick = [this] { saveCurrentPreset(); };
    revertPresetButton.onClick = [this] { revertPreset(); };
    browsePresetsButton.onClick = [this] { showPresetBrowserMenu (&browsePresetsButton); };
}

bool MainComponent::isDialogStillValid (const juce::String& nameAtOpening) const
{
    return ! closingDown && selectedPresetName == nameAtOpening;
}

int MainComponent::storePreset (Preset preset, const juce::String& failureTitle, const juce::String& failureText)
{
    const auto index = presetLibrary.savePreset (std::move (preset));

    if (index < 0)
        showOkAlert (juce::MessageBoxIconType::WarningIcon, failureTitle, failureText, this, nullptr);

    return index;
}

bool MainComponent::requireSelectedPreset (const juce::String& title, const juce::String& text)
{
    if (juce::isPositiveAndBelow (selectedPreset, presetLibrary.getNumPresets()))
        return true;

    showOkAlert (juce::MessageBoxIconType::NoIcon, title, text, this, nullptr);
    return false;
}

//==============================================================================
void MainComponent::saveCurrentPreset()
{
    // Setlist mode saves through its linked-song prompt.
    if (setlistMode)
    {
        showLinkedPresetSavePrompt();
        return;
    }

    if (juce::isPositiveAndBelow (selectedPreset, presetLibrary.getNumPresets()))
        startPresetWrite();
    else
        showNewPresetDialog (false, false);
}

void MainComponent::startPresetWrite()
{
    if (presetWriteTask != nullptr || deferredStart || rigSession.areChainsLoading() || sceneEngine.backgroundLoading
         || isLoadingPreset() || rigSession.getSessionWriter() == nullptr
         || ! juce::isPositiveAndBelow (selectedPreset, presetLibrary.getNumPresets()))
        return;

    sceneEngine.captureActiveSceneParameters (false);
    sceneEngine.refreshSceneMarkers();

    auto rig = rigSession.captureRig();
    rig.name = selectedPresetName;
    rig.group = presetLibrary.getPresetGroup (selectedPreset);

    const auto fingerprint = sceneEngine.makeRigFingerprint (-1);
    const auto revision = presetLibrary.getRevision();
    juce::Component::SafePointer<MainComponent> self (this);

    presetWriteTask = std::make_unique<PresetWriteTask> (std::move (rig), presetLibrary.clone(), *rigSession.getSessionWriter(),
                                                         [self, fingerprint, revision] (PresetWriteTask& task)
    {
        if (self != nullptr && ! self->closingDown)
            self->onPresetWriteFinished (task, fingerprint, revision);
    });

    savePresetButton.setEnabled (false);
    updateUnsavedMarker();
    presetWriteTask->start();
}

void MainComponent::onPresetWriteFinished (PresetWriteTask& task, const juce::MemoryBlock& fingerprint,
                                           juce::uint64 revision)
{
    if (presetWriteTask.get() != &task)
        return;

    // Deleted once its timer callback, which runs this, has returned.
    std::shared_ptr<PresetWriteTask> finished (std::move (presetWriteTask));

    const auto index = task.finishInto (presetLibrary, revision);
    const bool saved = index >= 0;

    if (saved)
    {
        selectPreset (index);

        if (sceneEngine.makeRigFingerprint (-1) == fingerprint)
        {
            sceneEngine.markRigSaved();
        }
        else
        {
            // Edited during the write: the preset holds the rig as it was then.
            sceneEngine.savedFingerprint = fingerprint;
            sceneEngine.rigModified = true;
            sceneEngine.settleTicks = sceneEngine.postEditTicks = 0;
        }
    }

    juce::MessageManager::callAsync ([finished] {});
    savePresetButton.setEnabled (true);
    updateUnsavedMarker();

    if (saved)
        rigSession.queueSessionSave();
    else
        showOkAlert (juce::MessageBoxIconType::WarningIcon, "Save incomplete",
                     "The preset could not be written. Your changes are still unsaved; please try again.", this, nullptr);

    const auto name = std::exchange (deferredLoadName, {});
    const auto inBackground = std::exchange (deferredLoadInBackground, false);
    const auto deferred = name.isNotEmpty() ? presetLibrary.indexOfPreset (name) : -1;

    if (deferred >= 0)
    {
        if (inBackground)
            loadPresetTrackingProgress (deferred);
        else
            loadPreset (deferred);
    }
}

bool MainComponent::savePresetAs (const juce::String& name, const juce::String& group)
{
    const auto trimmed = name.trim();

    if (trimmed.isEmpty())
    {
        showOkAlert (juce::MessageBoxIconType::WarningIcon, "Could not save preset", "Enter a name for this preset.",
                     this, nullptr);
        return false;
    }

    sceneEngine.captureActiveSceneParameters (false);
    sceneEngine.refreshSceneMarkers();

    auto rig = rigSession.captureRig();
    rig.name = trimmed;
    rig.group = group.trim();
    const auto index = storePreset (std::move (rig), "Could not save preset",
                                    "The preset could not be written. Your changes are still unsaved; please retry.");

    if (index < 0)
        return false;

    selectPreset (index);
    sceneEngine.markRigSaved();
    rigSession.queueSessionSave();
    return true;
}

bool MainComponent::saveRigToPreset (const juce::String& name)
{
    const auto trimmed = name.trim();
    return savePresetAs (trimmed, presetLibrary.getPresetGroup (presetLibrary.indexOfPreset (trimmed)));
}

void MainComponent::onSavePresetAsChosen (int result, const NewPresetChoice& choice)
{
    if (result != 1 || closingDown)
        return;

    const auto name = choice.name.trim();
    const juce::String title ("Could not save preset");

    if (name.isEmpty())
    {
        showOkAlert (juce::MessageBoxIconType::WarningIcon, title, "Enter a name for this preset.", this, nullptr);
        return;
    }

    // The choice lists the ungrouped entry (when offered), the groups, then "New group...".
    const auto position = choice.groupIndex - (choice.ungroupedOffered ? 1 : 0);
    juce::String group;

    if (position >= choice.groupsShown.size())
    {
        group = choice.newGroup.trim();

        if (group.isEmpty())
        {
            showOkAlert (juce::MessageBoxIconType::WarningIcon, title, "Enter a name for the new group.", this, nullptr);
            return;
        }

        if (presetLibrary.addGroup (group) < 0 && presetLibrary.indexOfGroup (group) < 0)
        {
            showOkAlert (juce::MessageBoxIconType::WarningIcon, title, "Could not create that group.", this, nullptr);
            return;
        }
    }
    else if (position >= 0)
    {
        group = choice.groupsShown[position];
    }

    const auto done = choice.newEmpty ? createPreset (name, group) : savePresetAs (name, group);

    if (done && choice.linkToSong)
        linkPresetToCurrentSong (name);
}

//==============================================================================
void MainComponent::stepPreset (int direction)
{
    if (setlistMode)
    {
        stepSetlistSong (direction);
        return;
    }

    const auto n = presetLibrary.getNumPresets();

    if (n == 0 || (direction != -1 && direction != 1))
        return;

    if (! juce::isPositiveAndBelow (selectedPreset, n))
        loadPreset (direction < 0 ? n - 1 : 0);
    else
        loadPreset ((n + selectedPreset + direction) % n);
}

bool MainComponent::presetNameExists (const juce::String& name) const
{
    return presetLibrary.indexOfPreset (name) >= 0;
}

bool MainComponent::createPreset (const juce::String& name, const juce::String& group)
{
    const auto trimmed = name.trim();

    if (trimmed.isEmpty())
        return false;

    if (presetNameExists (trimmed))
    {
        showOkAlert (juce::MessageBoxIconType::WarningIcon, "Could not create preset",
                     "A preset called " + trimmed.quoted() + " already exists. Choose another name.", this, nullptr);
        return false;
    }

    Preset preset;
    preset.name = trimmed;
    preset.group = group.trim();
    preset.inputGainDb = (float) rigSession.getInputGainDb();
    preset.outputGainDb = (float) rigSession.getOutputGainDb();
    const auto index = storePreset (std::move (preset), "Could not create preset", "The preset could not be written. Please retry.");

    if (index < 0)
        return false;

    loadPreset (index);
    return true;
}

void MainComponent::showNewPresetDialog (bool linkToSong, bool newEmpty)
{
    const auto title = newEmpty ? juce::String ("New Preset") : juce::String ("Save As New Preset");
    const auto text = newEmpty ? "Name the new preset and choose a group. It starts with no plugins."
                    : linkToSong ? "Name the new preset and choose a group. It will be linked to this song."
                                 : "Name this preset and choose a group.";

    NewPresetChoice choice;
    choice.linkToSong = linkToSong;
    choice.newEmpty = newEmpty;
    choice.groupsShown = presetLibrary.getGroups();
    choice.ungroupedOffered = choice.groupsShown.isEmpty() || ! presetLibrary.getPresetsInGroup ({}).isEmpty();

    juce::StringArray items;

    if (choice.ungroupedOffered)
        items.add (presetLibrary.getUngroupedLabel());

    items.addArray (choice.groupsShown);
    items.add ("New group...");

    auto* alert = new juce::AlertWindow (title, text, juce::MessageBoxIconType::QuestionIcon, this);
    alert->addTextEditor ("name", {}, "PRESET NAME");
    alert->addComboBox ("group", items, "GROUP");
    alert->addTextEditor ("newGroup", {}, "NEW GROUP NAME (IF CREATING)");
    alert->addButton (newEmpty ? "Create" : "Save", 1, returnKey);
    alert->addButton ("Cancel", 0, escapeKey);
    layoutDialogFields (*alert, presetDialogWidth);

    juce::Component::SafePointer<MainComponent> self (this);
    juce::Component::SafePointer<juce::AlertWindow> dialog (alert);
    const auto nameAtOpening = selectedPresetName;

    alert->enterModalState (true, juce::ModalCallbackFunction::create ([self, dialog, choice, nameAtOpening] (int result) mutable
    {
        if (self == nullptr || dialog == nullptr || ! self->isDialogStillValid (nameAtOpening))
            return;

        choice.name = dialog->getTextEditorContents ("name");
        choice.newGroup = dialog->getTextEditorContents ("newGroup");

        if (auto* box = dialog->getComboBoxComponent ("group"))
            choice.groupIndex = box->getSelectedItemIndex();

        self->onSavePresetAsChosen (result, choice);
    }), true);

    if (auto* editor = alert->getTextEditor ("name"))
        editor->grabKeyboardFocus();
}

void MainComponent::showDuplicatePresetDialog()
{
    if (! requireSelectedPreset ("Duplicate Preset", "Load a preset before duplicating."))
        return;

    const auto source = selectedPresetName;
    auto proposal = source + " copy";

    for (int n = 2; presetNameExists (proposal); ++n)
        proposal = source + " copy " + juce::String (n);

    const auto group = presetLibrary.getPresetGroup (selectedPreset);
    juce::Component::SafePointer<MainComponent> self (this);

    askForName ("Duplicate Preset", "Name the copy. It must not match another preset.", proposal, "Duplicate", this,
                [self, source, group] (int result, const juce::String& name)
    {
        if (self != nullptr && self->isDialogStillValid (source))
            self->onDuplicatePresetNamed (result, name, group);
    });
}

void MainComponent::onDuplicatePresetNamed (int result, const juce::String& name, const juce::String& group)
{
    if (result != 1)
        return;

    const auto trimmed = name.trim();

    if (trimmed.isEmpty() || presetNameExists (trimmed))
    {
        showOkAlert (juce::MessageBoxIconType::WarningIcon, "Could not duplicate preset", "Enter a unique non-empty name.",
                     this, nullptr);
        return;
    }

    savePresetAs (trimmed, group);
}

void MainComponent::showRenamePresetDialog()
{
    if (! requireSelectedPreset ("Rename Preset", "Load a preset before renaming."))
        return;

    const auto index = selectedPreset;
    const auto oldName = selectedPresetName;
    juce::Component::SafePointer<MainComponent> self (this);

    askForName ("Rename Preset", "Enter a new name. It must not match another preset.", oldName, "Rename", this,
                [self, index, oldName] (int result, const juce::String& name)
    {
        if (self != nullptr && self->isDialogStillValid (oldName))
            self->onRenamePresetNamed (result, index, oldName, name);
    });
}

void MainComponent::onRenamePresetNamed (int result, int index, const juce::String& oldName, const juce::String& newName)
{
    if (result != 1 || presetLibrary.getPresetName (index) != oldName)
        return;

    const auto name = newName.trim();
    const auto other = presetLibrary.indexOfPreset (name);

    if (name.isEmpty() || (other >= 0 && other != index))
    {
        showOkAlert (juce::MessageBoxIconType::WarningIcon, "Could not rename preset", "Enter a unique non-empty name.",
                     this, nullptr);
        return;
    }

    const auto renamed = presetLibrary.renamePreset (index, name);

    if (renamed < 0)
    {
        // The library took the rename back; the rig and the selection stay.
        showOkAlert (juce::MessageBoxIconType::WarningIcon, "Could not rename preset",
                     "The preset library could not be written. The preset keeps its name " + oldName.quoted()
                         + "; please retry.", this, nullptr);
        return;
    }

    setlistManager.renamePreset (oldName, name);
    renamePresetInSongLinks (oldName, name);
    selectPreset (renamed);
    rigSession.queueSessionSave();
}

void MainComponent::renamePresetInSongLinks (const juce::String& oldName, const juce::String& newName)
{
    // No Practice view holds the library: its file follows the rename.
    PracticeLibrary library (PracticeLibrary::getActiveFile());

    if (library.renamePreset (oldName, newName) > 0 && ! library.save())
        Diagnostics::log ("Could not update the practice songs linked to " + oldName.quoted() + ": " + library.saveError);
}

void MainComponent::showDeletePresetDialog()
{
    if (! requireSelectedPreset ("Delete Preset", "Load a preset before deleting."))
        return;

    const auto index = selectedPreset;
    const auto name = selectedPresetName;
    juce::Component::SafePointer<MainComponent> self (this);

    showConfirmation (juce::MessageBoxIconType::WarningIcon, "Delete Preset",
             "Delete " + name.quoted() + "? This cannot be undone.", this, [self, index, name] (int result)
    {
        if (self != nullptr && self->isDialogStillValid (name))
            self->onDeletePresetConfirmed (result, index, name);
    });
}

void MainComponent::onDeletePresetConfirmed (int result, int index, const juce::String& name)
{
    if (result != 1 || presetLibrary.getPresetName (index) != name)
        return;

    if (! presetLibrary.removePreset (index))
    {
        // The library kept the preset; so does the selection.
        showOkAlert (juce::MessageBoxIconType::WarningIcon, "Could not delete preset",
                     "The preset library could not be written. The preset " + name.quoted() + " was kept; please retry.",
                     this, nullptr);
        return;
    }

    selectPreset (-1);
    sceneEngine.rigModified = false;
    sceneEngine.savedFingerprint.reset();
    updateUnsavedMarker();
    rigSession.queueSessionSave();
}

void MainComponent::revertPreset()
{
    // In setlist mode, after a switch to another preset, the song's own comes back.
    if (getCurrentSongPresetName().isNotEmpty())
        loadSetlistSong (currentSetlist, currentSong);
    else if (requireSelectedPreset ("Revert Preset", "Load a preset before reverting changes."))
        loadPreset (selectedPreset);
}

void MainComponent::showStartEmptyPrompt()
{
    if (deferredStart || presetWriteTask != nullptr || isLoadingPreset())
        return;

    const auto unsaved = sceneEngine.rigModified
                      || (selectedPreset < 0 && sceneEngine.makeRigFingerprint (-1) != sceneEngine.savedFingerprint);

    if (! unsaved)
    {
        startEmptyRig();
        return;
    }

    juce::Component::SafePointer<MainComponent> self (this);
    const auto nameAtOpening = selectedPresetName;

    showConfirmation (juce::MessageBoxIconType::QuestionIcon, "Discard unsaved rig changes?",
             "Start with empty guitar and keys chains? You will lose your unsaved rig changes.", this,
             [self, nameAtOpening] (int result)
    {
        if (result == 1 && self != nullptr && self->isDialogStillValid (nameAtOpening))
            self->startEmptyRig();
    });
}

void MainComponent::loadUnselectedRig (const Preset& rig, juce::StringArray& unavailable)
{
    setLoadingPreset (true);
    rigSession.loadRig (rig, unavailable);
    selectPreset (-1);
    setLoadingPreset (false);

    sceneEngine.markRigSaved();
}

void MainComponent::startEmptyRig()
{
    Preset empty;
    empty.inputGainDb = (float) rigSession.getInputGainDb();
    empty.outputGainDb = (float) rigSession.getOutputGainDb();

    juce::StringArray unavailable;
    loadUnselectedRig (empty, unavailable);

    setlistMode = false;
    UiSettings::setSetlistMode (false);
    presetToggle.setToggleState (true, juce::dontSendNotification);
    showSetlistSwitch();
    updatePresetHeader();
    updateWindowSize();

    rigSession.cancelTimedSessionSave();
    rigSession.queueSessionSave();
}

//==============================================================================
void MainComponent::showPresetBrowserMenu (juce::Component* target)
{
    if (target == nullptr)
        target = &presetNameButton;

    juce::Component::SafePointer<MainComponent> self (this);
    juce::Component::SafePointer<juce::Component> safeTarget (target);

    // A star press re-sorts the rows: the menu opens again at the same place.
    auto reopen = [self, safeTarget]
    {
        juce::MessageManager::callAsync ([self, safeTarget]
        {
            if (self == nullptr || safeTarget == nullptr || self->closingDown)
                return;

            juce::PopupMenu::dismissAllActiveMenus();
            self->showPresetBrowserMenu (safeTarget.getComponent());
        });
    };

    auto browser = std::make_shared<PresetBrowserMenu> (presetLibrary);
    browser->buildPopupMenu (presetLibrary, selectedPreset, reopen)
        .showMenuAsync (juce::PopupMenu::Options().withTargetComponent (target)
                                                  .withMinimumWidth (target->getWidth())
                                                  .withStandardItemHeight (30),
                        [self, browser] (int itemId)
                        {
                            if (self != nullptr && ! self->closingDown)
                                self->onPresetBrowserChosen (itemId, *browser);
                        });
}

void MainComponent::onPresetBrowserChosen (int itemId, const PresetBrowserMenu& menu)
{
    if (itemId == PresetBrowserMenu::presetManagerId)
    {
        logNotBuilt ("Preset Manager", "Preset Manager window");
        return;
    }

    if (itemId == PresetBrowserMenu::startEmptyId)
    {
        showStartEmptyPrompt();
        return;
    }

    if (itemId <= 0 || itemId == PresetBrowserMenu::noPresetsId)
        return;

    const auto index = menu.findPresetToLoad (presetLibrary, itemId);

    if (index >= 0)
        loadPreset (index);
}

void MainComponent::showPresetOptionsMenu()
{
    PresetOptionsMenu::State state;

    if (juce::isPositiveAndBelow (selectedPreset, presetLibrary.getNumPresets()))
        state.selectedName = selectedPresetName;

    if (const auto* song = getCurrentSetlistSong())
    {
        state.songLabel = songLabel (*song);
        state.linked = song->preset.trim() == state.selectedName && state.selectedName.isNotEmpty();
    }

    const auto nameAtOpening = selectedPresetName;
    juce::Component::SafePointer<MainComponent> self (this);

    PresetOptionsMenu::build (state).showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&presetNameButton),
                                                    [self, nameAtOpening] (int itemId)
                                                    {
                                                        if (self != nullptr && ! self->closingDown)
                                                            self->onPresetOptionsChosen (itemId, nameAtOpening);
                                                    });
}

void MainComponent::onPresetOptionsChosen (int itemId, const juce::String& nameAtOpening)
{
    if (! PresetOptionsMenu::isStillValid (itemId, nameAtOpening, selectedPresetName))
        return;

    switch (itemId)
    {
        case PresetOptionsMenu::linkToSongId:     linkPresetToCurrentSong (selectedPresetName); break;
        case PresetOptionsMenu::setUpScenesId:    logNotBuilt ("Scene set-up", "Preset Manager window"); break;
        case PresetOptionsMenu::saveAsNewId:      showNewPresetDialog (false, false); break;
        case PresetOptionsMenu::newPresetId:      showNewPresetDialog (false, true); break;
        case PresetOptionsMenu::startEmptyId:     showStartEmptyPrompt(); break;
        case PresetOptionsMenu::renameId:         showRenamePresetDialog(); break;
        case PresetOptionsMenu::duplicateId:      showDuplicatePresetDialog(); break;
        case PresetOptionsMenu::deleteId:         showDeletePresetDialog(); break;
        case PresetOptionsMenu::learnShortcutId:  logNotBuilt ("Learning a key for the preset browser", "Controls window"); break;
        case PresetOptionsMenu::learnMidiId:      logNotBuilt ("Learning a MIDI control for the preset browser", "Controls window"); break;
        default: break;
    }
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
        return normaliseSceneNames (sceneEngine.liveSceneNames)[scene];
    };
    guitar.onSceneLetterClicked = [this] (int, int scene) { switchScene (scene); };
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
    const auto differs = selectedPreset >= 0 && sceneEngine.makeRigFingerprint (-1) != sceneEngine.savedFingerprint;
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
