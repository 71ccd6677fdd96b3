// The Journal page in the Practice view: goals with their progress, the log
// in its groups, and the dialogs that add goals and lines, edit them and clear
// the log, each checked through journal.xml.

#include "journal/JournalGoalList.h"
#include "journal/JournalLogList.h"
#include "journal/NotesAlertWindow.h"
#include "practice/PracticeRig.h"
#include "support/BareDisplay.h"
#include "look/Palette.h"
#include "ui/StrumhallLookAndFeel.h"

using namespace practicetest;
using testsupport::pump;
using testsupport::pumpUntil;

// Drives the journal page of a practice view through its menus, rows and modal alerts, then
// compares the page, the journal in memory and journal.xml on disk. A test builds a JournalRig,
// opens a dialog through a page method, picks it up with waitForAlert, fills in its fields and
// hands over to answer, which waits until the alert is gone before the results are checked. The
// inspector reaches the page's inner lists and buttons for the tests; it holds a plain reference,
// so the page must outlive it. The fixture owns the look and feel that serves as the
// application-wide default during a test.
class PracticeJournalComponentInspector
{
public:
    explicit PracticeJournalComponentInspector (PracticeJournalComponent& p) : page (p) {}

    auto& goals()            { return *page.goalList; }
    auto& log()              { return *page.logList; }
    auto& addGoalButton()    { return page.addGoalButton; }
    auto& addPracticeButton(){ return page.addPracticeButton; }
    auto& logViewport()      { return page.logViewport; }

private:
    PracticeJournalComponent& page;
};

namespace
{
    class JournalPageGui : public testing::Test
    {
    protected:
        void SetUp() override
        {
            prepareBareDisplay();
            juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
        }

        void TearDown() override
        {
            // An alert left open by a failed test would still be modal in the next one.
            // exitModalState finishes through the message loop, so each round pumps before
            // modalAlert is asked again.
            while (auto* alert = modalAlert())
                alert->exitModalState (0), pump (20);

            // The default is a raw pointer to a member of this fixture, so it has to be cleared
            // before the fixture is destroyed.
            juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        }

        StrumhallLookAndFeel lookAndFeel;
    };

    // Pumps messages for up to 5000 ms until the modal alert carries this title. The title is the
    // only thing matched, so a previous alert with the same title must be gone first; answer sees
    // to that.
    juce::AlertWindow& waitForAlert (const juce::String& title)
    {
        // EXPECT rather than ASSERT, because a gtest ASSERT returns without a value and can't be
        // used in a function that returns a reference.
        EXPECT_TRUE (pumpUntil ([&] { return modalAlert() != nullptr && modalAlert()->getName() == title; }, 5000)) << title;
        return *modalAlert();
    }

    // Answers the alert and waits until its answer has been acted on.
    void answer (int result)
    {
        // The SafePointer turns null when the alert is deleted, which is the signal waited for
        // below. The alert must already be up when this is called, and references to it or its
        // editors are dead afterwards.
        juce::Component::SafePointer<juce::Component> gone (modalAlert());
        ASSERT_NE (gone, nullptr);
        modalAlert()->exitModalState (result);
        ASSERT_TRUE (pumpUntil ([&] { return gone == nullptr; }, 5000));
    }

    // The description reads as the title, a full stop and then the message: "Add goal. Progress
    // comes..." gives "Progress comes...". Without that prefix the result is an empty string, so a
    // comparison with a real message fails.
    juce::String messageOf (const juce::AlertWindow& alert)
    {
        return alert.getDescription().fromFirstOccurrenceOf (alert.getName() + ". ", false, false);
    }

    // The notes editor is a member of NotesAlertWindow, not a text editor looked up by name, hence
    // the cast. Other alerts give null.
    juce::TextEditor* notesOf (juce::AlertWindow& alert)
    {
        if (auto* notesAlert = dynamic_cast<NotesAlertWindow*> (&alert))
            return &notesAlert->notes;

        return nullptr;
    }

    // A local time on the calendar day that lies daysBack before today; localDay (1, 12, 45) is
    // yesterday at 12:45.
    juce::Time localDay (int daysBack, int hour, int minute = 0)
    {
        const auto now = juce::Time::getCurrentTime();
        // Days are subtracted as spans of 24 hours. Starting from noon keeps the result on the
        // right date when the clocks change, as it then lands on 11:00 or 13:00; starting near
        // midnight could slip to a neighbouring day.
        const auto day = juce::Time (now.getYear(), now.getMonth(), now.getDayOfMonth(), 12, 0, 0, 0, true)
                         - juce::RelativeTime::days (daysBack);
        return juce::Time (day.getYear(), day.getMonth(), day.getDayOfMonth(), hour, minute, 0, 0, true);
    }

