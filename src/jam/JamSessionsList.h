#pragma once

#include "jam/JamSessionRows.h"
#include "ui/DialogHost.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <vector>
#include "platform/Hook.h"

// The SESSIONS tab of the Jam view's sidebar: the list of saved jams ("Saved
// Jams", rows of 44 px) under the sidebar's group filter, which it fills,
// with the unsaved New jam first when it may show. The owner gives the
// search text and calls rebuild() when the filter changes; a click on a
// saved jam picks it, a right click opens the jam menu ("Rename...",
// "Copy", "Move to group", "Delete..."), whose dialogs edit the library.
// Every refused edit is answered by an alert; the library keeps its state.
//
// Talks to its owner through the hooks below, set once after construction.
// Message thread only; dialog results do nothing once the list is gone.
class JamSessionsList : public juce::Component,
                        private juce::ListBoxModel,
                        private RiffManager::Listener
{
public:
    JamSessionsList (RiffManager& library, juce::ComboBox& groupFilter);
    ~JamSessionsList() override;

    //==============================================================================
    // Hooks.

    // The library index of the jam the take belongs to, -1 for a New jam.
    Hook<int()> currentJamIndex;
    // A saved jam's row was clicked (load it, or select it in the Jam Manager).
    Hook<void (int index)> pickJam;
    // The library changed here (rename, copy, delete, group).
    Hook<void()> onLibraryChanged;
    // The jam the take belonged to was deleted: the take is a New jam's now.
    Hook<void()> onCurrentJamDeleted;
    // Whether the Jam Manager is open, and its row button pressed on a jam
    // (open the manager on that jam, or close it). No button without them.
    Hook<bool()> isJamManagerOpen;
    Hook<void (int index)> editJam;

    //==============================================================================
    // Rows.

    void setSearchText (const juce::String& text);
    // Rebuilds the rows and the group filter; the list keeps its selection.
    void refreshRows();
    // The same, then selects the row of the library's selected jam.
    void rebuild();
    // Selects the New jam row when it shows.
    void selectNewJamRow();

    const std::vector<int>& getRows() const noexcept        { return rows; }
    int getFilterId() const;
    // Without notification; the rows are rebuilt.
    void setFilterId (int id);

    juce::ListBox& getListBox() noexcept                    { return list; }
    juce::ComboBox& getGroupFilter() noexcept               { return groupFilter; }

    //==============================================================================
    // The jam menu and its actions (each also reachable without the menu).

    void showJamMenu (int index);
    // The menu's result for the jam's name and the groups as they were when it opened.
    void handleMenuResult (const juce::String& jamName, const juce::StringArray& groups, int result);

    void askRename (int index);
    bool renameJam (const juce::String& oldName, const juce::String& newName);
    bool copyJam (const juce::String& name);
    void confirmDeleteJam (int index);
    bool deleteJam (const juce::String& name);
    void askNewGroup (const juce::String& jamName);
    bool moveJamToGroup (const juce::String& jamName, const juce::String& group);

    // The window's Delete key: acts only while the list shows (the SESSIONS
    // tab) and no text field has the focus; true when it asked to delete.
    bool deleteSelectedJam();

    //==============================================================================
    void resized() override;

    static constexpr int rowHeight = 44;

    // A row's part over its painting: the button that opens the Jam Manager
    // on the row's jam, the hand cursor, and the row's clicks.
    class JamRow;

private:
    // Any change of the library, wherever it was made, shows at once.
    void jamsChanged() override                            { refreshRows(); }
    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override;
    juce::String getNameForRow (int row) override;
    void listBoxItemClicked (int row, const juce::MouseEvent& e) override;
    juce::Component* refreshComponentForRow (int row, bool selected, juce::Component* existing) override;
    void clickRow (int row, bool popupMenu);
    void deleteKeyPressed (int lastRowSelected) override;
    void returnKeyPressed (int lastRowSelected) override;

    void refreshGroupFilter();
    int jamOfRow (int row) const;
    void selectLibrarySelection();
    void changed();
    bool textEntryHasFocus() const;

    RiffManager& library;
    DialogHost dialogs { *this };
    juce::ComboBox& groupFilter;
    juce::ListBox list { "Saved Jams", this };
    juce::StringArray groupNames;
    std::vector<int> rows;
    juce::String searchText;
    bool rebuilding = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (JamSessionsList)
};
