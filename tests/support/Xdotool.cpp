/*
 * Drives the pointer by starting one xdotool process per action and waiting for it to end. Clicks
 * and drags are built from moveTo() and run(), and a failed step makes the whole action return
 * false.
 */
#include "support/Xdotool.h"

namespace xdotool
{
    bool run (const juce::StringArray& args)
    {
        juce::StringArray command ("xdotool");
        command.addArray (args);

        juce::ChildProcess process;
        // Stream flags of 0 capture no output, so no pipe can fill up and stall the child.
        return process.start (command, 0) && process.waitForProcessToFinish (20000) && process.getExitCode() == 0;
    }

    bool moveTo (juce::Point<int> p)
    {
        return run ({ "mousemove", juce::String (p.x), juce::String (p.y) });
    }

    bool clickAt (juce::Point<int> p, int count)
    {
        return moveTo (p) && run ({ "click", "--repeat", juce::String (count), "--delay", "60", "1" });
    }

    bool drag (juce::Point<int> from, juce::Point<int> to, const std::function<void()>& between)
    {
        auto step = [&] { if (between != nullptr) between(); };

        if (! moveTo (from))
            return false;
        step();
        if (! run ({ "mousedown", "1" }))
            return false;
        step();

        constexpr int steps = 12;
        bool ok = true;
        for (int i = 1; i <= steps && ok; ++i)
        {
            // Multiplying before dividing keeps the rounding small and lands exactly on the end
            // point: from 10 to 35 the first step is 12, the last 35.
            ok = moveTo ({ from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps });
            step();
        }

        // The release runs even after a failed move, or the button would stay down for later
        // tests.
        ok = run ({ "mouseup", "1" }) && ok;
        step();
        return ok;
    }
}