    // Calls mouseUp directly with a single click that hasn't moved, in the component's own
    // coordinates. No mouseDown is sent and nothing is pumped, so the effect can be checked right
    // after the call.
    void click (juce::Component& c, int x, int y, bool right = false)
    {
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        const auto mods = right ? juce::ModifierKeys::rightButtonModifier : juce::ModifierKeys::leftButtonModifier;
        const auto now = juce::Time::getCurrentTime();
        juce::MouseEvent e (source, { (float) x, (float) y }, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now,
                            { (float) x, (float) y }, now, 1, false);
        c.mouseUp (e);
    }

    // A practice view with the journal showing and two songs, "One" by "Band" with 3 stars and
    // "Two" with 5, both in the setlist "Friday". The tests rely on these values for menu texts,
    // goal progress and titles.
    struct JournalRig : PracticeRig
    {
        JournalRig()
        {
            auto& view = make();
            view.setSize (1040, 580);
            addSong ("One");
            addSong ("Two");
            auto& songs = view.getLibrary().songs;
            songs[0].artist = "Band";
            songs[0].rating = 3;
            songs[0].setlists = { "Friday" };
            songs[1].rating = 5;
            songs[1].setlists = { "Friday" };
            view.setJournalVisible (true);
        }

        PracticeJournalComponent& page()   { return in().journalPage(); }
        PracticeJournal& journal()         { return view->getJournal(); }

        // The journal as the file holds it after the view's save.
        std::unique_ptr<PracticeJournal> saved()
        {
            view->saveChanges();
            // A second journal object is read from disk, so the checks see what was written and
            // not what the view holds in memory.
            return std::make_unique<PracticeJournal> (folder / "journal.xml");
        }
    };
}

