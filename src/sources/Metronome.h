#pragma once

#include "audio/AuxSource.h"
#include "sources/DrumKitBank.h"
#include <juce_core/juce_core.h>
#include <atomic>
#include <vector>

class Transport;

// The click: plays one of five sounds on the beats of the shared Transport,
// sample-accurately, with an accented first beat, optional swing, a level and
// a pan. Also clicks the jam looper's count-in on a grid anchored where the
// count-in began.
//
// Settings are atomics written by the message thread and read once per block
// by render(); everything else belongs to the audio thread.
class Metronome : public AuxSource
{
public:
    enum Sound { click = 0, drums, wood, cowbell, rockKit };
    static constexpr int numSounds = 5;

    Metronome();

    // Message thread.
    void setPlaying (bool on, bool restartGrid);
    void setCountInRunning (bool on);
    void restart();
    void setMuted (bool on)                 { muted.store (on); }
    void setSwing (bool on)                 { swing.store (on); }
    void setSound (int s)                   { sound.store (juce::jlimit (0, numSounds - 1, s)); }
    void setLevelDb (float dB);
    void setPan (float p)                   { pan.store (juce::jlimit (-1.0f, 1.0f, p)); }
    void setCountInBars (int bars)          { countInBars.store (juce::jlimit (0, 2, bars)); }
    // Kept equal to whether the Jam runs: the beat grid then runs with the
    // Jam loop, and beats are published even with the click off.
    void setFollowingJam (bool on)          { followingJam.store (on); }

    int getCountInBars() const              { return countInBars.load(); }
    bool isPlaying() const                  { return playing.load(); }
    bool isCountInRunning() const           { return countInRunning.load(); }
    bool isMuted() const                    { return muted.load(); }
    bool isSwing() const                    { return swing.load(); }
    int getSound() const                    { return sound.load(); }
    float getPan() const                    { return pan.load(); }
    int getCurrentBeat() const              { return currentBeat.load(); }
    bool isFollowingJam() const             { return followingJam.load(); }
    bool isActive() const                   { return isPlaying() || isCountInRunning() || isFollowingJam(); }
    float getLevelDb() const;

    static juce::String soundName (int sound);

    // The rock kit's samples at the prepared rate: being made after a
    // prepare (silent till then), and a wait for them.
    const DrumKitBank& getDrumBank() const  { return drumBank; }
    void waitForDrumKits() const            { drumBank.waitUntilLoaded(); }

    // Audio thread.
    void prepare (double sampleRate, int blockSize, int numChannels) override;
    void render (float* const* channels, int numChannels, int numSamples, Transport* transport) override;

    // Written by the engine's callback every block, before render: how many
    // samples of this block lie in the jam looper's count-in, whether it is
    // counting in, and whether its count-in began in this block.
    void setJamCountIn (int offset, bool active, bool restarted);

    // The precomputed clicks (sound 4's stay silent: it plays the drum kit).
    const std::vector<float>& getAccentClick (int s) const  { return accentClicks[(size_t) juce::jlimit (0, numSounds - 1, s)]; }
    const std::vector<float>& getNormalClick (int s) const  { return normalClicks[(size_t) juce::jlimit (0, numSounds - 1, s)]; }
    int getClickLength() const                              { return clickLength; }

private:
    void mixClicks (float* const* channels, int numChannels, int start, int length, int sound, float gain, float pan);
    void updateJamAnchor (double ppq, bool countIn);
    void stopClicks();

    void synthClick (std::vector<float>& accent, std::vector<float>& normal) const;
    void synthDrums (std::vector<float>& accent, std::vector<float>& normal) const;
    void synthWood (std::vector<float>& accent, std::vector<float>& normal) const;
    void synthCowbell (std::vector<float>& accent, std::vector<float>& normal) const;

    std::atomic<bool> playing { false };
    std::atomic<bool> countInRunning { false };
    std::atomic<bool> followingJam { false };
    std::atomic<bool> muted { false };
    std::atomic<bool> swing { false };
    std::atomic<int> countInBars { 0 };
    std::atomic<int> sound { drums };
    std::atomic<float> gain { 0.25118864f };   // -12 dB
    std::atomic<float> pan { 0.0f };
    std::atomic<int> currentBeat { -1 };

    std::vector<float> accentClicks[numSounds];
    std::vector<float> normalClicks[numSounds];
    int clickLength = 0;
    double sampleRate = 0.0;
    DrumKitBank drumBank;
    int lastSound = -1;

    const std::vector<float>* clickBuffer = nullptr;
    int clickPosition = 0;
    float clickGain = 1.0f;

    int jamCountInOffset = 0;
    bool jamCountInActive = false;
    bool jamCountInRestarted = false;
    bool anchorValid = false;
    double anchor = 0.0;
    std::atomic<bool> restartRequest { false };
    int countInClickPosition = -1;
    bool countInClickPlaying = false;
    std::atomic<bool> gridRestartRequest { false };
    double restartOrigin = 0.0;
    bool restartOriginValid = false;

    JUCE_DECLARE_NON_COPYABLE (Metronome)
};
