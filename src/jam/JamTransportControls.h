#pragma once

#include "practice/StepperSlider.h"
#include "tools/TapTempo.h"
#include <juce_gui_basics/juce_gui_basics.h>

// The transport bar of the Jam view: PLAY, STOP, undo, the LOOP switch and
// the loop level, FILE; on the SONG page also SONG REC, the count-in, the
// DRUMS button and the tempo (stepper, TAP, time signature), each with its
// caption. The group owns the tap series and the last time-signature id it
// showed. Its owner adds the controls, wires their clicks and places them.
// Message thread only.
class JamTransportControls
{
public:
    explicit JamTransportControls (juce::Component& popupParent);

    void addTo (juce::Component& parent);
    juce::Array<juce::Component*> all();

    // A TAP at this time (high-resolution ms): the tempo to set, 0 for none.
    double tap (double nowMs);

    // The time signature of an id of the box (N x 100 + 4, or 608).
    static void timeSignatureOfId (int id, int& numerator, int& denominator);
    // Selects the id when it differs from the one last shown.
    void showTimeSignature (int id);
    void timeSignatureChosen (int id)                       { lastTimeSignatureId = id; }

    void setPage (bool looper);

    juce::Label transportCaption, loopCaption, fileCaption, countInCaption, drumsCaption, tempoCaption;
    juce::TextButton undo, play, stop, loopSwitch, file, songRec, countIn, drums, tapButton;
    juce::Slider loopLevel;
    StepperSlider tempo;
    juce::ComboBox timeSignature;

private:
    TapTempo taps { 8 };
    int lastTimeSignatureId = -1;

    JUCE_DECLARE_NON_COPYABLE (JamTransportControls)
};
