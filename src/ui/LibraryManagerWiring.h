#pragma once

#include <functional>
#include "platform/Hook.h"

class LibraryManagerComponent;
class PresetController;
class PresetLibrary;
class SceneCommands;
class SetlistController;
class SetlistManager;
class UtilityWindows;

// The Preset / Setlist Manager as the main window builds it: its content on
// the libraries, its page at each showing (the setlist page, or the preset
// page at the selected preset), and its pages' hooks into the presets, the
// live scene names and the setlists, after which the preset header and the
// window size follow. Message thread only.
namespace LibraryManagerWiring
{
    struct Parts
    {
        UtilityWindows& windows;
        PresetLibrary& presetLibrary;
        SetlistManager& setlistManager;
        PresetController& presets;
        SetlistController& setlists;
        SceneCommands& sceneCommands;
        Hook<void()> updatePresetHeader;
        Hook<void()> updateWindowSize;
    };

    void wire (const Parts&);
}
