#pragma once

#include "jam/JamManagerControls.h"

// Where the Jam Manager's controls go, which of them show, and what the panel
// draws itself: the section captions, the dividers and the loops' audio cells.
// Pure layout over the controls; the panel says which mode it shows.
// Message thread only.
struct JamManagerLayout
{
    // The rectangles the panel paints and drops into; empty until laid out.
    struct Areas
    {
        juce::Rectangle<int> headerDivider, setupDivider, loopsCaptionArea, setupCaptionArea;
        juce::Rectangle<int> audioCellA, audioCellB;
    };

    // looper: LOOPER mode (else SONG); twoLoops: loop B's column is laid out;
    // sceneRows: the SCENE rows are shown.
    static Areas layOut (JamManagerControls&, juce::Rectangle<int> bounds, bool looper, bool twoLoops, bool sceneRows);

    // Shows the controls the mode calls for and hides those that only carry
    // values. The loop cells' own controls are the panel's to show.
    static void showFor (JamManagerControls&, bool looper, bool twoLoops, bool sceneRows);

    // The glow and fill of the switches that are on.
    static void styleToggles (JamManagerControls&);

    static void paint (juce::Graphics&, const Areas&, bool looper, int dropHighlight, bool audioA, bool audioB);

    // The area covering both cells (one alone when the other is empty), grown by 2 px.
    static juce::Rectangle<int> cellsArea (juce::Rectangle<int> a, juce::Rectangle<int> b);
};
