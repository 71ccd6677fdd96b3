// The exercise timer and its routines: the countdown, the routine runner with
// its metronome and songs, the time it logs, and the routine edits, on a
// clock the test moves.

#include "journal/JournalRoutineDialogs.h"
#include "journal/NotesAlertWindow.h"
#include "app/AlertLayout.h"
#include "journal/JournalRoutineList.h"
#include "journal/StepSongFields.h"
#include "journal/JournalTimerPanel.h"
#include "practice/PracticeLibrary.h"
#include "support/BareDisplay.h"
#include "ui/StrumhallLookAndFeel.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using testsupport::TempFolder;

class JournalTimerPanelInspector
{
public:
    explicit JournalTimerPanelInspector (JournalTimerPanel& p) : panel (p) {}

    // Runs one timer step at once, so a test decides when the panel looks at the clock instead of
    // waiting for the message loop.
    void tick()                 { panel.timerCallback(); }
    auto& startButton()         { return panel.startButton; }
    auto& presetButtons()       { return panel.presetButtons; }
    auto& metronomeToggle()     { return panel.metronomeToggle; }
    auto& exerciseLabel()       { return panel.exerciseLabel; }
    auto& list()                { return *panel.routineList; }
    bool timerRunning() const   { return panel.isTimerRunning(); }

private:
    JournalTimerPanel& panel;
};

namespace
{
    // Records what the panel asks of its surroundings, in order. The tests compare the order as
    // well as the calls themselves.
    struct Calls
    {
        juce::StringArray log;
        bool metronomeRefuses = false;
    };

    // A panel on a temporary journal, with each outside effect replaced by a line in the call log.
    // The hooks capture this, so a rig must stay where it was built.
    struct TimerRig
    {
        TimerRig()
        {
            prepareBareDisplay();
            journal = std::make_unique<PracticeJournal> (folder / "journal.xml");
            panel = std::make_unique<JournalTimerPanel> (*journal);
            panel->setSize (420, 500);
            panel->monotonicClock = [this] { return now; };
            // Both clocks read the same now, so they move together. Here its seconds become
            // milliseconds on a fixed base: the starting 1000.0 adds 1,000,000 ms.
            panel->wallClock = [this] { return juce::Time (1741180000000 + (juce::int64) (now * 1000.0)); };
            // The request is logged before it is answered, so "click on" appears even when the
            // metronome refuses and the panel gets false.
            panel->setMetronomeRunning = [this] (bool on) { calls.log.add (on ? "click on" : "click off"); return ! calls.metronomeRefuses; };
            panel->setTempoAndMeter = [this] (int bpm, int n, int d) { calls.log.add ("tempo " + juce::String (bpm) + " " + juce::String (n) + "/" + juce::String (d)); };
            panel->onFinished = [this] { calls.log.add ("chime"); };
            panel->openStep = [this] (const JournalRoutine::Step& s) { calls.log.add ("open " + s.songId); };
            panel->setBackingTrackPlaying = [this] (bool on) { calls.log.add (on ? "play" : "stop"); };
            in = std::make_unique<JournalTimerPanelInspector> (*panel);
        }

        // Moves the clock in 100 ms ticks.
        void advance (double seconds)
        {
            const auto start = now;
            // Ten ticks a second: 60.0 s gives 600 ticks. Under 0.05 s rounds to no tick, and the
            // clock then stays where it was.
            const int ticks = juce::roundToInt (seconds * 10.0);

            for (int i = 1; i <= ticks; ++i)
            {
                // Each time is worked out from the start, so rounding errors do not add up over
                // hundreds of ticks. The last tick lands a microsecond late, so a countdown due at
                // that moment has surely ended and is not a rounding error short.
                now = start + i * 0.1 + (i == ticks ? 1.0e-6 : 0.0);
                in->tick();
            }
        }

        // Returns the calls since the last take and empties the log, so each check covers only the
        // steps just before it. An empty text means that no hook was called.
        juce::String takeCalls()
        {
            auto text = calls.log.joinIntoString (", ");
            calls.log.clear();
            return text;
        }

        // Members are destroyed from the bottom up: the inspector goes before the panel, the panel
        // before the journal it was built on, and the folder last.
        TempFolder folder;
        double now = 1000.0;
        Calls calls;
        std::unique_ptr<PracticeJournal> journal;
        std::unique_ptr<JournalTimerPanel> panel;
        std::unique_ptr<JournalTimerPanelInspector> in;
    };

