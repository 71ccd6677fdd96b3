#pragma once

#include <juce_core/juce_core.h>

// True when the command line is that of a plug-in scan child, started by the
// application with "--TonmarrPluginScanner:<pipe>".
bool isPluginScannerCommandLine (const juce::String& commandLine);

// The only object of a plug-in scan child: it scans the plug-ins its parent
// asks for.
class PluginScanWorker
{
public:
    PluginScanWorker();
    ~PluginScanWorker();

    // Connects to the parent named on the command line; false when that fails.
    bool startFromCommandLine (const juce::String& commandLine);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginScanWorker)
};
