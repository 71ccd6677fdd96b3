#pragma once

#include <functional>
#include "platform/Hook.h"

class ActionDispatcher;
class JamViewHost;
class MetronomeComponent;
class PresetController;
class PresetLibrary;
class RiffManager;
class RiffRecorderComponent;
class SceneCommands;
class SceneEngine;

// What the main window hands the Jam view once after building it: the
// metronome panel that follows the Jam's click and tempo, the scenes and
// presets its parts use, the actions its keys pass on, the window fit after
// a layout change, and the dispatcher's JAM column (transport, looper
// actions and the click rule while the Jam runs). Message thread only.
namespace JamViewWiring
{
    struct Parts
    {
        RiffRecorderComponent& jamView;
        JamViewHost& host;
        ActionDispatcher& actions;
        MetronomeComponent& metronomePanel;
        SceneCommands& sceneCommands;
        SceneEngine& sceneEngine;
        PresetController& presets;
        PresetLibrary& presetLibrary;
        RiffManager& jamLibrary;
        Hook<void()> updateMetronomeButton;
        Hook<void()> showJamManager;
    };

    void wire (const Parts&);
}
