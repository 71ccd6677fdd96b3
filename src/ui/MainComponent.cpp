#include "ui/MainComponent.h"
#include "app/Diagnostics.h"
#include "app/ProfileStore.h"
#include "app/UiSettings.h"
#include "platform/WindowManager.h"
#include "practice/WebLoopImport.h"
#include "ui/MainWindow.h"
#include "ui/Palette.h"
#include "ui/PluginListPanel.h"
#include "ui/StrumhallLookAndFeel.h"

namespace
{
    // The column: every view is as wide as the main view less its margins.
    constexpr int viewWidth = 580;
    constexpr int margin = 16;
    constexpr int gap = 12;
    constexpr int headerHeight = 124;
    constexpr int chainPanelHeight = 280;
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
      chainPanel (audioEngine.getGuitarChain(), audioEngine.getKeysChain(), plugins, *this),
      chainPanelController (context, rigSession, presets, sceneCommands, chainPanel.getGuitarChainView(),
                            chainPanel.getKeysChainView())
{
    wireCollaborators();
    wireViews();

    // Device changes and updates; opaque, takes the keyboard.
    engine.getDeviceManager().addChangeListener (this);
    updateChecker.addChangeListener (this);
    dialogs.afterDelay (10000, [this] { updateChecker.checkIfDue (juce::Time::getCurrentTime()); });
    setOpaque (true);
    setWantsKeyboardFocus (true);

    // The views, top to bottom; the tool panels and the Jam view wait hidden.
    addAndMakeVisible (header);
    addChildComponent (metronomePanel);
    addChildComponent (tunerPanel);
    addChildComponent (recorderPanel);
    addChildComponent (jamView);
    addAndMakeVisible (presetBar);
    addAndMakeVisible (chainPanel);
    presetBar.showSetlistSwitch (setlists.isSetlistMode());

    // Without a deferred start the session is restored here.
    startup.restoreNow();

    // The headers as the restored rig has them.
    applyKeysRigEnabled();
    updateSignalChainHeader();
    updateMuteButtons();
    updatePresetHeader();

    // Mouse listeners for the right-click menus.
    for (auto* c : mouseWatchedComponents())
        c->addMouseListener (this, c == &metronomePanel || c == &recorderPanel || c == &jamView);

    startTimerHz (30);

    // Panel states.
    metronomePanel.setExpanded (UiSettings::getMetronomeExpanded());
    tunerPanel.setExpanded (UiSettings::getTunerExpanded());
    recorderPanel.setExpanded (UiSettings::getRecorderExpanded());

    mode = jamViewVisible ? 2 : 0;
    header.setMode (mode);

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

    // The engine and its MIDI outlive this.
    engine.getMidiManager().onCommand = nullptr;
    updateChecker.removeChangeListener (this);
    engine.getDeviceManager().removeChangeListener (this);

    // The session restore has not crashed.
    startup.endRestoreMarker();

    for (auto* c : mouseWatchedComponents())
        c->removeMouseListener (this);

    stopTimer();

    // The last session save; the writer thread drains its queue before it ends.
    rigSession.shutDown (writerAbandoned);
}

void MainComponent::wireCollaborators()
{
    rigSession.isPresetWriteRunning = [this] { return presets.isPresetWriteRunning(); };
    rigSession.getSelectedPresetName = [this] { return presets.getSelectedLibraryPresetName(); };
    startup.onContinueScan = [this] { showPluginsWindow (true); };
    chainPanelController.onScanRequested = [this] { showPluginsWindow (true); };
    chainPanelController.onViewsRefitted = [this] { updateSignalChainHeader(); };

    // Commands of MIDI controls run as keys do.
    midiCommands.isStartupDeferred = [this] { return startup.isStarting(); };
    midiCommands.performAction = [this] (int action) { return actions.perform (action); };
    engine.getMidiManager().onCommand = [this] (const MidiManager::CommandEvent& e) { midiCommands.handle (e); };
    actions.onControlSetSwitched = [this] (int set) { controlSetNotice.show (set, presetBar.getNameButton()); };

    auto& guitarView = chainPanel.getGuitarChainView();
    sceneCommands.isPresetManagerShowing = [this] { return isPresetManagerShowing(); };
    sceneCommands.areSceneLettersShown = [&guitarView] { return guitarView.getShowSceneLetters(); };
    sceneCommands.showSceneLetters = [&guitarView] (bool show) { guitarView.setShowSceneLetters (show); };

    presets.setMenuAnchor (presetBar.getNameButton());
    setlists.setMenuAnchor (presetBar.getNameButton());
}

void MainComponent::wireViews()
{
    // The header: the player's own mute and the gain knobs.
    header.onOutputMuteClicked = [this] (bool muted)
    {
        mutePolicy.playerSetMute (muted);
        outputMuteChanged();
        rigSession.queueSessionSave();
    };
    header.onInputGainChanged = [this] (double db) { rigSession.setInputGainDb (db); };
    header.onOutputGainChanged = [this] (double db) { rigSession.setOutputGainDb (db); };

    // The preset bar: the PRESET / SETLIST switch, the name and its buttons, the scenes.
    presetBar.onPresetToggle = [this] { if (setlists.isSetlistMode()) setlists.leaveSetlistMode(); };
    presetBar.onSetlistToggle = [this] { if (! setlists.isSetlistMode()) setlists.enterSetlistMode(); };
    presetBar.onPreviousSong = [this] { setlists.stepSetlistSong (-1); };
    presetBar.onNextSong = [this] { setlists.stepSetlistSong (+1); };
    presetBar.onExpandClicked = [this] (bool expanded) { setlists.setExpanded (expanded); };
    presetBar.onNameClicked = [this] (bool popup)
    {
        if (popup)
            presets.showPresetOptionsMenu();
        else if (setlists.isSetlistMode())
            setlists.showSetlistMenu();
        else
            presets.showPresetBrowserMenu (nullptr);
    };
    presetBar.onSave = [this] { presets.saveCurrentPreset(); };
    presetBar.onRevert = [this] { presets.revertPreset(); };
    presetBar.onBrowse = [this] (juce::Component& button) { presets.showPresetBrowserMenu (&button); };
    presetBar.onSceneClicked = [this] (int scene) { sceneCommands.switchScene (scene); };
    presetBar.onSceneMenu = [this] (int scene) { showSceneMenu (scene); };
    presetBar.onAddScene = [this] { sceneCommands.showAddSceneDialog(); };

    // The signal-chain panel: the tabs show a chain, the dots switch its path.
    chainPanel.onTabClicked = [this] (int tab) { showChainTab (tab); };
    chainPanel.onGuitarPathClicked = [this] (bool on) { rigSession.setGuitarPathOn (on); };
    chainPanel.onKeysPathClicked = [this] (bool on) { rigSession.setKeysPathOn (on); };
    chainPanel.onManagePlugins = [this] { showPluginsWindow (false); };
}

std::vector<juce::Component*> MainComponent::mouseWatchedComponents()
{
    auto watched = header.getMouseWatchedControls();
    const auto bar = presetBar.getMouseWatchedControls();
    watched.insert (watched.end(), bar.begin(), bar.end());
    watched.insert (watched.end(), { &metronomePanel, &recorderPanel, &jamView });
    return watched;
}

//==============================================================================
// What the collaborators report: the views follow.
void MainComponent::presetSelectionChanged()
{
    presetBar.showSetlistSwitch (setlists.isSetlistMode());
    updatePresetHeader();
}

void MainComponent::scenesChanged()
{
    refreshSceneBar();
    repaint();
}

void MainComponent::outputMuteChanged()
{
    engine.setOutputMuted (mutePolicy.isMuted());
    updateMuteButtons();
}

void MainComponent::rigValuesChanged()
{
    header.setGains (rigSession.getInputGainDb(), rigSession.getOutputGainDb());
    chainPanel.setKeysLevel (rigSession.getKeysLevelDb());
    updateSignalChainHeader();
}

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

//==============================================================================
void MainComponent::updatePresetHeader()
{
    PresetBarView::Header state;
    state.setlistMode = setlists.isSetlistMode();
    state.expanded = setlists.isExpanded();
    state.setlist = setlists.getCurrentSetlistPtr();
    state.song = setlists.getCurrentSetlistSong();
    state.currentSong = setlists.getCurrentSong();
    state.hasPreset = presets.getSelectedPreset() >= 0;
    state.presetName = presets.getSelectedPresetName();
    state.unlinkedPreset = setlists.getCurrentSongPresetName();
    presetBar.showHeader (state);
    updateUnsavedMarker();
}

void MainComponent::updateUnsavedMarker()
{
    // Nothing glows while a preset write runs; in setlist mode a preset
    // other than the song's also asks to be saved.
    const auto writing = presets.isPresetWriteRunning();
    presetBar.showUnsaved (! writing && (sceneEngine.rigModified || setlists.getCurrentSongPresetName().isNotEmpty()),
                           writing);
}

void MainComponent::refreshSceneBar()
{
    juce::StringArray tooltips;

    for (int i = 0; i < 4; ++i)
        tooltips.add (sceneCommands.getSceneButtonTooltip (i));

    presetBar.showScenes (sceneCommands.getLiveSceneNames(), sceneEngine.activeScene, tooltips);
    chainPanelController.updateRowStates();
}

void MainComponent::updateMuteButtons()
{
    header.setOutputMuted (engine.isOutputMuted());
}

void MainComponent::updateMeterVisibility()
{
    header.setMeterChannels (engine.getNumInputChannels(), engine.getNumOutputChannels());
}

void MainComponent::updateSignalChainHeader()
{
    header.setPlayIcon (chainPanel.getShownChain() == 1);
    chainPanel.showHeader (rigSession.isGuitarPathOn(), rigSession.isKeysPathOn(),
                           engine.getKeysChain().getNumSlots() > 0);
}

void MainComponent::applyKeysRigEnabled()
{
    chainPanel.setKeysRigEnabled (UiSettings::getKeysRigEnabled (engine.getKeysChain().getNumSlots() > 0));
}

void MainComponent::showChainTab (int tab)
{
    const auto changed = chainPanel.showChain (tab);
    updateSignalChainHeader();

    if (changed)
        updateWindowSize();
}

void MainComponent::showSceneMenu (int scene)
{
    if (juce::isPositiveAndBelow (scene, 4))
        sceneCommands.showSceneMenu (scene, presetBar.getSceneButton (scene));
}

bool MainComponent::isPresetManagerShowing() const
{
    return libraryManagerWindow != nullptr && libraryManagerWindow->isShowing();
}

//==============================================================================
void MainComponent::timerCallback()
{
    rigSession.tick();

    if (startup.isStarting())
        return;

    chainPanelController.detachCrashedEditors();
    presets.tick();

    if (presets.isPresetWriteRunning())
        return;

    updateMeterVisibility();
    sceneEngine.presetSelected = presets.getSelectedPreset() >= 0;

    if (sceneEngine.tick())
    {
        refreshSceneBar();
        chainPanelController.finishChainEditPause();
    }
}

void MainComponent::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == &engine.getDeviceManager())
    {
        auto* device = engine.getDeviceManager().getCurrentAudioDevice();
        header.setDeviceName (device != nullptr ? device->getName() : juce::String ("No audio device"));
        startup.checkAudioDeviceFallback();
        updateMeterVisibility();
    }
    else if (source == &updateChecker)
    {
        header.setUpdateAvailable (updateChecker.hasUpdate());
    }
}

