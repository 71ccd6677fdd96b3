/*
 * Shows the log as rows of one fixed height, so a y divided by rowHeight gives the row.
 * rebuildRows takes the rows from the groups, and a line's row refers to its session by index, so
 * the rows have to be rebuilt whenever the sessions change. A click on a header changes only the
 * group's state and then calls onRowsChanged; the new rows appear once rebuildRows has run. Right
 * clicks are handed on through onLogMenu.
 */
#include "journal/JournalLogList.h"
#include "practice/PracticeLibrary.h"
#include "look/Palette.h"
#include "look/ToolIcons.h"
#include "look/UiFonts.h"

namespace
{
    // Gives for example "Sat 1 Mar". The year is left out, as lines of other years stand under a
    // year header.
    juce::String dayText (juce::Time t)
    {
        return juce::Time::getWeekdayName (t.getDayOfWeek(), true) + " " + juce::String (t.getDayOfMonth())
               + " " + juce::Time::getMonthName (t.getMonth(), true);
    }

    int kindIcon (JournalSession::Kind kind)
    {
        return kind == JournalSession::routine ? 5 : kind == JournalSession::song ? 22 : 21;
    }
}

PracticeJournalComponent::LogList::LogList (PracticeJournal& j, const PracticeLibrary*& lib)
    : journal (j), library (lib)
{
}

// Which month counts as the current one is settled here, so a list left up into a new month keeps
// its old rows until the next call.
void PracticeJournalComponent::LogList::rebuildRows()
{
    rows = groups.buildRows (journal.sessions, juce::Time::getCurrentTime());
}

//==============================================================================
void PracticeJournalComponent::LogList::paint (juce::Graphics& g)
{
    if (rows.empty())
    {
        g.setColour (Palette::textSecondary);
        g.setFont (uiFont (13.5f));
        g.drawFittedText (journal.trackingEnabled
                            ? "Time on routines and songs shows up here: a line for each one you practise for a minute or more."
                            : "Practice tracking is off. Right-click here to turn it on.",
                          getLocalBounds().reduced (2, 4), juce::Justification::centredLeft, 3);
        // With no rows there is still the message, for which getTotalHeight allows 52 pixels.
        return;
    }

    const auto clip = g.getClipBounds();

    for (size_t i = 0; i < rows.size(); ++i)
    {
        const auto& row = rows[i];
        // Rows inside a year group are indented by 16 pixels. The width is reduced to match, so
        // the right edges stay in line.
        const int x = row.nested ? 18 : 2;
        const juce::Rectangle<int> area (x, (int) i * rowHeight, getWidth() - 2 - x, rowHeight);

        if (! area.intersects (clip))
            continue;

        // The first row has no line above it; headers get a stronger one than log lines.
        if (i > 0)
        {
            g.setColour (Palette::outline.withAlpha (row.kind == JournalLogRow::line ? 0.35f : 0.7f));
            g.fillRect (area.getX(), area.getY(), area.getWidth(), 1);
        }

        if (row.kind == JournalLogRow::line)
            paintLine (g, row, area);
        else
            paintHeader (g, row, area);
    }
}

// The chevron's 14 pixels and the gap of 8 add up to the 22 that paintLine leaves free, so names
// of groups and days of lines start at the same x.
void PracticeJournalComponent::LogList::paintHeader (juce::Graphics& g, const JournalLogRow& row, juce::Rectangle<int> area) const
{
    auto r = area;
    const auto chevron = r.removeFromLeft (14);
    g.setColour (Palette::textSecondary);
    paintToolIcon (g, groups.isOpen (row.key, juce::Time::getCurrentTime()) ? 12 : 11,
                   juce::Rectangle<float> ((float) chevron.getX() + 2.0f, (float) area.getY() + 10.0f, 10.0f, 10.0f));
    r.removeFromLeft (8);

    const auto total = r.removeFromRight (80);
    g.setFont (uiFont (12.5f));
    g.drawText (formatPracticeTime (row.seconds), total, juce::Justification::centredRight, false);

    g.setColour (Palette::textPrimary.withAlpha (0.85f));
    g.setFont (headingFont (10.5f, juce::Font::bold));
    // A month needs no year: it is either in the current year or under its year's header.
    g.drawText (row.kind == JournalLogRow::monthHeader ? juce::Time::getMonthName (row.month, false).toUpperCase() : row.key,
                r, juce::Justification::centredLeft, true);
}

