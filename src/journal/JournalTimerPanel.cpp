/*
 * Runs the practice countdown, leads it through a routine's exercises and books the counted time
 * in the journal. Two positions are kept apart: the loaded exercise decides length, metronome and
 * song, while the running routine decides what follows when the time is up, so an exercise can be
 * loaded with no routine running. Counted time is elapsedBefore plus the stretch since
 * segmentStart, and loggedSeconds marks how much of it is booked, so booking has to come before
 * these are reset. Sound and song opening go through callbacks that may be unset. Edits to
 * routines end in editsChanged, which rebuilds the list and marks the journal.
 */
#include "journal/JournalTimerPanel.h"
#include "journal/JournalRoutineDialogs.h"
#include "journal/JournalRoutineList.h"
#include "practice/PracticeLibrary.h"
#include "ui/ControlStyles.h"
#include "look/Palette.h"
#include "look/UiFonts.h"

#include <cmath>

namespace
{
    // In seconds, from ten seconds to six hours. clampLength turns 5 into 10.
    constexpr int minLength = 10, maxLength = 21600;
    constexpr int presetLengths[] = { 120, 180, 300, 600 };
    constexpr int flashMilliseconds = 3000;

    int clampLength (int seconds)   { return juce::jlimit (minLength, maxLength, seconds); }
}

JournalTimerPanel::JournalTimerPanel (PracticeJournal& j)
    : journal (j),
      lengthSeconds (clampLength (j.timerSeconds)),
      routineList (std::make_unique<RoutineList> (*this))
{
    // The countdown uses a steady counter, so a change of the system time cannot stretch or
    // shorten it. The wall clock only dates the journal entries.
    monotonicClock = [] { return juce::Time::getMillisecondCounterHiRes() / 1000.0; };
    wallClock = [] { return juce::Time::getCurrentTime(); };

    for (auto seconds : presetLengths)
    {
        auto* b = presetButtons.add (new juce::TextButton (formatTimerLength (seconds)));
        b->setTooltip ("Set the timer to " + juce::String (seconds / 60) + " minutes");
        b->onClick = [this, seconds] { setPresetLength (seconds); };
        addAndMakeVisible (b);
    }

    addMinuteButton.setTooltip ("Add one minute");
    addMinuteButton.onClick = [this] { addMinute(); };
    startButton.onClick = [this] { startOrPause(); };
    restartButton.setTooltip ("Stop and go back to the full time (ends a routine)");
    restartButton.onClick = [this] { restart(); };
    newRoutineButton.setTooltip ("Make a list of timed exercises to run in order");
    newRoutineButton.onClick = [this] { showNewRoutineDialog(); };

    for (auto* b : { &addMinuteButton, &startButton, &restartButton, &newRoutineButton })
    {
        ControlStyles::headerButton (*b);
        addAndMakeVisible (b);
    }

    for (auto* b : presetButtons)
        ControlStyles::headerButton (*b);

    metronomeToggle.setTooltip ("Start the metronome with the timer (it stops with it). A routine's exercise uses its own metronome setting.");
    metronomeToggle.setToggleState (journal.timerMetronome, juce::dontSendNotification);
    metronomeToggle.onClick = [this] { setTimerMetronome (metronomeToggle.getToggleState()); };
    addAndMakeVisible (metronomeToggle);

    exerciseLabel.setFont (uiFont (14.5f, juce::Font::bold));
    exerciseLabel.setMinimumHorizontalScale (0.8f);
    exerciseLabel.setTitle ("Current exercise");
    addAndMakeVisible (exerciseLabel);

    countdown.setFont (headingFont (30.0f, juce::Font::bold));
    countdown.setJustificationType (juce::Justification::centredLeft);
    countdown.setBorderSize ({});
    countdown.setMinimumHorizontalScale (0.7f);
    addAndMakeVisible (countdown);

    routineViewport.setScrollBarsShown (true, false);
    // False leaves ownership with the panel's unique_ptr; the viewport must not delete the list.
    routineViewport.setViewedComponent (routineList.get(), false);
    addAndMakeVisible (routineViewport);

    updateControls();
}

JournalTimerPanel::~JournalTimerPanel()
{
    stopTimer();
    // The viewport only borrows the list, so it lets go before the members are destroyed.
    routineViewport.setViewedComponent (nullptr, false);
}

void JournalTimerPanel::setPracticeLibrary (PracticeLibrary* newLibrary)
{
    practiceLibrary = newLibrary;
}

