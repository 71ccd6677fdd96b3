#include "sources/JamTakeStore.h"

#include "app/ProfileStore.h"
#include "sources/JamRecorderExchange.h"
#include "sources/JamSaveTransaction.h"
#include "sources/RiffRecorder.h"

JamTakeStore::JamTakeStore (RiffManager& l, RiffRecorder& r)
    : library (l), looper (r),
      loadedJamId (l.getLastLoadedId()), loadedJamName (l.getLastLoadedName())
{
}

//==============================================================================
int JamTakeStore::findLoadedJam() const
{
    for (int i = 0; i < library.getNumJams(); ++i)
    {
        const auto jam = library.getJam (i);

        if (loadedJamId.isNotEmpty() ? jam->storageId == loadedJamId
                                     : (loadedJamName.isNotEmpty() && jam->name == loadedJamName))
            return i;
    }

    return -1;
}

void JamTakeStore::rememberLoadedJam (int index)
{
    const auto jam = library.getJam (index);
    loadedJamId = jam ? jam->storageId : juce::String();
    loadedJamName = jam ? jam->name : juce::String();
    library.setLastLoadedJam (index);
}

void JamTakeStore::followRename (const juce::String& oldName, const juce::String& newName)
{
    if (loadedJamId.isEmpty() && loadedJamName == oldName)
        loadedJamName = newName;
}

bool JamTakeStore::isCapturing() const
{
    return looper.isRecording() || looper.isOverdubbing() || looper.isCountingIn()
        || looper.isWaitingForSignal() || looper.isDubPending();
}

//==============================================================================
bool JamTakeStore::loadLoops (const RiffManager::Jam& jam)
{
    const double bpm = jam.hasSetup ? jam.bpm : 0.0;
    const int numerator = jam.hasSetup ? jam.numerator : 0;
    const int denominator = jam.hasSetup ? jam.denominator : 4;

    return looper.loadJamAudio (library.jamAudioFile (jam.name, 0), library.jamAudioFile (jam.name, 1),
                                jam.hasA, jam.hasB, bpm, numerator, denominator);
}

void JamTakeStore::applySettings (const RiffManager::Jam& jam)
{
    looper.setPartStyle (0, jam.styleA);
    looper.setPartStyle (1, jam.styleB);
    looper.setPartBars (0, jam.barsA);
    looper.setPartBars (1, jam.barsB);
    applyJamToRecorder (looper, jam);
}

//==============================================================================
juce::String JamTakeStore::nextFreeJamName (const RiffManager& library)
{
    for (int n = 1;; ++n)
        if (library.findJam ("Jam " + juce::String (n)) < 0)
            return "Jam " + juce::String (n);
}

JamTakeStore::SaveResult JamTakeStore::saveTake (const RiffManager::Jam& captured, bool saveAudio,
                                                 const std::function<juce::String()>& presetForNewJam,
                                                 const std::function<void (int)>& onNewJam, int& savedIndex)
{
    savedIndex = -1;

    if (isCapturing())
        return SaveResult::capturing;

    int target = findLoadedJam();
    const bool created = target < 0;

    if (created)
    {
        target = library.addJam (nextFreeJamName (library), {});

        if (target < 0)
            return SaveResult::noNewJam;

        rememberLoadedJam (target);
        library.setSelectedJam (target);

        if (onNewJam != nullptr)
            onNewJam (target);

        saveAudio = true;
    }

    const auto stored = *library.getJam (target);
    auto record = captured;
    record.name = stored.name;
    record.storageId = stored.storageId;
    record.legacyFolder = stored.legacyFolder;
    record.preset = created ? (presetForNewJam != nullptr ? presetForNewJam().trim() : juce::String()) : stored.preset;
    record.audioNameA = captured.hasA ? stored.audioNameA : juce::String();
    record.audioNameB = captured.hasB ? stored.audioNameB : juce::String();
    record.audioGeneration = stored.audioGeneration;

    bool ok;

    if (saveAudio)
        ok = writeJamAudio (library.jamAudioFile (stored.name, 0), library.jamAudioFile (stored.name, 1), true,
                            [&] (const juce::String& generation, bool, bool)
                            {
                                if (generation.isNotEmpty())
                                    record.audioGeneration = generation;

                                return library.updateJam (target, record);
                            },
                            stored.audioGeneration);
    else
        ok = library.updateJam (target, record);

    if (! ok)
        return SaveResult::failed;

    rememberLoadedJam (target);
    savedIndex = target;
    return SaveResult::saved;
}

bool JamTakeStore::writeJamAudio (const juce::File& fileA, const juce::File& fileB, bool wholeLoops,
                                  const SaveCallback& callback, const juce::String& recordedGeneration)
{
    const bool hasA = looper.partHasLoop (0), hasB = looper.partHasLoop (1);

    if (! hasA && ! hasB)
        return callback ({}, false, false);

    if ((hasA && fileA == juce::File()) || (hasB && fileB == juce::File()))
        return false;

    const auto folder = (hasA ? fileA : fileB).getParentDirectory();

    // No folder is made on a media drive that is gone.
    if (isMediaFolderMissing() && ! folder.isDirectory())
        return false;

    if (! folder.createDirectory() || (hasA && hasB && fileB.getParentDirectory() != folder))
        return false;

    JamSaveTransaction transaction (folder, recordedGeneration);

    for (int part = 0; part < 2; ++part)
    {
        if (! (part == 0 ? hasA : hasB))
            continue;

        const auto staged = transaction.stageFile (part == 0 ? fileA : fileB);

        if (staged == juce::File() || ! looper.writePartWav (part, staged, wholeLoops))
            return false;
    }

    if (! transaction.commit())
        return false;

    if (! callback (transaction.getGeneration(), hasA, hasB))
    {
        transaction.rollback();
        return false;
    }

    transaction.finish();

    if (hasA)
        looper.setPartSourceName (0, fileA, wholeLoops);

    if (hasB)
        looper.setPartSourceName (1, fileB, wholeLoops);

    return true;
}
