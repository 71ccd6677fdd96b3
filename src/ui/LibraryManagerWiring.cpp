/*
 * Gives the utility windows two hooks: one builds the manager and connects its pages, the other
 * picks the page before a showing. Edits in the pages then run through the preset, scene and
 * setlist controllers first and refresh the header or window size afterwards. The controllers and
 * libraries are held by reference and must outlive both hooks and the manager.
 */
#include "ui/LibraryManagerWiring.h"
#include "ui/LibraryManagerComponent.h"
#include "ui/UtilityWindows.h"
#include "ui/main/PresetController.h"
#include "ui/main/SceneCommands.h"
#include "ui/main/SetlistController.h"

namespace
{
    void wirePages (const LibraryManagerWiring::Parts& parts, LibraryManagerComponent& manager)
    {
        // These local references may be captured by reference in the hooks below: the capture
        // refers to the controller itself, not to this function's variable. The two update hooks
        // are copied instead, so the editors do not depend on parts.
        auto& presets = parts.presets;
        auto& setlists = parts.setlists;
        auto& sceneCommands = parts.sceneCommands;
        const auto updatePresetHeader = parts.updatePresetHeader;
        const auto updateWindowSize = parts.updateWindowSize;

        auto& editor = manager.getPresetEditor();
        editor.onLibraryChanged = [&presets] { presets.reselectPresetAfterLibraryChange(); };
        editor.onPresetRenamed = [&presets, updatePresetHeader] (const juce::String& oldName, const juce::String& newName)
        {
            // The controller takes the new name before the header is refreshed.
            presets.followPresetRename (oldName, newName);
            updatePresetHeader();
        };
        editor.onSceneRenamed = [&presets, &sceneCommands] (int presetIndex)
        {
            // Only the loaded preset's names are live.
            if (presetIndex == presets.getSelectedPreset())
                sceneCommands.applyPresetScenes (0);
        };

        manager.getSetlistEditor().onEdited = [&setlists, updatePresetHeader, updateWindowSize]
        {
            setlists.followStoreSelection();
            updatePresetHeader();

            // An edit asks for a new window size only in setlist mode with the setlist expanded.
            if (setlists.isSetlistMode() && setlists.isExpanded())
                updateWindowSize();
        };
    }
}

void LibraryManagerWiring::wire (const Parts& parts)
{
    // Parts is captured by value because the content is built later, after wire has returned.
    parts.windows.makeLibraryManager = [parts]
    {
        auto manager = std::make_unique<LibraryManagerComponent> (parts.presetLibrary, parts.setlistManager);
        wirePages (parts, *manager);
        return manager;
    };

    // Each showing: the setlist page, or the preset page at the selected preset.
    parts.windows.prepareLibraryManager = [&presets = parts.presets] (juce::Component& content, bool setlistPage)
    {
        // Content of another type is left as it is.
        if (auto* manager = dynamic_cast<LibraryManagerComponent*> (&content))
        {
            if (setlistPage)
                manager->setPage (LibraryManagerComponent::setlistPage);
            else
                manager->showPresetPage (presets.getSelectedPreset());
        }
    };
}
