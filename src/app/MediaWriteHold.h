#pragma once

#include <juce_events/juce_events.h>

// While the media folder moves, what would write into it waits: the jam's
// autosave, the recorder's automatic take file, and the key and footswitch
// actions that record or save. The move holds it from the start of its copy
// until its completion has saved the new folder (or given up); when the
// last hold ends the listeners hear it and do their writes, into whichever
// folder is the media folder by then.
//
// Message thread only.
class MediaWriteHold
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void mediaWritesResumed() = 0;
    };

    // Holds for as long as it lives.
    class Scope
    {
    public:
        Scope();
        ~Scope();

    private:
        JUCE_DECLARE_NON_COPYABLE (Scope)
    };

    static bool isHeld() noexcept;

    static void addListener (Listener*);
    static void removeListener (Listener*);

private:
    MediaWriteHold() = delete;
};
