/*
 * Shows a song catalog as a paged list in which each row holds up to three songs side by side, one
 * per learning path, with buttons for lesson search, tab search and further actions. The search
 * text and level go to the query, which picks the songs; showPage then makes the list ask for its
 * rows again. Painting, button visibility and clicks all turn a column and row into a song through
 * songAt, so they agree on what a cell holds. Filters must be applied before a page is shown,
 * since the page count and rows come from the query's current result.
 */
#include "journal/LearningPathsComponent.h"
#include "journal/SongCatalog.h"
#include "platform/Launcher.h"
#include "practice/BrowserWindow.h"
#include "practice/SearchLinks.h"
#include "practice/WebLoop.h"
#include "ui/ControlStyles.h"
#include "ui/LogoAndBadges.h"
#include "look/Palette.h"
#include "ui/StrumhallLookAndFeel.h"
#include "look/UiFonts.h"

namespace
{
    constexpr int margin = 16;
    // Two of these gaps separate the three columns, which is why columnWidth subtracts it twice.
    // The headings, the painted cards and the row buttons all use the same two helpers, so a
    // change here moves them together.
    constexpr int columnGap = 8;
    // The painted card is 6 less than this, at y 3 to 63. The title line (8 to 28) and the artist
    // line with its buttons (33 to 57) use fixed offsets that must stay inside it.
    constexpr int rowHeight = 66;
    // Indexed by the same path number as the columns and the rank array, so the order here must
    // follow SongPath.
    const char* const headingTexts[numSongPaths] { "RIFFS", "RHYTHM", "LEAD" };
    const char* const browserFailedText = "The browser could not be opened.";

    // The width of each of the three columns in a row of that width.
    int columnWidth (int width)   { return (width - 2 * columnGap) / 3; }
    // A width of 616 gives columns 200 wide starting at 0, 208 and 416. Division rounds down, so
    // up to two pixels can stay free at the right.
    int columnLeft (int width, int column)   { return (columnWidth (width) + columnGap) * column; }
}

//==============================================================================
LearningPathsComponent::LearningPathsComponent()
    : LearningPathsComponent (SongCatalog::readSongCatalog())
{
}

// Takes the songs from the caller, while the default constructor reads the catalog and delegates
// here. The final applyFilters fills the list and the page controls, so it has to come after the
// search field and level box are set up.
LearningPathsComponent::LearningPathsComponent (std::vector<LearningSong> songs)
    : catalog (std::move (songs))
{
    titleLabel.setText ("Song Explorer", juce::dontSendNotification);
    ControlStyles::label (titleLabel, semiBoldFont (22.0f), Palette::textPrimary, juce::Justification::centredLeft);

    // Counts the whole catalog, not the filtered result; countsLabel reports on the filter. The
    // bullet is outside ASCII and therefore goes through fromUTF8.
    subtitleLabel.setText (juce::String ((int) catalog.size())
                               + juce::String::fromUTF8 (" songs \xe2\x80\xa2 Riffs, rhythm, and lead \xe2\x80\xa2 Easiest first"),
                           juce::dontSendNotification);
    ControlStyles::label (subtitleLabel, uiFont (12.0f), Palette::textSecondary, juce::Justification::centredLeft);
    ControlStyles::label (statusLabel, uiFont (12.0f), Palette::accent, juce::Justification::centredRight);

    for (int p = 0; p < numSongPaths; ++p)
    {
        headings[p].setText (headingTexts[p], juce::dontSendNotification);
        ControlStyles::label (headings[p], headingFont (12.0f, juce::Font::bold), Palette::accent, juce::Justification::centredLeft);
    }

    ControlStyles::label (countsLabel, uiFont (12.0f), Palette::textSecondary, juce::Justification::centredLeft);
    ControlStyles::label (pageLabel, uiFont (12.0f), Palette::textSecondary, juce::Justification::centred);

    ControlStyles::textField (searchEditor, "Search the song catalog", semiBoldFont (14.0f), 12);
    searchEditor.setTitle ("Search the song catalog");
    searchEditor.onTextChange = [this]
    {
        // Goes back to the first page before filtering, because the page the user was on may not
        // exist in the new result.
        query.setCurrentPage (0);
        applyFilters();
    };

    levelBox.getProperties().set (StyleProperty::nameDropdown, true);
    levelBox.addItem ("All Levels", SongCatalogQuery::allLevelsId);

    // Level ids follow directly after the "all" id, so the band at index 2 gets allLevelsId + 3.
    // The query receives the bare id and relies on this numbering.
    for (int i = 0; i < 6; ++i)
        levelBox.addItem (SongCatalog::bandNames[i], SongCatalogQuery::allLevelsId + 1 + i);

    levelBox.setSelectedId (SongCatalogQuery::allLevelsId, juce::dontSendNotification);
    levelBox.setTitle ("Level");
    levelBox.onChange = [this]
    {
        query.setCurrentPage (0);
        applyFilters();
    };

    backButton.onClick = [this]
    {
        if (onBack != nullptr)
            onBack();
    };
    previousButton.onClick = [this]
    {
        // No range check here: showPage disables this button on page 0 and the next button on the
        // last page.
        query.setCurrentPage (query.getCurrentPage() - 1);
        showPage();
    };
    nextButton.onClick = [this]
    {
        query.setCurrentPage (query.getCurrentPage() + 1);
        showPage();
    };

    list.setRowHeight (rowHeight);
    list.setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    list.setColour (juce::ListBox::outlineColourId, juce::Colours::transparentBlack);
    list.setOutlineThickness (0);

    for (auto* c : std::initializer_list<juce::Component*> { &titleLabel, &subtitleLabel, &statusLabel, &backButton,
                                                             &searchEditor, &levelBox, &list, &countsLabel,
                                                             &previousButton, &pageLabel, &nextButton })
        addAndMakeVisible (c);

    for (auto& heading : headings)
        addAndMakeVisible (heading);

    applyFilters();
}

