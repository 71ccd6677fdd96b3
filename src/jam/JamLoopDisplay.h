#pragma once

#include "jam/JamPartGeometry.h"
#include <juce_gui_basics/juce_gui_basics.h>

// The slot of the loop display in the Jam view: a child as large as the
// view, behind its controls, that takes no mouse clicks (the view's own
// clicks seek and open the part menus). The view tells it where the parts
// lie after every layout, asks it to re-read the waveforms after its actions
// and ticks it with its 30 Hz timer. This base draws nothing; the display
// that shows state, progress, bar grid and waveform derives from it.
// Message thread only.
class JamLoopDisplay : public juce::Component
{
public:
    JamLoopDisplay()                                        { setInterceptsMouseClicks (false, false); }
    ~JamLoopDisplay() override = default;

    // The part area was laid out again.
    virtual void geometryChanged (const JamPartGeometry& newGeometry)   { geometry = newGeometry; repaint(); }
    // The loops may have changed: read the waveforms again.
    virtual void refreshWaveforms()                         {}
    // The view's timer, with the millisecond counter.
    virtual void tick (juce::uint32 /*nowMs*/)              {}

    const JamPartGeometry& getGeometry() const noexcept     { return geometry; }

protected:
    JamPartGeometry geometry;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (JamLoopDisplay)
};
