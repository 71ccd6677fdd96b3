#pragma once

#include "jam/JamManagerControls.h"
#include "sources/RiffManager.h"

// A saved jam's values in the Jam Manager's controls, both ways: the controls
// showing a jam, and the jam as the controls describe it (for the library to
// store). The Jam Manager's view calls them for its selected jam. Message
// thread only.
class JamEditorValues
{
public:
    // The controls show the jam, without notifications.
    static void showJamValues (JamManagerControls& c, const RiffManager::Jam& jam);
    // A beat chooser shows the built-in style, or the beat's title when the
    // jam's beat JSON reads as a beat.
    static void showPattern (juce::ComboBox& box, int style, const juce::String& beatJson);
    // The jam with the values the controls show.
    static RiffManager::Jam editedCopy (JamManagerControls& c, const RiffManager::Jam& jam);

    // A toggle set without notification; with glow its "glow" property follows.
    static void setToggle (juce::Button& button, bool on, bool glow = false);

private:
    JamEditorValues() = delete;
};