    JournalRoutine::Step step (const juce::String& name, int seconds)
    {
        JournalRoutine::Step s;
        s.name = name;
        s.seconds = seconds;
        return s;
    }
}

//==============================================================================
TEST (JournalTimerPanelGui, APlainCountdownPausesResumesAndFlashesAtTheEnd)
{
    // A new journal has a timer length of 180 s, which is where 03:00 comes from.
    TimerRig rig;
    auto& panel = *rig.panel;
    EXPECT_EQ (panel.getCountdownText(), "03:00");
    EXPECT_EQ (rig.in->startButton().getButtonText(), "START");

    panel.startOrPause();
    rig.advance (10.0);
    EXPECT_EQ (panel.getCountdownText(), "02:50");
    panel.startOrPause();
    EXPECT_EQ (rig.in->startButton().getButtonText(), "RESUME");
    // The clock moves half a minute without a tick while paused. The text must hold, and the
    // resume below must not count this time either.
    rig.now += 30.0;
    EXPECT_EQ (panel.getCountdownText(), "02:50");

    // A minute more while counting; the journal keeps its length.
    panel.startOrPause();
    // 170 s are left, so a minute more gives 230 s, or 03:50. Only this countdown grows; the
    // stored length stays 180 s.
    panel.addMinute();
    EXPECT_EQ (panel.getCountdownText(), "03:50");
    EXPECT_EQ (rig.journal->timerSeconds, 180);

    // These are exactly the 230 s left. The chime is the only call, since a plain countdown drives
    // no metronome or song.
    rig.advance (230.0);
    EXPECT_EQ (rig.takeCalls(), "chime");
    EXPECT_TRUE (panel.isFlashing());
    EXPECT_EQ (panel.getCountdownText(), "00:00");
    // The timer has to keep running after zero, because its ticks carry the flash to its end.
    EXPECT_TRUE (rig.in->timerRunning());
    // The rig's clock stands still during this wait and the flash still ends, so its length does
    // not come from that clock.
    EXPECT_TRUE (testsupport::pumpUntil ([&] { rig.in->tick(); return ! panel.isFlashing(); }, 6000));
    // The reset goes back to the length of this countdown with its added minute, 180 + 60 = 240 s,
    // and not to the journal's 180 s.
    EXPECT_EQ (panel.getCountdownText(), "04:00");
    EXPECT_EQ (rig.in->startButton().getButtonText(), "START");
    EXPECT_FALSE (rig.in->timerRunning());
    // Time counted outside a routine leaves no line in the log.
    EXPECT_TRUE (rig.journal->sessions.empty());

    // A preset stores its length.
    panel.setPresetLength (300);
    // Unlike the added minute, a preset goes into the journal and marks it as having unsaved
    // edits.
    EXPECT_EQ (rig.journal->timerSeconds, 300);
    EXPECT_TRUE (rig.journal->editsDirty);
    EXPECT_EQ (panel.getCountdownText(), "05:00");
}

