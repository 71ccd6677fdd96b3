#pragma once

#include <juce_core/juce_core.h>
#include <array>
#include <atomic>

class JamLooperModel;

// Closes a recording into its loop without a click, as hardware loopers do.
// A take or an overdub pass fades in over its first few milliseconds; when it
// closes, the input goes on being taken for as long again and is laid over
// the loop from where the recording ended, fading out. The wrap then runs
// from the loop's last sample into what the player played next, and material
// that already wraps cleanly comes out as it went in.
//
// The recording's ends are found from its writes: the input pass reports
// every run of input it writes into a part (write), and a run that does not
// continue the last one, in time and in the loop, begins a new recording; one
// that is not continued to the end of a block has closed there. A take that
// runs on into an overdub of its own loop (REC -> DUB) is one recording; its
// tail goes into the undo copy, which holds the take. The tail goes into the
// loop as the input comes in, before the block is heard.
//
// Audio thread only, apart from prepare (device start, no pass running) and
// isClosing; never allocates, locks or logs.
class JamLoopSeam
{
public:
    static constexpr double fadeSeconds = 0.004;
    static constexpr int maxFadeLength = 1024;

    explicit JamLoopSeam (JamLooperModel& model) noexcept : model (model) {}

    // The fade-in's gain for sample k of a fade of n samples (a raised
    // cosine); the fade-out's is 1 minus it, so the two sum to 1.
    static float fadeInGain (int k, int n) noexcept;
    static float fadeOutGain (int k, int n) noexcept           { return 1.0f - fadeInGain (k, n); }
    static int fadeLengthFor (double sampleRate) noexcept;

    // Device start: the fade for the rate; anything under way is dropped.
    void prepare (double sampleRate) noexcept;
    int getFadeLength() const noexcept                         { return fadeLength; }

    // The top of each input pass, before anything is written.
    void beginBlock (int numSamples) noexcept;

    // About to write n samples of input from the block's sample `index` at
    // `position` of the part (a take replaces what is there, a dub sums into
    // it; loopLength is the part's loop as it stands). Returns how many of
    // them, from the first, lie in the fade-in, and the fade index of the
    // first in fadeFrom; the writer scales those by fadeInGain.
    int write (int part, bool dub, int position, int index, int n, int loopLength, int& fadeFrom) noexcept;
    // The fade-in's gain for fade index k.
    float gain (int k) const noexcept                          { return gains[(size_t) k]; }

    // A pending dub's input summed ahead was taken back: that write never happened.
    void takeBack (int part) noexcept;

    // The end of the input pass: a recording not continued to the block's
    // end closed where it stopped, and its tail is laid in from there on.
    void endBlock (const float* inL, const float* inR, int numSamples) noexcept;

    // A tail is being laid in (any thread; for a few milliseconds after the
    // close). Readers of a part's samples wait for it.
    bool isClosing() const noexcept                            { return closing.load(); }
    // Input is being written into a part (any thread): once the looper has
    // left its take or dub, the recording closes in the next block.
    bool isRecordingOpen() const noexcept                      { return recordingOpen.load(); }

private:
    struct Recording
    {
        bool active = false, dub = false;
        int part = 0, written = 0;
        juce::int64 nextPos = 0, nextTime = 0;
    };

    struct Tail
    {
        bool active = false, intoUndo = false, dub = false;
        int part = 0, endPos = 0, loopLength = 0, taken = 0;
        juce::int64 nextTime = 0;
        const float* buffer = nullptr;
    };

    void beginTail (const Recording& ended, bool intoUndo, int loopLength) noexcept;
    void layIn (const float* inL, const float* inR, int from, int count) noexcept;
    void endTail() noexcept;
    float* target (int channel) const noexcept;

    JamLooperModel& model;
    int fadeLength = 0;
    std::array<float, maxFadeLength> gains {};
    juce::int64 clock = 0;
    int blockSamples = 0;
    Recording recording;
    Tail tail;
    std::atomic<bool> closing { false }, recordingOpen { false };

    JUCE_DECLARE_NON_COPYABLE (JamLoopSeam)
};
