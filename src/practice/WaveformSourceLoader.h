#pragma once

#include "app/RetiredThreads.h"
#include <juce_audio_formats/juce_audio_formats.h>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

// Opens the reader of a backing track for the waveform on a thread of its
// own, so that the file's header (which for an MP3 without an index means a
// scan of the whole file) is never read on the message thread. The message
// thread asks for the result with poll(); a newer open() supersedes the one
// running, whose reader is then dropped.
//
// Destroying the loader waits about 2 s for running opens; one still stuck in
// the file's I/O is left to end on its own, holding its own shares of what it
// uses. Message thread only, apart from the loader threads it starts.
class WaveformSourceLoader
{
public:
    // Opens a reader for a file; called on loader threads, so it must be
    // thread-safe. Null when the file cannot be read.
    using ReaderFactory = std::function<std::unique_ptr<juce::AudioFormatReader> (const juce::File&)>;

    // Without a factory every format the program plays is read.
    explicit WaveformSourceLoader (ReaderFactory factory = {});
    ~WaveformSourceLoader();

    void open (const juce::File& file);
    void cancel();
    bool isOpening() const noexcept   { return current != nullptr; }

    struct Result
    {
        juce::File file;
        std::unique_ptr<juce::AudioFormatReader> reader;   // null when the file could not be read
    };

    // The finished open, once; an empty result (no file) while none finished.
    Result poll();

private:
    struct Job
    {
        juce::File file;
        std::atomic<bool> done { false };
        std::unique_ptr<juce::AudioFormatReader> reader;
        std::thread thread;
    };

    ReaderFactory factory;
    std::shared_ptr<Job> current;
    RetiredThreads retired;   // waits for its threads when the loader goes

    JUCE_DECLARE_NON_COPYABLE (WaveformSourceLoader)
};