//==============================================================================
TEST_F (JournalPageGui, GoalsAreAddedEditedAndCompletedThroughTheirDialogs)
{
    JournalRig rig;
    auto& page = rig.page();
    PracticeJournalComponentInspector in (page);
    const auto songId = rig.view->getLibrary().songs[0].id;

    // The placeholder while there are no goals.
    ASSERT_EQ (in.goals().getRows().size(), 1u);
    EXPECT_EQ (in.goals().getRows()[0].kind, PracticeJournalComponent::GoalList::Row::placeholder);

    // The add-goal menu names the setlists and the songs.
    const auto menu = page.buildAddGoalMenu();
    juce::StringArray items;
    // The true makes the iterator go into submenus as well, so the test doesn't depend on which
    // level an item sits.
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        items.add (it.getItem().text);
    EXPECT_TRUE (items.contains ("Song progress (stars)"));
    EXPECT_TRUE (items.contains ("Friday"));
    EXPECT_TRUE (items.contains ("One - Band"));
    EXPECT_TRUE (items.contains ("All songs"));
    EXPECT_TRUE (items.contains ("Something else..."));

    // A song goal starts with the song's title and shows its rating.
    page.addGoalMenuChosen (1000);
    auto& add = waitForAlert ("Add goal");
    EXPECT_EQ (add.getTextEditorContents ("title"), "Learn One");
    EXPECT_EQ (messageOf (add), "Progress comes from the song's PROGRESS stars (One, now 3).");
    // Item indexes start at zero, so index 4 is the preset of 5 stars, and index 2 chosen below is
    // saved as 3 stars.
    EXPECT_EQ (add.getComboBoxComponent ("stars")->getSelectedItemIndex(), 4);
    add.getComboBoxComponent ("stars")->setSelectedItemIndex (2);
    notesOf (add)->setText ("Slowly first");
    answer (1);

    ASSERT_EQ (rig.journal().goals.size(), 1u);
    const auto goalId = rig.journal().goals[0].id;
    {
        const auto file = rig.saved();
        ASSERT_EQ (file->goals.size(), 1u);
        EXPECT_EQ (file->goals[0].kind, JournalGoal::Kind::song);
        EXPECT_EQ (file->goals[0].songId, songId);
        EXPECT_EQ (file->goals[0].stars, 3);
        EXPECT_EQ (file->goals[0].notes, "Slowly first");
    }

    // Reached: rating 3 of 3 stars.
    ASSERT_EQ (in.goals().getRows().size(), 1u);
    // The clicks further down depend on this height: the row below the song goal starts at y = 84.
    EXPECT_EQ (in.goals().getRowHeight (in.goals().getRows()[0]), 84);

    // Editing with an empty title keeps the title but takes the new notes.
    page.showGoalEditor (JournalGoal::Kind::text, {}, {}, goalId);
    auto& edit = waitForAlert ("Edit goal");
    EXPECT_EQ (edit.getTextEditorContents ("title"), "Learn One");
    EXPECT_EQ (notesOf (edit)->getText(), "Slowly first");
    // A title of spaces counts as empty. The notes are trimmed on the way in, so "  Up to tempo  "
    // is stored without its outer spaces.
    edit.getTextEditor ("title")->setText ("   ");
    notesOf (edit)->setText ("  Up to tempo  ");
    answer (1);
    {
        const auto file = rig.saved();
        ASSERT_EQ (file->goals.size(), 1u);
        EXPECT_EQ (file->goals[0].title, "Learn One");
        EXPECT_EQ (file->goals[0].notes, "Up to tempo");
    }

    // A text goal needs a title; a click in its circle sets it done and
    // moves it under COMPLETED, which opens with a click on its header.
    page.addGoalMenuChosen (1);
    waitForAlert ("Add goal").getTextEditor ("title")->setText ("");
    // Confirming without a title adds nothing, so the count stays at the one song goal.
    answer (1);
    EXPECT_EQ (rig.journal().goals.size(), 1u);

    page.addGoalMenuChosen (1);
    waitForAlert ("Add goal").getTextEditor ("title")->setText ("Learn the modes");
    answer (1);
    ASSERT_EQ (rig.journal().goals.size(), 2u);

    // y = 94 is 10 pixels into the second row, and x = 8 falls in its circle. The text goal was
    // added last, so it is goals[1]; a completed time other than zero marks it done.
    click (in.goals(), 8, 84 + 10);
    ASSERT_NE (rig.journal().goals[1].completed.toMilliseconds(), 0);
    ASSERT_EQ (in.goals().getRows().size(), 2u);
    EXPECT_EQ (in.goals().getRows()[1].kind, PracticeJournalComponent::GoalList::Row::completedHeader);

    // The same height now hits the COMPLETED header, which took the place of the row that moved. x
    // = 100 is well clear of the circle's column.
    click (in.goals(), 100, 84 + 10);
    ASSERT_EQ (in.goals().getRows().size(), 3u);
    EXPECT_EQ (in.goals().getRows()[2].kind, PracticeJournalComponent::GoalList::Row::completedGoal);
    EXPECT_NE (rig.saved()->goals[1].completed.toMilliseconds(), 0);

    // A setlist goal counts the setlist's songs at its stars.
    const auto setlistGoal = page.addGoal (JournalGoal::Kind::setlist, {}, 4, {}, " Friday ", {});
    ASSERT_NE (rig.journal().findGoal (setlistGoal), nullptr);
    EXPECT_EQ (rig.journal().findGoal (setlistGoal)->title, "Friday at 4 stars");
}

