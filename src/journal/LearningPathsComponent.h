#pragma once

#include "journal/LearningSong.h"
#include "journal/SongCatalogQuery.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <memory>
#include "platform/Hook.h"

// The Song Explorer pane of the Practice view: the built-in catalog's songs
// in three columns, RIFFS, RHYTHM and LEAD, each from the easiest up, with a
// search field, a level filter and pages of 20 rows. Each song offers a
// lesson video search, a tab search, and a menu that adds it to a setlist or
// opens it on the web looper page. Links go to the desktop's browser through
// the platform launcher; a failed start shows in the status line.
//
// Hooks the view sets: onBack (BACK was pressed) and onAddToSetlist (a
// catalog song is to go to a setlist). Message thread only.
class LearningPathsComponent : public juce::Component,
                               public juce::ListBoxModel
{
public:
    // Over the embedded catalog.
    LearningPathsComponent();
    // Over the catalog given.
    explicit LearningPathsComponent (std::vector<LearningSong> songs);
    ~LearningPathsComponent() override;

    // A line such as "Added to Gig", shown beside the title.
    void setStatusText (const juce::String& text);
    juce::String getStatusText() const;

    Hook<void()> onBack;
    Hook<void (const LearningSong&)> onAddToSetlist;

    const std::vector<LearningSong>& getCatalog() const   { return catalog; }
    const SongCatalogQuery& getQuery() const              { return query; }

    // The song at that row of the current page in the column, or null.
    const LearningSong* songAt (int column, int row) const;

    // The three actions of a song's row; nothing when the cell is empty.
    void openLessonSearch (int column, int row);
    void openTabSearch (int column, int row);
    void showSongActions (int column, int row);

    // What the song actions menu runs: 1 adds the song to a setlist, 2 opens
    // it on the web looper page.
    void runSongAction (int choice, const LearningSong& song);

    void paint (juce::Graphics&) override;
    void resized() override;

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
    juce::Component* refreshComponentForRow (int row, bool selected, juce::Component* existing) override;

    class Row;

private:
    friend class LearningPathsInspector;

    std::vector<LearningSong> catalog;
    SongCatalogQuery query { catalog };

    juce::Label titleLabel, subtitleLabel, statusLabel, countsLabel, pageLabel;
    juce::Label headings[numSongPaths];
    juce::TextButton backButton { "BACK" }, previousButton { "PREVIOUS" }, nextButton { "NEXT" };
    juce::TextEditor searchEditor;
    juce::ComboBox levelBox;
    juce::ListBox list { "Song Explorer", this };

    void applyFilters();
    void showPage();
    void openAddress (const juce::String& address);

    JUCE_DECLARE_WEAK_REFERENCEABLE (LearningPathsComponent)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LearningPathsComponent)
};

// One row of the list: the lesson, tab and song-actions buttons of each
// column that has a song in this row.
class LearningPathsComponent::Row : public juce::Component
{
public:
    explicit Row (LearningPathsComponent& owner);

    void setRow (int row);
    int getRow() const   { return rowNumber; }

    juce::TextButton& lessonButton (int column)    { return buttons[(size_t) column][0]; }
    juce::TextButton& tabButton (int column)       { return buttons[(size_t) column][1]; }
    juce::TextButton& actionsButton (int column)   { return buttons[(size_t) column][2]; }

    void resized() override;

private:
    LearningPathsComponent& owner;
    int rowNumber = -1;
    std::array<std::array<juce::TextButton, 3>, numSongPaths> buttons;

    JUCE_DECLARE_NON_COPYABLE (Row)
};
