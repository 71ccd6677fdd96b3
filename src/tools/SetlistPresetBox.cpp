/*
 * Offers the library's presets by group and tracks whether the player has picked one. Until a pick
 * is made, linkFor hands back the stored link untouched, even one the library lacks; showLink
 * starts that state afresh. The item list is rebuilt each time the popup opens.
 */
#include "tools/SetlistPresetBox.h"
#include "ui/StrumhallLookAndFeel.h"

SetlistPresetBox::SetlistPresetBox (PresetLibrary& l)
    : library (l)
{
    getProperties().set (StyleProperty::nameDropdown, true);
    setTextWhenNothingSelected ("No linked preset");
    addListener (this);
    fill();
}

SetlistPresetBox::~SetlistPresetBox()
{
    removeListener (this);
}

void SetlistPresetBox::fill()
{
    // Read before the rebuild, because the item id can only be turned into a name through the old
    // names. The name survives a reordering of the library; the id does not.
    const auto wasChosen = chosen;
    const auto choice = nameOfItem (getSelectedId());

    clear (juce::dontSendNotification);
    names.clearQuick();
    addItem ("No linked preset", noPresetId);

    const auto count = library.getNumPresets();

    if (count > 0)
    {
        addSeparator();

        // Reserves a slot for each preset, since groups can deliver indexes out of order. Preset 0
        // gets item id 2.
        for (int i = 0; i < count; ++i)
            names.add ({});

        const auto addGroup = [this] (const juce::String& heading, const juce::Array<int>& presets)
        {
            if (presets.isEmpty())
                return;

            addSectionHeading (heading);

            for (auto index : presets)
            {
                const auto name = library.getPresetName (index);
                names.set (index, name);
                addItem (name, index + 2);
            }
        };

        for (int g = 0; g < library.getNumGroups(); ++g)
            addGroup (library.getGroupName (g), library.getPresetsInGroup (library.getGroupName (g)));

        addGroup (library.getUngroupedLabel(), library.getPresetsInGroup ({}));
    }

    showLink (shownLink);

    // A choice not yet stored stays chosen, on the item of its name.
    if (wasChosen)
    {
        const auto index = names.indexOf (choice);
        setSelectedId (choice.isEmpty() || index < 0 ? noPresetId : index + 2, juce::dontSendNotification);
        chosen = true;
    }
}

void SetlistPresetBox::showLink (const juce::String& presetName)
{
    shownLink = presetName;
    chosen = false;

    // A link the library lacks reads as item 1 without selecting it, so
    // that the player's choice of item 1 is still a change.
    const auto index = presetName.isEmpty() ? -1 : names.indexOf (presetName);
    setSelectedId (index >= 0 ? index + 2 : (presetName.isEmpty() ? noPresetId : 0), juce::dontSendNotification);
}

void SetlistPresetBox::showPopup()
{
    fill();
    juce::ComboBox::showPopup();
}

juce::String SetlistPresetBox::linkFor (const juce::String& storedLink) const
{
    return chosen ? nameOfItem (getSelectedId()) : storedLink;
}

juce::String SetlistPresetBox::nameOfItem (int itemId) const
{
    return itemId > noPresetId ? names[itemId - 2] : juce::String();
}

// The box's own selections are made without notification, so they do not count as a choice.
void SetlistPresetBox::comboBoxChanged (juce::ComboBox*)
{
    chosen = true;

    if (onChosen != nullptr)
        onChosen();
}
