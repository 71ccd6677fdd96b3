/*
 * Runs the journal page over a PracticeJournal it holds by reference: goals above, practice log
 * below, and a hosted timer panel beside them. The two lists report clicks through callbacks,
 * which open a menu or dialog or go straight to an edit method. Edit methods change the journal's
 * vectors in place and then call changedByHand(), which flags the journal as unsaved and rebuilds
 * both lists. Menus answer asynchronously, so goals are looked up again by id and log lines are
 * rechecked by id and start. resized() stores the panel and caption rectangles that paint() later
 * draws in.
 */
#include "journal/PracticeJournalComponent.h"
#include "journal/JournalDialogs.h"
#include "journal/JournalGoalList.h"
#include "journal/JournalLogList.h"
#include "journal/JournalTimerPanel.h"
#include "practice/PracticeLibrary.h"
#include "ui/ControlStyles.h"
#include "look/Palette.h"
#include "look/UiFonts.h"

namespace
{
    // Age in days used both for the wording of the "Clear lines older than" item and for deciding
    // whether it is enabled.
    constexpr int oldLineDays = 30;
    // Cap on the songs listed in one submenu; a song may still be reachable through a setlist's
    // submenu when "All songs" is cut off.
    constexpr int maxSongsPerMenu = 400;

    juce::Time daysBefore (juce::Time t, int days)
    {
        // Subtracts whole 24-hour spans, so the result keeps a time of day and is not aligned to
        // midnight.
        return t - juce::RelativeTime::days (days);
    }
}

// Members are initialised in the header's order, so journal and the null library pointer are
// already set when the lists are built from them.
PracticeJournalComponent::PracticeJournalComponent (PracticeJournal& j)
    : journal (j),
      goalList (std::make_unique<GoalList> (journal, library)),
      logList (std::make_unique<LogList> (journal, library)),
      dialogs (std::make_unique<JournalDialogs> (*this))
{
    title.setText ("Journal", juce::dontSendNotification);
    title.setFont (semiBoldFont (22.0f));
    title.setColour (juce::Label::textColourId, Palette::textPrimary);
    title.setBorderSize ({});

    for (auto* b : { &addGoalButton, &addPracticeButton })
        ControlStyles::headerButton (*b);

    addGoalButton.setTooltip ("Add a goal: a song's progress, a whole setlist, or anything else");
    addPracticeButton.setTooltip ("Add practice by hand: time away from Tonmarr, or anything the log missed");
    addGoalButton.onClick = [this] { showAddGoalMenu(); };
    // -1 stands for no existing line, so the dialog adds a new one instead of editing.
    addPracticeButton.onClick = [this] { promptManual (-1); };

    for (auto* v : { &goalViewport, &logViewport })
        v->setScrollBarsShown (true, false);

    // The false flag leaves ownership with the unique_ptrs; the viewport would otherwise delete
    // the list as well.
    goalViewport.setViewedComponent (goalList.get(), false);
    logViewport.setViewedComponent (logList.get(), false);

    // The lists hand user actions back to the page, so goal and log edits go through the same
    // methods the menus use. onRowsChanged needs a full refresh because a different set of rows
    // changes the list's height.
    goalList->onSetCompleted = [this] (const juce::String& id, bool done) { setGoalCompleted (id, done); };
    goalList->onGoalMenu = [this] (const juce::String& id) { showGoalMenu (id); };
    goalList->onRowsChanged = [this] { refresh(); };
    logList->onLogMenu = [this] (int line, const juce::String& key) { showLogMenu (line, key); };
    logList->onRowsChanged = [this] { refresh(); };

    addAndMakeVisible (title);
    addAndMakeVisible (addGoalButton);
    addAndMakeVisible (goalViewport);
    addAndMakeVisible (logViewport);
    addAndMakeVisible (addPracticeButton);

    refresh();
}