void PracticeJournalComponent::LogList::paintLine (juce::Graphics& g, const JournalLogRow& row, juce::Rectangle<int> area) const
{
    // The sessions may have become fewer since the rows were built; a row whose index no longer
    // fits is left blank.
    if (! juce::isPositiveAndBelow (row.lineIndex, (int) journal.sessions.size()))
        return;

    const auto& line = journal.sessions[(size_t) row.lineIndex];
    auto r = area;
    r.removeFromLeft (22);

    g.setColour (Palette::textSecondary);
    g.setFont (uiFont (12.5f));
    g.drawText (dayText (line.start), r.removeFromLeft (74), juce::Justification::centredLeft, true);

    const auto icon = r.removeFromLeft (14);
    paintToolIcon (g, kindIcon (line.kind), juce::Rectangle<float> ((float) icon.getX() + 1.0f, (float) area.getY() + 9.0f, 12.0f, 12.0f));
    r.removeFromLeft (6);

    // Columns are cut from both ends and the label gets what remains, so the order of these calls
    // fixes the layout.
    g.drawText (formatPracticeTime (line.seconds), r.removeFromRight (70), juce::Justification::centredRight, false);

    // A small pencil marks lines entered by hand. Other lines do not reserve its 16 pixels, so
    // their labels can run longer.
    if (line.manual)
    {
        const auto column = r.removeFromRight (16);
        const auto box = juce::Rectangle<float> (10.0f, 10.0f).withCentre ({ (float) column.getCentreX(), (float) area.getY() + 15.0f });
        g.drawLine (box.getX(), box.getBottom(), box.getRight(), box.getY(), 2.0f);
        g.fillRect (juce::Rectangle<float> (box.getX() - 1.0f, box.getBottom() - 2.0f, 3.0f, 3.0f));
    }

    g.setColour (Palette::textPrimary);
    g.setFont (uiFont (13.5f));
    g.drawText (line.label, r, juce::Justification::centredLeft, true);
}

//==============================================================================
void PracticeJournalComponent::LogList::mouseUp (const juce::MouseEvent& e)
{
    if (e.mouseWasDraggedSinceMouseDown())
        return;

    const int index = e.y / rowHeight;
    // Null below the last row, where a right click still has to work.
    const auto* row = juce::isPositiveAndBelow (index, (int) rows.size()) ? &rows[(size_t) index] : nullptr;

    if (e.mods.isPopupMenu())
    {
        // At most one of the two arguments is set: a line gives its index and an empty key, a
        // header gives -1 and its key, and empty space gives -1 and an empty key. The last case
        // keeps the menu within reach when the log is empty.
        if (onLogMenu != nullptr)
            onLogMenu (row != nullptr && row->kind == JournalLogRow::line ? row->lineIndex : -1,
                       row != nullptr && row->kind != JournalLogRow::line ? row->key : juce::String());
        return;
    }

    if (row != nullptr && row->kind != JournalLogRow::line)
    {
        // The key is used before the hook is called, because the hook may rebuild the rows and
        // leave this pointer dangling.
        groups.toggle (row->key);

        if (onRowsChanged != nullptr)
            onRowsChanged();
    }
}

juce::String PracticeJournalComponent::LogList::getTooltip()
{
    return getTooltipForRow (getMouseXYRelative().y / rowHeight);
}

// Takes the row as an argument, so the text can be had without a mouse over the list.
juce::String PracticeJournalComponent::LogList::getTooltipForRow (int index) const
{
    if (! juce::isPositiveAndBelow (index, (int) rows.size()))
        return {};

    const auto& row = rows[(size_t) index];

    if (row.kind != JournalLogRow::line)
        return formatPracticeTime (row.seconds) + " practised in " + JournalLogGroups::displayName (row.key)
               + ".\nClick to open or close it. Right-click to clear it.";

    // Same guard as in paintLine against an index from before the last change to the log.
    if (! juce::isPositiveAndBelow (row.lineIndex, (int) journal.sessions.size()))
        return {};

    const auto& line = journal.sessions[(size_t) row.lineIndex];
    auto text = line.label + (line.kind == JournalSession::routine ? " (routine)" : line.kind == JournalSession::song ? " (song)" : "") + "\n";

    // A line entered by hand shows only its duration, as its start and end are not times that were
    // measured.
    if (line.manual)
        text << formatPracticeTime (line.seconds) << ", added by hand";
    else
        text << line.start.formatted ("%H:%M") << " to " << line.end.formatted ("%H:%M") << ", "
             << formatPracticeTime (line.seconds) << " practised";

    // A routine's total is added up from the journal, a song's is read from the library. The song
    // part is left out when there is no library, no id, no such song, or less than a minute in
    // all.
    if (line.kind == JournalSession::routine)
    {
        text << "\n" << formatPracticeTime (journal.totalSeconds (JournalSession::routine, line.id)) << " on this routine in all";
    }
    else if (const auto* song = library != nullptr && line.id.isNotEmpty() ? library->findSong (line.id) : nullptr;
             song != nullptr && song->practicedSeconds >= PracticeJournal::minShownSeconds)
    {
        text << "\n" << formatPracticeTime (song->practicedSeconds) << " on this song in all";
    }

    return text + (line.manual ? "\nRight-click to edit or delete it." : "\nRight-click to delete this line or clear old ones.");
}
