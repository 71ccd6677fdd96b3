#pragma once

#include "audio/PluginScanner.h"

// Connects the plug-in scanner to the application: its first scanned file
// makes the launch count as good, the file being scanned is the activity
// named in crash reports, and its lines go to the application log.
namespace ScanHooks
{
    PluginScanner::Options applicationOptions();
}
