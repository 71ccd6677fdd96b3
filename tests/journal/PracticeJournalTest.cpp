// journal.xml: reading, writing and refusing, the log's hand-entered lines,
// clearing and totals, and the month and year groups the Journal page shows.

#include "journal/JournalLogGroups.h"
#include "journal/PracticeJournal.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using testsupport::TempFolder;

namespace
{
    // Midday is the default so that tests which care about the day alone stay well away from
    // midnight.
    juce::Time at (int year, int month, int day, int hour = 12, int minute = 0)
    {
        // Months come in as 1 to 12, but juce::Time counts them from 0, so at (2025, 3, 5) passes
        // 2 and means 5 March. The last argument makes it local time.
        return juce::Time (year, month - 1, day, hour, minute, 0, 0, true);
    }

    // Version 2 is the default because it is the version save() writes; a test passes 3 to stand
    // for a file from a newer program.
    juce::String xmlFor (const juce::String& body, int version = 2)
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TonmarrJournal version=\"" + juce::String (version) + "\">"
               + body + "</TonmarrJournal>";
    }

    // Tests push these lines straight into sessions, which goes past the checks in
    // addManualSession. That is how lines of 30 or 59 seconds get into a log. The caller has to
    // keep them in order of start.
    JournalSession line (juce::Time start, double seconds, JournalSession::Kind kind = JournalSession::song,
                         const juce::String& id = "song-1")
    {
        JournalSession s;
        s.kind = kind;
        s.id = id;
        s.label = "Line";
        s.start = start;
        // The end is worked out from the start, so a line at 10:00 lasting 1200 seconds ends at
        // 10:20. The tests of lastPracticed, secondsSince and clearLog rest on this.
        s.end = start + juce::RelativeTime::seconds (seconds);
        s.seconds = seconds;
        return s;
    }
}

//==============================================================================
TEST (PracticeJournal, RoundTripKeepsEverythingItReads)
{
    // Every value set here differs from its neighbours or is an odd one, such as 0.75 for the
    // speed, so a field that was left out or mixed up in the file shows up when it is read again.
    TempFolder temp;
    const auto file = temp / "journal.xml";

    {
        // The first journal lives in its own block and is gone before the file is read again, so
        // the values checked later can have come from the file alone.
        PracticeJournal journal (file);
        journal.timerSeconds = 240;
        journal.timerMetronome = true;
        journal.trackingEnabled = false;

        JournalRoutine routine;
        routine.id = "r1";
        routine.name = "Warm-up";
        JournalRoutine::Step step;
        step.name = "Chromatic";
        step.seconds = 120;
        step.metronome = true;
        step.bpm = 90;
        step.meterNumerator = 6;
        step.meterDenominator = 8;
        // push_back copies the step, so the same variable can be changed and pushed again. Fields
        // that are not set again carry over: the second step also lasts 120 seconds and keeps the
        // 6/8 meter.
        routine.steps.push_back (step);
        step.name = "Song";
        step.metronome = false;
        step.songId = "song-1";
        step.speed = 0.75;
        step.from = 12.5;
        routine.steps.push_back (step);
        journal.routines.push_back (routine);

        JournalGoal goal;
        goal.id = "g1";
        goal.kind = JournalGoal::Kind::setlist;
        goal.title = "Play Friday";
        goal.setlist = "Friday";
        goal.stars = 3;
        goal.notes = "All of it";
        goal.created = at (2025, 3, 5, 14, 7);
        journal.goals.push_back (goal);

        // The result is the index of the new line, 0 in an empty log. The spaces around the label
        // are trimmed before it is stored, as the check on "Lesson" shows.
        EXPECT_EQ (journal.addManualSession (JournalSession::other, {}, "  Lesson  ", at (2025, 3, 4, 18), 3600.0), 0);
        ASSERT_TRUE (journal.save());
        // Adding the line marked the journal as edited; a successful save takes the mark away
        // again.
        EXPECT_FALSE (journal.editsDirty);
    }

    // The text is kept so that the second save can be compared with the first, character by
    // character.
    const auto written = file.loadFileAsString();
    PracticeJournal again (file);
    EXPECT_TRUE (again.readError.isEmpty());
    EXPECT_EQ (again.timerSeconds, 240);
    EXPECT_TRUE (again.timerMetronome);
    EXPECT_FALSE (again.trackingEnabled);
    ASSERT_EQ (again.routines.size(), 1u);
    ASSERT_EQ (again.routines[0].steps.size(), 2u);
    // Two steps of 120 seconds each, the second one having kept its length from the first.
    EXPECT_EQ (again.routines[0].totalSeconds(), 240);
    EXPECT_EQ (again.routines[0].steps[0].meterNumerator, 6);
    EXPECT_EQ (again.routines[0].steps[0].meterDenominator, 8);
    EXPECT_DOUBLE_EQ (again.routines[0].steps[1].speed, 0.75);
    EXPECT_DOUBLE_EQ (again.routines[0].steps[1].from, 12.5);
    ASSERT_NE (again.findGoal ("g1"), nullptr);
    EXPECT_EQ (again.findGoal ("g1")->setlist, "Friday");
    // The creation time comes back to the minute, not just as a date.
    EXPECT_EQ (again.findGoal ("g1")->created, at (2025, 3, 5, 14, 7));
    EXPECT_EQ (again.findGoal ("nope"), nullptr);
    ASSERT_EQ (again.sessions.size(), 1u);
    EXPECT_EQ (again.sessions[0].label, "Lesson");
    EXPECT_TRUE (again.sessions[0].manual);
    // Starting at 18:00 and lasting 3600 seconds, the lesson ends at 19:00.
    EXPECT_EQ (again.sessions[0].end, at (2025, 3, 4, 19));

    // Nothing changed: the same bytes again.
    ASSERT_TRUE (again.save());
    // Comparing the whole text also catches a changed order of attributes or another way of
    // writing a number.
    EXPECT_EQ (file.loadFileAsString(), written);
}

