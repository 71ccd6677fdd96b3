/*
 * Shows the library's jams as rows and turns clicks, keys and menu picks into loading, editing,
 * renaming, copying, grouping and deleting. The rows vector is what the methods share: it maps a
 * row to a library index, with -1 for the unsaved New jam. refreshRows remakes it from the filter
 * and the search text, and rebuild also moves the highlight to the library's selected jam. Menus
 * and dialogs answer later, so they hold a jam's name and look up its index again when the answer
 * comes. What happens outside the list goes through hooks, which may be unset.
 */
#include "jam/JamSessionsList.h"
#include "jam/JamControlLook.h"
#include "ui/DialogHelpers.h"
#include "look/Palette.h"
#include "look/UiFonts.h"
#include <algorithm>

namespace
{
    // A popup menu returns 0 when it is dismissed, so the ids start at 1. Groups count up from 10,
    // clear of the fixed ids: the third group is 12.
    constexpr int renameId = 1, copyId = 2, deleteId = 3, ungroupId = 4, newGroupId = 5, groupBaseId = 10;
    const auto noIcon = juce::MessageBoxIconType::NoIcon;
}

//==============================================================================
class JamSessionsList::JamRow : public juce::Component
{
public:
    explicit JamRow (JamSessionsList& o) : owner (o)
    {
        JamControlLook::panelButton (edit, {}, "toolSettings");
        edit.setTooltip ("Edit this saved jam");
        // Clicking the button leaves the keyboard focus where it is, so the arrow, Return and
        // Delete keys go on working in the list.
        edit.setWantsKeyboardFocus (false);
        edit.onClick = [this]
        {
            if (index < 0 || owner.editJam == nullptr)
                return;

            // Opening moves the highlight to this row, so it shows which jam is edited. Closing
            // leaves the selection alone.
            if (! managerOpen())
                owner.list.selectRow (row);

            owner.editJam (index);
        };
        // Added hidden; showButton decides when it appears.
        addChildComponent (edit);
    }

