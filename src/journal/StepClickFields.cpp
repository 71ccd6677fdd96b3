/*
 * Shows a step's metronome settings as editable fields and writes them back on request. The
 * constructor fills the fields from the step without sending changes, the tick box then shows or
 * hides the rest, and applyTo reads whatever the fields hold, hidden or not. The step itself is
 * not kept, so edits reach one only through applyTo.
 */
#include "journal/StepClickFields.h"
#include "look/Palette.h"

StepClickFields::StepClickFields (const JournalRoutine::Step& step)
{
    metronome.setTooltip ("Click while this exercise runs, at this tempo. Off: just the timer.");
    metronome.setToggleState (step.metronome, juce::dontSendNotification);
    metronome.onClick = [this] { updateVisibility (true); };

    bpm.setInputRestrictions (3, "0123456789");
    bpm.setJustification (juce::Justification::centred);
    bpm.setTitle ("BPM");
    bpm.setText (juce::String (step.bpm), false);

    bpmLabel.setColour (juce::Label::textColourId, Palette::textSecondary);

    signature.setTitle ("Time signature");

    for (int n = 1; n <= 12; ++n)
        signature.addItem (juce::String (n) + "/4", n * 100 + 4);

    signature.addItem ("6/8", 608);
    // Only 6/8 has an id outside the quarter-note series; other steps are matched by numerator
    // alone, so 3/4 selects 304.
    signature.setSelectedId (step.meterDenominator == 8 && step.meterNumerator == 6
                               ? 608 : juce::jlimit (1, 12, step.meterNumerator) * 100 + 4,
                             juce::dontSendNotification);

    // The fields are added hidden, and updateVisibility decides which of them appear.
    for (auto* c : std::initializer_list<juce::Component*> { &metronome, &bpm, &bpmLabel, &signature })
        addChildComponent (c);

    metronome.setVisible (true);
    setSize (380, 30);
    updateVisibility (false);
}

void StepClickFields::applyTo (JournalRoutine::Step& step, bool hasSong) const
{
    // An exercise with a song never gets the click, whatever the box says; tempo and signature are
    // still written.
    step.metronome = metronome.getToggleState() && ! hasSong;
    const int tempo = bpm.getText().getIntValue();
    // Empty text reads as 0 and gives 100. Other tempos are held to range: 20 becomes 40 and 999
    // becomes 300.
    step.bpm = tempo > 0 ? juce::jlimit (40, 300, tempo) : 100;
    const int id = signature.getSelectedId();
    // Undoes the id: 608 gives 6 and 8, 304 gives 3 and 4.
    step.meterNumerator = juce::jlimit (1, 12, id / 100);
    step.meterDenominator = id % 100 == 8 ? 8 : 4;
}

void StepClickFields::updateVisibility (bool focusTempo)
{
    const bool on = metronome.getToggleState();

    for (auto* c : std::initializer_list<juce::Component*> { &bpm, &bpmLabel, &signature })
        c->setVisible (on);

    // Focus moves only after a click on the box, not while the component is being built, and only
    // when the field is on screen, as JUCE requires.
    if (on && focusTempo && bpm.isShowing())
        bpm.grabKeyboardFocus();
}

void StepClickFields::resized()
{
    auto r = getLocalBounds().reduced (0, 2);
    // Each slice is cut from what is left, so a narrow component shrinks the last fields instead
    // of letting them run past the edge.
    metronome.setBounds (r.removeFromLeft (juce::jmin (110, r.getWidth())));
    bpm.setBounds (r.removeFromLeft (juce::jmin (54, r.getWidth())));
    r.removeFromLeft (4);
    bpmLabel.setBounds (r.removeFromLeft (juce::jmin (40, juce::jmax (0, r.getWidth()))));
    r.removeFromLeft (8);
    signature.setBounds (r.removeFromLeft (juce::jmin (80, juce::jmax (0, r.getWidth()))));
}
