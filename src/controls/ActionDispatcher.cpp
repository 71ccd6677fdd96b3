#include "controls/ActionDispatcher.h"
#include "controls/MidiManager.h"
#include "controls/ShortcutManager.h"
#include "rig/PresetController.h"
#include "rig/SceneCommands.h"
#include "rig/SetlistController.h"
#include "rig/StartupCoordinator.h"
#include "ui/ChainPanelController.h"
#include "ui/MainViewModes.h"

ActionDispatcher::ActionDispatcher (StartupCoordinator& startupCoordinator, SceneCommands& commands,
                                    PresetController& presetController, SetlistController& setlistController,
                                    ChainPanelController& chainPanelController, MainViewModes& modes,
                                    MidiManager& midiManager)
    : startup (startupCoordinator), sceneCommands (commands), presets (presetController), setlists (setlistController),
      chainPanel (chainPanelController), viewModes (modes), midi (midiManager)
{
}

bool ActionDispatcher::keyPressed (const juce::KeyPress& key)
{
    if (startup.isStarting())
        return true;

    if (ShortcutManager::isTextEntryFocused())
        return false;

    // Ctrl+Z brings back the latest removed plug-in; with none left the key goes on.
    const auto mods = key.getModifiers();

    if (juce::CharacterFunctions::toUpperCase ((juce::juce_wchar) key.getKeyCode()) == 'Z' && mods.isCtrlDown()
        && ! mods.isShiftDown() && ! mods.isAltDown() && chainPanel.undoChainRemoval())
        return true;

    if (perform (ShortcutManager::actionForKey (key)))
        return true;

    // [ and ] also where the layout needs Shift for them.
    const auto plain = ! mods.isAnyModifierKeyDown() || mods.isShiftDown();

    if (plain && key.getTextCharacter() == '[')
        return perform (ShortcutManager::previousPreset);

    if (plain && key.getTextCharacter() == ']')
        return perform (ShortcutManager::nextPreset);

    return false;
}

bool ActionDispatcher::perform (int action)
{
    if (action >= ShortcutManager::sceneA && action <= ShortcutManager::sceneD)
    {
        sceneCommands.switchScene (action - ShortcutManager::sceneA);
        return true;
    }

    auto toggleTool = [this] (int tool)
    {
        viewModes.toolButtonClicked (tool, ! viewModes.isToolShown (tool));
        return true;
    };
    auto pressMode = [this] (int button)
    {
        viewModes.setMode (MainViewModes::modeForButton (button, viewModes.getMode()));
        return true;
    };

    // The recorder's transport outside JAM: play, stop and loop in PLAY,
    // record also in PRACTICE; undo and save only while its panel shows.
    const auto mode = viewModes.getMode();
    const auto recorderShown = mode != MainViewModes::jam && viewModes.isToolShown (MainViewModes::recorder);
    auto run = [] (const std::function<void()>& command, bool allowed)
    {
        if (! allowed || command == nullptr)
            return false;

        command();
        return true;
    };

    switch (action)
    {
        case ShortcutManager::play:      return run (recorder.playPause, mode == MainViewModes::play);
        case ShortcutManager::stop:      return run (recorder.stop, mode == MainViewModes::play);
        case ShortcutManager::loop:      return run (recorder.toggleLoop, mode == MainViewModes::play);
        case ShortcutManager::record:
            return run (recorder.record, mode == MainViewModes::play || mode == MainViewModes::practice);
        case ShortcutManager::undoLoop:
            return recorderShown && recorder.undo != nullptr && (recorder.undo(), true);
        case ShortcutManager::saveTake:
            return recorderShown && recorder.saveTake != nullptr && (recorder.saveTake(), true);

        case ShortcutManager::presetBrowser:
            if (setlists.isSetlistMode())
                setlists.showSetlistMenu();
            else
                presets.showPresetBrowserMenu (nullptr);

            return true;

        // The tool panels, the modes and the mini view, as their buttons do.
        case ShortcutManager::toggleTuner:      return toggleTool (MainViewModes::tuner);
        case ShortcutManager::toggleMetronome:  return toggleTool (MainViewModes::metronome);
        case ShortcutManager::toggleRecorder:   return toggleTool (MainViewModes::recorder);
        case ShortcutManager::togglePractice:   return pressMode (MainViewModes::practice);
        case ShortcutManager::toggleJam:        return pressMode (MainViewModes::jam);
        case ShortcutManager::showPlay:         return pressMode (MainViewModes::play);
        case ShortcutManager::toggleMiniMode:   viewModes.setMiniMode (! viewModes.isMiniMode()); return true;

        case ShortcutManager::previousPreset:   presets.stepPreset (-1); return true;
        case ShortcutManager::nextPreset:       presets.stepPreset (+1); return true;

        case ShortcutManager::switchControlSet:
            midi.setControlSet (midi.getControlSet() == 1 ? 2 : 1);

            if (onControlSetSwitched != nullptr)
                onControlSetSwitched (midi.getControlSet());

            return true;

        default:                                return false;
    }
}
