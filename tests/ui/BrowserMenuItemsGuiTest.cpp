// The custom rows of the preset browser and the setlist menu: their sizes,
// the painters they share, the built browser menu, and the favourite star on
// a real popup menu over a real preset library.

#include "rig/Preset.h"
#include "rig/PresetLibrary.h"
#include "support/TestSupport.h"
#include "ui/BareDisplay.h"
#include "ui/BrowserMenuAction.h"
#include "ui/BrowserMenuHeader.h"
#include "ui/MenuPainters.h"
#include "ui/MenuRows.h"
#include "look/Palette.h"
#include "ui/PresetBrowserMenu.h"
#include "ui/PresetStarMenuItem.h"
#include "ui/SetlistSongMenuRow.h"
#include "ui/StrumhallLookAndFeel.h"

#include <gtest/gtest.h>

using namespace testsupport;

namespace
{
class BrowserMenuItemsGui : public LookAndFeelGuiTest
{
protected:
    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        pump (100);
        LookAndFeelGuiTest::TearDown();
    }

    void addPreset (const juce::String& name, const juce::String& group = {})
    {
        Preset p;
        p.name = name;
        p.group = group;
        ASSERT_GE (library.savePreset (p), 0) << library.getLastSaveError();
    }

    TempFolder folder;
    PresetLibrary library { folder.get() };
};

juce::Point<int> idealSize (juce::PopupMenu::CustomComponent& c)
{
    int w = 0, h = 0;
    c.getIdealSize (w, h);
    return { w, h };
}

// The menu as "id:kind:text" entries, "disabled" appended where it cannot be chosen.
juce::StringArray describe (const juce::PopupMenu& menu)
{
    juce::StringArray out;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        auto& item = it.getItem();
        juce::String kind = item.isSeparator ? "separator" : "item";
        auto* custom = item.customComponent.get();

        if (dynamic_cast<BrowserMenuHeader*> (custom) != nullptr)
            kind = "header";
        else if (auto* star = dynamic_cast<PresetStarMenuItem*> (custom))
            kind = star->isCurrent() ? "star current" : "star";
        else if (dynamic_cast<BrowserMenuAction*> (custom) != nullptr)
            kind = "action";

        out.add (juce::String (item.itemID) + ":" + kind + ":" + item.text + (item.isEnabled ? "" : ":disabled"));
    }
    return out;
}

}

TEST_F (BrowserMenuItemsGui, RowsHaveTheirIdealSizes)
{
    BrowserMenuHeader header ("FAVORITES", false);
    BrowserMenuAction action ("Start empty");
    addPreset ("Clean");
    PresetStarMenuItem star (library, 0, false, {});
    EXPECT_EQ (idealSize (header), juce::Point<int> (260, 26));
    EXPECT_EQ (idealSize (action), juce::Point<int> (260, 30));
    EXPECT_EQ (idealSize (star), juce::Point<int> (280, 30));

    // A song row is as wide as its label and preset need, within 320 .. 520.
    const juce::String label ("The Allman Brothers Band - Jessica"), preset ("Clean Lead");
    const auto wanted = (int) std::ceil (semiBoldFont (15.0f).getStringWidthFloat (label)
                                         + uiFont (11.5f).getStringWidthFloat (preset) + 78.0f);
    ASSERT_GT (wanted, 320);
    ASSERT_LT (wanted, 520);

    struct Case { juce::String label, preset; int width; };
    const Case cases[] = { { label, preset, wanted }, { "Intro", {}, 320 },
                           { juce::String::repeatedString ("Very long song title ", 10), preset, 520 } };
    for (auto& c : cases)
    {
        SetlistSongMenuRow row ("1", c.label, c.preset, false);
        EXPECT_EQ (idealSize (row), juce::Point<int> (c.width, 30)) << c.label;
    }
}

// A closing menu may paint once more after its library went (as at the main
// component's end): the row then draws as a row without a star, and reads no
// freed library.
TEST_F (BrowserMenuItemsGui, ARowThatOutlivesItsLibraryPaintsAsOneWithoutAFavourite)
{
    TempFolder otherFolder;
    auto gone = std::make_unique<PresetLibrary> (otherFolder.get());
    Preset favourite;
    favourite.name = "Clean";
    ASSERT_GE (gone->savePreset (favourite), 0);
    ASSERT_TRUE (gone->toggleFavourite (0));

    PresetStarMenuItem orphan (*gone, 0, false, {});
    gone.reset();

    addPreset ("Clean");
    PresetStarMenuItem plain (library, 0, false, {});

    for (auto* row : { &orphan, &plain })
        row->setSize (280, 30);

    const auto a = orphan.createComponentSnapshot (orphan.getLocalBounds());
    const auto b = plain.createComponentSnapshot (plain.getLocalBounds());
    int differing = 0;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            differing += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;

    EXPECT_EQ (differing, 0);
}

TEST_F (BrowserMenuItemsGui, TheBrowserMenuListsSectionsStarRowsAndActions)
{
    const juce::StringArray actions { "0:separator:", "-1101:action:Start empty", "1100:action:Preset Manager..." };

    auto expected = juce::StringArray ({ "9000:item:No saved presets:disabled" });
    expected.addArray (actions);
    EXPECT_EQ (describe (PresetBrowserMenu (library).buildPopupMenu (library, -1, {})), expected);

    addPreset ("Clean");
    addPreset ("Lead");
    ASSERT_TRUE (library.toggleFavourite (library.indexOfPreset ("Lead")));
    const auto lead = library.indexOfPreset ("Lead");

    // The selected preset is current in each of its rows; each row has its own id.
    expected = { "0:header:FAVORITES:disabled", "1:star current:Lead",
                 "0:header:" + library.getUngroupedLabel() + ":disabled", "2:star:Clean", "3:star current:Lead" };
    expected.addArray (actions);
    EXPECT_EQ (describe (PresetBrowserMenu (library).buildPopupMenu (library, lead, {})), expected);
}

