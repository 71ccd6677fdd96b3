#pragma once

#include "sources/RiffManager.h"
#include <functional>

class RiffRecorder;

// Moves jams between the jam library and the looper, and knows which saved
// jam the looper's take belongs to (its storage id and name, kept in
// jams.xml as the last loaded jam).
//
// Loading puts a saved jam's loops into the looper all at once or not at
// all, then its settings. Saving stores the looper's take into the jam it
// came from, or into a new "Jam n"; the loops go through the jam save
// transaction, so A.wav, B.wav and the library entry always belong to the
// same save, and a failed library write brings the previous files back.
//
// The Jam Manager panel owns one and words the outcomes. Message thread only.
class JamTakeStore
{
public:
    JamTakeStore (RiffManager& library, RiffRecorder& looper);

    //==============================================================================
    // The jam the looper's take belongs to.

    // Its index: the first jam with the remembered storage id when there is
    // one, else the first with the remembered name; -1 when none matches.
    int findLoadedJam() const;
    // Takes the jam at index (none outside the list) and stores it as the
    // library's last loaded jam.
    void rememberLoadedJam (int index);
    // After a rename: a take linked by name alone follows its jam.
    void followRename (const juce::String& oldName, const juce::String& newName);

    const juce::String& getLoadedJamId() const noexcept     { return loadedJamId; }
    const juce::String& getLoadedJamName() const noexcept   { return loadedJamName; }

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
    // preset presetForNewJam names. onNewJam is called with the new jam's
    // index right after it was added; saveAudio is then forced. The index
    // written ends in savedIndex.
    SaveResult saveTake (const RiffManager::Jam& captured, bool saveAudio,
                         const std::function<juce::String()>& presetForNewJam,
                         const std::function<void (int index)>& onNewJam, int& savedIndex);

    // The lowest n for which no jam is named "Jam " + n.
    static juce::String nextFreeJamName (const RiffManager& library);

    // Called with the committed generation and which loops were written;
    // answers whether the library side was stored.
    using SaveCallback = std::function<bool (const juce::String& generation, bool hasA, bool hasB)>;

    // Writes the looper's loops that exist to fileA and fileB (one folder)
    // through a jam save transaction, then lets the callback store the
    // library side: its false rolls the files back. With no loop only the
    // callback runs. False when anything failed. recordedGeneration is the
    // one the library names for the folder now.
    bool writeJamAudio (const juce::File& fileA, const juce::File& fileB, bool wholeLoops, const SaveCallback& callback,
                        const juce::String& recordedGeneration = {});

private:
    RiffManager& library;
    RiffRecorder& looper;
    juce::String loadedJamId, loadedJamName;

    JUCE_DECLARE_NON_COPYABLE (JamTakeStore)
};
