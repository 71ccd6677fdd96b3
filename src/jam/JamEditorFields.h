#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The Jam Manager's fields and how a saved jam's values show in them: the
// boxes' item lists, the ids that stand for a time signature or a drum kit,
// the scene boxes with their colours, the linked-preset choices and the
// tempo text. The Jam window fills its own scene and bars boxes with the same
// helpers. Message thread only.

// 1 Bar (id 1), then 2 Bars ... 12 Bars (ids 2-12).
void fillBarsComboBox (juce::ComboBox& box);

// The named scenes of the first four (ids 1-4, in their scene colours); a
// chosen scene (index 0-3) without a name is added disabled as
// "Scene X (unavailable)". Selects the chosen scene (none for any other
// index) without notification and colours the box.
void fillSceneChoices (juce::ComboBox& box, const juce::StringArray& names, int index);

// The box's sceneIndex property and text colour for a scene (0-3) or none.
void setSceneBoxColour (juce::ComboBox& box, int scene);
// The selected scene, 0-3, or -1.
int sceneIndexFromBox (const juce::ComboBox& box);

namespace JamEditorFields
{
    // 2/4 ... 7/4 (ids n x 100 + 4), then 3/8, 6/8, 9/8, 12/8.
    void fillTimeBox (juce::ComboBox& box);
    // The signature's id; one missing from the box is added first.
    int showTimeSignature (juce::ComboBox& box, int numerator, int denominator);

    // The kits in menu order; id = kit + 1.
    void fillKitBox (juce::ComboBox& box);
    // A stored kit's id: clamped to 0-6, with 4 (the same kit as 5) as 5.
    int kitItemId (int kit);

    // "A", "B", "Intro", "Verse", ... "Outro" (ids 1-9).
    void fillPartNameBox (juce::ComboBox& box);

    // The preset library's names for the preset box: the linked name added
    // when missing, blanks and repeats dropped, the order otherwise kept.
    juce::StringArray presetChoices (const juce::StringArray& presetNames, const juce::String& linked);

    // The tempo typed: true with the number when the trimmed text is a
    // decimal number from 40 to 300.
    bool parseTempo (const juce::String& text, double& bpm);

}
