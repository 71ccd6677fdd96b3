#include "platform/DataRoot.h"

#include <cstdlib>

juce::File DataRoot::configHome()
{
    // A relative XDG_CONFIG_HOME is invalid and ignored, as the base-directory rules say.
    if (const char* value = std::getenv ("XDG_CONFIG_HOME"))
        if (value[0] == '/')
            return juce::File (juce::CharPointer_UTF8 (value));

    return juce::File ("~/.config");
}

juce::File DataRoot::get()
{
    return configHome().getChildFile ("Tonmarr");
}
