#include "app/StartupTimes.h"
#include "app/Diagnostics.h"
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

double StartupTimes::sinceProcessStartMs()
{
    // The process's start in clock ticks since boot: the 22nd field of its
    // stat line, counted after the name's closing parenthesis (the name may
    // hold spaces and parentheses).
    // Read directly: the file tells no size, so JUCE's whole-file reads see it empty.
    char text[1024] {};
    const auto fd = open ("/proc/self/stat", O_RDONLY | O_CLOEXEC);

    if (fd < 0)
        return -1.0;

    const auto got = read (fd, text, sizeof (text) - 1);
    close (fd);

    if (got <= 0)
        return -1.0;

    const auto stat = juce::String::fromUTF8 (text, (int) got);
    const auto afterName = stat.fromLastOccurrenceOf (")", false, false).trim();
    const auto fields = juce::StringArray::fromTokens (afterName, " ", {});
    const auto ticksPerSecond = sysconf (_SC_CLK_TCK);
    timespec now {};

    if (fields.size() < 20 || ticksPerSecond <= 0 || clock_gettime (CLOCK_BOOTTIME, &now) != 0)
        return -1.0;

    // Field 22 is the 20th after the name (fields 3 onwards).
    const auto startSeconds = (double) fields[19].getLargeIntValue() / (double) ticksPerSecond;
    const auto nowSeconds = (double) now.tv_sec + 1.0e-9 * (double) now.tv_nsec;
    return juce::jmax (0.0, 1000.0 * (nowSeconds - startSeconds));
}

void StartupTimes::log (const juce::String& step)
{
    const auto ms = sinceProcessStartMs();
    Diagnostics::log ("Start-up: " + step + " at " + (ms >= 0.0 ? juce::String (juce::roundToInt (ms)) : juce::String ("?"))
                      + " ms");
}
