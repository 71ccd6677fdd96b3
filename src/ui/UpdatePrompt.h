#pragma once

#include "settings/UpdateChecker.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

// The alert that tells of a newer version: "Tonmarr <version> is available",
// the running version, where to get the new one, its notes in a scrolling
// panel, and three answers: Download (1, Return), Skip This Version (2) and
// Later (0, Escape). The alert is modal without blocking and deletes itself;
// onResult gets the answer first. The main component shows it from the
// header's UPDATE link and after CHECK NOW found an update, and acts on the
// answer. Message thread only.
namespace UpdatePrompt
{
    enum Result { later = 0, download = 1, skipVersion = 2 };

    // The alert, shown; associated is the component it sits over (may be null).
    juce::AlertWindow& show (juce::Component* associated, const UpdateChecker::UpdateInfo& update,
                             const juce::String& runningVersion, std::function<void (int result)> onResult);

    juce::String titleFor (const UpdateChecker::UpdateInfo& update);
    juce::String messageFor (const juce::String& runningVersion);
}
