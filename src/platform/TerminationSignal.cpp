/*
 * SIGTERM becomes a call on the message thread by way of a pipe: the signal handler writes one
 * byte, and JUCE's event loop runs readRequests() once the read end is readable. The handler finds
 * the pipe through file-level atomics, so only one object can be served at a time.
 */
#include "platform/TerminationSignal.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace
{
    std::atomic<int> signalWriteEnd { -1 };
    std::atomic<int> signalsReceived { 0 };
    struct sigaction previousAction {};

    // Only async-signal-safe calls here.
    void onTerminationSignal (int)
    {
        const auto savedErrno = errno;
        const auto fd = signalWriteEnd.load();

        // fetch_add returns the count before this signal: the first sees 0 and writes, the second
        // sees 1 and falls back to the default action.
        if (signalsReceived.fetch_add (1) > 0 || fd < 0)
        {
            ::signal (SIGTERM, SIG_DFL);
            ::raise (SIGTERM);
        }
        else
        {
            const char byte = 't';
            [[maybe_unused]] const auto written = ::write (fd, &byte, 1);
        }

        errno = savedErrno;
    }
}

TerminationSignal::TerminationSignal (std::function<void()> handler)
    : onRequest (std::move (handler))
{
    jassert (signalWriteEnd.load() < 0);

    int fds[2];

    if (::pipe2 (fds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;

    readEnd = fds[0];
    writeEnd = fds[1];
    signalsReceived = 0;
    signalWriteEnd = writeEnd;

    juce::LinuxEventLoop::registerFdCallback (readEnd, [this] (int fd) { readRequests (fd); });

    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset (&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction (SIGTERM, &action, &previousAction);
}

TerminationSignal::~TerminationSignal()
{
    if (readEnd < 0)
        return;

    ::sigaction (SIGTERM, &previousAction, nullptr);
    signalWriteEnd = -1;
    juce::LinuxEventLoop::unregisterFdCallback (readEnd);
    ::close (readEnd);
    ::close (writeEnd);
}

void TerminationSignal::readRequests (int fd)
{
    char bytes[16];
    bool requested = false;

    // The read end is non-blocking, so the loop stops once the pipe is empty; several bytes make
    // one request.
    while (::read (fd, bytes, sizeof (bytes)) > 0)
        requested = true;

    if (requested && onRequest != nullptr)
        onRequest();
}
