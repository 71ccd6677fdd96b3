#pragma once

#include "jam/JamControlState.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>
#include "platform/Hook.h"

// The controls of one part of the Jam view (A or B): its name button, bar
// count and beat (SONG page), its scene box and its loop REC and PLAY
// buttons. The group remembers what it last put into the bar and beat
// boxes, so the 30 Hz refresh sets them only when they change. The beat box
// is a slot: the beat chooser takes its place through setBeatBox. Its owner
// adds the controls, wires their clicks and places them. Message thread only.
class JamPartControls
{
public:
    explicit JamPartControls (int part);

    void addTo (juce::Component& parent);
    juce::Array<juce::Component*> all();

    // The beat chooser in place of the plain box (ids: style + 1, 1000 "No drums").
    void setBeatBox (std::unique_ptr<juce::ComboBox> box);
    juce::ComboBox& getBeatBox() noexcept                    { return *beatBox; }

    // The refreshed state of the loop buttons, the name, bars and beat.
    void apply (const JamControlState&, bool setupLocked);

    const int part;
    juce::TextButton partName, loopRec, loopPlay;
    juce::ComboBox bars, scene;

    Hook<void (int id)> onBeatChosen;

private:
    void wireBeatBox();

    std::unique_ptr<juce::ComboBox> beatBox;
    juce::Component* parentComponent = nullptr;
    int shownBars = -1;
    int shownBeatId = -1;

    JUCE_DECLARE_NON_COPYABLE (JamPartControls)
};
