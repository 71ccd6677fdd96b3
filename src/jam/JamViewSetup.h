#pragma once

#include "sources/RiffManager.h"
#include <juce_core/juce_core.h>

class Metronome;
class RiffRecorder;
class Transport;

// The set-up of the jam the Jam view plays: the names of its two parts, the
// lead-in, each part's host scene, and the tempo's write-back to the saved
// jam. It takes a saved jam's set-up to the engine, the transport and the
// metronome, and captures theirs into a jam. Message thread only.
class JamViewSetup
{
public:
    JamViewSetup (RiffRecorder& engine, Transport& transport, Metronome& metronome);

    const juce::StringArray& getPartNames() const noexcept  { return partNames; }
    void setPartNames (const juce::StringArray& names);
    void setPartName (int part, const juce::String& name)   { partNames.set (part, name); }
    // The part's name, or "Verse" for A and "Chorus" for B when it has none.
    juce::String partDisplayName (int part) const;

    bool isLeadIn() const noexcept                          { return leadIn; }

    // A part's scene (0..3), or -1 for none.
    int getSceneForPart (int part) const noexcept           { return sceneForPart[part == 1 ? 1 : 0]; }
    void setSceneForPart (int part, int scene);

    void capture (RiffManager::Jam& jam) const;
    // The jam's loop mode, REC end, part names, fills and scenes (the active
    // scene where the jam names none); a jam without a set-up gives the defaults.
    void applyParts (const RiffManager::Jam& jam, int activeScene);
    // The jam's tempo, time signature and count-in.
    void applyTempo (const RiffManager::Jam& jam);

    // The tempo as it is now counts as written.
    void tempoWritten();
    // A tempo change 800 ms old is due to be written back, once; true when it came due now.
    bool isTempoWriteBackDue (juce::uint32 nowMs);
    // A write-back waiting is taken (true) and no longer due.
    bool takePendingWriteBack();

private:
    RiffRecorder& engine;
    Transport& transport;
    Metronome& metronome;

    juce::StringArray partNames { "Verse", "Chorus" };
    bool leadIn = true;
    int sceneForPart[2] { -1, -1 };
    double lastBpm = 120.0;
    juce::uint32 tempoWriteBackDue = 0;

    JUCE_DECLARE_NON_COPYABLE (JamViewSetup)
};