PracticeJournalComponent::~PracticeJournalComponent()
{
    // The lists are declared after the viewports and so are destroyed before them. Detaching here
    // makes the viewports let go while the lists still exist.
    goalViewport.setViewedComponent (nullptr, false);
    logViewport.setViewedComponent (nullptr, false);
}

void PracticeJournalComponent::setTimerPanel (JournalTimerPanel* panel)
{
    // The panel is not owned: the previous one is just removed as a child, and passing null leaves
    // the page without a timer panel.
    if (timerPanel != nullptr)
        removeChildComponent (timerPanel);

    timerPanel = panel;

    if (timerPanel != nullptr)
        addAndMakeVisible (timerPanel);

    // The page's own size has not changed, so JUCE would not call this by itself; the columns must
    // be divided again.
    resized();
}

void PracticeJournalComponent::setPracticeLibrary (PracticeLibrary* newLibrary)
{
    library = newLibrary;
    refresh();
}

void PracticeJournalComponent::refresh()
{
    // Rows are rebuilt before layoutLists(), which takes the list heights from them. The explicit
    // repaints cover the case where the size stays the same and setSize() would redraw nothing.
    goalList->rebuildRows();
    logList->rebuildRows();
    layoutLists();
    goalList->repaint();
    logList->repaint();
    // The 7-day total is painted by the page itself inside this caption, not by the log list.
    repaint (logCaption);
}

void PracticeJournalComponent::layoutLists()
{
    // Each list is as wide as its viewport allows and as tall as all its rows, which is what makes
    // it scroll vertically. The minimum of 1 keeps an empty list or a page not yet laid out from
    // getting a zero size.
    goalList->setSize (juce::jmax (1, goalViewport.getMaximumVisibleWidth()), juce::jmax (1, goalList->getTotalHeight()));
    logList->setSize (juce::jmax (1, logViewport.getMaximumVisibleWidth()), juce::jmax (1, logList->getTotalHeight()));
}

void PracticeJournalComponent::visibilityChanged()
{
    // Brings the page up to date on being shown, including the 7-day total, which shifts with the
    // clock even when the journal does not change.
    if (isVisible())
        refresh();
}

//==============================================================================
void PracticeJournalComponent::resized()
{
    auto inner = getLocalBounds().reduced (16);
    title.setBounds (inner.getX(), inner.getY(), juce::jmin (200, inner.getWidth()), juce::jmin (32, inner.getHeight()));
    // Skips the title's 32 pixels and a gap of 10; keep the 32 in step with the title height
    // above.
    auto content = inner.withTrimmedTop (32 + 10);

    // Without a timer panel the goals and log take the full width.
    auto left = content;

    if (timerPanel != nullptr)
    {
        // The left column gets 45 percent of the inner width, up to 360. An inner width of 600
        // gives 270, leaving 318 for the timer after the gap of 12; from 800 upwards the column
        // stays at 360 and the timer takes the rest.
        left = content.removeFromLeft (juce::jmin (360, inner.getWidth() * 9 / 20));
        content.removeFromLeft (12);
        timerPanel->setBounds (content);
    }

    // The log gets two fifths of the height but at least 140, and no more than there is. A height
    // of 500 gives 200, 300 gives 140 rather than 120, and 100 gives the log all of it and the
    // goals nothing.
    const int logHeight = juce::jmin (left.getHeight(), juce::jmax (140, left.getHeight() * 2 / 5));
    logPanel = left.removeFromBottom (logHeight);
    left.removeFromBottom (12);
    goalsPanel = left;

    // Insets a panel, cuts the caption strip off its top and gives the rest to the viewport. The
    // caption is written to a member because paint() and the button placement need it.
    const auto placePanel = [] (juce::Rectangle<int> panel, juce::Rectangle<int>& caption, juce::Viewport& viewport)
    {
        auto r = panel.reduced (12, 10);
        caption = r.removeFromTop (juce::jmin (22, r.getHeight()));
        r.removeFromTop (6);
        viewport.setBounds (r);
    };

    placePanel (goalsPanel, goalsCaption, goalViewport);
    placePanel (logPanel, logCaption, logViewport);

    // The button widths, 100 here and 70 below, are repeated in paint() to keep caption text clear
    // of the buttons; change them together.
    addGoalButton.setBounds (goalsCaption.withLeft (goalsCaption.getRight() - 100));
    addPracticeButton.setBounds (logCaption.withLeft (logCaption.getRight() - 70));

    layoutLists();
}

