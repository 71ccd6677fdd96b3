#include "app/ScanHooks.h"
#include "app/Diagnostics.h"
#include "app/LaunchGuard.h"

PluginScanner::Options ScanHooks::applicationOptions()
{
    PluginScanner::Options options;
    // Scans run on a thread of their own; the launch guard lives on the message thread.
    options.onFirstScan = [] { juce::MessageManager::callAsync ([] { LaunchGuard::clearLaunchPending(); }); };
    options.setActivity = [] (const juce::String& text) { Diagnostics::setActivity (text); };
    options.log = [] (const juce::String& line) { Diagnostics::log (line); };
    return options;
}
