#pragma once

#include <juce_core/juce_core.h>

// The rule that finds the data root, compiled into both the application and
// Tonmarr FX. Nothing here moves or creates anything.

// The user's application-data folder: $XDG_CONFIG_HOME when it names an
// absolute folder, else ~/.config.
juce::File getUserAppDataFolder();

// The user's Documents folder (the XDG documents folder, else ~/Documents).
juce::File getUserDocumentsFolder();

// <Documents>/Tonmarr when only that one holds a Profiles folder (an older
// installation not yet moved), else <app data>/Tonmarr.
juce::File getSharedDataRoot();
