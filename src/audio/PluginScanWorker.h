#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The identifier on the scan child's command line: "--TonmarrPluginScanner:<pipe>".
extern const char* const pluginScannerProcessId;

// Whether this command line starts a plug-in scan child.
bool isPluginScannerCommandLine (const juce::String& commandLine);

// The scan child's side: it takes one request per plug-in file from the
// application, scans the file with its own format manager on the message
// thread and sends back the descriptions found. A plug-in that crashes the
// child ends it with exit code 3; a lost connection ends it with code 1.
class PluginScanWorker : public juce::ChildProcessWorker,
                         private juce::AsyncUpdater
{
public:
    PluginScanWorker();
    ~PluginScanWorker() override;

    // Connects to the application through the pipe named on the command line.
    // False when the command line is not a scanner's or the pipe cannot be opened.
    bool startFromCommandLine (const juce::String& commandLine);

    // Scans the file named in a request block and builds the reply block.
    juce::MemoryBlock scanRequest (const juce::MemoryBlock& request);

    void handleMessageFromCoordinator (const juce::MemoryBlock& message) override;
    void handleConnectionLost() override;

private:
    void handleAsyncUpdate() override;

    juce::AudioPluginFormatManager formatManager;
    juce::CriticalSection lock;
    juce::Array<juce::MemoryBlock> pending;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginScanWorker)
};
