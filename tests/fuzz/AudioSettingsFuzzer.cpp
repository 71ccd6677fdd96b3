// audio_settings.xml: the saved device state the engine opens the device with.

#include "FuzzInput.h"
#include "audio/AudioEngine.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto folder = fuzzinput::emptyFolder ("profile");
    const auto file = folder.getChildFile ("audio_settings.xml");
    fuzzinput::write (file, data, size);

    bool blocked = false;
    auto state = AudioEngine::readSettingsFile (file, blocked);

    // A refused file is set aside, never left to be overwritten.
    if (state == nullptr && ! blocked && file.existsAsFile())
        __builtin_trap();

    return 0;
}
