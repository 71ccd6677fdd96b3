/*
 * Fills the jam fields' combo boxes and turns stored values into item ids and back. JUCE keeps id
 * 0 for "nothing selected", so each list starts its ids at 1 or higher and the helpers shift or
 * pack values to match. The fill helpers add items, while showTimeSignature and kitItemId give the
 * id to select and leave the selecting to the caller.
 */
#include "jam/JamEditorFields.h"

#include "look/Palette.h"
#include "ui/StrumhallLookAndFeel.h"

void fillBarsComboBox (juce::ComboBox& box)
{
    box.addItem ("1 Bar", 1);

    for (int n = 2; n <= 12; ++n)
        box.addItem (juce::String (n) + " Bars", n);
}

void fillSceneChoices (juce::ComboBox& box, const juce::StringArray& names, int index)
{
    box.clear (juce::dontSendNotification);
    // Items go straight into the root menu because ComboBox::addItem has no way to give an item a
    // colour.
    auto* root = box.getRootMenu();

    for (int i = 0; i < 4; ++i)
    {
        const auto name = i < names.size() ? names[i].trim() : juce::String();

        if (name.isNotEmpty())
        {
            juce::PopupMenu::Item item (name);
            // Ids follow the position, not the count of named scenes: with only the third name
            // filled, the one item has id 3.
            item.itemID = i + 1;
            item.colour = sceneColour (i);
            root->addItem (item);
        }
    }

    const bool chosen = juce::isPositiveAndBelow (index, 4);

    // The chosen scene is absent from the list when its name is blank or the names array is too
    // short. It is added so the box can still show the choice.
    if (chosen && box.indexOfItemId (index + 1) < 0)
    {
        box.addItem ("Scene " + juce::String::charToString ((juce::juce_wchar) ('A' + index)) + " (unavailable)", index + 1);
        box.setItemEnabled (index + 1, false);
    }

    // Index 2 selects id 3; an index outside 0-3 selects id 0, which clears the box.
    box.setSelectedId (chosen ? index + 1 : 0, juce::dontSendNotification);
    setSceneBoxColour (box, index);
}

void setSceneBoxColour (juce::ComboBox& box, int scene)
{
    box.getProperties().set ("sceneIndex", scene);
    box.setColour (juce::ComboBox::textColourId, juce::isPositiveAndBelow (scene, 4) ? sceneColour (scene) : Palette::textPrimary);
    box.setColour (juce::ComboBox::outlineColourId, Palette::outline);
    box.setColour (juce::ComboBox::arrowColourId, Palette::textSecondary);
    box.repaint();
}

int sceneIndexFromBox (const juce::ComboBox& box)
{
    // With nothing selected the id is 0, so scene becomes -1 and fails the range test.
    const int scene = box.getSelectedId() - 1;
    return juce::isPositiveAndBelow (scene, 4) ? scene : -1;
}

//==============================================================================
namespace JamEditorFields
{
    void fillTimeBox (juce::ComboBox& box)
    {
        // The id packs both numbers: 7/4 becomes 704 and 12/8 becomes 1208.
        // JamEditorValues::editedCopy unpacks them with / 100 and % 100, so the denominator must
        // stay below 100.
        for (int n = 2; n <= 7; ++n)
            box.addItem (juce::String (n) + "/4", n * 100 + 4);

        for (int n : { 3, 6, 9, 12 })
            box.addItem (juce::String (n) + "/8", n * 100 + 8);
    }

    int showTimeSignature (juce::ComboBox& box, int numerator, int denominator)
    {
        const int id = numerator * 100 + denominator;

        if (id > 0 && box.indexOfItemId (id) < 0)
            box.addItem (juce::String (numerator) + "/" + juce::String (denominator), id);

        return id;
    }

    void fillKitBox (juce::ComboBox& box)
    {
        struct Kit { const char* name; int id; };
        static const Kit kits[] = { { "Acoustic Kit", 3 }, { "Rock Kit", 2 }, { "Hard Rock Kit", 7 },
                                    { "Metal Kit", 4 }, { "Modern Kit", 6 }, { "Synth Kit", 1 } };

        for (const auto& k : kits)
            box.addItem (k.name, k.id);
    }

    int kitItemId (int kit)
    {
        kit = juce::jlimit (0, 6, kit);
        // Kit 4 has no item of its own: it becomes 5 and so id 6, "Modern Kit". Kit 6 gives id 7,
        // the highest in the list.
        return (kit == 4 ? 5 : kit) + 1;
    }

    void fillPartNameBox (juce::ComboBox& box)
    {
        int id = 1;

        for (auto* name : { "A", "B", "Intro", "Verse", "Pre-chorus", "Chorus", "Bridge", "Solo", "Outro" })
            box.addItem (name, id++);
    }

    juce::StringArray presetChoices (const juce::StringArray& presetNames, const juce::String& linked)
    {
        auto names = presetNames;
        const auto link = linked.trim();

        if (link.isNotEmpty() && ! names.contains (link))
            names.add (link);

        juce::StringArray result;

        for (const auto& name : names)
            if (name.trim().isNotEmpty() && ! result.contains (name))
                result.add (name);

        return result;
    }

    bool parseTempo (const juce::String& text, double& bpm)
    {
        const auto trimmed = text.trim();

        // Only digits and at most one dot pass, so signs and exponents are refused: "92.5" is
        // accepted, "1.2.0" and "." are not.
        if (trimmed.isEmpty() || ! trimmed.containsOnly ("0123456789.")
             || trimmed.indexOfChar ('.') != trimmed.lastIndexOfChar ('.') || ! trimmed.containsAnyOf ("0123456789"))
            return false;

        const double value = trimmed.getDoubleValue();

        // A refused text leaves bpm as the caller had it.
        if (value < 40.0 || value > 300.0)
            return false;

        bpm = value;
        return true;
    }

}
