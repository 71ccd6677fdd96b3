/*
 * Links the looper's take to one jam of the library and carries loops and settings between the
 * two. Loading fills the looper and remembers the jam; saving looks that jam up again, or adds
 * one, and combines the captured settings with the identity the library holds. Audio goes through
 * writeJamAudio, whose store callback updates the library entry between the transaction's commit
 * and its finish, so files and entry change together. The remembered jam must be set before audio
 * is written, because the generation the library last recorded is looked up through it. Rescue
 * copies bypass both the library and the transaction.
 */
#include "sources/JamTakeSave.h"
#include "app/ProfileStore.h"
#include "sources/JamRecorderExchange.h"
#include "sources/JamSaveTransaction.h"
#include "sources/RiffRecorder.h"

// The leading :: selects the free function; without it the name would mean the std::function
// member being initialised here.
JamTakeSave::JamTakeSave (RiffManager& l, RiffRecorder& r)
    : isMediaFolderMissing ([] { return ::isMediaFolderMissing(); }),
      configuredMediaFolder ([] { return readConfiguredMediaFolder(); }),
      library (l),
      looper (r)
{
    library.addListener (this);
}

JamTakeSave::~JamTakeSave()
{
    library.removeListener (this);
}

//==============================================================================
int JamTakeSave::findLoadedJam() const
{
    return library.findJam (loaded.storageId, loaded.name);
}

void JamTakeSave::jamRenamed (const juce::String& oldName, const juce::String& newName)
{
    // Only a jam without a storage id is tracked by name, so only then does a rename have to be
    // followed.
    if (loaded.storageId.isEmpty() && loaded.name == oldName)
        loaded.name = newName;
}

void JamTakeSave::rememberLoadedJam (int index)
{
    const auto jam = library.getJam (index);
    // An index outside the library leaves an empty LoadedJam, which makes the take a New jam's.
    loaded = jam ? LoadedJam { jam->storageId, jam->name } : LoadedJam {};
    library.setLastLoadedJam (index);
}

bool JamTakeSave::load (int index)
{
    const auto jam = library.getJam (index);

    if (! jam)
        return false;

    // Goes first because it is the step that can refuse the load: until it succeeds, no setting,
    // remembered jam or selection has changed. A jam without a setup passes tempo 0 and numerator
    // 0, which keeps the looper's own.
    if (! looper.loadJamAudio (library.jamAudioFile (jam->name, 0), library.jamAudioFile (jam->name, 1), jam->hasA, jam->hasB,
                               jam->hasSetup ? jam->bpm : 0.0, jam->hasSetup ? jam->numerator : 0, jam->hasSetup ? jam->denominator : 4))
        return false;

    looper.setPartStyle (0, jam->styleA);
    looper.setPartStyle (1, jam->styleB);
    // The bars are set here because applyJamToRecorder does not cover them.
    looper.setPartBars (0, jam->barsA);
    looper.setPartBars (1, jam->barsB);
    applyJamToRecorder (looper, *jam);
    rememberLoadedJam (index);
    library.setSelectedJam (index);
    return true;
}

juce::String JamTakeSave::firstFreeJamName (const RiffManager& library)
{
    // With "Jam 1" and "Jam 3" in the library this returns "Jam 2": gaps are filled before the
    // numbering grows.
    for (int n = 1;; ++n)
    {
        const auto name = "Jam " + juce::String (n);

        if (library.findJam (name) < 0)
            return name;
    }
}

juce::String JamTakeSave::failureText() const
{
    if (isMediaFolderMissing != nullptr && isMediaFolderMissing())
    {
        const auto folder = configuredMediaFolder != nullptr ? configuredMediaFolder() : juce::File();
        return "Not saved: " + folder.getFullPathName()
             + " isn't available. Reconnect it or change the folder in Settings; your take is still here.";
    }

    return failedText;
}

