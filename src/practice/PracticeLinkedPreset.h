#pragma once

#include "practice/PracticeViewModel.h"

#include <functional>

//==============================================================================
// The preset the selected song links: loaded a moment after the song was
// selected (so a quick run through the list loads only the last one), or at
// once when the player links another preset, and remembered as missing when
// the rig has no preset of that name. While it is missing, sections switch
// no scenes.
//
// A pending load is dropped when another song is selected meanwhile or the
// song's link changed. Times are the millisecond counter the view's timer
// reads. Message thread only.
class PracticeLinkedPreset
{
public:
    // Loads the named preset; false when the rig has none of that name.
    using LoadPreset = std::function<bool (const juce::String& name)>;

    // loadPreset is the view's hook, read at each load; it may be unset.
    PracticeLinkedPreset (PracticeViewModel& model, const LoadPreset& loadPreset);

    // The selected song's preset loads 60 ms after now.
    void schedule (juce::uint32 now);
    // Drops the pending load.
    void cancel();
    // Loads the pending preset once its time has come; true when it asked
    // the rig for it.
    bool applyIfDue (juce::uint32 now);
    // Loads the selected song's preset now (none linked: nothing is missing).
    void loadNow();

    // The last linked preset asked for was not found.
    bool isMissing() const noexcept         { return missing; }
    // A newly selected song has nothing missing until its preset was asked for.
    void forgetMissing() noexcept           { missing = false; }

    static constexpr const char* missingText = "Linked preset is missing. Choose another preset.";

private:
    PracticeViewModel& model;
    const LoadPreset& loadPreset;
    juce::String pendingSongId, pendingName;
    juce::uint32 dueMs = 0;
    bool missing = false;

    friend class PracticeViewInspector;   // tests look at the state in place

    JUCE_DECLARE_NON_COPYABLE (PracticeLinkedPreset)
};
