#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include "platform/Hook.h"

class RiffRecorder;

// Switches the host's scene with the part that plays: each part may have a
// scene, and when the engine moves to the next part the switch is made
// ahead of the part boundary by the time the host took for its last
// switches (measured, smoothed, at most 150 ms). Runs on the view's timer
// while the scene row shows. Message thread only.
class JamSceneFollow
{
public:
    explicit JamSceneFollow (RiffRecorder& engine);
    ~JamSceneFollow();

    // Hooks the view sets: the part's chosen scene when its box holds it
    // (else -1), the scene that plays now, the switch itself.
    Hook<int (int part)> sceneOfPart;
    Hook<int()> getActiveScene;
    Hook<void (int scene)> switchScene;

    // One tick of the follow.
    void follow();
    // Switches to the part's scene unless that part and scene were the last applied.
    void applyPartScene (int part);
    // The next call applies, whatever was applied before.
    void forget();

    double getLatencyMs() const noexcept                    { return latencyMs; }

private:
    RiffRecorder& engine;
    int appliedPart = -1, appliedScene = -2, scheduledPart = -1;
    double latencyMs = 10.0;
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);

    JUCE_DECLARE_NON_COPYABLE (JamSceneFollow)
};
