#pragma once

#include "jam/DrumPatternBox.h"
#include <juce_gui_basics/juce_gui_basics.h>

// The Jam Manager's controls with their captions, fonts, colours, tooltips,
// component ids and properties, built and added to the panel in one place.
// The panel wires their events, fills their values and lays them out; this
// holds no jam state. Message thread only.
class JamManagerControls
{
public:
    // Builds every control and adds it to the panel (hidden until the
    // panel's layout shows it).
    explicit JamManagerControls (juce::Component& panel);

    // The captions of the panel: heading font 10.5 bold, secondary text.
    static void styleCaption (juce::Label& caption, const juce::String& text);

    juce::Label titleLabel, subtitleLabel;
    juce::TextButton deleteButton;
    juce::TextButton openLoopButtonA, openLoopButtonB, clearLoopButtonA, clearLoopButtonB;
    juce::Label audioCaptionA, audioCaptionB;
    juce::Label barsCaptionA, barsCaptionB;
    juce::ComboBox barsBoxA, barsBoxB;
    juce::Label patternCaptionA, patternCaptionB;
    DrumPatternBox patternBoxA, patternBoxB;     // the beat chooser, without "No drums"
    juce::Label sceneCaptionA, sceneCaptionB;
    juce::ComboBox sceneBoxA, sceneBoxB;
    juce::TextButton drumsButtonA, drumsButtonB;
    juce::TextButton oneLoopButton, twoLoopsButton;
    juce::Label tempoCaption, tempoLabel;
    juce::Label presetCaption, groupCaption;
    juce::ComboBox presetBox, groupBox, modeBox, timeBox, kitBox;
    juce::Label modeCaption, timeCaption, kitCaption;
    juce::ComboBox partNameBoxA, partNameBoxB;
    juce::Label nameCaption;
    juce::TextEditor nameEditor;
    juce::TextButton countInButton, fillsButton, loopButton, recToDubButton;
    juce::Slider loopLevelSlider, drumLevelSlider;
    juce::Label loopsCaption;
    juce::Label loopHintLabelA, loopHintLabelB, loopFileLabelA, loopFileLabelB;

    // Loop A's (part 0) or B's controls.
    juce::ComboBox& barsBox (int part)          { return part == 0 ? barsBoxA : barsBoxB; }
    DrumPatternBox& patternBox (int part)       { return part == 0 ? patternBoxA : patternBoxB; }
    juce::ComboBox& sceneBox (int part)         { return part == 0 ? sceneBoxA : sceneBoxB; }
    juce::ComboBox& partNameBox (int part)      { return part == 0 ? partNameBoxA : partNameBoxB; }
    juce::TextButton& drumsButton (int part)    { return part == 0 ? drumsButtonA : drumsButtonB; }
    juce::TextButton& openLoopButton (int part) { return part == 0 ? openLoopButtonA : openLoopButtonB; }
    juce::TextButton& clearLoopButton (int part){ return part == 0 ? clearLoopButtonA : clearLoopButtonB; }
    juce::Label& loopHintLabel (int part)       { return part == 0 ? loopHintLabelA : loopHintLabelB; }
    juce::Label& loopFileLabel (int part)       { return part == 0 ? loopFileLabelA : loopFileLabelB; }

    // The controls a jam's selection enables.
    juce::Array<juce::Component*> jamControls();

private:
    JUCE_DECLARE_NON_COPYABLE (JamManagerControls)
};