TEST_F (JournalPageGui, TheLogShowsItsGroupsAndTakesLinesByHand)
{
    JournalRig rig;
    auto& page = rig.page();
    PracticeJournalComponentInspector in (page);
    const auto now = juce::Time::getCurrentTime();

    // An automatic line of today and one of two years ago.
    JournalSession line;
    line.kind = JournalSession::song;
    line.id = rig.view->getLibrary().songs[1].id;
    line.label = "Two";
    // Months count from zero, so 5 is June. Being two years back puts the line under a year header
    // instead of among the current months.
    line.start = juce::Time (now.getYear() - 2, 5, 10, 12, 0, 0, 0, true);
    line.end = line.start + juce::RelativeTime::minutes (20);
    line.seconds = 1200;
    // push_back stores a copy, so the same object can be changed and added again for today's line.
    rig.journal().sessions.push_back (line);
    line.start = now - juce::RelativeTime::minutes (10);
    line.end = now;
    line.seconds = 600;
    rig.journal().sessions.push_back (line);
    // The lines went straight into the journal, past the page's own methods, so the list has to be
    // rebuilt by hand.
    page.refresh();

    // Writes the visible rows as one letter each. "MLY" is this month's header, its open line and
    // the closed older year; the newest comes first although the old line was added first.
    const auto kinds = [&]
    {
        juce::String out;
        for (const auto& row : in.log().getRows())
            out << (row.kind == JournalLogRow::yearHeader ? "Y" : row.kind == JournalLogRow::monthHeader ? "M" : "L");
        return out;
    };
    EXPECT_EQ (kinds(), "MLY");
    EXPECT_EQ (in.log().getTooltipForRow (0),
               "10 min practised in " + JournalLogGroups::displayName (JournalLogGroups::monthKey (now))
                   + ".\nClick to open or close it. Right-click to clear it.");

    // Clicking the old year's header opens it and shows its month.
    click (in.log(), 50, 2 * 30 + 10);
    EXPECT_EQ (kinds(), "MLYM");

    // Add practice: "Yesterday", 45 minutes of something named by hand.
    page.promptManual (-1);
    auto& add = waitForAlert ("Add practice");
    EXPECT_EQ (add.getComboBoxComponent ("what")->getItemText (0), "Something else (name it below)");
    EXPECT_EQ (add.getComboBoxComponent ("what")->getItemText (1), "Song: One - Band");
    EXPECT_EQ (add.getComboBoxComponent ("day")->getItemText (0), "Today");
    EXPECT_EQ (add.getComboBoxComponent ("day")->getItemText (1), "Yesterday");
    EXPECT_EQ (add.getTextEditorContents ("minutes"), "30");
    add.getTextEditor ("name")->setText ("Lesson with Sam");
    add.getComboBoxComponent ("day")->setSelectedItemIndex (1);
    add.getTextEditor ("minutes")->setText ("45");
    answer (1);

    {
        PracticeJournal file (rig.folder / "journal.xml");   // saved through onJournalChanged
        const auto manual = std::find_if (file.sessions.begin(), file.sessions.end(), [] (const auto& s) { return s.manual; });
        ASSERT_NE (manual, file.sessions.end());
        EXPECT_EQ (manual->label, "Lesson with Sam");
        EXPECT_EQ (manual->kind, JournalSession::other);
        // A line for yesterday is placed at noon, and its end follows from the minutes: 12:00 plus
        // 45 gives 12:45.
        EXPECT_EQ (manual->start, localDay (1, 12));
        EXPECT_EQ (manual->end, localDay (1, 12, 45));
    }

    // Refused input is explained and changes nothing.
    const auto lines = rig.journal().sessions.size();
    page.promptManual (-1);
    // 1441 is one past the longest line accepted, the 1440 minutes of a full day.
    waitForAlert ("Add practice").getTextEditor ("minutes")->setText ("1441");
    modalAlert()->getTextEditor ("name")->setText ("Scales");
    answer (1);
    // The explanation has the same title as the dialog it follows. This can't match the old dialog
    // by mistake, because answer has waited for its deletion.
    EXPECT_EQ (messageOf (waitForAlert ("Add practice")), "Enter the minutes you practised (1 to 1440).");
    answer (0);
    page.promptManual (-1);
    // The minutes keep their preset of 30, so the missing name is the one thing left to refuse.
    waitForAlert ("Add practice");
    answer (1);
    EXPECT_EQ (messageOf (waitForAlert ("Add practice")), "Name what you practised, or choose a routine or song.");
    answer (0);
    EXPECT_EQ (rig.journal().sessions.size(), lines);

    // Editing the manual line keeps its start when the day is left alone.
    int manualIndex = -1;
    for (size_t i = 0; i < rig.journal().sessions.size(); ++i)
        if (rig.journal().sessions[i].manual)
            manualIndex = (int) i;
    ASSERT_GE (manualIndex, 0);
    page.promptManual (manualIndex);
    auto& edit = waitForAlert ("Edit practice");
    EXPECT_EQ (edit.getComboBoxComponent ("day")->getSelectedItemIndex(), 1);
    EXPECT_EQ (edit.getTextEditorContents ("minutes"), "45");
    edit.getTextEditor ("minutes")->setText ("50");
    answer (1);
    {
        PracticeJournal file (rig.folder / "journal.xml");
        const auto manual = std::find_if (file.sessions.begin(), file.sessions.end(), [] (const auto& s) { return s.manual; });
        ASSERT_NE (manual, file.sessions.end());
        EXPECT_EQ (manual->start, localDay (1, 12));
        // 50 minutes are 3000 seconds; the start is still yesterday at noon.
        EXPECT_DOUBLE_EQ (manual->seconds, 3000.0);
    }

    // The log's menu offers clearing; the whole log goes after confirmation.
    const auto menu = page.buildLogMenu (-1, {});
    juce::StringArray items;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().isEnabled)
            items.add (it.getItem().text);
    EXPECT_TRUE (items.contains ("Clear lines older than 30 days..."));
    EXPECT_TRUE (items.contains ("Clear the whole log..."));

    // Answering 0 cancels, and the file must still hold its lines. The same choice is then made
    // again and confirmed with 1.
    page.logMenuChosen (3, -1, {}, {}, {});
    answer (0);
    EXPECT_FALSE (PracticeJournal (rig.folder / "journal.xml").sessions.empty());

    page.logMenuChosen (3, -1, {}, {}, {});
    EXPECT_EQ (messageOf (waitForAlert ("Clear Log")),
               "Delete every line of the practice log? Routine totals start again from zero. Goals and routines are kept. This can't be undone.");
    answer (1);
    EXPECT_TRUE (PracticeJournal (rig.folder / "journal.xml").sessions.empty());
    EXPECT_TRUE (in.log().getRows().empty());
}

