#pragma once

#include "jam/JamControlsRefresh.h"
#include "jam/JamDrumChoices.h"
#include "jam/JamDrumControls.h"
#include "jam/JamDrumsCallOut.h"
#include "jam/JamHeaderControls.h"
#include "jam/JamLoopDisplay.h"
#include "jam/JamLooperActions.h"
#include "jam/JamPartControls.h"
#include "jam/JamSceneFollow.h"
#include "jam/JamSidebar.h"
#include "jam/JamSizeRules.h"
#include "jam/JamTransportControls.h"
#include "jam/JamViewDropTarget.h"
#include "jam/JamViewLayout.h"
#include "jam/JamViewSetup.h"
#include "sources/RiffManager.h"
#include "ui/FrameTimer.h"
#include "ui/ShowingWatch.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <memory>
#include "platform/Hook.h"

class Metronome;
class RiffRecorder;
class Transport;

// The JAM view: a looper with drums over the jam engine. Two pages (SONG:
// bar-length parts over drums with count-in and tempo; LOOPER: free-length
// loops like a pedal), one or two loops, the header, the part area, the
// transport bar, the DRUMS popover and, once a jam library is attached, the
// sidebar. It talks to the engine only through the engine's commands and
// getters; its parts own their controls and state: the header, the
// transport bar, the two parts, the drum controls, the sidebar, the layout,
// the looper actions (with the undo history), the scene follow, the jam's
// set-up and the drop handling.
//
// Slots for the pieces built beside it: the loop display (setLoopDisplay),
// the sessions list and the LOOPS tree (getSidebar()), the beat chooser of
// each part (getPart (p).setBeatBox), the Jam Manager (setJamManager), and
// the hooks below for the FILE menu, exports, saving and the Jam Manager.
//
// The owner sets the callbacks once after construction, then attaches the
// library. Refreshes its controls from the engine 30 times a second, except
// while it is out of sight with the looper at rest (then on showing again).
// Message thread only.
class RiffRecorderComponent : public juce::Component,
                              public JamViewDropTarget
{
public:
    RiffRecorderComponent (RiffRecorder& engine, Transport& transport, Metronome& metronome);
    ~RiffRecorderComponent() override;

    //==============================================================================
    // Callbacks the owner sets (an unset one is skipped or gives its default).
    Hook<void()> openJamManager;
    Hook<bool (const juce::File&, const juce::String& title, const juce::String& presetName)> sendToPractice;
    Hook<void()> metronomeChanged;
    Hook<void()> layoutChanged;
    Hook<void()> tempoChanged;
    Hook<juce::StringArray()> getSceneLabels;
    Hook<int()> getActiveScene;
    Hook<juce::StringArray (const juce::String& presetName)> sceneNamesOfPreset;
    Hook<void (int scene)> switchScene;
    Hook<juce::StringArray()> getPresetNames;
    Hook<bool (const juce::String& presetName)> loadPresetByName;
    Hook<juce::String()> currentPresetName;
    Hook<bool (int action)> performAction;

    //==============================================================================
    // Hooks of the pieces that live in the view (sessions, exports, Jam Manager).
    // The FILE button; unset, a menu with "Clear all loops..." alone opens.
    Hook<void (juce::Component& fileButton)> showFileMenu;
    // The Export loops flow (saveTake).
    Hook<void()> exportLoops;
    // The view's 30 Hz tick, with the millisecond counter (the autosave).
    Hook<void (juce::uint32 nowMs)> onTick;
    // The tempo, time signature or part names changed; the bars changed.
    Hook<void()> writeTempoToSavedJam;
    Hook<void()> writeBarsToSavedJam;
    // The name of the saved jam the view works on, empty for a New jam.
    Hook<juce::String()> currentJamName;
    // DONE of the open Jam Manager, before it closes.
    Hook<void()> onJamManagerDone;
    // The Jam Manager is about to open (it shows the library's selected jam).
    Hook<void()> onJamManagerOpening;
    // "+" of the sidebar, with the group the filter shows (empty for none).
    Hook<void (const juce::String& group)> onAddJam;
    // setRiffManager attached the library.
    Hook<void (RiffManager&)> onLibraryAttached;

    //==============================================================================
    // Slots.
    void setLoopDisplay (std::unique_ptr<JamLoopDisplay> display);
    JamLoopDisplay& getLoopDisplay() noexcept               { return *loopDisplay; }
    JamSidebar& getSidebar() noexcept                       { return sidebar; }
    JamPartControls& getPart (int part) noexcept            { return part == 1 ? partB : partA; }
    void setJamManager (std::unique_ptr<juce::Component> manager);
    juce::Component* getJamManager() noexcept               { return jamManager.get(); }
    const JamPartGeometry& getGeometry() const noexcept     { return geometry; }
    JamLooperActions& getActions() noexcept                 { return actions; }
    JamHeaderControls& getHeader() noexcept                 { return header; }
    JamTransportControls& getTransportBar() noexcept        { return transportBar; }
    JamDrumControls& getDrumControls() noexcept             { return drumControls; }
    juce::TextButton& getDoneButton() noexcept              { return doneButton; }

    //==============================================================================
    // The main component's calls.
    void setRiffManager (RiffManager& library);
    RiffManager* getRiffManager() noexcept                  { return jamLibrary; }
    void setJamManagerVisible (bool show);
    bool isJamManagerOpen() const noexcept                  { return jamManagerOpen; }
    void setTopInset (std::optional<int> inset);
    // The older form the Jam window host calls: the docked inset, or 4 px when free.
    void setTopInset (int inset, bool docked)               { setTopInset (docked ? std::optional<int> (inset) : std::nullopt); }
    int getTopInset() const noexcept                        { return topInset; }

    int getBaseHeight() const                               { return sizeRules().getBaseHeight(); }
    int getPreferredWidth() const                           { return sizeRules().getPreferredWidth(); }
    int getMinimumWidth() const                             { return sizeRules().getMinimumWidth(); }
    int getMaximumHeight() const                            { return sizeRules().getMaximumHeight(); }
    bool needsExtraHeight() const                           { return sizeRules().needsExtraHeight(); }

    // The content limits the Jam window takes (unscaled pixels).
    struct SizeLimits
    {
        int minimumWidth = 960, minimumHeight = 560;
        bool flexibleHeight = true;
        int maximumHeight = 0, preferredWidth = 0;
    };

    SizeLimits getSizeLimits() const;
    int getWantedWidth() const                              { return getPreferredWidth(); }
    int getWantedHeight() const                             { return getBaseHeight(); }

    //==============================================================================
    // Transport and looper actions (buttons, keys, dispatcher).
    void playPause()                                        { actions.playPause(); }
    void stop()                                             { actions.stop(); }
    void record()                                           { actions.record(); }
    void toggleLoop()                                       { actions.toggleLoop(); }
    bool performLooperAction (int action)                   { return actions.performLooperAction (action); }
    bool undo()                                             { return actions.undo(); }
    void confirmClearAllLoops()                             { actions.confirmClearAllLoops(); }
    bool isCapturing() const                                { return actions.isCapturing(); }
    bool isJamRunning() const                               { return actions.isJamRunning(); }

    //==============================================================================
    // Pages, loops and setup.
    void setLoopMode (bool looper);
    void setTwoLoops (bool two);
    void updatePageTabs();
    void updateControlVisibility();
    void updateKeyHints();
    void refreshControls();
    void refreshWaveforms();
    void followPartScene()                                  { if (scenesShown) sceneFollow.follow(); }
    void applyPartScene (int part)                          { sceneFollow.applyPartScene (part); }
    void captureSetup (RiffManager::Jam& jam) const         { setup.capture (jam); }
    void applySetup (const RiffManager::Jam& jam);
    // A tempo change waiting to be written into the saved jam is dropped
    // (the saved jam's own tempo is about to replace it).
    void dropTempoWriteBack()                               { setup.takePendingWriteBack(); }
    // The scene row shows (scene captions exist); the boxes are filled by the sessions side.
    void setScenesShown (bool shown);
    bool areScenesShown() const noexcept                    { return scenesShown; }
    int getSceneForPart (int part) const noexcept           { return setup.getSceneForPart (part); }
    void setSceneForPart (int part, int scene)              { setup.setSceneForPart (part, scene); }

    juce::String getPartLabel (int part) const;
    juce::String partDisplayName (int part) const           { return setup.partDisplayName (part); }
    const juce::StringArray& getPartNames() const noexcept  { return setup.getPartNames(); }
    void setPartNames (const juce::StringArray& names);
    static juce::String kitName (int bankKit);
    // A message of an action in the status line (colour optional).
    void showStatus (const juce::String& text, std::optional<juce::Colour> colour = std::nullopt);
    bool seekAt (juce::Point<int> point);
    void showLoopMenu (int part);

    //==============================================================================
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress&) override;
    void mouseDown (const juce::MouseEvent&) override;

