/*
 * Swaps a folder's part recordings by renames that can be undone. Staging collects entries without
 * touching the targets; commit then claims the folder, settles an older journal, clears old
 * backups, syncs the new audio, notes which targets exist, writes the journal and renames, in that
 * order. Flags on each entry record which renames happened, and finish and rollback act on them.
 * After a crash those flags are gone, so recovery works from the journal and from the backups it
 * finds. A process-wide set of folder paths keeps recovery and a second commit away from a swap in
 * flight.
 */
#include "sources/JamSaveTransaction.h"
#include "app/LibraryXml.h"
#include "platform/PosixIo.h"
#include "platform/SafeFile.h"
#include "platform/SafeXml.h"
#include <mutex>
#include <set>

namespace
{
    juce::File journalIn (const juce::File& folder)
    {
        return folder.getChildFile (JamSaveTransaction::journalName);
    }

    bool hasBackupLeft (const juce::File& target)
    {
        return JamSaveTransaction::backupOf (target).exists();
    }

    // The folders whose journal a live transaction of this process owns.
    struct Owners
    {
        std::mutex lock;
        std::set<juce::String> folders;
    };

    Owners& owners()
    {
        // One set for the whole process, because the static isOwned and recover have no
        // transaction object to ask.
        static Owners o;
        return o;
    }
}

bool JamSaveTransaction::claim (const juce::File& mediaFolder)
{
    auto& o = owners();
    const std::lock_guard<std::mutex> guard (o.lock);
    // The insert is test and claim in one step under the lock: second is false when the path was
    // already there.
    return o.folders.insert (mediaFolder.getFullPathName()).second;
}

void JamSaveTransaction::release()
{
    // A transaction whose claim was refused is not the owner. Without this test its destructor
    // would erase the claim of the transaction that does hold the folder.
    if (! owner)
        return;

    owner = false;
    auto& o = owners();
    const std::lock_guard<std::mutex> guard (o.lock);
    o.folders.erase (folder.getFullPathName());
}

bool JamSaveTransaction::isOwned (const juce::File& mediaFolder)
{
    auto& o = owners();
    const std::lock_guard<std::mutex> guard (o.lock);
    return o.folders.count (mediaFolder.getFullPathName()) > 0;
}

JamSaveTransaction::JamSaveTransaction (const juce::File& mediaFolder, const juce::String& recordedGeneration)
    : folder (mediaFolder),
      generation (juce::Uuid().toDashedString()),
      recorded (recordedGeneration)
{
}

JamSaveTransaction::~JamSaveTransaction()
{
    // Covers a caller that leaves between commit and finish. After either finish or rollback the
    // finished flag is set and nothing is undone twice.
    if (committed && ! finished)
        rollback();

    release();

    // A staged file that was renamed into place no longer exists under this name, so this deletes
    // just the ones that never became a target.
    for (const auto& e : entries)
        if (e.staged != juce::File() && e.staged.existsAsFile())
            e.staged.deleteFile();
}

juce::File JamSaveTransaction::backupOf (const juce::File& target)
{
    return target.getSiblingFile (target.getFileName() + previousSuffix);
}

juce::File JamSaveTransaction::stagedOf (const juce::File& target)
{
    return target.getSiblingFile (target.getFileName() + stagedSuffix);
}

bool JamSaveTransaction::isPartFileName (const juce::String& name)
{
    return name == "A.wav" || name == "B.wav";
}

//==============================================================================
juce::File JamSaveTransaction::stageFile (const juce::File& target)
{
    if (committed || folder == juce::File() || target.getParentDirectory() != folder
         || ! isPartFileName (target.getFileName()))
        return {};

    // A target already staged for removal gives back its empty File here, so the caller cannot
    // write new audio for it.
    for (const auto& e : entries)
        if (e.target == target)
            return e.staged;

    // A name of its own per target, so a crash's leftover is known and swept
    // by the recovery; one left here now is stale.
    Entry entry;
    entry.target = target;
    entry.staged = stagedOf (target);
    entry.staged.deleteFile();
    entries.push_back (entry);
    return entry.staged;
}

bool JamSaveTransaction::stageRemoval (const juce::File& target)
{
    if (committed || folder == juce::File() || target.getParentDirectory() != folder
         || ! isPartFileName (target.getFileName()))
        return false;

    // Keeps one entry per target: repeating a removal is accepted, but a target that already has
    // new content staged is refused.
    for (const auto& e : entries)
        if (e.target == target)
            return e.staged == juce::File();

    // A missing target adds no entry. If nothing else is staged either, commit finds no entries
    // and answers false.
    if (target.existsAsFile())
    {
        Entry entry;
        entry.target = target;
        entries.push_back (entry);
    }

    return true;
}