void PracticeJournalComponent::paint (juce::Graphics& g)
{
    ControlStyles::paintPanel (g, getLocalBounds());

    g.setColour (Palette::panel);
    g.fillRoundedRectangle (goalsPanel.toFloat(), 8.0f);
    g.fillRoundedRectangle (logPanel.toFloat(), 8.0f);

    const auto captionFont = headingFont (10.5f, juce::Font::bold);
    g.setColour (Palette::textSecondary);
    g.setFont (captionFont);
    g.drawText ("GOALS", goalsCaption.withTrimmedRight (100), juce::Justification::centredLeft, true);

    // Leaves out the 70 pixel add button and a gap of 10.
    const auto logArea = logCaption.withTrimmedRight (70 + 10);
    g.drawText ("RECENT PRACTICE", logArea, juce::Justification::centredLeft, true);

    // Width left for the total once the heading and a gap of 12 are taken off. Heading and total
    // share logArea, one aligned left and one right, so this is what stops them from overlapping.
    const int room = logArea.getWidth() - captionFont.getStringWidth ("RECENT PRACTICE") - 12;
    const auto total = getWeekTotalText (room);

    if (total.isNotEmpty())
    {
        // Must be the same font getWeekTotalText() measures with, or a text judged to fit could be
        // cut off.
        g.setFont (uiFont (12.5f));
        g.drawText (total, logArea, juce::Justification::centredRight, false);
    }
}

juce::String PracticeJournalComponent::getWeekTotalText (int width) const
{
    // With tracking off the notice replaces the total, even if there was practice in the last 7
    // days.
    if (! journal.trackingEnabled)
        return uiFont (12.5f).getStringWidth ("Tracking off") <= width ? "Tracking off" : juce::String();

    const auto seconds = journal.secondsSince (daysBefore (juce::Time::getCurrentTime(), 7));

    if (! (seconds > 0.0))
        return {};

    const auto font = uiFont (12.5f);
    const auto duration = formatPracticeTime (seconds);

    // Tries the longer wording first and falls back to the short one, so a narrow page shows "7
    // days" after a dot instead of a clipped sentence. If neither fits, the result is empty and
    // paint() draws nothing.
    for (const auto& text : { duration + " in the last 7 days", duration + juce::String::fromUTF8 (" \xc2\xb7 7 days") })
        if (font.getStringWidth (text) <= width)
            return text;

    return {};
}

//==============================================================================
void PracticeJournalComponent::changedByHand()
{
    // Common end of the page's edits. The journal must already be changed when this runs, because
    // refresh() rebuilds the rows from it.
    journal.editsDirty = true;
    refresh();
}

