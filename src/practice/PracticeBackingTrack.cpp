/*
 * Controls the selected song's backing track: its speed, key and level, its audio file, and
 * starting and stopping it. Tempo and key changes wait: a stepper sets tempoKeyApplyDueMs, and
 * applyIfDue, given the current time, later writes the values into the song and has the transport
 * load it again. The level goes straight to the player. Changing or removing the file also drops
 * the sections and loop, after a confirmation if there are sections.
 */
#include "practice/PracticeBackingTrack.h"
#include "practice/PracticeDueTime.h"
#include "practice/PracticeSections.h"
#include "practice/PracticeTransport.h"
#include "sources/PracticePlayer.h"
#include "ui/ControlStyles.h"
#include "ui/DialogHelpers.h"
#include "ui/StrumhallLookAndFeel.h"
#include "look/Palette.h"
#include "look/UiFonts.h"

#include <cmath>

namespace
{
    // Section counts in the confirmations of a track change.
    juce::String sectionsText (size_t count)
    {
        return count == 1 ? juce::String ("its section") : "its " + juce::String ((int) count) + " sections";
    }

    juce::String songNameForMessage (const PracticeSong& song)
    {
        // A title of blanks alone counts as none.
        return song.title.trim().isNotEmpty() ? "\"" + song.title.trim() + "\"" : juce::String ("this song");
    }
}

PracticeComponent::BackingTrack::BackingTrack (juce::Component& v, PracticeViewModel& m, PracticePlayer& p, Transport& t,
                                               Sections& s, Actions a)
    : view (v), model (m), player (p), transport (t), sections (s), actions (std::move (a))
{
    setUpSteppers();
}

void PracticeComponent::BackingTrack::setUpSteppers()
{
    const std::pair<juce::Label*, const char*> captions[] { { &tempoLabel, "TEMPO" }, { &keyLabel, "KEY" }, { &levelLabel, "LEVEL" } };

    for (const auto& [label, text] : captions)
    {
        label->setText (text, juce::dontSendNotification);
        ControlStyles::label (*label, headingFont (9.5f, juce::Font::bold), Palette::textSecondary, juce::Justification::centred);
    }

    for (auto* s : { &tempo, &key, &level })
    {
        s->setColour (juce::Slider::textBoxBackgroundColourId, juce::Colours::transparentBlack);
        s->setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
        s->setColour (juce::Slider::textBoxTextColourId, Palette::textPrimary);
    }

    // The stepper works in percent and the song in a factor: 100 here is a speed of 1.0.
    tempo.setRange (50.0, 150.0, 1.0);
    tempo.setTextValueSuffix ("%");
    tempo.setValue (100.0, juce::sendNotificationAsync);
    tempo.setDoubleClickReturnValue (true, 100.0, juce::ModifierKeys::altModifier);
    tempo.arrowStep = 5.0;
    tempo.setPresetValues ({ 50, 60, 70, 75, 80, 85, 90, 95, 100, 110, 120 });
    tempo.setVerticalStepper (true);
    tempo.setTitle ("Tempo");
    tempo.setTooltip ("Playback speed, preserving key. Up / down changes by 5%, click the value for common speeds, "
                      "drag to fine-tune, double-click for 100%.");

    key.setRange (-12.0, 12.0, 1.0);
    key.textFromValueFunction = [] (double value)
    {
        const auto semitones = juce::roundToInt (value);
        return (semitones > 0 ? "+" : "") + juce::String (semitones) + " st";
    };
    key.valueFromTextFunction = [] (const juce::String& text) { return (double) text.getIntValue(); };
    key.setValue (0.0, juce::dontSendNotification);
    // Setting 0 on a slider already at 0 changes nothing, so the text must be refreshed by hand to
    // go through the formatter set above.
    key.updateText();
    key.setDoubleClickReturnValue (true, 0.0, juce::ModifierKeys::altModifier);
    key.arrowStep = 1.0;
    key.setPresetValues ({ -6, -5, -4, -3, -2, -1, 0, 1, 2, 3, 4, 5, 6 });
    key.setVerticalStepper (true);
    key.setTitle ("Key");
    key.setTooltip ("Transpose the backing track in semitones, preserving tempo. Up / down changes by one semitone, "
                    "click the value for a list, double-click for 0.");

    level.setRange (-48.0, 6.0, 0.1);
    // Puts -3 dB in the middle of the travel, so the 9 dB above it get as much room as the 45 dB
    // below.
    level.setSkewFactorFromMidPoint (-3.0);
    level.setTextValueSuffix (" dB");
    // The notification arrives later from the message loop, when onValueChange is already set
    // below, so the starting level reaches the player through applyLevel().
    level.setValue (-3.0, juce::sendNotificationAsync);
    level.setDoubleClickReturnValue (true, -3.0, juce::ModifierKeys::altModifier);
    level.getProperties().set (StyleProperty::stepper, false);
    level.getProperties().set (StyleProperty::valueBar, true);
    level.setTitle ("Level");
    level.setTooltip ("Backing-track level. Drag to change; double-click for -3 dB.");

    for (auto* s : { &tempo, &key })
    {
        // Changes during a drag are ignored and its end schedules once, so dragging across many
        // values does not reload the track on the way. Arrows, presets and typed values come
        // without a drag and schedule directly.
        s->onDragStart = [this] { stepperDragging = true; };
        s->onDragEnd = [this]
        {
            stepperDragging = false;
            scheduleTempoKeyApply();
        };
        s->onValueChange = [this]
        {
            if (! stepperDragging)
                scheduleTempoKeyApply();
        };
    }

    level.onValueChange = [this] { applyLevel(); };
}

