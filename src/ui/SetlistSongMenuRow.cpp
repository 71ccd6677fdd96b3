/*
 * Measures and paints one song row of a popup menu, leaving the drawing to the shared menu row
 * painter.
 */
#include "ui/SetlistSongMenuRow.h"
#include "ui/MenuPainters.h"
#include "ui/StrumhallLookAndFeel.h"

SetlistSongMenuRow::SetlistSongMenuRow (const juce::String& n, const juce::String& l, const juce::String& p, bool c)
    : CustomComponent (true), number (n), label (l), presetName (p), current (c)
{
}

void SetlistSongMenuRow::getIdealSize (int& idealWidth, int& idealHeight)
{
    // Each text is measured in its own font: together 300 px give 378, while 100 px give 178,
    // raised to 320.
    const auto width = semiBoldFont (15.0f).getStringWidthFloat (label) + uiFont (11.5f).getStringWidthFloat (presetName) + 78.0f;
    idealWidth = juce::jlimit (320, 520, (int) std::ceil (width));
    idealHeight = 30;
}

void SetlistSongMenuRow::paint (juce::Graphics& g)
{
    drawMenuRow (g, getLocalBounds(), label, presetName, isItemHighlighted(), current, number, false, true, {}, false);
}
