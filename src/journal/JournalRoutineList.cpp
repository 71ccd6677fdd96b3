/*
 * Draws the panel's routines as one column of rows and turns clicks on it into calls on the panel.
 * rebuildRows flattens the journal into entries that hold ids and indices rather than pointers;
 * heights, hit testing and painting all work from those entries and look the routine up again. The
 * entries are a snapshot, so rebuildRows has to run after the journal or the set of open routines
 * changes, which the panel's refresh does along with resizing the list. Edits are not made here:
 * they go through the panel or the dialogs, and menu answers arrive later, when the state may have
 * moved on.
 */
#include "journal/JournalRoutineList.h"
#include "journal/StackedRows.h"
#include "journal/JournalRoutineDialogs.h"
#include "look/Palette.h"
#include "look/ToolIcons.h"
#include "look/UiFonts.h"

namespace
{
    // Pixels: margin trims both sides of a row's content, and indent sets exercises further in
    // under their routine.
    constexpr int margin = 12, indent = 22;
}

JournalTimerPanel::RoutineList::RoutineList (JournalTimerPanel& p) : panel (p)
{
    setTooltip ("Click a routine to open it, play to run it. Click an exercise to switch to it. "
                "Right-click to edit (an exercise's song, metronome and tempo are in Edit exercise).");
}

// Rows keep the journal's order. Two routines of three exercises each, with only the first open,
// give a header, three exercises, the add row and the second header: six rows.
void JournalTimerPanel::RoutineList::rebuildRows()
{
    rows.clear();

    for (const auto& routine : panel.getJournal().routines)
    {
        rows.push_back ({ Entry::routine, routine.id, -1 });

        if (! panel.expandedRoutines.contains (routine.id))
            continue;

        for (int i = 0; i < (int) routine.steps.size(); ++i)
            rows.push_back ({ Entry::exercise, routine.id, i });

        // A full routine gets no add row; the menu's "Add exercise..." and the panel's addStep use
        // the same limit.
        if ((int) routine.steps.size() < PracticeJournal::maxSteps)
            rows.push_back ({ Entry::addExercise, routine.id, -1 });
    }

    // Each routine gives at least its header, so this is reached only when the journal has none.
    if (rows.empty())
        rows.push_back ({ Entry::hint, {}, -1 });
}

// Worked out from the journal on each call rather than stored, so painting, hit testing and the
// total height agree as long as they all ask here.
int JournalTimerPanel::RoutineList::getRowHeight (const Entry& row) const
{
    switch (row.kind)
    {
        case Entry::routine:
            // The taller header makes room for the practised line, which paintRoutine draws under
            // the same test. Change both together, or the line is squeezed or leaves a gap.
            return panel.getJournal().totalSeconds (JournalSession::routine, row.routineId) > 0.0 ? 50 : 38;

        case Entry::exercise:
        {
            const auto* routine = panel.getJournal().findRoutine (row.routineId);

            // A row can outlast its routine or exercise until the next rebuild, so it falls back
            // to the height of a single line instead of reading past the steps.
            if (routine == nullptr || ! juce::isPositiveAndBelow (row.stepIndex, (int) routine->steps.size()))
                return 34;

            const auto& step = routine->steps[(size_t) row.stepIndex];
            // 72 is a name line of 34, a song line of 20 and a notes line of 18. Without a song it
            // is 52, without notes 54, and with neither 34. paintExercise places its lines by the
            // same measures.
            return 72 - (step.songId.isEmpty() ? 20 : 0) - (step.notes.isEmpty() ? 18 : 0);
        }

        case Entry::addExercise: return 34;
        case Entry::hint:        return 52;
    }

    return 34;
}

int JournalTimerPanel::RoutineList::getTotalHeight() const
{
    return StackedRows::totalHeight (rows, [this] (const auto& row) { return getRowHeight (row); });
}