void JournalTimerPanel::refresh()
{
    // The rows come first, because the height set next is their sum. The minimum of 1 keeps the
    // size valid before the panel has been laid out.
    routineList->rebuildRows();
    routineList->setSize (juce::jmax (1, routineViewport.getMaximumVisibleWidth()), juce::jmax (1, routineList->getTotalHeight()));
    routineList->repaint();
}

//==============================================================================
double JournalTimerPanel::elapsed() const
{
    // Adds the open stretch to what was counted before the last pause, up to the full length. 40
    // seconds before a pause and 25 since give 65, or 60 when the length is 60. A clock that runs
    // backwards adds nothing.
    auto e = elapsedBefore;

    if (running && monotonicClock != nullptr)
        e += juce::jmax (0.0, monotonicClock() - segmentStart);

    return juce::jmin (e, (double) lengthSeconds);
}

double JournalTimerPanel::getRemainingSeconds() const
{
    return juce::jmax (0.0, (double) lengthSeconds - elapsed());
}

// Looked up anew on each call, so edits to the exercise are seen at once. The pointer leads into
// the routine's steps and must not be kept across a change to them.
const JournalRoutine::Step* JournalTimerPanel::currentStep() const
{
    const auto* routine = journal.findRoutine (loadedRoutineId);

    if (routine == nullptr || ! juce::isPositiveAndBelow (loadedStepIndex, (int) routine->steps.size()))
        return nullptr;

    return &routine->steps[(size_t) loadedStepIndex];
}

// Goes by the loaded routine, not the running one, so it is also true while a single exercise
// picked from a routine is counting.
bool JournalTimerPanel::isRunningRoutine() const
{
    return running && loadedRoutineId.isNotEmpty();
}

// Leaves elapsedBefore alone: this resumes when some time has been counted and starts afresh when
// it is zero.
void JournalTimerPanel::startCounting()
{
    segmentStart = monotonicClock != nullptr ? monotonicClock() : 0.0;
    running = lengthSeconds > 0;
}

void JournalTimerPanel::startOrPause()
{
    if (running)
    {
        // Has to come before running is cleared, since elapsed() leaves out the open stretch once
        // it is false.
        elapsedBefore = elapsed();
        running = false;
        logRoutineTime();
        releaseMetronome();
        applyBackingTrack();
    }
    else
    {
        flashUntil = 0;

        // With 300 of 300 seconds already counted nothing is left, so nothing starts.
        if ((double) lengthSeconds - juce::jmin (elapsedBefore, (double) lengthSeconds) > 0.0)
        {
            startCounting();

            if (wantsMetronome())
                startStepMetronome();

            applyBackingTrack();
            // Ten ticks a second. Pausing does not stop the ticks; timerCallback does so itself
            // once there is nothing to count or flash.
            startTimer (100);
        }
    }

    updateControls();
}

// Ends the run but keeps the loaded exercise and its length, so START can count the same one
// again.
void JournalTimerPanel::stopAll()
{
    // Books the open time first; the lines below reset the values it is worked out from.
    logRoutineTime();
    running = false;
    elapsedBefore = 0.0;
    loggedSeconds = 0.0;
    releaseMetronome();
    // Stops the track because running is already false here.
    applyBackingTrack();
    flashUntil = 0;
    runningRoutineId.clear();
    runningStepIndex = 0;
    stopTimer();
    updateControls();
}

void JournalTimerPanel::restart()
{
    stopAll();

    // The exercise is still loaded after stopAll, so its song can be opened again.
    if (const auto* step = currentStep(); step != nullptr && step->songId.isNotEmpty() && openStep != nullptr)
        openStep (*step);
}

// Puts an exercise in place with its full time, but does not start it. Callers book the previous
// exercise's time first, because the counters are reset here. If the step does not exist, the old
// length and counters stay.
void JournalTimerPanel::loadStep (const juce::String& routineId, int index)
{
    loadedRoutineId = routineId;
    loadedStepIndex = index;

    if (const auto* step = currentStep())
    {
        lengthSeconds = clampLength (step->seconds);
        elapsedBefore = 0.0;
        running = false;
        loggedSeconds = 0.0;

        if (step->songId.isNotEmpty() && openStep != nullptr)
            openStep (*step);
    }
}

