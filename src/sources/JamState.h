#pragma once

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
}
