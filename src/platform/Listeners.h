#pragma once

#include <algorithm>
#include <vector>

// The listeners of one model object, told in the order they were added. A
// listener may add or remove listeners while it is told: the call goes over
// a copy, and one removed meanwhile is not told any more. Not thread-safe:
// the owner's thread only.
template <typename Listener>
class Listeners
{
public:
    void add (Listener* l)
    {
        if (l != nullptr && std::find (list.begin(), list.end(), l) == list.end())
            list.push_back (l);
    }

    void remove (Listener* l)
    {
        list.erase (std::remove (list.begin(), list.end(), l), list.end());
    }

    template <typename Call>
    void call (Call&& call)
    {
        const auto current = list;

        for (auto* l : current)
            if (std::find (list.begin(), list.end(), l) != list.end())
                call (*l);
    }

private:
    std::vector<Listener*> list;
};
