#include "audio/PluginScanWorker.h"

bool isPluginScannerCommandLine (const juce::String& commandLine)
{
    juce::StringArray tokens;
    tokens.addTokens (commandLine, true);

    for (const auto& token : tokens)
        if (token.unquoted().startsWith ("--TonmarrPluginScanner:"))
            return true;

    return false;
}

PluginScanWorker::PluginScanWorker() = default;
PluginScanWorker::~PluginScanWorker() = default;

bool PluginScanWorker::startFromCommandLine (const juce::String&)
{
    // Scanning out of process is not part of this version: the child cannot serve its parent.
    return false;
}
