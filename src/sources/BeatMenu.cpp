/*
 * Walks the catalog once in menu order and gathers entries in a local popup menu, which is hung
 * under the box's root menu when the category text changes or the walk ends. Styles of one
 * category must therefore be neighbours in that order, or the category would appear twice.
 */
#include "sources/BeatMenu.h"
#include "sources/BeatCatalog.h"

namespace
{
    enum class Section { none, verse, chorus };

    Section sectionOf (int styleId)
    {
        bool chorus = false;
        int genre = 0, number = 1;

        if (BeatCatalog::findCommonBeat (styleId, chorus, number)
            || BeatCatalog::findGenreBeat (styleId, genre, chorus, number))
            return chorus ? Section::chorus : Section::verse;

        return Section::none;
    }
}

void fillBeatComboBox (juce::ComboBox& box, int noDrumsId)
{
    box.clear (juce::dontSendNotification);
    auto* root = box.getRootMenu();

    if (noDrumsId > 0)
    {
        box.addItem ("No drums", noDrumsId);
        box.addSeparator();
    }

    juce::PopupMenu sub;
    juce::String category;
    auto section = Section::none;

    // The first style already counts as a category change, so the item check keeps an empty,
    // nameless sub-menu out.
    auto finishSubMenu = [&]
    {
        if (sub.getNumItems() > 0)
            root->addSubMenu (category, sub);
        sub = {};
    };

    for (int index = 0; index < BeatCatalog::numStyles; ++index)
    {
        const int style = BeatCatalog::styleForMenuIndex (index);
        const auto styleCategory = BeatCatalog::category (style);

        if (styleCategory != category)
        {
            finishSubMenu();
            category = styleCategory;
            section = Section::none;
        }

        const auto styleSection = sectionOf (style);

        // A style that is neither verse nor chorus gets no header.
        if (styleSection != section && styleSection != Section::none)
        {
            if (styleSection == Section::chorus)
                sub.addColumnBreak();

            sub.addSectionHeader (styleSection == Section::chorus ? "Chorus" : "Verse");
        }

        section = styleSection;
        // JUCE combo boxes reserve id 0 for no selection, hence the + 1.
        sub.addItem (style + 1, BeatCatalog::displayName (style), true, false);
    }

    finishSubMenu();
}