bool JamSaveTransaction::commit()
{
    if (committed || entries.empty())
        return false;

    // Runs before the folder is claimed or changed. A staged file the caller never wrote would
    // otherwise let the old recording move aside with nothing to take its place.
    for (const auto& e : entries)
        if ((e.staged != juce::File() && ! e.staged.existsAsFile()) || e.target.isDirectory())
            return false;

    // From here until finish or rollback the journal is this transaction's.
    if (! claim (folder))
        return false;

    owner = true;

    // Has to come before hadPrevious is read, since settling can delete or restore the targets.
    // Writing the new journal over an unsettled one would also lose the record of what the earlier
    // save had moved.
    if (journalIn (folder).exists() && ! settleJournal (folder, recorded))
    {
        release();
        return false;
    }

    // moveIntoPlace takes an existing backup as the sign that its own rename happened, so one left
    // from an earlier save must be gone first, or a rollback could restore the wrong audio.
    for (const auto& e : entries)
    {
        if (backupOf (e.target).exists() && SafeFile::remove (backupOf (e.target)).isNotEmpty())
        {
            release();
            return false;
        }
    }

    // The new audio reaches the disk before the journal can name it.
    for (const auto& e : entries)
    {
        if (e.staged != juce::File() && SafeFile::sync (e.staged).isNotEmpty())
        {
            release();
            return false;
        }
    }

    // Read after settling and before the journal is written, because the journal carries these
    // values to a recovery.
    for (auto& e : entries)
        e.hadPrevious = e.target.existsAsFile();

    if (! writeJournal (generation))
    {
        // A write that reports an error may still have left a file. No target has moved yet, so
        // removing the journal is all the undoing needed.
        SafeFile::remove (journalIn (folder));
        release();
        return false;
    }

    // Set before the first rename, because rollback does nothing on a transaction that is not
    // committed.
    committed = true;

    if (! moveIntoPlace())
    {
        rollback();
        return false;
    }

    return true;
}

// Replacing A.wav while adding a first B.wav writes hadPrevious 1 for A and 0 for B, so an undo
// brings the old A back and deletes the new B. The generation is a parameter because rollback
// rewrites the journal with an empty one.
bool JamSaveTransaction::writeJournal (const juce::String& journalGeneration) const
{
    juce::XmlElement journal ("TONMARR_SAVE");
    journal.setAttribute ("generation", journalGeneration);

    for (const auto& e : entries)
    {
        auto* file = journal.createNewChildElement ("FILE");
        file->setAttribute ("name", e.target.getFileName());
        file->setAttribute ("hadPrevious", e.hadPrevious ? 1 : 0);
    }

    return SafeFile::writeText (journalIn (folder), journal.toString()).isEmpty();
}

bool JamSaveTransaction::moveIntoPlace()
{
    // The flags follow what is on the disk: a rename that happened counts
    // even when the folder sync after it failed.
    for (auto& e : entries)
    {
        // The old file moves first, which frees the target name and keeps the old audio under the
        // backup name while the new file comes in.
        if (e.hadPrevious)
        {
            const auto error = SafeFile::move (e.target, backupOf (e.target));
            e.movedToPrevious = backupOf (e.target).existsAsFile();

            if (error.isNotEmpty())
                return false;
        }

        // For a removal, moving the old file aside was the whole job.
        if (e.staged == juce::File())
            continue;

        const auto error = SafeFile::move (e.staged, e.target);
        e.stagedInPlace = ! e.staged.exists();

        if (error.isNotEmpty())
            return false;
    }

    return true;
}

void JamSaveTransaction::finish()
{
    if (! committed || finished)
        return;

    // Set before the deletions, so that neither a later rollback nor the destructor tries to undo
    // a save the library has recorded.
    finished = true;

    // The old files go before the journal: after a crash in between, the
    // journal still names the generation the library recorded, and the
    // recovery completes the save.
    for (const auto& e : entries)
        if (e.movedToPrevious)
            SafeFile::remove (backupOf (e.target));

    SafeFile::remove (journalIn (folder));
    release();
}