LearningPathsComponent::~LearningPathsComponent()
{
    // The list calls this object as its model, so it is detached while the object is still whole,
    // before the members are destroyed.
    list.setModel (nullptr);
}

//==============================================================================
void LearningPathsComponent::setStatusText (const juce::String& text)
{
    statusLabel.setText (text, juce::dontSendNotification);
}

juce::String LearningPathsComponent::getStatusText() const
{
    return statusLabel.getText();
}

// Returns null for a column out of range or a cell without a song, which happens when the columns
// of a page differ in length. The pointer refers into the catalog and is not owned by the caller.
const LearningSong* LearningPathsComponent::songAt (int column, int row) const
{
    if (column < 0 || column >= numSongPaths)
        return nullptr;

    // The column is checked before this cast; the row is left to the query, which answers with a
    // negative index when there is no song.
    const auto index = query.songAt ((SongPath) column, row);
    return index >= 0 ? &catalog[(size_t) index] : nullptr;
}

// Runs the query with the current text and level, then refreshes the page. It leaves the page
// number alone, so callers that change a filter reset it first.
void LearningPathsComponent::applyFilters()
{
    query.applyFilters (searchEditor.getText(), levelBox.getSelectedId());
    countsLabel.setText (query.countsText(), juce::dontSendNotification);
    showPage();
}

void LearningPathsComponent::showPage()
{
    // A selection belongs to a row number, not a song, so it is dropped before other songs move
    // into the rows.
    list.deselectAllRows();
    list.updateContent();
    // Two pages can have the same number of rows; the repaint makes sure the new songs are drawn
    // even then.
    list.repaint();
    // Pages count from 0 inside and from 1 on screen. With four pages, page 3 reads "Page 4 of 4",
    // and the next button is off because 3 + 1 is not below 4.
    pageLabel.setText ("Page " + juce::String (query.getCurrentPage() + 1) + " of " + juce::String (query.pageCount()),
                       juce::dontSendNotification);
    previousButton.setEnabled (query.getCurrentPage() > 0);
    nextButton.setEnabled (query.getCurrentPage() + 1 < query.pageCount());
}

//==============================================================================
void LearningPathsComponent::openLessonSearch (int column, int row)
{
    // An empty cell does nothing. A song without its own query falls back to title, artist and
    // fixed words, so "Song" by "Band" searches for "Song Band guitar live tab".
    if (const auto* song = songAt (column, row))
        openAddress (videoSearchAddress (song->youtubePerformanceQuery.isNotEmpty()
                                             ? song->youtubePerformanceQuery
                                             : song->title + " " + song->artist + " guitar live tab"));
}

void LearningPathsComponent::openTabSearch (int column, int row)
{
    if (const auto* song = songAt (column, row))
        openAddress (webSearchAddress (song->tabQuery.isNotEmpty() ? song->tabQuery
                                                                   : song->title + " " + song->artist + " guitar tabs"));
}

void LearningPathsComponent::showSongActions (int column, int row)
{
    const auto* song = songAt (column, row);

    if (song == nullptr)
        return;

    // The list has a component only for rows on screen, so the menu is attached to this whole
    // component when the row or its type is not found.
    juce::Component* target = this;

    if (auto* r = dynamic_cast<Row*> (list.getComponentForRowNumber (row)))
        target = &r->actionsButton (column);

    juce::PopupMenu menu;
    menu.addItem (1, "Add to a setlist");
    menu.addItem (2, "Open in Web Looper");

    // The menu returns at once and answers later. By then this component may be gone, hence the
    // weak reference, and the song is copied so the action does not depend on a pointer into the
    // catalog.
    juce::WeakReference<LearningPathsComponent> weakThis (this);
    const auto copy = *song;
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (target), [weakThis, copy] (int result)
    {
        // The result is 0 when the menu is dismissed without a choice.
        if (weakThis != nullptr && result > 0)
            weakThis->runSongAction (result, copy);
    });
}

