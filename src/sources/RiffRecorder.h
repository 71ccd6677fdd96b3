#pragma once

#include "audio/AuxSource.h"
#include "sources/AudioSuspension.h"
#include "sources/BeatProject.h"
#include "sources/JamDrumSequencer.h"
#include "sources/JamState.h"
#include <juce_audio_formats/juce_audio_formats.h>
#include <array>
#include <atomic>
#include <functional>
#include <memory>

class Transport;

// The engine behind JAM: two loop parts, A and B, recorded from the rig's
// output over a drum sequencer that follows the shared Transport. Takes are
// whole bars in SYNC mode or of free length in LOOPER mode; overdub passes
// are summed into the parts with one level of undo; the parts play as A, B or
// A then B, each over its built-in drum style or JSON beat.
//
// An AuxSource of the AudioEngine: prepare() when the device starts,
// processInput() with every block of the rig's output (after the output gain,
// before any auxiliary source is added) and render() to add the drums and
// loops. The Jam window drives it from the message thread through the
// commands below and polls the getters.
//
// Threads: commands, setters and getters run on the message thread. The
// audio thread runs processInput() and render(), never allocates, locks or
// logs, and changes the transport fields with single atomic stores. Every
// command that changes several fields the audio thread reads hands its change
// over as one unit: while the device runs, the audio thread applies it at the
// start of its next block and the command waits for that (1 ms at a time, at
// most 250 times), so no block is skipped; otherwise it runs inside the
// suspension, which waits the same way for any audio pass to leave. A command
// that cannot get through changes nothing and reports false. prepare() waits
// without a limit. The part-start callback is called on the message thread
// after the command's change.
class RiffRecorder : public AuxSource
{
public:
    enum Section { sectionA = 0, sectionB = 1 };

    static constexpr int overviewBins = 512;
    static constexpr int maxBars = 12;
    static constexpr int looperDubLength = 1 << 30;
    static constexpr float signalThreshold = 0.012f;

    static const char* const busyMessage;           // "Jam is busy. Stop playback and try again."

    RiffRecorder();
    ~RiffRecorder() override;

    //==============================================================================
    // Audio device start (message thread, no block running) and the audio thread.
    void prepare (double sampleRate, int blockSize, int numChannels) override;
    void render (float* const* channels, int numChannels, int numSamples, Transport* transport) override;

    // The rig's output of this block; the right input is channel 1 when there
    // is one, else the left serves both.
    void processInput (const float* const* channels, int numChannels, int numSamples, Transport* transport);

    // After processInput: how many samples of this block lay in the count-in
    // (-1 when none), and whether the count-in began in this block. The engine
    // hands both to the metronome.
    int getCountInReportOffset() const noexcept              { return countInReportOffset; }
    bool getCountInReportRestart() const noexcept            { return countInReportRestart; }

    // Set by the engine while its device calls back: commands are then
    // handed to the audio thread, which applies each at the start of a block.
    void setAudioThreadRunning (bool running);

    // An audio pass inside the engine. While one exists no command changes
    // the fields it reads; it fails (and the pass must skip) while a command
    // holds the suspension or the engine is unavailable.
    class AudioPass
    {
    public:
        explicit AudioPass (RiffRecorder& r) noexcept;
        explicit operator bool() const noexcept             { return entered; }
    private:
        AudioSuspension::Pass pass;
        bool entered;
        JUCE_DECLARE_NON_COPYABLE (AudioPass)
    };

