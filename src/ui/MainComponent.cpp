/*
 * Joins the audio engine, the rig session, presets, setlists, scenes, Jam and Practice to the
 * views of the main window, largely through callbacks assigned in the constructor. A click on a
 * view asks a collaborator to act; the collaborators report back through methods such as
 * presetSelectionChanged, scenesChanged and rigValuesChanged, which read the state anew and hand
 * it to the views. A 30 Hz timer drives the polling, and all of it but the rig session's tick
 * waits while a deferred start-up runs. Content height and layout call each other, and the flag
 * sizingWindow ends that circle. The destructor saves takes and session in a set order while the
 * collaborators still exist.
 */
#include "ui/MainComponent.h"
#include "ui/JamViewWiring.h"
#include "ui/LibraryManagerWiring.h"
#include "jam/JamManagerAttachment.h"
#include "jam/RiffEditorComponent.h"
#include "app/Diagnostics.h"
#include "app/ProfileStore.h"
#include "app/UiSettings.h"
#include "controls/ExternalLink.h"
#include "controls/KeyHints.h"
#include "platform/Launcher.h"
#include "platform/WindowManager.h"
#include "practice/PracticeComponent.h"
#include "settings/UpdateLink.h"
#include "settings/UserGuide.h"
#include "settings/WelcomeComponent.h"
#include "ui/ProfileReload.h"
#include "ui/SettingsWiring.h"
#include "ui/UpdatePrompt.h"
#include "ui/ViewModeWiring.h"
#include "ui/MainWindow.h"
#include "look/Palette.h"
#include "ui/ReportContext.h"
#include "ui/StrumhallLookAndFeel.h"

//==============================================================================
MainComponent::MainComponent (AudioEngine& audioEngine, PluginManager& plugins, bool deferred)
    : engine (audioEngine),
      pluginManager (plugins),
      sceneEngine (audioEngine.getGuitarChain()),
      updateChecker ({}, ServiceAddresses::getVersionText()),
      mutePolicy (deferred),
      presetLibrary (ProfileStore::getActiveProfileFolder()),
      startup (context, mutePolicy, rigSession, presets, deferred),
      chainPanel (audioEngine.getGuitarChain(), audioEngine.getKeysChain(), plugins, *this),
      chainPanelController (context, rigSession, presets, sceneCommands, chainPanel.getGuitarChainView(),
                            chainPanel.getKeysChainView())
{
    // The callbacks are assigned before the listeners are added, the session is restored and the
    // timer starts, so that whatever those set off finds its handlers in place. wireViews also
    // creates jamSessions.
    wireCollaborators();
    wireViews();
    ViewModeWiring::wireViewModes (*this);
    ViewModeWiring::wireDetachedWindows (*this);
    wireMenusAndDuties();

    // Device changes, updates and the preset library's changes; opaque, takes the keyboard.
    engine.getDeviceManager().addChangeListener (this);
    // Each listener added here is taken off again in the destructor; a new one needs its
    // counterpart there, or its source may call a destroyed component.
    updateChecker.addChangeListener (this);
    presetLibrary.addListener (this);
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
    // Called outright although applyKeysRigEnabled can do the same: that one refreshes the header
    // only when the keys rig's visibility changes, and the restored paths have to show in either
    // case.
    updateSignalChainHeader();
    updateMuteButtons();
    updatePresetHeader();

    // Mouse listeners for the right-click menus.
    for (auto* c : mouseWatchedComponents())
        c->addMouseListener (this, c == &metronomePanel || c == &recorderPanel || c == &jamView);

    // One tick about every 33 ms. Started after the restore above, so without a deferred start the
    // first tick already finds the restored rig.
    timer.startTimerHz (30);

    // Panel states.
    UiSettings::applyMetronomeSettings (engine.getMetronome(), engine.getTransport());
    metronomePanel.setExpanded (UiSettings::getMetronomeExpanded());
    metronomePanel.refresh();
    tunerPanel.setMute (UiSettings::getTunerMute());
    tunerPanel.setExpanded (UiSettings::getTunerExpanded());
    recorderPanel.setExpanded (UiSettings::getRecorderExpanded());

    // The mode, the mini view and the tool panels as the last run left
    // them, then the window size, and the start-up gate.
    {
        // The flag holds to the end of this block, where its former value returns. The
        // updateWindowSize after the block then sizes the window once for the mode and all the
        // tool panels together.
        const juce::ScopedValueSetter<bool> batch (batchingPanelChanges, true);
        header.setMode (viewModes.getMode());
        header.setModeSwitchShown (! viewModes.isMiniMode());

        // The Jam window waits for the main window to show.
        if (viewModes.isJamViewVisible())
            jamHost.setJamViewVisible (true, false);

        for (int tool = 0; tool < MainViewModes::numTools; ++tool)
            ViewModeWiring::toolPanelChanged (*this, tool);
    }

    // No window holds this component yet, so this sets only the component's own size.
    // parentHierarchyChanged repeats the call once there is a window to resize.
    updateWindowSize();
    updateStatusBanner (true);

    // startupEnded enables the view again. mouseDown, timerCallback and paintOverChildren ask
    // isStarting for themselves and do not rely on this.
    if (startup.isStarting())
        setEnabled (false);
}

