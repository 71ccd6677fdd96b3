#include "sources/JamLoopSeam.h"
#include "sources/JamLooperModel.h"
#include <cmath>

namespace
{
    constexpr float dubLimit = 1.5f;
}

float JamLoopSeam::fadeInGain (int k, int n) noexcept
{
    if (k >= n)
        return 1.0f;

    if (k < 0)
        return 0.0f;

    return (float) (0.5 - 0.5 * std::cos (juce::MathConstants<double>::pi * (k + 0.5) / n));
}

int JamLoopSeam::fadeLengthFor (double sampleRate) noexcept
{
    return juce::jlimit (16, maxFadeLength, juce::roundToInt (sampleRate * fadeSeconds));
}

void JamLoopSeam::prepare (double sampleRate) noexcept
{
    fadeLength = fadeLengthFor (sampleRate);

    for (int k = 0; k < fadeLength; ++k)
        gains[(size_t) k] = fadeInGain (k, fadeLength);

    clock = 0;
    blockSamples = 0;
    recording = {};
    tail = {};
    closing = recordingOpen = false;
}

//==============================================================================
void JamLoopSeam::beginBlock (int numSamples) noexcept
{
    clock += blockSamples;
    blockSamples = juce::jmax (0, numSamples);
}

int JamLoopSeam::write (int part, bool dub, int position, int index, int n, int loopLength, int& fadeFrom) noexcept
{
    const auto time = clock + index;
    const bool continues = recording.active && part == recording.part && time == recording.nextTime
                        && (position == recording.nextPos || (loopLength > 0 && position == recording.nextPos % loopLength));

    if (continues)
    {
        // The take goes on as a dub over itself: what follows its end is
        // the tail of the take that the undo copy keeps.
        if (dub && ! recording.dub)
            beginTail (recording, true, loopLength);
    }
    else
    {
        if (recording.active)
            beginTail (recording, false, model.store.part (recording.part).loopLength.load());

        // A new recording over a part whose tail is still going in.
        if (tail.active && tail.part == part && ! tail.intoUndo)
            endTail();

        recording = {};
        recording.active = true;
        recording.part = part;
        recordingOpen = true;
    }

    fadeFrom = recording.written;
    recording.dub = dub;
    recording.written = (int) juce::jmin ((juce::int64) recording.written + n, (juce::int64) fadeLength);
    recording.nextPos = position + n;
    recording.nextTime = time + n;

    return juce::jlimit (0, n, fadeLength - fadeFrom);
}

void JamLoopSeam::takeBack (int part) noexcept
{
    if (recording.active && recording.dub && recording.part == part)
    {
        recording = {};
        recordingOpen = false;
    }
}

void JamLoopSeam::endBlock (const float* inL, const float* inR, int numSamples) noexcept
{
    if (recording.active && recording.nextTime < clock + numSamples)
    {
        beginTail (recording, false, model.store.part (recording.part).loopLength.load());
        recording = {};
        recordingOpen = false;
    }

    if (! tail.active)
        return;

    const auto from = tail.nextTime - clock;

    // A block went by without its input: the tail ends with what it has.
    if (from < 0 || from > numSamples)
    {
        endTail();
        return;
    }

    layIn (inL, inR, (int) from, juce::jmin (fadeLength - tail.taken, numSamples - (int) from));
}

//==============================================================================
void JamLoopSeam::beginTail (const Recording& ended, bool intoUndo, int loopLength) noexcept
{
    endTail();

    // A loop of a few fades is too short to be closed this way.
    if (fadeLength <= 0 || loopLength < 4 * fadeLength)
        return;

    tail = {};
    tail.intoUndo = intoUndo;
    tail.dub = ended.dub && ! intoUndo;
    tail.part = ended.part;
    tail.endPos = (int) (ended.nextPos % loopLength);
    tail.loopLength = loopLength;
    tail.nextTime = ended.nextTime;
    tail.buffer = target (0);
    tail.active = tail.buffer != nullptr;
    closing = tail.active;
}

float* JamLoopSeam::target (int channel) const noexcept
{
    if (tail.intoUndo)
        return model.store.getUndoWritePointer (tail.part, channel);

    auto& p = model.store.part (tail.part);
    return channel == 0 ? p.left.get() : p.right.get();
}

void JamLoopSeam::layIn (const float* inL, const float* inR, int from, int count) noexcept
{
    float* left = target (0);
    float* right = target (1);

    // The part was replaced, cleared or cut since it closed.
    const auto& p = model.store.part (tail.part);
    const int length = tail.intoUndo ? model.store.getUndoLength (tail.part) : p.loopLength.load();

    if (left == nullptr || right == nullptr || left != tail.buffer || length != tail.loopLength)
    {
        endTail();
        return;
    }

    const int audible = tail.intoUndo ? length : juce::jmin (length, p.recordedLength.load());

    for (int j = 0; j < count; ++j)
    {
        const int k = tail.taken + j;
        const int s = (tail.endPos + k) % length;

        if (s >= audible)
            continue;

        const float g = 1.0f - gains[(size_t) k];
        const float l = left[s] + inL[from + j] * g;
        const float r = right[s] + inR[from + j] * g;
        left[s] = tail.dub ? juce::jlimit (-dubLimit, dubLimit, l) : l;
        right[s] = tail.dub ? juce::jlimit (-dubLimit, dubLimit, r) : r;
    }

    tail.taken += count;
    tail.nextTime += count;

    if (tail.taken >= fadeLength)
        endTail();
}

void JamLoopSeam::endTail() noexcept
{
    tail.active = false;
    closing = false;
}