    //==============================================================================
    // Commands (message thread). Booleans mean "done".
    bool record();
    bool dub();
    bool recordPartWhilePlaying (int part);
    bool togglePlay();
    bool play();
    bool stop();
    bool cancelPending();
    bool cancelRecordNext();
    bool clearAll();
    bool clearPart (int part);
    bool undoDub();
    bool seek (int part, double fraction);
    bool setActivePart (int part);
    bool setPlayMode (int mode);
    bool setTwoParts (bool on);
    void setPartArmed (int part, bool on);
    bool setPartBars (int part, int bars);
    void setCountInBars (int bars)                           { countInBars.store (juce::jlimit (0, 2, bars)); }
    bool setPartStyle (int part, int style);
    juce::String setPartBeat (int part, const juce::String& json);
    void setDrumLevelDb (float db);
    void setLoopLevelDb (float db);
    void setPartDrums (int part, bool on);
    void setDrumFills (bool on)                              { fills.store (on); }
    void setLooping (bool on)                                { looping.store (on); }
    void setRecEndsWithDub (bool on)                         { recEndsWithDubFlag.store (on); }
    void setDrumKit (int kit)                                { drumKit.store (juce::jlimit (0, 6, kit)); }
    bool setLooperMode (bool on, double bpm);

    // Called on the message thread with the part that starts recording,
    // overdubbing from stop, or playing.
    std::function<void (int)> partStartCallback;

    //==============================================================================
    // Part audio files and the mix bounce (message thread; JamPartFiles and
    // JamMixBounce do the work). Imports and the bounce work on a private
    // engine; the playing one is touched only for the final swap. The
    // formats are the basic set (no M4A) unless the caller gives others.

    // Decodes a file into a part of this engine, which no device may be
    // playing (a private instance).
    bool importIntoPart (int part, const juce::File& file, bool setUnsaved,
                         juce::AudioFormatManager* formats = nullptr);
    // A dropped or chosen file becomes the part's loop; refused while busy
    // or with a dub pending. wasImportTruncated() then tells whether the
    // file was longer than a part holds.
    bool loadPartFromFile (int part, const juce::File& file, bool setUnsaved,
                           juce::AudioFormatManager* formats = nullptr);
    // A saved jam: both parts at once with its tempo and metre (bpm 0 or
    // numerator 0 keep the current ones); a part without its flag is empty.
    bool loadJamAudio (const juce::File& fileA, const juce::File& fileB, bool hasA, bool hasB,
                       double bpm, int numerator, int denominator);
    bool wasImportTruncated() const noexcept                 { return importTruncated.load(); }

    // Records the file as the part's source (unless rawTake) and clears the
    // part's unsaved mark.
    void setPartSourceName (int part, const juce::File& file, bool rawTake);
    juce::File getPartSource (int part) const;

    // Writes the part as a 32-bit float WAV at the engine's rate and channel
    // count to exactly this file (through a temporary file beside it): what
    // plays, or with rawTake the whole take. Refused while busy or with a
    // dub pending, and for an empty part.
    bool writePartWav (int part, const juce::File& file, bool rawTake);
    // The same, with ".wav" added to a name without it and the folder
    // created; then the part's source (unless rawTake) and its saved mark.
    bool savePartWav (int part, const juce::File& file, bool rawTake);
    // Bounces drums and loops offline at the tempo and metre into a stereo
    // WAV that ends on the last bar line (".wav" added when missing).
    bool exportMix (const juce::File& file, double bpm, int numerator, int denominator);

    //==============================================================================
    // FIT and MATCH (message thread; JamPartEdits does the work). The edits
    // need the engine stopped or paused, work on a copy of the part and swap
    // the result in as one command, so a failed edit leaves the part as it
    // was. fitPart and stretchPartToBeats take as long as the stretch (seconds
    // for a long loop) and keep the watchdog fed; the Jam window runs FIT on
    // a thread of its own through JamFitJob.
    bool trimSilence (int part);
    bool detectTempo (double& bpm) const;
    bool alignPartToBeat (int part, double bpm);
    bool stretchPartToBeats (int part);
    bool fitPart (int part, double& tempo);

    // A fresh copy of the part (right equals left for mono), for the Jam
    // window to put back with replacePartAudio; refused while busy or with a
    // dub pending, and for an empty part (length 0, both freed).
    bool copyPartAudio (int part, juce::HeapBlock<float>& left, juce::HeapBlock<float>& right,
                        int& length, int& bars) const;
    // Stopped or paused only; no audio empties the part.
    bool replacePartAudio (int part, const float* left, const float* right, int length, int bars);

