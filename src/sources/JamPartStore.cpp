/*
 * Holds the samples of both parts and their undo copies, and moves them by swapping buffers where
 * it can. On a device start, reallocate puts in fresh buffers and sets the new lengths at once,
 * while the old audio waits in a held block until convertHeld resamples it. For an overdub,
 * saveUndoCopy keeps the part as it was and restoreUndoCopy swaps it back. Part indexes are folded
 * to 0 or 1 throughout, so any other non-zero index means the second part.
 */
#include "sources/JamPartStore.h"
#include "sources/BandLimitedResampler.h"

JamPartStore::JamPartStore()
{
    // The second part starts in style 1, the first in the default 0.
    parts[1].style = 1;
}

const float* JamPartStore::rightOf (int p, bool mono) const noexcept
{
    const auto& audio = part (p);
    return mono || audio.right == nullptr ? audio.left.get() : audio.right.get();
}

const float* JamPartStore::getUndoSamples (int p, int channel) const noexcept
{
    const auto index = (size_t) (p != 0 ? 1 : 0);
    return channel == 0 ? undoLeft[index].get() : undoRight[index].get();
}

bool JamPartStore::reallocate (double oldRate, double newRate, int oldCapacity, int newCapacity)
{
    // A conversion not run yet (a second start before it) runs first.
    if (held != nullptr)
        convertHeld();

    // Everything is allocated into this block before the parts are touched. If one allocation
    // fails, the block frees the rest by itself and the parts keep their buffers.
    auto fresh = std::make_unique<HeldAudio>();
    bool ok = true;

    auto allocate = [&] (juce::HeapBlock<float>& block, int size)
    {
        block.calloc ((size_t) size);
        ok = ok && block != nullptr;
    };

    for (size_t p = 0; p < 2 && ok; ++p)
    {
        allocate (fresh->left[p], newCapacity);
        allocate (fresh->right[p], newCapacity);
        allocate (fresh->undoLeft[p], newCapacity);
        allocate (fresh->undoRight[p], newCapacity);
    }

    if (! ok)
        return false;

    // The new buffers go in, the old ones (with what they hold) come out.
    bool anyHeld = false;

    for (size_t p = 0; p < 2; ++p)
    {
        auto& audio = parts[p];
        // The longer of loop and take is kept, so a tail recorded past the loop survives the
        // change. The old capacity limits it to what the old buffers really hold.
        fresh->partSamples[p] = juce::jmin (oldCapacity, juce::jmax (audio.loopLength.load(), audio.recordedLength.load()));
        fresh->undoSamples[p] = juce::jmin (oldCapacity, undoLength[p].load());
        anyHeld = anyHeld || fresh->partSamples[p] > 0 || fresh->undoSamples[p] > 0;

        audio.left.swapWith (fresh->left[p]);
        audio.right.swapWith (fresh->right[p]);
        undoLeft[p].swapWith (fresh->undoLeft[p]);
        undoRight[p].swapWith (fresh->undoRight[p]);
        // The lengths change now though the samples follow later: a loop of 96000 at 48000 Hz
        // becomes 88200 at 44100 Hz. Until convertHeld has run, the new buffers are silent over
        // that length.
        audio.loopLength = BandLimitedResampler::resampledLength (audio.loopLength.load(), oldRate, newRate, newCapacity);
        audio.recordedLength = BandLimitedResampler::resampledLength (audio.recordedLength.load(), oldRate, newRate, newCapacity);
        undoLength[p] = BandLimitedResampler::resampledLength (undoLength[p].load(), oldRate, newRate, newCapacity);
    }

    fresh->oldRate = oldRate;
    fresh->newRate = newRate;
    fresh->newCapacity = newCapacity;

    // With nothing recorded there is nothing to convert, and the old buffers are freed on return.
    if (anyHeld)
    {
        held = std::move (fresh);

        // At the same rate it is a plain copy, done at once.
        if (oldRate == newRate)
            convertHeld();
    }

    return true;
}

