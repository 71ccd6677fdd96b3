/*
 * Builds the popup menus afresh on each call from the values passed in, and keeps no state besides
 * the constant list of section names. A chosen id leads back to its meaning: a section's id minus
 * one indexes that list, while a part's menu uses the LoopMenuItem values.
 */
#include "jam/JamViewMenus.h"
#include "sources/RiffManager.h"

namespace JamViewMenus
{
    const juce::StringArray& sectionNames()
    {
        static const juce::StringArray names { "A", "B", "Intro", "Verse", "Pre-chorus", "Chorus", "Bridge", "Solo", "Outro" };
        return names;
    }

    juce::PopupMenu sectionMenu (const juce::String& currentName)
    {
        juce::PopupMenu menu;

        // Ids start at 1 because a JUCE popup menu returns 0 when it is dismissed; "Intro" at
        // index 2 gets id 3.
        for (int i = 0; i < sectionNames().size(); ++i)
            menu.addItem (i + 1, sectionNames()[i], true, sectionNames()[i] == currentName);

        return menu;
    }

    juce::PopupMenu loopMenu (bool hasAudio, bool enabled, const juce::String& label, const juce::String& otherLabel)
    {
        juce::PopupMenu menu;

        if (hasAudio)
        {
            menu.addItem (copyToOther, "Copy to " + otherLabel, enabled);
            menu.addSeparator();
            menu.addItem (clearPart, "Clear " + label + "...", enabled);
        }
        else
        {
            menu.addItem (addAudio, "Add audio...", enabled);
        }

        return menu;
    }

    juce::String linkedPresetNotice (const RiffManager& library, const juce::String& jamName, const juce::String& loadedPreset)
    {
        if (jamName.isEmpty())
            return {};

        for (int i = 0; i < library.getNumJams(); ++i)
        {
            if (library.getJamName (i) != jamName)
                continue;

            const auto jam = library.getJam (i);
            const auto linked = jam.has_value() ? jam->preset.trim() : juce::String();

            // A jam without a preset ends here too, and trimming both names keeps stray spaces
            // from bringing the notice up.
            if (linked.isEmpty() || linked == loadedPreset.trim())
                return {};

            return "This jam is linked to " + linked + ". Its parts use the scenes of the preset loaded now; choose "
                 + linked + " in the preset list to use its scenes.";
        }

        return {};
    }
}