// The order counts. Takes are saved first, then a running preset write is waited for, then the
// sources of further calls are cut off, and the session is saved last. That last step needs the
// outcome of the wait, which is why writerAbandoned is carried down to shutDown.
MainComponent::~MainComponent()
{
    // Taken off first, so a library change made while the saves below run no longer reaches
    // presetLibraryChanged and through it the jam sessions.
    presetLibrary.removeListener (this);

    // Results that arrive from now on, a write ending in the wait below among them, complete nothing.
    dialogs.close();

    // The jam's last take: saved, or kept in a rescue copy.
    if (jamSessions != nullptr)
        jamSessions->saveAtQuit();

    // The recorder's take in progress: stopped and saved as its own file.
    recorderPanel.saveAtQuit();

    // An open menu's rows refer to the library and the chains.
    juce::PopupMenu::dismissAllActiveMenus();

    // A running preset write: waited for, but not for ever.
    const auto writerAbandoned = presets.finishWriteBeforeClosing();

    // The engine and its MIDI outlive this.
    engine.getMidiManager().onCommand = nullptr;
    // The MIDI callback above and this registration both lead back to this object. Left in place
    // on the engine, they would be called after it is gone.
    updateChecker.removeChangeListener (this);
    engine.getDeviceManager().removeChangeListener (this);

    // The session restore has not crashed.
    startup.endRestoreMarker();

    for (auto* c : mouseWatchedComponents())
        c->removeMouseListener (this);

    // Stopped before the rig session shuts down, because timerCallback begins with
    // rigSession.tick() and no tick should reach a session that has ended.
    timer.stopTimer();

    // The last session save; the writer thread drains its queue before it ends.
    rigSession.shutDown (writerAbandoned);
}

// Gives the collaborators without a view of their own the functions they call back into. These ask
// for the state at the moment of the call instead of keeping a copy. The lambdas capture this,
// which suits members that end with it; the engine's MIDI manager lives longer, so the destructor
// clears its onCommand.
void MainComponent::wireCollaborators()
{
    rigSession.isPresetWriteRunning = [this] { return presets.isPresetWriteRunning(); };
    rigSession.getSelectedPresetName = [this] { return presets.getSelectedLibraryPresetName(); };
    startup.onContinueScan = [this] { showPluginsWindow (true); };
    startup.getOtherUnreadableFiles = [this]
    {
        // Built anew on each call from the two read errors. With the practice library unreadable
        // and the journal read, the list holds one file; with both read it is empty.
        juce::Array<juce::File> files;

        if (practiceLibrary.readError.isNotEmpty())
            files.add (practiceLibrary.file);

        if (journal.readError.isNotEmpty())
            files.add (journal.getFile());

        return files;
    };
    startup.onTellUsWhatHappened = [this] (const juce::File&) { windows.showFeedback (UtilityWindows::crashFeedback); };
    windows.setupDetails = [this] { return buildSetupDetails(); };
    windows.controlServices = { &engine.getMidiManager(), &presetLibrary, &engine.getGuitarChain(), &engine.getKeysChain() };
    windows.onMidiRoutingChanged = [this]
    {
        // Two separate effects: the rig counts as changed against its preset, and the session is
        // queued for saving so that the new routing is part of it.
        markRigModified();
        rigSession.queueSessionSave();
    };
    chainPanelController.onScanRequested = [this] { showPluginsWindow (true); };
    chainPanelController.onViewsRefitted = [this] { updateSignalChainHeader(); };

    // Commands of MIDI controls run as keys do.
    midiCommands.isStartupDeferred = [this] { return startup.isStarting(); };
    midiCommands.performAction = [this] (int action) { return actions.perform (action); };
    engine.getMidiManager().onCommand = [this] (const MidiManager::CommandEvent& e) { midiCommands.handle (e); };
    actions.recorder.playPause = [this] { recorderPanel.playPause(); };
    actions.recorder.stop = [this] { recorderPanel.stop(); };
    actions.recorder.toggleLoop = [this] { recorderPanel.toggleLoop(); };
    actions.recorder.record = [this] { recorderPanel.record(); };
    actions.recorder.undo = [this] { return recorderPanel.undo(); };
    actions.recorder.saveTake = [this] { return recorderPanel.saveTake(); };
    actions.onControlSetSwitched = [this] (int set) { controlSetNotice.show (set, presetBar.getNameButton()); };
    actions.onToggleSettings = [this] { windows.toggleSettingsWindow(); };
    // The answer may come after this component has begun to close. The captured openness is
    // therefore asked before anything of this object is used, since the destructor closes dialogs
    // early on. The same pattern guards the update prompt and the download page. The text loses
    // its closing full stop because it serves as a title here.
    actions.onUserGuideFailed = [this, open = dialogs.openness()] (const juce::String& instead)
    {
        if (open())
            dialogs.warn (juce::String (UserGuide::notOpenedText).trimCharactersAtEnd ("."), instead);
    };
    actions.onMetronomeChanged = [this] { updateMetronomeButton(); };

    // The keys rig's MIDI input belongs to the rig: a new choice modifies it.
    keysMidi.isKeysTabShown = [this] { return chainPanel.isKeysRigEnabled() && chainPanel.getShownChain() == 1; };
    keysMidi.onChoiceChanged = [this]
    {
        sceneEngine.markRigUnsaved();
        rigSession.queueSessionSave();
    };

    // Changed keys and the key-hints switch show on every screen.
    keyHintRefresh.onChanged = [this]
    {
        // The Jam and Practice views can sit in windows of their own, where a repaint of this
        // component does not reach them, so each is asked separately. A Practice view that does
        // not exist yet is not created just for this.
        repaint();
        jamView.repaint();

        if (auto* practice = practiceHost.getPracticeComponent())
            practice->repaint();
    };
    keyHintRefresh.onKeysChanged = [this] { header.refreshKeyTooltips(); };

    // The lambdas below capture the view this reference stands for, not the local name, so they
    // stay valid after this function returns for as long as the chain panel keeps that view.
    auto& guitarView = chainPanel.getGuitarChainView();
    sceneCommands.isPresetManagerShowing = [this] { return isPresetManagerShowing(); };
    sceneCommands.areSceneLettersShown = [&guitarView] { return guitarView.getShowSceneLetters(); };
    sceneCommands.showSceneLetters = [&guitarView] (bool show) { guitarView.setShowSceneLetters (show); };

    presets.setMenuAnchor (presetBar.getNameButton());
    setlists.setMenuAnchor (presetBar.getNameButton());
}

