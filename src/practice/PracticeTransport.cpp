/*
 * Drives the player from the selected song and writes loop, position, view and practice time back
 * into it. Loading is asynchronous: loadSelectedSong() starts it, and a later tick() sees it
 * finish and calls finishLoad(), which seeks and applies the loop. tick() also enables the
 * buttons, follows the sections, counts time and decides when to save. Loop edits change the song
 * first and then call applyLoopToPlayer(), which brings player, button and waveform into line.
 * loadedSongId and loadedAudioPath record what was last loaded, which can differ from the
 * selection until the next load.
 */
#include "practice/PracticeTransport.h"
#include "practice/PracticeLinkedPreset.h"
#include "practice/PracticeWaveform.h"
#include "sources/PracticePlayer.h"
#include "ui/ControlStyles.h"
#include "look/Palette.h"
#include "ui/StrumhallLookAndFeel.h"

namespace
{
    const char* const presetMissingForScenesText = "Linked preset is missing. Choose another preset to enable section scenes.";
    const char* const preparingText = "Preparing backing track...";
}

PracticeComponent::Transport::Transport (juce::Component& v, PracticeViewModel& m, PracticePlayer& p, Waveform& w,
                                         const PracticeLinkedPreset& preset, PracticeJournal& j, Actions a)
    : view (v), model (m), player (p), waveform (w), linkedPreset (preset), journal (j), actions (std::move (a))
{
    setUpButtons();
    // Without this start value the first tick would measure its time from zero and count a full
    // second.
    lastTickMs = millisecondCounter();
}

void PracticeComponent::Transport::setUpButtons()
{
    ControlStyles::describedButton (play, "recorderPlay", "Play / pause");
    play.getProperties().set ("shortcutAction", (int) ShortcutManager::play);
    ControlStyles::describedButton (stop, "riffStop", "Stop");
    stop.getProperties().set ("shortcutAction", (int) ShortcutManager::stop);
    ControlStyles::describedButton (loop, "recorderLoop", "Enable or disable the saved A/B loop range (keeps both markers)");
    loop.getProperties().set ("shortcutAction", (int) ShortcutManager::loop);
    loop.getProperties().set (StyleProperty::practiceLoop, true);
    // The button flips its own state before onClick runs, so the handler below reads the new
    // state.
    loop.setClickingTogglesState (true);
    ControlStyles::describedButton (loopStart, {}, "Set loop start at the waveform cursor, or playhead if none is selected", false);
    ControlStyles::describedButton (loopEnd, {}, "Set loop end at the waveform cursor, or playhead if none is selected", false);
    ControlStyles::describedButton (clearLoop, {}, "Clear the A/B range and turn looping off", false);

    for (auto* b : { &loopStart, &loopEnd, &clearLoop })
        b->getProperties().set (StyleProperty::practiceLoopText, true);

    for (auto* b : { &loop, &loopStart, &loopEnd, &clearLoop })
    {
        b->setColour (juce::TextButton::textColourOffId, juce::Colour (0xffffd166));
        b->setColour (juce::TextButton::textColourOnId, juce::Colour (0xffffd166));
    }

    ControlStyles::describedButton (addMarker, "practiceMarker",
                                    "Add section marker at the waveform cursor (or the playhead). Double-click the waveform to add one too; "
                                    "right-click a marker to name it or assign a scene.");

    for (auto* b : { &play, &stop, &loop, &loopStart, &loopEnd, &clearLoop, &addMarker })
        b->setTriggeredOnMouseDown (true);

    backingTrackLabel.setColour (juce::Label::textColourId, Palette::textSecondary);
    backingTrackLabel.setJustificationType (juce::Justification::centredLeft);
    backingTrackLabel.setBorderSize (juce::BorderSize<int> (1, 0, 1, 5));

    play.onClick = [this] { togglePlayPause(); };
    stop.onClick = [this] { stopPlayback(); };
    loop.onClick = [this]
    {
        if (auto* song = model.getSelectedSong())
        {
            song->looping = loop.getToggleState();
            applyLoopToPlayer();
        }
    };

    loopStart.onClick = [this] { setLoopEnd (true); };
    loopEnd.onClick = [this] { setLoopEnd (false); };
    clearLoop.onClick = [this]
    {
        if (auto* song = model.getSelectedSong())
        {
            song->looping = false;
            // Equal markers are how an empty range is stored; updateButtons() then disables both
            // the loop and the clear button.
            song->loopA = song->loopB = 0.0;
            applyLoopToPlayer();
        }
    };
    addMarker.onClick = [this]
    {
        auto* song = model.getSelectedSong();

        // The playhead is only a usable fallback once the track is loaded and has a length.
        if (song != nullptr && song->audio.isNotEmpty() && ! player.isLoading() && player.getDurationSeconds() > 0.0
            && actions.addSectionAt != nullptr)
            actions.addSectionAt (waveform.cursorOr (player.getPositionSeconds()));
    };
}