TEST (JournalTimerPanelGui, ARoutineRunsItsExercisesWithTheirMetronomeAndSongAndLogsItsTime)
{
    TimerRig rig;
    auto& panel = *rig.panel;
    const auto id = panel.createRoutine ("  Warm-up  ");
    ASSERT_TRUE (id.isNotEmpty());
    // The exercises are put straight into the journal's routine, past addStep(), because the
    // metronome and song fields are set by hand here.
    auto* routine = rig.journal->findRoutine (id);
    ASSERT_NE (routine, nullptr);
    EXPECT_EQ (routine->name, "Warm-up");

    auto click = step ("Chromatic", 60);
    click.metronome = true;
    click.bpm = 90;
    click.meterNumerator = 6;
    click.meterDenominator = 8;
    routine->steps.push_back (click);
    auto song = step ("Song", 30);
    song.songId = "song-1";
    routine->steps.push_back (song);
    routine->steps.push_back (step ("Rest", 20));

    panel.runRoutine (id);
    // The tempo and meter are set before the click starts, so its first beat is already at 90 in
    // 6/8.
    EXPECT_EQ (rig.takeCalls(), "tempo 90 6/8, click on");
    EXPECT_TRUE (panel.isRunningRoutine());
    EXPECT_EQ (rig.in->exerciseLabel().getText(), "Chromatic");
    // While a routine runs its exercises decide about the metronome, so the player's own switch is
    // locked.
    EXPECT_FALSE (rig.in->metronomeToggle().isEnabled());

    rig.advance (60.0);
    // The order of a change of exercise: the chime for the one that ended, the next song opened,
    // the old click stopped, and the track played last, once its song is open and the click is
    // silent.
    EXPECT_EQ (rig.takeCalls(), "chime, open song-1, click off, play");
    EXPECT_EQ (panel.getRunningStepIndex(), 1);

    // Pausing the song's exercise stops its track; resuming plays it again.
    rig.advance (10.0);
    panel.startOrPause();
    EXPECT_EQ (rig.takeCalls(), "stop");
    panel.startOrPause();
    EXPECT_EQ (rig.takeCalls(), "play");

    // The song's exercise lasts 30 s: 10 s before the pause and these 20 s. The pause itself takes
    // nothing from it.
    rig.advance (20.0);
    EXPECT_EQ (rig.takeCalls(), "chime, stop");
    EXPECT_EQ (panel.getRunningStepIndex(), 2);
    rig.advance (20.0);
    // The last exercise has neither click nor song, so nothing is left to stop and the chime
    // stands alone.
    EXPECT_EQ (rig.takeCalls(), "chime");
    // The routine is already over while the panel still flashes; the two states are separate.
    EXPECT_TRUE (panel.getRunningRoutineId().isEmpty());
    EXPECT_TRUE (panel.isFlashing());

    // The routine's 110 s are one line of the log, saved with the journal.
    ASSERT_EQ (rig.journal->sessions.size(), 1u);
    EXPECT_EQ (rig.journal->sessions[0].kind, JournalSession::routine);
    EXPECT_EQ (rig.journal->sessions[0].id, id);
    // 60 + 30 + 20 = 110 s. The tolerance takes in the microsecond that each advance() adds.
    EXPECT_NEAR (rig.journal->sessions[0].seconds, 110.0, 0.01);
    ASSERT_TRUE (rig.journal->save());
    // A second journal read from the same file shows what was written, not what is still in
    // memory. The label is the routine's name, stored with the session next to its id.
    PracticeJournal saved (rig.folder / "journal.xml");
    ASSERT_EQ (saved.sessions.size(), 1u);
    EXPECT_EQ (saved.sessions[0].label, "Warm-up");

    // A refused metronome is never stopped by the panel.
    rig.calls.metronomeRefuses = true;
    panel.runRoutine (id);
    // The request is made as before, but the hook answers false, so the panel does not count the
    // click as its own.
    EXPECT_EQ (rig.takeCalls(), "tempo 90 6/8, click on");
    panel.stopAll();
    // With no click of its own running, the panel has nothing to switch off, and a metronome it
    // did not start is left alone.
    EXPECT_EQ (rig.takeCalls(), "");

    // Skipping from the last exercise ends the routine without the chime.
    panel.runRoutine (id);
    panel.switchToStep (id, 2);
    // Drops the calls made by starting and by jumping to the last exercise, so the empty text
    // below speaks for the skip alone.
    rig.takeCalls();
    panel.skipToNextExercise();
    EXPECT_TRUE (panel.getRunningRoutineId().isEmpty());
    EXPECT_FALSE (panel.isFlashing());
    EXPECT_EQ (rig.takeCalls(), "");
}