// Connects the controls of the views to what they act on. Most handlers only pass a request on;
// the views are brought up to date by the reports further down, not by the handler that was
// clicked.
void MainComponent::wireViews()
{
    // Assigned before JamViewWiring::wire receives the Jam view and its library, so a library
    // attached in the course of that wiring already gets its Jam Manager, which is then looked up
    // for linkJamManager.
    jamView.onLibraryAttached = [this] (RiffManager& library)
    {
        auto& manager = JamManagerAttachment::attach (jamView, library, engine.getRiffRecorder());

        // Its beat choosers rename and delete My Beats beats as the parts' do.
        for (int part = 0; part < 2; ++part)
            jamFiles.shareMyBeats (manager.getControls().patternBox (part));

        jamFiles.libraryAttached (library);
    };
    JamViewWiring::wire ({ jamView, jamHost, actions, metronomePanel, sceneCommands, sceneEngine, presets, presetLibrary,
                           jamLibrary, [this] { updateMetronomeButton(); }, [this] { showJamManager(); } });
    // Created only here, while the reports from presets and scenes can in principle come earlier.
    // That is why presetSelectionChanged, presetLibraryChanged and scenesChanged test the pointer
    // first.
    jamSessions = std::make_unique<JamSessions> (jamView, jamLibrary, engine.getRiffRecorder(), engine.getTransport(),
                                                 engine.getMetronome());

    // The Jam Manager and the sessions list keep one take.
    if (auto* manager = JamManagerAttachment::find (jamView))
        jamSessions->linkJamManager (*manager);

    // A jam's mix sent to Practice becomes a song there.
    jamView.sendToPractice = [this] (const juce::File& file, const juce::String& title, const juce::String& preset)
    {
        // Creates the Practice view if there is none yet. An empty result from addSongFromJam goes
        // back to the Jam view as false.
        return practiceHost.ensurePracticeComponent().addSongFromJam (file, title, preset).isNotEmpty();
    };

    ViewModeWiring::wireToolPanels (*this);

    // The header: the player's own mute and the gain knobs.
    header.onOutputMuteClicked = [this] (bool muted) { actions.setOutputMuted (muted); };
    // The gain knobs write to the rig session, not to the engine. rigValuesChanged brings the
    // values the session holds back to the knobs, so a restored rig and a turned knob show through
    // the same path.
    header.onInputGainChanged = [this] (double db) { rigSession.setInputGainDb (db); };
    header.onStatusBannerClicked = [this] { windows.showAudioSettings(); };
    header.onSettingsClicked = [this] { windows.toggleSettingsWindow(); };
    header.onPinClicked = [this] (bool pinned) { setPinned (pinned); };
    header.onLogoMenu = [this]
    {
        // The setting is stored from the header's state after the switch: a spectrum that was
        // shown becomes hidden, and false is saved.
        header.setShowSpectrum (! header.isSpectrumShown());
        UiSettings::setHeaderAnalyzer (header.isSpectrumShown());
    };
    // The positions are screen coordinates because the window moves under the mouse during the
    // drag; a position relative to the header would shift with it. The window is looked up for
    // each call, and without one the drag does nothing.
    header.onDragStarted = [this] (juce::Point<int> screen)
    {
        if (auto* window = findParentComponentOfClass<MainWindow>())
            window->beginHeaderDrag (screen);
    };
    header.onDragged = [this] (juce::Point<int> screen)
    {
        if (auto* window = findParentComponentOfClass<MainWindow>())
            window->dragHeaderTo (screen);
    };
    header.onDragEnded = [this]
    {
        if (auto* window = findParentComponentOfClass<MainWindow>())
            window->endHeaderDrag();
    };
    header.onOutputGainChanged = [this] (double db) { rigSession.setOutputGainDb (db); };
    header.onUpdateClicked = [this] { showUpdatePrompt(); };

    // What the main window hands the Practice view: PRACTICE's transport keys
    // and the setlist songs chosen while it shows.
    actions.practiceTransport = [this] (int action)
    {
        // Without a Practice view the answer is false, so the caller can tell that nothing took
        // the key. The view is not created for a transport key.
        auto* view = practiceHost.getPracticeComponent();

        if (view == nullptr)
            return false;

        // Whatever is neither play nor stop toggles the loop, so the caller has to pass transport
        // actions alone. A further action needs a branch of its own here.
        if (action == ShortcutManager::play)
            view->togglePlayPause();
        else if (action == ShortcutManager::stop)
            view->stopPlayback();
        else
            view->toggleLoop();

        return true;
    };
    setlists.onSongChosen = [this] (const juce::String& setlistName, const SetlistManager::Song& song)
    {
        // In the other modes the choice leaves Practice alone. In PRACTICE the view is created if
        // need be, since the song has to open somewhere.
        if (viewModes.getMode() == MainViewModes::practice)
            practiceHost.ensurePracticeComponent().openSetlistSong (setlistName, song);
    };

    // The preset bar: the PRESET / SETLIST switch, the name and its buttons, the scenes.
    presetBar.onPresetToggle = [this] { if (setlists.isSetlistMode()) setlists.leaveSetlistMode(); };
    // Both halves of the switch test the mode first, so a click on the side that is already active
    // does not enter or leave setlist mode a second time.
    presetBar.onSetlistToggle = [this] { if (! setlists.isSetlistMode()) setlists.enterSetlistMode(); };
    presetBar.onPreviousSong = [this] { setlists.stepSetlistSong (-1); };
    presetBar.onNextSong = [this] { setlists.stepSetlistSong (+1); };
    presetBar.onExpandClicked = [this] (bool expanded) { setlists.setExpanded (expanded); };
    presetBar.onNameClicked = [this] (bool popup)
    {
        // The popup request comes first and gives the preset's options even in setlist mode; a
        // plain click opens the setlist menu or the preset browser, depending on the mode.
        if (popup)
            presets.showPresetOptionsMenu();
        else if (setlists.isSetlistMode())
            setlists.showSetlistMenu();
        else
            presets.showPresetBrowserMenu (nullptr);
    };
    presetBar.onSave = [this] { presets.saveCurrentPreset(); };
    presetBar.onRevert = [this] { presets.revertPreset(); };
    presetBar.onBrowse = [this] (juce::Component&) { showLibraryManager (setlists.isSetlistMode()); };
    presetBar.onSceneClicked = [this] (int scene) { sceneCommands.switchScene (scene); };
    // Passed through dialogs.post instead of being opened inside the mouse callback of the button.
    // The index travels by value and showSceneMenu checks its range when the call arrives.
    presetBar.onSceneMenu = [this] (int scene) { dialogs.post ([this, scene] { showSceneMenu (scene); }); };
    presetBar.onAddScene = [this] { sceneCommands.showAddSceneDialog(); };

    // The signal-chain panel: the tabs show a chain, the dots switch its path.
    chainPanel.onTabClicked = [this] (int tab) { showChainTab (tab); };
    chainPanel.onGuitarPathClicked = [this] (bool on) { rigSession.setGuitarPathOn (on); };
    chainPanel.onKeysPathClicked = [this] (bool on) { rigSession.setKeysPathOn (on); };
    chainPanel.onManagePlugins = [this] { showPluginsWindow (false); };
    chainPanel.onKeysLevelChanged = [this] (double db) { rigSession.setKeysLevelDb (db); };

    // The secondary windows copy the main window's pin when they are made.
    windows.isMainWindowPinned = [this]
    {
        // While the component sits in no main window the answer is false, so a secondary window
        // made then starts unpinned.
        auto* window = findParentComponentOfClass<MainWindow>();
        return window != nullptr && window->isPinned();
    };
    windows.onWelcomeCompleted = [] { markWelcomeCompleted(); };
    windows.onWelcomeFinished = [this]
    {
        // The welcome ends in the full view in PLAY, whatever mode or mini view was stored before,
        // and the chain views are then reset to match the chains.
        viewModes.setMiniMode (false);
        viewModes.setMode (MainViewModes::play);
        chainPanelController.resetChainViews();
    };
    // The louder of the first two input channels, so a guitar plugged into either one moves the
    // meter: levels of 0.1 and 0.6 give 0.6.
    windows.inputLevel = [this] { return juce::jmax (engine.getInputLevel (0), engine.getInputLevel (1)); };
    windows.isKeysRigEnabled = [this] { return chainPanel.isKeysRigEnabled(); };
    windows.prepareSettings = [this] (SettingsComponent& panel) { SettingsWiring::install (panel, *this); };
    LibraryManagerWiring::wire ({ windows, presetLibrary, setlistManager, presets, setlists, sceneCommands,
                                  [this] { updatePresetHeader(); }, [this] { updateWindowSize(); } });
}

