#pragma once

#include "sources/JamCommandHandover.h"
#include "sources/JamLooperModel.h"
#include "sources/JamState.h"

// What the Jam window polls of the looper's position and audio: how far a
// part has played or been recorded, where its playhead is in bars, when the
// pending or next part starts, and the peaks it draws of a part being
// recorded or of a whole loop. Read off the model with single atomic reads
// and no side effects; the RiffRecorder getters of the same names forward
// here. Message thread.
class JamLooperReadout
{
public:
    JamLooperReadout (const JamLooperModel& m, const JamCommandHandover& c) noexcept : model (m), commands (c) {}

    float getLoopProgress (int part) const noexcept;
    float getRecordProgress (int part) const noexcept;
    float getPlayheadBars (int part) const noexcept;
    int barsUntilPending() const noexcept;
    int getNextPart (double& seconds) const noexcept;

    bool getOverview (int part, float* peaks, int count) const;
    bool getRecordingOverview (int part, float* peaks, int count) const;
    bool getWaveform (int part, float* peaks, int count) const;

private:
    static constexpr int overviewBins = JamOverview::overviewBins;

    int getState() const noexcept                            { return model.state.load(); }
    bool isConverting() const noexcept                       { return commands.isConverting(); }
    static bool isValidPart (int part) noexcept              { return JamLooperModel::isValidPart (part); }
    int getPartLoopLength (int part) const noexcept
    {
        return isValidPart (part) ? model.store.part (part).loopLength.load() : 0;
    }

    const JamLooperModel& model;
    const JamCommandHandover& commands;

    JUCE_DECLARE_NON_COPYABLE (JamLooperReadout)
};
