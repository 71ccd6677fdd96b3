/*
 * Routes each request through perform, which first swallows it during start-up, then queues it if
 * it may write media while writes are held, and otherwise runs it. Key presses are first turned
 * into actions by keyPressed. Transport actions go to the Jam, Practice or recorder hooks
 * according to the current mode, and actions without a case of their own fall through to
 * performLooper. The hooks may be empty, so each is tested before it is called. Queued actions
 * return through perform when writes resume.
 */
#include "controls/ActionDispatcher.h"
#include "app/Diagnostics.h"
#include "audio/AudioEngine.h"
#include "controls/KeyHintRefresh.h"
#include "controls/MidiManager.h"
#include "controls/ShortcutManager.h"
#include "rig/OutputMutePolicy.h"
#include "ui/main/PresetController.h"
#include "rig/RigListener.h"
#include "ui/main/RigSession.h"
#include "ui/main/SceneCommands.h"
#include "rig/SceneEngine.h"
#include "ui/main/SetlistController.h"
#include "settings/UserGuide.h"
#include "ui/main/StartupCoordinator.h"
#include "tools/MetronomeComponent.h"
#include "ui/ChainPanelController.h"
#include "ui/DialogHost.h"
#include "ui/MainViewModes.h"

using SM = ShortcutManager;

namespace
{
    constexpr const char* recorderPanel = "recorder panel";
    constexpr const char* practiceView = "Practice view";
    constexpr const char* jamWindow = "Jam window";
}

ActionDispatcher::ActionDispatcher (RigContext& rigContext, RigSession& session, OutputMutePolicy& mute,
                                    StartupCoordinator& startupCoordinator, SceneCommands& commands,
                                    PresetController& presetController, SetlistController& setlistController,
                                    ChainPanelController& chainPanelController, MainViewModes& modes,
                                    MetronomeComponent& metronome, MidiManager& midiManager, KeyHintRefresh& hints)
    : context (rigContext), rigSession (session), mutePolicy (mute), startup (startupCoordinator),
      sceneCommands (commands), presets (presetController), setlists (setlistController),
      chainPanel (chainPanelController), viewModes (modes), metronomePanel (metronome), midi (midiManager),
      keyHints (hints)
{
    MediaWriteHold::addListener (this);
}

ActionDispatcher::~ActionDispatcher()
{
    // The constructor registered this object, so it must be taken off the list before it is
    // destroyed.
    MediaWriteHold::removeListener (this);
}

bool ActionDispatcher::mayWriteMedia (int action) noexcept
{
    // This list is kept by hand: a new action that can end in a media write must be added, or it
    // will run during a hold. Actions such as mute or tapTempo are not listed and run at once.
    switch (action)
    {
        case SM::play: case SM::stop: case SM::record: case SM::loop:
        case SM::togglePractice: case SM::toggleJam: case SM::showPlay:
        case SM::undoLoop: case SM::clearLoop: case SM::switchLoopTrack:
        case SM::loopTrackA: case SM::loopTrackB: case SM::loopTrackAB:
        case SM::loopARec: case SM::loopAPlay: case SM::loopBRec: case SM::loopBPlay:
        case SM::saveTake:
            return true;

        default:
            return false;
    }
}

void ActionDispatcher::mediaWritesResumed()
{
    // The list is emptied before anything runs. If a new hold begins during the loop, perform adds
    // the remaining actions to the fresh list, in their order, without changing the array being
    // walked.
    const auto held = std::exchange (heldActions, {});

    // The mode is read when the action runs, so an earlier held mode switch decides where a later
    // held play or record goes.
    for (auto action : held)
        perform (action);
}

