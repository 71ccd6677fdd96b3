#include "journal/JournalTimerPanel.h"
#include "practice/PracticeLibrary.h"

JournalTimerPanel::JournalTimerPanel (PracticeJournal& j) : journal (j) {}

JournalTimerPanel::~JournalTimerPanel() = default;

void JournalTimerPanel::setPracticeLibrary (PracticeLibrary* newLibrary)
{
    library = newLibrary;
}

void JournalTimerPanel::refresh()
{
    repaint();
}

void JournalTimerPanel::stopAll()
{
    const bool wasRunning = countdownRunning;
    countdownRunning = false;

    if (wasRunning && activeRoutineId.isNotEmpty())
    {
        activeRoutineId.clear();

        if (setMetronomeRunning != nullptr)
            setMetronomeRunning (false);

        if (setBackingTrackPlaying != nullptr)
            setBackingTrackPlaying (false);
    }
}

bool JournalTimerPanel::isRunningRoutine() const
{
    return countdownRunning && activeRoutineId.isNotEmpty();
}

bool JournalTimerPanel::addSongToRoutine (const juce::String& routineId, const PracticeSong& song)
{
    auto* routine = journal.findRoutine (routineId);

    if (routine == nullptr || (int) routine->steps.size() >= PracticeJournal::maxSteps)
        return false;

    JournalRoutine::Step step;
    step.name = song.title.trim().isNotEmpty() ? song.title.trim() : juce::String ("Song");
    step.seconds = 300;
    step.songId = song.id;
    step.speed = juce::jlimit (0.5, 1.5, song.speed);
    routine->steps.push_back (std::move (step));
    journal.editsDirty = true;
    return true;
}

juce::String JournalTimerPanel::createRoutine (const juce::String& name)
{
    const auto trimmed = name.trim().substring (0, 120).trim();

    if (trimmed.isEmpty() || (int) journal.routines.size() >= PracticeJournal::maxRoutines)
        return {};

    JournalRoutine routine;
    routine.id = juce::Uuid().toString();
    routine.name = trimmed;
    journal.routines.push_back (routine);
    journal.editsDirty = true;
    return routine.id;
}
