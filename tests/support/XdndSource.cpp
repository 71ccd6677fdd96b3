/*
 * Plays the source side of a drag over its own X connection. drop() claims the selection,
 * announces the drag and its position, then alternates between pumping the JUCE loop, so that a
 * target in this process can react, and answering the events that come back. XdndDrop goes out
 * only after a status reply and a served data request, and XdndFinished or the deadline ends the
 * exchange.
 */
#include "support/XdndSource.h"
#include "support/TestSupport.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace testsupport
{
    // The window is never mapped: it serves as the drag's identity, owning the selection and
    // receiving the target's replies. It stays 0 when no display could be opened.
    struct XdndSource::Impl
    {
        Display* display = XOpenDisplay (nullptr);
        Window source = 0;

        Atom atom (const char* name) const   { return XInternAtom (display, name, False); }

        // XDND messages carry the sender's window in the first long, so callers supply only the
        // other four. The flush is needed because Xlib buffers requests and the target would
        // otherwise not see the message yet.
        void send (Window target, const char* type, long l1 = 0, long l2 = 0, long l3 = 0, long l4 = 0) const
        {
            XEvent ev {};
            ev.xclient.type = ClientMessage;
            ev.xclient.display = display;
            ev.xclient.window = target;
            ev.xclient.message_type = atom (type);
            ev.xclient.format = 32;
            ev.xclient.data.l[0] = (long) source;
            ev.xclient.data.l[1] = l1;
            ev.xclient.data.l[2] = l2;
            ev.xclient.data.l[3] = l3;
            ev.xclient.data.l[4] = l4;
            XSendEvent (display, target, False, NoEventMask, &ev);
            XFlush (display);
        }
    };

    XdndSource::XdndSource() : impl (std::make_unique<Impl>())
    {
        if (impl->display != nullptr)
            impl->source = XCreateSimpleWindow (impl->display, DefaultRootWindow (impl->display), 0, 0, 1, 1, 0, 0, 0);
    }

    XdndSource::~XdndSource()
    {
        if (impl->display != nullptr)
        {
            if (impl->source != 0)
                XDestroyWindow (impl->display, impl->source);

            XCloseDisplay (impl->display);
        }
    }

    juce::String XdndSource::uriList (const juce::StringArray& entries)
    {
        juce::String list;

        for (const auto& e : entries)
            list << (e.startsWithChar ('/') ? "file://" + e : e) << "\r\n";

        return list;
    }

    XdndSource::Outcome XdndSource::drop (unsigned long target, int x, int y, const juce::String& mimeType,
                                          const juce::String& payload, int timeoutMs)
    {
        Outcome outcome;
        auto& s = *impl;

        // Without a connection or a window nothing is sent, and both outcome flags stay false.
        if (s.display == nullptr || s.source == 0)
            return outcome;

        const auto type = s.atom (mimeType.toRawUTF8());
        const auto selection = s.atom ("XdndSelection");
        // Ownership comes before XdndEnter, because the target may ask for the data as soon as it
        // hears of the drag.
        XSetSelectionOwner (s.display, selection, s.source, CurrentTime);

        // Version 3 (the newest JUCE speaks), the type in the message itself (no type list).
        s.send ((Window) target, "XdndEnter", 3L << 24, (long) type);
        // The point is packed into one long, x in the upper 16 bits and y in the lower: x 100, y
        // 50 gives 6553650.
        s.send ((Window) target, "XdndPosition", 0, ((long) x << 16) | (long) y, CurrentTime, (long) s.atom ("XdndActionCopy"));

        bool dropped = false, statusSeen = false;
        // 0 means that no request has been answered yet.
        juce::uint32 servedAt = 0;
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

        // Each pass pumps first and then drains the X queue without blocking, since XNextEvent is
        // called only while events are pending. One thread can therefore play both source and
        // target.
        while (juce::Time::getMillisecondCounter() < deadline && ! outcome.finished)
        {
            pump (10);

            while (XPending (s.display) > 0)
            {
                XEvent ev {};
                XNextEvent (s.display, &ev);

                if (ev.type == SelectionRequest)
                {
                    const auto& req = ev.xselectionrequest;
                    XEvent reply {};
                    reply.xselection.type = SelectionNotify;
                    reply.xselection.display = s.display;
                    reply.xselection.requestor = req.requestor;
                    reply.xselection.selection = req.selection;
                    reply.xselection.target = req.target;
                    reply.xselection.time = req.time;
                    // None tells the requestor that the conversion was refused; it stays for any
                    // type other than the offered one.
                    reply.xselection.property = None;

                    if (req.target == type)
                    {
                        const auto bytes = payload.toStdString();
                        // The data must be in the property before the notify is sent, because the
                        // requestor reads it on that event. Format 8 makes the length a count of
                        // bytes.
                        XChangeProperty (s.display, req.requestor, req.property, type, 8, PropModeReplace,
                                         reinterpret_cast<const unsigned char*> (bytes.data()), (int) bytes.size());
                        reply.xselection.property = req.property;
                    }

                    XSendEvent (s.display, req.requestor, False, NoEventMask, &reply);
                    XFlush (s.display);
                    // Every answered request restarts the 150 ms wait before the drop.
                    servedAt = juce::Time::getMillisecondCounter();
                }
                else if (ev.type == ClientMessage && ev.xclient.message_type == s.atom ("XdndStatus"))
                {
                    // Bit 0 is the target's consent. A later status overwrites an earlier one, so
                    // the last one received counts.
                    outcome.accepted = (ev.xclient.data.l[1] & 1) != 0;
                    statusSeen = true;
                }
                else if (ev.type == ClientMessage && ev.xclient.message_type == s.atom ("XdndFinished"))
                {
                    outcome.finished = true;
                }
            }

            // Drop once the target has the data, as a real drag's release comes after the motion.
            if (! dropped && statusSeen && servedAt != 0 && juce::Time::getMillisecondCounter() - servedAt > 150)
            {
                dropped = true;
                s.send ((Window) target, "XdndDrop", 0, CurrentTime);
            }
        }

        // Lets the JUCE loop handle what the drop left queued before the caller checks the result.
        pump (50);
        return outcome;
    }
}