juce::StringArray MainComponent::getUnreadableFileNames() const
{
    return startup.getUnreadableFileNames();
}

void MainComponent::reloadAfterProfileChange()
{
    ProfileReload::run (*this);
}

// The constructor adds this component as a mouse listener to the list and the destructor removes
// it from the same list, so both calls have to yield the same controls. The three panels at the
// end are also watched for the controls nested inside them; the header's and the preset bar's
// entries are watched by themselves. A panel added here that needs its nested controls watched
// must be named in the constructor's loop too.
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

    // The Jam Manager's linked-preset choices list the library's presets.
    if (jamSessions != nullptr)
        jamSessions->refreshPresetChoices();
}

void MainComponent::presetLibraryChanged()
{
    // Both lists of the jam are refreshed because a library change can touch the presets' names as
    // well as their scenes. The preset bar is not updated here; it follows presetSelectionChanged.
    if (jamSessions != nullptr)
    {
        jamSessions->refreshPresetChoices();
        jamSessions->refreshSceneChoices();
    }
}

void MainComponent::scenesChanged()
{
    refreshSceneBar();

    if (jamSessions != nullptr)
        jamSessions->refreshSceneChoices();

    repaint();
}

void MainComponent::outputMuteChanged()
{
    // The policy decides, the engine is told, and only then is the button updated:
    // updateMuteButtons reads the engine's state, so in the reverse order it would show the old
    // one.
    engine.setOutputMuted (mutePolicy.isMuted());
    updateMuteButtons();
}

