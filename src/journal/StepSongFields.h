#pragma once

#include "journal/StepClickFields.h"
#include <vector>

class PracticeLibrary;

// The exercise dialog's song fields: the Practice song the exercise opens
// (or "No song"), its speed, and the metronome fields for an exercise
// without a song. A song the library no longer holds stays chosen as
// "(this song is no longer in the library)" and is kept as it was.
class StepSongFields : public juce::Component
{
public:
    static constexpr int noSongId = 1, missingSongId = 9999;

    StepSongFields (const JournalRoutine::Step& step, const PracticeLibrary* library);

    // The song part chosen (songId, part, from, to, speed) from the step the
    // dialog opened with.
    JournalRoutine::Step getSongPart() const;
    // A library song is chosen, or the missing one.
    bool hasSong() const;

    juce::ComboBox song;
    juce::TextEditor speed;
    juce::Label speedLabel { {}, "% of the song's normal speed" };
    StepClickFields click;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    struct Choice { juce::String id; double speed = 1.0; };

    void songChosen();
    void updateVisibility();
    const Choice* chosenSong() const;

    JournalRoutine::Step original;
    std::vector<Choice> songs;   // sorted as listed, item id = index + 2
};