    void update (int newRow, bool isSelected)
    {
        row = newRow;
        selected = isSelected;
        // The list box reuses row components while scrolling, so the row number and the jam are
        // taken anew on each update and must not be kept from an earlier one.
        index = owner.jamOfRow (row);

        const bool open = managerOpen();
        const juce::String tip (open ? "Close Jam Manager" : "Edit this saved jam");
        edit.setTooltip (tip);
        edit.setTitle (tip);
        edit.getProperties().set ("glow", open && selected);
        edit.repaint();
        // The pointer may already be over the row when it is updated, and no mouseEnter comes
        // then, so the hover state is asked for here.
        showButton (isMouseOver (true));
        setMouseCursor (index >= 0 ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    }

    void resized() override
    {
        // A 28 pixel square, 10 pixels from the right edge and centred in height: in a row 300
        // wide it spans 262 to 290.
        edit.setBounds (getWidth() - 38, (getHeight() - 28) / 2, 28, 28);
    }

    void mouseEnter (const juce::MouseEvent&) override      { showButton (true); }
    // Moving onto the button also counts as leaving the row. Asking with children included keeps
    // the button visible then; hiding it at once would make it impossible to click.
    void mouseExit (const juce::MouseEvent&) override       { showButton (isMouseOver (true)); }

    void mouseUp (const juce::MouseEvent& e) override
    {
        // This component covers the row and gets the mouse in place of the list box, so it passes
        // the click on itself. A drag is not a click, and the New jam row (-1) has nothing to
        // load.
        if (index >= 0 && ! e.mouseWasDraggedSinceMouseDown())
            owner.clickRow (row, e.mods.isPopupMenu());
    }

    juce::TextButton& getEditButton() noexcept              { return edit; }

private:
    bool managerOpen() const    { return owner.isJamManagerOpen != nullptr && owner.isJamManagerOpen(); }

    void showButton (bool hovered)
    {
        // Needs a saved jam and someone to handle the edit; then being selected or hovered is
        // enough.
        edit.setVisible (index >= 0 && owner.editJam != nullptr && (selected || hovered));
    }

    JamSessionsList& owner;
    juce::TextButton edit;
    int row = -1, index = -1;
    bool selected = false;
};

//==============================================================================
JamSessionsList::JamSessionsList (RiffManager& l, juce::ComboBox& filter)
    : library (l), groupFilter (filter)
{
    setTitle ("Saved Jams");
    list.setRowHeight (rowHeight);
    list.setTitle ("Saved Jams");
    list.setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    addAndMakeVisible (list);

    refreshRows();
    library.addListener (this);
}

JamSessionsList::~JamSessionsList()
{
    library.removeListener (this);
    // The dialogs' callbacks hold a plain this, so open ones are closed before the list goes away.
    dialogs.close();
}

void JamSessionsList::resized()
{
    list.setBounds (getLocalBounds());
}

//==============================================================================
void JamSessionsList::setSearchText (const juce::String& text)
{
    if (text == searchText)
        return;

    searchText = text;
    rebuild();
}

int JamSessionsList::getFilterId() const
{
    const int id = groupFilter.getSelectedId();
    // The combo box gives 0 while nothing is selected, for instance before it is first filled;
    // that counts as "All sessions".
    return id > 0 ? id : JamSessionRows::allSessions;
}

void JamSessionsList::setFilterId (int id)
{
    // Sends no message, because the rebuild follows directly and would otherwise run twice.
    groupFilter.setSelectedId (id, juce::dontSendNotification);
    rebuild();
}

void JamSessionsList::refreshGroupFilter()
{
    const auto groups = library.getGroups();

    // Leaves the box alone when the groups are the same. The item count matters on the first call:
    // a library without groups equals the empty groupNames, yet the two fixed entries are still to
    // be added.
    if (groups == groupNames && groupFilter.getNumItems() > 0)
        return;

    // Worked out before the box is cleared, since clearing loses the selected id, and before
    // groupNames is replaced, since the old id refers to the old order.
    const int id = JamSessionRows::carryFilter (getFilterId(), groupNames, groups);
    groupNames = groups;

    groupFilter.clear (juce::dontSendNotification);
    groupFilter.addItem ("All sessions", JamSessionRows::allSessions);
    groupFilter.addItem ("Ungrouped", JamSessionRows::ungrouped);

    if (! groupNames.isEmpty())
        groupFilter.addSeparator();

    for (int i = 0; i < groupNames.size(); ++i)
        groupFilter.addItem (groupNames[i], JamSessionRows::firstGroup + i);

    groupFilter.setSelectedId (id, juce::dontSendNotification);
}

void JamSessionsList::refreshRows()
{
    // While this is set, clickRow ignores clicks, so a selection made by code can't load a jam.
    // The old value comes back at the end of the scope, which lets guarded methods call each
    // other.
    const juce::ScopedValueSetter<bool> guard (rebuilding, true);
    // Must come before the rows are built: it can change the filter id and the group names that
    // the build uses.
    refreshGroupFilter();
    // Without the hook no jam is known to be loaded, so the New jam row may show.
    const bool newJamShown = currentJamIndex == nullptr || currentJamIndex() < 0;
    rows = JamSessionRows::build (library, groupNames, getFilterId(), searchText, newJamShown);
    list.updateContent();
    list.repaint();
}

void JamSessionsList::rebuild()
{
    refreshRows();
    selectLibrarySelection();
}

void JamSessionsList::selectLibrarySelection()
{
    const juce::ScopedValueSetter<bool> guard (rebuilding, true);
    const auto at = std::find (rows.begin(), rows.end(), library.getSelectedJam());

    // The check for a negative index is needed: with no jam selected the library's -1 would match
    // the New jam row's -1 and highlight it. A jam hidden by the filter leaves no row selected.
    if (library.getSelectedJam() >= 0 && at != rows.end())
        list.selectRow ((int) (at - rows.begin()));
    else
        list.deselectAllRows();
}

void JamSessionsList::selectNewJamRow()
{
    const juce::ScopedValueSetter<bool> guard (rebuilding, true);

    // The New jam can only be the first row. When the filter or the search text hides it, the
    // selection stays as it is.
    if (! rows.empty() && rows.front() < 0)
        list.selectRow (0);
}

int JamSessionsList::jamOfRow (int row) const
{
    // -1 stands both for a row outside the list and for the New jam, so callers that need a saved
    // jam test for 0 or more.
    return juce::isPositiveAndBelow (row, (int) rows.size()) ? rows[(size_t) row] : -1;
}

void JamSessionsList::changed()
{
    if (onLibraryChanged != nullptr)
        onLibraryChanged();

    refreshRows();
}

//==============================================================================
int JamSessionsList::getNumRows()
{
    return (int) rows.size();
}

juce::String JamSessionsList::getNameForRow (int row)
{
    if (! juce::isPositiveAndBelow (row, (int) rows.size()))
        return {};

    const auto jam = library.getJam (rows[(size_t) row]);

    // The New jam's index -1 finds no jam in the library, which is how its row gets this text.
    if (! jam)
        return "New jam, not saved yet";

    return jam->group.isNotEmpty() ? jam->name + ", group " + jam->group : jam->name;
}

void JamSessionsList::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    if (! juce::isPositiveAndBelow (row, (int) rows.size()))
        return;