// Uses the heights that paint uses, so a click finds the row drawn there. mouseUp takes a negative
// result as no row.
int JournalTimerPanel::RoutineList::getRowAt (int y) const
{
    return StackedRows::rowAt (rows, y, [this] (const auto& row) { return getRowHeight (row); });
}

//==============================================================================
void JournalTimerPanel::RoutineList::paint (juce::Graphics& g)
{
    const auto clip = g.getClipBounds();
    int top = 0;

    for (const auto& row : rows)
    {
        const juce::Rectangle<int> area (0, top, getWidth(), getRowHeight (row));
        // Moved on before the clip test, so that rows which are skipped still push the later ones
        // down.
        top += area.getHeight();

        if (! area.intersects (clip))
            continue;

        // Null when the row's routine is gone, so the cases that need it test it first.
        const auto* routine = panel.getJournal().findRoutine (row.routineId);
        const auto content = area.withTrimmedLeft (margin).withTrimmedRight (margin);

        switch (row.kind)
        {
            case Entry::hint:
                g.setColour (Palette::textSecondary);
                g.setFont (uiFont (13.0f));
                g.drawFittedText ("A routine is a list of timed exercises the timer runs in order. Press + NEW ROUTINE.",
                                  content.reduced (0, 4), juce::Justification::centredLeft, 3);
                break;

            case Entry::routine:
                if (routine != nullptr)
                    paintRoutine (g, *routine, content);
                break;

            case Entry::exercise:
                // The highlight needs both the routine and the step to match, since the same index
                // exists in other routines too.
                if (routine != nullptr && juce::isPositiveAndBelow (row.stepIndex, (int) routine->steps.size()))
                    paintExercise (g, routine->steps[(size_t) row.stepIndex], row.stepIndex,
                                   row.routineId == panel.getRunningRoutineId() && row.stepIndex == panel.getRunningStepIndex(),
                                   content.withTrimmedLeft (indent));
                break;

            case Entry::addExercise:
                g.setColour (Palette::textSecondary);
                g.setFont (uiFont (13.5f));
                g.drawText ("+ Add exercise", area.withTrimmedLeft (40), juce::Justification::centredLeft, true);
                break;
        }

        // Exercises get no line beneath them, which keeps them together as one block under their
        // header.
        if (row.kind == Entry::routine || row.kind == Entry::addExercise)
        {
            g.setColour (Palette::outline.withAlpha (0.6f));
            g.fillRect (8, area.getBottom() - 1, getWidth() - 16, 1);
        }
    }
}

