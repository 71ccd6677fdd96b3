#include "sources/JamPartStore.h"
#include "sources/BandLimitedResampler.h"

JamPartStore::JamPartStore()
{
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

float* JamPartStore::getUndoWritePointer (int p, int channel) noexcept
{
    const auto index = (size_t) (p != 0 ? 1 : 0);
    return channel == 0 ? undoLeft[index].get() : undoRight[index].get();
}

bool JamPartStore::reallocate (double oldRate, double newRate, int oldCapacity, int newCapacity)
{
    std::array<juce::HeapBlock<float>, 2> newLeft, newRight, newUndoLeft, newUndoRight;
    bool ok = true;

    auto allocate = [&] (juce::HeapBlock<float>& block, int size)
    {
        block.calloc ((size_t) size);
        ok = ok && block != nullptr;
    };

    for (size_t p = 0; p < 2 && ok; ++p)
    {
        allocate (newLeft[p], newCapacity);
        allocate (newRight[p], newCapacity);
        allocate (newUndoLeft[p], newCapacity);
        allocate (newUndoRight[p], newCapacity);
    }

    if (! ok)
        return false;

    for (size_t p = 0; p < 2; ++p)
    {
        auto& audio = parts[p];
        const int held = juce::jmin (oldCapacity, juce::jmax (audio.loopLength.load(), audio.recordedLength.load()));
        BandLimitedResampler::resampleInto (newLeft[p].get(), audio.left.get(), held, oldRate, newRate, newCapacity);
        BandLimitedResampler::resampleInto (newRight[p].get(), audio.right.get(), held, oldRate, newRate, newCapacity);

        const int undo = juce::jmin (oldCapacity, undoLength[p].load());
        BandLimitedResampler::resampleInto (newUndoLeft[p].get(), undoLeft[p].get(), undo, oldRate, newRate, newCapacity);
        BandLimitedResampler::resampleInto (newUndoRight[p].get(), undoRight[p].get(), undo, oldRate, newRate, newCapacity);
    }

    for (size_t p = 0; p < 2; ++p)
    {
        parts[p].left.swapWith (newLeft[p]);
        parts[p].right.swapWith (newRight[p]);
        undoLeft[p].swapWith (newUndoLeft[p]);
        undoRight[p].swapWith (newUndoRight[p]);
        parts[p].loopLength = BandLimitedResampler::resampledLength (parts[p].loopLength.load(), oldRate, newRate, newCapacity);
        parts[p].recordedLength = BandLimitedResampler::resampledLength (parts[p].recordedLength.load(), oldRate, newRate, newCapacity);
        undoLength[p] = BandLimitedResampler::resampledLength (undoLength[p].load(), oldRate, newRate, newCapacity);
    }

    return true;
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
    undoAvailable = false;

    if (loop <= 0 || p.left == nullptr || undoL == nullptr)
    {
        undoLength[u] = 0;
        return;
    }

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

    std::copy (left, left + n, undoLeft[u].get() + position);
    std::copy (right, right + n, undoRight[u].get() + position);
}

void JamPartStore::setSource (int p, const juce::File& file)
{
    const juce::ScopedLock sl (nameLock);
    partSource[(size_t) (p != 0 ? 1 : 0)] = file;
}

juce::File JamPartStore::getSource (int p) const
{
    const juce::ScopedLock sl (nameLock);
    return partSource[(size_t) (p != 0 ? 1 : 0)];
}
