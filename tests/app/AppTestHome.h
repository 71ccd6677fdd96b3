#pragma once

// The unit tests of this folder run with a private home folder: HOME and
// XDG_CONFIG_HOME point into one temporary folder for the whole process, so
// the data root (decided once per process) lies there.

#include <juce_core/juce_core.h>

namespace apptest
{
    juce::File home();
    juce::File dataRoot();        // <home>/.config/Tonmarr
    juce::File documentsRoot();   // <home>/Documents/Tonmarr
}
