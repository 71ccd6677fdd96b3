/*
 * Turns a failed plug-in load into a short status and then a full sentence. The status comes from
 * the plug-in format, the path and the error text; describeUnavailablePlugin compares that status
 * by its exact wording, so the strings in both functions must stay the same. File checks accept
 * Windows and Unix paths, because the description may have been saved on either system.
 */
#include "audio/UnavailablePlugin.h"

namespace
{
    // A rig file may come from Windows: "\..." and "C:..." are absolute there.
    bool isAbsolutePath (const juce::String& path)
    {
        // The length test comes before the look at the second character, so a one-letter or empty
        // text is not taken for a drive path.
        return path.startsWithChar ('/') || path.startsWithChar ('\\')
            || (path.length() > 1 && path[1] == ':');
    }

    juce::String fileNamePart (const juce::String& path)
    {
        // Text without the separator passes through whole, so the two cuts handle either style:
        // "C:\VST\Amp.dll" becomes "Amp.dll".
        return path.fromLastOccurrenceOf ("/", false, false).fromLastOccurrenceOf ("\\", false, false);
    }

    bool pathExists (const juce::String& path)
    {
        // Windows paths never exist here; VST3 bundles are folders.
        return path.startsWithChar ('/') && juce::File (path).exists();
    }
}

juce::String getUnavailableStatus (const juce::PluginDescription& description, const juce::String& error)
{
    // The format is tested first, so an Audio Unit gets this status whatever its identifier or
    // error says.
    if (description.pluginFormatName == "AudioUnit")
        return "Mac only";

    const auto& file = description.fileOrIdentifier;

    // Only plug-ins of the scanned list are loaded; one missing there is not installed.
    if ((isAbsolutePath (file) && ! pathExists (file)) || error == pluginNotInListError)
        return "Not installed";

    // Matches the opening words of the error, so rewording those messages elsewhere changes the
    // status given here.
    if (error.startsWith ("Choose an instrument") || error.startsWith ("Add audio effects"))
        return "Wrong slot";

    return "Could not load";
}

juce::String describeUnavailablePlugin (const juce::PluginDescription& description,
                                        const juce::String& status, const juce::String& error)
{
    const auto name = description.name.isNotEmpty() ? description.name : juce::String ("A plugin");

    if (status == "Mac only")
        return name + " is an Audio Unit, which runs only on macOS";

    if (status == "Not installed" && description.pluginFormatName == "AudioUnit")
        return name + " is not installed (Audio Unit)";

    if (status == "Not installed")
    {
        const auto& path = description.fileOrIdentifier;
        const auto file = isAbsolutePath (path) ? fileNamePart (path) : path;

        // The file is added only when it tells more than the name already does.
        if (file.isNotEmpty() && file != name)
            return name + " is not installed (" + file + ")";

        return name + " is not installed";
    }

    return name + ": " + error;
}
