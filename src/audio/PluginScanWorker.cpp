/*
 * Runs the scanning child: it recognises its command line, installs fault handlers, connects to
 * the application and answers scan requests in order of arrival. Incoming messages are queued
 * under a lock and handled on the message thread, where plug-in code is run. A crash or a lost
 * connection ends the process through its exit code, without normal cleanup.
 */
#include "audio/PluginScanWorker.h"
#include "audio/PluginScanner.h"

#include <csignal>
#include <exception>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

const char* const pluginScannerProcessId = "TonmarrPluginScanner";

bool isPluginScannerCommandLine (const juce::String& commandLine)
{
    return commandLine.contains ("--" + juce::String (pluginScannerProcessId) + ":");
}

namespace
{
    // A plug-in took the scanner down: leave at once with the code the
    // application reads as "crashed while scanning", without a core file.
    [[noreturn]] void scannerFaultExit (int) noexcept { _exit (3); }
    [[noreturn]] void scannerTerminate() noexcept     { _exit (3); }

    void installScannerFaultHandlers()
    {
        // A stack overflow leaves no room on the normal stack for the handler, so SA_ONSTACK runs
        // it on this one. It is static because it must outlive this function.
        static char alternateStack[64 * 1024];
        stack_t ss {};
        ss.ss_sp = alternateStack;
        ss.ss_size = sizeof (alternateStack);
        sigaltstack (&ss, nullptr);

        struct sigaction action {};
        action.sa_handler = scannerFaultExit;
        action.sa_flags = SA_ONSTACK;
        sigemptyset (&action.sa_mask);

        for (auto sig : { SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT })
            sigaction (sig, &action, nullptr);

        std::set_terminate (scannerTerminate);

        rlimit noCore { 0, 0 };
        setrlimit (RLIMIT_CORE, &noCore);

        // Die with the application, even when it is killed.
        prctl (PR_SET_PDEATHSIG, SIGKILL);

        // The death signal covers a parent that ends from now on. Parent id 1 means the
        // application had already gone and the child was passed to init.
        if (getppid() == 1)
            _exit (1);
    }
}

PluginScanWorker::PluginScanWorker()
{
    formatManager.addDefaultFormats();
}

PluginScanWorker::~PluginScanWorker()
{
    // An update still queued must not call into a destroyed object.
    cancelPendingUpdate();
}

bool PluginScanWorker::startFromCommandLine (const juce::String& commandLine)
{
    if (! isPluginScannerCommandLine (commandLine))
        return false;

    installScannerFaultHandlers();

    // The library wants its own argument first.
    const auto prefix = "--" + juce::String (pluginScannerProcessId) + ":";
    return initialiseFromCommandLine (commandLine.fromFirstOccurrenceOf (prefix, true, false).unquoted(),
                                      pluginScannerProcessId);
}

juce::MemoryBlock PluginScanWorker::scanRequest (const juce::MemoryBlock& request)
{
    juce::MemoryInputStream in (request, false);
    const auto formatName = in.readString();
    const auto fileOrIdentifier = in.readString();

    juce::OwnedArray<juce::PluginDescription> found;

    // An unknown format name matches nothing and gives a reply without plug-ins, so the
    // application still gets its answer.
    for (auto* format : formatManager.getFormats())
        if (format->getName() == formatName)
            format->findAllTypesForFile (found, fileOrIdentifier);

    return makeScanReply (fileOrIdentifier, found);
}

void PluginScanWorker::handleMessageFromCoordinator (const juce::MemoryBlock& message)
{
    if (message.isEmpty())
        return;

    {
        const juce::ScopedLock sl (lock);
        pending.add (message);
    }

    triggerAsyncUpdate();
}

void PluginScanWorker::handleConnectionLost()
{
    _exit (1);
}

void PluginScanWorker::handleAsyncUpdate()
{
    // Several triggers can merge into one callback, so the queue is drained here. The lock is
    // released before scanning so that new requests can be queued during a slow scan.
    for (;;)
    {
        juce::MemoryBlock request;

        {
            const juce::ScopedLock sl (lock);

            if (pending.isEmpty())
                return;

            request = pending.removeAndReturn (0);
        }

        sendMessageToCoordinator (scanRequest (request));
    }
}
