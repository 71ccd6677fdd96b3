// The single-instance hand-over message a later start sends through the
// socket: a length header, the command line, which is then parsed.

#include "FuzzInput.h"
#include "platform/SingleInstance.h"
#include "practice/LaunchRequest.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;

    const auto length = SingleInstance::messageLength (data);

    if (length < 0 || (size_t) length > size - 4)
        return 0;

    juce::String line;

    if (SingleInstance::decodeMessage (reinterpret_cast<const char*> (data + 4), (size_t) length, line))
        parseLaunchCommandLine (line);

    return 0;
}
