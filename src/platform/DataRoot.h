#pragma once

#include <juce_core/juce_core.h>

// Where Tonmarr keeps its per-user files: $XDG_CONFIG_HOME (when set to an
// absolute path) or ~/.config, followed by "Tonmarr". One rule for both
// deliverables, so the application and Tonmarr FX always meet in one folder.
class DataRoot
{
public:
    // The data root. Creates nothing; computed anew on each call.
    static juce::File get();

    // The per-user configuration folder the data root lies in.
    static juce::File configHome();

private:
    DataRoot() = delete;
};
