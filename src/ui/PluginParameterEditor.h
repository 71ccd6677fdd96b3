#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

// The window content for a hosted plug-in without an editor of its own: one
// row per control of the plug-in, a switch for an on/off parameter and a
// slider for the rest, showing the plug-in's own value texts.
//
// Only the plug-in's own controls are listed: the parameters it lets the host
// automate. That leaves out what it marks hidden, the proxies through which a
// VST3 plug-in receives MIDI controllers (two thousand of them in a JUCE-made
// plug-in), and read-only values; its bypass parameter is left out too, since
// the slot's own bypass stands for it.
//
// Message thread only. Edits are sent to the plug-in as gestures; values the
// plug-in or its host change are picked up by a 10 Hz timer.
class PluginParameterEditor : public juce::AudioProcessorEditor,
                              private juce::Timer
{
public:
    explicit PluginParameterEditor (juce::AudioProcessor& processor);
    ~PluginParameterEditor() override;

    // The parameters the editor lists, in the plug-in's order.
    static juce::Array<juce::AudioProcessorParameter*> getListedParameters (juce::AudioProcessor& processor);

    int getNumRows() const noexcept   { return rows.size(); }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    class Row;

    void timerCallback() override;

    juce::Viewport viewport;
    juce::Component rowHolder;
    juce::OwnedArray<Row> rows;
    juce::Label emptyLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginParameterEditor)
};
