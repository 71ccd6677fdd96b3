/*
 * Draws a popup menu row of fixed ideal size through drawMenuRow, giving it the text and the row's
 * current highlight state.
 */
#include "ui/BrowserMenuAction.h"
#include "ui/MenuPainters.h"

BrowserMenuAction::BrowserMenuAction (const juce::String& t) : CustomComponent (true), text (t)
{
}

void BrowserMenuAction::getIdealSize (int& idealWidth, int& idealHeight)
{
    idealWidth = 260;
    idealHeight = 30;
}

void BrowserMenuAction::paint (juce::Graphics& g)
{
    drawMenuRow (g, getLocalBounds(), text, {}, isItemHighlighted(), false, {}, false, true, {}, false);
}
