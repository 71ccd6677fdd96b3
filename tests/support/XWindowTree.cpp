/*
 * Queries the X server about windows over one connection that is opened on first use and shared by
 * all three queries. Without a display they return an empty list, false or 0. Window ids can go
 * stale at any moment, so failed requests count as ordinary answers.
 */
#include "support/XWindowTree.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace
{
    Display* display()
    {
        // Kept open: errors for windows that are gone are ignored by the tests' handler.
        static Display* const d = XOpenDisplay (nullptr);
        return d;
    }

    // Adds each child before its own descendants. A window that vanished during the walk fails the
    // query and just ends that branch.
    void collect (Display* d, Window w, std::vector<unsigned long>& out)
    {
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree (d, w, &root, &parent, &children, &count) == 0)
            return;

        for (unsigned int i = 0; i < count; ++i)
        {
            out.push_back (children[i]);
            collect (d, children[i], out);
        }
        if (children != nullptr)
            XFree (children);
    }
}

namespace xwindows
{
    std::vector<unsigned long> descendantsOf (unsigned long window)
    {
        std::vector<unsigned long> out;
        if (auto* d = display())
        {
            XSync (d, False);
            collect (d, (Window) window, out);
        }
        return out;
    }

    bool exists (unsigned long window)
    {
        auto* d = display();
        if (d == nullptr)
            return false;
        XSync (d, False);
        XWindowAttributes attributes;
        // Xlib's default error handler ends the process on a bad window, so a tolerant handler
        // must be installed before asking about a closed one.
        return XGetWindowAttributes (d, (Window) window, &attributes) != 0;
    }

    unsigned long activeWindow()
    {
        auto* d = display();
        if (d == nullptr)
            return 0;

        XSync (d, False);
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        unsigned long active = 0;

        // Xlib hands format 32 items over as longs, even where a long has 64 bits, hence the cast
        // below. A missing property leaves format and count at 0, so the result stays 0.
        if (XGetWindowProperty (d, DefaultRootWindow (d), XInternAtom (d, "_NET_ACTIVE_WINDOW", False), 0, 1, False,
                                XA_WINDOW, &type, &format, &count, &after, &data) == Success
            && data != nullptr && format == 32 && count == 1)
            active = (unsigned long) *reinterpret_cast<const long*> (data);

        if (data != nullptr)
            XFree (data);

        return active;
    }
}
