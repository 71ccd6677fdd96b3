// A JACK server that quits and comes back while the program runs: the engine
// sees that nothing plays, the interface-return check looks for the device
// again and the rig plays through the new server without a restart. The test
// runs a server of its own under a private name, which it stops and starts.

#include "audio/AudioEngine.h"
#include "audio/JackProbe.h"
#include "audio/PrivateJackServer.h"
#include "app/Diagnostics.h"
#include "rig/InterfaceReconnect.h"
#include "support/TestSupport.h"
#include <gtest/gtest.h>

using namespace testsupport;

namespace
{
bool logged (const juce::String& text)
{
    for (const auto& line : Diagnostics::getLastLines())
        if (line.contains (text))
            return true;

    return false;
}

// The checks of the main component's timer, until the device runs again.
bool checkUntilRunning (InterfaceReconnect& reconnect, AudioEngine& engine, int checks)
{
    for (int check = 0; check < checks; ++check)
    {
        reconnect.check (false);
        if (pumpUntil ([&] { return engine.isRunning(); }, 250))
            return true;
    }

    return false;
}

// The probe's sine comes back from the application's output.
float playedBack()
{
    Probe probe ("tonmarr-return-probe");
    if (! probe.isOpen() || ! probe.feed (appPort (true, 1)) || ! probe.listen (appPort (false, 1), 0))
        return -1.0f;

    probe.playSine (0.4f, 1000.0);
    pump (200);
    probe.record();
    if (! pumpUntil ([&] { return probe.hasRecorded (9600); }, 10000))
        return -1.0f;

    return peak (probe.samples (0), 2400, 9600);
}
}

TEST (JackServerReturnAudio, AServerStoppedAndStartedAgainIsPlayedThroughAgain)
{
    using Started = PrivateJackServer::Started;
    PrivateJackServer server ("tonmarr-return-" + std::to_string (::getpid()));
    const auto first = server.start();
    if (first == Started::noSlot)
        GTEST_SKIP() << "JACK runs as many servers on this machine as it allows; none was free for a minute";
    ASSERT_EQ (first, Started::yes) << "jackd did not start";

    TempFolder profile;
    AudioEngine engine (profile.get());
    ASSERT_TRUE (openOnJack (engine)) << engine.getLastDeviceError();
    engine.setOutputMuted (false);
    EXPECT_NEAR (playedBack(), 0.4f, 0.01f);

    InterfaceReconnect reconnect (engine);
    EXPECT_FALSE (reconnect.check (false));
    EXPECT_FALSE (engine.isDeviceLost());

    // The server quits: nothing plays, and nothing can be opened meanwhile.
    server.stop();
    ASSERT_TRUE (pumpUntil ([&] { return engine.isDeviceLost(); }, 10000));
    EXPECT_FALSE (reconnect.check (false));
    EXPECT_FALSE (reconnect.check (false));
    EXPECT_TRUE (engine.isDeviceLost());

    // It comes back: the next checks open it again, as the timer would.
    const auto again = server.start();
    if (again == Started::noSlot)
        GTEST_SKIP() << "another JACK server took the slot this one had";
    ASSERT_EQ (again, Started::yes) << "jackd did not start again";
    EXPECT_TRUE (checkUntilRunning (reconnect, engine, 80)) << engine.getLastDeviceError();
    EXPECT_FALSE (engine.isDeviceLost());
    EXPECT_EQ (engine.getDeviceManager().getCurrentAudioDeviceType(), "JACK");
    EXPECT_TRUE (logged ("Audio interface listed again: reopening system"));
    EXPECT_NEAR (playedBack(), 0.4f, 0.01f);

    // Lost again, and the player chooses "<< none >>" meanwhile: nothing is
    // lost any more, and the server's return opens nothing by itself.
    server.stop();
    ASSERT_TRUE (pumpUntil ([&] { return engine.isDeviceLost(); }, 10000));
    auto none = engine.getDeviceManager().getAudioDeviceSetup();
    none.inputDeviceName = none.outputDeviceName = {};
    engine.getDeviceManager().setAudioDeviceSetup (none, true);
    pumpUntil ([] { return false; }, 200);
    EXPECT_FALSE (engine.isDeviceLost());

    if (server.start() != Started::yes)
        return;

    for (int check = 0; check < 8; ++check)
    {
        EXPECT_FALSE (reconnect.check (false));
        pumpUntil ([] { return false; }, 100);
    }

    EXPECT_FALSE (engine.isRunning());
    EXPECT_EQ (engine.getDeviceManager().getCurrentAudioDevice(), nullptr);
}

TEST (JackServerReturnAudio, AStartWithNoServerLooksForOneUntilItComes)
{
    using Started = PrivateJackServer::Started;
    PrivateJackServer server ("tonmarr-first-" + std::to_string (::getpid()));

    // No server yet, and no audio_settings.xml: nothing opens, and that counts as lost.
    TempFolder profile;
    AudioEngine engine (profile.get());
    engine.start();
    if (engine.getDeviceManager().getCurrentAudioDevice() != nullptr)
        GTEST_SKIP() << "a device other than JACK opens on this machine";
    EXPECT_TRUE (engine.isDeviceLost());
    InterfaceReconnect reconnect (engine);
    EXPECT_FALSE (reconnect.check (false));
    EXPECT_TRUE (engine.isDeviceLost());

    const auto started = server.start();
    if (started == Started::noSlot)
        GTEST_SKIP() << "JACK runs as many servers on this machine as it allows; none was free for a minute";
    ASSERT_EQ (started, Started::yes) << "jackd did not start";

    ASSERT_TRUE (checkUntilRunning (reconnect, engine, 40)) << engine.getLastDeviceError();
    EXPECT_FALSE (engine.isDeviceLost());
    EXPECT_EQ (engine.getDeviceManager().getCurrentAudioDeviceType(), "JACK");
    EXPECT_TRUE (logged ("Audio interface listed again: reopening the default device"));
    engine.setOutputMuted (false);
    EXPECT_NEAR (playedBack(), 0.4f, 0.01f);
}
