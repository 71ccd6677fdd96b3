#pragma once

#include <juce_core/juce_core.h>
#include <vector>

class RiffRecorder;

// The Jam view's undo history: takes, clears, copies and overdubs that undo
// can take back, newest last. A snapshot entry holds copies of the parts as
// they were; an overdub entry holds nothing (the engine keeps one undo copy
// of its last overdub itself). At most maxEntries stay, and the snapshots
// together stay under maxBytes: pushing drops the oldest entries until both
// hold, though the newest entry is always kept. Message thread only.
class JamUndoHistory
{
public:
    struct PartSnapshot
    {
        int part = 0;
        juce::HeapBlock<float> left, right;
        int length = 0, bars = 1;
        bool hadAudio = false;

        size_t bytes() const noexcept           { return hadAudio ? (size_t) length * 2 * sizeof (float) : 0; }
    };

    struct UndoEntry
    {
        bool isOverdub = false;
        std::vector<PartSnapshot> snapshots;

        size_t bytes() const noexcept;
    };

    static constexpr int maxEntries = 8;
    static constexpr size_t defaultMaxBytes = (size_t) 192 * 1024 * 1024;

    explicit JamUndoHistory (size_t maxBytes = defaultMaxBytes) : byteLimit (maxBytes) {}

    // A copy of the part as the engine holds it now; without audio (or when
    // the engine refuses the copy) a snapshot that empties the part.
    static PartSnapshot snapshotOf (const RiffRecorder&, int part);

    void push (UndoEntry entry);
    UndoEntry popNewest();
    void removeNewest()                         { if (! entries.empty()) entries.pop_back(); }
    void clear()                                { entries.clear(); }

    bool isEmpty() const noexcept               { return entries.empty(); }
    int size() const noexcept                   { return (int) entries.size(); }
    bool hasSnapshotEntry() const noexcept;
    size_t totalBytes() const noexcept;
    const UndoEntry& entry (int index) const    { return entries[(size_t) index]; }

private:
    std::vector<UndoEntry> entries;
    size_t byteLimit;

    JUCE_DECLARE_NON_COPYABLE (JamUndoHistory)
};
