// JUCE's own X connection and its loaded Xlib: nothing of ours links libX11.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "platform/WindowManager.h"

#include <vector>

namespace
{
    using juce::X11Symbols;

    const juce::Identifier alwaysOnTopProperty ("tonmarrAlwaysOnTop");

    // JUCE's connection, for the requests that must come from the client
    // that owns the windows and the pointer grab. Only requests without a
    // reply go through it: a reply would pull pending events into Xlib's
    // queue, where JUCE's event loop (which waits on the socket) would leave
    // them until the next event arrives.
    ::Display* juceDisplay()
    {
        auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
        return system != nullptr && system->isX11Available() ? system->getDisplay() : nullptr;
    }

    // A connection of our own for everything that waits for a reply; it is
    // opened once, on the display JUCE uses, and kept.
    ::Display* display()
    {
        if (juceDisplay() == nullptr)
            return nullptr;

        static ::Display* const own = X11Symbols::getInstance()->xOpenDisplay (nullptr);
        return own;
    }

    Atom atom (::Display* d, const char* name)
    {
        return X11Symbols::getInstance()->xInternAtom (d, name, False);
    }

    ::Window rootOf (::Display* d)
    {
        return X11Symbols::getInstance()->xDefaultRootWindow (d);
    }

    ::Window nativeWindow (const juce::Component& c)
    {
        if (! c.isOnDesktop())
            return 0;
        if (auto* peer = c.getPeer())
            return (::Window) peer->getNativeHandle();
        return 0;
    }

    // A 32-bit list property of a window; empty when it has none.
    std::vector<unsigned long> readList (::Display* d, ::Window w, Atom property, Atom type)
    {
        std::vector<unsigned long> values;
        Atom actualType = None;
        int actualFormat = 0;
        unsigned long count = 0, remaining = 0;
        unsigned char* data = nullptr;

        if (X11Symbols::getInstance()->xGetWindowProperty (d, w, property, 0, 1024, False, type, &actualType,
                                                           &actualFormat, &count, &remaining, &data) == Success
            && data != nullptr)
        {
            if (actualType == type && actualFormat == 32)
            {
                const auto* items = reinterpret_cast<const unsigned long*> (data);
                values.assign (items, items + count);
            }
            X11Symbols::getInstance()->xFree (data);
        }
        return values;
    }

    // Managed: the window manager has taken the window (WM_STATE other than withdrawn).
    bool isManagedWindow (::Display* d, ::Window w)
    {
        const auto wmState = atom (d, "WM_STATE");
        const auto state = readList (d, w, wmState, wmState);
        return ! state.empty() && state.front() != WithdrawnState;
    }

    bool supports (::Display* d, const char* feature)
    {
        const auto wanted = atom (d, feature);
        for (auto a : readList (d, rootOf (d), atom (d, "_NET_SUPPORTED"), XA_ATOM))
            if (a == wanted)
                return true;
        return false;
    }

    void sendToRoot (::Display* d, ::Window w, Atom type, std::initializer_list<long> data)
    {
        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.send_event = True;
        event.xclient.window = w;
        event.xclient.message_type = type;
        event.xclient.format = 32;
        int i = 0;
        for (auto value : data)
            event.xclient.data.l[i++] = value;

        X11Symbols::getInstance()->xSendEvent (d, rootOf (d), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
        X11Symbols::getInstance()->xFlush (d);
    }

    bool listHas (::Display* d, ::Window w, const char* listName, const char* item)
    {
        const auto wanted = atom (d, item);
        for (auto a : readList (d, w, atom (d, listName), XA_ATOM))
            if (a == wanted)
                return true;
        return false;
    }

    void markAbove (::Window w, bool above)
    {
        auto* d = display();
        if (d == nullptr || w == 0)
            return;

        juce::XWindowSystemUtilities::ScopedXLock lock;
        const auto state = atom (d, "_NET_WM_STATE");
        const auto aboveAtom = atom (d, "_NET_WM_STATE_ABOVE");

        // A window the window manager has not taken yet (or gave back when it
        // was hidden) carries the state it is to be mapped with; one it has is
        // changed by asking it. A window being mapped right now may be either,
        // so it gets both, in that order.
        if (! isManagedWindow (d, w))
        {
            auto atoms = readList (d, w, state, XA_ATOM);
            atoms.erase (std::remove (atoms.begin(), atoms.end(), aboveAtom), atoms.end());
            if (above)
                atoms.push_back (aboveAtom);

            X11Symbols::getInstance()->xChangeProperty (d, w, state, XA_ATOM, 32, PropModeReplace,
                                                        reinterpret_cast<const unsigned char*> (atoms.data()),
                                                        (int) atoms.size());
        }

        sendToRoot (d, w, state, { above ? 1L : 0L, (long) aboveAtom, 0L, 1L });
    }

    // The direction numbers of _NET_WM_MOVERESIZE.
    long directionOf (WindowManager::Drag drag)
    {
        switch (drag)
        {
            case WindowManager::Drag::topLeft:     return 0;
            case WindowManager::Drag::top:         return 1;
            case WindowManager::Drag::topRight:    return 2;
            case WindowManager::Drag::right:       return 3;
            case WindowManager::Drag::bottomRight: return 4;
            case WindowManager::Drag::bottom:      return 5;
            case WindowManager::Drag::bottomLeft:  return 6;
            case WindowManager::Drag::left:        return 7;
            case WindowManager::Drag::move:        break;
        }
        return 8;
    }

    // The window manager took the pointer: JUCE gets the release it will not see.
    void endJuceDrag (juce::Component& window)
    {
        juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<juce::Component> (&window)]
        {
            juce::ModifierKeys::currentModifiers = juce::ModifierKeys::currentModifiers.withoutMouseButtons();

            if (safe != nullptr)
                if (auto* peer = safe->getPeer())
                    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse,
                                            peer->globalToLocal (juce::Desktop::getInstance().getMainMouseSource().getScreenPosition()),
                                            juce::ModifierKeys::currentModifiers,
                                            juce::MouseInputSource::defaultPressure,
                                            juce::MouseInputSource::defaultOrientation,
                                            juce::Time::currentTimeMillis());
        });
    }
}

