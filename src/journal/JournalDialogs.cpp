/*
 * Builds the journal page's dialogs for goals, for practice lines entered by hand and for clearing
 * the log, and applies the answers. Each show or confirm method reads the current journal to fill
 * its dialog, then hands over a callback that runs once the user answers. The journal can change
 * or the page can go away while a dialog is open, so callbacks hold the page through a SafePointer
 * and identify an edited goal or line by id instead of keeping a pointer to it. Result 1 means the
 * user accepted; anything else leaves the journal untouched.
 */
#include "journal/JournalDialogs.h"
#include "journal/JournalLogGroups.h"
#include "journal/NotesAlertWindow.h"
#include "journal/PracticeJournalComponent.h"
#include "app/AlertLayout.h"
#include "practice/PracticeLibrary.h"
#include "ui/DialogFieldFocus.h"
#include "ui/DialogHelpers.h"

#include <cmath>

namespace
{
    constexpr int dialogWidth = 420;

    // Noon sits far enough from both ends of the day that a clock change of an hour cannot push
    // the result onto a neighbouring date.
    juce::Time localNoon (juce::Time t)
    {
        return juce::Time (t.getYear(), t.getMonth(), t.getDayOfMonth(), 12, 0, 0, 0, true);
    }

    juce::Time localMidnight (juce::Time t)
    {
        return juce::Time (t.getYear(), t.getMonth(), t.getDayOfMonth(), 0, 0, 0, 0, true);
    }

    // Calendar days between the local midnights of two times.
    int daysBetween (juce::Time earlier, juce::Time later)
    {
        // Rounds because a day with a clock change lasts 23 or 25 hours: 23 / 24 = 0.96 days must
        // still count as 1, where truncating would give 0. The result is negative when the second
        // time falls on an earlier day.
        return (int) std::lround ((localMidnight (later) - localMidnight (earlier)).inDays());
    }

    // Takes ownership of the alert: the last argument of enterModalState deletes it once
    // dismissed. The answer callback runs before that deletion, so it may still read the dialog's
    // fields. The call returns at once, while the dialog is still open.
    void runModal (juce::AlertWindow* alert, std::function<void (int)> onAnswer)
    {
        keepAlertAbovePinnedWindows (*alert);
        alert->enterModalState (true, juce::ModalCallbackFunction::create (std::move (onAnswer)), true);
        focusFirstDialogField (*alert);
    }
}

JournalDialogs::JournalDialogs (PracticeJournalComponent& p) : page (p) {}

