/*
 * Turns the journal's goals into rows of differing heights, paints them and passes clicks on to
 * hooks. The rows hold a kind and a goal id, not the goal itself, so measuring and painting look
 * the goal up each time, and one that has since been deleted leaves a blank row. Layout, hit
 * testing and painting all take their heights from getRowHeight, which keeps clicks in line with
 * what is drawn. Nothing here changes a goal or rebuilds the rows by itself: after a change to the
 * goals or to showCompleted, rebuildRows has to run before the list shows it.
 */
#include "journal/JournalGoalList.h"
#include "journal/StackedRows.h"
#include "journal/JournalGoalProgress.h"
#include "look/Palette.h"
#include "look/ToolIcons.h"
#include "look/UiFonts.h"

#include <algorithm>

namespace
{
    // The circle is centred in the first 18 pixels of a row, at x = 9. Text starts at 28, and
    // mouseUp counts the whole strip left of that as the circle, which makes it easier to hit.
    constexpr int circleColumn = 18, textLeft = 28;

    juce::Font goalTitleFont()
    {
        return juce::Font (uiTypefaceName(), "Semibold", 17.25f);
    }

    // The alpha only affects an outlined star; a filled one is drawn in the full accent colour.
    void paintStar (juce::Graphics& g, juce::Point<float> centre, bool filled, float alpha)
    {
        juce::Path star;
        star.addStar (centre, 5, 2.25f, 5.0f);

        if (filled)
        {
            g.setColour (Palette::accent);
            g.fillPath (star);
        }
        else
        {
            g.setColour (Palette::textSecondary.withAlpha (alpha));
            g.strokePath (star, juce::PathStrokeType (1.1f));
        }
    }
}

// The library is kept as a reference to the owner's pointer, so a library that is loaded, replaced
// or set to null later is picked up at the next paint. Both referenced objects must outlive the
// list.
PracticeJournalComponent::GoalList::GoalList (PracticeJournal& j, const PracticeLibrary*& lib)
    : journal (j), library (lib)
{
    setTooltip ("Click the circle when a goal is done. Right-click to edit or delete it.");
}

void PracticeJournalComponent::GoalList::rebuildRows()
{
    // The pointers collected below go into journal.goals and are good only within this call, which
    // is why the rows store ids.
    rows.clear();
    std::vector<const JournalGoal*> completed;

    for (const auto& goal : journal.goals)
    {
        // A completion time of zero marks a goal as still open.
        if (goal.completed.toMilliseconds() == 0)
            rows.push_back ({ Row::openGoal, goal.id });
        else
            completed.push_back (&goal);
    }

    // Tested before the completed section is added, so the placeholder also appears when every
    // goal is done.
    if (rows.empty())
        rows.push_back ({ Row::placeholder, {} });

    if (! completed.empty())
    {
        rows.push_back ({ Row::completedHeader, {} });

        if (showCompleted)
        {
            // Newest first; goals completed at the same millisecond keep their order in the
            // journal.
            std::stable_sort (completed.begin(), completed.end(),
                              [] (const JournalGoal* a, const JournalGoal* b) { return a->completed > b->completed; });

            for (auto* goal : completed)
                rows.push_back ({ Row::completedGoal, goal->id });
        }
    }
}

// Sets the flag alone: the rows stay as they are and onRowsChanged is not called, so the caller
// has to rebuild and resize.
void PracticeJournalComponent::GoalList::setShowingCompleted (bool show)
{
    showCompleted = show;
}

int PracticeJournalComponent::GoalList::getRowHeight (const Row& row) const
{
    switch (row.kind)
    {
        case Row::completedHeader: return 32;
        case Row::completedGoal:   return 30;
        case Row::placeholder:     return 60;
        case Row::openGoal:        break;
    }

    const auto* goal = journal.findGoal (row.goalId);

    // The goal went away after the rows were built. 40 is also the height of the smallest open
    // goal, a text goal without notes.
    if (goal == nullptr)
        return 40;

    // A full row is title, progress and notes. Without notes it loses 20, and a text goal loses
    // the 24 of its bar and progress line: a song goal without notes gets 64, a text goal with
    // notes 60. The offsets in paintOpenGoal rely on these numbers.
    return 84 - (goal->notes.isEmpty() ? 20 : 0) - (goal->kind == JournalGoal::Kind::text ? 24 : 0);
}

int PracticeJournalComponent::GoalList::getTotalHeight() const
{
    return StackedRows::totalHeight (rows, [this] (const auto& row) { return getRowHeight (row); });
}

int PracticeJournalComponent::GoalList::getRowAt (int y) const
{
    return StackedRows::rowAt (rows, y, [this] (const auto& row) { return getRowHeight (row); });
}

