#pragma once

#include <juce_core/juce_core.h>
#include <functional>

class JamCommandHandover;
class JamLooperModel;

// The edits behind the Jam window's FIT and MATCH buttons, on a recorded part
// of the jam looper: cutting the silence off both ends, finding the tempo,
// rotating the part so its onsets fall on the beat grid, stretching it to a
// whole number of beats, and the copy and replace with which the window
// takes an edit back.
//
// Every edit works on a copy of the part (a Take) and swaps the result in as
// one engine command, only while the engine is stopped or paused; a failed
// or refused edit leaves the part as it was. The steps on a Take are pure and
// run on any thread, which is how JamFitJob runs FIT off the message thread:
// prepareFit (message thread), runFit (any thread), applyFit (message thread,
// refused when the engine's audio changed meanwhile).
//
// The RiffRecorder methods of the same names forward here with the engine's
// model and hand-over (message thread); a part is copied under the
// hand-over's read, so no command or device start changes it meanwhile.
class JamPartEdits
{
public:
    static constexpr float silenceThreshold = 0.003162f;   // -50 dB

    // One part's audio outside the engine: capacity samples a channel, silent
    // from length on.
    struct Take
    {
        juce::HeapBlock<float> left, right;
        int capacity = 0, length = 0;

        // Zeroed buffers; false when they cannot be had.
        bool allocate (int samples);
    };

    // What the steps need of the engine's format and tempo.
    struct Grid
    {
        double sampleRate = 48000.0;
        int capacity = 0;
        double bpm = 120.0;
        int quarterBeatsPerBar = 4;
    };

    //==============================================================================
    // The steps (any thread).
    enum class Trim { cut, unchanged, silent };
    static Trim trim (Take& take);
    // Rotates the take so the bar grid of bpm that fits its onsets best
    // starts at sample 0; false for a take shorter than half a second, a
    // tempo below 40 or too few onsets to search.
    static bool lineUp (Take& take, const Grid& grid, double bpm);
    // To the nearest whole number of beats at the grid's tempo (1 to 12
    // bars' worth); keepGoing as for LoopStretch::timeStretch.
    static bool stretchToBeats (Take& take, const Grid& grid, const std::function<bool()>& keepGoing);

    //==============================================================================
    // FIT in three steps.
    struct FitRequest
    {
        int part = 0;
        Take take;          // the part
        Take other;         // the other part's audio (length samples), for the tempo fallback
        Grid grid;
        int generation = 0; // the engine's audio generation it started from
    };

    static bool prepareFit (const JamLooperModel& engine, const JamCommandHandover& commands, int part,
                            FitRequest& request);
    // Trim, tempo (of the part, else of the longer part, else the current
    // one within 40 to 300), line-up and stretch; tempo is 0 when it fails.
    static bool runFit (FitRequest& request, double& tempo, const std::function<bool()>& keepGoing);
    static bool applyFit (JamLooperModel& engine, JamCommandHandover& commands, FitRequest& request, double tempo);

    //==============================================================================
    // The engine's edits (message thread).
    static bool trimSilence (JamLooperModel& engine, JamCommandHandover& commands, int part);
    static bool detectTempo (const JamLooperModel& engine, const JamCommandHandover& commands, double& bpm);
    static bool alignPartToBeat (JamLooperModel& engine, JamCommandHandover& commands, int part, double bpm);
    static bool stretchPartToBeats (JamLooperModel& engine, JamCommandHandover& commands, int part);
    static bool fitPart (JamLooperModel& engine, JamCommandHandover& commands, int part, double& tempo);
    static bool copyPartAudio (const JamLooperModel& engine, const JamCommandHandover& commands, int part,
                               juce::HeapBlock<float>& left, juce::HeapBlock<float>& right, int& length, int& bars);
    static bool replacePartAudio (JamLooperModel& engine, JamCommandHandover& commands, int part,
                                  const float* left, const float* right, int length, int bars);

private:
    JamPartEdits() = delete;

    static bool isStoppedOrPaused (const JamLooperModel& engine);
    static Grid gridOf (const JamLooperModel& engine);
    static bool copyPart (const JamLooperModel& engine, const JamCommandHandover& commands, int part, Take& take,
                          int capacity);

    // Swaps the take into the part as one engine command, while the engine
    // is stopped or paused, at the take's capacity and (unless -1) at that
    // audio generation; then the rest of the edit's change, inside the same
    // command. The part's old audio leaves in the take.
    static bool commit (JamLooperModel& engine, JamCommandHandover& commands, int part, Take& take,
                        const std::function<void()>& rest, int expectedGeneration = -1);
};
