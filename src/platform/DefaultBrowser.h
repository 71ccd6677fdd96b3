#pragma once

#include <juce_core/juce_core.h>

// The player's default web browser as the desktop has it registered: the
// desktop entry that the freedesktop "mimeapps.list" files name as the
// default handler of https links (else of http links), and the program that
// entry's Exec line starts. Only files are read, in the order freedesktop's
// mime-apps rules give ($XDG_CONFIG_HOME, $XDG_CONFIG_DIRS, $XDG_DATA_HOME,
// $XDG_DATA_DIRS, each with the current desktop's own list first); nothing is
// run. Any thread.
class DefaultBrowser
{
public:
    // The desktop entry file; a file that does not exist when no installed
    // entry is registered.
    static juce::File findDesktopEntry();

    // The program as the entry's Exec line names it (a path, or a name to be
    // looked up on PATH); empty when there is no entry or no Exec line.
    static juce::String findExecutable();

    // The program of an Exec value: its first field, with the quoting and
    // escapes of the desktop entry format undone.
    static juce::String programOfExecLine (const juce::String& exec);

private:
    DefaultBrowser() = delete;
};