// A and B act at the waveform's cursor, else at the playhead.
void PracticeComponent::Transport::setLoopEnd (bool start)
{
    auto* song = model.getSelectedSong();

    if (song == nullptr)
        return;

    const auto t = waveform.cursorOr (player.getPositionSeconds());

    // The end being set wins, and the other one moves out of its way. With a loop of 10 to 20 in a
    // track of 180 seconds, setting A at 25 gives 25 to 180, while setting B at 5 gives 0 to 5.
    if (start)
    {
        song->loopA = t;

        if (t >= song->loopB)
            song->loopB = player.getDurationSeconds();
    }
    else
    {
        song->loopB = t;

        if (t <= song->loopA)
            song->loopA = 0.0;
    }

    applyLoopToPlayer();
}

std::vector<juce::Component*> PracticeComponent::Transport::buttons()
{
    return { &play, &stop, &loopStart, &loopEnd, &loop, &clearLoop, &addMarker };
}

void PracticeComponent::Transport::showSong (const PracticeSong* song)
{
    // Only the presence of a song counts here; the next updateButtons() narrows this to a loaded
    // track. The clear button is left to that method, as it depends on the range.
    for (auto* c : std::initializer_list<juce::Component*> { &play, &stop, &loop, &loopStart, &loopEnd, &addMarker })
        c->setEnabled (song != nullptr);

    loop.setToggleState (song != nullptr && song->looping, juce::dontSendNotification);
    backingTrackLabel.setText (song != nullptr && song->audio.isNotEmpty() ? juce::File (song->audio).getFileName()
                                                                           : juce::String ("No backing track linked"),
                               juce::dontSendNotification);
}

bool PracticeComponent::Transport::isLoadedSongSelected() const
{
    const auto* song = model.getSelectedSong();
    return song != nullptr && song->id == loadedSongId;
}

bool PracticeComponent::Transport::isReady() const
{
    // This asks about the player's track but not whose it is, so togglePlayPause() checks
    // isLoadedSongSelected() as well.
    const auto* song = model.getSelectedSong();
    return song != nullptr && song->audio.isNotEmpty() && ! player.isLoading() && player.getDurationSeconds() > 0.0;
}

void PracticeComponent::Transport::seekTo (double seconds)
{
    player.seek (juce::jmax (seconds, 0.0));
    // -2 means the section is unknown, unlike -1 for a position before the first section. It
    // matches no result in followSections(), so the next pass there sends the section's scene
    // again.
    currentSection = -2;
}

//==============================================================================
void PracticeComponent::Transport::togglePlayPause()
{
    if (! isLoadedSongSelected() || ! isReady())
        return;

    const auto* song = model.getSelectedSong();

    // Play at the very end of the track starts over, from A while looping and otherwise from the
    // beginning.
    if (player.getPositionSeconds() >= player.getDurationSeconds())
        player.seek (song->looping ? juce::jmax (0.0, song->loopA) : 0.0);

    player.setPlaying (! player.isPlaying());
    currentSection = -2;
}