//==============================================================================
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
        WindowManager::setAlwaysOnTop (*window, mainWindow != nullptr && mainWindow->isPinned());
        pluginsWindow = std::move (window);
    }

    pluginsWindow->setVisible (true);
    pluginsWindow->toFront (true);

    if (startScan)
        if (auto* panel = dynamic_cast<PluginListPanel*> (pluginsWindow->getContentComponent()))
            panel->scanForPlugins();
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
    header.setModeSwitchShown (! miniMode);
    updateWindowSize();
    repaint();

    if (auto* window = findParentComponentOfClass<MainWindow>())
        window->updateMiniViewButton();
}

void MainComponent::parentHierarchyChanged()
{
    updateWindowSize();
}

int MainComponent::getPresetBarHeight() const
{
    return presetBar.getIdealHeight (setlists.isSetlistMode() && setlists.isExpanded(), setlists.getNumCurrentSongs());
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
    // The panels stacked in the column. Each lays itself out again even when
    // its bounds stay: what it shows may have changed.
    auto place = [] (juce::Component& view, juce::Rectangle<int> bounds)
    {
        if (view.getBounds() == bounds)
            view.resized();
        else
            view.setBounds (bounds);
    };

    auto area = getLocalBounds().reduced (margin, 0);
    area.removeFromTop (margin);

    place (header, area.removeFromTop (headerHeight));
    area.removeFromTop (gap);
    place (presetBar, area.removeFromTop (getPresetBarHeight()));
    area.removeFromTop (gap);
    place (chainPanel, area.removeFromTop (chainPanelHeight));
}

void MainComponent::paint (juce::Graphics& g)
{
    g.fillAll (Palette::darkest);
}

void MainComponent::paintOverChildren (juce::Graphics& g)
{
    const auto bar = presetBar.getBounds();

    if (! startup.isStarting() || bar.isEmpty())
        return;

    // The preset bar is covered while the start-up runs.
    g.setColour (Palette::window);
    g.fillRoundedRectangle (bar.toFloat(), 10.0f);
    g.setColour (Palette::textSecondary);
    g.setFont (uiFont (13.0f));
    g.drawText (startup.getStatusText(), bar, juce::Justification::centred);
}
