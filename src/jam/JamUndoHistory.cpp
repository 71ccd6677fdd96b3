/*
 * Keeps the undo entries in one vector, oldest at the front, and measures the memory their audio
 * copies take. Snapshots read from the engine go in at the back through push, which trims at the
 * front, and popNewest takes them from the back again.
 */
#include "jam/JamUndoHistory.h"
#include "sources/RiffRecorder.h"

size_t JamUndoHistory::UndoEntry::bytes() const noexcept
{
    size_t total = 0;

    for (auto& s : snapshots)
        total += s.bytes();

    return total;
}

JamUndoHistory::PartSnapshot JamUndoHistory::snapshotOf (const RiffRecorder& engine, int part)
{
    PartSnapshot s;
    s.part = part;
    s.bars = engine.getPartBars (part);

    if (engine.partHasLoop (part))
    {
        int bars = s.bars;

        // The copy call gets a local bar count, so that a refused or empty copy leaves s.bars at
        // the count read above.
        if (engine.copyPartAudio (part, s.left, s.right, s.length, bars) && s.length > 0)
        {
            s.bars = bars;
            s.hadAudio = true;
            return s;
        }
    }

    s.left.free();
    s.right.free();
    s.length = 0;
    s.hadAudio = false;
    return s;
}

void JamUndoHistory::push (UndoEntry e)
{
    entries.push_back (std::move (e));

    while (entries.size() > 1 && ((int) entries.size() > maxEntries || totalBytes() > byteLimit))
        entries.erase (entries.begin());
}

JamUndoHistory::UndoEntry JamUndoHistory::popNewest()
{
    // An empty vector has no back(), so isEmpty() must be false before this call.
    jassert (! entries.empty());
    auto e = std::move (entries.back());
    entries.pop_back();
    return e;
}

bool JamUndoHistory::hasSnapshotEntry() const noexcept
{
    for (auto& e : entries)
        if (! e.isOverdub)
            return true;

    return false;
}

size_t JamUndoHistory::totalBytes() const noexcept
{
    size_t total = 0;

    for (auto& e : entries)
        total += e.bytes();

    return total;
}