    //==============================================================================
    // Getters (message thread; single atomic reads, no side effects).
    int getState() const noexcept                            { return state.load(); }
    bool isCountingIn() const noexcept                       { return getState() == JamState::countingIn; }
    bool isWaitingForSignal() const noexcept                 { return getState() == JamState::waitingForSignal; }
    bool isRecording() const noexcept;
    bool isPlaying() const noexcept;
    bool isPaused() const noexcept                           { return getState() == JamState::paused; }
    bool isOverdubbing() const noexcept                      { return getState() == JamState::overdubbing; }
    bool isDubPending() const noexcept                       { return dubPending.load(); }
    bool isWaitingToDub() const noexcept;
    bool isRecordNextPending() const noexcept;
    bool isDrumsOnlyPlaying() const noexcept                 { return drumsOnly.load(); }

    int getActivePart() const noexcept                       { return activePart.load(); }
    int getPlayingPart() const noexcept                      { return playingPart.load(); }
    int getPlayMode() const noexcept                         { return playMode.load(); }
    bool hasTwoParts() const noexcept                        { return twoParts.load(); }
    bool isPartArmed (int part) const noexcept;
    bool isPartDrumsOn (int part) const noexcept;
    bool anyDrumsOn() const noexcept;
    bool partHasLoop (int part) const noexcept;
    int getPartBars (int part) const noexcept;
    int getPartStyle (int part) const noexcept;
    int getPartRecordedLength (int part) const noexcept;
    int getPartLoopLength (int part) const noexcept;
    double getPartRecordedSeconds (int part) const noexcept;
    float getPartFillFraction (int part) const noexcept;
    juce::String getPartBeatJson (int part) const;
    juce::String getPartBeatTitle (int part) const;

    int getCountInBars() const noexcept                      { return countInBars.load(); }
    int getCountInRemaining() const noexcept                 { return countInRemaining.load(); }
    bool getDrumFills() const noexcept                       { return fills.load(); }
    bool isLooping() const noexcept                          { return looping.load(); }
    bool isLooperMode() const noexcept                       { return looperMode.load(); }
    bool recEndsWithDub() const noexcept                     { return recEndsWithDubFlag.load(); }
    int getDrumKit() const noexcept                          { return drumKit.load(); }
    float getDrumLevelDb() const noexcept;
    float getLoopLevelDb() const noexcept;

    int getPendingPart() const noexcept;
    int getRecordTargetPart() const noexcept;
    bool canUndoDub() const noexcept;
    bool hasUnsavedAudio() const noexcept;
    bool hasSomethingToPlay() const noexcept;
    int getAudioGeneration() const noexcept                  { return audioGeneration.load(); }
    bool isUnavailable() const noexcept                      { return unavailable.load(); }

    float getLoopProgress (int part) const noexcept;
    float getRecordProgress (int part) const noexcept;
    float getPlayheadBars (int part) const noexcept;
    int barsUntilPending() const noexcept;
    int getNextPart (double& seconds) const noexcept;
    int getBarIndex() const noexcept                         { return barIndex.load(); }
    float getBarFraction() const noexcept                    { return barFraction.load(); }

    bool getOverview (int part, float* peaks, int count) const;
    bool getRecordingOverview (int part, float* peaks, int count) const;
    bool getWaveform (int part, float* peaks, int count) const;

    double getSampleRate() const noexcept                    { return sampleRate.load(); }
    int getCapacity() const noexcept                         { return capacity.load(); }
    int getNumChannels() const noexcept                      { return numChannels.load(); }
    double getBpm() const noexcept                           { return bpm.load(); }

    // The part's audio, for drawing and tests: capacity samples, valid up to
    // the recorded length. Message thread, while the part is not recorded.
    const float* getPartSamples (int part, int channel) const noexcept;

    //==============================================================================
    // The shared calculations (both threads).
    int barsToSamples (int bars) const noexcept;
    int samplesToBars (int samples) const noexcept;
    int loopLengthOf (int part) const noexcept;
    int takeLengthFor (int part) const noexcept;
    int firstPlayablePart() const noexcept;
    int nextPartAfter (int part, bool loop) const noexcept;
    int followingPart (int part) const noexcept;

private:
    friend class JamPartFiles;
    friend class JamMixBounce;
    friend class JamPartEdits;

