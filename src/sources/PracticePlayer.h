#pragma once

#include "app/RetiredThreads.h"
#include "audio/AuxSource.h"
#include "sources/BandLimitedResampler.h"
#include "sources/DecodedTrack.h"
#include <juce_audio_formats/juce_audio_formats.h>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

// The backing-track player. A whole file is decoded, key-shifted and
// time-stretched on a loader thread of its own; the finished DecodedTrack
// reaches the audio thread through an atomic pointer exchange, and the audio
// thread then only reads it: sample by sample at the track's own rate, else
// through a band-limited resampler for the device rate, made on the message
// thread (pollLoad) and handed over the same way as tracks.
//
// Times exchanged with the caller (position, duration, seek, loop) are seconds
// of the source file whatever the tempo ratio. Destroying the player waits
// about 2 s for its loader threads; one still stuck (in a reader's I/O, say)
// is left to end on its own, holding its own shares of what it uses.
class PracticePlayer : public AuxSource
{
public:
    // Opens a reader for a file; called on loader threads, so it must be
    // thread-safe. Null when the file cannot be read.
    using ReaderFactory = std::function<std::unique_ptr<juce::AudioFormatReader> (const juce::File&)>;

    // The bytes loader jobs may hold at once. Large tracks are refused up
    // front rather than allocated, since an oversized allocation does not fail
    // but brings the out-of-memory killer.
    class MemoryBudget
    {
    public:
        explicit MemoryBudget (juce::int64 limitBytes);
        bool tryReserve (juce::int64 bytes);
        void release (juce::int64 bytes);
        juce::int64 getReserved() const { return reserved.load(); }
        juce::int64 getLimit() const { return limit; }

        // A quarter of the RAM, at most 3 GiB.
        static juce::int64 defaultLimit();

    private:
        const juce::int64 limit;
        std::atomic<juce::int64> reserved { 0 };
    };

    struct LoadRequest
    {
        juce::File file;
        double tempoRatio = 1.0;
        int keySemitones = 0;
    };

    struct JobState
    {
        std::atomic<bool> cancel { false };
        std::atomic<bool> done { false };
        std::unique_ptr<DecodedTrack> result;
    };

    // What the player added in the last block, for the recorder.
    struct Tap
    {
        const float* const* channels = nullptr;
        int numChannels = 0;
        int numSamples = 0;
        bool filled = false;
    };

    // Without a factory the application's formats (registerAudioFormats) are
    // read; a budget of 0 or less takes MemoryBudget::defaultLimit.
    explicit PracticePlayer (ReaderFactory readerFactory = {}, juce::int64 memoryBudgetBytes = 0);
    ~PracticePlayer() override;

    // A reader factory that tries the formats of a fresh manager filled by the
    // given function (for instance registerAudioFormats).
    static ReaderFactory makeReaderFactory (std::function<void (juce::AudioFormatManager&)> registerFormats);

    // Message thread: loading.
    void load (const juce::File& file, double tempoRatio, int keySemitones);
    bool pollLoad();
    void unload();
    void cancelLoad();
    bool isLoading() const { return loading; }
    juce::String getLastError() const { return lastError; }
    // A notice on the last loaded track (a file cut off), empty when none.
    juce::String getLoadNotice() const { return loadNotice; }
    double getDurationSeconds() const { return duration.load(); }

    // Message thread: playback control.
    void setPlaying (bool shouldPlay) { playing.store (shouldPlay); }
    bool isPlaying() const { return playing.load(); }
    void seek (double seconds) { seekRequest.store (seconds); }
    double getPositionSeconds() const { return position.load(); }
    // A seek asked for that the audio thread has not made yet: the position
    // is not the track's yet.
    bool isSeekPending() const { return seekRequest.load() >= 0.0; }
    void setLoop (double startSeconds, double endSeconds, bool enabled);
    void setGain (float linearGain) { gain.store (linearGain); }

    // Audio thread. What render adds (and the tap holds) stays within full
    // scale, whatever the file and the gain.
    void prepare (double sampleRate, int blockSize, int numChannels) override;
    void render (float* const* channels, int numChannels, int numSamples, Transport* transport) override;
    Tap getTap() const;

    // The body of a loader job. Null means the cancel flag was seen; any
    // failure is an error text on the returned track.
    static std::unique_ptr<DecodedTrack> decodeAndRender (const juce::File& file, double tempoRatio, int keySemitones,
                                                          const std::atomic<bool>& cancel,
                                                          const ReaderFactory& readerFactory,
                                                          MemoryBudget& budget);

    static constexpr int readChunkSamples = 16384;
    static constexpr int maxRetiredJobs = 3;

private:
    struct Job
    {
        std::shared_ptr<JobState> state;
        std::thread thread;
    };

    bool startJob (const LoadRequest& request);
    // Hands the audio thread a resampler for the published track's rate and
    // the device's, when it lacks one; frees the one it gave back.
    void updateResampler();
    void publishEmptyTrack();
    void freeRetiredTrack();
    static void runJob (std::shared_ptr<JobState> state, LoadRequest request, ReaderFactory readerFactory,
                        std::shared_ptr<MemoryBudget> budget);

    ReaderFactory readerFactory;
    std::shared_ptr<MemoryBudget> memoryBudget;

    // Loading (message thread).
    std::unique_ptr<Job> currentJob;
    RetiredThreads retiredJobs;
    std::unique_ptr<LoadRequest> pendingRequest;
    bool loading = false;
    juce::String lastError, loadNotice;

    // Hand-over mailboxes: the message thread fills pendingTrack and empties
    // retiredTrack; the audio thread does the opposite.
    std::atomic<DecodedTrack*> pendingTrack { nullptr };
    std::atomic<DecodedTrack*> retiredTrack { nullptr };
    DecodedTrack* currentTrack = nullptr;   // audio thread only

    // The resampler, handed over like tracks.
    std::atomic<BandLimitedResampler*> pendingResampler { nullptr };
    std::atomic<BandLimitedResampler*> retiredResampler { nullptr };
    BandLimitedResampler* currentResampler = nullptr;   // audio thread only
    double publishedRate = 0.0;   // message thread: the rate of the last published track
    double resamplerStep = 0.0;   // message thread: the step of the last resampler handed over
    std::atomic<double> sharedDeviceRate { 44100.0 };

    std::atomic<bool> playing { false };
    std::atomic<double> duration { 0.0 };
    std::atomic<double> position { 0.0 };
    std::atomic<double> seekRequest { -1.0 };
    std::atomic<double> loopStart { 0.0 };
    std::atomic<double> loopEnd { 0.0 };
    std::atomic<bool> loopEnabled { false };
    std::atomic<float> gain { 0.7f };

    // Audio thread.
    double playPosition = 0.0;
    double deviceRate = 44100.0;
    juce::AudioBuffer<float> tap;
    std::atomic<bool> tapFilled { false };   // getTap() may run on another thread
    bool tapClear = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PracticePlayer)
};