void MainComponent::rigValuesChanged()
{
    header.setGains (rigSession.getInputGainDb(), rigSession.getOutputGainDb());
    chainPanel.setKeysLevel (rigSession.getKeysLevelDb());
    tunerPanel.refreshCalibration();
    updateSignalChainHeader();
}

// Repeats for a deferred start what the constructor did before there was a restored rig: the scene
// bar, the keys rig, the headers and the window size. The final repaint also removes the cover
// that paintOverChildren draws over the preset bar while the start-up runs.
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
    // The bar receives one complete snapshot instead of asking the collaborators itself, so a
    // field added to Header has to be filled here. The unsaved marker follows last, on a bar that
    // already shows the right preset.
    PresetBarView::Header state;
    state.setlistMode = setlists.isSetlistMode();
    state.expanded = setlists.isExpanded();
    state.setlist = setlists.getCurrentSetlistPtr();
    state.song = setlists.getCurrentSetlistSong();
    state.currentSong = setlists.getCurrentSong();
    // The selection is an index: 0 is the first preset and a negative value means that none is
    // selected.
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
    // An unchanged rig still glows when the song's preset name is not empty. With a write running
    // the first argument is false and the second true, whatever the rig's state.
    presetBar.showUnsaved (! writing && (sceneEngine.rigModified || setlists.getCurrentSongPresetName().isNotEmpty()),
                           writing);
}

void MainComponent::refreshSceneBar()
{
    juce::StringArray tooltips;

    // One tooltip for each of the four scene buttons, in button order, so index i belongs to the
    // button of scene i.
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
    // Called on a device change and again by the full timer ticks, so the meters also follow a
    // channel count that changes without such a notice.
    header.setMeterChannels (engine.getNumInputChannels(), engine.getNumOutputChannels());
}

void MainComponent::updateSignalChainHeader()
{
    // Chain 1 is the keys chain and 0 the guitar's. The icon follows the tab shown, while the path
    // switches below are passed on regardless of the tab.
    header.setPlayIcon (chainPanel.getShownChain() == 1);
    chainPanel.showHeader (rigSession.isGuitarPathOn(), rigSession.isKeysPathOn(),
                           engine.getKeysChain().getNumSlots() > 0);
    // The keys rig listens, or not, as the paths and the keys chain now are.
    keysMidi.apply();
}

void MainComponent::applyKeysRigEnabled()
{
    // Until the player chooses, the keys rig follows whether the rig has keys.
    const auto shown = UiSettings::getKeysRigEnabled (engine.getKeysChain().getNumSlots() > 0);
    // Compared before the panel is told; afterwards the two values would be equal and the header
    // and window would not follow. keysMidi.apply() runs even without a change, since the keys
    // chain itself may be a different one.
    const auto changed = shown != chainPanel.isKeysRigEnabled();
    chainPanel.setKeysRigEnabled (shown);
    rigSession.setKeysRigShown (shown);
    keysMidi.apply();

    if (changed)
    {
        updateSignalChainHeader();
        updateWindowSize();
    }
}

void MainComponent::chainsChanged()
{
    // The views are reset first because applyKeysRigEnabled may resize the window, and the content
    // height it then measures includes the chain panel's ideal height.
    chainPanelController.resetChainViews();
    applyKeysRigEnabled();
    windows.rebuildMidiDevices();
}

void MainComponent::showStartupPrompts()
{
    startup.showStartupNotices();

    if (shouldShowWelcome())
        windows.showWelcome();
}

void MainComponent::showChainTab (int tab)
{
    // The header is refreshed even when the tab was already showing. The window is resized only
    // for a real change, as the two chains can need different heights.
    const auto changed = chainPanel.showChain (tab);
    updateSignalChainHeader();

    if (changed)
        updateWindowSize();
}

void MainComponent::showSceneMenu (int scene)
{
    // Scenes 0 to 3 open a menu; -1 or 4 does nothing, so getSceneButton is not asked for a button
    // beyond the four.
    if (juce::isPositiveAndBelow (scene, 4))
        sceneCommands.showSceneMenu (scene, presetBar.getSceneButton (scene));
}

bool MainComponent::isPresetManagerShowing() const
{
    return windows.isShowing (UtilityWindows::libraryManager);
}

//==============================================================================
void MainComponent::timerCallback()
{
    // Runs during the start-up too. Everything after the test below needs a rig that is fully
    // restored.
    rigSession.tick();

    if (startup.isStarting())
        return;

    chainPanelController.detachCrashedEditors();
    detachedWindows.tick();
    timerDuties.tickDevices();
    keyHintRefresh.tick();
    header.setMeterLevels (engine.getInputLevel (0), engine.getInputLevel (1), engine.getOutputLevel (0),
                           engine.getOutputLevel (1));

    // During a preset write the meters, device checks and key hints above go on, while the
    // reports, the presets' tick and the scene engine pause. The rig is thus not examined for
    // changes while its preset is still being written.
    if (presets.isPresetWriteRunning())
        return;

    timerDuties.tickReports();
    presets.tick (isPresetManagerShowing());

    updateMeterVisibility();
    updateStatusBanner (false);
    // Handed over just before the tick, so the scene engine works with the current selection and
    // not the one from an earlier pass.
    sceneEngine.presetSelected = presets.getSelectedPreset() >= 0;

    // Only a tick that returns true refreshes the scene bar and ends the chain edit pause; the
    // others cost no redraw.
    if (sceneEngine.tick())
    {
        refreshSceneBar();
        chainPanelController.finishChainEditPause();
    }
}