juce::String PracticeJournalComponent::addGoal (JournalGoal::Kind kind, const juce::String& goalTitle, int stars,
                                                const juce::String& songId, const juce::String& setlist, const juce::String& notes)
{
    // Trimmed before the checks, so a setlist name made of blanks is refused like an empty one.
    const auto setlistName = setlist.trim();

    if ((int) journal.goals.size() >= PracticeJournal::maxGoals
        || (kind == JournalGoal::Kind::song && songId.isEmpty())
        || (kind == JournalGoal::Kind::setlist && setlistName.isEmpty()))
        return {};

    // Clamped before the title is made, so the title and the stored goal agree: a setlist "Gig"
    // with 9 stars becomes "Gig at 5 stars".
    stars = juce::jlimit (1, 5, stars);
    auto text = goalTitle.trim();

    if (text.isEmpty())
    {
        // Song and setlist goals can derive a title from their target; a text goal has nothing to
        // derive it from and is refused.
        if (kind == JournalGoal::Kind::text)
            return {};

        if (kind == JournalGoal::Kind::song)
        {
            // A missing library or unknown song id does not refuse the goal; its title then reads
            // "Learn song".
            const auto* song = library != nullptr ? library->findSong (songId) : nullptr;
            text = "Learn " + (song != nullptr ? song->title : juce::String ("song"));
        }
        else
        {
            text = setlistName + " at " + juce::String (stars) + (stars == 1 ? " star" : " stars");
        }
    }

    JournalGoal goal;
    goal.id = juce::Uuid().toString();
    goal.kind = kind;
    // Title and notes are cut to a fixed length without telling the caller.
    goal.title = text.substring (0, 200);
    goal.songId = songId;
    goal.setlist = setlistName;
    goal.stars = stars;
    goal.notes = notes.trim().substring (0, 2000);
    goal.created = juce::Time::getCurrentTime();
    journal.goals.push_back (goal);

    changedByHand();
    return goal.id;
}

void PracticeJournalComponent::setGoalCompleted (const juce::String& goalId, bool done)
{
    auto* goal = journal.findGoal (goalId);

    // A completion time of 0 ms means not done. Returning when the state already matches keeps the
    // original completion time from being overwritten and avoids marking the journal unsaved for
    // nothing.
    if (goal == nullptr || (goal->completed.toMilliseconds() != 0) == done)
        return;

    goal->completed = done ? juce::Time::getCurrentTime() : juce::Time();
    changedByHand();
}

void PracticeJournalComponent::deleteGoal (const juce::String& goalId)
{
    const auto before = journal.goals.size();
    journal.goals.erase (std::remove_if (journal.goals.begin(), journal.goals.end(),
                                         [&goalId] (const JournalGoal& g) { return g.id == goalId; }),
                         journal.goals.end());

    // The size tells whether something was removed; an unknown id leaves the journal unflagged.
    if (journal.goals.size() != before)
        changedByHand();
}

int PracticeJournalComponent::addManualLine (JournalSession::Kind kind, const juce::String& id, const juce::String& label,
                                             juce::Time day, int minutes)
{
    // Limits the entry to between 0 and 1440 minutes, one full day, and converts it to seconds: 90
    // minutes become 5400.
    const auto seconds = (double) juce::jlimit (0, 1440, minutes) * 60.0;
    const auto now = juce::Time::getCurrentTime();
    // Without a day the line is placed so that it ends now: 45 minutes entered at 18:00 start at
    // 17:15.
    const auto start = day.toMilliseconds() == 0 ? now - juce::RelativeTime::seconds (seconds) : day;

    const int index = journal.addManualSession (kind, id, label, start, seconds);

    if (index < 0)
        return -1;

    // Has to come before changedByHand(), whose refresh rebuilds the rows; the group holding the
    // new line is then already open.
    logList->getGroups().reveal (start, now);
    changedByHand();

    if (onJournalChanged != nullptr)
        onJournalChanged();

    return index;
}

bool PracticeJournalComponent::editManualLine (int index, JournalSession::Kind kind, const juce::String& id,
                                               const juce::String& label, juce::Time day, int minutes)
{
    // Lines not entered by hand are refused here, whichever caller asks.
    if (! juce::isPositiveAndBelow (index, (int) journal.sessions.size()) || ! journal.sessions[(size_t) index].manual)
        return false;

    // A copy, not a reference, because the erase below destroys the element and it may have to be
    // put back.
    const auto old = journal.sessions[(size_t) index];
    journal.sessions.erase (journal.sessions.begin() + index);

    // Success also refreshes the page and fires onJournalChanged, through addManualLine(); the
    // restoring path below does neither.
    if (addManualLine (kind, id, label, day, minutes) >= 0)
        return true;

    // Puts the old line back at its former position, so indexes held elsewhere keep their meaning
    // after a refused edit.
    journal.sessions.insert (journal.sessions.begin() + index, old);
    return false;
}

