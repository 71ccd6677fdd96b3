#pragma once

#include "practice/WebLoop.h"
#include "sources/BeatProject.h"

// A link or file path handed to the running program (at start, by a second
// start, or by the desktop's scheme handler), checked whole before anything
// changes: a beat link must decode into a beat, a practice link into a web
// loop, and a path must name a practice file that the practice reader
// accepts (its extension, a regular file of at most 8 KB). "file://" URIs
// are taken as the path they name. Anything else is refused with the reason.
//
// Pure; any thread, though the dispatcher checks on the message thread.
class ExternalLink
{
public:
    enum class Kind
    {
        refused,
        beat,          // "tonmarr://beats/" with a beat
        practiceLink,  // another "tonmarr://" link with a web loop
        practiceFile   // a practice file path
    };

    struct Checked
    {
        Kind kind = Kind::refused;
        juce::String text;     // the link, or the file's full path
        BeatProject beat;      // for a beat link
        WebLoop loop;          // for a practice link or file
        juce::String error;    // why it was refused
        // Refused as a practice link or file (rather than as no link at all).
        bool practice = false;
    };

    static Checked check (const juce::String& linkOrPath);

private:
    ExternalLink() = delete;
};
