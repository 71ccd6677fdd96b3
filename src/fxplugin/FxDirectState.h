#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Sets a hosted VST3 plug-in's state straight through its component's
// IComponent::setState, on the calling thread. JUCE's host does the same
// under the message thread's lock, which never comes while an offline
// render's message thread does not run: this is the render thread's way to
// switch a scene then. Only the component (the sound) takes the state; the
// plug-in's edit controller, which JUCE keeps apart, learns it when the
// state is next set through the host.
//
// The state is the one the host's getStateInformation gives (JUCE's
// VST3PluginState with its IComponent part). False, with nothing changed,
// for a plug-in that is not VST3 or a state without a component part; false
// too when the plug-in refuses it.
struct FxDirectState
{
    static bool apply (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& state);
};