void PracticeJournalComponent::deleteLine (int index, const juce::String& id, juce::Time start)
{
    if (! juce::isPositiveAndBelow (index, (int) journal.sessions.size()))
        return;

    const auto& line = journal.sessions[(size_t) index];

    // An index alone is not enough: if a line was inserted or removed since the menu opened, the
    // same index may now name a different session. A mismatch deletes nothing.
    if (line.id != id || line.start != start)
        return;

    journal.sessions.erase (journal.sessions.begin() + index);
    changedByHand();
}

void PracticeJournalComponent::clearGroup (const juce::String& key)
{
    const auto before = journal.sessions.size();
    // Tests the start and not the end, so a session begun at 23:50 on 31 March goes with "2025-03"
    // even if it ran into April.
    journal.sessions.erase (std::remove_if (journal.sessions.begin(), journal.sessions.end(),
                                            [&key] (const JournalSession& s) { return JournalLogGroups::contains (key, s.start); }),
                            journal.sessions.end());

    if (journal.sessions.size() == before)
        return;

    changedByHand();

    if (onJournalChanged != nullptr)
        onJournalChanged();
}

void PracticeJournalComponent::toggleTracking()
{
    journal.trackingEnabled = ! journal.trackingEnabled;
    // The refresh repaints the log caption, where the "Tracking off" notice appears or goes away.
    changedByHand();
}

//==============================================================================
void PracticeJournalComponent::showGoalEditor (JournalGoal::Kind kind, const juce::String& songId,
                                               const juce::String& setlist, const juce::String& goalId)
{
    dialogs->showGoalEditor (kind, songId, setlist, goalId);
}

void PracticeJournalComponent::promptManual (int lineIndex)
{
    dialogs->promptManual (lineIndex);
}

void PracticeJournalComponent::confirmClearGroup (const juce::String& key)
{
    dialogs->confirmClearGroup (key);
}

void PracticeJournalComponent::confirmClearLog (bool oldLinesOnly)
{
    dialogs->confirmClearLog (oldLinesOnly);
}

//==============================================================================
juce::PopupMenu PracticeJournalComponent::buildGoalMenu (const juce::String& goalId) const
{
    juce::PopupMenu menu;
    const auto* goal = journal.findGoal (goalId);

    if (goal == nullptr)
        return menu;

    // The item ids are the contract with goalMenuChosen(); change both together.
    menu.addItem (1, goal->completed.toMilliseconds() != 0 ? "Mark as not done" : "Mark as done");
    menu.addItem (2, "Edit goal and notes...");
    menu.addSeparator();
    menu.addItem (3, "Delete goal");
    return menu;
}

void PracticeJournalComponent::goalMenuChosen (int itemId, const juce::String& goalId, bool wasCompleted)
{
    if (journal.findGoal (goalId) == nullptr)
        return;

    // Uses the state from when the menu opened, so the choice does what its label said. If the
    // goal was completed in the meantime, "Mark as done" changes nothing instead of undoing it.
    if (itemId == 1)
        setGoalCompleted (goalId, ! wasCompleted);
    else if (itemId == 2)
        showGoalEditor (JournalGoal::Kind::text, {}, {}, goalId);
    else if (itemId == 3)
        deleteGoal (goalId);
}

