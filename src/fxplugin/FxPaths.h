#pragma once

#include <juce_core/juce_core.h>

// Where Tonmarr FX finds the application's files: the data root both
// deliverables share, the active profile folder in it, the files of that
// profile the plug-in reads or writes, its own log, and the application's
// executable. Every path is computed anew on each call, so a change of the
// active profile or of the data root is followed at once. Any thread.
namespace FxPaths
{
    // The Logs folder of the data root, and tonmarrfx.log in it.
    juce::File getLogFolder();
    juce::File getLogFile();

    // The profile named by active_profile.txt when the name is usable and its
    // folder exists, else Profiles/Default (whether that exists or not).
    juce::File getActiveProfileFolder();

    juce::File getPresetLibraryFile();
    juce::File getPluginListFile();
    juce::File getPluginPrefsFile();

    // The executable named by app_location.txt when that is an absolute path
    // to a regular, executable file named as the application; else an empty
    // file.
    juce::File findApplicationExecutable();

    // A profile name that names one folder under Profiles: not empty, no
    // character a file name cannot hold, no separator, not "." or "..".
    bool isUsableProfileName (const juce::String& name);

    // The application's executable names.
    bool isApplicationFileName (const juce::String& fileName);
}