bool ActionDispatcher::keyPressed (const juce::KeyPress& key)
{
    if (startup.isStarting())
        return true;

    if (ShortcutManager::isTextEntryFocused())
        return false;

    // The Delete and Ctrl+Z tests come before the shortcut table and so win over actions assigned
    // to those keys. undoChainRemoval stands last in its condition because it does the work: it
    // must run only once the exact key combination has matched.
    const auto mods = key.getModifiers();
    const auto mode = viewModes.getMode();

    // Delete belongs to the Practice and Jam views' lists there.
    if (key.getKeyCode() == juce::KeyPress::deleteKey && ! mods.isAnyModifierKeyDown() && mode != MainViewModes::play)
        return false;

    // Ctrl+Z brings back the latest removed plug-in; with none left the key goes on.
    if (juce::CharacterFunctions::toUpperCase ((juce::juce_wchar) key.getKeyCode()) == 'Z' && mods.isCtrlDown()
        && ! mods.isShiftDown() && ! mods.isAltDown() && chainPanel.undoChainRemoval())
        return true;

    // An assigned shortcut is looked up before the bracket fallbacks, so a bracket the player gave
    // to another action keeps that action.
    if (const auto action = ShortcutManager::actionForKey (key); action != SM::noAction)
        return perform (action);

    // [ and ] also where the layout needs Shift for them.
    const auto plain = ! mods.isAnyModifierKeyDown() || mods.isShiftDown();

    // Compares the typed character rather than the key code, and only while the preset action
    // still has its default key. Once the player has moved the action elsewhere, the bracket no
    // longer triggers it.
    if (plain && key.getTextCharacter() == '[' && SM::getKey (SM::previousPreset) == SM::getDefaultKey (SM::previousPreset))
        return perform (SM::previousPreset);

    if (plain && key.getTextCharacter() == ']' && SM::getKey (SM::nextPreset) == SM::getDefaultKey (SM::nextPreset))
        return perform (SM::nextPreset);

    return false;
}

bool ActionDispatcher::perform (int action)
{
    if (startup.isStarting())
        return true;

    // Refuses negative numbers and those from numActions up, before the number is used to choose a
    // case or a scene.
    if (! juce::isPositiveAndBelow (action, (int) SM::numActions))
        return false;

    // Answers true although nothing has run yet, so the caller does not pass the key on. Once 32
    // actions are waiting, further ones are dropped with the same answer.
    if (MediaWriteHold::isHeld() && mayWriteMedia (action))
    {
        if (heldActions.size() < maxHeldActions)
            heldActions.add (action);

        return true;
    }

    // Relies on the four scene actions being consecutive in the table: sceneA gives index 0 and
    // sceneD gives 3.
    if (action >= SM::sceneA && action <= SM::sceneD)
    {
        sceneCommands.switchScene (action - SM::sceneA);
        return true;
    }

    // The current mode is passed along with the button, so the resulting mode can depend on both.
    // showPlay instead sets its mode directly.
    auto pressMode = [this] (int button)
    {
        viewModes.setMode (MainViewModes::modeForButton (button, viewModes.getMode()));
        return true;
    };

    switch (action)
    {
        case SM::play:
        case SM::stop:
        case SM::record:
        case SM::loop:
            return performTransport (action);

        case SM::previousPreset:    presets.stepPreset (-1); return true;
        case SM::nextPreset:        presets.stepPreset (+1); return true;
        case SM::savePreset:        presets.saveCurrentPreset(); return true;

        case SM::presetBrowser:
            if (setlists.isSetlistMode())
                setlists.showSetlistMenu();
            else
                presets.showPresetBrowserMenu (nullptr);

            return true;

        case SM::toggleTuner:       toggleToolPanel (MainViewModes::tuner); return true;
        case SM::toggleMetronome:   toggleToolPanel (MainViewModes::metronome); return true;
        case SM::toggleRecorder:    toggleToolPanel (MainViewModes::recorder); return true;
        case SM::togglePractice:    return pressMode (MainViewModes::practice);
        case SM::toggleJam:         return pressMode (MainViewModes::jam);
        case SM::showPlay:          viewModes.setMode (MainViewModes::play); return true;
        case SM::toggleMiniMode:    viewModes.setMiniMode (! viewModes.isMiniMode()); return true;

        // Toggles from what the engine reports, as no mute state is kept here.
        case SM::mute:              setOutputMuted (! context.engine.isOutputMuted()); return true;
        case SM::metronomeClick:    toggleMetronomeClick(); return true;
        case SM::tapTempo:          metronomePanel.tapTempo(); return true;
        case SM::openSettings:
            if (onToggleSettings == nullptr)
                return notBuilt (action, "Settings window");

            onToggleSettings();
            return true;

        case SM::openUserGuide:
            // The callback holds its own copy of the hook instead of this object, because it may
            // run after the dispatcher is gone. An empty text means there is nothing to report.
            UserGuide::showUserGuide ([failed = onUserGuideFailed] (const juce::String& instead)
            {
                if (instead.isEmpty())
                    return;

                Diagnostics::log (UserGuide::describeFailure (instead));

                if (failed != nullptr)
                    failed (instead);
            });
            return true;

        case SM::toggleKeyHints:
            ShortcutManager::setKeyHintsShown (! ShortcutManager::areKeyHintsShown());
            keyHints.checkSoon();
            return true;

        case SM::nextScene:         stepScene (+1); return true;
        case SM::previousScene:     stepScene (-1); return true;

        case SM::switchControlSet:
            // Switches between sets 1 and 2; any value other than 1 leads to set 1.
            midi.setControlSet (midi.getControlSet() == 1 ? 2 : 1);

            if (onControlSetSwitched != nullptr)
                onControlSetSwitched (midi.getControlSet());

            return true;

        default:
            return performLooper (action);
    }
}