// Returns false and changes nothing when no running routine is found or its last exercise is
// reached: with four exercises, index 3 gives 4 >= 4.
bool JournalTimerPanel::advanceStep()
{
    const auto* routine = journal.findRoutine (runningRoutineId);

    if (routine == nullptr || runningStepIndex + 1 >= (int) routine->steps.size())
        return false;

    ++runningStepIndex;
    loadStep (runningRoutineId, runningStepIndex);
    return true;
}

void JournalTimerPanel::runRoutine (const juce::String& routineId)
{
    const auto* routine = journal.findRoutine (routineId);

    if (routine == nullptr || routine->steps.empty())
        return;

    // Comes before the new ids are set, since it books the old time and clears the running
    // routine.
    stopAll();
    runningRoutineId = routineId;
    runningStepIndex = 0;
    loadStep (routineId, 0);
    // The clock stands still after stopAll, so this toggle starts it.
    startOrPause();
}

// Books the time and clears the counters, but leaves metronome and track alone. The result tells
// the caller whether to go on counting in the next exercise.
bool JournalTimerPanel::endExercise()
{
    const bool wasCounting = running;
    logRoutineTime();
    running = false;
    elapsedBefore = 0.0;
    loggedSeconds = 0.0;
    return wasCounting;
}

// startCounting goes first, because applyBackingTrack plays only while running is true. A
// metronome already started keeps going when the new exercise wants it too.
void JournalTimerPanel::countLoadedExercise()
{
    startCounting();
    applyMetronome();
    applyBackingTrack();
}

void JournalTimerPanel::skipToNextExercise()
{
    const bool wasCounting = endExercise();

    if (! advanceStep())
    {
        // Skipping past the last exercise ends the run.
        stopAll();
        return;
    }

    // A paused run stays paused on the new exercise.
    if (wasCounting)
        countLoadedExercise();

    updateControls();
}

void JournalTimerPanel::switchToStep (const juce::String& routineId, int index)
{
    const auto* routine = journal.findRoutine (routineId);

    // Works only inside the running routine; loadIntoTimer is the way in for other exercises.
    if (routineId != runningRoutineId || routine == nullptr || ! juce::isPositiveAndBelow (index, (int) routine->steps.size()))
        return;

    const bool wasCounting = endExercise();
    flashUntil = 0;
    runningStepIndex = index;
    loadStep (routineId, index);

    if (wasCounting)
        countLoadedExercise();

    updateControls();
}

void JournalTimerPanel::loadIntoTimer (const juce::String& routineId, int index)
{
    const auto* routine = journal.findRoutine (routineId);

    if (routine == nullptr || ! juce::isPositiveAndBelow (index, (int) routine->steps.size()))
        return;

    // Also clears the running routine, so no exercise follows when this one runs out. Its time is
    // still booked to its routine, as logRoutineTime goes by the loaded one.
    stopAll();
    loadStep (routineId, index);

    // The exercise's length also becomes the timer length kept in the journal, which is marked as
    // edited only if that differs.
    if (lengthSeconds != journal.timerSeconds)
    {
        journal.timerSeconds = lengthSeconds;
        journal.editsDirty = true;
    }

    updateControls();
}

void JournalTimerPanel::setPresetLength (int seconds)
{
    // Must run before the loaded routine is cleared, or its open time would have no routine to be
    // booked to.
    stopAll();
    loadedRoutineId.clear();
    loadedStepIndex = -1;
    lengthSeconds = clampLength (seconds);
    running = false;
    elapsedBefore = 0.0;

    if (lengthSeconds != journal.timerSeconds)
    {
        journal.timerSeconds = lengthSeconds;
        journal.editsDirty = true;
    }

    updateControls();
}

// Lengthens only the present countdown; the time counted so far, the exercise and the journal's
// length stay. Near the limit less is added: 21570 becomes 21600.
void JournalTimerPanel::addMinute()
{
    lengthSeconds = clampLength (lengthSeconds + 60);
    updateControls();
}

void JournalTimerPanel::setTimerMetronome (bool on)
{
    // Sends no notification, because the toggle's click handler is what calls this method.
    metronomeToggle.setToggleState (on, juce::dontSendNotification);
    journal.timerMetronome = on;

    // A loaded exercise follows its own setting, so the change is heard at once only when none is
    // loaded.
    if (running && currentStep() == nullptr)
    {
        if (on)
            startStepMetronome();
        else
            releaseMetronome();
    }

    journal.editsDirty = true;
}

