/*
 * Switches to the scene of the part that plays or records, a little ahead of a part change.
 * follow() has to be called repeatedly: it schedules the next part's scene early by the measured
 * switching time, then applies the current part's. applyPartScene() skips a part and scene it has
 * already handled, and forget() resets that memory when the looper is idle.
 */
#include "jam/JamSceneFollow.h"
#include "sources/JamState.h"
#include "sources/RiffRecorder.h"

JamSceneFollow::JamSceneFollow (RiffRecorder& e) : engine (e)
{
}

JamSceneFollow::~JamSceneFollow()
{
    *alive = false;
}

void JamSceneFollow::forget()
{
    appliedPart = -1;
    appliedScene = -2;
    scheduledPart = -1;
}

void JamSceneFollow::applyPartScene (int part)
{
    const auto scene = sceneOfPart != nullptr ? sceneOfPart (part) : -1;

    if (part == appliedPart && scene == appliedScene)
        return;

    appliedPart = part;
    appliedScene = scene;

    if (scene < 0 || switchScene == nullptr)
        return;

    if (getActiveScene != nullptr && getActiveScene() == scene)
        return;

    const auto start = juce::Time::getMillisecondCounterHiRes();
    switchScene (scene);
    const auto elapsed = juce::jmin (150.0, juce::Time::getMillisecondCounterHiRes() - start);
    // A slower switch raises the estimate at once, a faster one lowers it gradually: 100 ms
    // followed by 50 ms gives 90.
    latencyMs = elapsed > latencyMs ? elapsed : 0.8 * latencyMs + 0.2 * elapsed;
}

void JamSceneFollow::follow()
{
    const auto state = engine.getState();
    const auto recordNext = engine.isRecordNextPending();
    const auto taking = state >= JamState::countingIn && state <= JamState::recording && ! recordNext
                        && ! engine.isWaitingToDub();

    if (! engine.isPlaying() && ! taking && ! recordNext)
    {
        forget();
        return;
    }

    const auto two = engine.hasTwoParts();
    const auto current = ! two ? 0 : taking ? engine.getRecordTargetPart() : engine.getPlayingPart();
    double seconds = 0.0;
    const auto next = two ? engine.getNextPart (seconds) : -1;

    if (next >= 0 && next != scheduledPart)
    {
        const auto latency = juce::jlimit (0.0, 150.0, latencyMs);

        // With 40 ms latency and 0.1 s left, 106.67 reaches 100, so the switch is set to run in 60
        // ms.
        if (latency + 66.67 >= seconds * 1000.0)
        {
            scheduledPart = next;
            const auto delay = juce::jmax (0, (int) std::floor (seconds * 1000.0 - latency));
            std::weak_ptr<bool> weak = alive;

            juce::Timer::callAfterDelay (delay, [this, weak, next]
            {
                // A started delay isn't cancelled, so it checks here that the object lives and the
                // plan still holds.
                if (auto a = weak.lock(); a != nullptr && *a && scheduledPart == next)
                {
                    double s = 0.0;

                    if (engine.getNextPart (s) == next)
                        applyPartScene (next);
                }
            });
        }
    }

    if (scheduledPart >= 0)
    {
        // The next part's scene is already on while the old part still plays; going on would
        // switch back.
        if (scheduledPart == appliedPart && scheduledPart == next && current != scheduledPart)
            return;

        if (current == scheduledPart || next != scheduledPart)
            scheduledPart = -1;
    }

    applyPartScene (current);
}
