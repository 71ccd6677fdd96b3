#pragma once

#include "practice/PracticeComponent.h"
#include "platform/Hook.h"

// The selected song's backing track: which file it is (set from a file,
// replaced or removed, asking first when sections would go with the old
// track), how it plays (the TEMPO, KEY and LEVEL steppers with their
// captions), playing it on the journal timer's request, and a routine step
// opening its song at the step's speed.
//
// TEMPO and KEY apply 350 ms after the last change (a drag applies once it
// ends), so a burst of steps reloads the track once, where it stood; LEVEL
// sets the player's gain at once. Confirmations are asynchronous and do
// nothing once the view is gone or another song was selected. Message
// thread only.
class PracticeComponent::BackingTrack
{
public:
    // What the view does for the track; BackingTrack calls only the ones that are set.
    struct Actions
    {
        // Fills the song editor from the selected song again.
        Hook<void()> refreshEditor;
        // The player's request closes the journal page.
        Hook<void()> hideJournal;
        Hook<void (int libraryIndex)> selectSong;
    };

    // Confirmations open over the view.
    BackingTrack (juce::Component& view, PracticeViewModel& model, PracticePlayer& player, Transport& transport,
                  Sections& sections, Actions actions);

    //==============================================================================
    void setFromFile (const juce::File& file);
    void remove();
    // Plays the selected song's track (once loaded) or stops the player.
    void setPlaying (bool on);
    // The song of a routine step opens at the step's speed.
    void openRoutineStep (const JournalRoutine::Step& step);

    // The steppers as the selected song sets them.
    void showSong (const PracticeSong* song);
    void applyLevel();
    // The delayed TEMPO and KEY, once their time has come.
    void applyIfDue (juce::uint32 now);

    //==============================================================================
    StepperSlider& tempoStepper() noexcept   { return tempo; }
    StepperSlider& keyStepper() noexcept     { return key; }
    StepperSlider& levelStepper() noexcept   { return level; }
    juce::Label& tempoCaption() noexcept     { return tempoLabel; }
    juce::Label& keyCaption() noexcept       { return keyLabel; }
    juce::Label& levelCaption() noexcept     { return levelLabel; }

private:
    void setUpSteppers();
    void scheduleTempoKeyApply();

    juce::Component& view;
    PracticeViewModel& model;
    PracticePlayer& player;
    Transport& transport;
    Sections& sections;
    const Actions actions;

    StepperSlider tempo, key, level;
    juce::Label tempoLabel, keyLabel, levelLabel;
    juce::uint32 tempoKeyApplyDueMs = 0;   // 0: nothing pending
    bool stepperDragging = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (BackingTrack)
};
