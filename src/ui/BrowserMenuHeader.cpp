/*
 * A menu row of fixed size, 260 by 26, that leaves its whole look to drawMenuSectionHeader.
 */
#include "ui/BrowserMenuHeader.h"
#include "ui/MenuPainters.h"

BrowserMenuHeader::BrowserMenuHeader (const juce::String& t, bool h)
    : CustomComponent (false), text (t), highlighted (h)
{
}

void BrowserMenuHeader::getIdealSize (int& idealWidth, int& idealHeight)
{
    idealWidth = 260;
    idealHeight = 26;
}

void BrowserMenuHeader::paint (juce::Graphics& g)
{
    drawMenuSectionHeader (g, getLocalBounds(), text, highlighted);
}