// Two broadcasters share this callback, so the source tells them apart. JUCE may merge several
// change messages into one call, which is why each branch reads the present state and does not
// count on one call per change.
void MainComponent::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == &engine.getDeviceManager())
    {
        // The fallback check comes before the banner, so that the banner is redrawn with its
        // outcome already known.
        startup.checkAudioDeviceFallback();
        updateMeterVisibility();
        updateStatusBanner (true);
    }
    else if (source == &updateChecker)
    {
        const auto& update = updateChecker.getPendingUpdate();
        header.setUpdateAvailable (update.has_value() ? update->version : juce::String());
    }
}

void MainComponent::showUpdatePrompt()
{
    // A copy, not a reference: the dialog's callback captures it and acts on the version the
    // player was shown, even if the checker finds another one in the meantime.
    const auto update = updateChecker.getPendingUpdate();

    if (! update.has_value())
        return;

    UpdatePrompt::show (this, *update, updateChecker.getCurrentVersion(), [this, update, open = dialogs.openness()] (int result)
    {
        if (! open())
            return;

        // Any result other than the two named ones, closing the dialog included if it yields one,
        // counts as a reminder at the next start.
        if (result == UpdatePrompt::download)
            openUpdatePage (update->url);
        else if (result == UpdatePrompt::skipVersion)
            updateChecker.skipVersion (update->version);
        else
            updateChecker.remindAtNextStart();
    });
}

void MainComponent::openUpdatePage (const juce::String& address)
{
    if (address.isEmpty())
        return;

    Launcher::whenSettled ([address] (auto done) { return UpdateLink::open (address, done); },
                           [this, address, open = dialogs.openness()] (const juce::String& error)
                           {
                               // An empty error means the page was opened.
                               if (error.isEmpty())
                                   return;

                               // Logged before openness is asked, so a failure that arrives while
                               // the component closes still leaves a trace; only the warning needs
                               // the dialogs.
                               Diagnostics::log ("Update page not opened: " + error);

                               // A page refused for its address is never offered by hand either.
                               if (open() && UpdateLink::isAcceptable (address))
                                   dialogs.warn ("Could not open the download page",
                                                 "Open this page in your browser: " + address);
                           });
}

//==============================================================================
void MainComponent::handleExternalLink (const juce::String& text)
{
    // Checked whole first: a text that is not a valid link or practice file
    // changes no mode and opens nothing.
    const auto link = ExternalLink::check (text);

    if (link.kind == ExternalLink::Kind::refused)
    {
        // The log line says whether a practice loop or some other link was turned away, together
        // with the reason the check gave.
        Diagnostics::log ((link.practice ? "Web loop not imported: " : "Link ignored: ") + link.error);
        return;
    }

    if (link.kind == ExternalLink::Kind::beat)
    {
        BeatProject beat;

        // The beat is read completely before the mode changes, so a link whose beat cannot be read
        // leaves the screen as it was.
        if (! readBeatImportLink (link.text, beat))
            return;

        viewModes.setMode (MainViewModes::jam);
        jamHost.showJamWindow (true);
        jamFiles.saveBeatToMyBeats (beat);
        return;
    }

    // The Practice window with its song editor, whose import dialog lets the
    // player choose the song and whether a matching saved section is updated;
    // the view files the loop in its own library and shows what went wrong.
    viewModes.setMode (MainViewModes::practice);
    practiceHost.showPracticeWindow (true);
    auto& view = practiceHost.ensurePracticeComponent();

    // Refused links and beats have returned above, so what remains is either a practice file,
    // whose text is a path, or a loop carried in the link itself.
    if (link.kind == ExternalLink::Kind::practiceFile)
        view.importWebLoopFile (juce::File (link.text));
    else
        view.importWebLoopLink (link.text);
}

//==============================================================================
// Drops where no control of the main window takes them: the Practice view's while PRACTICE shows.
bool MainComponent::isInterestedInFileDrag (const juce::StringArray& f)
{
    // With no drop target the answer is false and the drag is not accepted. The later callbacks
    // look the target up again, because it can disappear between entering and dropping, for
    // instance when the mode changes.
    auto* view = practiceHost.getDropTarget();
    return view != nullptr && view->isInterestedInFileDrag (f);
}

bool MainComponent::isInterestedInTextDrag (const juce::String& t)
{
    auto* view = practiceHost.getDropTarget();
    return view != nullptr && view->isInterestedInTextDrag (t);
}

void MainComponent::fileDragEnter (const juce::StringArray& f, int x, int y) { if (auto* v = practiceHost.getDropTarget()) v->fileDragEnter (f, x, y); }
void MainComponent::fileDragExit (const juce::StringArray& f)               { if (auto* v = practiceHost.getDropTarget()) v->fileDragExit (f); }
void MainComponent::filesDropped (const juce::StringArray& f, int x, int y)  { if (auto* v = practiceHost.getDropTarget()) v->filesDropped (f, x, y); }
void MainComponent::textDragEnter (const juce::String& t, int x, int y)      { if (auto* v = practiceHost.getDropTarget()) v->textDragEnter (t, x, y); }
void MainComponent::textDragExit (const juce::String& t)                     { if (auto* v = practiceHost.getDropTarget()) v->textDragExit (t); }
void MainComponent::textDropped (const juce::String& t, int x, int y)        { if (auto* v = practiceHost.getDropTarget()) v->textDropped (t, x, y); }