// A file that was refused on loading has to stay byte for byte as it was, even when the journal in
// memory is edited and saved. Otherwise a damaged file, or one of another program, would be
// replaced by a nearly empty journal.
TEST (PracticeJournal, RefusedFilesAreNeverOverwritten)
{
    // Each case writes its own bad file and names the message that readError must hold after
    // loading.
    struct Case { const char* name; std::function<void (const juce::File&)> write; const char* error; };

    const Case cases[] = {
        { "malformed", [] (const juce::File& f) { f.replaceWithText ("<TonmarrJournal version=\"2\"><Goals>"); },
          PracticeJournal::unreadableMessage },
        { "another root", [] (const juce::File& f) { f.replaceWithText ("<PracticeLibrary/>"); },
          PracticeJournal::unreadableMessage },
        { "oversized", [] (const juce::File& f)
          {
              // The stream is closed when the lambda returns, so all of the bytes are on disk
              // before the journal opens the file.
              juce::FileOutputStream out (f);
              // A well-formed journal comes first and maxFileBytes zero bytes follow, so the file
              // is over the limit by the length of the XML. The expected message is the one for
              // size, not the one for unreadable text.
              out.writeText (xmlFor ({}), false, false, nullptr);
              juce::MemoryBlock padding ((size_t) PracticeJournal::maxFileBytes, true);
              out.write (padding.getData(), padding.getSize());
          }, PracticeJournal::tooLargeMessage },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TempFolder temp;
        const auto file = temp / "journal.xml";
        c.write (file);
        // The file is compared as raw bytes, because the padded case is not plain text.
        juce::MemoryBlock before;
        file.loadFileAsData (before);

        PracticeJournal journal (file);
        EXPECT_EQ (journal.readError, c.error);
        // With a goal added and the journal marked as edited there is something to write, so it is
        // the refused load that makes save() return false.
        journal.goals.push_back ({ "g", "Edited", {}, {}, {}, JournalGoal::Kind::text, 5, {}, {} });
        journal.editsDirty = true;
        EXPECT_FALSE (journal.save());
        juce::MemoryBlock after;
        file.loadFileAsData (after);
        EXPECT_TRUE (after == before);
    }
}

