/*
 * Builds and shows a beat picker whose menu is assembled afresh each time it opens. showPopup
 * guards against a second menu, calls buildMenu, and on the asynchronous result selects the row's
 * id when the box holds it; rows with an action call the owner's hooks instead. Built-in beats are
 * identified by style, with item id = style + 1, while their order comes from
 * BeatCatalog::styleForMenuIndex. Favourites live in UiSettings and MyBeatsStore rather than in
 * the box, so the next menu built picks up a star press.
 */
#include "jam/DrumPatternBox.h"
#include "app/ProfileStore.h"
#include "app/UiSettings.h"
#include "jam/BeatMenuRow.h"
#include "jam/MyBeatsStore.h"
#include "sources/BeatCatalog.h"

namespace
{
    // Styles run from 0 to 180 and their item ids from 1 to 181; a box with more items than this
    // is taken to have an extra one in front.
    constexpr int numStyles = 181;
    constexpr auto dash = " \xe2\x80\x94 ";

    juce::String longName (int style)
    {
        return BeatCatalog::displayName (style) + juce::String::fromUTF8 (dash) + BeatCatalog::describe (style);
    }

    enum class Section { none, verse, chorus };

    // The common beats are asked first, then the genre beats; whichever knows the style fills in
    // chorus. genre and number are only there to receive the lookups' other results.
    Section sectionOf (int style)
    {
        bool chorus = false;
        int genre = 0, number = 1;

        if (BeatCatalog::findCommonBeat (style, chorus, number) || BeatCatalog::findGenreBeat (style, genre, chorus, number))
            return chorus ? Section::chorus : Section::verse;

        return Section::none;
    }

    void addSeparatorOnce (juce::PopupMenu& menu)
    {
        juce::PopupMenu::MenuItemIterator it (menu);
        const juce::PopupMenu::Item* last = nullptr;

        while (it.next())
            last = &it.getItem();

        if (last != nullptr && ! last->isSeparator)
            menu.addSeparator();
    }
}

void toggleDrumFavourite (int style)
{
    if (style < 0 || style >= numStyles)
        return;

    // The whole list is read, changed and written back; removing all instances also clears a style
    // stored twice.
    auto favourites = UiSettings::getDrumFavorites();

    if (favourites.contains (style))
        favourites.removeAllInstancesOf (style);
    else
        favourites.add (style);

    UiSettings::setDrumFavorites (favourites);
}

DrumPatternBox::DrumPatternBox()
{
    getProperties().set ("drumPattern", true);
}

DrumPatternBox::~DrumPatternBox() = default;

juce::File DrumPatternBox::profile() const
{
    return getProfileFolder != nullptr ? getProfileFolder() : ProfileStore::getActiveProfileFolder();
}

juce::String DrumPatternBox::importedTitle() const
{
    return getProperties().getWithDefault ("importedBeatTitle", juce::String()).toString();
}

juce::String DrumPatternBox::getTooltip()
{
    const auto imported = importedTitle();

    if (imported.isNotEmpty() && getSelectedId() == 0)
        return imported + juce::String::fromUTF8 (dash) + "imported beat. Choose a built-in beat to replace it.";

    const auto style = getSelectedId() - 1;
    // Ids outside 1 to 181 read as "No drums", including 0 when no imported title is set.
    return (style >= 0 && style < numStyles ? longName (style) : juce::String ("No drums"))
         + "\nHover arrows: previous/next beat. Click the name for all beats; click a menu star to favorite.";
}

void DrumPatternBox::cycle (int direction)
{
    if (! isEnabled() || direction == 0)
        return;

    // The selected id is searched in the catalog's menu order, which need not be the order of the
    // style numbers; -1 remains for "No drums" or no selection.
    int index = -1;

    for (int i = 0; i < numStyles && index < 0; ++i)
        if (BeatCatalog::styleForMenuIndex (i) + 1 == getSelectedId())
            index = i;

    // Wraps both ways: from index 180 forward, 181 % 181 gives 0; from index 0 back, (0 + 180) %
    // 181 gives 180. Without a built-in beat selected, forward starts at 0 and back at 180.
    const auto next = index >= 0 ? (direction > 0 ? (index + 1) % numStyles : (index + numStyles - 1) % numStyles)
                                 : (direction > 0 ? 0 : numStyles - 1);
    setSelectedId (BeatCatalog::styleForMenuIndex (next) + 1, juce::sendNotificationSync);
    setTooltip (getTooltip());
}