void MainComponent::showJamWindowAtStartup()
{
    jamHost.showJamWindowAtStartup (viewModes.isJamViewVisible());

    if (jamSessions != nullptr && viewModes.getMode() == MainViewModes::jam)
        jamSessions->enterJam (presets.getSelectedLibraryPresetName());
}

void MainComponent::showPresetManagerScenes()
{
    // The cast yields null when the window holds no content or content of another type; the window
    // then stays open and no field takes the focus.
    if (auto* manager = dynamic_cast<LibraryManagerComponent*> (windows.showLibraryManager (false).getContentComponent()))
        manager->getPresetEditor().focusSceneNameField();
}

void MainComponent::libraryManagerRequested (bool setlistPage, bool focusSceneNames)
{
    // The scene-name request takes precedence: it opens the preset page, and setlistPage is then
    // not looked at.
    if (focusSceneNames)
        showPresetManagerScenes();
    else
        showLibraryManager (setlistPage);
}

//==============================================================================
void MainComponent::wireMenusAndDuties()
{
    // Right-clicks: the mode buttons' menu and the learn menu; the logo, the
    // preset name and the scene buttons open menus of their own.
    contextMenus.setModeButtons (header.getModeButton (0), header.getModeButton (1), header.getModeButton (2));
    contextMenus.setOwnMenuControls ({ &header.getLogo(), &presetBar.getNameButton(), &presetBar.getSceneButton (0),
                                       &presetBar.getSceneButton (1), &presetBar.getSceneButton (2),
                                       &presetBar.getSceneButton (3) });

    // Every learn item of the main view's menus.
    auto learnKey = [this] (int action) { windows.learnKeyForAction (action); };
    // One lambda of each kind is copied to the context menus, the scene commands and the presets,
    // so a learn item leads to the same place from whichever menu it is chosen.
    auto learnMidi = [this] (int action) { windows.showControlsPage (action); };
    contextMenus.learnKey = sceneCommands.learnKey = presets.learnKey = learnKey;
    contextMenus.learnMidi = sceneCommands.learnMidi = presets.learnMidi = learnMidi;
    presets.renameInPracticeSongs = [this] (const juce::String& oldName, const juce::String& newName)
    {
        // The view shows the songs it changes; without one the library changes alone.
        if (auto* view = practiceHost.getPracticeComponent())
        {
            view->renameLinkedPreset (oldName, newName);
            return;
        }

        // The count decides whether the file is written at all: with 0 songs renamed save() is not
        // called, with 2 it is, and a failed save is logged with the library's own error.
        if (practiceLibrary.renamePreset (oldName, newName) > 0 && ! practiceLibrary.save())
            Diagnostics::log ("Could not update the practice songs linked to " + oldName.quoted() + ": "
                              + practiceLibrary.saveError);
    };

    contextMenus.showLibraryManager = [this] (bool setlistPage) { windows.showLibraryManager (setlistPage); };
    contextMenus.showPracticeManager = [this] { practiceHost.showPracticeWindow (true); };
    contextMenus.showJamManager = [this] { showJamManager(); };

    // The counted duties of the timer.
    controllerWatch.onSetUp = [this] (const juce::String& id, const juce::String& name)
    {
        windows.showControllerSetup (id, name);
    };
    controllerWatch.isPromptBlocked = [this]
    {
        // A controller plugged in while its set-up or the welcome is on screen does not bring up
        // another prompt over it.
        return windows.isShowing (UtilityWindows::controllerSetup) || windows.isShowing (UtilityWindows::welcome);
    };
    // These run from timerDuties' own ticks, which timerCallback calls after its start-up test;
    // none of them is reached from there while the start-up runs.
    timerDuties.checkControllers = [this] { controllerWatch.check(); };
    timerDuties.forceStatusBanner = [this] { updateStatusBanner (true); };
    timerDuties.checkReconnect = [this] { reconnect.check (mutePolicy.isOnFallbackDevice()); };
    timerDuties.refreshKeysMidiButton = [this] { keysMidi.refreshButton(); };
    timerDuties.updateReportContext = [this] { updateWatchdogContext(); };
}

void MainComponent::showJamManager()
{
    // The mode is set only when it differs, so opening the manager from within JAM does not run a
    // mode change again.
    if (viewModes.getMode() != MainViewModes::jam)
        viewModes.setMode (MainViewModes::jam);

    if (auto* manager = JamManagerAttachment::find (jamView))
    {
        // Reloaded before it is shown, so it appears with the library's current content. Without
        // an attached manager the call ends in JAM and shows nothing more.
        manager->reloadFromLibrary();
        jamView.setJamManagerVisible (true);
    }
}

// Receives this component's own clicks and, as a mouse listener, those of the watched controls.
// eventComponent tells them apart: a right-click on any of them goes to the context menus, while a
// left press starts a window drag only on the bare background.
void MainComponent::mouseDown (const juce::MouseEvent& e)
{
    if (startup.isStarting() || e.eventComponent == nullptr)
        return;

    if (e.mods.isPopupMenu())
    {
        contextMenus.handleRightClick (*e.eventComponent);
        return;
    }

    // The background between the panels moves the window as the header does.
    if (e.eventComponent == this && e.mods.isLeftButtonDown())
        if (auto* window = findParentComponentOfClass<MainWindow>())
        {
            // Set only when a window was found, so mouseDrag and mouseUp continue a drag that has
            // really begun.
            draggingWindow = true;
            window->beginHeaderDrag (e.getScreenPosition());
        }
}

