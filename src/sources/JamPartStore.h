#pragma once

#include <juce_core/juce_core.h>
#include <array>
#include <atomic>
#include <memory>

// The jam looper's audio: the two parts' buffers with their lengths, bars,
// styles and arm flags, the one level of undo an overdub leaves, and what
// the parts were saved as (their source files, their unsaved marks and the
// audio generation that counts every change of the audio).
//
// Threads: the buffers are replaced only by reallocate (a device start, no
// audio pass running) and by swaps inside the looper's commands; the audio
// thread writes the samples while it records or overdubs. Audio held over a
// change of rate is converted by convertHeld, on a thread of the looper's,
// while neither the audio thread nor a command touches the parts. The
// counters and marks are single atomics; the source names are guarded by
// their own lock.
class JamPartStore
{
public:
    struct PartAudio
    {
        juce::HeapBlock<float> left, right;
        std::atomic<int> loopLength { 0 }, recordedLength { 0 }, bars { 4 }, style { 0 };
        std::atomic<bool> armed { false };
    };

    JamPartStore();

    PartAudio& part (int p) noexcept                         { return parts[(size_t) (p != 0 ? 1 : 0)]; }
    const PartAudio& part (int p) const noexcept             { return parts[(size_t) (p != 0 ? 1 : 0)]; }

    // The right channel as the loops play it: the left one for a mono engine.
    const float* rightOf (int p, bool mono) const noexcept;

    // New buffers of newCapacity samples for the parts and the undo copies,
    // their lengths at the new rate. The audio held so far is copied in at
    // the same rate; held at another rate, it waits in the old buffers for
    // convertHeld (hasHeldAudio). False, with nothing changed, when the
    // memory cannot be had. No audio pass may run.
    bool reallocate (double oldRate, double newRate, int oldCapacity, int newCapacity);

    // Audio that reallocate left at its old rate.
    bool hasHeldAudio() const noexcept                       { return held != nullptr; }
    // Converts it into the parts and the undo copies at the new rate and
    // frees the old buffers. Nothing else may touch the parts meanwhile.
    void convertHeld();

    //==============================================================================
    // Undo (inside a command or on the audio thread).
    void dropUndo() noexcept;
    // The part as it is, for the dub about to start; the pass starts from
    // clean silence where the take was shorter than the loop.
    void saveUndoCopy (int p) noexcept;
    // The copy becomes the part; what the part held is dropped with the undo.
    void restoreUndoCopy (int p) noexcept;
    // A LOOPER take may go straight into a dub: its undo copy is the take.
    void mirrorIntoUndo (int p, int position, const float* left, const float* right, int n) noexcept;

    int getUndoLength (int p) const noexcept                 { return undoLength[(size_t) (p != 0 ? 1 : 0)].load(); }
    void setUndoLength (int p, int length) noexcept          { undoLength[(size_t) (p != 0 ? 1 : 0)] = length; }
    bool isUndoAvailable() const noexcept                    { return undoAvailable.load(); }
    void setUndoAvailable (bool available) noexcept          { undoAvailable = available; }
    bool hasUndoAudio() const noexcept                       { return undoLength[0].load() > 0 || undoLength[1].load() > 0; }
    const float* getUndoSamples (int p, int channel) const noexcept;

    //==============================================================================
    // What the parts were saved as.
    void markUnsaved (int p) noexcept                        { unsavedBits.fetch_or (1 << p); }
    void markSaved (int p) noexcept                          { unsavedBits.fetch_and (~(1 << p)); }
    void markAllSaved() noexcept                             { unsavedBits = 0; }
    bool anyUnsaved() const noexcept                         { return unsavedBits.load() != 0; }

    int getGeneration() const noexcept                       { return audioGeneration.load(); }
    void bumpGeneration (int steps = 1) noexcept             { audioGeneration.fetch_add (steps); }

    // The file the part was loaded from or last saved to (message thread).
    void setSource (int p, const juce::File& file);
    juce::File getSource (int p) const;

    void setImportTruncated (bool truncated) noexcept        { importTruncated = truncated; }
    bool wasImportTruncated() const noexcept                 { return importTruncated.load(); }

private:
    // The old buffers and what they hold, between reallocate and convertHeld.
    struct HeldAudio
    {
        std::array<juce::HeapBlock<float>, 2> left, right, undoLeft, undoRight;
        std::array<int, 2> partSamples {}, undoSamples {};
        double oldRate = 0.0, newRate = 0.0;
        int newCapacity = 0;
    };

    std::array<PartAudio, 2> parts;
    std::unique_ptr<HeldAudio> held;
    std::array<juce::HeapBlock<float>, 2> undoLeft, undoRight;
    std::array<std::atomic<int>, 2> undoLength {};
    std::atomic<bool> undoAvailable { false };

    std::atomic<int> unsavedBits { 0 }, audioGeneration { 0 };
    std::array<juce::File, 2> partSource;
    juce::CriticalSection nameLock;
    std::atomic<bool> importTruncated { false };

    JUCE_DECLARE_NON_COPYABLE (JamPartStore)
};