void DrumPatternBox::addBeatRow (juce::PopupMenu& menu, int style, const juce::Array<int>& favourites)
{
    juce::PopupMenu::Item item (BeatCatalog::displayName (style));
    item.itemID = style + 1;
    // The star's callback captures only the style, so it does not depend on the box still
    // existing.
    item.customComponent = new BeatMenuRow (BeatCatalog::displayName (style), favourites.contains (style),
                                            getSelectedId() == style + 1, [style] { toggleDrumFavourite (style); });
    item.text = longName (style);
    menu.addItem (std::move (item));
}

juce::PopupMenu DrumPatternBox::buildMenu()
{
    juce::PopupMenu menu;
    const auto favourites = UiSettings::getDrumFavorites();
    const auto folder = profile();
    // Menu actions run after this method has returned, when the box may be gone or a hook unset;
    // the actions check for both.
    juce::WeakReference<DrumPatternBox> weak (this);

    if (onImportBeat != nullptr)
    {
        menu.addItem ("Import beat...", [weak] { if (weak != nullptr && weak->onImportBeat != nullptr) weak->onImportBeat(); });
        addSeparatorOnce (menu);
    }

    if (importedTitle().isNotEmpty() && onUseImportedBeat != nullptr)
    {
        menu.addItem (importedTitle() + " (imported)", true, getSelectedId() == 0,
                      [weak] { if (weak != nullptr && weak->onUseImportedBeat != nullptr) weak->onUseImportedBeat(); });
        addSeparatorOnce (menu);
    }

    // One item more than the 181 styles means that "No drums" sits at index 0; its id is read from
    // the box so that showPopup can select it.
    if (getNumItems() > numStyles)
    {
        const auto noDrumsId = getItemId (0);
        menu.addItem (noDrumsId, "No drums", true, getSelectedId() == noDrumsId);
        addSeparatorOnce (menu);
    }

    // A My Beats action runs only for the profile the menu was built for.
    auto whileProfile = [weak, folder] (std::function<void (DrumPatternBox&)> action)
    {
        return [weak, folder, action]
        {
            // The profile is asked again at the click: after a switch from folder A to folder B
            // the row does nothing, so a beat listed for A is not used under B.
            if (weak != nullptr && weak->profile() == folder)
                action (*weak);
        };
    };

    const auto myBeats = onMyBeatChosen != nullptr ? MyBeatsStore::list (MyBeatsStore::folderIn (folder)) : std::vector<BeatProject>();

    juce::PopupMenu favouritesMenu;

    // Walking the catalog puts the favourites in menu order, not the order they were starred in,
    // and passes over stored numbers that match no style.
    for (int i = 0; i < numStyles; ++i)
        if (favourites.contains (BeatCatalog::styleForMenuIndex (i)))
            addBeatRow (favouritesMenu, BeatCatalog::styleForMenuIndex (i), favourites);

    if (onMyBeatChosen != nullptr)
        for (const auto& beat : MyBeatsStore::list (MyBeatsStore::folderIn (folder)))
            if (MyBeatsStore::isFavorite (MyBeatsStore::folderIn (folder), beat))
            {
                juce::PopupMenu::Item item (beat.title + " (My Beats)");
                item.customComponent = new BeatMenuRow (beat.title + " (My Beats)", true, false, [folder, beat]
                {
                    const auto dir = MyBeatsStore::folderIn (folder);
                    MyBeatsStore::setFavorite (dir, beat, ! MyBeatsStore::isFavorite (dir, beat));
                });
                item.action = whileProfile ([beat] (DrumPatternBox& box) { if (box.onMyBeatChosen != nullptr) box.onMyBeatChosen (beat); });
                favouritesMenu.addItem (std::move (item));
            }

    if (favouritesMenu.getNumItems() > 0)
    {
        menu.addSubMenu ("Favorites", favouritesMenu);
        addSeparatorOnce (menu);
    }

    if (onMyBeatChosen != nullptr)
    {
        juce::PopupMenu beatsMenu;

        if (myBeats.empty())
            beatsMenu.addItem (noMyBeatsId, "Import a beat to get started", false);

        // A row with a sub-menu of its own would be out of reach of the
        // mouse once that sub-menu opened (JUCE makes it modal), star and
        // all: the rows use their beat, and Rename and Delete list the beats.
        juce::PopupMenu renameMenu, deleteMenu;

        for (const auto& beat : myBeats)
        {
            const auto name = beat.title.isNotEmpty() ? beat.title : juce::String ("Untitled beat");

            juce::PopupMenu::Item item (name);
            item.action = whileProfile ([beat] (DrumPatternBox& box) { if (box.onMyBeatChosen != nullptr) box.onMyBeatChosen (beat); });
            item.customComponent = new BeatMenuRow (name, MyBeatsStore::isFavorite (MyBeatsStore::folderIn (folder), beat), false,
                                                    [folder, beat]
            {
                const auto dir = MyBeatsStore::folderIn (folder);
                const auto error = MyBeatsStore::setFavorite (dir, beat, ! MyBeatsStore::isFavorite (dir, beat));

                if (error.isNotEmpty())
                    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "My Beats", error);
            });
            beatsMenu.addItem (std::move (item));

            renameMenu.addItem (name + "...", whileProfile ([beat, folder] (DrumPatternBox& box)
                                { if (box.onRenameMyBeat != nullptr) box.onRenameMyBeat (beat, folder); }));
            deleteMenu.addItem (name + "...", whileProfile ([beat, folder] (DrumPatternBox& box)
                                { if (box.onDeleteMyBeat != nullptr) box.onDeleteMyBeat (beat, folder); }));
        }

        if (! myBeats.empty())
        {
            beatsMenu.addSeparator();
            beatsMenu.addSubMenu ("Rename", renameMenu);
            beatsMenu.addSubMenu ("Delete", deleteMenu);
        }

        menu.addSubMenu ("My Beats", beatsMenu);
        addSeparatorOnce (menu);
    }

    // One sub-menu per category, verse grooves in a first column and chorus grooves in a second.
    juce::PopupMenu sub;
    juce::String category;
    auto section = Section::none;

    // A sub-menu is filled until the category changes, then added. This needs the catalog to list
    // a category's beats in one run; a category that came back later would get a second sub-menu.
    for (int i = 0; i < numStyles; ++i)
    {
        const auto style = BeatCatalog::styleForMenuIndex (i);
        const auto styleCategory = BeatCatalog::category (style);

        if (styleCategory != category)
        {
            if (sub.getNumItems() > 0)
                menu.addSubMenu (category, sub);

            sub = {};
            category = styleCategory;
            section = Section::none;
        }

        const auto styleSection = sectionOf (style);

        // A header appears where the section changes: verse, verse, chorus gives "Verse", two
        // rows, a column break, "Chorus" and one row. Beats in no section get no header.
        if (styleSection != Section::none && styleSection != section)
        {
            if (styleSection == Section::chorus)
                sub.addColumnBreak();

            sub.addSectionHeader (styleSection == Section::chorus ? "Chorus" : "Verse");
        }

        section = styleSection;
        addBeatRow (sub, style, favourites);
    }

    // The loop adds a category only when the next one begins, so the last is added here.
    if (sub.getNumItems() > 0)
        menu.addSubMenu (category, sub);

    return menu;
}

void DrumPatternBox::showPopup()
{
    if (! isEnabled() || popupOpen)
        return;

    popupOpen = true;
    auto menu = buildMenu();
    menu.setLookAndFeel (&getLookAndFeel());
    juce::WeakReference<DrumPatternBox> weak (this);

    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this).withMinimumWidth (getWidth())
                            .withItemThatMustBeVisible (getSelectedId()),
                        [weak] (int result)
                        {
                            if (weak == nullptr)
                                return;

                            // Both states are cleared even when the menu was dismissed: popupOpen
                            // lets showPopup run again, and hidePopup ends ComboBox's own record
                            // of an open menu, without which the next press would not open one.
                            weak->popupOpen = false;
                            weak->hidePopup();

                            // A dismissed menu gives 0 and rows with an action keep JUCE's default
                            // id of -1, so neither changes the selection here. Other ids are
                            // checked against the box's items before one is selected.
                            if (result > 0)
                                for (int i = 0; i < weak->getNumItems(); ++i)
                                    if (weak->getItemId (i) == result)
                                    {
                                        weak->setSelectedId (result, juce::sendNotificationSync);
                                        break;
                                    }
                        });
}
