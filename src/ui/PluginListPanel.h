#pragma once

#include "audio/PluginManager.h"
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

// The content of the Plugins window: JUCE's list of the known plug-ins, a
// button that scans the VST3 folders, and a row naming the selected plug-in
// with its smooth-scene-changes switch. Scans run through the manager's own
// scanner (each file in a child process); the panel only starts them.
class PluginListPanel : public juce::Component,
                        private juce::Timer
{
public:
    explicit PluginListPanel (PluginManager& manager);
    ~PluginListPanel() override;

    // Queues the plug-in formats and starts the first scan; does nothing
    // while a scan runs or a format is still queued.
    void scanForPlugins();

    // The description of the selected table row, or an empty one.
    juce::PluginDescription getSelectedPlugin() const;

    void updateSelectedPlugin();

    // Starts the next queued scan when no scan runs and no modal window is open.
    void scanNextQueuedFormat();

    bool isScanning() const noexcept               { return list.isScanning(); }
    int getNumQueuedFormats() const noexcept       { return queuedFormats.size(); }

    juce::PluginListComponent& getListComponent() noexcept   { return list; }
    juce::TextButton& getScanButton() noexcept               { return scanButton; }
    juce::Label& getPluginNameLabel() noexcept               { return nameLabel; }
    juce::TextButton& getSmoothToggle() noexcept             { return smoothToggle; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void timerCallback() override;
    void toggleSmoothSceneChanges();

    PluginManager& manager;
    juce::AudioPluginFormatManager& formatManager;
    juce::PluginListComponent list;
    juce::TextButton scanButton { "SCAN FOR PLUGINS" };
    juce::Array<juce::AudioPluginFormat*> queuedFormats;
    juce::Label captionLabel, nameLabel;
    juce::TextButton smoothToggle;
    juce::String shownPluginId;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginListPanel)
};