//==============================================================================
void JournalTimerPanel::timerCallback()
{
    // Books the time since the last tick. It has to precede the finish below, which clears the
    // counters and would lose the final slice.
    if (running)
        logRoutineTime();

    if (running && getRemainingSeconds() <= 0.0)
    {
        running = false;
        elapsedBefore = 0.0;
        loggedSeconds = 0.0;

        // Called at the end of each countdown, also between the exercises of a routine.
        if (onFinished != nullptr)
            onFinished();

        if (advanceStep())
        {
            countLoadedExercise();
        }
        else
        {
            // Only the run ends. The last exercise stays loaded, so START counts it again in full.
            runningRoutineId.clear();
            runningStepIndex = 0;
            releaseMetronome();
            applyBackingTrack();
            flashUntil = juce::Time::getMillisecondCounter() + flashMilliseconds;

            // Zero means no flash, and the millisecond counter wraps around, so the sum could land
            // on 0; it is raised to 1.
            if (flashUntil <= 1)
                flashUntil = 1;
        }

        updateControls();
    }

    // The signed difference keeps working when the 32-bit counter wraps. With the end at 500 and
    // the counter still at 4294966796, it is -1000, so the flash goes on.
    if (flashUntil != 0 && (juce::int32) (juce::Time::getMillisecondCounter() - flashUntil) >= 0)
    {
        flashUntil = 0;
        updateControls();
    }

    countdown.setText (getCountdownText(), juce::dontSendNotification);
    // Changes every 250 ms, so the countdown blinks twice a second.
    const bool blinkOn = flashUntil != 0 && (juce::Time::getMillisecondCounter() / 250) % 2 == 0;
    countdown.setColour (juce::Label::textColourId, blinkOn || running ? Palette::accent
                                                    : flashUntil != 0 ? Palette::textSecondary : Palette::textPrimary);

    // Starting again turns the ticks back on.
    if (! running && flashUntil == 0)
        stopTimer();
}

juce::String JournalTimerPanel::getCountdownText() const
{
    // Rounds up, so 299.4 seconds still show 05:00. The tiny subtraction keeps a rounding error
    // just above 300 from showing 05:01. During the flash it shows zero, although the full length
    // is ready again. Hours are not split off: 21600 gives 360:00.
    const auto shown = flashUntil != 0 ? 0 : (int) std::ceil (getRemainingSeconds() - 0.000001);
    return juce::String (shown / 60).paddedLeft ('0', 2) + ":" + juce::String (shown % 60).paddedLeft ('0', 2);
}

// Whole minutes are short, others get seconds: 300 gives "5m" and 90 gives "1:30".
juce::String JournalTimerPanel::formatTimerLength (int seconds)
{
    if (seconds % 60 == 0)
        return juce::String (seconds / 60) + "m";

    return juce::String (seconds / 60) + ":" + juce::String (seconds % 60).paddedLeft ('0', 2);
}

//==============================================================================
bool JournalTimerPanel::wantsMetronome() const
{
    // A loaded exercise overrides the toggle, and one with a song goes without the metronome.
    if (const auto* step = currentStep())
        return step->metronome && step->songId.isEmpty();

    return metronomeToggle.getToggleState();
}

void JournalTimerPanel::startStepMetronome()
{
    // Sent even when the metronome is already going, so moving between exercises changes the beat
    // without a stop.
    if (const auto* step = currentStep(); step != nullptr && step->metronome && step->songId.isEmpty() && setTempoAndMeter != nullptr)
        setTempoAndMeter (step->bpm, step->meterNumerator, step->meterDenominator);

    // Keeps the callback's answer, because releaseMetronome switches off only what was started
    // here.
    if (! metronomeStarted)
        metronomeStarted = setMetronomeRunning != nullptr && setMetronomeRunning (true);
}

void JournalTimerPanel::releaseMetronome()
{
    if (metronomeStarted && setMetronomeRunning != nullptr)
        setMetronomeRunning (false);

    metronomeStarted = false;
}

void JournalTimerPanel::applyMetronome()
{
    if (wantsMetronome())
        startStepMetronome();
    else
        releaseMetronome();
}

// Brings the track in line with the present state, so running and the loaded exercise must be set
// before the call. It sends a stop only after a start from here, and leaves playback begun
// elsewhere alone.
void JournalTimerPanel::applyBackingTrack()
{
    const auto* step = currentStep();

    if (running && step != nullptr && step->songId.isNotEmpty())
    {
        backingStarted = true;

        if (setBackingTrackPlaying != nullptr)
            setBackingTrackPlaying (true);
    }
    else if (backingStarted)
    {
        backingStarted = false;

        if (setBackingTrackPlaying != nullptr)
            setBackingTrackPlaying (false);
    }
}

