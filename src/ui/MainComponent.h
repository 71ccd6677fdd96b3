#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_extra/juce_gui_extra.h>
#include <atomic>
#include <functional>
#include <vector>

#include "audio/AudioEngine.h"
#include "audio/PluginManager.h"
#include "jam/JamWindow.h"
#include "jam/RiffManager.h"
#include "jam/RiffRecorderComponent.h"
#include "practice/PracticeComponent.h"
#include "rig/PresetLibrary.h"
#include "rig/OutputMutePolicy.h"
#include "rig/PresetController.h"
#include "rig/RigListener.h"
#include "rig/RigSession.h"
#include "rig/SceneCommands.h"
#include "rig/SceneEngine.h"
#include "rig/SetlistController.h"
#include "rig/StartupCoordinator.h"
#include "settings/UpdateChecker.h"
#include "tools/MetronomeComponent.h"
#include "tools/RecorderComponent.h"
#include "tools/SetlistManager.h"
#include "tools/TunerComponent.h"
#include "ui/LevelMeter.h"
#include "ui/PresetBrowserMenu.h"
#include "ui/PluginChainComponent.h"
#include "ui/SpectrumView.h"
#include "ui/StartupNotices.h"
#include "ui/DialogHost.h"
#include "ui/UtilityWindow.h"

