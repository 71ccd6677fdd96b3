#pragma once

// A JACK server of a test's own: jackd with the dummy driver under a private
// name, which the test stops and starts. Every client of the test's process
// (JUCE's included) and the programs it starts talk to it.

#include "support/TestSupport.h"
#include <jack/jack.h>
#include <juce_core/juce_core.h>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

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

            testsupport::pump (1000);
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
        const bool up = testsupport::pumpUntil ([this]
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