bool ActionDispatcher::performTransport (int action)
{
    const auto mode = viewModes.getMode();

    // Jam is tested first and takes all four transport actions, record included, so none of them
    // reaches the recorder in that mode.
    if (mode == MainViewModes::jam)
        return jamAction != nullptr ? jamAction (action) : notBuilt (action, jamWindow);

    // Recording is the recorder's in PRACTICE too.
    if (mode == MainViewModes::practice && action != SM::record)
        return practiceTransport != nullptr ? practiceTransport (action) : notBuilt (action, practiceView);

    // The last branch stands for record, which holds only because perform sends just play, stop,
    // record and loop here.
    const auto& command = action == SM::play ? recorder.playPause
                        : action == SM::stop ? recorder.stop
                        : action == SM::loop ? recorder.toggleLoop
                                             : recorder.record;

    // Tested before the panel is opened, so a missing record command leaves the view as it was.
    if (command == nullptr)
        return notBuilt (action, recorderPanel);

    // A take is never recorded out of sight: its panel shows first.
    if (action == SM::record && ! viewModes.isToolLaidOut (MainViewModes::recorder))
        viewModes.toolButtonClicked (MainViewModes::recorder, true);

    command();
    return true;
}

bool ActionDispatcher::performLooper (int action)
{
    // In Jam this receives whatever perform has no case for, and the hook's answer decides whether
    // the key counts as used.
    if (viewModes.getMode() == MainViewModes::jam)
        return jamAction != nullptr ? jamAction (action) : notBuilt (action, jamWindow);

    // Outside JAM only the recorder undoes and saves; without it the key goes on.
    if ((action == SM::undoLoop || action == SM::saveTake) && viewModes.isToolShown (MainViewModes::recorder))
    {
        // The action counts as used whatever the command itself answers. Other looper actions,
        // such as clearLoop, answer false outside Jam.
        const auto& command = action == SM::undoLoop ? recorder.undo : recorder.saveTake;

        if (command == nullptr)
            return notBuilt (action, recorderPanel);

        command();
        return true;
    }

    return false;
}

void ActionDispatcher::setOutputMuted (bool muted)
{
    // The policy takes the new state before the listener is told of the change and the save is
    // queued.
    mutePolicy.playerSetMute (muted);
    context.listener.outputMuteChanged();
    rigSession.queueSessionSave();
}

void ActionDispatcher::toggleToolPanel (int tool)
{
    // In JAM the metronome panel opens and closes without leaving the mini view.
    if (tool == MainViewModes::metronome && viewModes.getMode() == MainViewModes::jam)
        viewModes.toggleTool (tool);
    else
        viewModes.toolButtonClicked (tool, ! viewModes.isToolShown (tool));
}

void ActionDispatcher::toggleMetronomeClick()
{
    // While the Jam runs, the request is ignored without a change, yet perform still answers true
    // for it.
    if (jamRunning != nullptr && jamRunning())
        return;

    auto& metronome = context.engine.getMetronome();
    const auto on = ! metronome.isPlaying();
    metronome.setPlaying (on, on);
    metronomePanel.refresh();

    if (onMetronomeChanged != nullptr)
        onMetronomeChanged();
}

void ActionDispatcher::stepScene (int direction)
{
    const auto active = context.scenes.activeScene;

    // Three steps cover the other scenes and stop short of the active one. If none of them is
    // defined, nothing is switched.
    for (int step = 1; step < 4; ++step)
    {
        // Adding 4 keeps the remainder from going negative: from scene 0, one step back gives (0 -
        // 1 + 4) % 4 = 3, and from scene 3, one step forward gives 8 % 4 = 0.
        const auto scene = (active + direction * step + 4) % 4;

        if (context.scenes.isSceneDefined (scene))
        {
            sceneCommands.switchScene (scene);
            return;
        }
    }
}

bool ActionDispatcher::notBuilt (int action, const char* window)
{
    // The action counts as used, so its key is not passed on to another handler.
    DialogHost::logNotBuilt (ShortcutManager::getActionLabel (action), window);
    return true;
}
