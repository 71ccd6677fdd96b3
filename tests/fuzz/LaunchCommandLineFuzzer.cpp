// Command lines and tonmarr:// links, as a start or a later start hands them
// over: queued while the program starts, then parsed.

#include "FuzzInput.h"
#include "app/CommandLineQueue.h"
#include "practice/LaunchRequest.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto line = fuzzinput::text (data, size);

    CommandLineQueue queue;
    queue.add (line);

    for (const auto& queued : queue.takeAll())
    {
        const auto request = parseLaunchCommandLine (queued);
        if (request.kind == LaunchRequest::file && ! isValidPracticeFilePath (request.text))
            __builtin_trap();
    }

    return 0;
}