    const int index = rows[(size_t) row];
    const auto jam = library.getJam (index);

    // An index without a jam is a row that the library has outrun; it stays blank until the next
    // refresh. Only -1 is painted as the New jam.
    if (index >= 0 && ! jam)
        return;

    g.setColour (selected ? Palette::accent.withAlpha (0.18f) : Palette::panel);
    g.fillRoundedRectangle (juce::Rectangle<float> (3.0f, 2.0f, (float) width - 6.0f, (float) height - 4.0f), 6.0f);

    g.setColour (Palette::textPrimary);
    g.setFont (semiBoldFont (14.0f));
    g.drawText (jam ? jam->name : juce::String ("New jam"), 12, 4, width - 46, 20, juce::Justification::centredLeft, true);

    g.setColour (Palette::textSecondary);
    g.setFont (uiFont (11.0f, jam ? juce::Font::plain : juce::Font::italic));
    // The group is part of the line only under "All sessions"; with another filter the jams shown
    // share it, so it would say nothing new.
    g.drawText (jam ? JamSessionRows::describe (*jam, getFilterId() == JamSessionRows::allSessions)
                    : juce::String ("Not saved yet"),
                12, 24, width - 46, 14, juce::Justification::centredLeft, true);
}

void JamSessionsList::listBoxItemClicked (int row, const juce::MouseEvent& e)
{
    clickRow (row, e.mods.isPopupMenu());
}

void JamSessionsList::clickRow (int row, bool popupMenu)
{
    const int index = jamOfRow (row);

    // The New jam row is not clickable: its take is already in the looper.
    if (index < 0 || rebuilding)
        return;

    // Selected before the menu opens, so the highlight shows which jam the menu is about.
    list.selectRow (row);

    if (popupMenu)
    {
        showJamMenu (index);
        return;
    }

    if (pickJam != nullptr)
        pickJam (index);

    // The pick may have failed, or its save may have moved entries. The rows are made again and
    // the highlight returns to the jam the library has selected, not to the row that was clicked.
    rebuild();
}

juce::Component* JamSessionsList::refreshComponentForRow (int row, bool selected, juce::Component* existing)
{
    // The list box owns what is returned and hands it back for reuse. A component of another type
    // must be deleted here, and null passes through both the cast and the delete.
    auto* jamRow = dynamic_cast<JamRow*> (existing);

    if (jamRow == nullptr)
    {
        delete existing;
        jamRow = new JamRow (*this);
    }

    jamRow->update (row, selected);
    return jamRow;
}

