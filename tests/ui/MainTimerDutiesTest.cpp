// The counted duties of the main component's timer: each counter fires on
// its own tick, and the key bindings are looked at again only when they
// changed.

#include "ui/MainTimerDuties.h"

#include <gtest/gtest.h>

TEST (MainTimerDuties, EachCounterFiresOnItsOwnTickInTheDutiesOrder)
{
    MainTimerDuties duties;
    juce::StringArray calls;
    int signatureReads = 0;
    juce::String signature ("a;");

    duties.checkControllers = [&] { calls.add ("controllers"); };
    duties.forceStatusBanner = [&] { calls.add ("banner"); };
    duties.checkReconnect = [&] { calls.add ("reconnect"); };
    duties.refreshKeysMidiButton = [&] { calls.add ("keysMidi"); };
    duties.keyBindingSignature = [&] { ++signatureReads; return signature; };
    duties.keyBindingsChanged = [&] { calls.add ("keys"); };
    duties.updateReportContext = [&] { calls.add ("report"); };

    for (int tick = 1; tick <= 59; ++tick)
        duties.tickDevices();

    // Five looks at the bindings; only the first saw a new signature.
    EXPECT_EQ (signatureReads, 5);
    EXPECT_EQ (calls, juce::StringArray ({ "keys" }));

    duties.tickDevices();
    EXPECT_EQ (signatureReads, 6);
    EXPECT_EQ (calls, juce::StringArray ({ "keys", "controllers", "banner", "reconnect", "keysMidi" }));

    // A changed binding shows at the next tenth tick, or at once when asked.
    calls.clear();
    signature = "b;";
    duties.checkKeyBindingsSoon();
    duties.tickDevices();
    EXPECT_EQ (calls, juce::StringArray ({ "keys" }));

    for (int tick = 0; tick < 30; ++tick)
        duties.tickDevices();

    EXPECT_EQ (calls, juce::StringArray ({ "keys" }));

    // The report context counts only the ticks it is given.
    for (int tick = 1; tick < MainTimerDuties::reportTicks; ++tick)
        duties.tickReports();

    EXPECT_FALSE (calls.contains ("report"));
    duties.tickReports();
    EXPECT_TRUE (calls.contains ("report"));
}