// Version 3 is above what save() writes. Such a file is read as far as it is understood, and
// before the first rewrite its text goes to a second file, since the rewrite puts the lower
// version number on it.
TEST (PracticeJournal, ANewerFileIsCopiedOnceBeforeItIsRewritten)
{
    TempFolder temp;
    const auto file = temp / "journal.xml";
    const auto original = xmlFor ("<Goals><Goal id=\"g\" title=\"Keep\"/></Goals><Future a=\"1\"/>", 3);
    // The line ending is given because replaceWithText would otherwise turn the newline after the
    // XML declaration into a carriage return and newline, and the copy would no longer equal the
    // original string.
    file.replaceWithText (original, false, false, "\n");

    PracticeJournal journal (file);
    EXPECT_TRUE (journal.readError.isEmpty());
    // Nothing was edited, yet this save writes: the file afterwards carries version 2.
    ASSERT_TRUE (journal.save());

    EXPECT_EQ ((temp / "journal.newer-version.xml").loadFileAsString(), original);
    const auto rewritten = file.loadFileAsString();
    EXPECT_TRUE (rewritten.contains ("version=\"2\""));
    // An element the journal does not know is carried over into the rewritten file as well, so it
    // is not left to the copy alone.
    EXPECT_TRUE (rewritten.contains ("<Future a=\"1\"/>"));

    // The copy is made once: a later save leaves it as it was.
    (temp / "journal.newer-version.xml").replaceWithText ("kept");
    // The copy now holds other text, so a second copying would be seen: "kept" would be replaced.
    ASSERT_TRUE (journal.save());
    EXPECT_EQ ((temp / "journal.newer-version.xml").loadFileAsString(), "kept");
}

// Numbers out of range are pulled to the nearest limit, while entries that lack something
// essential are left out. The other entries of the same list are still read.
TEST (PracticeJournal, ReadingRulesClampAndDrop)
{
    TempFolder temp;
    const auto file = temp / "journal.xml";
    // Of three steps the one with a blank name goes. Of four sessions just the first stays: the
    // second is under a minute, the third has no label and the fourth has a start that is not a
    // time.
    file.replaceWithText (xmlFor ("<Timer seconds=\"5\"/>"
                                  "<Routines><Routine id=\"r\" name=\"R\"><Step name=\"a\" meter=\"7/16\"/><Step name=\" \"/>"
                                  "<Step name=\"b\" meter=\"0/8\" seconds=\"99999\"/></Routine></Routines>"
                                  "<Log><Session kind=\"odd\" id=\"s\" start=\"2025-03-05T10:00:00\" seconds=\"100000\"/>"
                                  "<Session kind=\"song\" id=\"s\" start=\"2025-03-05T11:00:00\" seconds=\"59.9\"/>"
                                  "<Session kind=\"other\" start=\"2025-03-05T12:00:00\" seconds=\"120\"/>"
                                  "<Session kind=\"other\" label=\"x\" start=\"bad\" seconds=\"120\"/></Log>"));
    PracticeJournal journal (file);
    // 5 seconds is below the shortest timer and is raised to 10.
    EXPECT_EQ (journal.timerSeconds, 10);
    ASSERT_EQ (journal.routines.size(), 1u);
    ASSERT_EQ (journal.routines[0].steps.size(), 2u);
    EXPECT_EQ (journal.routines[0].steps[0].meterNumerator, 7);
    // 7/16 keeps its 7, but 16 is not taken as a denominator and reads as 4. In the other step 0/8
    // keeps its 8, and the 0 is raised to 1.
    EXPECT_EQ (journal.routines[0].steps[0].meterDenominator, 4);
    EXPECT_EQ (journal.routines[0].steps[1].meterNumerator, 1);
    EXPECT_EQ (journal.routines[0].steps[1].meterDenominator, 8);
    // 99999 seconds is cut to 21600, which is six hours.
    EXPECT_EQ (journal.routines[0].steps[1].seconds, 21600);
    ASSERT_EQ (journal.sessions.size(), 1u);
    // This is the line written with kind "odd": an unknown kind reads as a song and does not cost
    // the line.
    EXPECT_EQ (journal.sessions[0].kind, JournalSession::song);
    // 100000 seconds is cut to the 86400 of one day.
    EXPECT_DOUBLE_EQ (journal.sessions[0].seconds, 86400.0);
    // The file gives no end for this line. It then equals the start and is not worked out from the
    // seconds.
    EXPECT_EQ (journal.sessions[0].end, journal.sessions[0].start);
}

