#pragma once

#include <juce_core/juce_core.h>
#include <vector>

// Replaces a jam's part recordings ("A.wav", "B.wav" in its media folder) all
// at once or not at all, across crashes and power loss.
//
// The caller makes the media folder, creates a transaction, stages each part
// it saves and writes the new audio into the staged file (and stages the
// removal of a part that holds no loop any more), then commits. A commit
// writes a journal (".tonmarr-save-pending.xml", naming the transaction's
// generation and the files), moves each old file aside under its name +
// ".tonmarr-previous" and the staged file, if any, into its place. The
// caller then records the generation in the jam's library entry and saves the
// library: that save decides. When it succeeded the caller finishes (the old
// files and the journal go), otherwise it rolls back (the old files return).
// Destroying an unfinished committed transaction rolls it back; staged files
// still there go with the transaction.
//
// After a crash, recover() with the generation the library names for the jam
// puts the folder right: when the library names the journal's generation the
// save is completed (the old files go), otherwise it is undone (new files
// without predecessors are deleted, the old ones return). Every file is synced
// before the journal names it, and the folder after every rename and
// deletion, so the journal always describes what is on the disk.
//
// A committed transaction owns its folder's journal until it finishes or
// rolls back: recover() leaves an owned folder alone (a library load in
// between must not undo the save in flight), and a second transaction on
// the same folder cannot commit meanwhile.
//
// Message thread only; the caller makes sure nothing else writes the same
// files meanwhile. Failures are reported by commit's result alone.
class JamSaveTransaction
{
public:
    static constexpr const char* journalName = ".tonmarr-save-pending.xml";
    static constexpr const char* previousSuffix = ".tonmarr-previous";
    static constexpr const char* stagedSuffix = ".tonmarr-staged";
    static constexpr juce::int64 maxJournalBytes = 65536;

    // recordedGeneration: the generation the library names for this folder
    // now, so that a journal left by a save the library did record is
    // completed rather than undone before this one starts.
    explicit JamSaveTransaction (const juce::File& mediaFolder, const juce::String& recordedGeneration = {});
    ~JamSaveTransaction();

    // The file the caller fills with the new content of target ("A.wav" or
    // "B.wav" directly in the media folder; an empty File for any other).
    // Staging the same target again returns the same file.
    juce::File stageFile (const juce::File& target);

    // Removes target ("A.wav" or "B.wav" directly in the media folder) as
    // part of the commit: a part that no longer holds a loop. Its old file
    // waits under the backup name like a replaced one, so a rollback or a
    // recovery puts it back. False for any other file; true, staging
    // nothing, when the target is not there.
    bool stageRemoval (const juce::File& target);

    // A new random UUID in lower-case 8-4-4-4-12 form, for the library entry.
    const juce::String& getGeneration() const noexcept      { return generation; }

    // Puts the staged files in place; false, with the folder as it was, when
    // nothing is staged, a staged file is missing, an earlier journal cannot
    // be settled, or a move fails.
    bool commit();

    // After the library recorded the generation: drops the old files and the journal.
    void finish();

    // Undoes a committed, unfinished transaction. The journal stays when an
    // old file could not be put back, for the recovery at the next start.
    void rollback();

    // Settles a journal left in the folder (see the class comment), and
    // deletes staged files a crash left behind; nothing while a transaction
    // of this process owns the folder.
    static void recover (const juce::File& mediaFolder, const juce::String& libraryGeneration);

    // Whether a committed, unfinished transaction of this process owns the folder.
    static bool isOwned (const juce::File& mediaFolder);

    // Puts one file back: without a previous file the target (a new file) is
    // deleted; with one, its backup replaces the target when it exists.
    static void restoreFile (const juce::File& target, bool hadPrevious);

    static juce::File backupOf (const juce::File& target);
    static juce::File stagedOf (const juce::File& target);
    static bool isPartFileName (const juce::String& name);

private:
    struct Entry
    {
        juce::File target, staged;      // no staged file: the target is removed
        bool hadPrevious = false, movedToPrevious = false, stagedInPlace = false;
    };

    // Settles the journal; true when it is gone afterwards (or was never there).
    static bool settleJournal (const juce::File& mediaFolder, const juce::String& libraryGeneration);

    bool writeJournal (const juce::String& journalGeneration) const;
    bool moveIntoPlace();
    static bool claim (const juce::File& mediaFolder);
    void release();

    juce::File folder;
    juce::String generation, recorded;
    std::vector<Entry> entries;
    bool committed = false, finished = false, owner = false;

    JUCE_DECLARE_NON_COPYABLE (JamSaveTransaction)
};
