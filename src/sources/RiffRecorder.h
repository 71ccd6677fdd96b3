#pragma once

#include "audio/AuxSource.h"
#include "sources/JamBlockProcessor.h"
#include "sources/JamCommandHandover.h"
#include "sources/JamDrumBlocks.h"
#include "sources/JamLooperModel.h"
#include "sources/JamLooperReadout.h"
#include "sources/JamPartEdits.h"
#include "sources/JamState.h"
#include <juce_audio_formats/juce_audio_formats.h>
#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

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
// after the command's change. Stop, play, pause, resume and seek take effect
// once what the looper plays has faded out over 5 ms, and what they start
// fades in (JamOutputRamp), so that none of them clicks.
//
// A device start at another rate leaves the loops it holds to a thread of
// their own, which converts them to the new rate (isConverting meanwhile).
//
// A hub: the state and the take and dub cycle are JamLooperModel's, the
// hand-over JamCommandHandover's, the audio pass JamBlockProcessor's, the
// drums JamDrumBlocks' and the position and peaks the Jam window polls
// JamLooperReadout's; the part files, the bounce and the edits
// (JamPartFiles, JamMixBounce, JamPartEdits) work on the model through the
// hand-over's commands and reads.
class RiffRecorder : public AuxSource
{
public:
    enum Section { sectionA = 0, sectionB = 1 };

    static constexpr int overviewBins = JamOverview::overviewBins;
    static constexpr int maxBars = JamLooperModel::maxBars;
    static constexpr int looperDubLength = JamLooperModel::looperDubLength;
    static constexpr float signalThreshold = JamBlockProcessor::signalThreshold;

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
    int getCountInReportOffset() const noexcept              { return processor.getCountInReportOffset(); }
    bool getCountInReportRestart() const noexcept            { return processor.getCountInReportRestart(); }

    // Set by the engine while its device calls back: commands are then
    // handed to the audio thread, which applies each at the start of a block.
    void setAudioThreadRunning (bool running);

    // With allocation on demand, prepare() only notes the device's format
    // until the Jam is first used: activate(), the first command, or a jam
    // or file loaded into a part. Until then the engine holds no part
    // buffers, no drum kits, and adds nothing to the output. Message thread.
    void setAllocateOnDemand (bool onDemand) noexcept        { allocateOnDemand = onDemand; }
    // Allocates for the last prepared format when that has not happened yet;
    // false when the buffers could not be had (isUnavailable then says so).
    bool activate();
    bool isDormant() const noexcept                          { return dormant; }

    // An audio pass inside the engine. While one exists no command changes
    // the fields it reads; it fails (and the pass must skip) while a command
    // holds the suspension or the engine is unavailable.
    class AudioPass
    {
    public:
        explicit AudioPass (RiffRecorder& r) noexcept;
        explicit operator bool() const noexcept             { return (bool) pass; }
    private:
        JamCommandHandover::Pass pass;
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
    void setCountInBars (int bars)                           { model.countInBars.store (juce::jlimit (0, 2, bars)); }
    bool setPartStyle (int part, int style);
    juce::String setPartBeat (int part, const juce::String& json);
    void setDrumLevelDb (float db);
    void setLoopLevelDb (float db);
    void setPartDrums (int part, bool on);
    void setDrumFills (bool on)                              { model.fills.store (on); }
    void setLooping (bool on)                                { model.looping.store (on); }
    void setRecEndsWithDub (bool on)                         { model.recEndsWithDubFlag.store (on); }
    void setDrumKit (int kit)                                { model.drumKit.store (juce::jlimit (0, 6, kit)); }
    // Flags every part that holds a loop as holding audio its file lacks
    // (a jam brought another drum kit, which its saved mix does not have).
    void markLoopsUnsaved() noexcept                         { model.markPartsWithLoopsUnsaved(); }
    bool setLooperMode (bool on, double bpm);

    // Called on the message thread with the part that starts recording,
    // overdubbing from stop, or playing.
    std::function<void (int)> partStartCallback;

    //==============================================================================
    // Part audio files and the mix bounce (message thread; JamPartFiles and
    // JamMixBounce do the work). Imports and the bounce work on a private
    // engine; the playing one is touched only for the final swap. The
    // formats are the basic set (no M4A) unless the caller gives others.

    // A dropped or chosen file becomes the part's loop; refused while busy
    // or with a dub pending. wasImportTruncated() then tells whether the
    // file was longer than a part holds.
    bool loadPartFromFile (int part, const juce::File& file, bool setUnsaved,
                           juce::AudioFormatManager* formats = nullptr);
    // The same in two steps, so that a long file decodes off the message
    // thread: decodePartFile (any thread; null when the file cannot be
    // read) and useDecodedPart (message thread; refused as loadPartFromFile
    // is). wasImportTruncated then tells of the file used.
    std::unique_ptr<JamLooperModel> decodePartFile (int part, const juce::File& file, bool setUnsaved) const;
    bool useDecodedPart (int part, JamLooperModel& decoded, const juce::File& file, bool setUnsaved);
    // A saved jam: both parts at once with its tempo and metre (bpm 0 or
    // numerator 0 keep the current ones); a part without its flag is empty.
    bool loadJamAudio (const juce::File& fileA, const juce::File& fileB, bool hasA, bool hasB,
                       double bpm, int numerator, int denominator);
    bool wasImportTruncated() const noexcept                 { return model.store.wasImportTruncated(); }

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

    // FIT off the message thread (JamFitJob): the request from the part as
    // it is, then the result swapped in, refused when the audio changed.
    bool prepareFit (int part, JamPartEdits::FitRequest& request) const;
    bool applyFit (JamPartEdits::FitRequest& request, double tempo);