void JamPartStore::convertHeld()
{
    if (held == nullptr)
        return;

    const auto& h = *held;

    for (size_t p = 0; p < 2; ++p)
    {
        BandLimitedResampler::resampleInto (parts[p].left.get(), h.left[p].get(), h.partSamples[p], h.oldRate, h.newRate, h.newCapacity);
        BandLimitedResampler::resampleInto (parts[p].right.get(), h.right[p].get(), h.partSamples[p], h.oldRate, h.newRate, h.newCapacity);
        BandLimitedResampler::resampleInto (undoLeft[p].get(), h.undoLeft[p].get(), h.undoSamples[p], h.oldRate, h.newRate, h.newCapacity);
        BandLimitedResampler::resampleInto (undoRight[p].get(), h.undoRight[p].get(), h.undoSamples[p], h.oldRate, h.newRate, h.newCapacity);
    }

    // Frees the old buffers and makes hasHeldAudio false, so a second call does nothing.
    held.reset();
}

void JamPartStore::dropUndo() noexcept
{
    undoLength[0] = 0;
    undoLength[1] = 0;
    undoAvailable = false;
}

void JamPartStore::saveUndoCopy (int index) noexcept
{
    auto& p = part (index);
    const auto u = (size_t) (index != 0 ? 1 : 0);
    const int loop = p.loopLength.load();
    const int recorded = p.recordedLength.load();
    auto* undoL = undoLeft[u].get();
    auto* undoR = undoRight[u].get();
    // Off while the copy is being made. Turning it on again is left to the caller, through
    // setUndoAvailable.
    undoAvailable = false;

    if (loop <= 0 || p.left == nullptr || undoL == nullptr)
    {
        undoLength[u] = 0;
        return;
    }

    // With a loop of 96000 and a take of 90000, 90000 samples are copied and the last 6000 are
    // cleared in the copy and in the part. A take of 100000 is copied only up to the loop's 96000.
    const int n = juce::jmin (loop, recorded);
    std::copy (p.left.get(), p.left.get() + n, undoL);
    std::copy (p.right.get(), p.right.get() + n, undoR);

    if (recorded < loop)
    {
        const int from = juce::jmax (0, recorded);
        std::fill (undoL + from, undoL + loop, 0.0f);
        std::fill (undoR + from, undoR + loop, 0.0f);
        std::fill (p.left.get() + from, p.left.get() + loop, 0.0f);
        std::fill (p.right.get() + from, p.right.get() + loop, 0.0f);
    }

    undoLength[u] = loop;
}

void JamPartStore::restoreUndoCopy (int index) noexcept
{
    const auto u = (size_t) (index != 0 ? 1 : 0);
    const int length = undoLength[u].load();

    if (length <= 0)
        return;

    // A swap needs no copying or allocation, so it suits the audio thread. The recorded length
    // becomes the loop length because saveUndoCopy filled the copy with silence up to there.
    parts[u].left.swapWith (undoLeft[u]);
    parts[u].right.swapWith (undoRight[u]);
    parts[u].loopLength = length;
    parts[u].recordedLength = length;
}

void JamPartStore::mirrorIntoUndo (int index, int position, const float* left, const float* right, int n) noexcept
{
    const auto u = (size_t) (index != 0 ? 1 : 0);

    if (undoLeft[u] == nullptr)
        return;

    // The caller keeps position + n within the buffers. The undo length is not touched here, so it
    // has to be set separately.
    std::copy (left, left + n, undoLeft[u].get() + position);
    std::copy (right, right + n, undoRight[u].get() + position);
}

void JamPartStore::setSource (int p, const juce::File& file)
{
    // A file holds a string, which cannot be an atomic like the other marks, so the lock keeps a
    // reader from seeing it half replaced.
    const juce::ScopedLock sl (nameLock);
    partSource[(size_t) (p != 0 ? 1 : 0)] = file;
}

juce::File JamPartStore::getSource (int p) const
{
    const juce::ScopedLock sl (nameLock);
    return partSource[(size_t) (p != 0 ? 1 : 0)];
}