TEST_F (JournalPageGui, ThePageAsAPlayerSeesIt)
{
    JournalRig rig;
    auto& page = rig.page();
    const auto now = juce::Time::getCurrentTime();

    page.addGoal (JournalGoal::Kind::song, {}, 5, rig.view->getLibrary().songs[0].id, {}, "Clean at 120");
    page.addGoal (JournalGoal::Kind::setlist, "Play Friday", 4, {}, "Friday", {});
    page.addGoal (JournalGoal::Kind::text, "Learn the modes", 5, {}, {}, {});
    // 2700 seconds are the 45 minutes expected in the week total below, and three hours ago lies
    // well within its 7 days.
    rig.journal().addManualSession (JournalSession::other, {}, "Lesson", now - juce::RelativeTime::hours (3), 2700);
    page.refresh();

    const auto image = page.createComponentSnapshot (page.getLocalBounds());
    const auto folder = juce::File (TONMARR_FIXTURES_DIR).getParentDirectory().getChildFile ("screenshots");
    folder.createDirectory();
    const auto shot = folder.getChildFile ("journal-page.png");
    // A FileOutputStream appends to a file that exists, so an old screenshot has to go first. The
    // block below closes the stream, which flushes the image to disk.
    shot.deleteFile();
    {
        juce::FileOutputStream out (shot);
        juce::PNGImageFormat().writeImageToStream (image, out);
    }

    // The page's panels are drawn in the panel colour, the timer to the right.
    const auto goals = page.getLocalBounds().reduced (16).withTrimmedTop (42);
    // The colour must match exactly, so this point has to stay free of text and rows if the layout
    // changes.
    EXPECT_EQ (image.getPixelAt (goals.getX() + 6, goals.getY() + 40), Palette::panel);
    // The text shortens as the number passed in falls: the full sentence at 400, a short form at
    // 90, nothing at 10.
    EXPECT_EQ (page.getWeekTotalText (400), "45 min in the last 7 days");
    EXPECT_EQ (page.getWeekTotalText (90), juce::String::fromUTF8 ("45 min \xc2\xb7 7 days"));
    EXPECT_EQ (page.getWeekTotalText (10), "");
}

TEST_F (JournalPageGui, TheGoalPlaceholderWrapsItsTextInsteadOfSqueezingIt)
{
    JournalRig rig;
    auto& page = rig.page();
    // The inspector is a temporary, but the reference it returns is to the page's own list and
    // stays valid.
    auto& goals = PracticeJournalComponentInspector (page).goals();

    // The rows of the goal list that hold text, as bands of lines.
    const auto textBands = [&]
    {
        // Only the top 60 pixels are drawn, and a pixel row counts as text once a pixel in it is
        // brighter than 0.35. A band starts where a text row follows one without text, so two
        // lines with a dark gap give 2 and one squeezed line gives 1.
        const auto image = goals.createComponentSnapshot (goals.getLocalBounds().withHeight (60));
        int bands = 0;
        bool inText = false;

        for (int y = 0; y < image.getHeight(); ++y)
        {
            bool text = false;

            for (int x = 0; x < image.getWidth() && ! text; ++x)
                text = image.getPixelAt (x, y).getBrightness() > 0.35f;

            bands += text && ! inText ? 1 : 0;
            inText = text;
        }

        return bands;
    };

    // Both the placeholder and a read error are whole sentences over two lines.
    ASSERT_LT (goals.getWidth(), 600) << "a list narrower than the sentence, as the page has it";
    EXPECT_GE (textBands(), 2);
    // Setting the error directly stands in for a failed read; refresh then brings it to the list
    // in place of the placeholder.
    rig.journal().readError = "journal.xml could not be read: it is not a journal file. Your saved file has been preserved.";
    page.refresh();
    EXPECT_GE (textBands(), 2);
}
