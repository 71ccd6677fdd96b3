// The preset browser's rows: which presets are listed under which header,
// how a chosen row finds its preset, and the favourite star's shape.

#include "ui/PresetBrowserMenu.h"
#include "rig/Preset.h"
#include "rig/PresetLibrary.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace testsupport;

namespace
{
    void addPreset (PresetLibrary& library, const juce::String& name, const juce::String& group = {})
    {
        Preset p;
        p.name = name;
        p.group = group;
        ASSERT_GE (library.savePreset (p), 0);
    }

    // The rows as "#header" and "name:id" texts.
    juce::StringArray describe (const PresetBrowserMenu& menu)
    {
        juce::StringArray out;
        for (auto& row : menu.getRows())
            out.add (row.isHeader ? "#" + row.text : row.text + ":" + juce::String (row.itemId));
        return out;
    }
}

TEST (PresetBrowserMenu, SectionsListFavouritesRecentsAndGroups)
{
    TempFolder temp;
    PresetLibrary library (temp.get());
    ASSERT_GE (library.addGroup ("Blues"), 0);
    addPreset (library, "Clean");
    addPreset (library, "Crunch", "Blues");
    addPreset (library, "Lead", "Blues");

    library.noteUsed (library.indexOfPreset ("Lead"));
    library.noteUsed (library.indexOfPreset ("Clean"));
    ASSERT_TRUE (library.toggleFavourite (library.indexOfPreset ("Lead")));

    // A favourite that is also recent shows only under FAVORITES; it keeps its group row.
    PresetBrowserMenu menu (library);
    juce::StringArray expected { "#FAVORITES", "Lead:1", "#RECENT", "Clean:2", "#Blues", "Crunch:3", "Lead:4" };
    expected.add ("#" + library.getUngroupedLabel());
    expected.add ("Clean:5");
    EXPECT_EQ (describe (menu), expected);
    EXPECT_EQ (menu.findPresetToLoad (library, 4), library.indexOfPreset ("Lead"));
    EXPECT_EQ (menu.findPresetToLoad (library, 0), -1);
    EXPECT_EQ (menu.findPresetToLoad (library, PresetBrowserMenu::presetManagerId), -1);

    // A preset renamed while its row was on screen is not loaded.
    ASSERT_GE (library.renamePreset (library.indexOfPreset ("Crunch"), "Drive"), 0);
    EXPECT_EQ (menu.getNameForItem (3), "Crunch");
    EXPECT_EQ (menu.findPresetToLoad (library, 3), -1);
}

TEST (PresetBrowserMenu, WithoutGroupsEverythingIsUngroupedAndAnEmptyLibraryHasNoRows)
{
    TempFolder temp;
    PresetLibrary library (temp.get());
    EXPECT_TRUE (PresetBrowserMenu (library).getRows().empty());

    addPreset (library, "One");
    addPreset (library, "Two");
    juce::StringArray expected { "#" + library.getUngroupedLabel() };
    expected.addArray ({ "One:1", "Two:2" });
    EXPECT_EQ (describe (PresetBrowserMenu (library)), expected);
}

TEST (PresetBrowserMenu, TheStarSitsInTheRowsLeftBox)
{
    const auto star = PresetBrowserMenu::createStarPath ({ 100.0f, 50.0f, 280.0f, 30.0f });
    const auto box = star.getBounds();

    // g = k = 16, r = 8 around (120, 65): the top point is at y 57.
    EXPECT_NEAR (box.getY(), 57.0f, 0.01f);
    EXPECT_NEAR (box.getCentreX(), 120.0f, 0.01f);
    EXPECT_LT (box.getRight(), 100.0f + 32.0f);
    EXPECT_TRUE (star.contains (120.0f, 65.0f));

    EXPECT_TRUE (PresetBrowserMenu::createStarPath ({ 0.0f, 0.0f, 8.0f, 10.0f }).getBounds().isEmpty());
    EXPECT_TRUE (PresetBrowserMenu::isOnStar (31.0f));
    EXPECT_FALSE (PresetBrowserMenu::isOnStar (32.0f));
}
