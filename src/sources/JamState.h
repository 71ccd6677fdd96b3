#pragma once

#include <initializer_list>

// The states of the jam looper, as getState() reports them.
namespace JamState
{
    enum : int
    {
        idle = 0,           // stopped at position 0
        countingIn,         // counting beats before a take or a dub
        waitingForSignal,   // the take or dub starts at the first loud input sample
        recording,          // a take is written (or waits for the loop end: REC NEXT)
        playing,            // parts, or drums only, play
        paused,             // halted at its position
        overdubbing         // the input is summed into the parts of the dub list
    };

    // Whether the state is one of the states given.
    inline bool isAnyOf (int state, std::initializer_list<int> states) noexcept
    {
        for (int s : states)
            if (state == s)
                return true;
        return false;
    }
}
