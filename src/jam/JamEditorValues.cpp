/*
 * Copies a jam's fields into the controls and reads the controls back into a copy of the jam. Both
 * directions must agree on the same item ids, so a change to one usually needs the matching change
 * in the other. Controls are set without notifications, so showing a jam does not look like an
 * edit by the player. Where a control has no usable selection or text, reading back keeps the
 * jam's own value or falls back to a default, depending on the field.
 */
#include "jam/JamEditorValues.h"
#include "jam/JamEditorFields.h"
#include "sources/BeatProject.h"

namespace
{
    // Shows a part name: its item when the box has one, else the text alone.
    void showPartName (juce::ComboBox& box, const juce::String& name)
    {
        // Selecting the matching item, rather than only setting the text, also ticks it in the
        // box's menu.
        for (int i = 0; i < box.getNumItems(); ++i)
            if (box.getItemText (i) == name)
            {
                box.setSelectedItemIndex (i, juce::dontSendNotification);
                return;
            }

        box.setText (name, juce::dontSendNotification);
    }
}

//==============================================================================
void JamEditorValues::setToggle (juce::Button& button, bool on, bool glow)
{
    button.setToggleState (on, juce::dontSendNotification);

    // Buttons set without glow keep whatever "glow" property they had.
    if (glow)
        button.getProperties().set ("glow", on);
}

void JamEditorValues::showJamValues (JamManagerControls& c, const RiffManager::Jam& jam)
{
    c.modeBox.setSelectedId (jam.loopFree ? 2 : 1, juce::dontSendNotification);
    // showTimeSignature runs first and adds a missing signature, so the id it returns can be
    // selected.
    c.timeBox.setSelectedId (JamEditorFields::showTimeSignature (c.timeBox, jam.numerator, jam.denominator),
                             juce::dontSendNotification);
    c.kitBox.setSelectedId (JamEditorFields::kitItemId (jam.drumKit), juce::dontSendNotification);
    setToggle (c.countInButton, jam.countIn > 0);
    setToggle (c.fillsButton, jam.fills);
    setToggle (c.loopButton, jam.looping);
    setToggle (c.recToDubButton, jam.recEndsDub);
    c.loopLevelSlider.setValue (jam.loopDb, juce::dontSendNotification);
    c.drumLevelSlider.setValue (jam.drumDb, juce::dontSendNotification);
    // The fallbacks "Verse" and "Chorus" are the same ones editedCopy uses for blank names.
    showPartName (c.partNameBoxA, jam.partNames[0].isNotEmpty() ? jam.partNames[0] : juce::String ("Verse"));
    showPartName (c.partNameBoxB, jam.partNames[1].isNotEmpty() ? jam.partNames[1] : juce::String ("Chorus"));
    c.barsBoxA.setSelectedId (jam.barsA, juce::dontSendNotification);
    c.barsBoxB.setSelectedId (jam.barsB, juce::dontSendNotification);
    showPattern (c.patternBoxA, jam.styleA, jam.beatA);
    showPattern (c.patternBoxB, jam.styleB, jam.beatB);
    setToggle (c.drumsButtonA, jam.drums, true);
    setToggle (c.drumsButtonB, jam.drumsB, true);
    // The label holds whole numbers: 92.6 shows as 93, and editedCopy then reads 93.
    c.tempoLabel.setText (juce::String (juce::roundToInt (jam.bpm)), juce::dontSendNotification);
    // These two buttons only display sectionB; editedCopy does not read them, so the copy keeps
    // the jam's own value.
    setToggle (c.oneLoopButton, ! jam.sectionB, true);
    setToggle (c.twoLoopsButton, jam.sectionB, true);
}