    struct PartAudio
    {
        juce::HeapBlock<float> left, right;
        std::atomic<int> loopLength { 0 }, recordedLength { 0 }, bars { 4 }, style { 0 };
        std::atomic<bool> armed { false };
    };

    // The suspension. Re-entrant on the message thread.
    bool suspend (bool withoutLimit = false);
    void resume();

    class Suspension
    {
    public:
        explicit Suspension (RiffRecorder& r, bool withoutLimit = false) : owner (r), held (r.suspend (withoutLimit)) {}
        ~Suspension()                                        { if (held) owner.resume(); }
        explicit operator bool() const noexcept              { return held; }
    private:
        RiffRecorder& owner;
        bool held;
        JUCE_DECLARE_NON_COPYABLE (Suspension)
    };

    // Runs a command's change as one unit (see the class comment).
    bool runCommand (const std::function<bool()>& body);
    // The same for a command refused while recording, counting in or dubbing.
    bool runIdleCommand (const std::function<bool()>& body);
    void runHandedCommand() noexcept;

    // Marks the running code as a command body, so nested commands run inline.
    struct ScopedCommand
    {
        explicit ScopedCommand (RiffRecorder& r) : owner (r)   { ++owner.commandDepth; }
        ~ScopedCommand()                                        { --owner.commandDepth; }
        RiffRecorder& owner;
    };

    bool isBusyState() const noexcept;
    static bool isValidPart (int part) noexcept              { return part == 0 || part == 1; }
    bool partUsable (int part) const noexcept                { return part == 0 || (part == 1 && twoParts.load()); }
    void callPartStart (int part);

    // Model changes; callers hold the suspension or run on the audio thread.
    void refreshPlayingPart() noexcept;
    void updateLoopLength (int part) noexcept;
    void resetPart (int part) noexcept;
    void clearOverview (int part) noexcept;
    // The right channel as the loops play it: the left one for a mono engine.
    const float* partRight (int part) const noexcept;
    void dropUndo() noexcept;
    void saveUndoCopy (int part) noexcept;
    void restoreUndoCopy (int part) noexcept;
    void markPartsWithLoopsUnsaved() noexcept;
    void setPartLength (int part, int length, bool rebar) noexcept;
    void clearTransport() noexcept;
    int playingPartAfterStop() const noexcept;
    void stopLocked() noexcept;
    void finishTakeEarly() noexcept;
    void startCountIn() noexcept;
    void cancelCountIn() noexcept;
    bool cancelRecordNextLocked() noexcept;
    void dropPendingDub() noexcept;

    // Transitions (Part of the take and dub cycle; audio thread or a command).
    void beginTake() noexcept;
    void advanceTake() noexcept;
    void finishTake() noexcept;
    void startDubPass (int part) noexcept;
    void closeDubPass() noexcept;
    void finishDub() noexcept;
    bool startQueuedRecord() noexcept;
    bool startQueuedRecordAt (int offset) noexcept;

    // Audio thread.
    void countIn (Transport& transport, int numSamples);
    void waitForSignal (const float* inL, const float* inR, int numSamples);
    void writeTake (const float* inL, const float* inR, int numSamples);
    void sumOverdub (const float* inL, const float* inR, int numSamples);
    void presumPendingDub (const float* inL, const float* inR, int numSamples);
    void renderLoops (float* const* channels, int numChannels, int numSamples);
    void publishPosition (double ppq, int beatsPerBar) noexcept;
    void updateDrumsOnlyPosition (double ppq, int beatsPerBar) noexcept;
    void revertPresum() noexcept;
    void fillDrumBlock (JamDrumSequencer::Block& block, double ppq) const noexcept;
    void updateOverview (int part, int start, const float* inL, const float* inR, int n, int total) noexcept;
    void overviewPeaks (int part, int used, float* peaks, int count) const;

    //==============================================================================
    // Format, set by prepare.
    std::atomic<double> sampleRate { 48000.0 };
    std::atomic<int> numChannels { 2 }, capacity { 0 };

