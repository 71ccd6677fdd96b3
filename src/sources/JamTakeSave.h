#pragma once

#include "sources/RiffManager.h"
#include <functional>

class RiffRecorder;

// Stores the jam looper's take in the jam library: the one path every save
// of the Jam window (automatic, forced before a load, on leaving JAM, at
// quit) runs through.
//
// A save finds the saved jam the take belongs to (or adds the first free
// "Jam n"), writes the loops crash-safely and records the library side:
// stage and write each loop, commit the JamSaveTransaction, record its
// generation with RiffManager::updateJam, then finish, or roll back when the
// library write failed. The transaction owns the folder's journal from its
// commit to its finish, so no library load in between can undo the save in
// flight. A crash at any step leaves A.wav, B.wav and the library entry of
// one generation after the next load.
//
// A failed forced save can keep the take in a rescue copy (writeRescueCopy),
// outside the library, so that leaving JAM or quitting never loses it.
//
// Message thread only, like the looper's commands and the library.
class JamTakeSave : private RiffManager::Listener
{
public:
    JamTakeSave (RiffManager& library, RiffRecorder& looper);
    ~JamTakeSave() override;

    //==============================================================================
    // Which saved jam the looper's take belongs to: the jam with this storage
    // id when it has one, else the one with this name (which follows a
    // rename, wherever it is made); none for a New jam.
    struct LoadedJam
    {
        juce::String storageId, name;
    };

    const LoadedJam& getLoadedJam() const noexcept           { return loaded; }
    void setLoadedJam (const LoadedJam& jam)                 { loaded = jam; }
    // The take becomes a New jam's.
    void forgetLoadedJam()                                   { loaded = {}; }
    // The library index of the loaded jam, or -1.
    int findLoadedJam() const;
    // The take is the jam at index's (none when outside the library); the
    // library keeps it as its last loaded jam.
    void rememberLoadedJam (int index);

    // Puts the saved jam into the looper: both loops with its tempo and
    // metre (kept when it has no setup), then its other settings; the take
    // is that jam's from then on and the library selects it. False, with
    // the looper's take kept, when a loop cannot be loaded.
    bool load (int index);

    //==============================================================================
    enum class Outcome { saved, capturing, noFreeName, failed };

    struct Result
    {
        Outcome outcome = Outcome::failed;
        int index = -1;          // the jam saved into
        juce::String status;     // "Saved jam  " + name, or why nothing was saved

        bool wasSaved() const noexcept                       { return outcome == Outcome::saved; }
    };

    // Stores captured (the looper's state and the Jam window's setup) into
    // the loaded jam, or into a new "Jam n" linked to presetForNewJam. The
    // loops are written when saveAudio is set, and always for a new jam.
    // Nothing is saved while the looper captures.
    Result save (const RiffManager::Jam& captured, bool saveAudio, const juce::String& presetForNewJam = {});

    // The generation of the committed loop files (empty when none were
    // written) and which loops exist; answers whether the library recorded it.
    using StoreCallback = std::function<bool (const juce::String& generation, bool hasA, bool hasB)>;

    // Writes the looper's loops that exist to fileA and fileB (one folder)
    // through a JamSaveTransaction and lets store record them: finished when
    // it answers true, rolled back otherwise. Without loops only store runs.
    bool writeJamAudio (const juce::File& fileA, const juce::File& fileB, bool wholeLoops, const StoreCallback& store);

    // The first "Jam n" (n from 1) no jam of the library is named exactly.
    static juce::String firstFreeJamName (const RiffManager& library);

    //==============================================================================
    // Writes the looper's loops into a new folder of their own, named after
    // the time, under "Recovered Jams" beside the jam media folder (or in the
    // profile folder when that cannot be written). The folder, or an empty
    // File when there was nothing to keep or no copy could be written.
    juce::File writeRescueCopy (const juce::Time& when) const;

    // Tells whether the configured media folder is missing (tests replace it).
    std::function<bool()> isMediaFolderMissing;
    // The configured media folder, for the failure text.
    std::function<juce::File()> configuredMediaFolder;

    static constexpr const char* savedPrefix = "Saved jam  ";
    static constexpr const char* noNameText = "Could not automatically save Jam";
    static constexpr const char* failedText = "Automatic save failed; your take is still here and Jam keeps retrying.";
    static constexpr const char* rescueFolderName = "Recovered Jams";

private:
    void jamsChanged() override {}
    void jamRenamed (const juce::String& oldName, const juce::String& newName) override;
    juce::String failureText() const;
    bool writeRescueInto (const juce::File& folder) const;

    RiffManager& library;
    RiffRecorder& looper;
    LoadedJam loaded;

    JUCE_DECLARE_NON_COPYABLE (JamTakeSave)
};
