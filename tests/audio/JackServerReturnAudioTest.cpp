// A JACK server that quits and comes back while the program runs: the engine
// sees that nothing plays, the interface-return check looks for the device
// again and the rig plays through the new server without a restart. The test
// runs a server of its own under a private name, which it stops and starts.

#include "audio/AudioEngine.h"
#include "audio/JackProbe.h"
#include "app/Diagnostics.h"
#include "rig/InterfaceReconnect.h"
#include "support/TestSupport.h"
#include <gtest/gtest.h>
#include <csignal>
#include <fcntl.h>
#include <cstdlib>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

using namespace testsupport;

namespace
{
// jackd with the dummy driver under a name no other test uses.
class PrivateJackServer
{
public:
    explicit PrivateJackServer (std::string serverName) : name (std::move (serverName))
    {
        // Every client of this process, JUCE's included, talks to this server.
        ::setenv ("JACK_DEFAULT_SERVER", name.c_str(), 1);
        ::setenv ("JACK_NO_AUDIO_RESERVATION", "1", 1);
    }

    ~PrivateJackServer()   { stop(); }

    enum class Started { yes, no, noSlot };

    // JACK allows a few servers per machine: while others hold every slot
    // the start is tried again, for a minute.
    Started start()
    {
        const auto end = juce::Time::getMillisecondCounter() + 60000;

        for (;;)
        {
            if (launch())
                return Started::yes;

            if (! output.loadFileAsString().contains ("Too many servers"))
                return Started::no;

            if (juce::Time::getMillisecondCounter() > end)
                return Started::noSlot;

            pump (1000);
        }
    }

    void stop()
    {
        if (pid <= 0)
            return;

        ::kill (pid, SIGTERM);
        int status = 0;
        ::waitpid (pid, &status, 0);
        pid = -1;
    }

private:
    bool launch()
    {
        std::vector<std::string> args { "jackd", "-n", name, "--no-realtime", "-d", "dummy", "-r", "48000", "-p", "128" };
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back (a.data());
        argv.push_back (nullptr);

        posix_spawn_file_actions_t actions;
        ::posix_spawn_file_actions_init (&actions);
        const auto path = output.getFullPathName().toStdString();
        ::posix_spawn_file_actions_addopen (&actions, 1, path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::posix_spawn_file_actions_adddup2 (&actions, 1, 2);
        const auto spawned = ::posix_spawnp (&pid, "jackd", &actions, nullptr, argv.data(), environ);
        ::posix_spawn_file_actions_destroy (&actions);

        if (spawned != 0)
        {
            pid = -1;
            return false;
        }

        // Up once a client can join it.
        const bool up = pumpUntil ([this]
        {
            jack_status_t status {};
            auto* client = jack_client_open ("tonmarr-return-wait", JackNoStartServer, &status);
            if (client != nullptr)
                jack_client_close (client);
            return client != nullptr || ! isRunning();
        }, 20000) && isRunning();

        if (! up)
            stop();

        return up;
    }

    bool isRunning()
    {
        return pid > 0 && ::waitpid (pid, nullptr, WNOHANG) == 0;
    }

    std::string name;
    juce::TemporaryFile log { ".txt" };
    const juce::File& output = log.getFile();
    pid_t pid = -1;
};

bool logged (const juce::String& text)
{
    for (const auto& line : Diagnostics::getLastLines())
        if (line.contains (text))
            return true;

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
    bool back = false;
    for (int check = 0; check < 80 && ! back; ++check)
    {
        reconnect.check (false);
        back = pumpUntil ([&] { return engine.isRunning(); }, 250);
    }
    EXPECT_TRUE (back) << engine.getLastDeviceError();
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
