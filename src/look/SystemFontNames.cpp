/*
 * Makes the font list once, on a background thread or on first request, and hands out the same
 * stored list from then on. One lock covers both ways, so callers wait while it is being made.
 */
#include "look/SystemFontNames.h"

#include <future>
#include <mutex>

namespace
{
    struct FontList
    {
        std::mutex lock;
        std::future<juce::StringArray> pending;
        juce::StringArray names;
        bool started = false, ready = false;
    };

    FontList& fontList()
    {
        static FontList list;
        return list;
    }
}

void SystemFontNames::listAhead()
{
    auto& list = fontList();
    const std::lock_guard<std::mutex> sl (list.lock);

    if (list.started)
        return;

    list.started = true;
    list.pending = std::async (std::launch::async, [] { return juce::Font::findAllTypefaceNames(); });
}

const juce::StringArray& SystemFontNames::get()
{
    auto& list = fontList();
    const std::lock_guard<std::mutex> sl (list.lock);

    if (! list.ready)
    {
        // A future gives its result only once, hence the stored copy.
        list.names = list.started ? list.pending.get() : juce::Font::findAllTypefaceNames();
        list.started = list.ready = true;
    }

    return list.names;
}

bool SystemFontNames::contains (const juce::String& name)
{
    // Case has to match.
    return get().contains (name, false);
}
