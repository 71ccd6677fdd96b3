#pragma once

#include "practice/PracticeComponent.h"

// One row of the song list, laid over what the list model paints: the hover
// highlight, the edit button (shown while hovered or selected), clicks on the
// row's stars for the selected song, and the right-click context menu. The
// list box reuses rows; refresh() points one at another row. What a row
// starts goes through its song list. Message thread.
class PracticeComponent::SongRow : public juce::Component
{
public:
    SongRow (PracticeViewModel& model, SongList& list);

    void refresh (int row, bool selected);

    // The star a click at x in a row of that width sets (1..5); 0 outside the
    // stars' area.
    static int starAt (int x, int y, int width);

    void resized() override;
    void paint (juce::Graphics&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    juce::TextButton editButton;

private:
    const PracticeSong* song() const;
    void selectThisRow();

    PracticeViewModel& model;
    SongList& list;
    int row = -1;
    bool rowSelected = false, hovered = false;
};