//==============================================================================
void JournalDialogs::showGoalEditor (JournalGoal::Kind kind, const juce::String& songId, const juce::String& setlist,
                                     const juce::String& goalId)
{
    // An id that matches no goal makes this an add dialog.
    auto& journal = page.getJournal();
    const auto* goal = journal.findGoal (goalId);
    const bool editing = goal != nullptr;

    juce::String title, notes, song = songId, list = setlist;
    int stars = kind == JournalGoal::Kind::setlist ? 4 : 5;

    // The stored goal overrides the kind, song and setlist passed in, so a caller that edits needs
    // only a valid goal id. This has to come before the song lookup and the texts below, which use
    // these values.
    if (editing)
    {
        kind = goal->kind;
        title = goal->title;
        stars = goal->stars;
        notes = goal->notes;
        song = goal->songId;
        list = goal->setlist;
    }

    // Stays null without a library or when the song is no longer in it; the title and message
    // below then leave the song's name out.
    const auto* librarySong = page.getLibrary() != nullptr ? page.getLibrary()->findSong (song) : nullptr;

    // Suggests a title for new goals only. A text goal, or a song the library doesn't know, starts
    // with an empty title.
    if (! editing)
    {
        if (kind == JournalGoal::Kind::setlist)
            title = "Play " + list;
        else if (kind == JournalGoal::Kind::song && librarySong != nullptr)
            title = "Learn " + librarySong->title;
    }

    juce::String message;

    if (kind == JournalGoal::Kind::text)
        message = "Check it off when it is done.";
    else if (kind == JournalGoal::Kind::setlist)
        message = "Counts the songs in " + list + " that have reached the rating.";
    else
        message = "Progress comes from the song's PROGRESS stars"
                  + (librarySong != nullptr ? " (" + librarySong->title + ", now " + juce::String (librarySong->rating) + ")" : juce::String())
                  + ".";

    auto* dialog = new NotesAlertWindow (editing ? "Edit goal" : "Add goal", message, &page);
    dialog->addTextEditor ("title", title, "Goal");
    dialog->getTextEditor ("title")->setInputRestrictions (200);

    if (kind != JournalGoal::Kind::text)
    {
        dialog->addComboBox ("stars", { "1 star", "2 stars", "3 stars", "4 stars", "5 stars" }, "Rating to reach");
        // The list index is one less than the rating, so 4 stars selects index 3 and the callback
        // adds 1 back. The clamp keeps a stored rating outside 1 to 5 from selecting nothing.
        dialog->getComboBoxComponent ("stars")->setSelectedItemIndex (juce::jlimit (1, 5, stars) - 1, juce::dontSendNotification);
    }

    dialog->showNotes (notes);
    dialog->addButton (editing ? "Save" : "Add", 1, juce::KeyPress (juce::KeyPress::returnKey));
    dialog->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    dialog->layout (dialogWidth);

    juce::Component::SafePointer<PracticeJournalComponent> safePage (&page);

    runModal (dialog, [safePage, dialog, editing, goalId, kind, song, list] (int result)
    {
        if (result != 1 || safePage == nullptr)
            return;

        const auto newTitle = dialog->getTextEditorContents ("title");
        const auto newNotes = dialog->notes.getText();
        // Text goals have no rating box, so the pointer is null for them and 5 is passed as a
        // filler.
        auto* box = dialog->getComboBoxComponent ("stars");
        const int newStars = box != nullptr ? box->getSelectedItemIndex() + 1 : 5;

        if (! editing)
        {
            safePage->addGoal (kind, newTitle, newStars, song, list, newNotes);
            return;
        }

        // Looks the goal up again, since it may have been removed while the dialog was open; the
        // edit is then dropped.
        auto* edited = safePage->getJournal().findGoal (goalId);

        if (edited == nullptr)
            return;

        // A blank title keeps the old one, whereas blank notes below do clear the stored notes.
        if (newTitle.trim().isNotEmpty())
            edited->title = newTitle.trim().substring (0, 200);

        edited->notes = newNotes.trim().substring (0, 2000);

        if (edited->kind != JournalGoal::Kind::text)
            edited->stars = juce::jlimit (1, 5, newStars);

        // The fields were written straight into the goal, so the journal has to be marked as
        // changed here.
        safePage->getJournal().editsDirty = true;
        safePage->refresh();
    });

    // Must follow runModal, which sets the focus itself and would otherwise override this choice.
    if (auto* editor = dialog->getTextEditor ("title"))
        focusDialogField (*dialog, *editor);
}

//==============================================================================
std::vector<JournalDialogs::Choice> JournalDialogs::getWhatChoices() const
{
    // The free-text entry has to stay first: promptManual treats index 0 as "use the typed name"
    // and falls back to it when nothing matches.
    std::vector<Choice> choices { { JournalSession::other, {}, "Something else (name it below)" } };

    for (const auto& routine : page.getJournal().routines)
        choices.push_back ({ JournalSession::routine, routine.id, routine.name });

    if (const auto* library = page.getLibrary())
        for (const auto& song : library->songs)
            choices.push_back ({ JournalSession::song, song.id, getSongLabel (song) });

    return choices;
}

