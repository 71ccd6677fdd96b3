#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A song row of the setlist menu: its number as a badge, the song's label and
// its linked preset's name at the right; a click triggers it.
class SetlistSongMenuRow : public juce::PopupMenu::CustomComponent
{
public:
    SetlistSongMenuRow (const juce::String& number, const juce::String& label, const juce::String& presetName, bool current);

    const juce::String& getNumber() const noexcept       { return number; }
    const juce::String& getLabel() const noexcept        { return label; }
    const juce::String& getPresetName() const noexcept   { return presetName; }
    bool isCurrent() const noexcept                      { return current; }

    // As wide as the label and the preset's name need, kept within 320 .. 520; 30 px high.
    void getIdealSize (int& idealWidth, int& idealHeight) override;
    void paint (juce::Graphics&) override;

private:
    juce::String number, label, presetName;
    bool current;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SetlistSongMenuRow)
};