//==============================================================================
void PracticeComponent::BackingTrack::showSong (const PracticeSong* song)
{
    // Set without notification: showing a song must not look like a change by the player and
    // schedule a reload.
    tempo.setValue (song != nullptr ? song->speed * 100.0 : 100.0, juce::dontSendNotification);
    key.setValue (song != nullptr ? (double) song->key : 0.0, juce::dontSendNotification);

    for (auto* s : { &tempo, &key })
        s->setEnabled (song != nullptr);
}

void PracticeComponent::BackingTrack::applyLevel()
{
    const auto value = level.getValue();
    // The bottom of the range means silence: -48 dB would still be a gain of about 0.004, so it is
    // turned into 0. Above it the usual formula holds, with -6 dB giving about 0.5.
    player.setGain (value > -48.0 ? (float) std::pow (10.0, value / 20.0) : 0.0f);
}

void PracticeComponent::BackingTrack::scheduleTempoKeyApply()
{
    const auto* song = model.getSelectedSong();

    if (model.isFillingControls() || song == nullptr)
        return;

    // Stepping back to the song's own values cancels a pending apply: from 100 to 105 and back
    // within the delay reloads nothing. The speed is compared with a tolerance because percent
    // divided by 100 is rarely exact.
    if (std::abs (tempo.getValue() / 100.0 - song->speed) <= 1.0e-6 && (int) key.getValue() == song->key)
    {
        tempoKeyApplyDueMs = 0;
        return;
    }

    // Each change moves the time on, so a burst of clicks ends in one reload, 350 ms after the
    // last. A due time of 0 means nothing is pending, so a sum that wraps round to 0 is stored as
    // 1.
    auto due = transport.now() + 350;
    tempoKeyApplyDueMs = due <= 1 ? 1 : due;
}