void JamSessionsList::returnKeyPressed (int lastRowSelected)
{
    const int index = jamOfRow (lastRowSelected);

    // Return does what a click does, but the row is already selected.
    if (index >= 0 && pickJam != nullptr)
    {
        pickJam (index);
        rebuild();
    }
}

bool JamSessionsList::textEntryHasFocus() const
{
    return dynamic_cast<juce::TextEditor*> (juce::Component::getCurrentlyFocusedComponent()) != nullptr;
}

void JamSessionsList::deleteKeyPressed (int lastRowSelected)
{
    // In a text field Delete edits text, and behind an open dialog it must not start a second
    // question.
    if (textEntryHasFocus() || isCurrentlyBlockedByAnotherModalComponent())
        return;

    const int index = jamOfRow (lastRowSelected);

    if (index >= 0)
        confirmDeleteJam (index);
}

bool JamSessionsList::deleteSelectedJam()
{
    // The LOOPS tab hides the list: Delete then means nothing here.
    if (! isShowing() || textEntryHasFocus() || isCurrentlyBlockedByAnotherModalComponent())
        return false;

    const int index = jamOfRow (list.getSelectedRow());

    if (index < 0)
        return false;

    confirmDeleteJam (index);
    // True means that the key was used and the question asked, not that the jam is deleted.
    return true;
}

//==============================================================================
void JamSessionsList::showJamMenu (int index)
{
    const auto jam = library.getJam (index);

    if (! jam)
        return;

    const auto groups = library.getGroups();
    juce::PopupMenu move;
    move.addItem (ungroupId, "Ungrouped", true, jam->group.isEmpty());

    for (int i = 0; i < groups.size(); ++i)
        move.addItem (groupBaseId + i, groups[i], true, groups[i].equalsIgnoreCase (jam->group));

    move.addSeparator();
    move.addItem (newGroupId, "New group...");

    juce::PopupMenu menu;
    menu.addItem (renameId, "Rename...");
    menu.addItem (copyId, "Copy");
    menu.addSubMenu ("Move to group", move);
    menu.addSeparator();
    menu.addItem (deleteId, "Delete...");

    juce::Component::SafePointer<JamSessionsList> self (this);
    // The menu closes later, when the list may be gone, hence the SafePointer. The name and the
    // groups are copied, so the answer refers to what the menu showed even if the library has
    // changed since.
    menu.showMenuAsync (juce::PopupMenu::Options().withMousePosition(),
                        [self, name = jam->name, groups] (int result)
                        {
                            if (self != nullptr)
                                self->handleMenuResult (name, groups, result);
                        });
}

void JamSessionsList::handleMenuResult (const juce::String& jamName, const juce::StringArray& groups, int result)
{
    // If the jam was renamed or deleted while the menu was open, the name finds nothing and the
    // choice is dropped.
    const int index = library.findJam (jamName);

    if (index < 0 || result == 0)
        return;

    if (result == renameId)            askRename (index);
    else if (result == copyId)         copyJam (jamName);
    else if (result == deleteId)       confirmDeleteJam (index);
    else if (result == ungroupId)      moveJamToGroup (jamName, {});
    else if (result == newGroupId)     askNewGroup (jamName);
    else if (result >= groupBaseId && result - groupBaseId < groups.size())
        moveJamToGroup (jamName, groups[result - groupBaseId]);
}

void JamSessionsList::askRename (int index)
{
    const auto oldName = library.getJamName (index);

    // An empty name means that the index has no jam.
    if (oldName.isEmpty())
        return;

    auto* alert = new juce::AlertWindow ("Rename Jam", "New name:", noIcon, this);
    alert->addTextEditor ("name", oldName);
    alert->addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey));
    alert->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    layoutDialogFields (*alert, 320);

    dialogs.runModal (alert, [this, oldName] (int result, juce::AlertWindow* shown)
    {
        if (result == 1 && shown != nullptr)
            renameJam (oldName, shown->getTextEditorContents ("name").trim());
    });
}

