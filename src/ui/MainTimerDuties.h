#pragma once

#include <juce_core/juce_core.h>
#include <functional>
#include "platform/Hook.h"

// The counted duties of the main component's 30 Hz timer. Each counter runs
// on its own and fires on the tick it reaches its limit, then starts again:
//   every 60th tick (2 s): the controller check, the status banner with the
//   media folder looked at again, the reconnect check of a returned audio
//   interface and the keys MIDI button;
//   every 60th tick after the preset-write gate: the report context.
// The main component calls tickDevices() on every tick after the start-up,
// and tickReports() only while no preset write runs; the duties are its
// hooks, each skipped while empty. Message thread only.
class MainTimerDuties
{
public:
    static constexpr int deviceTicks = 60, reportTicks = 60;

    //==============================================================================
    Hook<void()> checkControllers, forceStatusBanner, checkReconnect, refreshKeysMidiButton;
    Hook<void()> updateReportContext;

    //==============================================================================
    void tickDevices();
    void tickReports();

private:
    static void call (const std::function<void()>& duty)   { if (duty != nullptr) duty(); }

    int deviceCounter = 0, reportCounter = 0;
};