private:
    void timerCallback();
    bool restsOutOfSight() const;
    void wireControls();
    void wirePart (JamPartControls&);
    void wireActions();
    void showPartNameMenu (int part);
    void sceneChosen (int part);
    void updateBarLayout();
    void repaintRunningAreas();
    JamSizeRules sizeRules() const;
    juce::String linkedPresetNotice() const;

    RiffRecorder& engine;
    Transport& transport;
    Metronome& metronome;

    JamHeaderControls header;
    JamTransportControls transportBar { *this };
    JamPartControls partA { 0 }, partB { 1 };
    JamDrumControls drumControls { *this };
    JamSidebar sidebar;
    std::unique_ptr<juce::Component> resizer;
    JamViewLayout layout { header, transportBar, partA, partB };
    JamLooperActions actions;
    JamSceneFollow sceneFollow;
    JamControlsRefresh controlsRefresh { { header, transportBar, drumControls, partA, partB, layout, actions },
                                         engine, metronome, transport };
    std::unique_ptr<JamLoopDisplay> loopDisplay;
    std::unique_ptr<juce::Component> jamManager;
    juce::TextButton doneButton;

    JamViewSetup setup { engine, transport, metronome };
    bool scenesShown = false;
    JamDrumsCallOut drumsCallOut { drumControls, *this };
    JamDrumChoices drumChoices { engine, drumControls };
    RiffManager* jamLibrary = nullptr;
    bool jamManagerOpen = false;
    int topInset = 4;
    int layoutBars[2] { -1, -1 };
    bool keyHintsWereOn = false;
    JamPartGeometry geometry;
    FrameTimer timer { *this, [this] { timerCallback(); } };
    ShowingWatch showingWatch { *this, [this] (bool showing) { if (showing) timerCallback(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RiffRecorderComponent)
};