bool JamSessionsList::renameJam (const juce::String& oldName, const juce::String& newName)
{
    const int index = library.findJam (oldName);

    // Nothing to do is no error, so no message appears. The comparison minds case, so changing
    // "blues" to "Blues" goes on to the library.
    if (newName.isEmpty() || newName == oldName || index < 0)
        return false;

    if (library.renameJam (index, newName) < 0)
    {
        dialogs.showOk (noIcon, "Rename failed",
                        "A jam named \"" + newName + "\" already exists, or the name can't be used.");
        return false;
    }

    changed();
    return true;
}

bool JamSessionsList::copyJam (const juce::String& name)
{
    const int index = library.findJam (name);

    if (index < 0)
        return false;

    const bool copied = library.duplicateJam (index) >= 0;

    if (! copied)
        dialogs.showOk (noIcon, "Copy failed", "The jam could not be copied.");

    // Refreshed after a failure too, so the rows show what the library really holds.
    changed();
    return copied;
}

void JamSessionsList::confirmDeleteJam (int index)
{
    const auto name = library.getJamName (index);

    if (name.isEmpty())
        return;

    // The answer comes later, so the callback keeps the name; by then the index could mean another
    // jam, and that one would be deleted.
    dialogs.confirm (noIcon, "Delete Jam", "Delete \"" + name + "\" and its audio? This cannot be undone.",
                     [this, name] (int result)
                     {
                         if (result == 1)
                             deleteJam (name);
                     });
}

bool JamSessionsList::deleteJam (const juce::String& name)
{
    const int index = library.findJam (name);

    if (index < 0)
        return false;

    // Asked before the deletion, because afterwards the same index can belong to the jam that
    // followed.
    const bool wasCurrent = currentJamIndex != nullptr && currentJamIndex() == index;

    if (! library.deleteJam (index))
    {
        dialogs.showOk (noIcon, "Delete failed", "\"" + name + "\" could not be deleted; it is still in your library.");
        return false;
    }

    // The loaded jam's identity is dropped before the rows are refreshed: currentJamIndex then
    // gives a negative index, and the take in the looper shows as the New jam.
    if (wasCurrent && onCurrentJamDeleted != nullptr)
        onCurrentJamDeleted();

    changed();
    return true;
}

void JamSessionsList::askNewGroup (const juce::String& jamName)
{
    auto* alert = new juce::AlertWindow ("New Jam Group", "Group name:", noIcon, this);
    alert->addTextEditor ("group", {});
    alert->addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey));
    alert->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    layoutDialogFields (*alert, 320);

    dialogs.runModal (alert, [this, jamName] (int result, juce::AlertWindow* shown)
    {
        if (result != 1 || shown == nullptr)
            return;

        const auto group = shown->getTextEditorContents ("group").trim();

        // The filter box lists these two names as its own entries, so a group of that name could
        // not be told from them. Case is ignored, and a name of spaces is empty after the trim.
        if (group.isEmpty() || group.equalsIgnoreCase ("All sessions") || group.equalsIgnoreCase ("Ungrouped"))
        {
            dialogs.showOk (noIcon, "Choose a group name", "Enter a name for the group. All sessions and Ungrouped are reserved.");
            return;
        }

        moveJamToGroup (jamName, group);
    });
}

bool JamSessionsList::moveJamToGroup (const juce::String& jamName, const juce::String& group)
{
    const int index = library.findJam (jamName);

    if (index < 0)
        return false;

    // An empty group takes the jam out of its group.
    if (! library.setJamGroup (index, group))
    {
        if (onLibraryChanged != nullptr)
            onLibraryChanged();

        dialogs.showOk (noIcon, "Group could not be saved", "The group for this jam is unchanged.");
        return false;
    }

    if (onLibraryChanged != nullptr)
        onLibraryChanged();

    // Rebuilds instead of just refreshing: the move can add or remove a filter entry and take the
    // jam out of the rows shown, so the highlight has to be found again.
    rebuild();
    return true;
}
