#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Fills a combo box with the whole beat catalog: one sub-menu per category
// ("Common Beats", the genres in menu order, "Practice"), verse and chorus
// grooves in two columns under their headers. An item's id is its style id
// + 1. With noDrumsId above 0 the menu opens with "No drums" under that id.
// Message thread; sends no change notification.
void fillBeatComboBox (juce::ComboBox& box, int noDrumsId);
