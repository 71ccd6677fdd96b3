#pragma once

// The tempo a free loop gives when it becomes bars: of 1 to 12 bars of the
// time signature's quarter notes, the tempo between 40 and 300 BPM nearest
// 110 (those under 70 or over 170 count 100 further off), the fewer bars on
// a tie. A loop of 0.2 s or less gives none. Pure.
struct JamLoopTempo
{
    double bpm = 0.0;
    int bars = 0;      // 0: no tempo

    static JamLoopTempo forLoop (double seconds, int quarterNotesPerBar);
};