void PracticeComponent::Transport::stopPlayback()
{
    if (player.isPlaying())
        player.setPlaying (false);

    const auto* song = model.getSelectedSong();
    // A is the target only while looping over a range that is not empty; in the other cases the
    // playhead returns to 0.
    seekTo (song != nullptr && song->looping && song->loopA < song->loopB ? song->loopA : 0.0);
}

void PracticeComponent::Transport::toggleLoop()
{
    auto* song = model.getSelectedSong();

    if (song == nullptr || ! (song->loopA < song->loopB))
        return;

    song->looping = ! song->looping;
    applyLoopToPlayer();
}

void PracticeComponent::Transport::applyLoopToPlayer()
{
    auto* song = model.getSelectedSong();

    if (song == nullptr)
        return;

    // An empty or reversed range cannot loop, so the flag is dropped before the player and the
    // button see it.
    if (song->loopB <= song->loopA)
        song->looping = false;

    player.setLoop (song->loopA, song->loopB, song->looping);
    loop.setToggleState (song->looping, juce::dontSendNotification);
    model.markChanged();
    waveform.repaint();
}

void PracticeComponent::Transport::loadSelectedSong (bool keepViewIfUnchanged)
{
    // Kept before the members are overwritten, because the checks for a new song and an unchanged
    // track compare against them.
    const auto previousId = loadedSongId;
    const auto previousPath = loadedAudioPath;
    auto* song = model.getSelectedSong();

    loadedSongId = song != nullptr ? song->id : juce::String();

    // Reloading the same song, or giving it another audio file, does not report it again.
    if (loadedSongId.isNotEmpty() && loadedSongId != previousId && actions.songLoaded != nullptr)
        actions.songLoaded (loadedSongId);

    loadedAudioPath = song != nullptr ? song->audio : juce::String();
    // The flag spares only the waveform's view and thumbnail; the player reloads the file in
    // either case.
    const bool unchanged = keepViewIfUnchanged && loadedAudioPath.isNotEmpty()
                           && loadedSongId == previousId && loadedAudioPath == previousPath;

    if (! unchanged)
        waveform.clearTrack (song != nullptr ? juce::jlimit (1.0, 64.0, song->viewZoom) : 1.0,
                             song != nullptr ? juce::jmax (0.0, song->viewStart) : 0.0);

    waveform.updateScrollBar();

    if (song != nullptr && song->audio.isNotEmpty())
    {
        const juce::File file (song->audio);
        // The seek has to wait for the load, so finishLoad() picks this up.
        pendingSeekSeconds = song->position;

        if (! unchanged)
            waveform.openTrack (file);

        backingTrackLabel.setText (file.getFileName(), juce::dontSendNotification);
        player.load (file, song->speed, song->key);
        applyLoopToPlayer();
    }
    else
    {
        player.unload();
        backingTrackLabel.setText ("No backing track linked", juce::dontSendNotification);
        waveform.repaint();
    }

    if (model.isCompact() && actions.layoutChanged != nullptr)
        actions.layoutChanged();
}

bool PracticeComponent::Transport::loadIfChanged()
{
    const auto* song = model.getSelectedSong();

    if (song == nullptr)
        return false;

    const bool idChanged = song->id != loadedSongId;

    if (idChanged || song->audio != loadedAudioPath)
        loadSelectedSong (false);

    // True only for a different song. A new audio path on the same song reloads the track but
    // still returns false.
    return idChanged;
}

//==============================================================================
bool PracticeComponent::Transport::isRoutineRunning() const
{
    return actions.isRoutineRunning != nullptr && actions.isRoutineRunning();
}

void PracticeComponent::Transport::logPracticeTime (const PracticeSong& song, double seconds)
{
    // While a routine runs, song time stays out of the journal here; the callers still add it to
    // the song's own practicedSeconds.
    if (isRoutineRunning())
        return;

    const auto label = getSongLabel (song);
    journal.addPractice (JournalSession::song, song.id, label, wallClock(), seconds);
}