void JournalTimerPanel::logRoutineTime()
{
    const auto e = elapsed();

    if (loadedRoutineId.isNotEmpty() && e > loggedSeconds)
        if (const auto* routine = journal.findRoutine (loadedRoutineId))
            journal.addPractice (JournalSession::routine, routine->id, routine->name,
                                 wallClock != nullptr ? wallClock() : juce::Time::getCurrentTime(), e - loggedSeconds);

    loggedSeconds = e;
}

void JournalTimerPanel::updateControls()
{
    startButton.setButtonText (running ? "PAUSE" : juce::jmin (elapsedBefore, (double) lengthSeconds) > 0.0 ? "RESUME" : "START");
    countdown.setText (getCountdownText(), juce::dontSendNotification);
    countdown.setColour (juce::Label::textColourId, running ? Palette::accent : Palette::textPrimary);

    const auto* step = currentStep();
    // Greyed while an exercise is loaded, as its own metronome setting applies then.
    metronomeToggle.setEnabled (loadedRoutineId.isEmpty() || step == nullptr);

    const auto name = step != nullptr ? step->name : juce::String();

    if (exerciseLabel.getText() != name)
    {
        exerciseLabel.setText (name, juce::dontSendNotification);
        // The panel's paint draws a prompt in this area when the label is empty, so the panel
        // itself has to be repainted too.
        repaint (exerciseLabel.getBounds());
    }

    exerciseLabel.setColour (juce::Label::textColourId, running ? Palette::accent : Palette::textPrimary);
    refresh();
}

//==============================================================================
void JournalTimerPanel::editsChanged()
{
    refresh();
    journal.editsDirty = true;
}

// Returns the new id, or an empty string when the name is blank or the journal is full.
juce::String JournalTimerPanel::createRoutine (const juce::String& name)
{
    // Trimmed twice, because the cut at 120 characters can leave a space at the end.
    const auto trimmed = name.trim().substring (0, 120).trim();

    if (trimmed.isEmpty() || (int) journal.routines.size() >= PracticeJournal::maxRoutines)
        return {};

    JournalRoutine routine;
    routine.id = juce::Uuid().toString();
    routine.name = trimmed;
    journal.routines.push_back (routine);
    // Opened at once, so its "+ Add exercise" row is in view.
    expandedRoutines.addIfNotAlreadyThere (routine.id);
    editsChanged();
    return routine.id;
}

void JournalTimerPanel::renameRoutine (const juce::String& routineId, const juce::String& name)
{
    auto* routine = journal.findRoutine (routineId);
    const auto trimmed = name.trim().substring (0, 120).trim();

    if (routine == nullptr || trimmed.isEmpty())
        return;

    routine->name = trimmed;
    editsChanged();
}

// Adds the song as an exercise of five minutes. Its speed is held to 0.5 to 1.5, the range
// setStepSong uses. Returns false when the routine is gone or full.
bool JournalTimerPanel::addSongToRoutine (const juce::String& routineId, const PracticeSong& song)
{
    auto* routine = journal.findRoutine (routineId);

    if (routine == nullptr || (int) routine->steps.size() >= PracticeJournal::maxSteps)
        return false;

    JournalRoutine::Step step;
    step.name = song.title.trim().isNotEmpty() ? song.title.trim().substring (0, 120) : juce::String ("Song");
    step.seconds = 300;
    step.songId = song.id;
    step.speed = juce::jlimit (0.5, 1.5, song.speed);
    routine->steps.push_back (std::move (step));
    expandedRoutines.addIfNotAlreadyThere (routineId);
    editsChanged();
    return true;
}

// Returns the index of the new exercise, 0 for the first, or -1 when nothing was added.
int JournalTimerPanel::addStep (const juce::String& routineId, const juce::String& name, int seconds, const juce::String& notes)
{
    auto* routine = journal.findRoutine (routineId);
    const auto trimmed = name.trim().substring (0, 120);

    if (routine == nullptr || trimmed.isEmpty() || (int) routine->steps.size() >= PracticeJournal::maxSteps)
        return -1;

    JournalRoutine::Step step;
    step.name = trimmed;
    step.seconds = clampLength (seconds);
    step.notes = notes.trim().substring (0, 2000);
    routine->steps.push_back (std::move (step));
    editsChanged();
    return (int) routine->steps.size() - 1;
}

