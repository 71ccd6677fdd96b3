#pragma once

#include <juce_core/juce_core.h>

// What a command line asks of the program.
struct LaunchRequest
{
    enum Kind { none = 0, url = 1, file = 2, invalid = 3 };

    int kind = none;
    juce::String text;   // the link or path for url and file, else empty
};

// The launch command-line grammar: "--practice-url <link>",
// "--practice-file <path>", a lone link of the program's scheme or a lone
// practice file path.
LaunchRequest parseLaunchCommandLine (const juce::String& commandLine);

// An absolute path to a ".tonmarr-practice" file with no character or
// component that some file system refuses, at most 1024 characters.
bool isValidPracticeFilePath (const juce::String& path);
