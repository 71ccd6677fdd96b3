#pragma once

#include <juce_graphics/juce_graphics.h>

// The small line icons of the tool buttons, panels and pages, numbered 0..25:
//  0 jack plug, 1 tuning fork, 2 metronome, 3 gear, 4 pedal, 5 list, 6 dial,
//  7 save, 8 folder, 9..12 chevrons left, right, down, up, 13 minus, 14 plus,
// 15 play, 16 pause, 17 circular arrow, 18 back arrow, 19 speaker,
// 20 speaker muted, 21 document, 22 audio document, 23 scan, 24 guitar,
// 25 keyboard.
//
// Each is drawn on a 24-unit grid scaled into the largest square centred in
// the area, in the context's current colour, so lines scale with the icon.
// Numbers outside 0..25 and empty areas draw nothing.
void paintToolIcon (juce::Graphics& g, int icon, juce::Rectangle<float> area);
