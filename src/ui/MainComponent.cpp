#include "ui/MainComponent.h"
#include "ui/MainWindow.h"
#include "ui/Palette.h"
#include "ui/StrumhallLookAndFeel.h"
#include "app/Diagnostics.h"
#include "app/LaunchGuard.h"
#include "app/ProfileStore.h"
#include "app/UiSettings.h"
#include "platform/Launcher.h"
#include "app/AlertLayout.h"
#include "rig/Preset.h"

namespace
{
    constexpr int viewWidth = 580;
    constexpr int margin = 16;
    constexpr int gap = 12;
    constexpr int headerHeight = 124;
    constexpr int presetBarHeight = 132;
    constexpr int chainPanelHeight = 280;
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
void MainComponent::SceneBarButton::mouseUp (const juce::MouseEvent& e)
{
    // A right-button release opens the scene menu elsewhere; it never clicks.
    if (e.mods.isPopupMenu())
        return;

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
      sessionWriter (std::make_unique<SessionWriter>()),
      guitarChainView (audioEngine.getGuitarChain(), plugins),
      keysChainView (audioEngine.getKeysChain(), plugins)
{
    sceneEngine.getRigValues = [this] { return getRigValues(); };
    sceneEngine.onModifiedChanged = [this] { updateUnsavedMarker(); };
    sceneEngine.keysChain = &engine.getKeysChain();
    sceneEngine.wantsSmoothSceneChange = [this] (const juce::PluginDescription& d) { return pluginManager.getSmoothSceneChanges (d); };
    sceneEngine.onSceneSwitched = [self = juce::Component::SafePointer<MainComponent> (this)]
    {
        juce::MessageManager::callAsync ([self]
        {
            if (self != nullptr)
                self->persistSceneSelection();
        });
    };

    // Plug-ins are created only from the scanned list.
    const auto lookup = PluginChain::lookupIn (pluginManager.getKnownPluginList());
    engine.getGuitarChain().setPluginLookup (lookup);
    engine.getKeysChain().setPluginLookup (lookup);
    rigLoader = std::make_unique<RigLoader> (engine.getGuitarChain(), engine.getKeysChain(), sceneEngine,
                                             pluginManager.getFormatManager());
    rigLoader->lookup = lookup;
    rigLoader->isDisabled = [this] (const juce::PluginDescription& d) { return pluginManager.isDisabled (d); };
    rigLoader->log = [] (const juce::String& text) { Diagnostics::log (text); };
    rigLoader->setActivity = [] (const juce::String& text)
    {
        if (text.isEmpty())
            Diagnostics::clearCrashBreadcrumb();
        else
            Diagnostics::setActivity (text);
    };
    rigLoader->onProgress = [this] (const juce::String& text)
    {
        if (deferredStart)
            setStartupStatusText (text);
    };
    rigLoader->onFinished = [this] (const juce::StringArray& unavailable)
    {
        if (! deferredStart)
        {
            finishDeferredRigLoad (unavailable);
            return;
        }

        startupUnavailable.addArray (unavailable);
        setStartupStatusText ("Finishing your rig...");
        juce::Component::SafePointer<MainComponent> self (this);
        juce::Timer::callAfterDelay (35, [self]
        {
            if (self != nullptr && self->deferredStart)
                self->finishStartup();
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
    presetNameButton.setButtonText ("No preset");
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

    for (auto* b : { &outputMuteLabel, &outputMuteLed })
        b->onClick = [this, b] { onOutputMuteClicked (b->getToggleState()); };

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
    // A running preset write: waited for, but not for ever.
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
            sessionWriter.release();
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
    queueSessionSave();
    sessionWriter.reset();

    rigLoader.reset();
    sceneEngine.unwatchGuitarPlugins();
    engine.getGuitarChain().setPluginLookup (nullptr);
    engine.getKeysChain().setPluginLookup (nullptr);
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

    setOutputMuted (true);
    updateRigLoadProgress();
}

namespace
{
    const juce::String unavailableTitle ("Some plugins are unavailable");

    juce::String unavailableText (const juce::StringArray& messages)
    {
        return messages.joinIntoString ("\n")
             + "\n\nThey stay in the chain, greyed out, and keep their settings when you save. "
               "Reinstall them and load the preset again, or remove them.";
    }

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

    bool anySlotLoading (PluginChain& chain)
    {
        for (int i = 0; i < chain.getNumSlots(); ++i)
            if (chain.getSlotStatus (i) == "Loading...")
                return true;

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
        microphoneGuard = ! sessionFile.existsAsFile() && ! engine.hasNonMicrophoneInput();
        keepMuted = sessionFile.existsAsFile() || microphoneGuard;
        setOutputMuted (keepMuted || deferredStart);

        if (sessionFile.existsAsFile())
        {
            // The unreadable file is left alone until the player has a rig again.
            safeModeHold = true;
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
            safeModeHold = true;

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
    loadRig (session, unavailable);

    if (! deferredStart)
        LaunchGuard::endSessionRestore();

    if (! unavailable.isEmpty())
        Diagnostics::log ("Unavailable plugins: " + unavailable.joinIntoString ("; "));

    if (! disabledNames.isEmpty())
        Diagnostics::log ("Disabled after a crash: " + disabledNames.joinIntoString (", "));

    inputGainSlider.setValue (session.inputGainDb, juce::dontSendNotification);
    outputGainSlider.setValue (session.outputGainDb, juce::dontSendNotification);
    engine.setInputGainDb ((float) inputGainSlider.getValue());
    engine.setOutputGainDb ((float) outputGainSlider.getValue());

    keepMuted = ! unavailable.isEmpty() || sessionMuted;
    microphoneGuard = sessionMuted && unavailable.isEmpty() && ! engine.hasNonMicrophoneInput();
    setOutputMuted (deferredStart || keepMuted);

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
                showOkAlert (juce::MessageBoxIconType::WarningIcon, unavailableTitle, unavailableText (unavailable),
                             self.getComponent(), nullptr);

            if (! disabledNames.isEmpty())
                showOkAlert (juce::MessageBoxIconType::WarningIcon, "Plugin disabled after a crash",
                             disabledAfterCrashText (disabledNames), self.getComponent(), nullptr);
        }, 100);
    }

    updateWindowSize();
    sceneEngine.savedFingerprint = sceneEngine.makeRigFingerprint (-1);
    sceneEngine.rigModified = sceneEngine.forcedModified = false;
    sceneEngine.settleTicks = 30;
    updateUnsavedMarker();
}

void MainComponent::enterSafeModeSession()
{
    restoreStarted = true;
    safeModeHold = true;

    const auto sessionFile = PresetLibrary::getSessionFile (presetLibrary.getFolder());
    microphoneGuard = keepMuted = ! sessionFile.existsAsFile() && ! engine.hasNonMicrophoneInput();
    setOutputMuted (keepMuted || deferredStart);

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
        rigLoader->startDeferredLoad();
}

void MainComponent::finishStartup()
{
    if (anySlotLoading (engine.getGuitarChain()) || anySlotLoading (engine.getKeysChain()))
    {
        rigLoader->startDeferredLoad();
        return;
    }

    restoreFinished = true;
    sceneEngine.watchGuitarPlugins();
    sceneEngine.ensureLiveSlotScenes();
    sceneEngine.refreshSceneMarkers();
    sceneEngine.captureActiveSceneParameters (true);
    sceneEngine.backgroundLoading = false;
    resetChainViews();

    if (std::exchange (restoreMarkerPending, false))
        LaunchGuard::endSessionRestore();

    deferredStart = false;
    setEnabled (true);

    sceneEngine.savedFingerprint = sceneEngine.makeRigFingerprint (-1);
    sceneEngine.rigModified = sceneEngine.forcedModified = false;
    sceneEngine.settleTicks = 30;
    updateUnsavedMarker();

    if (! startupUnavailable.isEmpty())
        microphoneGuard = false;

    onFallbackDevice = engine.isOnFallbackDevice();
    fallbackOverride = onFallbackDevice && startupUnavailable.isEmpty();
    playerMute = keepMuted;

    if (onFallbackDevice)
        Diagnostics::log ("Audio interface missing at startup (" + engine.getSavedDeviceName()
                          + "): output muted on the fallback device");

    setOutputMuted (keepMuted || onFallbackDevice || ! startupUnavailable.isEmpty());
    refreshSceneBar();
    updatePresetHeader();
    updateWindowSize();
    repaint();
    Diagnostics::log ("Startup ready");

    if (auto continuation = std::exchange (startupContinuation, nullptr))
        continuation();

    // The loader has logged them already.
    if (! startupUnavailable.isEmpty())
    {
        showOkAlert (juce::MessageBoxIconType::WarningIcon, unavailableTitle, unavailableText (startupUnavailable),
                     this, nullptr);
    }
}

void MainComponent::checkAudioDeviceFallback()
{
    if (microphoneGuard && ! deferredStart && restoreFinished && engine.hasNonMicrophoneInput())
    {
        microphoneGuard = false;
        keepMuted = false;
        setOutputMuted (false);
        queueSessionSave();
    }

    if (deferredStart)
        return;

    const auto fallback = engine.isOnFallbackDevice();

    if (fallback != onFallbackDevice)
    {
        onFallbackDevice = fallback;

        if (fallback)
        {
            Diagnostics::log ("Audio interface missing (" + engine.getSavedDeviceName()
                              + "): output muted on the fallback device");

            if (! fallbackOverride)
                playerMute = engine.isOutputMuted();

            fallbackOverride = true;
            setOutputMuted (true);
        }
        else if (fallbackOverride)
        {
            Diagnostics::log ("Audio interface back: output mute restored");
            fallbackOverride = false;

            if (engine.hasSavedDeviceState() && ! engine.hasNonMicrophoneInput() && ! playerMute)
                microphoneGuard = true;

            setOutputMuted (microphoneGuard || playerMute);
        }
    }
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

void MainComponent::setOutputMuted (bool muted)
{
    engine.setOutputMuted (muted);
    updateMuteButtons();
}

void MainComponent::onOutputMuteClicked (bool muted)
{
    // The player decides now: no guard or fallback keeps the output muted.
    keepMuted = microphoneGuard = false;

    if (fallbackOverride)
        playerMute = muted;
    else
        setOutputMuted (muted);

    updateMuteButtons();
    queueSessionSave();
}

void MainComponent::updateMuteButtons()
{
    const auto muted = engine.isOutputMuted();
    outputMuteLabel.setToggleState (muted, juce::dontSendNotification);
    outputMuteLed.setToggleState (muted, juce::dontSendNotification);
}

void MainComponent::setStartupStatusText (const juce::String& text)
{
    startupStatusText = text;
    repaint (presetBarArea);
}

//==============================================================================
void MainComponent::loadRig (const Preset& preset, juce::StringArray& unavailable)
{
    if (chainsLoading && ! backgroundLoadAsked)
        setChainLoadingProperty (false);

    sceneEngine.unwatchGuitarPlugins();
    clearChainViews();
    rigLoader->loadRig (preset, deferredStart || backgroundLoadAsked, unavailable);
    resetChainViews();
    sceneEngine.pauseTicks = 4;
    applyRigSettings (preset);

    if (deferredStart || ! unavailable.isEmpty())
    {
        if (! unavailable.isEmpty())
            microphoneGuard = fallbackOverride = false;

        setOutputMuted (true);
    }

    refreshSceneBar();
}

void MainComponent::applyRigSettings (const Preset& preset)
{
    keysRigEnabled = preset.keysEnabled && engine.getKeysChain().getNumSlots() > 0;
    keysRigOn = keysRigEnabled;
    guitarGainDb = preset.guitarGainDb;
    keysMidiDevice = preset.keysDevice;
    keysMidiChannel = preset.keysChannel;
    keysLevelDb = preset.keysGainDb;

    keysLevelSlider.setValue (preset.keysGainDb, juce::dontSendNotification);
    inputGainSlider.setValue (preset.inputGainDb, juce::dontSendNotification);
    outputGainSlider.setValue (preset.outputGainDb, juce::dontSendNotification);
    engine.setInputGainDb ((float) inputGainSlider.getValue());
    engine.setOutputGainDb ((float) outputGainSlider.getValue());
    engine.setKeysGainDb ((float) keysLevelSlider.getValue());
    engine.setGuitarGainDb (chainsLoading ? -100.0f : guitarGainDb);

    guitarPathDot.setToggleState (! preset.guitarBypassed, juce::dontSendNotification);
    engine.setGuitarBypassed (preset.guitarBypassed);
    keysPathDot.setToggleState (keysRigEnabled, juce::dontSendNotification);
    engine.setKeysEnabled (keysRigEnabled);
}

void MainComponent::setChainLoadingProperty (bool on)
{
    chainsLoading = on;
    engine.setGuitarGainDb (on ? -100.0f : guitarGainDb);
    guitarChainView.setEnabled (! on);
    keysChainView.setEnabled (! on);
    signalChainLabel.getProperties().set (StyleProperty::loading, on);
    repaint (chainArea);
}

void MainComponent::showLoadingProgress()
{
    sceneEngine.pendingScene = -1;
    setChainLoadingProperty (true);
    rigLoader->startDeferredLoad();
}

void MainComponent::finishDeferredRigLoad (const juce::StringArray& unavailable)
{
    if (! chainsLoading)
        return;

    setChainLoadingProperty (false);
    resetChainViews();
    updateUnsavedMarker();
    refreshSceneBar();

    if (! unavailable.isEmpty())
    {
        microphoneGuard = fallbackOverride = false;
        setOutputMuted (true);
        showOkAlert (juce::MessageBoxIconType::WarningIcon, unavailableTitle, unavailableText (unavailable), this, nullptr);
    }
}

Preset MainComponent::captureRig()
{
    Preset rig;
    rig.inputGainDb = (float) inputGainSlider.getValue();
    rig.outputGainDb = (float) outputGainSlider.getValue();
    rig.keysGainDb = keysLevelDb;
    rig.guitarGainDb = guitarGainDb;
    rig.guitarBypassed = ! guitarPathDot.getToggleState();
    rig.keysEnabled = keysRigEnabled;
    rig.keysDevice = keysMidiDevice;
    rig.keysChannel = keysMidiChannel;
    rig.sceneNames = sceneEngine.liveSceneNames;
    rig.activeScene = sceneEngine.activeScene;
    rig.normaliseScenes();

    const auto named = rig.hasNamedScenes();
    const auto statesReadable = sceneEngine.pauseTicks <= 0;

    // Just after a load the plug-in is not asked; the state it was loaded
    // with stands in, so that a quick quit keeps the rig's settings.
    auto readState = [statesReadable] (PluginChain& chain, int i, juce::MemoryBlock& out)
    {
        if (statesReadable)
            chain.getSlotState (i, out);
        else
            chain.getSlotSavedState (i, out);
    };

    auto captureChain = [&] (PluginChain& chain, juce::Array<PresetSlot>& out, bool withScenes)
    {
        for (int i = 0; i < chain.getNumSlots(); ++i)
        {
            PresetSlot slot;

            if (! chain.getSlotDescription (i, slot.description))
                continue;

            slot.displayName = chain.getSlotDisplayName (i);
            slot.icon = chain.getSlotIcon (i);
            slot.bypassed = chain.isSlotBypassed (i);
            slot.midiRouted = chain.isSlotMidiRouted (i);

            const auto* record = withScenes && i < (int) sceneEngine.liveSlotScenes.size()
                                     ? &sceneEngine.liveSlotScenes[(size_t) i] : nullptr;
            slot.scenesEnabled = record == nullptr || record->hasScenes;

            if (record != nullptr && named)
            {
                slot.scenesEnabled = record->hasScenes;

                for (int s = 0; s < PresetSlot::numScenes; ++s)
                {
                    slot.sceneStates[(size_t) s] = record->sceneState[(size_t) s];
                    slot.sceneBypassed[(size_t) s] = record->sceneBypass[(size_t) s];
                }

                const auto& active = record->sceneState[(size_t) rig.activeScene];

                if (record->hasScenes && ! active.isEmpty())
                    slot.state = active;
                else
                    readState (chain, i, slot.state);

                if (record->hasScenes)
                    slot.bypassed = record->sceneBypass[(size_t) rig.activeScene];
            }
            else
            {
                readState (chain, i, slot.state);
            }

            out.add (slot);
        }
    };

    captureChain (engine.getGuitarChain(), rig.guitarSlots, true);
    captureChain (engine.getKeysChain(), rig.keysSlots, false);
    return rig;
}

void MainComponent::queueSessionSave()
{
    sessionSaveDeadline = 0;

    if (presetWriteTask != nullptr || deferredStart || isLoadingPreset() || sessionWriter == nullptr)
        return;

    if (safeModeHold)
    {
        if (engine.getGuitarChain().getNumSlots() + engine.getKeysChain().getNumSlots() == 0)
            return;

        safeModeHold = false;
    }

    auto rig = captureRig();
    const auto name = juce::isPositiveAndBelow (selectedPreset, presetLibrary.getNumPresets()) ? selectedPresetName
                                                                                                  : juce::String();
    const auto muted = fallbackOverride ? playerMute : engine.isOutputMuted();
    const auto folder = presetLibrary.getFolder();

    sessionWriter->postSessionWrite ([folder, rig = std::move (rig), muted, name]
    {
        PresetLibrary::writeLastSession (folder, rig, muted, name);
    });
}

void MainComponent::persistSceneSelection()
{
    if (sceneEngine.rigModified || deferredStart || isLoadingPreset() || sessionWriter == nullptr)
    {
        queueSessionSave();
        return;
    }

    const auto folder = presetLibrary.getFolder();
    const auto scene = sceneEngine.activeScene;
    juce::Component::SafePointer<MainComponent> self (this);

    sessionWriter->postSceneWrite ([folder, scene, self]
    {
        if (! PresetLibrary::writeSceneSelection (folder, scene))
            juce::MessageManager::callAsync ([self]
            {
                if (self != nullptr)
                    self->queueSessionSave();
            });
    });
}

//==============================================================================
void MainComponent::loadPreset (int index)
{
    if (presetWriteTask != nullptr)
    {
        deferredLoadName = presetLibrary.getPresetName (index);
        deferredLoadInBackground = backgroundLoadAsked;
        return;
    }

    const auto* preset = presetLibrary.getPreset (index);

    if (isLoadingPreset() || preset == nullptr)
        return;

    const auto copy = *preset;
    Diagnostics::log ("Loading preset " + copy.name);
    setLoadingPreset (true);

    juce::StringArray unavailable;
    loadRig (copy, unavailable);

    if (! unavailable.isEmpty())
        Diagnostics::log ("Unavailable plugins: " + unavailable.joinIntoString ("; "));

    inputGainSlider.setValue (copy.inputGainDb, juce::dontSendNotification);
    outputGainSlider.setValue (copy.outputGainDb, juce::dontSendNotification);
    engine.setInputGainDb ((float) inputGainSlider.getValue());
    engine.setOutputGainDb ((float) outputGainSlider.getValue());

    selectPreset (index);
    setLoadingPreset (false);
    sceneEngine.markRigSaved();
    queueSessionSave();
    updateWindowSize();
    presetLibrary.noteUsed (index);

    if (! unavailable.isEmpty())
        showOkAlert (juce::MessageBoxIconType::WarningIcon, unavailableTitle, unavailableText (unavailable), this, nullptr);
}

void MainComponent::loadPresetTrackingProgress (int index)
{
    if (deferredStart || presetLibrary.getPreset (index) == nullptr)
    {
        loadPreset (index);
        return;
    }

    {
        const juce::ScopedValueSetter<bool> background (backgroundLoadAsked, true);
        loadPreset (index);
    }

    if (anySlotLoading (engine.getGuitarChain()) || anySlotLoading (engine.getKeysChain()))
        showLoadingProgress();
    else if (chainsLoading)
        setChainLoadingProperty (false);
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
    const auto hasPreset = selectedPreset >= 0;
    presetNameButton.getProperties().set (StyleProperty::placeholder, ! hasPreset);
    presetNameButton.setTooltip (hasPreset ? selectedPresetName : juce::String());
    updateUnsavedMarker();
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
    // The Practice and Jam views that open links and files are not part of
    // this version: say so rather than drop the request unseen.
    Diagnostics::log ("Link or file handed over, but nothing here opens it yet: " + text);
}

void MainComponent::showJamWindowAtStartup() {}
void MainComponent::showStartupPrompts()
{
    showStartupNotices();
}

StartupNotices::Actions MainComponent::noticeActions()
{
    // The feedback form and the Plugins window are not part of this version:
    // say so rather than drop the choice unseen.
    StartupNotices::Actions actions;
    actions.tellUsWhatHappened = [] (const juce::File& report)
    {
        Diagnostics::log ("Crash feedback asked for, but there is no feedback form yet: " + report.getFileName());
    };
    actions.continueScan = []
    {
        Diagnostics::log ("Plugin scan asked for, but there is no Plugins window yet");
    };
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

void MainComponent::showPluginFaultNotices()
{
    // The chain views show their slots' state from the chain itself; they
    // are rebuilt when they grow editors and placeholders of their own.
    StartupNotices::showPluginFaultNotices (*this, engine.getGuitarChain(), engine.getKeysChain(), nullptr);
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
    if (deferredStart)
        return;

    showPluginFaultNotices();
    detachCrashedEditors();

    if (sessionSaveDeadline != 0 && juce::Time::currentTimeMillis() - sessionSaveDeadline >= 0)
        queueSessionSave();

    // Tonmarr FX may have changed the library file.
    if (++libraryCheckTicks >= 30)
    {
        libraryCheckTicks = 0;

        if (presetWriteTask == nullptr && presetLibrary.hasChangedOnDisk())
        {
            presetLibrary.reload();
            reselectPresetAfterLibraryChange();
        }
    }

    if (presetWriteTask != nullptr)
        return;

    sceneEngine.presetSelected = selectedPreset >= 0;

    if (sceneEngine.tick())
    {
        refreshSceneBar();
        finishChainEditPause();
    }
}

//==============================================================================
SceneEngine::RigValues MainComponent::getRigValues() const
{
    SceneEngine::RigValues values;
    values.inputGainDb = inputGainSlider.getValue();
    values.outputGainDb = outputGainSlider.getValue();
    values.guitarBypassed = ! guitarPathDot.getToggleState();
    values.keysGainDb = keysLevelDb;
    values.keysEnabled = keysRigEnabled;
    values.keysMidiDevice = keysMidiDevice;
    values.keysMidiChannel = keysMidiChannel;
    return values;
}

void MainComponent::updateUnsavedMarker()
{
    const auto rigModified = sceneEngine.rigModified;
    savePresetButton.getProperties().set (StyleProperty::glow, rigModified);

    const auto name = selectedPresetName.isNotEmpty() ? selectedPresetName : juce::String ("No preset");
    presetNameButton.setButtonText (rigModified && selectedPreset >= 0 ? name + "*" : name);
    repaint();
}

void MainComponent::switchScene (int scene)
{
    const auto result = sceneEngine.switchScene (scene);

    refreshSceneBar();

    if (result.logLine.isNotEmpty())
    {
        Diagnostics::log (result.logLine);
        juce::AlertWindow::showAsync (juce::MessageBoxOptions()
                                          .withIconType (juce::MessageBoxIconType::WarningIcon)
                                          .withTitle (result.alertTitle)
                                          .withMessage (result.alertText)
                                          .withButton ("OK"),
                                      nullptr);
    }

    repaint();
}

juce::String MainComponent::copyScene (int from, int to)
{
    if (deferredStart)
        return "Wait for the preset to finish loading, then try again.";

    sceneEngine.presetSelected = selectedPreset >= 0;
    return sceneEngine.copyScene (from, to);
}

void MainComponent::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == &engine.getDeviceManager())
    {
        auto* device = engine.getDeviceManager().getCurrentAudioDevice();
        audioStatusButton.setButtonText (device != nullptr ? device->getName() : juce::String ("No audio device"));
        checkAudioDeviceFallback();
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

void MainComponent::updateWindowSize()
{
    sizingWindow = true;
    const int height = margin + headerHeight + gap + presetBarHeight + gap + chainPanelHeight + margin;
    if (getWidth() != viewWidth || getHeight() != height)
        setSize (viewWidth, height);
    sizingWindow = false;
}

void MainComponent::resized()
{
    auto area = getLocalBounds().reduced (margin, 0);
    area.removeFromTop (margin);

    headerArea = area.removeFromTop (headerHeight);
    area.removeFromTop (gap);
    presetBarArea = area.removeFromTop (presetBarHeight);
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
        inputMeterRight.setBounds (input.removeFromLeft (8).reduced (0, 4));

        auto output = row.removeFromLeft (160);
        auto caption = output.removeFromTop (16);
        outputMuteLed.setBounds (caption.removeFromLeft (16));
        outputMuteLabel.setBounds (caption.removeFromLeft (70));
        outputGainSlider.setBounds (output.removeFromLeft (40));
        output.removeFromLeft (8);
        outputMeterLeft.setBounds (output.removeFromLeft (8).reduced (0, 4));
        output.removeFromLeft (2);
        outputMeterRight.setBounds (output.removeFromLeft (8).reduced (0, 4));

        auto toolsRow = row.removeFromRight (3 * 40).withSizeKeepingCentre (3 * 40, 36);
        for (auto* b : { &metronomeButton, &tunerButton, &recorderButton })
            b->setBounds (toolsRow.removeFromLeft (40).reduced (2, 0));
    }

    // Preset bar: the switch, the name with its buttons, the scene bar.
    {
        auto p = presetBarArea.reduced (12, 10);
        auto top = p.removeFromTop (22);
        presetToggle.setBounds (top.removeFromLeft (70));
        setlistToggle.setBounds (top.removeFromLeft (76));
        p.removeFromTop (6);
        auto nameRow = p.removeFromTop (34);
        for (auto* b : { &revertPresetButton, &browsePresetsButton, &savePresetButton })
        {
            b->setBounds (nameRow.removeFromRight (34));
            nameRow.removeFromRight (4);
        }
        previousSongButton.setBounds (nameRow.removeFromLeft (previousSongButton.isVisible() ? 34 : 0));
        nextSongButton.setBounds (nameRow.removeFromRight (nextSongButton.isVisible() ? 34 : 0));
        setlistExpandButton.setBounds ({});
        presetNameButton.setBounds (nameRow);
        setlistSongList.setBounds ({});

        p.removeFromTop (6);
        auto scenes = p;
        const int tile = (scenes.getWidth() - 36 - 4 * 6) / 4;
        for (auto& b : sceneButtons)
        {
            b.setBounds (scenes.removeFromLeft (tile));
            scenes.removeFromLeft (6);
        }
        addSceneButton.setBounds (scenes.removeFromLeft (36));
    }

    // Signal chain: caption, tabs and the chain view.
    {
        auto c = chainArea.reduced (12, 10);
        auto top = c.removeFromTop (28);
        signalChainLabel.setBounds (top.removeFromLeft (120));
        managePluginsButton.setBounds (top.removeFromRight (30));
        auto tabs = top.removeFromLeft (180);
        guitarPathDot.setBounds (tabs.removeFromLeft (14));
        guitarTabButton.setBounds (tabs.removeFromLeft (76));
        keysPathDot.setBounds (tabs.removeFromLeft (14));
        keysTabButton.setBounds (tabs.removeFromLeft (60));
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
    guitar.setShowSceneLetters (UiSettings::getShowPluginSceneLetters());

    // The keys chain has no scenes: its edits only mark the rig.
    keysChainView.onChainChanged = [this] { reportKeysChainEdit(); };
    keysChainView.onPluginAdded = [this]
    {
        if (engine.getKeysChain().getNumSlots() == 1)
        {
            keysRigEnabled = keysRigOn = true;
            keysPathDot.setToggleState (true, juce::dontSendNotification);
            engine.setKeysEnabled (true);
        }
    };
    keysChainView.onUndoStepAdded = [this] { noteUndoStep (keysChainView); };
    keysChainView.onEditorActivity = [this] (int) { markRigModified(); };
}

juce::int64 MainComponent::sceneNow() const
{
    return sceneEngine.now != nullptr ? sceneEngine.now() : (juce::int64) juce::Time::getMillisecondCounterHiRes();
}

void MainComponent::fitChainViews()
{
    // The keys chain asks for its instrument first.
    keysChainView.setAddButtonText (engine.getKeysChain().hasInstrument() ? "+   ADD PLUGIN" : "+   ADD INSTRUMENT");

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
    queueSessionSave();
    fitChainViews();
    updateWindowSize();
}

void MainComponent::finishChainEditPause()
{
    guitarChainView.setHoldFlag (false);
    guitarChainView.updateRowStates();

    if (std::exchange (chainEditSaveDeferred, false))
    {
        queueSessionSave();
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

bool MainComponent::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();

    if (juce::CharacterFunctions::toUpperCase ((juce::juce_wchar) key.getKeyCode()) == 'Z' && mods.isCtrlDown() && ! mods.isShiftDown() && ! mods.isAltDown())
        return undoChainRemoval();

    return false;
}