//==============================================================================
TEST (PracticeJournal, HandEnteredLinesAreCheckedAndPlacedByTheirStart)
{
    // Two lines, 1 March and 10 March, are put in directly, so the indexes returned further down
    // show where each new line was placed between or around them.
    TempFolder temp;
    PracticeJournal journal (temp / "journal.xml");
    journal.sessions.push_back (line (at (2025, 3, 1), 600));
    journal.sessions.push_back (line (at (2025, 3, 10), 600));

    // Each row breaks a single rule and is otherwise fit to be added, so a refusal can be traced
    // to that rule.
    struct Refused { const char* name; JournalSession::Kind kind; const char* id; const char* label; juce::Time start; double seconds; };
    const Refused refused[] = {
        { "59 s", JournalSession::other, "", "Scales", at (2025, 3, 5), 59.0 },
        { "over a day", JournalSession::other, "", "Scales", at (2025, 3, 5), 86401.0 },
        { "blank label", JournalSession::other, "", "   ", at (2025, 3, 5), 600.0 },
        { "song without id", JournalSession::song, "", "Song", at (2025, 3, 5), 600.0 },
        { "no start", JournalSession::other, "", "Scales", juce::Time(), 600.0 },
    };

    for (const auto& r : refused)
    {
        SCOPED_TRACE (r.name);
        // A refusal returns -1 and leaves no trace: the log keeps its two lines and the journal is
        // not marked as edited.
        EXPECT_EQ (journal.addManualSession (r.kind, r.id, r.label, r.start, r.seconds), -1);
        EXPECT_EQ (journal.sessions.size(), 2u);
        EXPECT_FALSE (journal.editsDirty);
    }

    // 5 March falls between the two existing lines, so the new one gets index 1.
    EXPECT_EQ (journal.addManualSession (JournalSession::other, {}, "Lesson", at (2025, 3, 5), 1800.0), 1);
    // This start equals that of the line already at index 2. The new line goes behind it and gets
    // index 3. Its 60 seconds are also the shortest length accepted here.
    EXPECT_EQ (journal.addManualSession (JournalSession::other, {}, "Later", at (2025, 3, 10), 60.0), 3);
    // 1 February is before everything else and goes to index 0. The label is too long, but that is
    // no reason to refuse the line: its 300 characters are cut to 200.
    EXPECT_EQ (journal.addManualSession (JournalSession::other, {}, juce::String::repeatedString ("x", 300), at (2025, 2, 1), 60.0), 0);
    EXPECT_EQ (journal.sessions[0].label.length(), 200);
    EXPECT_TRUE (journal.editsDirty);

    // A full log drops its oldest line; a new line that is itself the oldest goes again.
    while ((int) journal.sessions.size() < PracticeJournal::maxSessions)
        journal.sessions.push_back (line (at (2025, 4, 1), 600));
    // The line of 2020 is placed first, which makes the log one too long, and the oldest line is
    // dropped: the new one itself. So -1 can also mean that a valid line found no room.
    EXPECT_EQ (journal.addManualSession (JournalSession::other, {}, "Oldest", at (2020, 1, 1), 600.0), -1);
    EXPECT_EQ ((int) journal.sessions.size(), PracticeJournal::maxSessions);
    EXPECT_NE (journal.sessions[0].label, "Oldest");
}

// Totals, last times and sums leave out lines under a minute, but clearing does take them away.
TEST (PracticeJournal, ClearingTotalsAndTheWeek)
{
    TempFolder temp;
    const auto file = temp / "journal.xml";
    // The two elements in the file fare differently: after the log is cleared and saved, Day is
    // gone and Notes is still there.
    file.replaceWithText (xmlFor ("<Day date=\"2020-01-01\"/><Notes><Note/></Notes>"));
    PracticeJournal journal (file);

    journal.sessions.push_back (line (at (2025, 3, 1, 10), 600, JournalSession::routine, "r"));
    journal.sessions.push_back (line (at (2025, 3, 5, 10), 1200, JournalSession::song, "s"));
    journal.sessions.push_back (line (at (2025, 3, 6, 10), 900, JournalSession::routine, "r"));
    journal.sessions.push_back (line (at (2025, 3, 7, 10), 30, JournalSession::routine, "r"));   // still growing

    // 600 and 900 make 1500; the 30 seconds of 7 March are not counted.
    EXPECT_DOUBLE_EQ (journal.totalSeconds (JournalSession::routine, "r"), 1500.0);
    // The answer is the end of the line, not its start: 10:00 on 6 March plus 900 seconds is
    // 10:15. The later line of 30 seconds is passed over here too.
    EXPECT_EQ (journal.lastPracticed (JournalSession::routine, "r"), at (2025, 3, 6, 10, 15));
    // Without a matching line the result is a default Time, which callers can test for.
    EXPECT_EQ (journal.lastPracticed (JournalSession::song, "none"), juce::Time());
    // The song line ends at exactly 10:20 and is left out, so the 900 seconds of 6 March remain.
    // One minute earlier it counts with its full 1200 seconds, not just the last minute, which
    // gives 2100.
    EXPECT_DOUBLE_EQ (journal.secondsSince (at (2025, 3, 5, 10, 20)), 900.0);
    EXPECT_DOUBLE_EQ (journal.secondsSince (at (2025, 3, 5, 10, 19)), 2100.0);

    // A line that ended exactly at the time stays.
    EXPECT_EQ (journal.clearLog (at (2025, 3, 5, 10, 20)), 1);
    ASSERT_EQ (journal.sessions.size(), 3u);
    EXPECT_TRUE (journal.editsDirty);

    // A default Time clears the whole log, including the line of 30 seconds, so three lines are
    // reported.
    EXPECT_EQ (journal.clearLog ({}), 3);
    EXPECT_TRUE (journal.sessions.empty());
    ASSERT_TRUE (journal.save());
    const auto text = file.loadFileAsString();
    EXPECT_FALSE (text.contains ("<Day"));
    EXPECT_TRUE (text.contains ("<Notes>"));
}

