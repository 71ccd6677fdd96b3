#pragma once

#include "practice/PracticeComponent.h"
#include "platform/Hook.h"

class PracticeLinkedPreset;

// The player side of the Practice view: the play, stop and loop actions that
// keys, MIDI, the main window and the view's buttons share, handing the
// selected song's loop to the backing-track player, loading the selected
// song's track with its tempo and key, and the timer's work for the player.
//
// It owns the transport buttons (play, stop, loop, A, B, X, "+ Marker") and
// the label naming the loaded track; the view adds them as its children.
//
// Each tick finishes loads, counts practice time into the song and the
// journal, switches scenes as the playhead crosses sections, keeps the
// transport buttons current and paces the saving of the library. The
// waveform is painted again only when what it shows has changed.
//
// The player is reached only through its message-thread calls (load, pollLoad,
// setLoop, unload) and single atomic stores of the playing flag and the seek
// request; positions are read atomically and may lag by one audio block.
// Message thread only.
class PracticeComponent::Transport
{
public:
    // What the view does for the transport; Transport calls only the ones that are set.
    struct Actions
    {
        // Another song's track is loaded.
        Hook<void (const juce::String& songId)> songLoaded;
        // The compact panel's height may change with the track.
        Hook<void()> layoutChanged;
        Hook<void (int scene)> changeScene;
        // The journal's timer counts a routine, which logs its own time.
        Hook<bool()> isRoutineRunning;
        Hook<void()> saveChanges;
        // Twice a second: the song list and the journal show the counted time again.
        Hook<void()> showPracticeTime;
        // The "+ Marker" button: a section at that time.
        Hook<void (double seconds)> addSectionAt;
    };

    // The view is the window the waveform's repaints look at.
    Transport (juce::Component& view, PracticeViewModel& model, PracticePlayer& player, Waveform& waveform,
               const PracticeLinkedPreset& linkedPreset, PracticeJournal& journal, Actions actions);

    //==============================================================================
    void togglePlayPause();
    void stopPlayback();
    void toggleLoop();
    void applyLoopToPlayer();
    void loadSelectedSong (bool keepViewIfUnchanged);
    // Loads the selected song when the player holds another song or track;
    // true when it was another song.
    bool loadIfChanged();
    // The waveform's zoom and start go into the loaded song.
    void storeViewIntoSong();
    // The loaded song's place and view go into the song before a save.
    void storePlayState();
    // A save of the library ended: written (true) or not.
    void librarySaved (bool written);
    void startLinkTiming();
    void stopLinkTiming();
    // Asks the player to seek and starts the section tracking afresh.
    void seekTo (double seconds);
    // The section under the playhead is found again on the next tick (its scene switched again).
    void resetSectionTracking() noexcept        { currentSection = -2; }
    // The song's sections are gone.
    void forgetSections() noexcept              { currentSection = -1; }
    // A track that is loading starts playing once loaded (true), or not.
    void setPlayWhenLoaded (bool on) noexcept   { playWhenLoaded = on; }

    // The timer's work after the linked preset and the delayed TEMPO and KEY.
    void tick (juce::uint32 now);
    // The view's 25 Hz timer reads this clock.
    juce::uint32 now() const                    { return millisecondCounter(); }

    //==============================================================================
    // The loaded song is the selected one.
    bool isLoadedSongSelected() const;
    // A selected song with a backing track that the player holds, longer than 0.
    bool isReady() const;
    // The song whose track the player holds, and the track; empty for none.
    const juce::String& getLoadedSongId() const noexcept     { return loadedSongId; }
    const juce::String& getLoadedAudioPath() const noexcept  { return loadedAudioPath; }

    //==============================================================================
    // The controls, for the view's layout and the song editor.
    juce::TextButton& playButton() noexcept        { return play; }
    juce::TextButton& stopButton() noexcept        { return stop; }
    juce::TextButton& loopButton() noexcept        { return loop; }
    juce::TextButton& loopStartButton() noexcept   { return loopStart; }
    juce::TextButton& loopEndButton() noexcept     { return loopEnd; }
    juce::TextButton& clearLoopButton() noexcept   { return clearLoop; }
    juce::TextButton& addMarkerButton() noexcept   { return addMarker; }
    juce::Label& trackLabel() noexcept             { return backingTrackLabel; }

    // In the order they sit in the player's row.
    std::vector<juce::Component*> buttons();
    // The buttons as the selected song shows them: enabled with a song,
    // the loop toggle on while it loops.
    void showSong (const PracticeSong* song);

    // The millisecond counter the timer reads; tests replace it.
    std::function<juce::uint32()> millisecondCounter = [] { return juce::Time::getMillisecondCounter(); };
    // The wall clock practice lines end at; tests replace it.
    std::function<juce::Time()> wallClock = [] { return juce::Time::getCurrentTime(); };

    static constexpr int librarySavePeriodTicks = 1500;
    static constexpr int journalSavePeriodTicks = 125;
    static constexpr double maxLinkSeconds = 1800.0;

private:
    void setUpButtons();
    void setLoopEnd (bool start);
    void finishLoad();
    void followSections (PracticeSong& song, double dt);
    void logPracticeTime (const PracticeSong& song, double seconds);
    void updateButtons();
    bool isRoutineRunning() const;

    juce::Component& view;
    PracticeViewModel& model;
    PracticePlayer& player;
    Waveform& waveform;
    const PracticeLinkedPreset& linkedPreset;
    PracticeJournal& journal;
    const Actions actions;

    juce::TextButton play { "Play" }, stop { "Stop" }, loop { "Loop" }, loopStart { "A" }, loopEnd { "B" },
                     clearLoop { "X" }, addMarker { "+ Marker" };
    juce::Label backingTrackLabel;

    juce::String loadedSongId, loadedAudioPath;
    int currentSection = -2;          // -2: not yet known
    int journalSaveTicks = 0;
    int librarySaveTicks = 0;
    double pendingSeekSeconds = 0.0;
    double lastPlayheadSeconds = 0.0;
    juce::uint32 lastTickMs = 0;
    bool practiceTimeDirty = false;
    bool wasPlaying = false;
    juce::String linkTimeSongId;
    double linkTimeSeconds = 0.0;
    bool playWhenLoaded = false;

    friend class PracticeViewInspector;   // tests look at the state in place
};
