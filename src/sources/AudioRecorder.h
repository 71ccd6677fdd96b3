#pragma once

#include "audio/AuxSource.h"
#include "sources/RecorderEditLock.h"
#include "sources/TakeNames.h"
#include <juce_audio_formats/juce_audio_formats.h>
#include <atomic>
#include <thread>

struct RecorderBuffers;
class Transport;

// The audio recorder: one take of up to five minutes of the rig as it is
// heard, started after a count-in on the transport's quarter notes or by the
// first loud sample, with one overdub ("dub") layer at a time kept apart so
// that the latest can be undone, the backing track captured beside the take,
// and playback once or in a loop. Takes load from audio files and are written
// as WAV files in the media folder's Recordings folder.
//
// The engine holds it by value, registers it as its second auxiliary source
// and calls, on the audio thread and in this order every block: beginBlock,
// captureOutput (the rig after the output gain, before any auxiliary source),
// render (among the auxiliary sources: the take's playback) and
// capturePracticeTap (what the backing-track player added in the block).
// Those calls never allocate, lock, log or wait; all six buffers (record,
// take and practice mix, left and right) are allocated for the full five
// minutes in prepare. A take held over a change of the device rate is
// converted to the new rate on a thread of its own, not inside prepare.
//
// Everything else runs on the message thread. Operations that change the
// recorder raise a suspended flag and wait, in 1 ms sleeps, until the audio
// thread has left the recorder (the audio thread skips the recorder while the
// flag is up); they give up after 250 tries and then change nothing,
// returning false. prepare waits without a limit. The state, flags and
// counters are atomics, read without the lock; the names have a lock of
// their own.
class AudioRecorder : public AuxSource
{
public:
    enum State
    {
        idle = 0,
        countingIn = 1,
        recording = 2,
        dubbing = 3,
        playing = 4,
        waitingForSignal = 5
    };

    // What writeTakeWav writes.
    enum WavKind
    {
        takeWithLayer = 0,          // the take with its kept dub layer
        takeWithBackingTrack = 1,   // the same plus the captured backing track
        dubLayerOnly = 2            // the latest dub layer alone
    };

    static constexpr double maxTakeSeconds = 300.0;
    static constexpr float signalThreshold = 0.012f;
    static constexpr int editTries = 250;
    static constexpr float defaultLevelDb = -6.0f;

    AudioRecorder();
    ~AudioRecorder() override;

    //==============================================================================
    // Audio thread.
    void beginBlock (Transport* transport, int numSamples) noexcept;
    void captureOutput (const float* const* channels, int numChannels, int numSamples) noexcept;
    void render (float* const* channels, int numChannels, int numSamples, Transport* transport) override;
    void capturePracticeTap (const float* const* tap, int tapChannels, int numSamples, bool tapFilled) noexcept;

    // At the device's start (message thread): sizes the buffers for 300 s at
    // the rate, keeping the take (resampled when the rate changed) and
    // stopping any recording first.
    void prepare (double sampleRate, int blockSize, int numChannels) override;

    //==============================================================================
    // Message thread: recording. Each returns false when it did nothing.

    // A new take named after the song. A count-in of beats > 0 counts the
    // transport's quarter notes first; without one, waitForSignal waits for
    // the first sample of at least signalThreshold, else recording starts at once.
    bool startRecording (int countInBeats, bool waitForSignal, const juce::String& songName);
    // A layer over the take, after the same count-in or wait; the layer kept
    // from the dub before is merged into the take first.
    bool startDub (int countInBeats, bool waitForSignal);
    // Ends a count-in, wait, recording or dub: a recording becomes the take,
    // a dub its kept layer; a dub that had not begun is dropped.
    bool stopRecording();
    // Drops the running dub (the take stays), or starts the running recording
    // over as a new take under the next name.
    bool restartTake();
    // Finalises a take that the audio thread ended at the five-minute limit;
    // true when a take exists afterwards. Polled by the panel.
    bool finishPendingTake();
    // Removes the latest layer; the unsaved flag returns to its value before that dub.
    bool undoDub();
    bool discardTake();

    //==============================================================================
    // Message thread: playback.
    bool play();
    bool stopPlayback();
    void setLevelDb (float dB);
    float getLevelDb() const;
    void setLoopPlayback (bool shouldLoop)   { loopPlayback.store (shouldLoop); }
    bool isLoopPlayback() const              { return loopPlayback.load(); }

    //==============================================================================
    // Any thread: reads.
    int getState() const noexcept            { return state.load(); }
    // Counting in, waiting for the first loud sample, recording or dubbing.
    bool isCapturing() const noexcept
    {
        const auto s = getState();
        return s == countingIn || s == recording || s == dubbing || s == waitingForSignal;
    }
    int getCountInRemaining() const noexcept { return countInRemaining.load(); }
    int getDubCount() const noexcept         { return dubCount.load(); }
    double getPlaySeconds() const;
    double getRecordSeconds() const;
    double getTakeSeconds() const;
    bool hasTake() const noexcept;
    bool hasDubLayer() const noexcept;
    bool hasPracticeMix() const noexcept;
    bool hasUnsavedChanges() const noexcept;
    bool canUndoDub() const noexcept;
    bool wasLoadTruncated() const noexcept   { return loadTruncated.load(); }
    // The take is being converted to a new device rate, on a thread of its
    // own: until it is done nothing plays or records and every operation
    // declines (false).
    bool isConverting() const noexcept       { return converting.load(); }
    // The buffers for the device's rate could not be allocated: nothing
    // records or plays until a later prepare gets them.
    bool didBufferAllocationFail() const noexcept   { return noBuffers.load(); }
    int getNumChannels() const noexcept      { return channels.load(); }
    double getSampleRate() const noexcept    { return deviceRate.load(); }
    int getCapacity() const noexcept         { return capacity.load(); }