// Cuts the header up from the outside in: history line, chevron, play square, then the count. The
// name gets what remains. Each removeFrom call shrinks the rectangle it is called on, so the order
// of the cuts is the layout.
void JournalTimerPanel::RoutineList::paintRoutine (juce::Graphics& g, const JournalRoutine& routine, juce::Rectangle<int> area) const
{
    const bool active = routine.id == panel.getRunningRoutineId();
    const auto& journal = panel.getJournal();
    const auto total = journal.totalSeconds (JournalSession::routine, routine.id);
    auto topPart = area;

    if (total > 0.0)
    {
        // Takes 18 of the 50 pixels, leaving 32 for the name line.
        const auto history = topPart.removeFromBottom (18);
        const auto last = journal.lastPracticed (JournalSession::routine, routine.id);
        g.setColour (Palette::textSecondary);
        g.setFont (uiFont (12.5f));
        g.drawText (formatPracticeTime (total) + juce::String::fromUTF8 (" practised  \xc2\xb7  last ")
                        + juce::String (last.getDayOfMonth()) + " " + juce::Time::getMonthName (last.getMonth(), true),
                    history.withTrimmedLeft (34), juce::Justification::centredLeft, true);
    }

    auto r = topPart;
    const auto chevron = r.removeFromLeft (14);
    g.setColour (Palette::textSecondary);
    paintToolIcon (g, panel.expandedRoutines.contains (routine.id) ? 12 : 11,
                   juce::Rectangle<float> (10.0f, 10.0f).withCentre (chevron.getCentre().toFloat()));

    // These 26 pixels lie inside the 12 pixel margin, so the column starts 38 pixels from the
    // right edge of the row. mouseUp counts the last 40 as the button, so the two have to move
    // together.
    const auto playColumn = r.removeFromRight (26);
    const auto square = juce::Rectangle<float> (24.0f, 24.0f).withCentre (playColumn.getCentre().toFloat());
    g.setColour (active ? Palette::accent.withAlpha (0.2f) : Palette::window.brighter (0.06f));
    g.fillRoundedRectangle (square, 5.0f);

    if (active)
    {
        g.setColour (Palette::accent);
        g.fillRoundedRectangle (juce::Rectangle<float> (8.0f, 8.0f).withCentre (square.getCentre()), 1.5f);
    }
    else
    {
        // Fainter for a routine without exercises, where a click on the button does nothing.
        g.setColour (Palette::textPrimary.withAlpha (routine.steps.empty() ? 0.3f : 0.85f));
        paintToolIcon (g, 15, juce::Rectangle<float> (12.0f, 12.0f).withCentre (square.getCentre()));
    }

    r.removeFromRight (8);
    const auto slot = r.removeFromRight (juce::jmin (150, r.getWidth()));
    const int count = (int) routine.steps.size();
    g.setFont (uiFont (13.0f));

    if (active)
    {
        g.setColour (Palette::accent);
        // The index counts from 0, so index 0 of four steps reads "Exercise 1 of 4".
        g.drawText ("Exercise " + juce::String (panel.getRunningStepIndex() + 1) + " of " + juce::String (count),
                    slot, juce::Justification::centredRight, true);
    }
    else
    {
        g.setColour (Palette::textSecondary);
        g.drawText (juce::String (count) + (count == 1 ? " exercise " : " exercises ") + juce::String::fromUTF8 ("\xc2\xb7 ")
                        + formatTimerLength (routine.totalSeconds()),
                    slot, juce::Justification::centredRight, true);
    }

    g.setColour (active ? Palette::accent.brighter (0.3f) : Palette::textPrimary);
    g.setFont (headingFont (13.0f, juce::Font::bold));
    // Starts 34 pixels in, like the history line, so the two texts line up, and stops where the
    // count begins.
    g.drawText (routine.name.toUpperCase(), topPart.withLeft (area.getX() + 34).withRight (slot.getX()),
                juce::Justification::centredLeft, true);
}

