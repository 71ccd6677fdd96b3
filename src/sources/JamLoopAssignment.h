#pragma once

#include "sources/RiffManager.h"

class RiffRecorder;

// Puts an audio file on loop A (part 0) or B (part 1) of a saved jam, or takes
// a loop's audio off it, keeping the jam's record, its "A.wav" / "B.wav" and
// the looper in step.
//
// An import decodes the file in the looper only when the looper holds this
// jam's take; for any other jam it decodes into a private looper at the
// playing one's format, so the loop being played is never replaced by
// another jam's file. The part's WAV is written through the jam save
// transaction and the record stores its generation: when the library write
// fails the previous file comes back, so the record and the folder never
// disagree.
//
// Clearing stores the record first and deletes the WAV only after it was
// stored; for the jam the looper holds it also empties the looper's part (or,
// when the looper is busy, flags its loops as unsaved so that the next
// automatic save writes them again). Either way the jam always loads.
//
// Message thread only, like the looper's commands.
class JamLoopAssignment
{
public:
    enum class Result
    {
        done,
        importFailed,    // the file could not be decoded; nothing changed
        writeFailed,     // the WAV could not be written; the record and folder unchanged
        libraryFailed    // the library refused the record; the record and folder unchanged
    };

    static Result assign (RiffManager& library, RiffRecorder& looper, int index, int part,
                          const juce::File& file, bool looperHoldsJam);

    static Result clear (RiffManager& library, RiffRecorder& looper, int index, int part, bool looperHoldsJam);

private:
    JamLoopAssignment() = delete;
};
