/*
 * Decides when the current take is written and keeps the bookkeeping for it. There is no timer
 * here: the caller passes in the millisecond clock and must keep calling autosave, which compares
 * the captured state with the last saved one, waits for autosaveDue and then saves through
 * takeSave. saveOrRescue, leaveJam and newJam go through the same method with force set, and
 * markSaved resets the comparison afterwards. The two write-backs go round all this and update the
 * library's stored jam directly.
 */
#include "jam/JamAutosave.h"
#include "app/Diagnostics.h"
#include "app/MediaWriteHold.h"
#include "sources/JamRecorderExchange.h"
#include "sources/RiffRecorder.h"
#include <cmath>

namespace
{
    // A due time of 0 means none.
    juce::uint32 dueAt (juce::uint32 time) noexcept   { return time != 0 ? time : 1; }

    // The signed difference keeps the test right when the 32-bit clock wraps: due 4294967290 and
    // now 4 differ by 10, so the time has passed.
    bool hasPassed (juce::uint32 due, juce::uint32 now) noexcept
    {
        return due != 0 && (juce::int32) (now - due) >= 0;
    }
}

JamAutosave::JamAutosave (RiffManager& l, RiffRecorder& r)
    : library (l), looper (r), takeSave (l, r)
{
}

RiffManager::Jam JamAutosave::capture() const
{
    return captureJam != nullptr ? captureJam() : captureJamFromRecorder (looper);
}

bool JamAutosave::capturing() const
{
    if (isCapturing != nullptr)
        return isCapturing();

    return looper.isRecording() || looper.isOverdubbing() || looper.isDubPending();
}

// The text serves as a fingerprint for autosave and markSaved: a jam field that reaches neither
// writeSetup nor the attributes below starts no save by itself. hasSetup is set on a copy, so the
// caller's jam stays as it was.
juce::String JamAutosave::setupText (const RiffManager::Jam& jam)
{
    juce::XmlElement e ("JAM_SETUP");
    auto withSetup = jam;
    withSetup.hasSetup = true;
    withSetup.writeSetup (e);

    e.setAttribute ("barsA", jam.barsA);
    e.setAttribute ("barsB", jam.barsB);
    e.setAttribute ("styleA", jam.styleA);
    e.setAttribute ("styleB", jam.styleB);
    e.setAttribute ("hasA", jam.hasA ? 1 : 0);
    e.setAttribute ("hasB", jam.hasB ? 1 : 0);
    e.setAttribute ("playMode", jam.playMode);
    e.setAttribute ("activeSection", jam.active);
    e.setAttribute ("drumsA", jam.drums ? 1 : 0);
    e.setAttribute ("drumsB", jam.drumsB ? 1 : 0);
    e.setAttribute ("drumKit", jam.drumKit);
    e.setAttribute ("sectionB", jam.sectionB ? 1 : 0);
    e.setAttribute ("looping", jam.looping ? 1 : 0);
    e.setAttribute ("loopLevel", (double) jam.loopDb);
    e.setAttribute ("drumLevel", (double) jam.drumDb);
    e.setAttribute ("armA", jam.armA ? 1 : 0);
    e.setAttribute ("armB", jam.armB ? 1 : 0);
    e.setAttribute ("countIn", jam.countIn);
    return e.toString();
}

//==============================================================================
bool JamAutosave::autosave (juce::uint32 now, bool force)
{
    // Nothing is saved during a take.
    if (capturing())
        return ! force;

    // Loops being converted to a new device rate are saved once converted;
    // a save that must happen now waits for that.
    if (looper.isConverting())
    {
        if (! force)
            return true;

        looper.waitForConversion();
    }

    // Holding back is no failure, even for a forced save: the caller goes on, and saveOrRescue
    // writes no rescue copy.
    if (isHeldBack != nullptr && isHeldBack())
        return true;

    // While the media folder moves the jam waits, and is then saved into the
    // new folder; a forced save fails (a rescue copy keeps the take).
    if (MediaWriteHold::isHeld())
    {
        if (force)
            saveFailedWith ("The jam is saved once the media folder has moved.", now);

        return ! force;
    }

    if (takeSave.findLoadedJam() < 0 && ! looper.partHasLoop (0) && ! looper.partHasLoop (1))
        return true;

    const auto jam = capture();
    const auto text = setupText (jam);
    const int generation = looper.getAudioGeneration();
    // Loops flagged unsaved (a new drum kit) are written even at the same generation.
    const bool audioChanged = generation != savedGeneration || looper.hasUnsavedAudio();

    if (text == savedSnapshot && ! audioChanged)
    {
        autosaveDue = 0;
        return true;
    }

    // Every further change starts the quiet period again.
    if (text != lastSeenSnapshot || generation != lastSeenGeneration)
    {
        // Changes seen at 1000 and 1300 ms move the due time to 1500 and then 1800. After a
        // failure at 10000 the retry waits for 15000, unless a change seen at 12000 brings it to
        // 12500.
        lastSeenSnapshot = text;
        lastSeenGeneration = generation;
        autosaveDue = dueAt (now + (juce::uint32) quietMs);
    }

    if (! force && ! hasPassed (autosaveDue, now))
        return true;

    const auto preset = currentPresetName != nullptr ? currentPresetName() : juce::String();
    const auto result = takeSave.save (jam, audioChanged, preset);

    if (! result.wasSaved())
    {
        saveFailedWith (result.status, now);
        return false;
    }

    markSaved();

    if (onSaved != nullptr)
        onSaved();

    return true;
}