    //==============================================================================
    // Getters (message thread; single atomic reads, no side effects).
    int getState() const noexcept                            { return model.state.load(); }
    bool isCountingIn() const noexcept                       { return getState() == JamState::countingIn; }
    bool isWaitingForSignal() const noexcept                 { return getState() == JamState::waitingForSignal; }
    bool isRecording() const noexcept;
    bool isPlaying() const noexcept;
    bool isPaused() const noexcept                           { return getState() == JamState::paused; }
    bool isOverdubbing() const noexcept                      { return getState() == JamState::overdubbing; }
    bool isDubPending() const noexcept                       { return model.dubPending.load(); }
    bool isWaitingToDub() const noexcept;
    bool isRecordNextPending() const noexcept;
    bool isDrumsOnlyPlaying() const noexcept                 { return model.drumsOnly.load(); }
    // A take or dub that just closed is still being blended into its loop's
    // start (a few milliseconds after the close); readers of the audio wait.
    bool isClosingLoop() const noexcept                      { return processor.isClosingLoop(); }

    int getActivePart() const noexcept                       { return model.activePart.load(); }
    int getPlayingPart() const noexcept                      { return model.playingPart.load(); }
    int getPlayMode() const noexcept                         { return model.playMode.load(); }
    bool hasTwoParts() const noexcept                        { return model.twoParts.load(); }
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

    int getCountInBars() const noexcept                      { return model.countInBars.load(); }
    int getCountInRemaining() const noexcept                 { return model.countInRemaining.load(); }
    bool getDrumFills() const noexcept                       { return model.fills.load(); }
    bool isLooping() const noexcept                          { return model.looping.load(); }
    bool isLooperMode() const noexcept                       { return model.looperMode.load(); }
    bool recEndsWithDub() const noexcept                     { return model.recEndsWithDubFlag.load(); }
    int getDrumKit() const noexcept                          { return model.drumKit.load(); }
    float getDrumLevelDb() const noexcept;
    float getLoopLevelDb() const noexcept;

    int getPendingPart() const noexcept;
    int getRecordTargetPart() const noexcept;
    bool canUndoDub() const noexcept;
    bool hasUnsavedAudio() const noexcept;
    bool hasSomethingToPlay() const noexcept;
    int getAudioGeneration() const noexcept                  { return model.store.getGeneration(); }
    bool isUnavailable() const noexcept                      { return commands.isUnavailable() && ! dormant; }
    // The loops held over a change of the device rate are being converted
    // to the new rate, on a thread of their own: until that is done the
    // looper plays and records nothing and every command declines (false).
    bool isConverting() const noexcept                       { return commands.isConverting(); }
    // Waits until the loops are converted (message thread; a save that cannot wait).
    void waitForConversion()                                 { finishConversion(); }

    // The position and the peaks the Jam window draws (JamLooperReadout).
    float getLoopProgress (int part) const noexcept          { return readout.getLoopProgress (part); }
    float getRecordProgress (int part) const noexcept        { return readout.getRecordProgress (part); }
    float getPlayheadBars (int part) const noexcept          { return readout.getPlayheadBars (part); }
    int barsUntilPending() const noexcept                    { return readout.barsUntilPending(); }
    int getNextPart (double& seconds) const noexcept         { return readout.getNextPart (seconds); }
    int getBarIndex() const noexcept                         { return model.barIndex.load(); }
    float getBarFraction() const noexcept                    { return model.barFraction.load(); }

    bool getOverview (int part, float* peaks, int count) const              { return readout.getOverview (part, peaks, count); }
    bool getRecordingOverview (int part, float* peaks, int count) const     { return readout.getRecordingOverview (part, peaks, count); }
    bool getWaveform (int part, float* peaks, int count) const              { return readout.getWaveform (part, peaks, count); }

    double getSampleRate() const noexcept                    { return model.sampleRate.load(); }
    int getCapacity() const noexcept                         { return model.capacity.load(); }
    int getNumChannels() const noexcept                      { return model.numChannels.load(); }
    double getBpm() const noexcept                           { return model.bpm.load(); }

    // The part's audio, for drawing and tests: capacity samples, valid up to
    // the recorded length; nullptr while it is converted. Message thread,
    // while the part is not recorded.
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
    // A command first makes a dormant engine ready; a command that changes
    // only settings (parts, play mode, stop) does not need its buffers.
    // One that stops, starts or moves playback fades first: it takes effect
    // once what the looper plays has faded out, and what it starts fades in.
    bool runCommand (const std::function<bool()>& body, bool needsAudio = true, bool fadesFirst = false)
    {
        if (needsAudio)
            activate();

        return commands.run (body, fadesFirst);
    }
    void allocate (double sampleRate, int blockSize, int numChannels);
    void finishConversion();
    // The same for a command refused while recording, counting in or dubbing.
    bool runIdleCommand (const std::function<bool()>& body, bool needsAudio = true, bool fadesFirst = false);
    // The same for a command that reports the part it starts (-1 for none).
    bool runStartingCommand (const std::function<bool (int&)>& body, bool fadesFirst = false);
    bool isBusyState() const noexcept                        { return model.isBusyState(); }
    static bool isValidPart (int part) noexcept              { return JamLooperModel::isValidPart (part); }
    void callPartStart (int part);
    // Waits a few milliseconds for a loop that just closed to be complete.
    void awaitClosedLoop() const;

    JamCommandHandover commands;
    JamLooperModel model;
    bool allocateOnDemand = false, dormant = false, activated = false;
    double preparedRate = 0;
    int preparedBlockSize = 0, preparedChannels = 0;
    JamDrumBlocks drumBlocks;
    JamBlockProcessor processor { model, drumBlocks, commands };
    JamLooperReadout readout { model, commands };
    std::thread conversion;

    JUCE_DECLARE_NON_COPYABLE (RiffRecorder)
};