bool WindowManager::isRunning()
{
    auto* d = display();
    if (d == nullptr)
        return false;

    juce::XWindowSystemUtilities::ScopedXLock lock;
    const auto check = atom (d, "_NET_SUPPORTING_WM_CHECK");
    const auto fromRoot = readList (d, rootOf (d), check, XA_WINDOW);
    if (fromRoot.empty())
        return false;

    // The check window names itself: a stale property left by a window manager that quit does not.
    const auto fromChild = readList (d, (::Window) fromRoot.front(), check, XA_WINDOW);
    return ! fromChild.empty() && fromChild.front() == fromRoot.front();
}

bool WindowManager::beginDrag (juce::Component& window, Drag drag, juce::Point<int> pressedOnScreen)
{
    auto* d = display();
    const auto w = nativeWindow (window);
    if (d == nullptr || w == 0 || ! isRunning())
        return false;

    juce::XWindowSystemUtilities::ScopedXLock lock;
    if (! supports (d, "_NET_WM_MOVERESIZE"))
        return false;

    // Only a drag whose button is still held: the window manager would wait for a release that already came.
    ::Window rootReturn = 0, childReturn = 0;
    int rootX = 0, rootY = 0, windowX = 0, windowY = 0;
    unsigned int buttons = 0;
    if (! X11Symbols::getInstance()->xQueryPointer (d, rootOf (d), &rootReturn, &childReturn, &rootX, &rootY,
                                                    &windowX, &windowY, &buttons)
        || (buttons & Button1Mask) == 0)
        return false;

    // The window manager can only take the pointer once JUCE's implicit grab
    // is gone, so both requests go in order on JUCE's connection. It moves the
    // window by the pointer's travel from the pressed point.
    auto* owner = juceDisplay();
    const auto moveResize = atom (d, "_NET_WM_MOVERESIZE");
    const auto pressed = juce::Desktop::getInstance().getDisplays().logicalToPhysical (pressedOnScreen);
    X11Symbols::getInstance()->xUngrabPointer (owner, CurrentTime);
    sendToRoot (owner, w, moveResize, { pressed.x, pressed.y, directionOf (drag), 1L, 1L });
    endJuceDrag (window);
    return true;
}

void WindowManager::setAlwaysOnTop (juce::Component& window, bool onTop)
{
    window.getProperties().set (alwaysOnTopProperty, onTop);

    if (const auto w = nativeWindow (window))
        markAbove (w, onTop);
    else
        window.setAlwaysOnTop (onTop);
}

bool WindowManager::isAlwaysOnTop (const juce::Component& window)
{
    if (const auto* value = window.getProperties().getVarPointer (alwaysOnTopProperty))
        return (bool) *value;
    return window.isAlwaysOnTop();
}

bool WindowManager::isAnyWindowAlwaysOnTop()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* c = desktop.getComponent (i))
            if (c->isVisible() && isAlwaysOnTop (*c))
                return true;
    return false;
}

void WindowManager::reapplyAlwaysOnTop (juce::Component& window)
{
    if (window.getProperties().contains (alwaysOnTopProperty) || window.isAlwaysOnTop())
        if (const auto w = nativeWindow (window))
            markAbove (w, isAlwaysOnTop (window));
}

bool WindowManager::isManaged (const juce::Component& window)
{
    auto* d = display();
    const auto w = nativeWindow (window);
    juce::XWindowSystemUtilities::ScopedXLock lock;
    return d != nullptr && w != 0 && isManagedWindow (d, w);
}

bool WindowManager::isMarkedAbove (const juce::Component& window)
{
    auto* d = display();
    const auto w = nativeWindow (window);
    juce::XWindowSystemUtilities::ScopedXLock lock;
    return d != nullptr && w != 0 && listHas (d, w, "_NET_WM_STATE", "_NET_WM_STATE_ABOVE");
}

bool WindowManager::isMarkedHidden (const juce::Component& window)
{
    auto* d = display();
    const auto w = nativeWindow (window);
    juce::XWindowSystemUtilities::ScopedXLock lock;
    return d != nullptr && w != 0 && listHas (d, w, "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN");
}