TEST (JournalTimerPanelGui, RoutinesAreEditedThroughThePanelAndTheList)
{
    TimerRig rig;
    auto& panel = *rig.panel;
    auto& list = rig.in->list();
    // A journal without routines still lists one row, a hint in place of an empty list.
    ASSERT_EQ (list.getRows().size(), 1u);
    EXPECT_EQ (list.getRows()[0].kind, JournalTimerPanel::RoutineList::Entry::hint);
    // A name of spaces is empty once trimmed. No routine is made, and the empty id tells the
    // caller so.
    EXPECT_TRUE (panel.createRoutine ("   ").isEmpty());

    const auto id = panel.createRoutine ("Scales");
    // addStep() returns the index of the new exercise, or -1 when it adds none. Notes are trimmed
    // as names are.
    EXPECT_EQ (panel.addStep (id, "One", 60, " notes "), 0);
    // Lengths are limited and not refused: 99999 s becomes 21600 s, which is six hours, and the 5
    // s below become 10 s.
    EXPECT_EQ (panel.addStep (id, "Two", 99999, {}), 1);
    EXPECT_EQ (panel.addStep (id, "  ", 60, {}), -1);
    // The index is 2, as the blank name before it took no place.
    EXPECT_EQ (panel.addStep (id, "Three", 5, {}), 2);
    // Points into the journal and is read after each edit of the exercises below, until the
    // routine is deleted.
    auto* routine = rig.journal->findRoutine (id);
    EXPECT_EQ (routine->steps[0].notes, "notes");
    EXPECT_EQ (routine->steps[1].seconds, 21600);
    EXPECT_EQ (routine->steps[2].seconds, 10);

    // Open: the routine, its three exercises and "+ Add exercise".
    EXPECT_EQ (list.getRows().size(), 5u);

    // The running exercise follows its move; removing any exercise stops the routine.
    panel.runRoutine (id);
    // One, Two, Three becomes Two, One, Three. "One" was running at index 0, so both the running
    // and the loaded index must go to 1, or the panel would show "Two" on the time of "One".
    panel.moveStep (id, 0, 1);
    EXPECT_EQ (routine->steps[1].name, "One");
    EXPECT_EQ (panel.getRunningStepIndex(), 1);
    EXPECT_EQ (panel.getLoadedStepIndex(), 1);
    ASSERT_TRUE (rig.journal->save());
    {
        PracticeJournal file (rig.folder / "journal.xml");
        ASSERT_EQ (file.routines[0].steps.size(), 3u);
        EXPECT_EQ (file.routines[0].steps[0].name, "Two");
        EXPECT_EQ (file.routines[0].steps[1].name, "One");
    }
    // "Three" is not the exercise that runs, yet its removal stops and unloads the routine.
    panel.removeStep (id, 2);
    EXPECT_TRUE (panel.getRunningRoutineId().isEmpty());
    EXPECT_TRUE (panel.getLoadedRoutineId().isEmpty());
    EXPECT_EQ (routine->steps.size(), 2u);

    // Songs on exercises, as the row names them.
    PracticeLibrary library (rig.folder / "practice.xml");
    PracticeSong song;
    song.title = "Blues in A";
    song.speed = 0.8;
    library.songs.push_back (song);
    panel.setPracticeLibrary (&library);
    // The exercise goes to the end, at index 2, with the song's title as its name and 300 s as its
    // length. The song's speed comes along: 0.8 shows as 80%.
    ASSERT_TRUE (panel.addSongToRoutine (id, library.songs[0]));
    EXPECT_EQ (routine->steps[2].name, "Blues in A");
    EXPECT_EQ (routine->steps[2].seconds, 300);
    EXPECT_EQ (panel.stepSongText (routine->steps[2]), juce::String::fromUTF8 ("Blues in A \xc2\xb7 80%"));
    // A copy, so the song can be made to vanish from one exercise without changing the routine.
    auto missing = routine->steps[2];
    missing.songId = "gone";
    // Only the title is lost with the library entry; the speed is kept on the exercise and still
    // shows.
    EXPECT_EQ (panel.stepSongText (missing), juce::String::fromUTF8 ("Song not in the library \xc2\xb7 80%"));

    // The menus: a full routine offers no more exercises.
    while (routine->steps.size() < (size_t) PracticeJournal::maxSteps)
        panel.addStep (id, "More", 60, {});
    // Both ways of adding stop at the limit: this one returns false, and addStep() returns -1
    // although its name and length are fine.
    EXPECT_FALSE (panel.addSongToRoutine (id, library.songs[0]));
    EXPECT_EQ (panel.addStep (id, "Too many", 60, {}), -1);
    // Starts as true, so a menu that has no item 3 at all fails the check too.
    bool addEnabled = true;
    for (juce::PopupMenu::MenuItemIterator it (list.buildRoutineMenu (id)); it.next();)
        if (it.getItem().itemID == 3)
            addEnabled = it.getItem().isEnabled;
    EXPECT_FALSE (addEnabled);
    // The list drops its adding row at the same limit, which leaves an exercise as the last row.
    EXPECT_NE (list.getRows().back().kind, JournalTimerPanel::RoutineList::Entry::addExercise);

    // Rename and delete; the file follows once saved.
    panel.renameRoutine (id, "  Blues  ");
    ASSERT_TRUE (rig.journal->save());
    EXPECT_EQ (PracticeJournal (rig.folder / "journal.xml").routines[0].name, "Blues");
    panel.deleteRoutine (id);
    ASSERT_TRUE (rig.journal->save());
    EXPECT_TRUE (PracticeJournal (rig.folder / "journal.xml").routines.empty());
    // With the only routine gone the list returns to its hint.
    EXPECT_EQ (list.getRows()[0].kind, JournalTimerPanel::RoutineList::Entry::hint);

    // Whole minutes get the short form. 150 s is 2 min 30 s and needs the seconds, so it reads
    // 2:30.
    EXPECT_EQ (JournalTimerPanel::formatTimerLength (300), "5m");
    EXPECT_EQ (JournalTimerPanel::formatTimerLength (150), "2:30");
}