// Time is rounded to whole minutes, with at least 1 shown. Halves go to the even number: 90
// seconds is 1.5 and gives 2, 150 is 2.5 and also gives 2, and 3690 is 61.5, which gives 62 and
// reads as 1 h 2 min.
TEST (PracticeJournal, PracticeTimeReadsInMinutesAndHours)
{
    const std::pair<double, const char*> cases[] = {
        { 0, "1 min" }, { 89, "1 min" }, { 90, "2 min" }, { 150, "2 min" }, { 2700, "45 min" },
        { 3600, "1 h" }, { 3690, "1 h 2 min" }, { 7500, "2 h 5 min" },
    };

    for (const auto& [seconds, text] : cases)
        EXPECT_EQ (formatPracticeTime (seconds), text) << seconds;
}

//==============================================================================
TEST (JournalLogGroups, RowsFollowTheMonthAndYearGroups)
{
    // The date is passed in rather than read from the clock, because it decides which month starts
    // open and which years are folded under one header.
    const auto now = at (2025, 1, 15);
    // The lines are ordered by start. Their positions, 0 to 4, are the numbers that appear in the
    // expected texts.
    std::vector<JournalSession> log {
        line (at (2024, 11, 20), 600),
        line (at (2024, 12, 31, 23, 30), 1200),
        line (at (2025, 1, 1, 0, 10), 300),
        line (at (2025, 1, 14), 59),   // under a minute: neither shown nor counted
        line (at (2025, 1, 14), 900),
    };

    JournalLogGroups groups;
    const auto summary = [&]
    {
        juce::StringArray out;
        for (const auto& row : groups.buildRows (log, now))
            out.add ((row.kind == JournalLogRow::line ? "line " + juce::String (row.lineIndex) : row.key)
                     + (row.nested ? " nested" : "") + " " + juce::String ((int) row.seconds));
        return out.joinIntoString (", ");
    };

    // The current month is open; last year is closed under its header.
    EXPECT_EQ (summary(), "2025-01 1200, line 4 900, line 2 300, 2024 1800");

    // Opening the year shows its months, newest first, but they are still closed themselves.
    groups.toggle ("2024");
    EXPECT_EQ (summary(), "2025-01 1200, line 4 900, line 2 300, 2024 1800, 2024-12 nested 1200, 2024-11 nested 600");

    // One toggle opens December and shows its line; the other closes the current month, which had
    // been open without any toggle. Its header and total stay.
    groups.toggle ("2024-12");
    groups.toggle ("2025-01");
    EXPECT_EQ (summary(), "2025-01 1200, 2024 1800, 2024-12 nested 1200, line 1 nested 1200, 2024-11 nested 600");

    // Revealing a line of another year opens its month and its year.
    JournalLogGroups fresh;
    // A group object that was never toggled is used, so what is open afterwards comes from
    // reveal() or from the defaults.
    fresh.reveal (at (2024, 11, 20), now);
    EXPECT_TRUE (fresh.isOpen ("2024-11", now));
    EXPECT_TRUE (fresh.isOpen ("2024", now));
    EXPECT_TRUE (fresh.isOpen ("2025-01", now));
    // January is open already. Revealing a date in it must leave it open, where a plain toggle
    // would close it.
    fresh.reveal (at (2025, 1, 2), now);
    EXPECT_TRUE (fresh.isOpen ("2025-01", now));

    EXPECT_EQ (JournalLogGroups::displayName ("2025-03"), "March 2025");
    EXPECT_EQ (JournalLogGroups::displayName ("2024"), "2024");
    // The key's length sets the span: with a month the last minute of December still belongs and
    // midnight of 1 January does not. With a year its very first minute belongs.
    EXPECT_TRUE (JournalLogGroups::contains ("2024-12", at (2024, 12, 31, 23, 59)));
    EXPECT_FALSE (JournalLogGroups::contains ("2024-12", at (2025, 1, 1, 0, 0)));
    EXPECT_TRUE (JournalLogGroups::contains ("2024", at (2024, 1, 1, 0, 0)));
}