//==============================================================================
void PracticeJournalComponent::GoalList::paint (juce::Graphics& g)
{
    const auto clip = g.getClipBounds();
    const int w = getWidth() - 4;
    int top = 0;

    for (const auto& row : rows)
    {
        const juce::Rectangle<int> area (0, top, w, getRowHeight (row));
        // Moved on before the clip test, so that rows skipped by it still push the later ones
        // down.
        top += area.getHeight();

        if (! area.intersects (clip))
            continue;

        const auto* goal = journal.findGoal (row.goalId);

        switch (row.kind)
        {
            case Row::openGoal:        if (goal != nullptr) paintOpenGoal (g, *goal, area); break;
            case Row::completedHeader: paintCompletedHeader (g, area); break;
            case Row::completedGoal:   if (goal != nullptr) paintCompletedGoal (g, *goal, area); break;
            case Row::placeholder:     paintPlaceholder (g, area); break;
        }
    }
}

// Title, bar and progress text are placed from the top of the row and the notes from its bottom,
// so the notes move up by themselves when a text goal has no bar.
void PracticeJournalComponent::GoalList::paintOpenGoal (juce::Graphics& g, const JournalGoal& goal, juce::Rectangle<int> row) const
{
    const auto progress = JournalGoalProgress::of (goal, library);
    const bool reached = progress.isReached();
    const auto titleLine = juce::Rectangle<int> (row.getX(), row.getY() + 10, row.getWidth(), 20);

    g.setColour (reached ? Palette::green : Palette::textSecondary);
    g.drawEllipse (juce::Rectangle<float> (13.5f, 13.5f).withCentre ({ (float) row.getX() + circleColumn * 0.5f,
                                                                        (float) titleLine.getCentreY() }), 1.4f);

    auto text = titleLine.withTrimmedLeft (textLeft);

    if (goal.kind == JournalGoal::Kind::song)
    {
        // Taken off the right before the title is drawn, so that a long title is shortened instead
        // of running under the stars.
        const auto stars = text.removeFromRight (62);
        text.removeFromRight (6);

        // Stars earned are filled, those still needed have a clear outline and those beyond the
        // goal a faint one. With a rating of 2 and a goal of 4, stars 1 and 2 are filled, 3 and 4
        // are at 0.55 and 5 is at 0.2. The centres run from 6 to 56 within the 62 pixels.
        for (int i = 0; i < 5; ++i)
            paintStar (g, { (float) stars.getX() + 6.0f + (float) i * 12.5f, (float) stars.getCentreY() },
                       i < progress.reached, i < goal.stars ? 0.55f : 0.2f);
    }
    else if (goal.kind == JournalGoal::Kind::setlist && progress.target > 0)
    {
        const auto count = text.removeFromRight (50);
        g.setColour (Palette::textSecondary.brighter (0.2f));
        g.setFont (uiFont (13.0f));
        g.drawText (juce::String (progress.reached) + "/" + juce::String (progress.target), count,
                    juce::Justification::centredRight, false);
    }

    g.setColour (Palette::textPrimary);
    g.setFont (goalTitleFont());
    g.drawText (goal.title, text, juce::Justification::centredLeft, true);

    if (goal.kind != JournalGoal::Kind::text)
    {
        const juce::Rectangle<float> track ((float) row.getX() + textLeft, (float) row.getY() + 37,
                                            (float) (row.getWidth() - textLeft - 2), 4.0f);
        g.setColour (Palette::outline.brighter (0.15f));
        g.fillRoundedRectangle (track, 2.0f);

        // Without this test an empty setlist would divide by zero.
        if (progress.reached > 0 && progress.target > 0)
        {
            // A song can be rated above its goal: 5 stars on a goal of 3 would give 1.67 and run
            // past the end of the track.
            const auto share = juce::jmin (1.0f, (float) progress.reached / (float) progress.target);
            g.setColour (reached ? Palette::green : Palette::accent);
            g.fillRoundedRectangle (track.withWidth (track.getWidth() * share), 2.0f);
        }

        g.setColour (Palette::textSecondary);
        g.setFont (uiFont (12.5f));
        g.drawText (progress.text + (reached ? juce::String::fromUTF8 ("  \xc2\xb7  reached") : juce::String()),
                    juce::Rectangle<int> (row.getX() + textLeft, row.getY() + 43, row.getWidth() - textLeft - 2, 17),
                    juce::Justification::centredLeft, true);
    }

    if (goal.notes.isNotEmpty())
    {
        g.setColour (Palette::textSecondary.brighter (0.15f));
        g.setFont (uiFont (13.0f, juce::Font::italic));
        // Notes can have several lines but get one here. CR LF pairs are replaced first, then any
        // single CR or LF becomes a space.
        g.drawText (goal.notes.replace ("\r\n", "  ").replaceCharacters ("\r\n", "  "),
                    juce::Rectangle<int> (row.getX() + textLeft, row.getBottom() - 24, row.getWidth() - textLeft - 2, 18),
                    juce::Justification::centredLeft, true);
    }
}