//==============================================================================
namespace
{
    // Finds the first alert window among the modal components, or nullptr when none is open. Other
    // modal components, such as menus, are passed over.
    juce::AlertWindow* modalAlert()
    {
        auto& modal = *juce::ModalComponentManager::getInstance();

        for (int i = 0; i < modal.getNumModalComponents(); ++i)
            if (auto* alert = dynamic_cast<juce::AlertWindow*> (modal.getModalComponent (i)))
                return alert;

        return nullptr;
    }

    // Dialogs open through the message loop, so this pumps it for up to 5 s. The title is compared
    // too, so another alert is not taken for the wanted one. The reference is good until answer()
    // closes the dialog.
    juce::AlertWindow& waitForAlert (const juce::String& title)
    {
        EXPECT_TRUE (testsupport::pumpUntil ([&] { return modalAlert() != nullptr && modalAlert()->getName() == title; }, 5000)) << title;
        return *modalAlert();
    }

    // Closes the open alert with a result, as its button would: in these tests 1 confirms and 0
    // cancels. It waits until the window is deleted, so the checks after it see the outcome and
    // the next search cannot find the old dialog.
    void answer (int result)
    {
        // Taken before the dialog closes, as modalAlert() could not find it afterwards. The
        // pointer turns null by itself when the window is deleted.
        juce::Component::SafePointer<juce::Component> gone (modalAlert());
        ASSERT_NE (gone, nullptr);
        modalAlert()->exitModalState (result);
        ASSERT_TRUE (testsupport::pumpUntil ([&] { return gone == nullptr; }, 5000));
    }

    // Finds the song and metronome controls among the alert's custom components. A reference
    // cannot be null, so their absence throws, which fails the test.
    StepSongFields& songFieldsOf (juce::AlertWindow& alert)
    {
        for (int i = 0; i < alert.getNumCustomComponents(); ++i)
            if (auto* fields = dynamic_cast<StepSongFields*> (alert.getCustomComponent (i)))
                return *fields;

        throw std::runtime_error ("no song fields");
    }
}