// The choices are the item ids given to the menu in showSongActions; other values do nothing.
void LearningPathsComponent::runSongAction (int choice, const LearningSong& song)
{
    if (choice == 1)
    {
        if (onAddToSetlist != nullptr)
            onAddToSetlist (song);
    }
    else if (choice == 2)
    {
        // The empty URL only carries the three parameters; webLooperPageUrl makes the page address
        // from it.
        openAddress (webLooperPageUrl (juce::URL().withParameter ("title", song.title)
                                                  .withParameter ("artist", song.artist)
                                                  .withParameter ("catalogId", song.id)));
    }
}

void LearningPathsComponent::openAddress (const juce::String& address)
{
    // An address that fails this check is never handed to the launcher, and the user sees the same
    // message as for a browser that did not open.
    if (! isWebPageAddress (address))
    {
        setStatusText (browserFailedText);
        return;
    }

    juce::WeakReference<LearningPathsComponent> weakThis (this);
    // The outcome arrives through a callback, possibly after this component is deleted. An empty
    // failure text means success and leaves the status unchanged.
    Launcher::openLinkWhenSettled (address,
                                   [weakThis] (const juce::String& failure)
                                   {
                                       if (weakThis != nullptr && failure.isNotEmpty())
                                           weakThis->setStatusText (browserFailedText);
                                   });
}

//==============================================================================
void LearningPathsComponent::paint (juce::Graphics& g)
{
    ControlStyles::paintPanel (g, getLocalBounds());
}

void LearningPathsComponent::resized()
{
    auto area = getLocalBounds().reduced (margin);
    const auto w = area.getWidth();

    auto top = area.removeFromTop (34);
    backButton.setBounds (top.removeFromRight (juce::jmin (96, top.getWidth())));
    top.removeFromRight (8);
    statusLabel.setBounds (top.removeFromRight (top.getWidth() / 2));
    titleLabel.setBounds (top);

    subtitleLabel.setBounds (area.removeFromTop (juce::jmin (28, area.getHeight())));
    area.removeFromTop (12);
    searchEditor.setBounds (area.removeFromTop (juce::jmin (30, area.getHeight())));
    area.removeFromTop (10);
    levelBox.setBounds (area.removeFromTop (juce::jmin (30, area.getHeight())));
    area.removeFromTop (10);

    // The footer is taken before the headings and the list, so in a low window the list gives up
    // its height first.
    auto bottom = area.removeFromBottom (juce::jmin (30, area.getHeight()));
    area.removeFromBottom (6);

    auto headingRow = area.removeFromTop (juce::jmin (24, area.getHeight()));
    list.setBounds (area);

    for (int p = 0; p < numSongPaths; ++p)
        headings[p].setBounds (headingRow.getX() + columnLeft (headingRow.getWidth(), p), headingRow.getY(),
                               columnWidth (headingRow.getWidth()), headingRow.getHeight());

    // Leaves 280 for the pager: at a width of 800 the inner width is 768 and the counts take 488,
    // so the buttons get 94 each and the page label 92. Below a width of 472 the counts stay at
    // 160 and the pager shrinks, starting with the next button.
    countsLabel.setBounds (bottom.removeFromLeft (juce::jmin (w, juce::jmax (160, getWidth() - 312))));
    previousButton.setBounds (bottom.removeFromLeft (juce::jmin (94, bottom.getWidth())));
    pageLabel.setBounds (bottom.removeFromLeft (juce::jmin (92, bottom.getWidth())));
    nextButton.setBounds (bottom);
}

//==============================================================================
int LearningPathsComponent::getNumRows()
{
    return query.rowsOnPage();
}

