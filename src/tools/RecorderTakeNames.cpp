/*
 * Reduces a take name to its base and builds the offered file name from that base plus one suffix,
 * so saving a saved take again does not lengthen its name.
 */
#include "tools/RecorderTakeNames.h"
#include "platform/ChildPath.h"
#include "platform/SafeFile.h"
#include "sources/AudioRecorder.h"

// Strips one suffix per pass until none matches: "Song - Dub 2 - Mix" becomes "Song - Dub 2", then
// "Song". The mix suffixes must match in case, the dub ones need not.
juce::String RecorderTakeNames::takeBaseName (const juce::String& name)
{
    auto base = name;

    for (bool changed = true; changed;)
    {
        changed = false;
        const auto lower = base.toLowerCase();

        if (base.endsWith (" - Practice Mix"))
        {
            base = base.dropLastCharacters (15);
            changed = true;
        }
        else if (base.endsWith (" - Mix"))
        {
            base = base.dropLastCharacters (6);
            changed = true;
        }
        else if (const auto at = lower.lastIndexOf (" - dub "); at >= 0
                 && lower.substring (at + 7).isNotEmpty() && lower.substring (at + 7).containsOnly ("0123456789"))
        {
            base = base.substring (0, at);
            changed = true;
        }
        else if (base.endsWith ("_practice_mix"))
        {
            // This form has to be tested before "_mix", which would leave "_practice" behind.
            base = base.dropLastCharacters (13);
            changed = true;
        }
        else if (base.endsWith ("_mix"))
        {
            base = base.dropLastCharacters (4);
            changed = true;
        }
        else if (const auto us = lower.lastIndexOf ("_"); us >= 0)
        {
            const auto tail = lower.substring (us);

            // The length test is needed because containsOnly() accepts an empty string; a bare
            // "_dub" stays in the name.
            if (tail.startsWith ("_dub") && tail.length() > 4 && tail.substring (4).containsOnly ("0123456789"))
            {
                base = base.substring (0, us);
                changed = true;
            }
        }
    }

    return base;
}

juce::String RecorderTakeNames::offeredFileName (const juce::String& takeName, int kind, bool layered, int dubCount)
{
    const auto base = takeBaseName (takeName.isEmpty() ? juce::String ("Take") : takeName);

    // A dub layer is numbered from 1 even when the count is 0. A take with any layer or dub is
    // offered as a mix, a plain one gets the extension alone.
    const auto suffix = kind == AudioRecorder::takeWithBackingTrack ? juce::String (" - Practice Mix.wav")
                      : kind == AudioRecorder::dubLayerOnly ? " - Dub " + juce::String (juce::jmax (dubCount, 1)) + ".wav"
                      : juce::String (layered || dubCount > 0 ? " - Mix.wav" : ".wav");

    // A take named after a file from elsewhere ("~mix", a line break, a very
    // long name) still names a file inside its folder that can be written.
    return ChildPath::cleanName (base, "Take", '_', SafeFile::maxNameBytes - (int) suffix.getNumBytesAsUTF8()) + suffix;
}

// The folder itself does not count as lying inside it.
bool RecorderTakeNames::isInRecordings (const juce::File& file)
{
    return file.isAChildOf (AudioRecorder::recordingsFolder());
}