//==============================================================================
JamTakeSave::Result JamTakeSave::save (const RiffManager::Jam& captured, bool saveAudio, const juce::String& presetForNewJam)
{
    Result result;

    // The loops are still changing, or about to, in these states, so the save is turned away
    // before the library is touched.
    if (looper.isRecording() || looper.isOverdubbing() || looper.isCountingIn() || looper.isWaitingForSignal()
         || looper.isDubPending())
    {
        result.outcome = Outcome::capturing;
        return result;
    }

    int target = findLoadedJam();
    const bool isNew = target < 0;

    if (isNew)
    {
        target = library.addJam (firstFreeJamName (library), {});

        if (target < 0)
        {
            result.outcome = Outcome::noFreeName;
            result.status = noNameText;
            return result;
        }

        // Remembered before the audio is written, so that writeJamAudio finds this jam and a
        // failed save knows what to forget. A new jam has no files yet, so its audio is written
        // whatever the caller asked for.
        rememberLoadedJam (target);
        library.setSelectedJam (target);
        saveAudio = true;
    }

    // A copy, taken before updateJam changes the entry. Name, storage id, legacy folder and group
    // come from it, so captured settings cannot rename or move a jam; the preset is taken from the
    // caller only when the jam is new.
    const auto stored = *library.getJam (target);
    auto record = captured;
    record.name = stored.name;
    record.storageId = stored.storageId;
    record.legacyFolder = stored.legacyFolder;
    record.group = stored.group;
    record.preset = isNew ? presetForNewJam.trim() : stored.preset;
    // A part without a loop also drops its audio name, matching the file that writeJamAudio
    // removes.
    record.audioNameA = captured.hasA ? stored.audioNameA : juce::String();
    record.audioNameB = captured.hasB ? stored.audioNameB : juce::String();
    record.audioGeneration = stored.audioGeneration;

    bool ok = false;

    if (saveAudio)
    {
        ok = writeJamAudio (library.jamAudioFile (stored.name, 0), library.jamAudioFile (stored.name, 1), true,
                            [&] (const juce::String& generation, bool, bool)
                            {
                                // An empty generation means no file was written or removed, so the
                                // entry keeps the one it already had.
                                if (generation.isNotEmpty())
                                    record.audioGeneration = generation;

                                return library.updateJam (target, record);
                            });
    }
    else
    {
        ok = library.updateJam (target, record);
    }

    if (! ok)
    {
        // A new jam that could not be saved leaves no empty entry behind:
        // the retry makes it again, linked to the preset that plays then.
        if (isNew && library.deleteJam (target))
            forgetLoadedJam();

        // The outcome is still the failed that Result starts with.
        result.status = failureText();
        return result;
    }

    rememberLoadedJam (target);
    result.outcome = Outcome::saved;
    result.index = target;
    result.status = savedPrefix + stored.name;
    return result;
}

