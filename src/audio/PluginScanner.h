#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include "platform/Hook.h"

// Request to the scan child: the format name and the file or identifier, each
// a zero-terminated UTF-8 string.
juce::MemoryBlock makeScanRequest (const juce::String& formatName, const juce::String& fileOrIdentifier);

// The child's answer: a "SCAN" document naming the file, one description per plug-in found.
juce::MemoryBlock makeScanReply (const juce::String& fileOrIdentifier,
                                 const juce::OwnedArray<juce::PluginDescription>& found);

// Accepts a reply only when it is a "SCAN" document for exactly this file;
// the descriptions it holds are added to out.
bool parseScanReply (const juce::MemoryBlock& reply, const juce::String& fileOrIdentifier,
                     juce::OwnedArray<juce::PluginDescription>& out);

// The known list's custom scanner: every plug-in file is scanned in a child
// process (this executable in scanner mode), so a plug-in that crashes or
// hangs while scanned only costs the child. When no child can be started the
// rest of the run is scanned inside the application.
class PluginScanner : public juce::KnownPluginList::CustomScanner
{
public:
    struct Options
    {
        // The executable started as the scan child; this program's own by default.
        juce::File executable = juce::File::getSpecialLocation (juce::File::currentExecutableFile);

        // How long one file may take before its child is ended and the file skipped.
        int answerTimeoutMs = 60000;

        // Called at the first file scanned: the launch has come far enough to count
    // as good. ScanHooks::applicationOptions wires these to the application.
        Hook<void()> onFirstScan;

        // The activity named in crash reports; an empty text clears it.
        Hook<void (const juce::String&)> setActivity;

        // Log lines; the application log by default.
        Hook<void (const juce::String&)> log;
    };

    PluginScanner();
    explicit PluginScanner (Options options);
    ~PluginScanner() override;

    bool findPluginTypesFor (juce::AudioPluginFormat& format,
                             juce::OwnedArray<juce::PluginDescription>& result,
                             const juce::String& fileOrIdentifier) override;
    void scanFinished() override;

    enum ScanResult { scanned = 0, failed = 1, scanInProcess = 2 };
    ScanResult scanOutOfProcess (juce::AudioPluginFormat& format,
                                 juce::OwnedArray<juce::PluginDescription>& result,
                                 const juce::String& fileOrIdentifier);

    bool isScanningInProcess() const noexcept { return inProcessMode; }

    class Coordinator;

private:
    void writeLog (const juce::String& line) const;
    bool stopRequested() const;

    Options options;
    std::unique_ptr<Coordinator> coordinator;
    bool inProcessMode = false;
    bool firstCallDone = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginScanner)
};

// The application's side of one scan child. Replies and the loss of the
// connection arrive on the connection's thread and are handed to the scanning
// thread through the queue. Destroying it ends the child.
class PluginScanner::Coordinator : public juce::ChildProcessCoordinator
{
public:
    Coordinator() = default;
    ~Coordinator() override;

    bool launch (const juce::File& executable);

    void handleMessageFromWorker (const juce::MemoryBlock& message) override;
    void handleConnectionLost() override;

    enum class Wait { reply, lost, nothing };

    // Waits up to the given time for a reply or the end of the child.
    Wait waitForReply (juce::MemoryBlock& reply, int milliseconds);

    // Ends the child without waiting for it to leave by itself.
    void forceEnd();

private:
    bool childHasExited();

    std::mutex mutex;
    std::condition_variable condition;
    std::deque<juce::MemoryBlock> replies;
    bool connectionLost = false;
    int childPid = -1;
};
