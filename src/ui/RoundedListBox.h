#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The list box of the program's own lists (the preset manager, the setlist
// editor, the About panel, the Jam Manager): a rounded background in the
// list's background colour with a 1 px outline in its outline colour, and
// transparent corners that show the parent. Rows that draw their selection
// use drawSelectedRowBackground. Message thread only.
class RoundedListBox : public juce::ListBox
{
public:
    explicit RoundedListBox (const juce::String& name = {}, juce::ListBoxModel* model = nullptr);

    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void colourChanged() override;

    static constexpr float cornerSize = 6.0f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RoundedListBox)
};

// The background of a selected row in the program's lists: a rounded
// accent-tinted rectangle inset from the row's edges.
void drawSelectedRowBackground (juce::Graphics&, int width, int height);
