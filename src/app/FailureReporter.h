#pragma once

#include "app/Diagnostics.h"
#include "app/ModuleMap.h"
#include "app/StackCapture.h"

#include <juce_core/juce_core.h>
#include <atomic>
#include <pthread.h>
#include <semaphore.h>
#include <sys/types.h>

// Crash, runtime-failure and hang reports with their dump files, written by
// the failure path: in a process that may be badly broken (a corrupted heap,
// a blown stack, a lock held by the crashed thread) everything it touches is
// prepared in advance, text is assembled by hand and written with raw system
// calls. Also takes the message thread's stack for the watchdog.
class FailureReporter
{
public:
    static FailureReporter& instance() noexcept   { return shared; }

    // Sets the reports folder up beside the Logs folder, reads the module
    // map and installs the abort, terminate and stack-capture handlers. The
    // calling thread is taken as the message thread.
    void prepare (const juce::File& logsFolder);

    // See Diagnostics::writeFailureReport.
    void writeReport (const Diagnostics::Fault* fault, const char* message);

    void captureMessageThreadStack();
    void setHangFacts (bool hung, int secondsWithoutBeat);
    void refreshTimeOffset();
    void forgetPendingReport();
    const char* findModulePath (uintptr_t address, bool rereadMap) noexcept;

private:
    FailureReporter() = default;

    // Made before main, so that the failure path never starts it.
    static FailureReporter shared;

    struct CivilTime { unsigned year, month, day, hour, minute, second; };

    CivilTime localNow() const noexcept;
    void setFilePath (const char* extension) noexcept;
    void installHandlers();
    void writeDump (const Diagnostics::Fault* fault, uint32_t code, const StackCapture& stack, bool isHang) noexcept;
    void writeReportText (const Diagnostics::Fault* fault, const char* message, uint32_t code,
                          const StackCapture& stack, bool isHang, const CivilTime& time) noexcept;

    static void onCaptureSignal (int, siginfo_t*, void*);

    static constexpr size_t pathBytes = PATH_MAX;
    static constexpr size_t messageBytes = 512;

    char folder[pathBytes] {};
    char pendingPath[pathBytes] {};
    char filePath[pathBytes + 64] {};
    char baseName[64] {};
    char message[messageBytes] {};

    std::atomic<bool> inProgress { false };
    std::atomic<long> utcOffsetSeconds { 0 };

    volatile bool hung = false;
    volatile int hangSeconds = 0;

    pthread_t messageThread {};
    volatile pid_t messageThreadId = 0;
    bool messageThreadKnown = false;

    StackCapture crashStack, hangStack;
    sem_t captureDone;
    bool captureReady = false;

    ModuleMap modules;

    JUCE_DECLARE_NON_COPYABLE (FailureReporter)
};
