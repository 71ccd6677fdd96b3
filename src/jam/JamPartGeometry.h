#pragma once

#include <juce_graphics/juce_graphics.h>

// Where the Jam view's part area put things, in the view's coordinates:
// the rows, strips and bar grids of parts A and B, the part cards and the
// waveform card of the SONG page, and the transport separators. The loop
// display paints into these, the drops and the seek clicks test them. A
// rectangle the current page does not use is empty.
struct JamPartGeometry
{
    juce::Rectangle<int> partRow[2], strip[2], barGrid[2], partCard[2];
    juce::Rectangle<int> waveformCard;
    juce::Rectangle<int> separator[3];
    bool looperPage = false;
    bool twoParts = false;

    bool operator== (const JamPartGeometry& other) const
    {
        for (int p = 0; p < 2; ++p)
            if (partRow[p] != other.partRow[p] || strip[p] != other.strip[p] || barGrid[p] != other.barGrid[p]
                || partCard[p] != other.partCard[p])
                return false;

        for (int s = 0; s < 3; ++s)
            if (separator[s] != other.separator[s])
                return false;

        return waveformCard == other.waveformCard && looperPage == other.looperPage && twoParts == other.twoParts;
    }

    bool operator!= (const JamPartGeometry& other) const { return ! operator== (other); }
};