void PracticeJournalComponent::GoalList::paintCompletedHeader (juce::Graphics& g, juce::Rectangle<int> row) const
{
    g.setColour (Palette::outline.withAlpha (0.6f));
    g.fillRect (row.getX(), row.getY() + 4, row.getWidth(), 1);

    const auto line = row.withTrimmedTop (4);
    g.setColour (Palette::textSecondary);
    paintToolIcon (g, showCompleted ? 12 : 11,
                   juce::Rectangle<float> (10.0f, 10.0f).withCentre ({ (float) row.getX() + circleColumn * 0.5f,
                                                                       (float) line.getCentreY() }));

    // Counted from the journal, since the rows hold no completed goals while the section is
    // closed.
    int count = 0;

    for (const auto& goal : journal.goals)
        if (goal.completed.toMilliseconds() != 0)
            ++count;

    g.setFont (headingFont (10.5f, juce::Font::bold));
    g.drawText ("COMPLETED " + juce::String::fromUTF8 ("\xc2\xb7 ") + juce::String (count),
                line.withTrimmedLeft (textLeft), juce::Justification::centredLeft, true);
}

// A tick takes the place of the circle in the same column, and clicking there opens the goal
// again.
void PracticeJournalComponent::GoalList::paintCompletedGoal (juce::Graphics& g, const JournalGoal& goal, juce::Rectangle<int> row) const
{
    const auto box = juce::Rectangle<float> (13.0f, 13.0f).withCentre ({ (float) row.getX() + circleColumn * 0.5f,
                                                                         (float) row.getCentreY() });
    juce::Path tick;
    tick.startNewSubPath (box.getX() + 1.5f, box.getCentreY());
    tick.lineTo (box.getX() + 5.0f, box.getBottom() - 2.5f);
    tick.lineTo (box.getRight() - 1.0f, box.getY() + 2.5f);
    g.setColour (Palette::green.withAlpha (0.8f));
    g.strokePath (tick, juce::PathStrokeType (1.8f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    auto text = row.withTrimmedLeft (textLeft);
    const auto day = text.removeFromRight (60);

    g.setColour (Palette::textSecondary);
    g.setFont (uiFont (13.5f));
    g.drawText (goal.title, text, juce::Justification::centredLeft, true);

    g.setFont (uiFont (12.5f));
    g.drawText (juce::String (goal.completed.getDayOfMonth()) + " " + juce::Time::getMonthName (goal.completed.getMonth(), true),
                day, juce::Justification::centredRight, false);
}

void PracticeJournalComponent::GoalList::paintPlaceholder (juce::Graphics& g, juce::Rectangle<int> row) const
{
    g.setColour (Palette::textSecondary);
    g.setFont (uiFont (13.5f));
    // A journal that could not be read shows its error here in place of the invitation to add a
    // goal.
    g.drawFittedText (journal.readError.isNotEmpty() ? journal.readError
                                                     : "No open goals. Add one: a song's progress, a whole setlist, or anything else.",
                      row.reduced (2, 4), juce::Justification::centredLeft, 3, 1.0f);
}

//==============================================================================
void PracticeJournalComponent::GoalList::mouseUp (const juce::MouseEvent& e)
{
    if (e.mouseWasDraggedSinceMouseDown())
        return;

    const int index = getRowAt (e.y);

    if (index < 0)
        return;

    // A copy, because the hooks called below may lead to rebuildRows, which would leave a
    // reference into the vector dangling.
    const auto row = rows[(size_t) index];

    if (row.kind == Row::completedHeader)
    {
        showCompleted = ! showCompleted;

        if (onRowsChanged != nullptr)
            onRowsChanged();

        return;
    }

    if (row.kind != Row::openGoal && row.kind != Row::completedGoal)
        return;

    // Tested before the circle, so a right click in the circle column opens the menu and does not
    // complete the goal.
    if (e.mods.isPopupMenu())
    {
        if (onGoalMenu != nullptr)
            onGoalMenu (row.goalId);
    }
    else if (e.x < textLeft && onSetCompleted != nullptr)
    {
        // The new state is the opposite of the present one: true for an open goal, false for a
        // completed one.
        onSetCompleted (row.goalId, row.kind == Row::openGoal);
    }
}
