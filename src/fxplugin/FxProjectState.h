#pragma once

#include "rig/Preset.h"

// The block Tonmarr FX hands the DAW to store in its project, and the reader
// of such blocks. The block is JUCE's binary XML form (magic number, length,
// UTF-8 text, terminating zero) of a TONMARR_FX element:
//   - stateVersion 1, minReaderVersion 1 and the writer's version;
//   - while a rig is present: SOURCE (the library preset it came from and that
//     preset's library hash) and the rig's PRESET element;
//   - KEPT: a block that this plug-in could not restore, carried along
//     unchanged (base64) once the player has built a new rig after it, so
//     the project never loses it.
// An empty rig is the root element alone. The reader takes outside input:
// it checks the nesting before parsing and never trusts a field. Any thread.
class FxProjectState
{
public:
    static constexpr int stateVersion = 1;
    static constexpr int minReaderVersion = 1;
    static constexpr int readerVersion = 1;
    static constexpr int maxDepth = 32;

    // The rig of a block; no rig for the empty rig.
    struct Contents
    {
        const Preset* rig = nullptr;
        juce::String source;
        juce::int64 libraryHash = 0;
        juce::MemoryBlock carried;
    };

    static juce::MemoryBlock build (const Contents& contents, const juce::String& writerVersion);

    struct ReadResult
    {
        enum Outcome { unreadable, emptyRig, rig };

        Outcome outcome = unreadable;
        // For an unreadable block: the sentence for the player.
        juce::String message;
        Preset preset;
        juce::String source;
        juce::int64 libraryHash = 0;
        int stateVersion = 1;
        juce::MemoryBlock carried;
    };

    static ReadResult read (const void* data, size_t numBytes);

private:
    FxProjectState() = delete;
};
