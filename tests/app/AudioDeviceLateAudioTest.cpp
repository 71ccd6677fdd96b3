// The program started while no JACK server runs (a player who starts the
// server after Tonmarr): the start-up says that no device opened, the
// program keeps looking for one, and once the server is up the guitar is
// heard through it without a visit to Audio Settings.

#include "AppProcess.h"
#include "audio/JackProbe.h"
#include "audio/PrivateJackServer.h"
#include "rig/PresetLibrary.h"
#include "support/TestSupport.h"
#include <gtest/gtest.h>
#include <unistd.h>

using namespace testsupport;
using namespace apptest;

TEST (AudioDeviceLateAudio, AServerStartedAfterTheProgramIsPlayedThroughWithin5Seconds)
{
    using Started = PrivateJackServer::Started;
    // Not started yet: the program finds no server of this name.
    PrivateJackServer server ("tonmarr-late-" + std::to_string (::getpid()));

    auto* display = openTestDisplay();
    ASSERT_NE (display, nullptr) << "no X display";

    // A player whose last session played an empty rig, not muted.
    TempFolder home;
    const auto profile = home.get().getChildFile (".config/Tonmarr/Profiles/Default");
    ASSERT_TRUE (profile.createDirectory());
    ASSERT_TRUE (PresetLibrary::writeLastSession (profile, Preset(), false, {}));

    AppRun app (home.get(), {});
    const auto window = app.waitForWindow (display);
    ASSERT_NE (window, 0u);
    ASSERT_TRUE (pumpUntil ([&] { return app.logText().contains ("Daily backup checked in "); }, 30000)) << app.logText();
    if (app.logText().contains ("Start-up: audio device opened"))
        GTEST_SKIP() << "a device other than JACK opens on this machine";
    EXPECT_TRUE (app.logText().contains ("Start-up: no audio device opened")) << app.logText();

    // Five seconds on, the server starts.
    pump (5000);
    const auto started = server.start();
    if (started == Started::noSlot)
        GTEST_SKIP() << "JACK runs as many servers on this machine as it allows; none was free for a minute";
    ASSERT_EQ (started, Started::yes) << "jackd did not start";
    const auto serverUp = juce::Time::getMillisecondCounter();

    // A tone into the program's input comes back from its output.
    Probe probe ("tonmarr-late-probe", 4800);
    ASSERT_TRUE (probe.isOpen());
    probe.playSine (0.4f, 1000.0);
    bool fed = false, heard = false;
    float level = 0.0f;

    while (! heard && juce::Time::getMillisecondCounter() - serverUp < 8000)
    {
        pump (100);

        // Connected again each time: the program's ports come and may come again
        // while its device opens (a connection made already is kept).
        const bool feeding = probe.feed (appPort (true, 1)), listening = probe.listen (appPort (false, 1), 0);
        fed = fed || (feeding && listening);

        if (! fed)
            continue;

        probe.record();
        if (! pumpUntil ([&] { return probe.hasRecorded (2400); }, 2000))
            continue;

        level = peak (probe.samples (0), 0, 2400);
        heard = level > 0.35f;
    }

    const auto heardAfter = juce::Time::getMillisecondCounter() - serverUp;
    RecordProperty ("heardAfterMs", (int) heardAfter);
    EXPECT_TRUE (heard) << "ports connected " << fed << ", peak " << level << "\n" << app.logText();
    EXPECT_LE (heardAfter, 5000u) << "heard " << heardAfter << " ms after the server started";
    EXPECT_TRUE (app.logText().contains ("Audio interface listed again: reopening")) << app.logText();

    ASSERT_TRUE (app.closeAndWaitForExit (display, window));
    EXPECT_TRUE (app.exitedCleanly()) << "status " << app.rawStatus();
    closeTestDisplay (display);
}