    std::array<PartAudio, 2> parts;
    std::array<juce::HeapBlock<float>, 2> undoLeft, undoRight;
    std::array<std::atomic<int>, 2> undoLength {};
    std::atomic<bool> undoAvailable { false };
    std::array<std::array<std::atomic<float>, overviewBins>, 2> overview {};

    // A part's JSON beat, replaced only inside the suspension.
    std::array<std::unique_ptr<const BeatProject>, 2> drumBeats;

    std::atomic<int> unsavedBits { 0 }, audioGeneration { 0 };

    // The file each part was loaded from or last saved to.
    std::array<juce::File, 2> partSource;
    juce::CriticalSection nameLock;
    std::atomic<bool> importTruncated { false };

    // Settings.
    std::atomic<bool> twoParts { true }, fills { true }, looping { true }, looperMode { false }, recEndsWithDubFlag { false };
    std::array<std::atomic<bool>, 2> drumsOn { { true, true } };
    std::atomic<float> loopGain { 0.39810717f }, drumGain { 0.31622777f };   // -8 dB, -10 dB
    std::atomic<int> countInBars { 0 }, playMode { 0 }, activePart { 0 }, drumKit { 1 };

    // The tempo, copied from the Transport every block.
    std::atomic<double> bpm { 120.0 };
    std::atomic<int> quarterBeatsPerBar { 4 }, numerator { 4 }, denominator { 4 };

    // The looper's own transport.
    std::atomic<int> state { JamState::idle };
    std::atomic<int> countInRemaining { 0 };
    std::atomic<bool> countInDone { false }, countInAnchorPending { false }, takeLeadsToDub { false };
    std::atomic<double> countInAnchor { 0.0 };
    std::array<std::atomic<int>, 2> recOrder { { -1, -1 } };
    std::atomic<int> recCount { 0 }, recIndex { 0 }, recPart { 0 }, takePos { 0 }, takeLength { 0 };
    std::atomic<bool> recordNext { false }, recordNextFromPlaying { false }, queuedRecord { false };
    std::atomic<int> playingPart { 0 }, playPos { 0 };
    std::array<std::atomic<int>, 2> dubList { { -1, -1 } };
    std::atomic<int> dubCount { 0 }, dubIndex { 0 }, dubRemaining { 0 }, pendingDubPart { -1 };
    std::atomic<bool> dubPending { false };
    std::atomic<bool> drumsOnly { false }, drumsOnlyAnchored { false }, resumeAnchor { false };
    std::atomic<double> drumsOnlyAnchor { 0.0 };
    std::atomic<int> barIndex { 0 };
    std::atomic<float> barFraction { 0.0f };
    std::atomic<bool> drumClockReset { false };

    // Per block, audio thread only. The dub snapshot holds, for the block's
    // samples scratchFrom to dubScratchCount, the part as it was before this
    // block's input was summed into it. dubStartOffset: a pending dub whose
    // pass starts in this block at that sample had its input summed ahead.
    int inputOffset = 0, switchOffset = -1, dubScratchCount = 0, scratchFrom = 0, dubStartOffset = -1, presumPart = 0;
    bool scratchBeforeSwitch = false;
    int countInReportOffset = -1;
    bool countInReportRestart = false;
    juce::HeapBlock<float> dubScratchLeft, dubScratchRight;
    int scratchSize = 0;

    JamDrumSequencer drums;

    // The hand-over of commands while the device runs.
    enum { handoverIdle = 0, handoverPosted, handoverRunning, handoverDone };
    std::atomic<bool> audioThreadRunning { false };
    std::atomic<int> handoverState { handoverIdle }, commandDepth { 0 };
    const std::function<bool()>* handover = nullptr;
    bool handoverResult = false;

    // The suspension, re-entrant on the message thread through lockDepth.
    AudioSuspension handshake;
    std::atomic<bool> unavailable { false };
    juce::CriticalSection lock;
    int lockDepth = 0;

    JUCE_DECLARE_NON_COPYABLE (RiffRecorder)
};
