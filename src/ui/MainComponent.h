#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

#include "audio/AudioEngine.h"
#include "audio/PluginManager.h"
#include "controls/ActionDispatcher.h"
#include "controls/ControllerWatch.h"
#include "controls/KeyHintRefresh.h"
#include "controls/KeysMidiInput.h"
#include "controls/MidiCommandHandler.h"
#include "sources/RiffManager.h"
#include "jam/JamSessions.h"
#include "jam/JamViewFiles.h"
#include "jam/RiffRecorderComponent.h"
#include "rig/InterfaceReconnect.h"
#include "rig/OutputMutePolicy.h"
#include "ui/main/PresetController.h"
#include "rig/PresetLibrary.h"
#include "rig/RigContext.h"
#include "rig/RigListener.h"
#include "ui/main/RigSession.h"
#include "ui/main/SceneCommands.h"
#include "rig/SceneEngine.h"
#include "ui/main/SetlistController.h"
#include "ui/main/StartupCoordinator.h"
#include "settings/ServiceAddresses.h"
#include "settings/UpdateChecker.h"
#include "tools/MetronomeComponent.h"
#include "tools/RecorderComponent.h"
#include "tools/SetlistManager.h"
#include "tools/TunerComponent.h"
#include "ui/ChainPanelController.h"
#include "ui/ControlSetNotice.h"
#include "ui/DetachedWindows.h"
#include "ui/DialogHost.h"
#include "ui/HeaderView.h"
#include "ui/JamViewHost.h"
#include "ui/LibraryManagerComponent.h"
#include "ui/MainColumnLayout.h"
#include "ui/MainContextMenus.h"
#include "ui/FrameTimer.h"
#include "ui/MainStatusReports.h"
#include "ui/MainTimerDuties.h"
#include "ui/MainViewModes.h"
#include "ui/PracticeViewHost.h"
#include "ui/PresetBarView.h"
#include "ui/SignalChainPanel.h"
#include "ui/ReportContext.h"
#include "ui/SaveRefusalNotice.h"
#include "ui/UtilityWindows.h"