void JamEditorValues::showPattern (juce::ComboBox& box, int style, const juce::String& beatJson)
{
    // Cleared first, so a box that showed an imported beat drops the old title when it goes back
    // to a built-in style.
    box.getProperties().set ("importedBeatTitle", juce::String());
    box.setSelectedId (style + 1, juce::dontSendNotification);

    BeatProject beat;

    // readBeatProject answers with an empty string when the text was read, so isEmpty() here means
    // success.
    if (beatJson.isNotEmpty() && readBeatProject (beatJson, beat).isEmpty())
    {
        const auto title = beat.title.isNotEmpty() ? beat.title : juce::String ("Imported beat");
        box.getProperties().set ("importedBeatTitle", title);
        // Id 0 marks the imported beat: editedCopy replaces style and beat only for an id above 0,
        // so the jam's beat JSON survives an edit of other fields.
        box.setSelectedId (0, juce::dontSendNotification);
        box.setText (title, juce::dontSendNotification);
    }
}

RiffManager::Jam JamEditorValues::editedCopy (JamManagerControls& c, const RiffManager::Jam& jam)
{
    // Starting from the whole jam keeps the fields that have no control here.
    auto copy = jam;
    copy.loopFree = c.modeBox.getSelectedId() == 2;

    if (const int id = c.timeBox.getSelectedId(); id > 0)
    {
        // Undoes the packing of the time box's ids: 608 gives 6 and 8.
        copy.numerator = id / 100;
        copy.denominator = id % 100;
    }

    // With nothing selected the id is 0 and jmax turns the resulting -1 into kit 0.
    copy.drumKit = juce::jmax (0, c.kitBox.getSelectedId() - 1);
    // The button knows only on and off, so a longer stored count-in is kept: 2 stays 2 while on, 0
    // becomes 1, and off stores 0.
    copy.countIn = c.countInButton.getToggleState() ? juce::jmax (jam.countIn, 1) : 0;
    copy.fills = c.fillsButton.getToggleState();
    copy.looping = c.loopButton.getToggleState();
    copy.recEndsDub = c.recToDubButton.getToggleState();
    copy.loopDb = (float) c.loopLevelSlider.getValue();
    copy.drumDb = (float) c.drumLevelSlider.getValue();

    const auto nameA = c.partNameBoxA.getText().trim(), nameB = c.partNameBoxB.getText().trim();
    copy.partNames[0] = nameA.isNotEmpty() ? nameA : juce::String ("Verse");
    copy.partNames[1] = nameB.isNotEmpty() ? nameB : juce::String ("Chorus");

    for (int part = 0; part < 2; ++part)
    {
        auto& bars = part == 0 ? copy.barsA : copy.barsB;
        auto& style = part == 0 ? copy.styleA : copy.styleB;
        auto& beat = part == 0 ? copy.beatA : copy.beatB;
        auto& scene = part == 0 ? copy.sceneA : copy.sceneB;

        if (const int id = c.barsBox (part).getSelectedId(); id > 0)
            bars = id;

        // Picking a built-in style drops the imported beat, which showPattern would otherwise show
        // in place of the style.
        if (const int id = c.patternBox (part).getSelectedId(); id > 0)
        {
            style = id - 1;
            beat = {};
        }

        // An empty scene box leaves the jam's scene as it was instead of storing -1.
        if (c.sceneBox (part).getSelectedId() > 0)
            scene = sceneIndexFromBox (c.sceneBox (part));

        (part == 0 ? copy.drums : copy.drumsB) = c.drumsButton (part).getToggleState();
    }

    // Ids 0 and 1 both store an empty preset name; real presets must have ids from 2.
    copy.preset = c.presetBox.getSelectedId() > 1 ? c.presetBox.getText() : juce::String();
    copy.leadIn = true;

    // A tempo that does not parse leaves both bpm and hasSetup as the jam had them.
    if (double bpm = 0.0; JamEditorFields::parseTempo (c.tempoLabel.getText(), bpm))
    {
        copy.bpm = juce::roundToInt (bpm);
        copy.hasSetup = true;
    }

    return copy;
}
