#pragma once

// What the benchmarks' own audio threads share with a device's: real-time
// priority where the system grants it, and the thread's CPU time (which
// leaves out the time a loaded machine kept it waiting).

#include <pthread.h>
#include <sched.h>
#include <time.h>

namespace benchsupport
{
    // True when the calling thread now runs at real-time priority.
    inline bool makeRealTime()
    {
        sched_param param {};
        param.sched_priority = sched_get_priority_min (SCHED_FIFO) + 10;
        return pthread_setschedparam (pthread_self(), SCHED_FIFO, &param) == 0;
    }

    inline double threadCpuSeconds()
    {
        timespec t {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
        return (double) t.tv_sec + 1.0e-9 * (double) t.tv_nsec;
    }
}