// The content of the main window and the hub of the UI: header, tool panels,
// preset and scene bar, and the signal-chain panel. Members are declared in
// the order they are built; they go in the reverse order.
class MainComponent : public juce::Component,
                      private juce::Timer,
                      private juce::ChangeListener,
                      private juce::AudioProcessorListener,
                      private juce::AudioProcessorParameter::Listener,
                      private RigListener
{
public:
    // With deferredStart the window's start-up chain restores the session and
    // the component stays disabled until then; without it the constructor
    // restores the session itself.
    MainComponent (AudioEngine&, PluginManager&, bool deferredStart);
    ~MainComponent() override;

    // The start-up: the window's start-up chain hands over once the device is
    // open; the continuation runs when the start-up has ended.
    StartupCoordinator& getStartup() noexcept            { return startup; }
    void beginSessionRestore (std::function<void()> continuation)   { startup.beginSessionRestore (std::move (continuation)); }
    bool isDeferredStartPending() const noexcept         { return startup.isStarting(); }
    const juce::String& getStartupStatusText() const noexcept { return startup.getStatusText(); }
    void showJamWindowAtStartup();
    // After the window has shown: the start-up notices.
    void showStartupPrompts()                            { startup.showStartupNotices(); }

    //==============================================================================
    // The scene bar's commands; the right-click menu of scene button i.
    SceneCommands& getSceneCommands() noexcept           { return sceneCommands; }
    void showSceneMenu (int scene);
    bool keyPressed (const juce::KeyPress& key) override;

private:
    bool isPresetManagerShowing() const;
    void showSetlistSwitch();
    void updateSetlistSongList();

public:

    //==============================================================================
    // The rig in both chains and the session files that bring it back.
    RigSession& getRigSession() noexcept                 { return rigSession; }

    //==============================================================================
    // Chain view events: the chain views report their slot edits, editor
    // windows and undo steps here; the guitar view's go to the scene engine.
    PluginChainComponent& getGuitarChainView() noexcept   { return guitarChainView; }
    PluginChainComponent& getKeysChainView() noexcept     { return keysChainView; }
    // The views' editor windows close before the chains' contents are replaced,
    // and the rows are built afresh after.
    void clearChainViews();
    void resetChainViews();
    // The edit report after a guitar-chain slot edit and the reload report
    // after a slot's plug-in was loaded again, disabled or enabled.
    void reportGuitarChainEdit();
    void reportGuitarSlotReloaded();
    void reportKeysChainEdit();
    // Mouse use in a guitar plug-in's editor window.
    void onGuitarEditorActivity (int slot);
    // Ctrl+Z: the newest removal or addition of either view is undone.
    bool undoChainRemoval();

private:
    void wireChainViews();
    void fitChainViews();
    void noteUndoStep (PluginChainComponent&);
    // Each tick: editor windows of crashed plug-ins are let go; at the end of
    // the pause after a chain edit the deferred save and sizing run.
    void detachCrashedEditors();
    void finishChainEditPause();
    juce::int64 sceneNow() const;
    bool chainEditSaveDeferred = false;

public:

    // The library presets and setlist mode.
    PresetController& getPresets() noexcept              { return presets; }
    SetlistController& getSetlists() noexcept            { return setlists; }
    PresetLibrary& getPresetLibrary() noexcept           { return presetLibrary; }
    void updatePresetHeader();
    void updateMuteButtons();
    void refreshSceneBar();
    // The signal-chain header follows the shown chain and the two paths; the
    // keys rig's tabs show only while it is enabled in the settings.
    void updateSignalChainHeader();
    void applyKeysRigEnabled();
    // The right meters show with a second input or output channel.
    void updateMeterVisibility();

private:
    // Tells a right-click on the preset name apart from a click.
    struct PopupClickWatcher : juce::MouseListener
    {
        void mouseDown (const juce::MouseEvent& e) override   { popup = e.mods.isPopupMenu(); }
        bool popup = false;
    };

    PopupClickWatcher presetNameClicks;
    void wirePresetBar();

public:

    // A link or file handed over at start or by a second start.
    void handleExternalLink (const juce::String& text);


    // Opens the Plugins window, or brings it to the front; a true startScan
    // starts a scan of the plug-in folders there.
    void showPluginsWindow (bool startScan);
    UtilityWindow* getPluginsWindow() const noexcept   { return pluginsWindow.get(); }


    int getMode() const noexcept   { return mode; }

    // The mini view shows the rig alone; the window asks for it.
    bool isMiniMode() const noexcept   { return miniMode; }
    void setMiniMode (bool shouldBeMini);

    // The main window was moved by its header: windows that follow it move too.
    void noteMainWindowMoved() {}

    void resized() override;
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void parentHierarchyChanged() override;

    // Plug-in parameter callbacks, from any thread: they only count edits.
    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int parameterIndex, bool gestureIsStarting) override;

    juce::uint64 getParameterChangeCount() const noexcept   { return parameterChangeCount.load(); }
    bool wereParametersTouched() const noexcept            { return parametersTouched.load(); }
    void beginStateLoad() noexcept                         { ++sceneEngine.stateLoadsInProgress; }
    void endStateLoad() noexcept                           { --sceneEngine.stateLoadsInProgress; }

    int getActiveScene() const noexcept                    { return sceneEngine.activeScene; }
    bool isRigModified() const noexcept                    { return sceneEngine.rigModified; }
    void markRigSaved()                                    { sceneEngine.markRigSaved(); }
    void markRigModified()                                 { sceneEngine.markRigModified(); }
    SceneEngine& getSceneEngine() noexcept                 { return sceneEngine; }

    class SceneBarButton : public juce::TextButton
    {
    public:
        void mouseDown (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;
    };

private:
    void timerCallback() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    void countParameterEdit() noexcept;
    void updateUnsavedMarker();

    // RigListener
    void presetSelectionChanged() override;
    void rigModifiedChanged() override;
    void scenesChanged() override;
    void rigLoadingChanged (bool loading) override;
    void outputMuteChanged() override;
    void chainsWillChange() override;
    void chainsChanged() override;
    void rigValuesChanged() override;
    void contentSizeChanged() override;
    void startupStatusChanged() override;
    void startupEnded() override;
    void onOutputMuteClicked (bool muted);
    bool isLoadingPreset() const noexcept   { return sceneEngine.loadingPreset; }
    void setLoadingPreset (bool on) noexcept { sceneEngine.loadingPreset = on; }
    void styleModeButton (juce::TextButton&, const juce::String& text);
    void styleHeaderButton (juce::TextButton&);
    void styleIconButton (juce::TextButton&, const juce::String& componentID);
    void styleGainKnob (juce::Slider&);
    void styleModeButtons();
    void updateWindowSize();
    int getPresetBarHeight() const;
    void showChainTab (int tab);
    void onSetlistExpandClicked (bool expanded);
    std::vector<juce::Component*> mouseWatchedComponents();

    AudioEngine& engine;
    PluginManager& pluginManager;
    SceneEngine sceneEngine;
    DialogHost dialogs { *this };
    RigContext context { engine, pluginManager, sceneEngine, presetLibrary, setlistManager, dialogs, *this };
    std::unique_ptr<UtilityWindow> feedbackWindow;
    UpdateChecker updateChecker;
    juce::TextButton updateButton;
    OutputMutePolicy mutePolicy;
    RigSession rigSession { context, mutePolicy };
    juce::String rememberedPracticePreset;
    PresetLibrary presetLibrary;
    SetlistManager setlistManager;
    PresetController presets { context, rigSession, setlists };
    SetlistController setlists { context, rigSession, presets };
    SceneCommands sceneCommands { context, rigSession, presets };
    StartupCoordinator startup;
    RiffManager jamLibrary { juce::File() };
    juce::Slider inputGainSlider, outputGainSlider;
    LevelMeter inputMeterLeft, inputMeterRight, outputMeterLeft, outputMeterRight;
    juce::TextButton settingsButton, pinButton;
    std::unique_ptr<UtilityWindow> audioSettingsWindow, settingsWindow, aboutWindow, controlsWindow,
                                   midiDevicesWindow, controllerSetupWindow;
    juce::TextButton managePluginsButton;
    std::unique_ptr<UtilityWindow> pluginsWindow, libraryManagerWindow;
    std::unique_ptr<JamWindow> practiceWindow;
    std::unique_ptr<PracticeComponent> practiceComponent;
    std::unique_ptr<SpectrumView> spectrumView;
    bool practiceWindowHiddenByMinimise = false, practiceWindowDocked = false, practiceWindowPlacing = false;
    int practiceWindowSide = 0;
    bool practiceWindowMoved = false;
    PluginChainComponent guitarChainView;
    juce::Viewport guitarChainViewport;
    PluginChainComponent keysChainView;
    std::vector<PluginChainComponent*> undoOrder;
    juce::Viewport keysChainViewport;
    juce::TextButton guitarTabButton, keysTabButton;
    juce::TextButton guitarPathDot, keysPathDot;
    int shownChain = 0;
    juce::Slider keysLevelSlider;
    juce::TextButton keysMidiButton;
    bool keysRigEnabled = false;
    juce::TextButton metronomeButton;
    MetronomeComponent metronomePanel;
    bool metronomeVisible = false;
    juce::TextButton tunerButton;
    TunerComponent tunerPanel;
    bool tunerVisible = false, miniMode = false;
    juce::TextButton recorderButton;
    RecorderComponent recorderPanel;
    bool recorderVisible = false;
    RiffRecorderComponent jamView;
    std::unique_ptr<JamWindow> jamWindow;
    bool jamWindowHiddenByMinimise = false, jamWindowDocked = false, jamWindowPlacing = false;
    int jamWindowSide = 0;
    bool jamWindowMoved = false;
    std::function<bool()> mouseButtonProbe;
    bool jamViewVisible = false;
    juce::TextButton playButton, practiceButton, jamButton;
    int mode = 0;
    juce::TextButton presetToggle, setlistToggle;
    juce::TextButton presetNameButton;
    juce::TextButton setlistExpandButton, previousSongButton, nextSongButton, savePresetButton,
                     browsePresetsButton, revertPresetButton;
    SceneBarButton sceneButtons[4];
    juce::TextButton addSceneButton;
    juce::ListBox setlistSongList;
    bool sizingWindow = false, batchingPanelChanges = false;
    int detachedMoveTicks = 0;
    bool detachedWindowsMoving = false;
    std::atomic<bool> parametersTouched { false };
    std::atomic<juce::uint64> parameterChangeCount { 1 };
    juce::Label logoLabel;
    juce::Image logoImage;
    juce::TextButton audioStatusButton;
    juce::Label inputLabel;
    juce::TextButton outputMuteLabel, outputMuteLed;
    juce::Label signalChainLabel;
    juce::Rectangle<int> headerArea, modeSwitchArea;
    bool headerDragActive = false;
    juce::Rectangle<int> presetBarArea, metronomeArea, tunerArea, recorderArea, practiceArea, chainArea;
    bool statusBannerShown = false;
    std::unique_ptr<UtilityWindow> welcomeWindow;
    juce::StringArray controllersOffered, controllersSeen;
    bool controllerOfferPending = false;
    std::unique_ptr<juce::BubbleMessageComponent> controlSetNotice;

    friend class MainComponentInspector;   // tests look at the members in place
    friend class SceneCommandsInspector;
    friend class PresetCommandsInspector;
    friend class HeaderRefreshInspector;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainComponent)
};