void PracticeJournalComponent::showGoalMenu (const juce::String& goalId)
{
    const auto* goal = journal.findGoal (goalId);

    if (goal == nullptr)
        return;

    const bool wasCompleted = goal->completed.toMilliseconds() != 0;
    // The menu answers later, when the page may be gone; the SafePointer then reads as null. The
    // id is captured by value because the caller's string may not live that long. Result 0 means
    // the menu was dismissed.
    juce::Component::SafePointer<PracticeJournalComponent> safe (this);

    buildGoalMenu (goalId).showMenuAsync (juce::PopupMenu::Options().withMousePosition(),
                                          [safe, goalId, wasCompleted] (int result)
    {
        if (safe != nullptr && result != 0)
            safe->goalMenuChosen (result, goalId, wasCompleted);
    });
}

juce::PopupMenu PracticeJournalComponent::buildLogMenu (int lineIndex, const juce::String& groupKey) const
{
    juce::PopupMenu menu;
    // An index outside the log, such as -1, gives a menu without the items for a single line.
    const bool haveLine = juce::isPositiveAndBelow (lineIndex, (int) journal.sessions.size());

    if (haveLine)
    {
        // The ids are matched by logMenuChosen() and do not follow the display order.
        if (journal.sessions[(size_t) lineIndex].manual)
            menu.addItem (6, "Edit...");

        menu.addItem (1, "Delete this line");
        menu.addSeparator();
    }

    menu.addItem (7, "Add practice...");
    menu.addSeparator();

    if (groupKey.isNotEmpty())
    {
        menu.addItem (5, "Clear " + JournalLogGroups::displayName (groupKey) + "...");
        menu.addSeparator();
    }

    const auto oldBefore = daysBefore (juce::Time::getCurrentTime(), oldLineDays);
    bool haveOld = false, haveLines = false;

    for (const auto& line : journal.sessions)
    {
        // Sessions too short to be shown do not count, so a log that looks empty does not offer to
        // be cleared.
        if (line.seconds < PracticeJournal::minShownSeconds)
            continue;

        haveLines = true;
        // Judged by when the line ended: one that ended 31 days ago enables the item, one that
        // ended 29 days ago does not.
        haveOld = haveOld || line.end < oldBefore;
    }

    menu.addItem (2, "Clear lines older than " + juce::String (oldLineDays) + " days...", haveOld);
    menu.addItem (3, "Clear the whole log...", haveLines);
    menu.addSeparator();
    menu.addItem (4, "Track practice time", true, journal.trackingEnabled);
    return menu;
}

void PracticeJournalComponent::logMenuChosen (int itemId, int lineIndex, const juce::String& lineId,
                                              juce::Time lineStart, const juce::String& groupKey)
{
    // Compares with what showLogMenu() noted on opening, so Edit cannot open on a line that has
    // moved into this position. Deleting needs no check here, since deleteLine() makes the same
    // one.
    const auto lineUnchanged = [&]
    {
        return juce::isPositiveAndBelow (lineIndex, (int) journal.sessions.size())
               && journal.sessions[(size_t) lineIndex].id == lineId
               && journal.sessions[(size_t) lineIndex].start == lineStart;
    };

    switch (itemId)
    {
        case 6: if (lineUnchanged()) promptManual (lineIndex); break;
        case 1: deleteLine (lineIndex, lineId, lineStart); break;
        case 7: promptManual (-1); break;
        case 5: if (groupKey.isNotEmpty()) confirmClearGroup (groupKey); break;
        case 2: confirmClearLog (true); break;
        case 3: confirmClearLog (false); break;
        case 4: toggleTracking(); break;
        default: break;
    }
}

void PracticeJournalComponent::showLogMenu (int lineIndex, const juce::String& groupKey)
{
    // Stay empty when the menu was opened away from a line; the log-wide items work without them.
    juce::String lineId;
    juce::Time lineStart;

    if (juce::isPositiveAndBelow (lineIndex, (int) journal.sessions.size()))
    {
        lineId = journal.sessions[(size_t) lineIndex].id;
        lineStart = journal.sessions[(size_t) lineIndex].start;
    }

    juce::Component::SafePointer<PracticeJournalComponent> safe (this);

    buildLogMenu (lineIndex, groupKey).showMenuAsync (juce::PopupMenu::Options().withMousePosition(),
                                                      [safe, lineIndex, lineId, lineStart, groupKey] (int result)
    {
        if (safe != nullptr && result != 0)
            safe->logMenuChosen (result, lineIndex, lineId, lineStart, groupKey);
    });
}

