#pragma once

#include <juce_graphics/juce_graphics.h>

// The painters every popup-menu row shares, so that standard items and the
// custom rows of the preset, setlist and other menus line up: a 36 px gutter
// for the current-item bar and a badge, the name, an optional right-hand
// text and an optional sub-menu chevron.

// A section header: the text in upper case, in the accent colour when asked.
void drawMenuSectionHeader (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& text, bool accent);

// One row. A transparent text colour means the default one; a disabled row
// draws no highlight and a grey name.
void drawMenuRow (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& name,
                  const juce::String& rightText, bool highlighted, bool current, const juce::String& badge,
                  bool rightTextInAccent, bool enabled, juce::Colour textColour, bool hasSubMenu);
