#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class MainWindow;
class PluginScanWorker;

// The application object: builds the main window at start and tears it down at quit.
class StrumhallApplication : public juce::JUCEApplication
{
public:
    StrumhallApplication();
    ~StrumhallApplication() override;

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override;

    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void anotherInstanceStarted (const juce::String& commandLine) override;

private:
    std::unique_ptr<MainWindow> mainWindow;
    std::unique_ptr<PluginScanWorker> scanWorker; // only in a plug-in scan child

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StrumhallApplication)
};