// Lists today and the 30 days before it, so an index equals the number of days back. An edited
// line keeps its exact start time in its day's entry, so saving without changing the day doesn't
// move it to noon. A line older than that, or dated in the future, gets an extra entry at the end,
// with its year.
std::vector<JournalDialogs::Day> JournalDialogs::getDayChoices (juce::Time now, const JournalSession* editedLine, int& selected)
{
    std::vector<Day> days;
    const auto midnight = localMidnight (now);

    for (int i = 0; i <= 30; ++i)
    {
        // Noon of the calendar day i days back, whatever the clock changes in between.
        const auto noon = localNoon (midnight - juce::RelativeTime::hours (24.0 * i - 12.0));
        const auto text = i == 0 ? juce::String ("Today") : i == 1 ? juce::String ("Yesterday")
                        : juce::Time::getWeekdayName (noon.getDayOfWeek(), true) + " " + juce::String (noon.getDayOfMonth())
                            + " " + juce::Time::getMonthName (noon.getMonth(), true);
        // Today carries a default Time instead of noon, and the callback passes it on as it is.
        days.push_back ({ text, i == 0 ? juce::Time() : noon });
    }

    selected = 0;

    if (editedLine != nullptr)
    {
        const auto start = editedLine->start;
        const int back = daysBetween (start, now);

        if (back >= 0 && back <= 30)
        {
            days[(size_t) back].value = start;
            selected = back;
        }
        else
        {
            days.push_back ({ juce::String (start.getDayOfMonth()) + " " + juce::Time::getMonthName (start.getMonth(), true)
                                  + " " + juce::String (start.getYear()),
                              start });
            selected = (int) days.size() - 1;
        }
    }

    return days;
}

// An index out of range, or one of a line that wasn't entered by hand, opens the dialog for adding
// instead.
void JournalDialogs::promptManual (int lineIndex)
{
    const auto& sessions = page.getJournal().sessions;
    const JournalSession* line = juce::isPositiveAndBelow (lineIndex, (int) sessions.size()) && sessions[(size_t) lineIndex].manual
                                   ? &sessions[(size_t) lineIndex] : nullptr;
    const bool editing = line != nullptr;

    const auto choices = getWhatChoices();
    int whatIndex = 0;

    // A routine or song that is no longer offered leaves the selection on the free-text entry.
    if (editing && line->kind != JournalSession::other)
        for (size_t i = 0; i < choices.size(); ++i)
            if (choices[i].kind == line->kind && choices[i].id == line->id)
                whatIndex = (int) i;

    int dayIndex = 0;
    const auto days = getDayChoices (juce::Time::getCurrentTime(), line, dayIndex);

    auto* dialog = new NotesAlertWindow (editing ? "Edit practice" : "Add practice",
                                         "Practice away from Tonmarr, or anything the log missed.", &page);

    juce::StringArray whatItems, dayItems;

    for (size_t i = 0; i < choices.size(); ++i)
        whatItems.add (i == 0 ? choices[i].label
                              : (choices[i].kind == JournalSession::routine ? "Routine: " : "Song: ") + choices[i].label);

    for (const auto& day : days)
        dayItems.add (day.text);

    dialog->addComboBox ("what", whatItems, "What");
    dialog->getComboBoxComponent ("what")->setSelectedItemIndex (whatIndex, juce::dontSendNotification);
    dialog->addTextEditor ("name", editing && line->kind == JournalSession::other ? line->label : juce::String(),
                           "Name (for something else)");
    dialog->getTextEditor ("name")->setInputRestrictions (200);
    dialog->addComboBox ("day", dayItems, "Day");
    dialog->getComboBoxComponent ("day")->setSelectedItemIndex (dayIndex, juce::dontSendNotification);
    // Rounds to whole minutes, so 100 seconds show as 2 and 20 seconds as 0, which the range check
    // in the callback won't accept.
    dialog->addTextEditor ("minutes", editing ? juce::String ((juce::int64) std::nearbyint (line->seconds / 60.0)) : juce::String ("30"),
                           "Minutes");
    dialog->getTextEditor ("minutes")->setInputRestrictions (4, "0123456789");
    dialog->addButton (editing ? "Save" : "Add", 1, juce::KeyPress (juce::KeyPress::returnKey));
    dialog->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    dialog->layout (dialogWidth);

    juce::Component::SafePointer<PracticeJournalComponent> safePage (&page);
    const auto lineId = editing ? line->id : juce::String();
    const auto lineStart = editing ? line->start : juce::Time();

    // Choices and days are captured by value, so the selected indexes still match the lists shown
    // even if the library or routines change meanwhile.
    runModal (dialog, [safePage, dialog, editing, lineIndex, lineId, lineStart, choices, days] (int result)
    {
        if (result != 1 || safePage == nullptr)
            return;

        // A box without a selection reports -1, which becomes the first entry.
        const int what = juce::jlimit (0, (int) choices.size() - 1, juce::jmax (0, dialog->getComboBoxComponent ("what")->getSelectedItemIndex()));
        const int day = juce::jlimit (0, (int) days.size() - 1, juce::jmax (0, dialog->getComboBoxComponent ("day")->getSelectedItemIndex()));
        const auto& choice = choices[(size_t) what];
        // The typed name counts only for the free-text entry; with a routine or song selected it
        // is ignored.
        const auto label = what == 0 ? dialog->getTextEditorContents ("name").trim() : choice.label;
        const int minutes = dialog->getTextEditorContents ("minutes").getIntValue();

        // 1440 minutes is 24 hours. The field admits four digits, up to 9999, and an empty one
        // reads as 0, so both ends need checking.
        if (label.isNotEmpty() && minutes >= 1 && minutes <= 1440)
        {
            if (! editing)
            {
                safePage->addManualLine (choice.kind, choice.id, label, days[(size_t) day].value, minutes);
                return;
            }

            const auto& sessions = safePage->getJournal().sessions;

            // The index may point at another line by now, so id and start must both still match;
            // otherwise nothing is changed. The bounds test comes first because it guards the two
            // lookups.
            if (juce::isPositiveAndBelow (lineIndex, (int) sessions.size())
                && sessions[(size_t) lineIndex].id == lineId && sessions[(size_t) lineIndex].start == lineStart)
                safePage->editManualLine (lineIndex, choice.kind, choice.id, label, days[(size_t) day].value, minutes);

            return;
        }

        // The dialog is closing at this point and isn't opened again, so the entries have to be
        // typed anew. A missing name is reported ahead of wrong minutes.
        showOkAlert (juce::MessageBoxIconType::NoIcon, "Add practice",
                     label.isNotEmpty() ? "Enter the minutes you practised (1 to 1440)."
                                        : "Name what you practised, or choose a routine or song.",
                     safePage.getComponent(), nullptr);
    });
}

