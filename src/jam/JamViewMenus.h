#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class RiffManager;

// The Jam view's small menus and notices: the section names a part can take
// (ids 1 to 9, the current one ticked), a part's menu (copy to the other
// part and clear, or add audio), and the notice shown while the jam's
// linked preset is not the one loaded. Message thread only.
namespace JamViewMenus
{
    const juce::StringArray& sectionNames();
    juce::PopupMenu sectionMenu (const juce::String& currentName);

    enum LoopMenuItem { copyToOther = 1, clearPart = 2, addAudio = 3 };
    juce::PopupMenu loopMenu (bool hasAudio, bool enabled, const juce::String& label, const juce::String& otherLabel);

    // Empty when the notice does not apply.
    juce::String linkedPresetNotice (const RiffManager& library, const juce::String& jamName, const juce::String& loadedPreset);
}