// Draws only the cards and texts; the buttons belong to the Row component of the same row. The
// selected state is ignored, so a selected row looks like the others.
void LearningPathsComponent::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool)
{
    const auto c = columnWidth (width);

    for (int p = 0; p < numSongPaths; ++p)
    {
        const auto* song = songAt (p, row);

        if (song == nullptr)
            continue;

        const auto x = (float) columnLeft (width, p);
        g.setColour (Palette::panel.brighter (0.06f));
        g.fillRoundedRectangle (x, 3.0f, (float) c, (float) height - 6.0f, 6.0f);

        // A song has a separate rank for each path, so the badge depends on the column it is shown
        // in.
        drawRankBadge (g, { x + 4.0f, 8.0f, 28.0f, 20.0f }, song->rank[(size_t) p]);

        g.setFont (semiBoldFont (14.0f));
        g.setColour (Palette::textPrimary);
        g.drawText (song->title, juce::Rectangle<float> (x + 44.0f, 8.0f, (float) (c - 54), 20.0f),
                    juce::Justification::centredLeft, true);

        // A copy, so appending the tuning does not alter the catalog.
        auto byLine = song->artist;

        if (song->tuning.isNotEmpty())
            byLine << juce::String::fromUTF8 ("  \xe2\x80\xa2  ") << song->tuning;

        g.setFont (uiFont (11.0f));
        g.setColour (Palette::textSecondary);
        // The text ends 4 pixels before the three buttons, which at full size start at column
        // width minus 100. In columns of 148 or less nothing is left for it.
        g.drawText (byLine, juce::Rectangle<float> (x + 44.0f, 33.0f, (float) juce::jmax (0, c - 148), 24.0f),
                    juce::Justification::centredLeft, true);
    }
}

// The list hands over its old component for reuse and owns the one returned. A component of
// another type has to be deleted here before it is replaced; deleting null does nothing.
juce::Component* LearningPathsComponent::refreshComponentForRow (int row, bool, juce::Component* existing)
{
    auto* rowComponent = dynamic_cast<Row*> (existing);

    if (rowComponent == nullptr)
    {
        delete existing;
        rowComponent = new Row (*this);
    }

    rowComponent->setRow (row);
    return rowComponent;
}

//==============================================================================
LearningPathsComponent::Row::Row (LearningPathsComponent& o)
    : owner (o)
{
    // The row itself lets clicks through to the list below, while its buttons still receive them.
    setInterceptsMouseClicks (false, true);

    const auto setUp = [this] (juce::TextButton& b, const char* componentID, const char* title, const char* tooltip,
                               std::function<void()> action)
    {
        b.setComponentID (componentID);
        b.setTitle (title);
        b.setTooltip (tooltip);
        b.onClick = std::move (action);
        // Added hidden; setRow shows the buttons once it is known that the cell has a song.
        addChildComponent (b);
    };

    for (int p = 0; p < numSongPaths; ++p)
    {
        // The actions read rowNumber at the moment of the click, so they stay right when the list
        // reuses this component for another row.
        setUp (lessonButton (p), "linkLesson", "Find a lesson on YouTube", "Find a lesson: search YouTube for this song",
               [this, p] { owner.openLessonSearch (p, rowNumber); });
        setUp (tabButton (p), "linkTab", "Find a tab", "Find a tab: search Google for this song's tabs",
               [this, p] { owner.openTabSearch (p, rowNumber); });
        setUp (actionsButton (p), "controlIncrease", "Song actions", "Song actions: add to a setlist or open in Web Looper",
               [this, p] { owner.showSongActions (p, rowNumber); });
        lessonButton (p).getProperties().set (StyleProperty::hasLink, false);
        tabButton (p).getProperties().set (StyleProperty::hasLink, false);
        actionsButton (p).setButtonText ("+");
    }
}

// Must run again even for an unchanged row number, since after a page or filter change the same
// cell may have gained or lost its song.
void LearningPathsComponent::Row::setRow (int row)
{
    rowNumber = row;

    for (int p = 0; p < numSongPaths; ++p)
    {
        const bool has = owner.songAt (p, row) != nullptr;

        for (auto& b : buttons[(size_t) p])
            b.setVisible (has);
    }

    resized();
}

void LearningPathsComponent::Row::resized()
{
    const auto c = columnWidth (getWidth());
    constexpr int size = 26, gap = 6;

    for (int p = 0; p < numSongPaths; ++p)
    {
        const auto x0 = columnLeft (getWidth(), p);
        const auto firstLeft = x0 + 44;
        // At a column width of 200 the buttons get their full 26. At 120 the space from 44 to 110
        // less two gaps is 54, so each gets 18, and the lower limit of 0 prevents negative widths.
        const auto right = x0 + c - 10;
        // Narrow columns share what they have between the three.
        const auto width = juce::jlimit (0, size, (right - firstLeft - 2 * gap) / 3);

        // Placed from the right edge inwards, so the visible order from left to right is lesson,
        // tab, actions.
        auto x = right - width;
        actionsButton (p).setBounds (x, 33, width, 24);
        x -= gap + width;
        tabButton (p).setBounds (x, 33, width, 24);
        x -= gap + width;
        lessonButton (p).setBounds (x, 33, width, 24);
    }
}