//==============================================================================
juce::StringArray PracticeJournalComponent::getSetlistNames() const
{
    juce::StringArray names;

    if (library != nullptr)
        for (const auto& song : library->songs)
            for (const auto& name : song.setlists)
                names.addIfNotAlreadyThere (name);

    // Natural order puts "Set 2" before "Set 10". The order also matters for function: the
    // add-goal menu numbers setlists by position, and its answer calls this again to turn the
    // number back into a name.
    std::sort (names.begin(), names.end(),
               [] (const juce::String& a, const juce::String& b) { return a.compareNatural (b) < 0; });
    return names;
}

juce::PopupMenu PracticeJournalComponent::buildAddGoalMenu() const
{
    const auto setlists = getSetlistNames();
    const int numSongs = library != nullptr ? (int) library->songs.size() : 0;

    // Builds the song list for one setlist, or for the whole library when given null.
    const auto songMenu = [this, numSongs] (const juce::String* setlist)
    {
        juce::PopupMenu menu;
        int listed = 0;

        // The cap counts songs listed, not songs looked at, so a setlist's songs are found even
        // far down a large library.
        for (int j = 0; j < numSongs && listed < maxSongsPerMenu; ++j)
        {
            const auto& song = library->songs[(size_t) j];

            if (setlist == nullptr || song.setlists.contains (*setlist))
            {
                // The id comes from the library position, not the menu position, so a song in
                // several submenus has the same id in each: song 12 is 1012 everywhere.
                menu.addItem (1000 + j, getSongLabel (song));
                ++listed;
            }
        }

        return menu;
    };

    juce::PopupMenu songs;

    for (const auto& name : setlists)
        songs.addSubMenu (name, songMenu (&name));

    if (numSongs > 0)
    {
        if (! setlists.isEmpty())
            songs.addSeparator();

        songs.addSubMenu ("All songs", songMenu (nullptr));
    }

    juce::PopupMenu whole;

    for (int i = 0; i < setlists.size(); ++i)
        whole.addItem (100 + i, setlists[i]);

    juce::PopupMenu menu;
    menu.addSectionHeader ("ADD A GOAL");
    menu.addSubMenu ("Song progress (stars)", songs, numSongs > 0);
    menu.addSubMenu ("Whole setlist", whole, ! setlists.isEmpty());
    menu.addItem (1, "Something else...");
    return menu;
}

void PracticeJournalComponent::addGoalMenuChosen (int itemId)
{
    // Rebuilt instead of remembered from the menu, so positions refer to the library as it is now;
    // the bounds checks below cover one that has shrunk since.
    const auto setlists = getSetlistNames();

    if (itemId == 1)
        showGoalEditor (JournalGoal::Kind::text, {}, {}, {});
    else if (itemId >= 1000 && library != nullptr && itemId - 1000 < (int) library->songs.size())
        showGoalEditor (JournalGoal::Kind::song, library->songs[(size_t) (itemId - 1000)].id, {}, {});
    else if (itemId >= 100 && itemId - 100 < setlists.size())
        showGoalEditor (JournalGoal::Kind::setlist, {}, setlists[itemId - 100], {});
}

void PracticeJournalComponent::showAddGoalMenu()
{
    // Guards against the page being deleted while the menu is open, as in the other two menus.
    juce::Component::SafePointer<PracticeJournalComponent> safe (this);

    buildAddGoalMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&addGoalButton),
                                      [safe] (int result)
    {
        if (safe != nullptr && result != 0)
            safe->addGoalMenuChosen (result);
    });
}
