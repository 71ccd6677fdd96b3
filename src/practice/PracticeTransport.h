#pragma once

#include "practice/PracticeComponent.h"

// The player side of the Practice view: the play, stop and loop actions that
// keys, MIDI, the main window and the view's buttons share, handing the
// selected song's loop to the backing-track player, loading the selected
// song's track with its tempo and key, and the view's 25 Hz timer.
//
// Each tick finishes loads, applies delayed TEMPO and KEY changes and the
// linked preset, counts practice time into the song and the journal, switches
// scenes as the playhead crosses sections, keeps the transport buttons
// current and paces the saving of the library. The waveform is painted again
// only when what it shows has changed.
//
// The player is reached only through its message-thread calls (load, pollLoad,
// setLoop, unload) and single atomic stores of the playing flag and the seek
// request; positions are read atomically and may lag by one audio block.
// Message thread only.
class PracticeComponent::Transport
{
public:
    Transport (PracticeComponent& owner, PracticeViewModel& model);

    void togglePlayPause();
    void stopPlayback();
    void toggleLoop();
    void applyLoopToPlayer();
    void loadSelectedSong (bool keepViewIfUnchanged);
    void logPracticeTime (const PracticeSong& song, double seconds);
    void storeViewIntoSong();
    void startLinkTiming();
    void stopLinkTiming();
    // Asks the player to seek and starts the section tracking afresh.
    void seekTo (double seconds);
    void tick();

    // The loaded song is the selected one.
    bool isLoadedSongSelected() const;
    // A selected song with a backing track that the player holds, longer than 0.
    bool isReady() const;

    //==============================================================================
    juce::String loadedSongId, loadedAudioPath;
    int currentSection = -2;          // -2: not yet known
    int journalSaveTicks = 0;
    int librarySaveTicks = 0;
    double pendingSeekSeconds = 0.0;
    double lastPlayheadSeconds = 0.0;
    juce::uint32 lastTickMs = 0;
    juce::uint32 tempoKeyApplyDueMs = 0;   // 0: nothing pending
    bool practiceTimeDirty = false;
    bool wasPlaying = false;
    juce::String linkTimeSongId;
    double linkTimeSeconds = 0.0;
    bool playWhenLoaded = false;

    // The clocks: the millisecond counter the timer reads and the wall clock
    // practice lines end at. Tests replace them.
    std::function<juce::uint32()> millisecondCounter = [] { return juce::Time::getMillisecondCounter(); };
    std::function<juce::Time()> wallClock = [] { return juce::Time::getCurrentTime(); };

    static constexpr int librarySavePeriodTicks = 1500;
    static constexpr int journalSavePeriodTicks = 125;
    static constexpr double maxLinkSeconds = 1800.0;

    // A due time has come: the signed difference survives the counter's wrap.
    static bool isDue (juce::uint32 now, juce::uint32 due) noexcept   { return (juce::int32) (now - due) >= 0; }

private:
    void finishLoad();
    void followSections (PracticeSong& song, double dt);
    void updateButtons();
    bool isTimerPanelRunningRoutine() const;

    PracticeComponent& owner;
    PracticeViewModel& model;
};
