/*
 * Links the jam library to the looper and leaves the take's identity and every save to one
 * JamTakeSave. The store starts with a save of its own and can switch to a shared one, which then
 * answers all identity queries. Loading takes loadLoops and then applySettings. saveTake lets the
 * save write the take, translates its outcome and reports a newly made jam.
 */
#include "sources/JamTakeStore.h"

#include "sources/JamRecorderExchange.h"
#include "sources/JamTakeSave.h"
#include "sources/RiffRecorder.h"

JamTakeStore::JamTakeStore (RiffManager& l, RiffRecorder& r)
    : library (l), looper (r),
      ownSave (std::make_unique<JamTakeSave> (l, r)),
      save (ownSave.get())
{
    // Seeds the store's own save with the library's last loaded jam. shareWith carries nothing
    // across, so a shared save must bring its own identity.
    save->setLoadedJam ({ l.getLastLoadedId(), l.getLastLoadedName() });
}

JamTakeStore::~JamTakeStore() = default;

void JamTakeStore::shareWith (JamTakeSave& shared)
{
    // The pointer moves before the own save is destroyed, so it does not dangle. The shared save
    // is not owned and must outlive the store.
    save = &shared;
    ownSave.reset();
}

//==============================================================================
int JamTakeStore::findLoadedJam() const                     { return save->findLoadedJam(); }
void JamTakeStore::rememberLoadedJam (int index)            { save->rememberLoadedJam (index); }
juce::String JamTakeStore::getLoadedJamId() const           { return save->getLoadedJam().storageId; }
juce::String JamTakeStore::getLoadedJamName() const         { return save->getLoadedJam().name; }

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
    return JamTakeSave::firstFreeJamName (library);
}

JamTakeStore::SaveResult JamTakeStore::saveTake (const RiffManager::Jam& captured, bool saveAudio,
                                                 const std::function<juce::String()>& presetForNewJam,
                                                 const std::function<void (int)>& onNewJam, int& savedIndex)
{
    savedIndex = -1;

    // Decided before the save, since both the preset and the later callback depend on it.
    // presetForNewJam runs even when the save is then refused or fails.
    const bool isNew = findLoadedJam() < 0;
    const auto preset = isNew && presetForNewJam != nullptr ? presetForNewJam() : juce::String();
    const auto result = save->save (captured, saveAudio, preset);

    switch (result.outcome)
    {
        case JamTakeSave::Outcome::capturing:   return SaveResult::capturing;
        case JamTakeSave::Outcome::noFreeName:  return SaveResult::noNewJam;
        case JamTakeSave::Outcome::failed:      return SaveResult::failed;
        case JamTakeSave::Outcome::saved:       break;
    }

    // savedIndex is still -1 while onNewJam runs, so the callback must use its argument.
    if (isNew && onNewJam != nullptr)
        onNewJam (result.index);

    savedIndex = result.index;
    return SaveResult::saved;
}
