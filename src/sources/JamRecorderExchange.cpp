/*
 * Copies the looper's settings into a jam record and sets them back from one; the loop audio
 * itself is not handled here. Applying goes in a fixed order: styles and beats first, then the
 * number of parts, then what depends on that number. A refused step does not stop the later ones
 * or undo the earlier ones, it only makes the result false.
 */
#include "sources/JamRecorderExchange.h"
#include "sources/RiffRecorder.h"

RiffManager::Jam captureJamFromRecorder (const RiffRecorder& looper)
{
    RiffManager::Jam jam;
    jam.beatA = looper.getPartBeatJson (0);
    jam.beatB = looper.getPartBeatJson (1);
    jam.barsA = looper.getPartBars (0);
    jam.barsB = looper.getPartBars (1);
    jam.styleA = looper.getPartStyle (0);
    jam.styleB = looper.getPartStyle (1);
    jam.hasA = looper.partHasLoop (0);
    jam.hasB = looper.partHasLoop (1);
    jam.playMode = looper.getPlayMode();
    jam.drums = looper.isPartDrumsOn (0);
    jam.drumsB = looper.isPartDrumsOn (1);
    jam.drumKit = RiffManager::storedDrumKit (looper.getDrumKit());
    jam.sectionB = looper.hasTwoParts();
    jam.looping = looper.isLooping();
    jam.loopDb = looper.getLoopLevelDb();
    jam.drumDb = looper.getDrumLevelDb();
    jam.armA = looper.isPartArmed (0);
    jam.armB = looper.isPartArmed (1);
    jam.countIn = looper.getCountInBars();
    jam.active = looper.getActivePart();
    return jam;
}

bool applyJamToRecorder (RiffRecorder& looper, const RiffManager::Jam& jam)
{
    // In this and the following lines the call stands before "&& applied", so it runs even when an
    // earlier step was refused.
    bool applied = looper.setPartStyle (0, jam.styleA);
    applied = looper.setPartStyle (1, jam.styleB) && applied;
    // Here an empty string means the beat was accepted.
    applied = looper.setPartBeat (0, jam.beatA).isEmpty() && applied;
    applied = looper.setPartBeat (1, jam.beatB).isEmpty() && applied;
    applied = looper.setTwoParts (jam.sectionB) && applied;

    // Asked back from the looper rather than taken from the jam, since setTwoParts can be refused.
    // With one part, play mode and active part fall back to 0, whatever the jam holds.
    const bool two = looper.hasTwoParts();
    const int playMode = two ? jam.playMode : 0;
    const int active = two ? jam.active : 0;

    if (looper.getPlayMode() != playMode)
        applied = looper.setPlayMode (playMode) && applied;

    looper.setPartDrums (0, jam.drums);

    const int kit = RiffManager::storedDrumKit (jam.drumKit);

    // The loops are marked unsaved only when the kit really changes.
    if (looper.getDrumKit() != kit)
    {
        looper.setDrumKit (kit);
        looper.markLoopsUnsaved();
    }

    looper.setPartDrums (1, jam.drumsB);
    looper.setLooping (jam.looping);
    looper.setLoopLevelDb (jam.loopDb);
    looper.setDrumLevelDb (jam.drumDb);
    looper.setPartArmed (0, jam.armA);
    looper.setPartArmed (1, jam.armB);
    looper.setCountInBars (jam.countIn);

    // Comes last, when both parts are set up, and is skipped when the part is already active.
    if (looper.getActivePart() != active)
        applied = looper.setActivePart (active) && applied;

    return applied;
}
