#pragma once

#include "app/CommandLineQueue.h"

#include <juce_gui_basics/juce_gui_basics.h>

class MainWindow;
class PluginScanWorker;
class SingleInstance;
class StrumhallLookAndFeel;
class TerminationSignal;
class X11EventQueue;

// The application object. In a plug-in scan child it builds only the scan
// worker; otherwise it runs the start-up steps in their fixed order, keeps
// the command lines that arrive before the main window is ready, and tears
// everything down in order at quit, timing each step into shutdown.log.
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

    static constexpr int launchConfirmDelayMs = 15000;
    static constexpr int backupCheckDelayMs = 35;

private:
    void becomeReady (bool migrationSucceeded);
    void handleCommandLine (const juce::String& commandLine);
    static void runDailyBackupCheck (juce::Component::SafePointer<MainWindow> window, bool migrationSucceeded);

    std::unique_ptr<PluginScanWorker> scanWorker;
    std::unique_ptr<SingleInstance> singleInstance;
    std::unique_ptr<TerminationSignal> terminationSignal;
    bool ready = false;
    CommandLineQueue queuedCommandLines;
    std::unique_ptr<StrumhallLookAndFeel> lookAndFeel;
    std::unique_ptr<X11EventQueue> x11Events;
    std::unique_ptr<MainWindow> mainWindow;
    std::unique_ptr<juce::TooltipWindow> tooltipWindow;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StrumhallApplication)
};