// Takes only the song fields from songPart; name, time, notes and metronome stay as they are.
void JournalTimerPanel::setStepSong (const juce::String& routineId, int index, const JournalRoutine::Step& songPart)
{
    auto* routine = journal.findRoutine (routineId);

    if (routine == nullptr || ! juce::isPositiveAndBelow (index, (int) routine->steps.size()))
        return;

    auto part = songPart;

    if (part.songId.isEmpty())
    {
        // Without a song the other fields go back to fixed values, so clearing an exercise that
        // has none counts as no change below.
        part.part.clear();
        part.from = part.to = 0.0;
        part.speed = 1.0;
    }
    else
    {
        part.from = juce::jmax (0.0, part.from);
        part.to = juce::jmax (0.0, part.to);
        part.speed = juce::jlimit (0.5, 1.5, part.speed);
    }

    auto& step = routine->steps[(size_t) index];

    // An unchanged choice must not open the song again or mark the journal as edited.
    if (step.songId == part.songId && step.part == part.part && step.from == part.from && step.to == part.to
        && step.speed == part.speed)
        return;

    step.songId = part.songId;
    step.part = part.part;
    step.from = part.from;
    step.to = part.to;
    step.speed = part.speed;

    if (routineId == loadedRoutineId && index == loadedStepIndex)
    {
        // Opened before the track is applied, so that playback follows the new choice.
        if (step.songId.isNotEmpty() && openStep != nullptr)
            openStep (step);

        applyBackingTrack();
    }

    editsChanged();
    updateControls();
}

void JournalTimerPanel::moveStep (const juce::String& routineId, int index, int delta)
{
    auto* routine = journal.findRoutine (routineId);

    if (routine == nullptr)
        return;

    const int other = index + delta;
    const int count = (int) routine->steps.size();

    if (! juce::isPositiveAndBelow (index, count) || ! juce::isPositiveAndBelow (other, count))
        return;

    std::swap (routine->steps[(size_t) index], routine->steps[(size_t) other]);

    // The indices follow their exercises, not their positions. If exercise 1 is running and swaps
    // with 2, the running index becomes 2 and the countdown goes on undisturbed.
    const auto follow = [index, other] (int& i)
    {
        if (i == index)      i = other;
        else if (i == other) i = index;
    };

    if (routineId == runningRoutineId)
        follow (runningStepIndex);

    if (routineId == loadedRoutineId)
        follow (loadedStepIndex);

    editsChanged();
}

void JournalTimerPanel::removeStep (const juce::String& routineId, int index)
{
    auto* routine = journal.findRoutine (routineId);

    if (routine == nullptr || ! juce::isPositiveAndBelow (index, (int) routine->steps.size()))
        return;

    // Removing an exercise of the running routine ends the run, even if it is not the current one.
    if (routineId == runningRoutineId)
        stopAll();

    if (routineId == loadedRoutineId)
    {
        // Erasing shifts the exercises behind it, so a kept index could point to the wrong one.
        loadedRoutineId.clear();
        loadedStepIndex = -1;
    }

    routine->steps.erase (routine->steps.begin() + index);
    editsChanged();
    updateControls();
}

void JournalTimerPanel::deleteRoutine (const juce::String& routineId)
{
    // Comes before the erase, since booking the open time needs the routine and its name.
    if (routineId == runningRoutineId)
        stopAll();

    const auto before = journal.routines.size();
    journal.routines.erase (std::remove_if (journal.routines.begin(), journal.routines.end(),
                                            [&routineId] (const JournalRoutine& r) { return r.id == routineId; }),
                            journal.routines.end());

    // An unknown id changes nothing, so the journal is not marked.
    if (journal.routines.size() == before)
        return;

    expandedRoutines.removeString (routineId);
    editsChanged();
    updateControls();
}

void JournalTimerPanel::stepEdited (const juce::String& routineId, int index)
{
    // A changed metronome is heard at once while the exercise counts. The length in the timer is
    // left as loaded.
    if (routineId == loadedRoutineId && index == loadedStepIndex && running)
        applyMetronome();

    editsChanged();
    updateControls();
}

