/*
 * Counts the live holds on media writes and tells the listeners when the last one ends. With two
 * scopes alive, the first to end lowers the count to 1 in silence, and the second calls them.
 */
#include "app/MediaWriteHold.h"

namespace
{
    int holds = 0;

    juce::ListenerList<MediaWriteHold::Listener>& listeners()
    {
        static juce::ListenerList<MediaWriteHold::Listener> list;
        return list;
    }
}

MediaWriteHold::Scope::Scope()
{
    JUCE_ASSERT_MESSAGE_THREAD
    ++holds;
}

MediaWriteHold::Scope::~Scope()
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (--holds == 0)
        listeners().call ([] (Listener& l) { l.mediaWritesResumed(); });
}

bool MediaWriteHold::isHeld() noexcept
{
    return holds > 0;
}

void MediaWriteHold::addListener (Listener* l)      { listeners().add (l); }
void MediaWriteHold::removeListener (Listener* l)   { listeners().remove (l); }
