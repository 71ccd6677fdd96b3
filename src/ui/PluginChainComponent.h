#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The list view of one plug-in chain.
class PluginChainComponent : public juce::Component
{
public:
    PluginChainComponent() = default;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginChainComponent)
};