juce::String JournalTimerPanel::stepSongText (const JournalRoutine::Step& step) const
{
    if (step.songId.isEmpty())
        return {};

    const auto* song = practiceLibrary != nullptr ? practiceLibrary->findSong (step.songId) : nullptr;
    auto text = song == nullptr ? juce::String ("Song not in the library")
              : song->title.trim().isNotEmpty() ? song->title.trim() : juce::String ("Untitled song");

    // Speed is shown only when it differs from normal: 0.75 adds "75%". The tolerance ignores
    // rounding errors.
    if (std::abs (step.speed - 1.0) > 0.000001)
        text << juce::String::fromUTF8 (" \xc2\xb7 ") << juce::roundToInt (step.speed * 100.0) << "%";

    return text;
}

void JournalTimerPanel::showNewRoutineDialog()
{
    JournalRoutineDialogs::showRoutineDialog (*this, {});
}

//==============================================================================
void JournalTimerPanel::resized()
{
    // Cuts the panel from top to bottom, each piece taken from what is left. The jmin limits keep
    // the pieces inside a panel that is too small.
    auto r = getLocalBounds();
    timerBox = r.removeFromTop (juce::jmin (84, r.getHeight()));

    auto inner = timerBox.withTrimmedLeft (12).withTrimmedRight (12).withTrimmedTop (8);
    // In the full 84 pixel box this gives 8 above, 36 for this row, a gap of 6 and 26 for the
    // second, with 8 left below.
    auto first = inner.removeFromTop (juce::jmin (timerBox.getHeight() - 16, 36));
    countdown.setBounds (first.removeFromLeft (juce::jmin (inner.getWidth(), 104)));
    first.removeFromLeft (6);
    startButton.setBounds (first.removeFromLeft (78).withSizeKeepingCentre (78, 28));
    first.removeFromLeft (6);
    restartButton.setBounds (first.removeFromLeft (84).withSizeKeepingCentre (84, 28));
    first.removeFromLeft (10);
    metronomeToggle.setBounds (first.removeFromLeft (juce::jmin (120, juce::jmax (0, first.getWidth()))));

    inner.removeFromTop (6);
    auto second = inner.removeFromTop (juce::jmin (26, inner.getHeight()));
    addMinuteButton.setBounds (second.removeFromRight (40));

    // Runs from the last preset to the first because they are placed from the right, which leaves
    // them rising from left to right.
    for (int i = presetButtons.size(); --i >= 0;)
    {
        // 36 px, or what the text needs ("10m") to be drawn unsqueezed.
        auto& b = *presetButtons[i];
        const auto font = getLookAndFeel().getTextButtonFont (b, second.getHeight());
        const auto needed = (int) std::ceil (font.getStringWidthFloat (b.getButtonText())) + 2 * juce::roundToInt (font.getHeight() * 0.6f);
        second.removeFromRight (4);
        b.setBounds (second.removeFromRight (juce::jmax (36, needed)));
    }

    // Gets what the buttons left over, so it has to follow the loop.
    exerciseLabel.setBounds (second.withTrimmedRight (8));

    r.removeFromTop (10);
    headingRow = r.removeFromTop (juce::jmin (22, r.getHeight()));
    newRoutineButton.setBounds (headingRow.withLeft (headingRow.getRight() - juce::jmin (124, headingRow.getWidth())));
    r.removeFromTop (4);
    listArea = r;
    routineViewport.setBounds (r);
    // The list takes its width from the viewport, so it is sized after the viewport has its new
    // bounds.
    refresh();
}

void JournalTimerPanel::paint (juce::Graphics& g)
{
    g.setColour (Palette::panel);
    g.fillRoundedRectangle (timerBox.toFloat(), 8.0f);
    g.fillRoundedRectangle (listArea.toFloat(), 8.0f);

    g.setColour (Palette::textSecondary);
    g.setFont (headingFont (10.5f, juce::Font::bold));
    g.drawText ("ROUTINES", headingRow.withRight (newRoutineButton.getX()), juce::Justification::centredLeft, true);

    // The prompt is drawn here rather than set as the label's text, which stays empty while no
    // exercise is loaded.
    if (exerciseLabel.getText().isEmpty() && ! exerciseLabel.getBounds().isEmpty())
    {
        g.setColour (Palette::textSecondary.withAlpha (0.8f));
        g.setFont (uiFont (13.0f));
        g.drawText ("Pick a time or an exercise", exerciseLabel.getBounds().withTrimmedLeft (4), juce::Justification::centredLeft, true);
    }
}
