#pragma once

#include <juce_events/juce_events.h>
#include <functional>

// Opens links, files, folders and mail links with the desktop's own handler
// (xdg-open, xdg-email). The opener is started with an argument vector, no
// shell, its descriptors above stderr closed and in a session of its own; the
// text reaches it unchanged as one argument. Callers check links before they
// come here; text holding control characters is refused anyway.
//
// Each call returns an error text when the opener could not be started, empty
// otherwise; the optional completion later reports how the opener ended
// (empty when it succeeded), on the message thread. Callers that tell the
// player how an open went use whenSettled.
class Launcher
{
public:
    using Completion = std::function<void (const juce::String& error)>;
    using OpenCall = std::function<juce::String (Completion)>;

    // How long an opener may run before it counts as having opened: xdg-open
    // stays until a browser or mail program it started closes, so only an end
    // within this time tells whether the desktop took the request.
    static constexpr int settleMilliseconds = 4000;

    // Runs one of the calls below (open is given the completion to pass on)
    // and tells done once, on the message thread: the error when the opener
    // could not start or ended badly within the settle time; empty when it
    // ended well or was still running then. Message thread only.
    static void whenSettled (const OpenCall& open, Completion done, int milliseconds = settleMilliseconds);

    // openLink, answered as whenSettled answers.
    static void openLinkWhenSettled (const juce::String& link, Completion done);

    static juce::String openLink (const juce::String& link, Completion done = {});
    static juce::String openMail (const juce::String& mailtoLink, Completion done = {});
    static juce::String openFile (const juce::File& file, Completion done = {});
    static juce::String openFolder (const juce::File& folder, Completion done = {});

    // Opens the folder that holds the file or folder.
    static juce::String reveal (const juce::File& item, Completion done = {});

    // Starts program (looked up on PATH) with the arguments; the building block
    // of the calls above.
    static juce::String run (const juce::String& program, const juce::StringArray& arguments, Completion done = {});

    // Starts an executable of ours by its absolute path, without arguments,
    // and without the variables that make the loader inject libraries
    // (LD_PRELOAD, LD_LIBRARY_PATH, LD_AUDIT): a host process, such as a DAW,
    // must not hand its own to the program it starts.
    static juce::String startExecutable (const juce::File& executable, Completion done = {});

    // True for text that may be handed to an opener: not empty, no control
    // characters, not starting with '-' (it would read as an option).
    static bool isAcceptableText (const juce::String& text);

private:
    Launcher() = delete;
};
