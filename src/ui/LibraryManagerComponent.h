#pragma once

#include "tools/SetlistEditorComponent.h"
#include "ui/PresetEditorComponent.h"
#include <juce_gui_basics/juce_gui_basics.h>

// The content of the Preset / Setlist Manager window: PRESET and SETLIST
// toggles over two pages, the preset manager and the setlist editor, one
// shown at a time; the window's title follows the page. The window's opener
// fills both pages' hooks and picks the page before each showing; pages and
// their selections live as long as the window. Message thread only.
class LibraryManagerComponent : public juce::Component
{
public:
    static constexpr int presetPage = 0, setlistPage = 1;

    LibraryManagerComponent (PresetLibrary&, SetlistManager&);

    void setPage (int page);
    // The preset page at a preset (-1: its first group's first preset).
    void showPresetPage (int presetIndex);
    int getPage() const noexcept                         { return page; }

    PresetEditorComponent& getPresetEditor() noexcept    { return presetEditor; }
    SetlistEditorComponent& getSetlistEditor() noexcept  { return setlistEditor; }
    juce::TextButton& getPageToggle (int p) noexcept     { return p == setlistPage ? setlistToggle : presetToggle; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    int page = presetPage;
    juce::TextButton presetToggle { "PRESET" }, setlistToggle { "SETLIST" };
    PresetEditorComponent presetEditor;
    SetlistEditorComponent setlistEditor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LibraryManagerComponent)
};
