#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A flat button of our title bar: minimise, maximise (which shows the restore
// glyph while its window has the property showRestoreGlyph) or close (red
// under the pointer). The look-and-feel creates them for every document
// window; the window owns them. They never take the keyboard focus.
class TitleBarButton : public juce::Button
{
public:
    // The kind is JUCE's DocumentWindow button kind: 1 minimise, 2 maximise, 4 close.
    explicit TitleBarButton (int kind);

    int getKind() const noexcept   { return kind; }

    // Each of the three buttons is this wide, right-aligned in the title bar.
    static constexpr int width = 46;

    void paintButton (juce::Graphics&, bool hovered, bool pressed) override;

private:
    const int kind;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TitleBarButton)
};
