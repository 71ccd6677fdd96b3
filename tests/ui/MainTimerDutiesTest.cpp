// The counted duties of the main component's timer: each counter fires on
// its own tick, in the duties' order.

#include "ui/MainTimerDuties.h"

#include <gtest/gtest.h>

TEST (MainTimerDuties, EachCounterFiresOnItsOwnTickInTheDutiesOrder)
{
    MainTimerDuties duties;
    juce::StringArray calls;

    duties.checkControllers = [&] { calls.add ("controllers"); };
    duties.forceStatusBanner = [&] { calls.add ("banner"); };
    duties.checkReconnect = [&] { calls.add ("reconnect"); };
    duties.refreshKeysMidiButton = [&] { calls.add ("keysMidi"); };
    duties.updateReportContext = [&] { calls.add ("report"); };

    for (int tick = 1; tick < MainTimerDuties::deviceTicks; ++tick)
        duties.tickDevices();

    EXPECT_TRUE (calls.isEmpty());
    duties.tickDevices();
    EXPECT_EQ (calls, juce::StringArray ({ "controllers", "banner", "reconnect", "keysMidi" }));

    // Then every 60th tick again.
    calls.clear();
    for (int tick = 0; tick < 2 * MainTimerDuties::deviceTicks; ++tick)
        duties.tickDevices();

    EXPECT_EQ (calls.size(), 8);

    // The report context counts only the ticks it is given.
    calls.clear();
    for (int tick = 1; tick < MainTimerDuties::reportTicks; ++tick)
        duties.tickReports();

    EXPECT_TRUE (calls.isEmpty());
    duties.tickReports();
    EXPECT_EQ (calls, juce::StringArray ({ "report" }));
}
