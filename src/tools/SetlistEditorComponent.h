#pragma once

#include "rig/PresetLibrary.h"
#include "tools/SetlistManager.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

// The Setlist Manager page of the Preset / Setlist Manager window. This
// version only holds the page's place: it edits nothing yet and says so, so
// onEdited never runs. Message thread only.
class SetlistEditorComponent : public juce::Component
{
public:
    SetlistEditorComponent (SetlistManager&, PresetLibrary&);

    // After each edit the page made through the setlist store.
    std::function<void()> onEdited;

    static constexpr const char* notBuiltText = "Editing setlists here is not part of this version yet.";

    void paint (juce::Graphics&) override;

private:
    SetlistManager& store;
    PresetLibrary& library;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SetlistEditorComponent)
};