    void setTakeName (const juce::String& name);
    juce::String getTakeName() const;
    juce::String getSongName() const;

    //==============================================================================
    // Message thread: take files (RecorderTakeFiles loads and writes them).

    // Makes the file the take, resampled to the device rate and cut to five
    // minutes (wasLoadTruncated then says so), named after the file and with
    // no song. Without a format manager WAV, AIFF, FLAC, Ogg Vorbis and MP3
    // are read. False, with the take unchanged, when the file cannot be read.
    bool loadTake (const juce::File& file, juce::AudioFormatManager* formats = nullptr);

    // Writes the take as a WAV file (the extension becomes .wav) through a
    // temporary file that then replaces the target, so a failure leaves no
    // partial file and any earlier file of that name as it was. On success
    // the take is named after the file and counts as saved, unless it changed
    // while the file was written. A failure is logged and its reason returned.
    juce::Result writeTakeWav (const juce::File& file, int kind);

    // "Take N" or "<song> - Take N", the next number after the takes in the
    // recordings folders; a number is handed out once per run.
    juce::String nextTakeName (const juce::String& songName);

    // The media folder's Recordings folder, and a song's subfolder of it (the
    // Recordings folder itself for no song, or a name of only dots and blanks).
    static juce::File recordingsFolder();
    static juce::File songRecordingsFolder (const juce::String& songName);

    // The panel's current take file after the take list was read again: the
    // file while it exists, else none. A file of the same name in another
    // folder belongs to another take and never takes its place.
    static juce::File stillCurrentTakeFile (const juce::File& current);

private:
    class EditScope;
    friend class RecorderTakeFiles;   // loads and writes the take

    // Audio thread.
    bool tickCountIn (Transport* transport, int numSamples) noexcept;
    void beginCapture() noexcept;
    void commitDub() noexcept;
    // Adds the take (with the kept layer when layered) from the play position;
    // at the take's end it wraps, or stops and ends playing.
    void playTake (float* const* out, int numChannels, int offset, int numSamples, bool layered, bool wrap) noexcept;

    // Under the editing lock.
    void finaliseTake() noexcept;
    void clearTake() noexcept;
    void mergeDubLayer() noexcept;
    void clearRecordBuffers (int numSamples) noexcept;
    void stopRecordingLocked();
    bool hasBuffers() const noexcept;

    std::atomic<double> deviceRate { 48000.0 };
    std::atomic<double> takeRate { 48000.0 };
    std::atomic<int> channels { 2 };
    std::atomic<int> capacity { 0 };
    std::unique_ptr<RecorderBuffers> buffers;
    std::atomic<bool> converting { false };
    std::thread conversion;

    std::atomic<int> state { idle };
    std::atomic<bool> loopPlayback { false };
    std::atomic<float> level;
    std::atomic<int> recorded { 0 };
    std::atomic<int> takeLength { 0 };
    std::atomic<int> playPosition { 0 };
    std::atomic<bool> takePresent { false };
    std::atomic<bool> unsaved { false };
    std::atomic<bool> dubLayerKept { false };
    std::atomic<bool> practiceMixCaptured { false };
    bool unsavedBeforeDub = false;
    std::atomic<int> dubCount { 0 };
    std::atomic<int> countInRemaining { 0 };
    int dubLimit = 0;
    std::atomic<bool> dubPending { false };

    RecorderEditLock edits;

    std::atomic<bool> takeEnded { false };
    std::atomic<bool> noBuffers { false };
    std::atomic<bool> loadTruncated { false };
    std::atomic<juce::int64> generation { 0 };

    juce::String takeName, songName;
    TakeNames takeNames;
    juce::CriticalSection nameLock;

    // Audio thread, per block.
    int blockStart = 0;
    bool countedThisBlock = false;
    bool dubEndedInBlock = false;
    struct CaptureSpan { int position = 0, offset = 0, count = 0; } captureSpan;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioRecorder)
};

// The editing lock's scope at the recorder's limit of tries, or without a limit.
class AudioRecorder::EditScope : public RecorderEditLock::Scope
{
public:
    explicit EditScope (AudioRecorder& r, bool waitWithoutLimit = false)
        : Scope (r.edits, waitWithoutLimit ? -1 : editTries), recorder (r)
    {
    }

    // An operation declines while the take is being converted.
    explicit operator bool() const noexcept  { return Scope::operator bool() && ! recorder.converting.load(); }

private:
    const AudioRecorder& recorder;
};