void PracticeComponent::BackingTrack::applyIfDue (juce::uint32 now)
{
    if (tempoKeyApplyDueMs == 0 || ! isDueTime (now, tempoKeyApplyDueMs))
        return;

    // Cleared before the work, so that one due time is acted on once, even if no song is selected
    // any more.
    tempoKeyApplyDueMs = 0;

    if (auto* song = model.getSelectedSong())
    {
        song->speed = tempo.getValue() / 100.0;
        song->key = (int) key.getValue();
        // The position is taken from the player before the load, while it still tells where
        // playback stood.
        song->position = player.getPositionSeconds();
        transport.loadSelectedSong (true);
        model.markChanged();
    }
}

//==============================================================================
void PracticeComponent::BackingTrack::setFromFile (const juce::File& file)
{
    if (! file.existsAsFile())
        return;

    auto* song = model.getSelectedSong();

    // Without a selected song the file becomes a new one, titled by its file name, and no existing
    // song is touched.
    if (song == nullptr)
    {
        PracticeSong fresh;
        fresh.title = file.getFileNameWithoutExtension();
        fresh.audio = file.getFullPathName();
        model.addSongs ({ fresh });
        model.markChanged();
        return;
    }

    const auto path = file.getFullPathName();

    // May run long after this method has returned, from the dialog's callback. So it holds its own
    // copy of the path and gets the song as an argument instead of capturing the pointer.
    const auto apply = [this, path] (PracticeSong& s)
    {
        // Choosing the same file again only goes back to the start; sections, loop and view are
        // kept, since their times still fit.
        const bool changed = s.audio != path;
        s.audio = path;
        s.position = 0.0;

        if (changed)
        {
            s.sections.clear();
            s.loopA = s.loopB = 0.0;
            s.looping = false;
            s.viewZoom = 1.0;
            s.viewStart = 0.0;
            transport.forgetSections();
            sections.clearSelection();
        }

        if (actions.refreshEditor != nullptr)
            actions.refreshEditor();

        // While the manager is visible the song is changed but not loaded from here.
        if (! model.isManagerVisible())
            transport.loadSelectedSong (false);

        model.markChanged();
        view.resized();
    };

    // The sections belong to the old track: ask before they go with it.
    if (song->audio != path && ! song->sections.empty())
    {
        // The song list may change while the dialog is open, which can leave a pointer dangling,
        // so the id is kept. The weak reference does the same for this object.
        const auto songId = song->id;
        juce::WeakReference<BackingTrack> weakThis (this);
        showConfirmation (juce::MessageBoxIconType::NoIcon, "Replace Backing Track",
                          "Replace the backing track of " + songNameForMessage (*song) + "? "
                              + sectionsText (song->sections.size()).substring (0, 1).toUpperCase()
                              + sectionsText (song->sections.size()).substring (1)
                              + " belong to the old track and will be removed.",
                          &view, [weakThis, songId, apply] (int result)
                          {
                              // Only the confirming button gives 1; any other way of closing the
                              // dialog leaves the song as it is.
                              if (result != 1 || weakThis == nullptr)
                                  return;

                              // If another song has been selected meanwhile, the answer no longer
                              // fits the selection and nothing happens.
                              if (auto* s = weakThis->model.getSelectedSong(); s != nullptr && s->id == songId)
                                  apply (*s);
                          });
        return;
    }

    apply (*song);
}

void PracticeComponent::BackingTrack::remove()
{
    auto* song = model.getSelectedSong();

    if (song == nullptr || song->audio.isEmpty())
        return;

    // Playback stops before the path is cleared. The song is then loaded again without audio, so
    // that transport and editor follow what it now holds.
    const auto removeTrack = [this] (PracticeSong& s)
    {
        player.setPlaying (false);
        s.audio.clear();
        s.position = s.loopA = s.loopB = s.viewStart = 0.0;
        s.viewZoom = 1.0;
        s.looping = false;
        s.sections.clear();
        sections.clearSelection();
        transport.loadSelectedSong (false);

        if (actions.refreshEditor != nullptr)
            actions.refreshEditor();

        model.markChanged();
        view.resized();
    };

    // With no sections to lose, the track goes without a question.
    if (song->sections.empty())
    {
        removeTrack (*song);
        return;
    }

    const auto songId = song->id;
    juce::WeakReference<BackingTrack> weakThis (this);
    showConfirmation (juce::MessageBoxIconType::NoIcon, "Remove Backing Track",
                      "Remove the backing track and " + sectionsText (song->sections.size()) + " from "
                          + songNameForMessage (*song) + "? The sections belong to the track. The audio file stays on your computer.",
                      &view, [weakThis, songId, removeTrack] (int result)
                      {
                          if (result != 1 || weakThis == nullptr)
                              return;

                          if (auto* s = weakThis->model.getSelectedSong(); s != nullptr && s->id == songId)
                              removeTrack (*s);
                      });
}