// The number is cut from the left, the length and the metronome text from the right, and the name
// takes the rest of the first line. Song and notes follow below, each only when present.
void JournalTimerPanel::RoutineList::paintExercise (juce::Graphics& g, const JournalRoutine::Step& step, int index,
                                                    bool active, juce::Rectangle<int> area) const
{
    const bool hasSong = step.songId.isNotEmpty();
    auto topLine = hasSong || step.notes.isNotEmpty() ? area.withHeight (34) : area;
    const auto secondary = active ? Palette::accent : Palette::textSecondary;

    g.setFont (uiFont (13.0f));
    g.setColour (secondary);
    g.drawText (juce::String (index + 1), topLine.removeFromLeft (18), juce::Justification::centredLeft, false);
    g.drawText (formatTimerLength (step.seconds), topLine.removeFromRight (74), juce::Justification::centredLeft, false);

    // The panel's wantsMetronome ignores the metronome of an exercise with a song, so none is
    // shown for it.
    if (step.metronome && ! hasSong)
    {
        auto slot = topLine.removeFromRight (98);
        g.setColour (active ? Palette::accent : Palette::textSecondary.brighter (0.1f));
        paintToolIcon (g, 2, juce::Rectangle<float> (11.0f, 11.0f).withCentre ({ (float) slot.getX() + 5.5f, (float) slot.getCentreY() }));
        g.drawText (juce::String (step.bpm) + juce::String::fromUTF8 (" \xc2\xb7 ") + juce::String (step.meterNumerator) + "/"
                        + juce::String (step.meterDenominator),
                    slot.withTrimmedLeft (15), juce::Justification::centredLeft, true);
    }

    // Read after the number column is cut off, so the song and notes lines can start under the
    // name.
    const auto nameX = topLine.getX();
    g.setColour (active ? Palette::accent.brighter (0.3f) : Palette::textPrimary);
    g.setFont (uiFont (15.5f, active ? juce::Font::bold : juce::Font::plain));
    g.drawText (step.name, topLine, juce::Justification::centredLeft, true);

    auto below = area.withTrimmedTop (34);

    if (hasSong)
    {
        auto line = below.removeFromTop (20).withLeft (nameX);
        g.setColour (active ? Palette::accent : Palette::textSecondary.brighter (0.25f));
        paintToolIcon (g, 22, juce::Rectangle<float> ((float) line.getX(), (float) line.getCentreY() - 6.0f, 12.0f, 12.0f));
        g.setFont (uiFont (13.5f));
        g.drawText (panel.stepSongText (step), line.withTrimmedLeft (17), juce::Justification::centredLeft, true);
    }

    if (step.notes.isNotEmpty())
    {
        g.setColour (Palette::textSecondary.brighter (0.15f));
        g.setFont (uiFont (13.0f, juce::Font::italic));
        // Each line break character becomes a space, so notes of several lines are drawn as one.
        g.drawText (step.notes.replaceCharacters ("\r\n", "  "), below.withLeft (nameX), juce::Justification::topLeft, true);
    }
}

//==============================================================================
void JournalTimerPanel::RoutineList::mouseUp (const juce::MouseEvent& e)
{
    // A press that became a drag is no click and must not open or run anything.
    if (e.mouseWasDraggedSinceMouseDown())
        return;

    const int index = getRowAt (e.y);

    if (index < 0)
        return;

    // Copied on purpose: the calls below can reach rebuildRows through the panel, and a reference
    // into the cleared vector would dangle.
    const auto row = rows[(size_t) index];
    const bool right = e.mods.isPopupMenu();
    // The menus answer later, when the panel may be gone. The panel owns this list, so testing the
    // panel also covers the plain list pointer captured beside it.
    const juce::Component::SafePointer<JournalTimerPanel> safe (&panel);

    switch (row.kind)
    {
        case Entry::routine:
        {
            const auto* routine = panel.getJournal().findRoutine (row.routineId);

            if (routine == nullptr)
                return;

            if (right)
            {
                // Noted when the menu opens, because "Run routine" and "Stop routine" share id 1.
                // If the routine ends while the menu is up, the choice still does what its text
                // said.
                const bool wasRunning = row.routineId == panel.getRunningRoutineId();
                auto* list = this;
                buildRoutineMenu (row.routineId).showMenuAsync (juce::PopupMenu::Options().withMousePosition(),
                                                                [safe, list, id = row.routineId, wasRunning] (int result)
                {
                    // A result of 0 means the menu was closed without a choice.
                    if (safe != nullptr && result != 0)
                        list->routineMenuChosen (result, id, wasRunning);
                });
            }
            else if (e.x < getWidth() - 40)
            {
                // A click left of the last 40 pixels opens or closes the routine. In a list 300
                // wide, x = 259 toggles it and x = 260 reaches the play button.
                if (panel.expandedRoutines.contains (row.routineId))
                    panel.expandedRoutines.removeString (row.routineId);
                else
                    panel.expandedRoutines.add (row.routineId);

                panel.refresh();
            }
            else if (row.routineId == panel.getRunningRoutineId())
            {
                panel.restart();
            }
            else if (! routine->steps.empty())
            {
                panel.runRoutine (row.routineId);
            }
            break;
        }

        case Entry::exercise:
            if (right)
            {
                auto* list = this;
                buildExerciseMenu (row.routineId, row.stepIndex).showMenuAsync (juce::PopupMenu::Options().withMousePosition(),
                                                                               [safe, list, id = row.routineId, i = row.stepIndex] (int result)
                {
                    if (safe != nullptr && result != 0)
                        list->exerciseMenuChosen (result, id, i);
                });
            }
            else if (row.routineId != panel.getRunningRoutineId())
            {
                // Loads this exercise alone, which ends a run of another routine.
                panel.loadIntoTimer (row.routineId, row.stepIndex);
            }
            else
            {
                // Stays within the run: it goes on from this exercise, and keeps counting if it
                // was counting.
                panel.switchToStep (row.routineId, row.stepIndex);
            }
            break;

        case Entry::addExercise:
            JournalRoutineDialogs::showExerciseDialog (panel, row.routineId, -1);
            break;

        case Entry::hint:
            break;
    }
}

