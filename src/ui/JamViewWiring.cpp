/*
 * Joins the Jam view to the rest of the main window by filling callbacks in both directions. The
 * Jam view gets hooks for the metronome panel, its window size, scenes, presets and outgoing
 * actions, and the action dispatcher gets hooks that drive the Jam view. Each closure that needs
 * the parts captures its own copy of Parts, so the struct may go after the call. The objects
 * behind its references are not copied and must outlive the hooks.
 */
#include "ui/JamViewWiring.h"
#include "controls/ActionDispatcher.h"
#include "controls/ShortcutManager.h"
#include "jam/RiffRecorderComponent.h"
#include "ui/main/PresetController.h"
#include "rig/PresetLibrary.h"
#include "ui/main/SceneCommands.h"
#include "rig/SceneEngine.h"
#include "tools/MetronomeComponent.h"
#include "ui/JamViewHost.h"

namespace JamViewWiring
{
    void wire (const Parts& p)
    {
        auto& jam = p.jamView;

        jam.metronomeChanged = [p]
        {
            if (p.updateMetronomeButton != nullptr)
                p.updateMetronomeButton();

            p.metronomePanel.refresh();
        };
        jam.tempoChanged = [p]
        {
            p.metronomePanel.refresh();
            // The panel's own play is disabled while the Jam runs and comes back at the first
            // tempo change after it has stopped.
            p.metronomePanel.setPlayEnabled (! p.jamView.isJamRunning());

            if (p.updateMetronomeButton != nullptr)
                p.updateMetronomeButton();
        };
        jam.layoutChanged = [p]
        {
            // A hidden view needs no fit here, because JamViewHost sizes the window again when it
            // opens it.
            if (p.jamView.isShowing())
                p.host.updateJamWindowSize();
        };
        jam.openJamManager = p.showJamManager;
        jam.getSceneLabels = [p] { return p.sceneCommands.getSceneLabels(); };
        jam.getActiveScene = [p] { return p.sceneEngine.activeScene; };
        jam.switchScene = [p] (int scene)
        {
            if (p.sceneEngine.isSceneDefined (scene))
                p.sceneCommands.switchScene (scene);
        };
        jam.sceneNamesOfPreset = [p] (const juce::String& name)
        {
            juce::StringArray names;
            const auto index = p.presetLibrary.indexOfPreset (name);

            // An unknown preset gives an empty list, a known one four entries.
            if (index >= 0)
                for (int scene = 0; scene < 4; ++scene)
                    names.add (p.presetLibrary.getSceneName (index, scene));

            return names;
        };
        jam.getPresetNames = [p]
        {
            juce::StringArray names;

            for (int i = 0; i < p.presetLibrary.getNumPresets(); ++i)
                names.add (p.presetLibrary.getPresetName (i));

            return names;
        };
        jam.loadPresetByName = [p] (const juce::String& name)
        {
            const auto index = p.presetLibrary.indexOfPreset (name);

            // False tells the caller that no preset has this name; nothing is loaded then.
            if (index < 0)
                return false;

            p.presets.loadPreset (index);
            return true;
        };
        jam.currentPresetName = [p] { return p.presets.getSelectedLibraryPresetName(); };
        jam.performAction = [p] (int action)
        {
            using SM = ShortcutManager;

            // Transport actions are refused here because jamAction below maps them to the Jam view
            // itself.
            if (action == SM::play || action == SM::stop || action == SM::record)
                return false;

            return p.actions.perform (action);
        };

        p.actions.jamAction = [p] (int action)
        {
            using SM = ShortcutManager;

            switch (action)
            {
                case SM::play:   p.jamView.playPause(); return true;
                case SM::stop:   p.jamView.stop(); return true;
                case SM::record: p.jamView.record(); return true;
                case SM::loop:   p.jamView.toggleLoop(); return true;
                // Anything but the four transport cases is offered to the looper, whose answer
                // says whether it was used.
                default:         return p.jamView.performLooperAction (action);
            }
        };
        p.actions.jamRunning = [p] { return p.jamView.isJamRunning(); };

        jam.setRiffManager (p.jamLibrary);
    }
}