void PracticeComponent::BackingTrack::setPlaying (bool on)
{
    // Cleared first on every path, so a stop also cancels a start that was still waiting for a
    // load. Only the last line sets it again.
    transport.setPlayWhenLoaded (false);

    if (! on)
    {
        player.setPlaying (false);
        return;
    }

    auto* song = model.getSelectedSong();

    if (song == nullptr)
        return;

    // Comes before the audio check, so the journal is hidden even for a song without a track.
    if (model.isJournalVisible() && actions.hideJournal != nullptr)
        actions.hideJournal();

    if (song->audio.isEmpty())
        return;

    // The player may be used at once only if what it holds belongs to the selected song; during a
    // load, or with another song loaded, the start has to wait.
    if (! player.isLoading() && transport.getLoadedSongId() == song->id)
    {
        const auto length = player.getDurationSeconds();

        if (length <= 0.0 || player.isPlaying())
            return;

        // At the end there is nothing left to play, so it starts over: at the loop's start when
        // looping, otherwise at 0. A negative loop start is raised to 0.
        if (player.getPositionSeconds() >= length)
            transport.seekTo (song->looping ? juce::jmax (0.0, song->loopA) : 0.0);

        player.setPlaying (true);
        transport.resetSectionTracking();
        return;
    }

    // Only the wish to play is recorded here; this method starts no load itself.
    transport.setPlayWhenLoaded (true);
}

void PracticeComponent::BackingTrack::openRoutineStep (const JournalRoutine::Step& step)
{
    auto* song = model.getLibrary().findSong (step.songId);

    if (song == nullptr)
        return;

    const auto oldSpeed = song->speed;
    // The same limits as the tempo stepper's 50 to 150%, so a step cannot set a speed the control
    // could not show.
    song->speed = juce::jlimit (0.5, 1.5, step.speed);
    // A loop from 12 to 20 seconds starts the step at 12. With looping off, or an end not after
    // the start, it begins at 0.
    song->position = song->looping && song->loopA < song->loopB ? song->loopA : 0.0;
    transport.setPlayWhenLoaded (false);
    // A stepper change still pending would otherwise write the stepper's old value over the step's
    // speed.
    tempoKeyApplyDueMs = 0;

    auto* selected = model.getSelectedSong();

    if (selected == song && transport.getLoadedSongId() == song->id)
    {
        player.setPlaying (false);

        if (actions.refreshEditor != nullptr)
            actions.refreshEditor();

        // A changed speed or file needs a fresh load; if neither differs, seeking and setting the
        // loop again is enough and avoids reloading.
        if (std::abs (song->speed - oldSpeed) > 1.0e-6 || song->audio != transport.getLoadedAudioPath())
        {
            transport.loadSelectedSong (true);
        }
        else
        {
            transport.seekTo (song->position > 0.0 ? song->position : 0.0);
            transport.applyLoopToPlayer();
        }
    }
    else if (actions.selectSong != nullptr)
    {
        // The index is the distance from the start of the song vector, so findSong() must return a
        // pointer into that same vector, and nothing may add or remove songs in between.
        actions.selectSong ((int) (song - model.getSongs().data()));
    }

    model.markChanged();
    view.repaint();
}
