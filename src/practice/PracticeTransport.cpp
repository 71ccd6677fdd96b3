#include "practice/PracticeTransport.h"
#include "practice/PracticeSongEditor.h"
#include "practice/PracticeSongList.h"
#include "practice/PracticeWaveform.h"
#include "sources/PracticePlayer.h"

namespace
{
    const char* const presetMissingForScenesText = "Linked preset is missing. Choose another preset to enable section scenes.";
    const char* const preparingText = "Preparing backing track...";

    // The hash the waveform cache files a track under: its path and its
    // modification time, as JUCE's file input source makes it.
    juce::int64 thumbnailHash (const juce::File& file)
    {
        return file.hashCode64() ^ file.getLastModificationTime().toMilliseconds();
    }
}

PracticeComponent::Transport::Transport (PracticeComponent& o, PracticeViewModel& m) : owner (o), model (m) {}

bool PracticeComponent::Transport::isLoadedSongSelected() const
{
    const auto* song = model.getSelectedSong();
    return song != nullptr && song->id == loadedSongId;
}

bool PracticeComponent::Transport::isReady() const
{
    const auto* song = model.getSelectedSong();
    return song != nullptr && song->audio.isNotEmpty() && ! owner.player.isLoading() && owner.player.getDurationSeconds() > 0.0;
}

void PracticeComponent::Transport::seekTo (double seconds)
{
    owner.player.seek (juce::jmax (seconds, 0.0));
    currentSection = -2;
}

//==============================================================================
void PracticeComponent::Transport::togglePlayPause()
{
    if (! isLoadedSongSelected() || ! isReady())
        return;

    const auto* song = model.getSelectedSong();

    if (owner.player.getPositionSeconds() >= owner.player.getDurationSeconds())
        owner.player.seek (song->looping ? juce::jmax (0.0, song->loopA) : 0.0);

    owner.player.setPlaying (! owner.player.isPlaying());
    currentSection = -2;
}

void PracticeComponent::Transport::stopPlayback()
{
    if (owner.player.isPlaying())
        owner.player.setPlaying (false);

    const auto* song = model.getSelectedSong();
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

    if (song->loopB <= song->loopA)
        song->looping = false;

    owner.player.setLoop (song->loopA, song->loopB, song->looping);
    owner.loopButton.setToggleState (song->looping, juce::dontSendNotification);
    model.markChanged();
    owner.waveform->repaint();
}

void PracticeComponent::Transport::loadSelectedSong (bool keepViewIfUnchanged)
{
    const auto previousId = loadedSongId;
    const auto previousPath = loadedAudioPath;
    auto* song = model.getSelectedSong();

    loadedSongId = song != nullptr ? song->id : juce::String();

    if (loadedSongId.isNotEmpty() && loadedSongId != previousId && owner.onSongSelected != nullptr)
        owner.onSongSelected (loadedSongId);

    loadedAudioPath = song != nullptr ? song->audio : juce::String();
    auto& wave = *owner.waveform;
    const bool unchanged = keepViewIfUnchanged && loadedAudioPath.isNotEmpty()
                           && loadedSongId == previousId && loadedAudioPath == previousPath;

    if (! unchanged)
    {
        wave.zoom = song != nullptr ? juce::jlimit (1.0, 64.0, song->viewZoom) : 1.0;
        wave.viewStart = song != nullptr ? juce::jmax (0.0, song->viewStart) : 0.0;
        owner.thumbnail.clear();
        owner.waveformSource.cancel();
    }

    wave.updateScrollBar();

    if (song != nullptr && song->audio.isNotEmpty())
    {
        const juce::File file (song->audio);
        pendingSeekSeconds = song->position;

        if (! unchanged)
        {
            owner.waveformSource.open (file);
            wave.invalidateCache();
        }

        owner.editor->getBackingTrackLabel().setText (file.getFileName(), juce::dontSendNotification);
        owner.player.load (file, song->speed, song->key);
        applyLoopToPlayer();
    }
    else
    {
        owner.player.unload();
        owner.editor->getBackingTrackLabel().setText ("No backing track linked", juce::dontSendNotification);
        wave.repaint();
    }

    if (model.isCompact() && owner.onLayoutChanged != nullptr)
        owner.onLayoutChanged();
}

//==============================================================================
bool PracticeComponent::Transport::isTimerPanelRunningRoutine() const
{
    return owner.timerPanel.isRunningRoutine();
}

void PracticeComponent::Transport::logPracticeTime (const PracticeSong& song, double seconds)
{
    if (isTimerPanelRunningRoutine())
        return;

    const auto label = getSongLabel (song);
    owner.journal.addPractice (JournalSession::song, song.id, label, wallClock(), seconds);
}

void PracticeComponent::Transport::storeViewIntoSong()
{
    auto* song = model.getSelectedSong();
    const auto& wave = *owner.waveform;

    if (! isLoadedSongSelected() || song->audio != loadedAudioPath || owner.thumbnail.getTotalLength() <= 0.0)
        return;

    if (wave.zoom != song->viewZoom || wave.viewStart != song->viewStart)
    {
        song->viewZoom = wave.zoom;
        song->viewStart = wave.viewStart;
        model.markChanged();
    }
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
    if (linkTimeSongId.isEmpty())
        return;

    linkTimeSongId.clear();
    linkTimeSeconds = 0.0;
    model.markChanged();
}

