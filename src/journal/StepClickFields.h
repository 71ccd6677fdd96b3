#pragma once

#include "journal/PracticeJournal.h"
#include <juce_gui_basics/juce_gui_basics.h>

// The exercise dialog's metronome fields: the Metronome tick box, the tempo
// and the time signature (1/4 to 12/4 as numerator x 100 + 4, and 6/8 as
// 608). The tempo and signature show only while the tick box is ticked.
class StepClickFields : public juce::Component
{
public:
    explicit StepClickFields (const JournalRoutine::Step& step);

    // The fields' values written into a step's metronome part.
    void applyTo (JournalRoutine::Step& step, bool hasSong) const;

    juce::ToggleButton metronome { "Metronome" };
    juce::TextEditor bpm;
    juce::Label bpmLabel { {}, "BPM" };
    juce::ComboBox signature;

    void resized() override;

private:
    void updateVisibility (bool focusTempo);
};
