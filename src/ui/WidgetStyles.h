#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The drawing of the widgets other than buttons and menus: text editors,
// labels (the mode-icon label and the slider text box), combo boxes, linear
// and rotary sliders, tooltips, alert boxes, call-out boxes, table headers,
// tree-view openers and the corner resize grip. StrumhallLookAndFeel's
// overrides call these with JUCE's arguments; the free helpers at the end are
// also used by the widgets themselves. Message thread only.

void drawTextEditorBackgroundStyle (juce::Graphics&, int width, int height, juce::TextEditor&);
void drawTextEditorOutlineStyle (juce::Graphics&, int width, int height, juce::TextEditor&);

// False when the label is not one of the program's own label styles and
// JUCE's default drawing applies.
bool drawLabelStyle (juce::Graphics&, juce::Label&);
juce::Font getLabelStyleFont (juce::Label&);

void drawComboBoxStyle (juce::Graphics&, int width, int height, juce::ComboBox&);
void positionComboBoxTextStyle (juce::ComboBox&, juce::Label&);

// False for sliders without the stepper or value-bar style.
bool drawLinearSliderStyle (juce::Graphics&, int x, int y, int width, int height, float sliderPos, juce::Slider&);
void drawRotarySliderStyle (juce::Graphics&, int x, int y, int width, int height, float position,
                            float startAngle, float endAngle, juce::Slider&);

juce::Rectangle<int> getTooltipStyleBounds (const juce::String& text, juce::Point<int> pointer, juce::Rectangle<int> parentArea);
void drawTooltipStyle (juce::Graphics&, const juce::String& text, int width, int height);

void drawAlertBoxStyle (juce::Graphics&, juce::AlertWindow&);
juce::Array<int> getAlertButtonWidths (const juce::Array<juce::TextButton*>& buttons);

void drawCallOutBoxStyle (juce::Graphics&, const juce::Path& boxPath);

void drawTableHeaderColumnStyle (juce::Graphics&, const juce::String& name, int width, int height,
                                 bool over, bool down, int columnFlags);

void drawTreeviewOpenerStyle (juce::Graphics&, juce::Rectangle<float> area, bool isOpen, bool isMouseOver);

//==============================================================================
// The font of a combo box's text: semibold 14 for a name picker, else the bold UI font.
juce::Font getComboTextFont (const juce::ComboBox& box);

// The 24 px wide, full-height area of a cycling combo box's previous arrow
// (direction < 0) or next arrow (direction >= 0), for drawing and hit-testing.
juce::Rectangle<float> getCycleArrowArea (const juce::ComboBox& box, int direction);

// The corner grip of resizable panels, in the bottom-right corner of the area.
void drawResizeGrip (juce::Graphics&, juce::Rectangle<float> area, bool hovered, bool dragging);

// A tooltip's text laid out word-wrapped at the width.
juce::TextLayout createTooltipLayout (const juce::String& text, float maximumWidth);
