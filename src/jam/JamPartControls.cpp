/*
 * Builds one part's row of controls and brings it in line with a JamControlState on each apply().
 * The constructor fills the boxes and buttons and installs a plain beat box, which setBeatBox()
 * can swap before or after addTo(). Beat choices travel out through onBeatChosen, while apply()
 * writes to the boxes without notification, so a refresh doesn't come back as a user's choice. The
 * part number indexes the state's arrays and must be 0 or 1.
 */
#include "jam/JamPartControls.h"
#include "controls/ShortcutManager.h"
#include "jam/JamControlLook.h"
#include "sources/BeatMenu.h"
#include "ui/StrumhallLookAndFeel.h"

using SM = ShortcutManager;

namespace
{
    const juce::Identifier importedBeatTitle { "importedBeatTitle" };
}

JamPartControls::JamPartControls (int p) : part (p)
{
    const auto letter = juce::String (part == 1 ? "B" : "A");

    partName.setComponentID ("partName");
    partName.setTooltip ("Loop name: click to choose");

    JamControlLook::partRowBox (bars);

    // The item id is the bar count itself, so apply() can select by count: 4 selects "4 Bars".
    for (int n = 1; n <= 12; ++n)
        bars.addItem (n == 1 ? juce::String ("1 Bar") : juce::String (n) + " Bars", n);

    bars.setTooltip ("Audible bars for " + letter + ". Click to choose the bar count. Shortening crops playback "
                     "non-destructively; lengthening restores retained audio, then adds silence.");

    JamControlLook::partRowBox (scene);
    scene.setComponentID ("jamScene");
    scene.setTooltip ("Host preset scene for jam " + letter);

    JamControlLook::panelButton (loopRec, "REC", "freeLoopBtn");
    loopRec.getProperties().set (StyleProperty::loopIcon, "rec");
    loopRec.getProperties().set ("shortcutAction", (int) (part == 0 ? SM::loopARec : SM::loopBRec));
    loopRec.setTitle ("Loop " + letter + " REC / DUB");

    JamControlLook::panelButton (loopPlay, "PLAY", "freeLoopBtn");
    loopPlay.getProperties().set (StyleProperty::loopIcon, "play");
    loopPlay.getProperties().set ("shortcutAction", (int) (part == 0 ? SM::loopAPlay : SM::loopBPlay));
    loopPlay.setTitle ("Loop " + letter + " PLAY / STOP");

    // slot: beat chooser
    setBeatBox (std::make_unique<juce::ComboBox>());
}

// Takes ownership of a box that must not be null. Pointers to the old box from an earlier all() or
// getBeatBox() dangle afterwards.
void JamPartControls::setBeatBox (std::unique_ptr<juce::ComboBox> box)
{
    if (beatBox != nullptr && parentComponent != nullptr)
        parentComponent->removeChildComponent (beatBox.get());

    beatBox = std::move (box);
    JamControlLook::partRowBox (*beatBox);

    // A chooser that brings its own items keeps them; an empty box gets the catalog.
    if (beatBox->getNumItems() == 0)
        fillBeatComboBox (*beatBox, 1000);

    // apply() has put nothing into the new box yet; -1 makes the next refresh set it.
    shownBeatId = -1;
    wireBeatBox();

    if (parentComponent != nullptr)
        parentComponent->addAndMakeVisible (beatBox.get());
}

void JamPartControls::wireBeatBox()
{
    beatBox->onChange = [this]
    {
        const auto id = beatBox->getSelectedId();

        // An id of 0 means no catalog entry, so the remembered id stays; the hook hears it all the
        // same.
        if (id > 0)
            shownBeatId = id;

        if (onBeatChosen != nullptr)
            onBeatChosen (id);
    };
}

void JamPartControls::addTo (juce::Component& parent)
{
    parentComponent = &parent;

    for (auto* c : all())
        parent.addAndMakeVisible (c);
}

juce::Array<juce::Component*> JamPartControls::all()
{
    return { &partName, &bars, beatBox.get(), &scene, &loopRec, &loopPlay };
}

void JamPartControls::apply (const JamControlState& s, bool setupLocked)
{
    JamControlLook::apply (loopRec, s.rec[part], true, true);
    JamControlLook::apply (loopPlay, s.playPart[part], true, true);

    JamControlLook::setText (partName, s.partName[part].text);
    JamControlLook::setProperty (partName, StyleProperty::current, s.partName[part].current);

    if (s.bars[part] != shownBars)
    {
        shownBars = s.bars[part];
        bars.setSelectedId (shownBars, juce::dontSendNotification);
    }

    // A beat of its own shows its title in place of a catalog entry.
    const auto& title = s.beatTitle[part];
    const auto wanted = s.beatId[part];
    auto& box = *beatBox;
    const auto hadTitle = box.getProperties()[importedBeatTitle].toString();

    if (wanted != 1000 && title.isNotEmpty())
    {
        if (hadTitle != title || box.getSelectedId() == 0 || wanted != shownBeatId)
        {
            shownBeatId = wanted;
            box.getProperties().set (importedBeatTitle, title);
            // Selecting id 0 clears the box's text, so the title has to be written after it.
            box.setSelectedId (0, juce::dontSendNotification);
            box.setText (title, juce::dontSendNotification);
        }
    }
    else if (wanted != shownBeatId || box.getText().isEmpty() || hadTitle.isNotEmpty())
    {
        // A beat that loses its title but keeps id 5 still gets here through hadTitle, and the
        // entry for 5 replaces the old title.
        shownBeatId = wanted;
        box.getProperties().remove (importedBeatTitle);
        box.setSelectedId (wanted, juce::dontSendNotification);
    }

    for (auto* c : std::initializer_list<juce::Component*> { &bars, beatBox.get() })
        JamControlLook::setEnabled (*c, ! setupLocked);
}