//==============================================================================
void PracticeComponent::Transport::finishLoad()
{
    auto& player = owner.player;

    if (player.getLastError().isEmpty())
    {
        player.seek (pendingSeekSeconds);
        applyLoopToPlayer();
        const auto notice = player.getLoadNotice();
        model.showStatus (notice.isNotEmpty() ? notice : (owner.presetMissing ? presetMissingForScenesText : ""));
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

    playWhenLoaded = false;
}

void PracticeComponent::Transport::followSections (PracticeSong& song, double dt)
{
    const auto position = owner.player.getPositionSeconds();

    if (position < lastPlayheadSeconds)
        currentSection = -2;

    song.practicedSeconds += dt;
    practiceTimeDirty = true;
    logPracticeTime (song, dt);

    int s = -1;

    for (int i = 0; i < (int) song.sections.size(); ++i)
        if (song.sections[(size_t) i].start <= position)
            s = i;

    if (s == currentSection)
        return;

    currentSection = s;

    if (! owner.presetMissing && s >= 0 && song.sections[(size_t) s].scene >= 0 && owner.onSceneChange != nullptr)
        owner.onSceneChange (song.sections[(size_t) s].scene);
}

void PracticeComponent::Transport::updateButtons()
{
    auto& v = owner;
    v.playButton.setToggleState (v.player.isPlaying(), juce::dontSendNotification);
    v.playButton.setTooltip (ShortcutManager::withKeyHint ("Play / pause", ShortcutManager::play));
    v.stopButton.setTooltip (ShortcutManager::withKeyHint ("Stop and return to the start (or to A while looping)", ShortcutManager::stop));
    v.loopButton.setTooltip (ShortcutManager::withKeyHint ("Enable or disable the saved A/B loop range (keeps both markers)",
                                                           ShortcutManager::loop));

    const bool ready = isReady();
    const auto* song = model.getSelectedSong();
    const bool hasRange = song != nullptr && song->loopA < song->loopB;

    for (auto* b : { &v.playButton, &v.stopButton, &v.loopStartButton, &v.loopEndButton, &v.addMarkerButton })
        b->setEnabled (ready);

    v.loopButton.setEnabled (ready && hasRange);
    v.clearLoopButton.setEnabled (hasRange);
}

void PracticeComponent::Transport::tick()
{
    auto& v = owner;
    auto& player = v.player;

    v.waveform->updateScrollBar();
    storeViewIntoSong();

    const auto now = millisecondCounter();

    if (v.pendingPresetName.isNotEmpty() && isDue (now, v.presetApplyDueMs))
        v.applyLinkedPreset();

    if (tempoKeyApplyDueMs != 0 && isDue (now, tempoKeyApplyDueMs))
    {
        tempoKeyApplyDueMs = 0;

        if (auto* song = model.getSelectedSong())
        {
            song->speed = v.tempoStepper.getValue() / 100.0;
            song->key = (int) v.keyStepper.getValue();
            song->position = player.getPositionSeconds();
            loadSelectedSong (true);
            model.markChanged();
        }
    }

    const auto dt = juce::jmin (1.0, (double) (juce::uint32) (now - lastTickMs) / 1000.0);
    lastTickMs = now;

    auto* song = model.getSelectedSong();
    const bool playingLoaded = player.isPlaying() && isLoadedSongSelected();

    if (linkTimeSongId.isNotEmpty())
    {
        if (song == nullptr || song->id != linkTimeSongId)
        {
            linkTimeSongId.clear();
            linkTimeSeconds = 0.0;
            model.markChanged();
        }
        else
        {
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
    if (auto opened = v.waveformSource.poll(); opened.file != juce::File())
    {
        if (opened.reader != nullptr && opened.file.getFullPathName() == loadedAudioPath)
        {
            v.thumbnail.setReader (opened.reader.release(), thumbnailHash (opened.file));
            v.waveform->invalidateCache();
            v.waveform->updateScrollBar();
        }
    }

    if (player.pollLoad())
        finishLoad();

    if (player.isLoading())
        model.showStatus (preparingText);

    updateButtons();

    if (song != nullptr && player.isPlaying() && isLoadedSongSelected())
        followSections (*song, dt);

    lastPlayheadSeconds = player.getPositionSeconds();

    const bool active = (player.isPlaying() && isLoadedSongSelected()) || linkTimeSongId.isNotEmpty()
                        || isTimerPanelRunningRoutine();

    if (wasPlaying && ! active && (practiceTimeDirty || v.journal.logDirty))
        v.saveChanges();

    wasPlaying = active;

    if (++librarySaveTicks >= librarySavePeriodTicks)
    {
        librarySaveTicks = 0;

        if (practiceTimeDirty || v.journal.logDirty)
            v.saveChanges();
    }

    if (++journalSaveTicks >= journalSavePeriodTicks)
    {
        journalSaveTicks = 0;

        if (model.hasUnsavedChanges() || v.journal.editsDirty)
            v.saveChanges();

        v.songs->listBox().repaint();

        if (model.isJournalVisible())
            v.journalPage.refresh();
    }

    if (! model.isManagerVisible())
    {
        const auto* top = v.getTopLevelComponent();

        if (top == nullptr || ! (bool) top->getProperties()["nativeWindowInteraction"])
            v.waveform->repaintIfChanged();
    }
}