//==============================================================================
TEST (PracticeJournal, AJournalWithUnknownAndSurplusElementsRoundTripsThemUnchanged)
{
    // Everything the journal cannot hold in its own fields must survive two rounds of reading and
    // writing, otherwise saving one small edit would delete the user's other data.
    TempFolder temp;
    const auto file = temp / "journal.xml";

    // Beyond the caps, second lists of a kind, an old exercise list with no
    // room left, and elements of another program: all kept as read.
    juce::String routines, goals;
    // The ids run from r0 to r51 while 50 routines are read, so r50 and r51 are left over. One
    // goal too many is made below, g500.
    for (int i = 0; i < PracticeJournal::maxRoutines + 2; ++i)
        routines << "<Routine id=\"r" << i << "\" name=\"Routine " << i << "\"><Step name=\"s\" seconds=\"60\"/></Routine>";
    for (int i = 0; i < PracticeJournal::maxGoals + 1; ++i)
        goals << "<Goal id=\"g" << i << "\" kind=\"text\" title=\"Goal " << i << "\"/>";

    const juce::String surplus[] = {
        "<Timer seconds=\"999\" metronome=\"1\"/>",
        "<Routines><Routine id=\"x\" name=\"Second list\"/></Routines>",
        "<Goals><Goal id=\"y\" kind=\"text\" title=\"Second goals\"/></Goals>",
        "<Log tracking=\"0\"><Session kind=\"other\" label=\"Second log\" start=\"2025-03-05T10:00:00\" seconds=\"120\"/></Log>",
        "<Exercises><Exercise name=\"Old\" seconds=\"60\"/></Exercises>",
        "<Notes owner=\"someone\"><Note text=\"hello\"/></Notes>",
    };

    // Order matters: the lists that should be read come first, so each surplus element of the same
    // name is a second one.
    file.replaceWithText (xmlFor ("<Timer seconds=\"240\"/><Routines>" + routines + "</Routines><Goals>" + goals
                                  + "</Goals><Log/>" + surplus[0] + surplus[1] + surplus[2] + surplus[3] + surplus[4]
                                  + surplus[5]));

    {
        PracticeJournal journal (file);
        ASSERT_TRUE (journal.readError.isEmpty());
        // The value is from the first Timer; the 999 of the second is not used.
        EXPECT_EQ (journal.timerSeconds, 240);
        EXPECT_EQ ((int) journal.routines.size(), PracticeJournal::maxRoutines);
        EXPECT_EQ ((int) journal.goals.size(), PracticeJournal::maxGoals);
        EXPECT_EQ (journal.routines.back().name, "Routine 49");

        // An edit forces a write.
        journal.goals.front().title = "Edited";
        journal.editsDirty = true;
        ASSERT_TRUE (journal.save());
    }

    const auto written = file.loadFileAsString();
    const auto root = juce::parseXML (written);
    ASSERT_NE (root, nullptr);

    // Each kept element is among the children, unchanged.
    const auto holds = [] (const juce::XmlElement& parent, const juce::String& text)
    {
        // Both sides are compared as parsed elements, so spacing and indentation do not count. The
        // false given to isEquivalentTo means the order of the attributes does.
        const auto wanted = juce::parseXML (text);

        for (auto* child : parent.getChildIterator())
            if (child->isEquivalentTo (wanted.get(), false))
                return true;

        return false;
    };

    for (const auto& element : surplus)
        EXPECT_TRUE (holds (*root, element)) << element;

    // getChildByName returns the first child of that name, so these are the lists that were read,
    // not the surplus ones.
    auto* routineList = root->getChildByName ("Routines");
    auto* goalList = root->getChildByName ("Goals");
    ASSERT_TRUE (routineList != nullptr && goalList != nullptr);
    // Routines past the limit go back into the list they came from, beside the 50 that were read.
    EXPECT_TRUE (holds (*routineList, "<Routine id=\"r50\" name=\"Routine 50\"><Step name=\"s\" seconds=\"60\"/></Routine>"));
    EXPECT_TRUE (holds (*routineList, "<Routine id=\"r51\" name=\"Routine 51\"><Step name=\"s\" seconds=\"60\"/></Routine>"));
    EXPECT_TRUE (holds (*goalList, "<Goal id=\"g500\" kind=\"text\" title=\"Goal 500\"/>"));

    // Read again and written again, nothing more is lost or added.
    PracticeJournal again (file);
    EXPECT_EQ (again.goals.front().title, "Edited");
    again.editsDirty = true;
    again.goals.front().title = "Edited twice";
    ASSERT_TRUE (again.save());
    // The quotes are part of the replacement, so just the whole attribute value is changed. The
    // rest of the file must be the same text as after the first save.
    EXPECT_EQ (file.loadFileAsString(), written.replace ("\"Edited\"", "\"Edited twice\""));
}

