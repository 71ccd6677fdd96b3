// The entry point JUCE's plug-in client calls for every new instance.
#include "fxplugin/TonmarrFxProcessor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new TonmarrFxProcessor();
}
