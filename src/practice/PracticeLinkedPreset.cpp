/*
 * Turns a song selection into a delayed preset load: schedule notes the song's id and preset name,
 * and applyIfDue, polled with the same clock, compares them with the current selection before
 * calling the hook.
 */
#include "practice/PracticeLinkedPreset.h"
#include "practice/PracticeDueTime.h"

PracticeLinkedPreset::PracticeLinkedPreset (PracticeViewModel& m, const LoadPreset& load) : model (m), loadPreset (load) {}

void PracticeLinkedPreset::schedule (juce::uint32 now)
{
    const auto* song = model.getSelectedSong();
    pendingSongId = song != nullptr ? song->id : juce::String();
    pendingName = song != nullptr ? song->preset : juce::String();
    // With now at 1000, dueMs becomes 1060; scheduling again replaces both the names and the time.
    dueMs = now + 60;
}

void PracticeLinkedPreset::cancel()
{
    pendingSongId.clear();
    pendingName.clear();
}

bool PracticeLinkedPreset::applyIfDue (juce::uint32 now)
{
    if (pendingName.isEmpty() || ! isDueTime (now, dueMs))
        return false;

    // Emptied before the checks and the hook, so a schedule gets one attempt and a new one made
    // inside the hook survives.
    const auto songId = std::exchange (pendingSongId, {});
    const auto name = std::exchange (pendingName, {});
    const auto* song = model.getSelectedSong();

    if (song == nullptr || song->id != songId || song->preset != name || name.isEmpty() || loadPreset == nullptr)
        return false;

    missing = ! loadPreset (name);
    model.showStatus (missing ? missingText : "");
    return true;
}

void PracticeLinkedPreset::loadNow()
{
    const auto* song = model.getSelectedSong();

    if (song == nullptr)
        return;

    missing = song->preset.isNotEmpty() && (loadPreset == nullptr || ! loadPreset (song->preset));

    if (missing)
        model.showStatus (missingText);
}