// Lookups go by id, so two entries with the same id would hide one another. The first one keeps
// its id, and a later duplicate or an entry without an id is given a new one.
TEST (PracticeJournal, RoutineAndGoalIdsAreMadeUniqueOnLoad)
{
    TempFolder temp;
    const auto file = temp / "journal.xml";
    file.replaceWithText (xmlFor ("<Routines><Routine id=\"same\" name=\"One\"/><Routine id=\"same\" name=\"Two\"/>"
                                  "<Routine name=\"Three\"/></Routines>"
                                  "<Goals><Goal id=\"g\" title=\"First\"/><Goal id=\"g\" title=\"Second\"/></Goals>"));

    PracticeJournal journal (file);
    ASSERT_EQ (journal.routines.size(), 3u);
    EXPECT_EQ (journal.routines[0].id, "same");
    EXPECT_NE (journal.routines[1].id, "same");
    EXPECT_FALSE (journal.routines[2].id.isEmpty());
    EXPECT_NE (journal.routines[1].id, journal.routines[2].id);
    // Looking up the new id must lead to the second routine, which shows that the id in the list
    // and the one used for finding agree.
    EXPECT_EQ (journal.findRoutine (journal.routines[1].id)->name, "Two");

    ASSERT_EQ (journal.goals.size(), 2u);
    EXPECT_EQ (journal.goals[0].id, "g");
    EXPECT_NE (journal.goals[1].id, "g");
    EXPECT_EQ (journal.findGoal (journal.goals[1].id)->title, "Second");
}

// Reloading throws away edits that were not saved: the cleared goals come back from the file and
// the edited mark is taken away.
TEST (PracticeJournal, ReloadReadsTheFileAgainAndTellsItsListeners)
{
    TempFolder temp;
    const auto file = temp / "journal.xml";
    file.replaceWithText (xmlFor ("<Goals><Goal id=\"a\" title=\"From the file\"/></Goals>"));

    // The counter is declared before the journal and so outlives it. The journal is given its
    // address as a listener.
    struct Counter : PracticeJournal::Listener
    {
        void journalReloaded() override   { ++calls; }
        int calls = 0;
    } counter;

    PracticeJournal journal (file);
    journal.addListener (&counter);
    journal.goals.clear();
    journal.editsDirty = true;

    journal.reload();
    EXPECT_EQ (counter.calls, 1);
    EXPECT_FALSE (journal.editsDirty);
    ASSERT_EQ (journal.goals.size(), 1u);
    EXPECT_EQ (journal.goals[0].title, "From the file");

    // A file that cannot be read now: empty, refusing, and said once per refused change.
    file.replaceWithText ("<TonmarrJournal");
    // The file was readable a moment ago. The goal loaded then must not stay behind, and readError
    // must be set as it is after a failed first load.
    journal.reload();
    EXPECT_EQ (journal.readError, PracticeJournal::unreadableMessage);
    EXPECT_TRUE (journal.goals.empty());
    journal.removeListener (&counter);
}