void JamAutosave::saveFailedWith (const juce::String& status, juce::uint32 now)
{
    saveFailed = true;
    lastFailure = status;
    autosaveDue = dueAt (now + (juce::uint32) retryMs);

    if (showStatus != nullptr && status.isNotEmpty())
        showStatus (status, true);
}

void JamAutosave::markSaved()
{
    // A fresh capture sets both the saved and the last seen state, so the next autosave starts
    // from this baseline. The looper's unsaved-audio flag is not touched here.
    savedSnapshot = lastSeenSnapshot = setupText (capture());
    savedGeneration = lastSeenGeneration = looper.getAudioGeneration();
    autosaveDue = 0;
    saveFailed = false;
    lastFailure = {};
}

juce::String JamAutosave::saveOrRescue (juce::uint32 now, const juce::Time& when)
{
    if (autosave (now, true))
        return {};

    // autosave refuses during a capture without setting lastFailure, so an empty one is read as a
    // take in progress.
    const auto reason = lastFailure.isNotEmpty() ? lastFailure : juce::String ("The take was still being recorded.");
    juce::String report;

    if (! looper.hasUnsavedAudio())
    {
        report = "The jam could not be saved. " + reason;
    }
    else
    {
        const auto folder = takeSave.writeRescueCopy (when);

        report = folder != juce::File()
                   ? "The jam could not be saved; its audio was kept in " + folder.getFullPathName() + ". " + reason
                   : "The jam could not be saved, nor its audio kept elsewhere. " + reason;
    }

    Diagnostics::log (report);

    if (showStatus != nullptr)
        showStatus (report, true);

    return report;
}

//==============================================================================
void JamAutosave::enterJam (const juce::String& presetName, juce::uint32 now)
{
    looper.activate();

    if (inJam)
        return;

    inJam = true;

    // Leaving under one preset and returning under the same one keeps the take; another name asks
    // for a New jam. enteredBefore makes the first entry count whatever the names. If newJam
    // refuses, the take stays in place and the entry still stands.
    if (! (enteredBefore && presetName == lastExitPreset))
        newJam (now);

    enteredBefore = true;
}

juce::String JamAutosave::leaveJam (const juce::String& presetName, juce::uint32 now, const juce::Time& when)
{
    if (! inJam)
        return {};

    // Cleared before the save, so the exit stands even when saving fails.
    inJam = false;
    lastExitPreset = presetName;
    return saveOrRescue (now, when);
}

juce::String JamAutosave::newJam (juce::uint32 now)
{
    // autosave can return true without having saved, as when it is held back, so the looper is
    // also asked for unsaved audio before anything is cleared.
    juce::String reason;

    if (capturing())
        reason = "Stop recording first: a new jam starts when nothing is being recorded.";
    else if (! autosave (now, true))
        reason = "No new jam: this one could not be saved. " + lastFailure;
    else if (looper.hasUnsavedAudio())
        reason = "No new jam: this one still holds audio that is not saved.";

    if (reason.isNotEmpty())
    {
        if (showStatus != nullptr)
            showStatus (reason, true);

        return reason;
    }

    looper.stop();
    looper.clearAll();
    // Without this the next autosave could still find the old jam loaded and save the emptied
    // looper into it.
    takeSave.forgetLoadedJam();

    if (library.getSelectedJam() >= 0)
        library.setSelectedJam (-1);

    if (onNewJam != nullptr)
        onNewJam();

    // Comes last because onNewJam may change the setup that capture reads, and that new state has
    // to be the baseline.
    markSaved();
    return {};
}

//==============================================================================
bool JamAutosave::writeTempoToSavedJam()
{
    if (looper.isRecording() || looper.isOverdubbing() || looper.isCountingIn())
        return false;

    const int index = takeSave.findLoadedJam();
    const auto stored = library.getJam (index);

    if (! stored)
        return false;

    const auto current = capture();

    // A tempo difference below 0.000001 counts as none, while a stored jam without a setup is
    // always taken further.
    if (stored->hasSetup && std::abs (stored->bpm - current.bpm) < 1.0e-6 && stored->numerator == current.numerator
         && stored->denominator == current.denominator && stored->loopFree == current.loopFree
         && stored->recEndsDub == current.recEndsDub && stored->partNames == current.partNames
         && stored->leadIn == current.leadIn)
        return false;

    // The stored jam is the starting point, so fields not set below, such as bars and styles, keep
    // their saved values.
    auto jam = *stored;

    // A jam saved without a setup takes the whole of it first.
    if (! jam.hasSetup)
    {
        jam.hasSetup = true;
        jam.fills = current.fills;
        jam.sceneA = current.sceneA;
        jam.sceneB = current.sceneB;
        jam.countIn = current.countIn;
    }

    jam.bpm = current.bpm;
    jam.numerator = current.numerator;
    jam.denominator = current.denominator;
    jam.loopFree = current.loopFree;
    jam.recEndsDub = current.recEndsDub;
    jam.partNames = current.partNames;
    jam.leadIn = current.leadIn;

    if (! library.updateJam (index, jam))
        return false;

    if (onSaved != nullptr)
        onSaved();

    return true;
}

bool JamAutosave::writeBarsToSavedJam()
{
    if (looper.isLooperMode())
        return false;

    const int index = takeSave.findLoadedJam();
    const auto stored = library.getJam (index);

    // One differing part is enough: 4 and 4 stored against 4 and 8 in the looper writes both
    // counts.
    if (! stored || (stored->barsA == looper.getPartBars (0) && stored->barsB == looper.getPartBars (1)))
        return false;

    auto jam = *stored;
    jam.barsA = looper.getPartBars (0);
    jam.barsB = looper.getPartBars (1);

    if (! library.updateJam (index, jam))
        return false;

    if (onSaved != nullptr)
        onSaved();

    return true;
}
