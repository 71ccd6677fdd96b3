/*
 * Sends mouse input by running xdotool once per action, and reads the screen through a short-lived
 * X connection of its own. Clicks and drags are built from moves.
 */
#include "support/ScreenInput.h"
#include "support/TestSupport.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace screeninput
{
namespace
{
    bool xdotool (const juce::StringArray& arguments)
    {
        juce::ChildProcess process;
        juce::StringArray command { "xdotool" };
        command.addArray (arguments);

        // Fails if the program cannot start or takes over ten seconds.
        if (! process.start (command, 0) || ! process.waitForProcessToFinish (10000))
            return false;

        // Lets the program handle the resulting X events before the caller checks their effect.
        testsupport::pump (60);
        return process.getExitCode() == 0;
    }

    juce::String num (int v) { return juce::String (v); }
}

bool moveTo (juce::Point<int> p)
{
    return xdotool ({ "mousemove", num (p.x), num (p.y) });
}

bool click (juce::Point<int> p, int button)
{
    // No click is sent when the move failed.
    return moveTo (p) && xdotool ({ "click", num (button) });
}

bool drag (juce::Point<int> from, juce::Point<int> to, int steps)
{
    if (! moveTo (from) || ! xdotool ({ "mousedown", "1" }))
        return false;

    for (int i = 1; i <= steps; ++i)
        moveTo (from + (to - from) * i / steps);

    return xdotool ({ "mouseup", "1" });
}

juce::Image capture (juce::Rectangle<int> area)
{
    // At least one pixel each way keeps the image valid for an empty area; it stays black if
    // nothing can be read.
    juce::Image image (juce::Image::RGB, juce::jmax (1, area.getWidth()), juce::jmax (1, area.getHeight()), true);
    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return image;

    if (auto* x = XGetImage (display, DefaultRootWindow (display), area.getX(), area.getY(),
                             (unsigned) area.getWidth(), (unsigned) area.getHeight(), AllPlanes, ZPixmap))
    {
        for (int py = 0; py < area.getHeight(); ++py)
            for (int px = 0; px < area.getWidth(); ++px)
                image.setPixelAt (px, py, juce::Colour ((juce::uint32) (0xff000000u | (XGetPixel (x, px, py) & 0xffffffu))));

        XDestroyImage (x);
    }

    XCloseDisplay (display);
    return image;
}
}