TEST (JournalTimerPanelGui, TheExerciseAndRoutineDialogsEditWhatTheySay)
{
    TimerRig rig;
    auto& panel = *rig.panel;
    PracticeLibrary library (rig.folder / "practice.xml");
    PracticeSong song;
    song.title = "Blues in A";
    song.artist = "Band";
    song.speed = 0.9;
    library.songs.push_back (song);
    panel.setPracticeLibrary (&library);

    // A new routine from its dialog.
    JournalRoutineDialogs::showRoutineDialog (panel, {});
    waitForAlert ("New routine").getTextEditor ("name")->setText ("Evening");
    answer (1);
    ASSERT_EQ (rig.journal->routines.size(), 1u);
    // A copy of the id, needed after the routine itself has been deleted.
    const auto id = rig.journal->routines[0].id;

    // Minutes 1.5 make 90 s; a 6/8 metronome.
    JournalRoutineDialogs::showExerciseDialog (panel, id, -1);
    // Index -1 asks for a new exercise; an index from 0 opens that exercise for editing.
    auto& add = waitForAlert ("Add exercise to Evening");
    EXPECT_EQ (add.getTextEditorContents ("minutes"), "3");
    add.getTextEditor ("name")->setText ("Arpeggios");
    add.getTextEditor ("minutes")->setText ("1.5");
    auto& fields = songFieldsOf (add);
    EXPECT_TRUE (fields.click.isVisible());
    fields.click.metronome.setToggleState (true, juce::sendNotificationSync);
    fields.click.bpm.setText ("120");
    // The id is the numerator times 100 plus the denominator: 608 is read back below as 6 and 8,
    // and 304 stands for 3/4.
    fields.click.signature.setSelectedId (608);
    answer (1);

    auto* routine = rig.journal->findRoutine (id);
    ASSERT_EQ (routine->steps.size(), 1u);
    EXPECT_EQ (routine->steps[0].seconds, 90);
    EXPECT_TRUE (routine->steps[0].metronome);
    EXPECT_EQ (routine->steps[0].bpm, 120);
    EXPECT_EQ (routine->steps[0].meterNumerator, 6);
    EXPECT_EQ (routine->steps[0].meterDenominator, 8);

    // Choosing a song hides the metronome and clears it; an empty name takes the song's title.
    JournalRoutineDialogs::showExerciseDialog (panel, id, -1);
    auto& withSong = waitForAlert ("Add exercise to Evening");
    auto& songFields = songFieldsOf (withSong);
    // The first song of the library is the item at index 1, and its id is 2, as chosen below.
    EXPECT_EQ (songFields.song.getItemText (1), juce::String::fromUTF8 ("Blues in A \xc2\xb7 Band"));
    // Switched on first, so the exercise's cleared metronome at the end shows that choosing the
    // song did it.
    songFields.click.metronome.setToggleState (true, juce::sendNotificationSync);
    // Notified at once, so the fields have already changed when the next lines look at them.
    songFields.song.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_FALSE (songFields.click.isVisible());
    // The field starts from the song's own speed, 0.9 as 90 percent, and is stored as 0.9 again.
    EXPECT_EQ (songFields.speed.getText(), "90");
    answer (1);
    ASSERT_EQ (routine->steps.size(), 2u);
    EXPECT_EQ (routine->steps[1].name, "Blues in A");
    EXPECT_EQ (routine->steps[1].songId, library.songs[0].id);
    EXPECT_DOUBLE_EQ (routine->steps[1].speed, 0.9);
    EXPECT_FALSE (routine->steps[1].metronome);

    // Zero minutes change nothing; a 3/8 exercise opens as 3/4.
    routine->steps[0].meterNumerator = 3;
    JournalRoutineDialogs::showExerciseDialog (panel, id, 0);
    auto& edit = waitForAlert ("Edit exercise");
    EXPECT_EQ (edit.getTextEditorContents ("minutes"), "1.5");
    // The denominator is still 8 from the first dialog, so the exercise is in 3/8, and the box
    // shows 3/4 for it.
    EXPECT_EQ (songFieldsOf (edit).click.signature.getSelectedId(), 304);
    edit.getTextEditor ("minutes")->setText ("0");
    answer (1);
    // The refused length holds back the whole edit: the meter keeps its 8 although the box showed
    // 3/4.
    EXPECT_EQ (routine->steps[0].seconds, 90);
    EXPECT_EQ (routine->steps[0].meterDenominator, 8);

    // A song gone from the library stays the exercise's song.
    library.songs.clear();
    JournalRoutineDialogs::showExerciseDialog (panel, id, 1);
    auto& missing = waitForAlert ("Edit exercise");
    // An entry of its own stands for the missing song, so confirming the dialog does not clear the
    // exercise's song id.
    EXPECT_EQ (songFieldsOf (missing).song.getSelectedId(), StepSongFields::missingSongId);
    // 9999 min would be 599,940 s, which is cut to the limit of 21600 s.
    missing.getTextEditor ("minutes")->setText ("9999");
    answer (1);
    EXPECT_EQ (routine->steps[1].seconds, 21600);
    EXPECT_TRUE (routine->steps[1].songId.isNotEmpty());

    // Deleting asks first; the file follows.
    JournalRoutineDialogs::confirmDeleteRoutine (panel, id);
    answer (0);
    EXPECT_EQ (rig.journal->routines.size(), 1u);
    JournalRoutineDialogs::confirmDeleteRoutine (panel, id);
    answer (1);
    EXPECT_TRUE (rig.journal->routines.empty());
    ASSERT_TRUE (rig.journal->save());
    EXPECT_TRUE (PracticeJournal (rig.folder / "journal.xml").routines.empty());
}