void JamSaveTransaction::rollback()
{
    if (! committed || finished)
        return;

    finished = true;

    // Entries the commit never reached have both flags false and keep their target. If A was
    // swapped and B's first rename failed without moving it, A is restored and B.wav, still the
    // old file, is not touched.
    for (const auto& e : entries)
        if (e.movedToPrevious || e.stagedInPlace)
            restoreFile (e.target, e.hadPrevious && e.movedToPrevious);

    for (const auto& e : entries)
    {
        if (e.movedToPrevious && hasBackupLeft (e.target))
        {
            // Whatever the library file says, the rest of this save is to be
            // undone at the next start, never completed into a mix.
            writeJournal ({});
            release();
            return;
        }
    }

    SafeFile::remove (journalIn (folder));
    release();
}

//==============================================================================
void JamSaveTransaction::restoreFile (const juce::File& target, bool hadPrevious)
{
    if (! hadPrevious)
    {
        if (target.existsAsFile())
            SafeFile::remove (target);

        return;
    }

    // With no backup the target stays as it is: either its rename had not happened when the save
    // broke off, or an earlier undo already put it back. That makes repeating an undo harmless.
    const auto backup = backupOf (target);

    if (backup.existsAsFile())
        SafeFile::move (backup, target);
}

bool JamSaveTransaction::settleJournal (const juce::File& mediaFolder, const juce::String& libraryGeneration)
{
    const auto journal = journalIn (mediaFolder);

    // True when there is no journal at all, but false when something other than a regular file has
    // its name.
    if (mediaFolder == juce::File() || ! mediaFolder.isDirectory() || ! journal.existsAsFile())
        return ! journal.exists();

    juce::MemoryBlock bytes;

    // A journal that is too large, unreadable or malformed stays in the folder and counts as
    // unsettled, so commit refuses to start instead of overwriting it.
    if (PosixIo::readRegularFile (journal, (size_t) maxJournalBytes, bytes) != PosixIo::ReadResult::ok)
        return false;

    const auto xml = SafeXml::parse (bytes.getData(), bytes.getSize(), maxJournalBytes, nullptr, 4);

    if (xml == nullptr || ! xml->hasTagName ("TONMARR_SAVE"))
        return false;

    // An empty generation never matches, not even another empty one. Rollback relies on this when
    // it rewrites the journal without a generation to force an undo.
    const bool completed = libraryGeneration.isNotEmpty()
                        && libraryGeneration == xml->getStringAttribute ("generation");
    bool leftOver = false;

    for (auto* file : xml->getChildWithTagNameIterator ("FILE"))
    {
        const auto name = file->getStringAttribute ("name");

        // Only the two part names are acted on, so an entry holding a path or another file's name
        // changes nothing.
        if (! isPartFileName (name))
            continue;

        const auto target = mediaFolder.getChildFile (name);

        // The library records a generation only after commit has put the files in place, so just
        // the backups are left to delete.
        if (completed)
        {
            SafeFile::remove (backupOf (target));
            continue;
        }

        const bool hadPrevious = LibraryXml::readInt (*file, "hadPrevious", 0) != 0;
        restoreFile (target, hadPrevious);

        // An undo is incomplete while a backup still waits to return, or while a new file without
        // a predecessor is still there. One such file is enough to keep the journal for another
        // attempt.
        if (! leftOver)
            leftOver = hadPrevious ? hasBackupLeft (target) : target.exists();
    }

    if (! leftOver)
        SafeFile::remove (journal);

    return ! journal.exists();
}

void JamSaveTransaction::recover (const juce::File& mediaFolder, const juce::String& libraryGeneration)
{
    if (mediaFolder == juce::File() || ! mediaFolder.isDirectory() || isOwned (mediaFolder))
        return;

    settleJournal (mediaFolder, libraryGeneration);

    // Staged files are never needed again once their transaction is gone:
    // the journal's completion relies on files already in place, its undo on
    // the backups.
    // So is the hidden temporary file a crash left while a staged file was written.
    for (auto* name : { "A.wav", "B.wav" })
    {
        const auto staged = stagedOf (mediaFolder.getChildFile (name));

        if (staged.existsAsFile())
            SafeFile::remove (staged);

        // For A.wav the pattern is ".A.wav.tonmarr-staged.tmp-*".
        for (const auto& temporary : mediaFolder.findChildFiles (juce::File::findFiles, false,
                                                                 "." + staged.getFileName() + ".tmp-*"))
            SafeFile::remove (temporary);
    }
}
