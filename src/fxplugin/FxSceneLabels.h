#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <memory>

// The four labels the DAW shows for the steps of the `scene` parameter: a
// scene's name when it has one, else its letter. The message thread sets
// them whenever the rig's scenes change; the DAW reads them on any thread
// through the parameter's text functions, so they sit under a lock of their
// own.
class FxSceneLabels
{
public:
    static constexpr int numScenes = 4;

    FxSceneLabels();

    // From the rig's scene names; true when a label changed (the DAW is then
    // told to read them again).
    bool set (const juce::StringArray& names);
    juce::String get (int scene) const;
    // The scene a text names (a label or a letter, ignoring case), -1 when none.
    int find (const juce::String& text) const;

    // Of a rig's scene names (as normaliseSceneNames gives them): whether
    // any is set, the lowest unset one (-1 when all are), and a scene's label.
    static bool anyNamed (const juce::StringArray& names);
    static int firstUnnamed (const juce::StringArray& names);
    static juce::String labelOf (const juce::StringArray& names, int scene);

    // The DAW's `scene` parameter: a choice of four steps whose texts are these labels.
    static std::unique_ptr<juce::AudioParameterChoice> createParameter (std::shared_ptr<FxSceneLabels> labels);

private:
    juce::SpinLock lock;
    juce::StringArray current;
};