// The content of the main window and the hub of the UI. It owns the libraries,
// the collaborators that do the work (the mute policy, the rig session, the
// preset, setlist and scene commands, the start-up, the chain views' wiring
// and the action dispatcher) and the views (header, tool panels, preset bar,
// signal-chain panel), builds them in that order and wires them: views report
// clicks through their hooks, collaborators report back through RigListener,
// and the main component brings the views in line. It stacks the views in its
// fixed-width column, sizes the main window to them, and runs the 30 Hz timer
// that ticks the collaborators.
//
// Members are declared in the order they are built; they go in the reverse
// order, after the destructor has waited for a preset write and written the
// last session. Message thread only.
class MainComponent : public juce::Component,
                      public juce::FileDragAndDropTarget,
                      public juce::TextDragAndDropTarget,
                      private juce::ChangeListener,
                      private RigListener,
                      private PresetLibrary::Listener
{
public:
    // With deferredStart the window's start-up chain restores the session and
    // the component stays disabled until then; without it the constructor
    // restores the session itself.
    MainComponent (AudioEngine&, PluginManager&, bool deferredStart);
    ~MainComponent() override;

    //==============================================================================
    // The collaborators, for the windows and views that talk to the rig.
    RigSession& getRigSession() noexcept                 { return rigSession; }
    PresetController& getPresets() noexcept              { return presets; }
    SetlistController& getSetlists() noexcept            { return setlists; }
    SceneCommands& getSceneCommands() noexcept           { return sceneCommands; }
    StartupCoordinator& getStartup() noexcept            { return startup; }
    ChainPanelController& getChainPanelController() noexcept { return chainPanelController; }
    ActionDispatcher& getActions() noexcept              { return actions; }
    const ControlSetNotice& getControlSetNotice() const noexcept { return controlSetNotice; }
    KeysMidiInput& getKeysMidiInput() noexcept           { return keysMidi; }
    KeyHintRefresh& getKeyHintRefresh() noexcept         { return keyHintRefresh; }
    SceneEngine& getSceneEngine() noexcept               { return sceneEngine; }
    RiffRecorderComponent& getJamView() noexcept         { return jamView; }
    PresetLibrary& getPresetLibrary() noexcept           { return presetLibrary; }
    SignalChainPanel& getChainPanel() noexcept           { return chainPanel; }

    // The rig's state as the views ask for it.
    int getActiveScene() const noexcept                  { return sceneEngine.activeScene; }
    bool isRigModified() const noexcept                  { return sceneEngine.rigModified; }
    void markRigModified()                               { sceneEngine.markRigModified(); }

    //==============================================================================
    // The main window's start-up chain hands over once the device is open;
    // the continuation runs when the start-up has ended.
    void beginSessionRestore (std::function<void()> continuation)   { startup.beginSessionRestore (std::move (continuation)); }
    bool isDeferredStartPending() const noexcept         { return startup.isStarting(); }
    const juce::String& getStartupStatusText() const noexcept { return startup.getStatusText(); }
    void showJamWindowAtStartup();
    // After the window has shown: the start-up notices, and the Welcome
    // while it is due.
    void showStartupPrompts();

    // The Jam view's exports, beat pickers, My Beats and drops.
    JamViewFiles& getJamFiles() noexcept                 { return jamFiles; }
    // The Jam view's saved jams (null until the view has its library).
    JamSessions* getJamSessions() noexcept               { return jamSessions.get(); }
    // A link or file handed over at start or by a second start.
    void handleExternalLink (const juce::String& text);

    // Files and text dropped on the main window where no control takes
    // them go to the Practice view while PRACTICE shows it.
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragEnter (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;
    bool isInterestedInTextDrag (const juce::String& text) override;
    void textDragEnter (const juce::String& text, int x, int y) override;
    void textDragExit (const juce::String& text) override;
    void textDropped (const juce::String& text, int x, int y) override;

    //==============================================================================
    // Windows. The Plugins window opens, or comes to the front; a true
    // startScan starts a scan of the plug-in folders there.
    void showPluginsWindow (bool startScan)              { windows.showPluginsWindow (startScan); }
    UtilityWindow* getPluginsWindow() const noexcept     { return windows.get (UtilityWindows::plugins); }
    // The Preset / Setlist Manager: its setlist page, or its preset page at
    // the selected preset; the scenes variant also puts the keyboard focus
    // in the first scene name.
    void showLibraryManager (bool setlistPage)           { windows.showLibraryManager (setlistPage); }
    void showPresetManagerScenes();
    UtilityWindow* getLibraryManagerWindow() const noexcept { return windows.get (UtilityWindows::libraryManager); }
    // What the floating bar shows of the main view, and its clicks.
    juce::TextButton& getSceneButton (int scene)         { return static_cast<juce::TextButton&> (presetBar.getSceneButton (scene)); }
    void showPresetBrowserMenu (juce::Component& anchor) { presets.showPresetBrowserMenu (&anchor); }
    void switchScene (int scene)                         { sceneCommands.switchScene (scene); }

    // The secondary windows, one of each kind.
    UtilityWindows& getWindows() noexcept                { return windows; }
    // The set-up description the feedback form offers to send.
    juce::String buildSetupDetails()                     { return statusReports.buildSetupDetails(); }

    //==============================================================================
    // The stores of the profile's files that live beside the rig's: the
    // practice library and the journal, whether or not the Practice view exists.
    PracticeLibrary& getPracticeLibrary() noexcept       { return practiceLibrary; }
    PracticeJournal& getJournal() noexcept               { return journal; }
    // The library files that could not be read, by name: the start-up notice
    // and the automatic backup, which then keeps the earlier backups.
    juce::StringArray getUnreadableFileNames() const;
    // After a restore or a profile switch: every store reads its file again
    // in place and the views show it; the last session comes back as at
    // start-up; nothing the run held before is written into the new files.
    void reloadAfterProfileChange();

    // The mode, the mini view and the tool panels; the buttons, the actions
    // and the window change them there, the main view follows.
    MainViewModes& getViewModes() noexcept               { return viewModes; }
    int getMode() const noexcept                         { return viewModes.getMode(); }
    void setMode (int newMode)                           { viewModes.setMode (newMode); }

    // The mini view shows the rig alone; the window asks for it.
    bool isMiniMode() const noexcept                     { return viewModes.isMiniMode(); }
    void setMiniMode (bool shouldBeMini)                 { viewModes.setMiniMode (shouldBeMini); }

    // The right-click menus and the counted duties of the timer.
    MainContextMenus& getContextMenus() noexcept         { return contextMenus; }
    MainTimerDuties& getTimerDuties() noexcept           { return timerDuties; }
    UpdateChecker& getUpdateChecker() noexcept           { return updateChecker; }

    // The alert about the update the checker holds (nothing when none):
    // Download opens its page, Skip This Version forgets it for good, Later
    // leaves the header's link until the next start.
    void showUpdatePrompt();
    // An update's download page in the browser, when it is an https page of
    // the maker's web site; when no browser opens, an alert gives the address.
    void openUpdatePage (const juce::String& address);

    // The Practice view, in the main view's compact panel or the Practice
    // window, and the Practice and Jam windows beside the main window.
    PracticeViewHost& getPracticeHost() noexcept         { return practiceHost; }
    DetachedWindows& getDetachedWindows() noexcept       { return detachedWindows; }
    void showPracticeWindow (bool withManager)           { practiceHost.showPracticeWindow (withManager); }

    // The main window moved or was resized, by its header or the window
    // manager: docked windows follow it.
    void noteMainWindowMoved()                           { detachedWindows.noteMainWindowMoved(); }
    void followMainWindow()                              { detachedWindows.followMainWindow(); }
    // The main window was minimised or restored: the detached windows go and come with it.
    void setDetachedWindowsMinimised (bool minimised)    { detachedWindows.setMinimised (minimised); }

    //==============================================================================
    // Each brings one group of the views' controls in line with the state;
    // callers that changed that state outside the collaborators call them.
    void updatePresetHeader();
    void updateUnsavedMarker();
    void refreshSceneBar();
    void updateMuteButtons();
    void updateMeterVisibility();
    // The status banner names the most urgent audio problem; force looks
    // at the media folder on disk again and rewrites the banner.
    void updateStatusBanner (bool force)                 { statusReports.updateStatusBanner (force); }
    // The session, audio and plug-in texts of crash and hang reports.
    void updateWatchdogContext()                         { statusReports.updateWatchdogContext(); }
    ReportContext::Session describeSessionForReports() const { return statusReports.describeSession(); }
    // The pin follows whether the main window stays on top.
    void updatePinButton();
    // The signal-chain header follows the shown chain and the two paths; the
    // keys rig's tabs show, and its keys play, only while it is enabled in
    // the settings, and the KEYS RIG switch turns it on and off at once.
    void updateSignalChainHeader();
    void applyKeysRigEnabled();

    //==============================================================================
    void resized() override;
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void parentHierarchyChanged() override;
    bool keyPressed (const juce::KeyPress& key) override   { return actions.keyPressed (key); }
    // Right-button presses on the watched controls open their menus; a left
    // drag on the background between the panels moves the window.
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    //==============================================================================
    // RigListener: the views follow what the collaborators changed.
    void presetSelectionChanged() override;
    void rigModifiedChanged() override                   { updateUnsavedMarker(); }
    void scenesChanged() override;
    void rigLoadingChanged (bool loading) override       { chainPanel.setLoading (loading); }
    void outputMuteChanged() override;
    void chainsWillChange() override                     { chainPanelController.clearChainViews(); }
    void chainsChanged() override;
    void rigValuesChanged() override;
    void contentSizeChanged() override                   { updateWindowSize(); }
    void startupStatusChanged() override                 { repaint (presetBar.getBounds()); }
    void startupEnded() override;
    void libraryManagerRequested (bool setlistPage, bool focusSceneNames) override;
    // A preset added, renamed or removed anywhere: the Jam Manager's choices.
    void presetLibraryChanged() override;

    void timerCallback();
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    void showChainTab (int tab);
    void showSceneMenu (int scene);
    bool isPresetManagerShowing() const;

    void wireCollaborators();
    void wireViews();
    void wireMenusAndDuties();
    // The Jam view's manager: Jam mode first.
    void showJamManager();
    void updateMetronomeButton();
    // The main window and the windows that go with it stay on top, or not.
    void setPinned (bool pinned);
    std::vector<juce::Component*> mouseWatchedComponents();
    void updateWindowSize();

    //==============================================================================
    AudioEngine& engine;
    PluginManager& pluginManager;
    SceneEngine sceneEngine;
    DialogHost dialogs { *this };
    RigContext context { engine, pluginManager, sceneEngine, presetLibrary, setlistManager, jamLibrary, dialogs, *this };
    UpdateChecker updateChecker;

    // The collaborators.
    OutputMutePolicy mutePolicy;
    RigSession rigSession { context, mutePolicy };
    PresetLibrary presetLibrary;
    SetlistManager setlistManager;
    RiffManager jamLibrary;
    PracticeLibrary practiceLibrary { PracticeLibrary::getActiveFile() };
    PracticeJournal journal { PracticeJournal::getActiveFile() };
    PresetController presets { context, rigSession, setlists };
    SetlistController setlists { context, rigSession, presets };
    SceneCommands sceneCommands { context, rigSession, presets };
    StartupCoordinator startup;

    MainViewModes viewModes;

    // The views, top to bottom.
    HeaderView header { *this, engine.analyserTap };
    MetronomeComponent metronomePanel { engine.getTransport(), engine.getMetronome() };
    TunerComponent tunerPanel { engine };
    RecorderComponent recorderPanel { engine.getRecorder(), engine.getTransport(), engine.getMetronome() };
    RiffRecorderComponent jamView { engine.getRiffRecorder(), engine.getTransport(), engine.getMetronome() };
    JamViewFiles jamFiles { jamView, engine.getRiffRecorder(), engine.getTransport() };
    PresetBarView presetBar { setlists.getSongListModel() };
    SignalChainPanel chainPanel;
    ChainPanelController chainPanelController;
    KeyHintRefresh keyHintRefresh;
    ActionDispatcher actions { context, rigSession, mutePolicy, startup, sceneCommands, presets, setlists,
                               chainPanelController, viewModes, metronomePanel, engine.getMidiManager(), keyHintRefresh };
    KeysMidiInput keysMidi { engine, rigSession, chainPanel.getKeysMidiButton() };
    MidiCommandHandler midiCommands { presetLibrary, presets, engine.getGuitarChain(), chainPanel.getGuitarChainView() };
    ControlSetNotice controlSetNotice { *this };
    MainContextMenus contextMenus { dialogs };
    SaveRefusalNotice saveRefusalNotice { dialogs };
    ControllerWatch controllerWatch { engine.getMidiManager(), dialogs };
    InterfaceReconnect reconnect { engine };
    MainTimerDuties timerDuties;

    // The detachable windows, then the views they show, which let go of
    // them first.
    DetachedWindows detachedWindows { *this };
    PracticeViewHost practiceHost { *this, { engine, practiceLibrary, journal, presetLibrary, presets, sceneEngine, sceneCommands, setlists,
                                             setlistManager, actions, metronomePanel, viewModes, detachedWindows } };
    JamViewHost jamHost { *this, jamView, detachedWindows };
    // The Jam view's saved jams; built once the view has the library, gone before it.
    std::unique_ptr<JamSessions> jamSessions;

    // Built after the views, so gone before them.
    UtilityWindows windows { engine.getDeviceManager(), pluginManager };
    MainColumnLayout layout { { header, metronomePanel, tunerPanel, recorderPanel, presetBar, chainPanel, practiceHost, viewModes,
                                setlists } };
    MainStatusReports statusReports { { engine, mutePolicy, header, viewModes, presets, sceneEngine, sceneCommands, setlists,
                                        rigSession } };
    bool sizingWindow = false;     // updateWindowSize runs
    bool draggingWindow = false;   // a left drag on the background moves the window
    bool batchingPanelChanges = false;   // one window sizing after several panel changes
    FrameTimer timer { *this, [this] { timerCallback(); } };   // 30 Hz

    friend class SettingsWiring;           // the Settings panel's hooks reach the stores
    friend class ProfileReload;            // reads every store again after a restore
    friend class ViewModeWiring;           // the views follow the modes and tool panels
    friend class MainComponentInspector;   // tests look at the members in place
    friend class SceneCommandsInspector;
    friend class PresetCommandsInspector;
    friend class HeaderRefreshInspector;
    friend class MainMenusInspector;
    friend class ActionDispatcherInspector;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainComponent)
};
