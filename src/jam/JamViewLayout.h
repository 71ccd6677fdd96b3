#pragma once

#include "jam/JamPartGeometry.h"
#include <juce_gui_basics/juce_gui_basics.h>

class JamHeaderControls;
class JamPartControls;
class JamTransportControls;

// Places the Jam view's header row, its part area and its transport bar:
// the part rows, strips, bar grids and cards of the SONG page, the loop rows
// of the LOOPER page, the transport bar of both, and the status label in
// the header's status area. The rectangles that painting, drops and seek
// clicks use come back as a JamPartGeometry. Message thread only.
class JamViewLayout
{
public:
    JamViewLayout (JamHeaderControls&, JamTransportControls&, JamPartControls& partA, JamPartControls& partB);

    struct Options
    {
        bool looper = false, two = false, scenesShown = false, keyHintsOn = false;
    };

    // The header row: title, dividers, page tabs, loop count, status area, REC-ends.
    void layoutHeader (juce::Rectangle<int> row, const Options&);
    // The part area below the header with the widths of A and B (B 0 with one part).
    JamPartGeometry layoutParts (juce::Rectangle<int> area, int widthA, int widthB, const Options&);
    // The status label at the right end of the status area, as wide as its text.
    void placeStatusLabel();

    juce::Rectangle<int> getDivider (int index) const       { return dividers[index]; }

private:
    void layoutTransport (juce::Rectangle<int> area, bool sync, bool keyHintsOn, JamPartGeometry&);
    void layoutSyncParts (juce::Rectangle<int> area, int widthA, int widthB, const Options&, JamPartGeometry&);
    void layoutLooperParts (juce::Rectangle<int> area, int widthA, int widthB, const Options&, JamPartGeometry&);
    void layoutLooperRow (juce::Rectangle<int> row, int part, const Options&, JamPartGeometry&);
    void layoutPartHeader (juce::Rectangle<int> area, int part, const Options&);
    void layoutPartCard (juce::Rectangle<int> area, int part, bool narrow, JamPartGeometry&);
    int sceneBoxWidth (int part) const;
    JamPartControls& part (int p)                           { return p == 0 ? partA : partB; }

    JamHeaderControls& header;
    JamTransportControls& transport;
    JamPartControls& partA;
    JamPartControls& partB;
    juce::Rectangle<int> statusArea, dividers[2];

    JUCE_DECLARE_NON_COPYABLE (JamViewLayout)
};