bool JamTakeSave::writeJamAudio (const juce::File& fileA, const juce::File& fileB, bool wholeLoops, const StoreCallback& store)
{
    const bool hasA = looper.partHasLoop (0), hasB = looper.partHasLoop (1);

    // A part without a loop loses its old file in the same transaction, so
    // that a cleared part stays cleared.
    const bool dropA = ! hasA && fileA.existsAsFile(), dropB = ! hasB && fileB.existsAsFile();

    // With no file to write or remove there is nothing to commit, so the library entry alone is
    // updated.
    if (! hasA && ! hasB && ! dropA && ! dropB)
        return store != nullptr && store ({}, false, false);

    if ((hasA && fileA == juce::File()) || (hasB && fileB == juce::File()))
        return false;

    // Taken from the first file that will be written or removed, since the other may be empty or
    // lie elsewhere without mattering.
    const auto folder = (hasA || dropA ? fileA : fileB).getParentDirectory();

    // Nothing is created on a drive that is not there.
    if (isMediaFolderMissing != nullptr && isMediaFolderMissing() && ! folder.isDirectory())
        return false;

    if (! folder.createDirectory())
        return false;

    // One journal covers one folder, so two files that both take part must share it. A file that
    // is neither written nor removed is not checked.
    for (const auto& file : { fileA, fileB })
        if (file != juce::File() && file.getParentDirectory() != folder && (file == fileA ? hasA || dropA : hasB || dropB))
            return false;

    // Lets the commit judge a journal left in this folder: if the library recorded that save it is
    // completed, otherwise undone. Without a loaded jam the generation is empty, which means
    // undone.
    const auto recorded = library.getJam (findLoadedJam());
    JamSaveTransaction transaction (folder, recorded ? recorded->audioGeneration : juce::String());

    // Both parts are staged before anything is committed. If writing B fails, the return destroys
    // the transaction, which deletes A's staged file and leaves both old recordings in place.
    for (int part = 0; part < 2; ++part)
    {
        const auto& target = part == 0 ? fileA : fileB;

        if (! (part == 0 ? hasA : hasB))
        {
            if ((part == 0 ? dropA : dropB) && ! transaction.stageRemoval (target))
                return false;

            continue;
        }

        const auto staged = transaction.stageFile (target);

        if (staged == juce::File() || ! looper.writePartWav (part, staged, wholeLoops))
            return false;
    }

    if (! transaction.commit())
        return false;

    // The library's answer decides: on false, or with no callback, the old files return, so the
    // folder matches the entry that is still stored.
    if (store == nullptr || ! store (transaction.getGeneration(), hasA, hasB))
    {
        transaction.rollback();
        return false;
    }

    transaction.finish();

    // Done last, so a save that was rolled back leaves the looper's source names alone.
    if (hasA) looper.setPartSourceName (0, fileA, wholeLoops);
    if (hasB) looper.setPartSourceName (1, fileB, wholeLoops);
    return true;
}

//==============================================================================
juce::File JamTakeSave::writeRescueCopy (const juce::Time& when) const
{
    if (! looper.partHasLoop (0) && ! looper.partHasLoop (1))
        return {};

    // Hyphens stand in for the colons of the time, which not every file system accepts in a folder
    // name.
    const auto stamp = when.formatted ("%Y-%m-%d %H-%M-%S");
    const juce::File bases[] = { library.jamsMediaRoot().getSiblingFile (rescueFolderName),
                                 library.jamsFile().getSiblingFile (rescueFolderName) };

    const bool mediaMissing = isMediaFolderMissing != nullptr && isMediaFolderMissing();

    for (const auto& base : bases)
    {
        // Skips an unset place, a file system root (its own parent in JUCE) and, while the media
        // folder is missing, the place beside it. The address comparison picks out that first
        // place, so the loop has to go by reference.
        if (base == juce::File() || base.getParentDirectory() == base || (mediaMissing && &base == &bases[0]))
            continue;

        auto folder = base.getChildFile (stamp);

        // If the stamp and "stamp (2)" both exist, the copy goes to "stamp (3)", so an earlier
        // rescue is never written over.
        for (int n = 2; folder.exists(); ++n)
            folder = base.getChildFile (stamp + " (" + juce::String (n) + ")");

        if (writeRescueInto (folder))
            return folder;

        // The folder did not exist before this attempt, so deleting it removes just the partial
        // copy before the next place is tried.
        folder.deleteRecursively();
    }

    return {};
}

bool JamTakeSave::writeRescueInto (const juce::File& folder) const
{
    if (! folder.createDirectory())
        return false;

    // Written straight to the final names without a transaction: the folder is new, so there is no
    // old audio to protect, and the caller deletes it on failure.
    for (int part = 0; part < 2; ++part)
        if (looper.partHasLoop (part) && ! looper.writePartWav (part, folder.getChildFile (part == 0 ? "A.wav" : "B.wav"), true))
            return false;

    return true;
}
