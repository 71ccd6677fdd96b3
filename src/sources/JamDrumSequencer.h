#pragma once

#include "sources/BeatCatalog.h"
#include "sources/BeatProject.h"
#include "sources/DrumKitBank.h"
#include "sources/JamFallbackDrums.h"
#include "sources/JamState.h"
#include <array>

// The jam looper's drums: turns the sounding part's built-in style or JSON
// beat into sixteenth-note hits on a grid anchored to the loop start, with
// swing or shuffle, a fill on the loop's last bar and a crash at loop tops,
// played on a sample kit of its own drum bank or on the synthesised
// fallback drums.
//
// The looper hands it, once per block, a Block describing where its
// transport stands; the sequencer keeps only its drum clock and voices.
// prepare() runs on the message thread while no block runs; render() and
// resetClock() run on the audio thread and never allocate, lock or log.
class JamDrumSequencer
{
public:
    // What the looper's state looks like to the drums for one block. Part
    // lengths are in samples, positions at the start of the block (takePos:
    // after this block's input was taken).
    struct Block
    {
        struct Part
        {
            int bars = 4;
            int style = 0;
            int loopLength = 0;           // loopLengthOf: an empty part counts its bars
            int barsLength = 1;           // the bars' length in samples
            bool drumsOn = true;
            const BeatProject* beat = nullptr;
        };

        int state = 0;
        bool looperMode = false;
        bool drumsOnly = false, drumsOnlyAnchored = false;
        double drumsOnlyAnchor = 0.0;
        bool twoParts = true;
        int playMode = 0;
        bool fills = true;
        int drumKit = 1;
        float drumGain = 1.0f;
        int playingPart = 0, activePart = 0, recPart = 0;
        bool recordNext = false;
        int playPos = 0, takePos = 0, inputOffset = 0;
        double bpm = 120.0, sampleRate = 48000.0, ppq = 0.0;
        int quarterBeatsPerBar = 4, numerator = 4, denominator = 4;
        std::array<Part, 2> parts;
    };

    // The eight levels of one built-in step, 0 to 3.
    enum Row { kickRow = 0, snareRow, closedHatRow, rideRow, crashRow, openHatRow, highTomRow, floorTomRow };
    using Levels = std::array<uint8_t, 8>;

    // One step that sounded, as render() reports it to a log.
    struct Hit
    {
        int offset = 0;           // sample of the block
        int part = 0;
        int bar = 0;              // bar of the loop (or of the song in drums-only play)
        int step = 0;             // sixteenth of the bar, 0 to 15
        bool fill = false;        // a built-in fill, or a JSON beat's fill grid
        bool crash = false;
        bool json = false;
        Levels levels {};         // built-in styles only
    };

    struct HitLog
    {
        static constexpr int capacity = 512;
        std::array<Hit, capacity> hits;
        int count = 0;
    };

    JamDrumSequencer() = default;

    // Starts loading the drum bank and synthesises the fallback drums for
    // the rate; a sample kit plays nothing until the bank is loaded.
    void prepare (double sampleRate);
    // Waits until the bank is loaded (an offline bounce).
    void waitForKits() const                                { bank.waitUntilLoaded(); }
    bool isPrepared() const noexcept                        { return fallback.isReady(); }

    // Adds the drums of one block. A log, when given, receives each step that
    // sounded (the audio path passes none).
    void render (const Block& block, float* const* channels, int numChannels, int numSamples,
                 HitLog* log = nullptr) noexcept;

    // Silences every voice and forgets the part that played the last loop
    // top; the grid anchor stays.
    void resetClock() noexcept;

    // The kit choice 0 to 6 as a kit of the drum bank.
    static int bankKitFor (int drumKit) noexcept;

    // One step of a built-in style. beatInBar counts quarter notes; bars
    // longer than four beats repeat the four-beat pattern.
    static Levels builtInStep (int style, int beatInBar, int sixteenth, int beatsPerBar,
                               bool fill, int bar, bool crash) noexcept;

    const DrumKitBank& getBank() const noexcept              { return bank; }
    const JamFallbackDrums& getFallbackDrums() const noexcept { return fallback; }

private:
    int partForStep (const Block& b, int current, int offset, double stepPpq) const noexcept;
    int barOfPart (const Block& b, int part, int offset, double stepPpq, int numSamples) const noexcept;
    int songPartAt (const Block& b, double stepPpq) const noexcept;
    bool triggerBuiltInStep (int offset, const Levels& levels, bool useSamples) noexcept;
    bool triggerJsonStep (int offset, const BeatProject& beat, bool fillBar, int step, bool useSamples) noexcept;

    DrumKitBank bank;
    JamFallbackDrums fallback;
    double gridAnchor = 0.0;
    bool gridAnchored = false;
    int lastStepPart = -1;
    int lastKitSelection = 1;

    JUCE_DECLARE_NON_COPYABLE (JamDrumSequencer)
};