//==============================================================================
void JournalDialogs::confirmClearGroup (const juce::String& key)
{
    // The display name serves only the texts; the callback clears by key.
    const auto name = JournalLogGroups::displayName (key);
    juce::Component::SafePointer<PracticeJournalComponent> safePage (&page);

    showConfirmation ("Clear " + name,
                      "Delete the practice log's lines for " + name
                          + "? Routine totals count only the lines that are left. This can't be undone.",
                      &page, [safePage, key] (int result)
    {
        if (result == 1 && safePage != nullptr)
            safePage->clearGroup (key);
    });
}

void JournalDialogs::confirmClearLog (bool oldLinesOnly)
{
    juce::Component::SafePointer<PracticeJournalComponent> safePage (&page);

    showConfirmation (oldLinesOnly ? "Clear Old Lines" : "Clear Log",
                      oldLinesOnly ? "Delete the practice log's lines older than 30 days? Routine totals count only the lines that are left. "
                                     "Goals and routines are kept. This can't be undone."
                                   : "Delete every line of the practice log? Routine totals start again from zero. "
                                     "Goals and routines are kept. This can't be undone.",
                      &page, [safePage, oldLinesOnly] (int result)
    {
        if (result != 1 || safePage == nullptr)
            return;

        auto& journal = safePage->getJournal();
        // The 30 days count back from the moment of confirming, not from when the question
        // appeared. A default Time stands for no cut-off, which clears the whole log.
        journal.clearLog (oldLinesOnly ? juce::Time::getCurrentTime() - juce::RelativeTime::days (30) : juce::Time());
        journal.editsDirty = true;
        safePage->refresh();

        // Called last, so a listener finds the log already cleared and the page refreshed.
        if (safePage->onJournalChanged != nullptr)
            safePage->onJournalChanged();
    });
}
