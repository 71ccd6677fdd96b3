#pragma once

#include "sources/RiffManager.h"
#include <functional>

class JamTakeSave;
class RiffRecorder;

// The Jam Manager's side of moving jams between the jam library and the
// looper. Which saved jam the looper's take belongs to, and every save of the
// take, are the JamTakeSave's: its own, or the one the Jam window's autosave
// runs (shareWith), so the panel and the autosave never disagree about the
// jam in the looper.
//
// Loading puts a saved jam's loops into the looper all at once or not at
// all, then its settings. Message thread only.
class JamTakeStore
{
public:
    JamTakeStore (RiffManager& library, RiffRecorder& looper);
    ~JamTakeStore();

    // From now on the take's identity and its saves are this save's.
    void shareWith (JamTakeSave& save);

    //==============================================================================
    // The jam the looper's take belongs to: its index, or -1 when none.
    int findLoadedJam() const;
    // Takes the jam at index (none outside the list) and stores it as the
    // library's last loaded jam.
    void rememberLoadedJam (int index);

    juce::String getLoadedJamId() const;
    juce::String getLoadedJamName() const;

    // True while the looper counts in, waits for a signal, records, overdubs
    // or has a dub pending.
    bool isCapturing() const;

    //==============================================================================
    // Loading.
    // The jam's loops with its tempo and metre (when it has a stored setup)
    // into the looper; false, with the looper's take kept, when a loop file
    // is missing or unreadable or the looper is busy.
    bool loadLoops (const RiffManager::Jam& jam);
    // Then its styles, bars and the rest of its looper settings.
    void applySettings (const RiffManager::Jam& jam);

    //==============================================================================
    // Saving.
    enum class SaveResult
    {
        saved,
        capturing,      // nothing was saved: a take or an overdub is under way
        noNewJam,       // no "Jam n" could be added
        failed          // a loop, transaction or library write failed; the previous state kept
    };

    // Stores the captured jam (the looper's take with the Jam window's
    // settings) into the loaded jam, or into a new one that is linked to the
    // preset presetForNewJam names; onNewJam is then called with the new
    // jam's index. The index written ends in savedIndex.
    SaveResult saveTake (const RiffManager::Jam& captured, bool saveAudio,
                         const std::function<juce::String()>& presetForNewJam,
                         const std::function<void (int index)>& onNewJam, int& savedIndex);

    // The lowest n for which no jam is named "Jam " + n.
    static juce::String nextFreeJamName (const RiffManager& library);

private:
    RiffManager& library;
    RiffRecorder& looper;
    std::unique_ptr<JamTakeSave> ownSave;
    JamTakeSave* save = nullptr;

    JUCE_DECLARE_NON_COPYABLE (JamTakeStore)
};