void PracticeComponent::Transport::storeViewIntoSong()
{
    auto* song = model.getSelectedSong();

    // The null check sits inside isLoadedSongSelected(), which must come first. The path check
    // keeps one track's zoom from being stored for another, and a length of 0 means there is no
    // view worth keeping.
    if (! isLoadedSongSelected() || song->audio != loadedAudioPath || waveform.trackLength() <= 0.0)
        return;

    if (waveform.getZoom() != song->viewZoom || waveform.getViewStart() != song->viewStart)
    {
        song->viewZoom = waveform.getZoom();
        song->viewStart = waveform.getViewStart();
        model.markChanged();
    }
}

void PracticeComponent::Transport::storePlayState()
{
    // With a load or seek under way the player may not have reached the saved position yet, and
    // storing its reading would overwrite that position.
    if (isLoadedSongSelected() && ! player.isLoading() && ! player.isSeekPending() && player.getDurationSeconds() > 0.0)
    {
        auto* song = model.getSelectedSong();
        const auto position = player.getPositionSeconds();

        if (song->position != position)
        {
            song->position = position;
            model.markChanged();
        }
    }

    storeViewIntoSong();
}

void PracticeComponent::Transport::librarySaved (bool written)
{
    // After a failed write the flag stays set, so the time is tried again once a full save period
    // has passed.
    if (written)
        practiceTimeDirty = false;

    librarySaveTicks = 0;
}

void PracticeComponent::Transport::startLinkTiming()
{
    if (const auto* song = model.getSelectedSong())
    {
        linkTimeSongId = song->id;
        linkTimeSeconds = 0.0;
    }
}

void PracticeComponent::Transport::stopLinkTiming()
{
    // Leaving early when nothing is being timed keeps the library from being marked as changed for
    // no reason.
    if (linkTimeSongId.isEmpty())
        return;

    linkTimeSongId.clear();
    linkTimeSeconds = 0.0;
    model.markChanged();
}

//==============================================================================
void PracticeComponent::Transport::finishLoad()
{
    if (player.getLastError().isEmpty())
    {
        // The saved position and loop go to the player before playback can start below.
        player.seek (pendingSeekSeconds);
        applyLoopToPlayer();
        const auto notice = player.getLoadNotice();
        // A load notice takes precedence over the missing preset text. With neither, the empty
        // text replaces the preparing message.
        model.showStatus (notice.isNotEmpty() ? notice : (linkedPreset.isMissing() ? presetMissingForScenesText : ""));
    }
    else
    {
        model.showStatus (player.getLastError());
    }

    if (playWhenLoaded && player.getLastError().isEmpty() && player.getDurationSeconds() > 0.0)
    {
        player.setPlaying (true);
        currentSection = -2;
    }

    // Cleared after a failure too, so the request does not carry over to a later load.
    playWhenLoaded = false;
}

void PracticeComponent::Transport::followSections (PracticeSong& song, double dt)
{
    const auto position = player.getPositionSeconds();

    // The playhead moved back, by a loop or a seek. Forgetting the section sends its scene again
    // even when the whole loop lies inside one section.
    if (position < lastPlayheadSeconds)
        currentSection = -2;

    song.practicedSeconds += dt;
    practiceTimeDirty = true;
    logPracticeTime (song, dt);

    int s = -1;

    // The last match in list order wins, so sections need to be sorted by start. With starts at 0,
    // 30 and 60, position 45 gives index 1; before the first start the result stays -1.
    for (int i = 0; i < (int) song.sections.size(); ++i)
        if (song.sections[(size_t) i].start <= position)
            s = i;

    if (s == currentSection)
        return;

    currentSection = s;

    // A negative scene means the section has none assigned, and the current scene is left alone.
    if (! linkedPreset.isMissing() && s >= 0 && song.sections[(size_t) s].scene >= 0 && actions.changeScene != nullptr)
        actions.changeScene (song.sections[(size_t) s].scene);
}

