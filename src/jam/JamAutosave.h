#pragma once

#include "sources/JamTakeSave.h"
#include <functional>
#include "platform/Hook.h"

class RiffRecorder;

// When the jam in the Jam view saves itself: after each change, once 500 ms
// pass without another; at once when forced (leaving JAM, a New jam, before
// another jam loads, at quit); again 5000 ms after a failure. A change is a
// new JAM_SETUP text (the looper's state with the view's setup) or a new
// audio generation of the looper. A New jam without audio is never saved.
//
// Every save runs through JamTakeSave, which this class owns. A forced save
// that fails while the take holds unsaved audio keeps that audio in a rescue
// copy and reports both; nothing is lost in silence.
//
// It also keeps the Jam view's entries and exits (a New jam on the first
// entry and after the preset changed), New jam's refusals with their reason,
// and the write-back of tempo, metre, modes and bars into the saved jam.
//
// Message thread only. The view sets the hooks once after construction.
class JamAutosave
{
public:
    JamAutosave (RiffManager& library, RiffRecorder& looper);

    //==============================================================================
    // Hooks (an unset hook is skipped).

    // The jam to save: captureJamFromRecorder completed with the view's setup.
    Hook<RiffManager::Jam()> captureJam;
    // The view is capturing: a take, a dub or its count-in, or a dub pending.
    Hook<bool()> isCapturing;
    // While true nothing is saved (the loops were cleared and wait for a
    // deliberate save or an undo; the saved files must stay as they are).
    Hook<bool()> isHeldBack;
    // The name of the preset that plays, linked to a jam saved for the first time.
    Hook<juce::String()> currentPresetName;
    // A status for the view's status line; failure says it is a refusal or a failure.
    Hook<void (const juce::String& text, bool failure)> showStatus;
    // A save changed the library (rows, names, the selected jam).
    Hook<void()> onSaved;
    // The view's part of a New jam, after the looper was cleared.
    Hook<void()> onNewJam;

    //==============================================================================
    // Saving.

    // False when a save was needed and did not happen (see the class comment).
    bool autosave (juce::uint32 now, bool force);
    // The current state counts as saved.
    void markSaved();
    bool hasFailed() const noexcept                          { return saveFailed; }
    juce::uint32 getDueTime() const noexcept                 { return autosaveDue; }

    // A forced save for when the take must not be left behind (leaving JAM,
    // quitting). On failure the take's unsaved audio goes into a rescue copy;
    // the text returned says what happened (empty when the save succeeded).
    juce::String saveOrRescue (juce::uint32 now, const juce::Time& when);

    // The JAM_SETUP text of a jam: its setup and the looper's state, one
    // attribute each, in a fixed order.
    static juce::String setupText (const RiffManager::Jam& jam);

    JamTakeSave& getTakeSave() noexcept                      { return takeSave; }

    //==============================================================================
    // Entering and leaving JAM, New jam.

    // A New jam on the first entry and when the preset changed since the
    // last exit; the looper is made ready for use.
    void enterJam (const juce::String& presetName, juce::uint32 now);
    // A forced save, with the rescue copy when it fails; the report, or empty.
    juce::String leaveJam (const juce::String& presetName, juce::uint32 now, const juce::Time& when);
    bool isInJam() const noexcept                            { return inJam; }

    // Starts a New jam; when refused the reason is returned (and shown).
    juce::String newJam (juce::uint32 now);

    //==============================================================================
    // Write-backs into the saved jam the take belongs to (silent; false when
    // nothing was stored).

    // Tempo, time signature, loop mode, rec-ends, part names and lead-in.
    bool writeTempoToSavedJam();
    // The looper's bar counts (SYNC mode only).
    bool writeBarsToSavedJam();

    static constexpr int quietMs = 500, retryMs = 5000;

private:
    RiffManager::Jam capture() const;
    bool capturing() const;
    void saveFailedWith (const juce::String& status, juce::uint32 now);

    RiffManager& library;
    RiffRecorder& looper;
    JamTakeSave takeSave;

    juce::String savedSnapshot, lastSeenSnapshot;
    int savedGeneration = -1, lastSeenGeneration = -1;
    juce::uint32 autosaveDue = 0;
    bool saveFailed = false;
    juce::String lastFailure;

    bool inJam = false, enteredBefore = false;
    juce::String lastExitPreset;

    JUCE_DECLARE_NON_COPYABLE (JamAutosave)
};