TEST (JournalTimerPanelGui, TheExerciseDialogShowsItsSongAndClickFieldsAboveTheNotes)
{
    TimerRig rig;
    auto& panel = *rig.panel;
    PracticeLibrary library (rig.folder / "practice.xml");
    PracticeSong song;
    song.title = "Blues in A";
    library.songs.push_back (song);
    panel.setPracticeLibrary (&library);
    const auto id = panel.createRoutine ("Evening");

    JournalRoutineDialogs::showExerciseDialog (panel, id, -1);
    auto& dialog = waitForAlert ("Add exercise to Evening");
    auto& fields = songFieldsOf (dialog);
    // The cast to a reference throws if the dialog is of another kind. The notes editor sits
    // inside another component, and that one's bounds are compared with the fields.
    auto* notes = dynamic_cast<NotesAlertWindow&> (dialog).notes.getParentComponent();
    ASSERT_NE (notes, nullptr);

    // Whatever shows of the song fields lies inside the dialog, below the text
    // fields and above the notes; the buttons come after the notes.
    const auto check = [&] (const char* what)
    {
        // Names the state in each failure message, as the same checks run twice.
        SCOPED_TRACE (what);
        const auto area = fields.getBoundsInParent();
        EXPECT_GE (area.getX(), 18);
        EXPECT_LE (area.getRight(), dialog.getWidth() - 18);
        EXPECT_GT (area.getY(), dialog.getTextEditor ("minutes")->getBottom());
        EXPECT_LE (area.getBottom(), notes->getY());

        // Hidden controls are skipped, since their bounds say nothing about what shows. The
        // metronome's controls lie one level deeper, so each area is converted from its own parent
        // to the song fields before it is compared.
        for (auto* c : { (juce::Component*) &fields.song, (juce::Component*) &fields.speed, (juce::Component*) &fields.click,
                         (juce::Component*) &fields.click.metronome, (juce::Component*) &fields.click.bpm,
                         (juce::Component*) &fields.click.signature })
            if (c->isShowing())
                EXPECT_TRUE (fields.getLocalBounds().contains (fields.getLocalArea (c->getParentComponent(), c->getBoundsInParent())))
                    << c->getTitle();

        for (auto* b : getAlertButtons (dialog))
            EXPECT_GE (b->getY(), notes->getBottom());

        EXPECT_LE (getAlertButtons (dialog).getFirst()->getBottom(), dialog.getHeight());
    };

    // The two states show different controls: the click with its tempo and meter first, then the
    // speed of a song in their place.
    fields.click.metronome.setToggleState (true, juce::sendNotificationSync);
    ASSERT_TRUE (fields.click.bpm.isVisible());
    check ("with the metronome");
    fields.song.setSelectedId (2, juce::sendNotificationSync);
    ASSERT_TRUE (fields.speed.isVisible());
    check ("with a song");
    answer (0);
}

TEST (JournalTimerPanelGui, ThePresetLengthsShowTheirTextUnsqueezed)
{
    TimerRig rig;
    StrumhallLookAndFeel lookAndFeel;
    rig.panel->setLookAndFeel (&lookAndFeel);
    // Lays the buttons out again, now measured with the fonts of this look.
    rig.panel->resized();
    juce::StringArray texts;
    int right = 0;

    for (auto* b : rig.in->presetButtons())
    {
        texts.add (b->getButtonText());
        // Asked from the look at the button's real height, so the text is measured in the font it
        // is drawn with.
        const auto font = lookAndFeel.getTextButtonFont (*b, b->getHeight());
        // The text and the caption's indents at both sides fit the button.
        EXPECT_GE (b->getWidth(), (int) std::ceil (font.getStringWidthFloat (b->getButtonText()))
                                      + 2 * juce::roundToInt (font.getHeight() * 0.6f)) << b->getButtonText();
        // A short text such as 2m must not make a button narrower than this.
        EXPECT_GE (b->getWidth(), 36);
        // right begins at 0 and then holds the edge of the button before, so equal or overlapping
        // positions fail.
        EXPECT_GT (b->getX(), right) << "in order, apart";
        right = b->getRight();
    }

    EXPECT_EQ (texts, juce::StringArray ({ "2m", "3m", "5m", "10m" }));
    // The look is destroyed before the panel, being declared after the rig, so the panel must let
    // go of it first.
    rig.panel->setLookAndFeel (nullptr);
}