void MainComponent::mouseDrag (const juce::MouseEvent& e)
{
    // Drags inside watched controls arrive here as well, for example on a knob of the recorder
    // panel; the comparison keeps them from moving the window.
    if (draggingWindow && e.eventComponent == this)
        if (auto* window = findParentComponentOfClass<MainWindow>())
            window->dragHeaderTo (e.getScreenPosition());
}

void MainComponent::mouseUp (const juce::MouseEvent& e)
{
    // The component is compared first, so a release on a watched control leaves the flag alone.
    // The exchange clears it and reports its old value in one step, which pairs one end with each
    // begin.
    if (e.eventComponent == this && std::exchange (draggingWindow, false))
        if (auto* window = findParentComponentOfClass<MainWindow>())
            window->endHeaderDrag();
}

//==============================================================================
void MainComponent::updateMetronomeButton()
{
    // The last argument lights the button: with the panel hidden and the metronome playing, shown
    // is false and the button is still lit.
    const auto shown = viewModes.isToolShown (MainViewModes::metronome);
    header.setToolState (MainViewModes::metronome, shown, shown || engine.getMetronome().isPlaying());
}

void MainComponent::parentHierarchyChanged()
{
    // Runs when the component gets a window, the first moment at which size and pin can be passed
    // to or read from one; the constructor had none.
    updateWindowSize();
    updatePinButton();
}

void MainComponent::setPinned (bool pinned)
{
    // The main window comes first, since secondary windows made from now on copy its pin. Those
    // already open, the detached views that exist and the plugin editors are then set one by one.
    if (auto* window = findParentComponentOfClass<MainWindow>())
        window->setPinned (pinned);

    windows.setPinned (pinned);

    for (auto kind : { DetachedWindows::jam, DetachedWindows::practice })
        if (auto* detached = detachedWindows.getWindow (kind))
            WindowManager::setAlwaysOnTop (*detached, pinned);

    chainPanel.getGuitarChainView().setEditorsAlwaysOnTop (pinned);
    chainPanel.getKeysChainView().setEditorsAlwaysOnTop (pinned);
    updatePinButton();
}

void MainComponent::updatePinButton()
{
    auto* window = findParentComponentOfClass<MainWindow>();
    // Shows what the window reports and not what was clicked, so the button stays in step with a
    // window that did not take the change.
    header.setPinned (window != nullptr && window->isPinned());
}

void MainComponent::updateWindowSize()
{
    // Resizing leads to resized(), which calls back here when the signal chain does not fit.
    // Without this return the two would call each other without end on a display too low for the
    // content.
    if (sizingWindow)
        return;

    const juce::ScopedValueSetter<bool> sizing (sizingWindow, true);
    // On a display with a user area 1080 high the limit below is (1080 - 48) / 0.75 = 1376.
    // Content of 1500 is cut to that, and the signal chain then gets the height that remains.
    auto height = layout.getContentHeight();

    // Never taller than the display holds at the smallest scale.
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        height = juce::jmin (height, juce::jmax (1, juce::roundToInt ((display->userArea.getHeight() - 48) / 0.75)));

    // The window takes the content's height.
    if (auto* window = findParentComponentOfClass<MainWindow>())
        window->setBaseSize (MainColumnLayout::viewWidth, height);

    // setSize calls resized() only for a new size, so an unchanged one is laid out by a direct
    // call: a panel may have come or gone at equal height. Either way sizingWindow is still set,
    // and layOut places the chain in what remains instead of asking again.
    if (getWidth() != MainColumnLayout::viewWidth || getHeight() != height)
        setSize (MainColumnLayout::viewWidth, height);
    else
        resized();
}

// Content height and layout use the same sums, so a window of the right height ends with nothing
// over. In the mini view, a header of 60 and a preset bar of 50 need 6 + 60 + 12 + 50 + 16 = 144.
// layOut starts with 144 - 32 + 10 = 122, takes 72 and 50, and the 0 left equals what the hidden
// chain wants. A change to one sum needs the same change in the other.
void MainComponent::resized()
{
    // A layout pass holds back the unsaved-changes check for a moment.
    sceneEngine.skipTicks = 10;

    // A signal chain without its rows' height asks the window for the right one.
    if (! layout.layOut (getWidth(), getHeight(), sizingWindow))
        updateWindowSize();
}

void MainComponent::paint (juce::Graphics& g)
{
    // The views paint their own panels; the tool panels sit in ours.
    g.fillAll (Palette::darkest);
    // Uses the areas stored by the last layout, so a panel that comes or goes needs a layout pass
    // before the painting is right.
    layout.paintPanels (g);
}

void MainComponent::paintOverChildren (juce::Graphics& g)
{
    // Drawn over the children, so the hints lie on top of the controls they belong to, and before
    // the start-up test, so they do not depend on it.
    KeyHints::paint (g, *this);
    const auto bar = presetBar.getBounds();

    if (! startup.isStarting() || bar.isEmpty())
        return;

    // The preset bar is covered while the start-up runs.
    g.setColour (Palette::window);
    g.fillRoundedRectangle (bar.reduced (3).toFloat(), 8.0f);
    g.setColour (Palette::textPrimary);
    g.setFont (uiFont (14.0f));
    // The margins are taken off with a floor of 0: a bar 20 wide would otherwise give the text a
    // width of -10. The text may wrap to two lines.
    g.drawFittedText (startup.getStatusText(),
                      juce::Rectangle<int> (bar.getX() + 15, bar.getY() + 5, juce::jmax (0, bar.getWidth() - 30),
                                            juce::jmax (0, bar.getHeight() - 10)),
                      juce::Justification::centred, 2);
}