// The ids must match the cases in routineMenuChosen. An unknown routine gives an empty menu.
juce::PopupMenu JournalTimerPanel::RoutineList::buildRoutineMenu (const juce::String& routineId) const
{
    juce::PopupMenu menu;
    const auto* routine = panel.getJournal().findRoutine (routineId);

    if (routine == nullptr)
        return menu;

    const bool running = routineId == panel.getRunningRoutineId();
    // A running routine can be stopped even when it has no exercises; starting one needs at least
    // one.
    menu.addItem (1, running ? "Stop routine" : "Run routine", running || ! routine->steps.empty());

    if (running)
        menu.addItem (2, "Skip to next exercise");

    menu.addSeparator();
    menu.addItem (3, "Add exercise...", (int) routine->steps.size() < PracticeJournal::maxSteps);
    menu.addItem (4, "Rename...");
    menu.addItem (5, "Delete routine");
    return menu;
}

void JournalTimerPanel::RoutineList::routineMenuChosen (int itemId, const juce::String& routineId, bool wasRunning)
{
    if (panel.getJournal().findRoutine (routineId) == nullptr)
        return;

    switch (itemId)
    {
        case 1: if (wasRunning) panel.restart(); else panel.runRoutine (routineId); break;
        // Does nothing when the run ended while the menu was open.
        case 2: if (panel.getRunningRoutineId().isNotEmpty()) panel.skipToNextExercise(); break;
        case 3: JournalRoutineDialogs::showExerciseDialog (panel, routineId, -1); break;
        case 4: JournalRoutineDialogs::showRoutineDialog (panel, routineId); break;
        case 5: JournalRoutineDialogs::confirmDeleteRoutine (panel, routineId); break;
        default: break;
    }
}

juce::PopupMenu JournalTimerPanel::RoutineList::buildExerciseMenu (const juce::String& routineId, int index) const
{
    juce::PopupMenu menu;
    const auto* routine = panel.getJournal().findRoutine (routineId);

    if (routine == nullptr)
        return menu;

    menu.addItem (1, "Load into the timer");
    menu.addItem (2, "Edit exercise (time, song or metronome, notes)...");
    menu.addItem (3, "Move up", index > 0);
    // With three exercises, index 2 gives 3 < 3, so the last one cannot move down.
    menu.addItem (4, "Move down", index + 1 < (int) routine->steps.size());
    menu.addSeparator();
    menu.addItem (5, "Remove exercise");
    return menu;
}

// Needs no lookup of its own: loadIntoTimer, moveStep and removeStep check the id and the index
// themselves, so an answer for a vanished exercise changes nothing.
void JournalTimerPanel::RoutineList::exerciseMenuChosen (int itemId, const juce::String& routineId, int index)
{
    switch (itemId)
    {
        case 1: panel.loadIntoTimer (routineId, index); break;
        case 2: JournalRoutineDialogs::showExerciseDialog (panel, routineId, index); break;
        case 3: panel.moveStep (routineId, index, -1); break;
        case 4: panel.moveStep (routineId, index, 1); break;
        case 5: panel.removeStep (routineId, index); break;
        default: break;
    }
}