void PracticeComponent::Transport::updateButtons()
{
    play.setToggleState (player.isPlaying(), juce::dontSendNotification);
    // Tooltips are rebuilt on each tick, so they show the key hint that applies at the time.
    play.setTooltip (ShortcutManager::withKeyHint ("Play / pause", ShortcutManager::play));
    stop.setTooltip (ShortcutManager::withKeyHint ("Stop and return to the start (or to A while looping)", ShortcutManager::stop));
    loop.setTooltip (ShortcutManager::withKeyHint ("Enable or disable the saved A/B loop range (keeps both markers)",
                                                   ShortcutManager::loop));

    const bool ready = isReady();
    const auto* song = model.getSelectedSong();
    const bool hasRange = song != nullptr && song->loopA < song->loopB;

    for (auto* b : { &play, &stop, &loopStart, &loopEnd, &addMarker })
        b->setEnabled (ready);

    loop.setEnabled (ready && hasRange);
    // Clearing changes only the song's markers, so it needs a range but no loaded track.
    clearLoop.setEnabled (hasRange);
}

void PracticeComponent::Transport::tick (juce::uint32 now)
{
    // The unsigned difference survives a counter wrap: from 4294967286 to 50 is 60 ms, or 0.06.
    // The cap makes a stall of five seconds count as one.
    const auto dt = juce::jmin (1.0, (double) (juce::uint32) (now - lastTickMs) / 1000.0);
    lastTickMs = now;

    auto* song = model.getSelectedSong();
    const bool playingLoaded = player.isPlaying() && isLoadedSongSelected();

    if (linkTimeSongId.isNotEmpty())
    {
        // Link timing belongs to one song and ends as soon as another, or none, is selected.
        if (song == nullptr || song->id != linkTimeSongId)
        {
            linkTimeSongId.clear();
            linkTimeSeconds = 0.0;
            model.markChanged();
        }
        else
        {
            // This total includes time spent playing the track, so the limit below applies to the
            // whole link session.
            linkTimeSeconds += dt;

            // Time playing the song is counted by the scene following below.
            if (! playingLoaded)
            {
                song->practicedSeconds += dt;
                practiceTimeDirty = true;
                logPracticeTime (*song, dt);
            }

            if (linkTimeSeconds >= maxLinkSeconds)
                stopLinkTiming();
        }
    }

    // The thumbnail gets its source once the reader has been opened elsewhere.
    waveform.takeOpenedTrack (loadedAudioPath);

    // Polled before the buttons are updated, so a finished load enables them in the same tick.
    if (player.pollLoad())
        finishLoad();

    if (player.isLoading())
        model.showStatus (preparingText);

    updateButtons();

    if (song != nullptr && player.isPlaying() && isLoadedSongSelected())
        followSections (*song, dt);

    // Stored after followSections(), which compares the new position with the one from the
    // previous tick.
    lastPlayheadSeconds = player.getPositionSeconds();

    const bool active = (player.isPlaying() && isLoadedSongSelected()) || linkTimeSongId.isNotEmpty()
                        || isRoutineRunning();

    // Saves once when the last activity stops, be it playback, link timing or a routine, instead
    // of waiting for the period to run out.
    if (wasPlaying && ! active && (practiceTimeDirty || journal.logDirty) && actions.saveChanges != nullptr)
        actions.saveChanges();

    wasPlaying = active;

    if (++librarySaveTicks >= librarySavePeriodTicks)
    {
        librarySaveTicks = 0;

        // This period covers counted time and the journal's log. Edits to songs and journal have
        // their own counter below, so the two intervals are independent.
        if ((practiceTimeDirty || journal.logDirty) && actions.saveChanges != nullptr)
            actions.saveChanges();
    }

    if (++journalSaveTicks >= journalSavePeriodTicks)
    {
        journalSaveTicks = 0;

        if ((model.hasUnsavedChanges() || journal.editsDirty) && actions.saveChanges != nullptr)
            actions.saveChanges();

        if (actions.showPracticeTime != nullptr)
            actions.showPracticeTime();
    }

    if (! model.isManagerVisible())
    {
        const auto* top = view.getTopLevelComponent();

        // Repainting pauses while the top-level window carries this property, and also while the
        // manager is visible. A view without a top-level component still repaints.
        if (top == nullptr || ! (bool) top->getProperties()["nativeWindowInteraction"])
            waveform.repaintIfChanged();
    }
}
