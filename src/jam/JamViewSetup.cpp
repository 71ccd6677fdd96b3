/*
 * Carries a jam's set-up both ways between the saved Jam and the live recorder, transport and
 * metronome, and itself holds the part names, lead-in and scenes. For the tempo, each poll
 * compares the transport's bpm with lastBpm, and a change starts the wait again. applyTempo and
 * tempoWritten move lastBpm along, so a tempo they have seen does not count as a change.
 */
#include "jam/JamViewSetup.h"
#include "app/UiSettings.h"
#include "audio/Transport.h"
#include "sources/Metronome.h"
#include "sources/RiffRecorder.h"

JamViewSetup::JamViewSetup (RiffRecorder& e, Transport& t, Metronome& m)
    : engine (e), transport (t), metronome (m)
{
}

void JamViewSetup::setPartNames (const juce::StringArray& names)
{
    // A StringArray gives an empty string for an index past its end, so two entries are left here
    // even when names is shorter.
    partNames.clear();
    partNames.add (names[0]);
    partNames.add (names[1]);
}

juce::String JamViewSetup::partDisplayName (int part) const
{
    const auto name = partNames[part == 1 ? 1 : 0];
    return name.isNotEmpty() ? name : juce::String (part == 1 ? "Chorus" : "Verse");
}

void JamViewSetup::setSceneForPart (int part, int scene)
{
    sceneForPart[part == 1 ? 1 : 0] = juce::isPositiveAndBelow (scene, 4) ? scene : -1;
}

//==============================================================================
void JamViewSetup::capture (RiffManager::Jam& jam) const
{
    jam.hasSetup = true;
    jam.bpm = transport.getBpm();
    jam.numerator = transport.getNumerator();
    jam.denominator = transport.getDenominator();
    jam.fills = engine.getDrumFills();
    jam.sceneA = sceneForPart[0];
    jam.sceneB = sceneForPart[1];
    jam.countIn = metronome.getCountInBars();
    jam.loopFree = engine.isLooperMode();
    jam.recEndsDub = engine.recEndsWithDub();
    jam.partNames = { partNames[0], partNames[1] };
    jam.leadIn = leadIn;
}

void JamViewSetup::applyParts (const RiffManager::Jam& jam, int activeScene)
{
    engine.setLooperMode (jam.hasSetup && jam.loopFree, 0.0);
    engine.setRecEndsWithDub (jam.hasSetup && jam.recEndsDub);
    partNames.clear();
    partNames.add (jam.partNames[0]);
    partNames.add (jam.partNames[1]);
    leadIn = true;
    engine.setDrumFills (jam.hasSetup ? jam.fills : UiSettings::getJamDrumFills());

    // A part without a stored scene (-1) takes activeScene, and a later capture then stores that
    // value as the part's own.
    sceneForPart[0] = jam.hasSetup && jam.sceneA >= 0 ? jam.sceneA : activeScene;
    sceneForPart[1] = jam.hasSetup && jam.sceneB >= 0 ? jam.sceneB : activeScene;
}

void JamViewSetup::applyTempo (const RiffManager::Jam& jam)
{
    transport.setBpm (jam.bpm);
    transport.setTimeSignature (jam.numerator, jam.denominator);
    // Read back instead of copied from jam.bpm: if the transport held a slightly different value,
    // the next poll would take the difference for a change.
    lastBpm = transport.getBpm();
    metronome.setCountInBars (jam.countIn);
}

//==============================================================================
void JamViewSetup::tempoWritten()
{
    lastBpm = transport.getBpm();
}

bool JamViewSetup::isTempoWriteBackDue (juce::uint32 t)
{
    if (transport.getBpm() != lastBpm)
    {
        lastBpm = transport.getBpm();
        // 0 means that nothing is due, so a sum that wraps round to 0 is stored as 1. Changes seen
        // at 1000 and 1500 ms come due once, at 2300.
        tempoWriteBackDue = juce::jmax ((juce::uint32) 1, t + 800);
    }

    // The signed difference keeps the order right when the millisecond counter wraps.
    if (tempoWriteBackDue == 0 || (juce::int32) (t - tempoWriteBackDue) < 0)
        return false;

    tempoWriteBackDue = 0;
    return true;
}

bool JamViewSetup::takePendingWriteBack()
{
    const auto pending = tempoWriteBackDue != 0;
    tempoWriteBackDue = 0;
    return pending;
}
