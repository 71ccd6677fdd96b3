#pragma once

// A drag source on the test display that speaks XDND the way a file manager
// or a browser does, from a connection of the test's own: it offers one
// payload under one MIME type, moves over a point of the target window,
// hands the data over when the target asks for the selection, and drops.
// The JUCE message loop is pumped while it waits. Xlib's header stays out of
// this one (its macros clash with JUCE's names).

#include <juce_core/juce_core.h>

namespace testsupport
{
    class XdndSource
    {
    public:
        XdndSource();
        ~XdndSource();

        struct Outcome
        {
            bool accepted = false;   // the target's status accepted the drag
            bool finished = false;   // the target sent XdndFinished after the drop
        };

        // Drags the payload over the target window at a point in screen
        // coordinates and drops it there.
        Outcome drop (unsigned long targetWindow, int screenX, int screenY, const juce::String& mimeType,
                      const juce::String& payload, int timeoutMs = 10000);

        // A text/uri-list of the files (file:// URIs, CRLF-ended lines).
        static juce::String uriList (const juce::StringArray& entries);

    private:
        struct Impl;
        std::unique_ptr<Impl> impl;
    };
}
