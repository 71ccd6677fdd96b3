#pragma once

#include <juce_graphics/juce_graphics.h>

// The three fonts of both deliverables' windows. Sizes are nominal; the font
// height is 1.15 times the size. The body typeface "Segoe UI" and its cuts
// ship inside the program (Noto Sans) for systems that lack it: a
// look-and-feel hands findUiTypeface's answer to JUCE for such fonts.
juce::Font uiFont (float size, int styleFlags = juce::Font::plain);
juce::Font headingFont (float size, int styleFlags = juce::Font::plain);
juce::Font semiBoldFont (float size);

// The embedded typeface that draws this font where its own is not installed;
// null when the system's typeface is to be used.
juce::Typeface::Ptr findUiTypeface (const juce::Font& font);

// The body typeface's name, the look-and-feels' default sans-serif face.
const juce::String& uiTypefaceName();