TEST_F (BrowserMenuItemsGui, AStarPressTogglesTheFavouriteAndAClickOnTheNameChoosesTheRow)
{
    addPreset ("Clean");
    addPreset ("Lead");

    juce::Component owner;
    owner.setWantsKeyboardFocus (true);
    owner.setBounds (200, 200, 300, 40);
    owner.addToDesktop (0);
    owner.setVisible (true);

    const PresetBrowserMenu browser (library);
    int toggled = 0;
    auto chosen = std::make_shared<int> (-2);   // the result of the latest opening

    // Other test processes on the display can take the focus, which closes an
    // open menu; the checks below run without pumping, so only opening retries.
    auto openMenu = [&]
    {
        for (int attempt = 0; attempt < 10; ++attempt)
        {
            juce::PopupMenu::dismissAllActiveMenus();
            pumpUntil ([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0; }, 2000);
            pumpUntil ([&] { owner.grabKeyboardFocus(); return owner.hasKeyboardFocus (true); }, 2000);
            chosen = std::make_shared<int> (-2);
            browser.buildPopupMenu (library, 0, [&] { ++toggled; })
                .showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&owner).withStandardItemHeight (30),
                                [result = chosen] (int r) { *result = r; });

            if (pumpUntil ([] { return findStarRows().size() == 2; }, 3000))
                return findStarRows();
        }
        return juce::Array<PresetStarMenuItem*>();
    };
    auto menuIsOpen = [] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 1; };

    auto rows = openMenu();
    ASSERT_EQ (rows.size(), 2);
    auto* clean = rows[0]->getPresetName() == "Clean" ? rows[0] : rows[1];
    auto* lead = rows[0] == clean ? rows[1] : rows[0];
    EXPECT_TRUE (clean->isCurrent());
    EXPECT_FALSE (lead->isCurrent());
    EXPECT_GE (clean->getWidth(), 280);

    lead->mouseEnter (mouseAt (*lead, 100.0f));
    EXPECT_TRUE (lead->isHovered());

    // On the star: the favourite changes and is saved; the menu stays open.
    lead->mouseDown (mouseAt (*lead, 10.0f));
    lead->mouseUp (mouseAt (*lead, 10.0f));
    EXPECT_TRUE (library.isFavourite (library.indexOfPreset ("Lead")));
    EXPECT_EQ (toggled, 1);
    EXPECT_TRUE (PresetLibrary (folder.get()).isFavourite (library.indexOfPreset ("Lead")));
    EXPECT_TRUE (menuIsOpen());

    // Pressed beside the star but released on it, or dragged: not a choice either.
    lead->mouseDown (mouseAt (*lead, 40.0f));
    lead->mouseUp (mouseAt (*lead, 20.0f));
    lead->mouseDown (mouseAt (*lead, 40.0f));
    lead->mouseUp (mouseAt (*lead, 120.0f, true));
    EXPECT_TRUE (menuIsOpen());
    EXPECT_EQ (toggled, 1);

    lead->mouseExit (mouseAt (*lead, 400.0f));
    EXPECT_FALSE (lead->isHovered());

    // On the name: the row's item is chosen, the favourite untouched.
    rows = openMenu();
    ASSERT_EQ (rows.size(), 2);
    lead = rows[0]->getPresetName() == "Lead" ? rows[0] : rows[1];
    const auto leadId = browser.getNameForItem (1) == "Lead" ? 1 : 2;
    lead->mouseDown (mouseAt (*lead, 100.0f));
    lead->mouseUp (mouseAt (*lead, 100.0f));
    EXPECT_FALSE (menuIsOpen());
    EXPECT_TRUE (pumpUntil ([&] { return *chosen != -2; }, 5000));
    EXPECT_EQ (*chosen, leadId);
    EXPECT_TRUE (library.isFavourite (library.indexOfPreset ("Lead")));
    EXPECT_EQ (toggled, 1);
}

TEST_F (BrowserMenuItemsGui, RowPaintersDrawHighlightTickBarAndStayInsideTheirSpace)
{
    const auto background = juce::Colours::black;
    struct Case { bool highlighted, enabled, current; int width; bool highlightShown, barShown; };
    const Case cases[] = {
        { true, true, false, 200, true, false },
        { true, false, false, 200, false, false },   // a disabled row shows no highlight
        { false, true, true, 200, false, true },
        { false, true, false, 48, false, false },     // no room for the name
    };

    for (auto& c : cases)
    {
        juce::Image image (juce::Image::ARGB, c.width, 30, true);
        {
            juce::Graphics g (image);
            g.fillAll (background);
            drawMenuRow (g, { 0, 0, c.width, 30 }, "WWWWWWWWWWWWWWWW", {}, c.highlighted, c.current, {}, false,
                         c.enabled, {}, false);
        }

        EXPECT_EQ (image.getPixelAt (20, 15) != background, c.highlightShown) << c.width << c.highlighted << c.enabled;
        EXPECT_EQ (image.getPixelAt (4, 15) == Palette::accent, c.barShown);

        if (c.width == 48)
            for (int x = 36; x < 48; ++x)
                for (int y = 0; y < 30; ++y)
                    ASSERT_EQ (image.getPixelAt (x, y), background) << x << "," << y;
    }
}
