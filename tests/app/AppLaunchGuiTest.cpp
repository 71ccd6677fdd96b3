// The application as a player starts it: its window appears, and closing the
// window quits the program cleanly.

#include "support/TestSupport.h"
#include <gtest/gtest.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace testsupport;

namespace
{
Window findWindowNamed (Display* display, Window root, const char* name)
{
    // JUCE stores the title as UTF-8 text, which XFetchName does not return.
    XTextProperty property {};
    if (XGetWMName (display, root, &property) && property.value != nullptr)
    {
        const bool match = property.format == 8
                        && std::strlen (name) == property.nitems
                        && std::memcmp (property.value, name, property.nitems) == 0;
        XFree (property.value);
        if (match)
            return root;
    }

    Window parent, rootReturn, *children = nullptr;
    unsigned int count = 0;
    Window found = 0;

    if (XQueryTree (display, root, &rootReturn, &parent, &children, &count))
    {
        for (unsigned int i = 0; i < count && found == 0; ++i)
            found = findWindowNamed (display, children[i], name);
        if (children != nullptr)
            XFree (children);
    }

    return found;
}

// Clicks the close button at the right end of the window's own title bar,
// as a player would (there is no window manager under Xvfb).
void clickClose (Display* display, Window window)
{
    XWindowAttributes attributes {};
    XGetWindowAttributes (display, window, &attributes);
    int x = 0, y = 0;
    Window child;
    XTranslateCoordinates (display, window, DefaultRootWindow (display), 0, 0, &x, &y, &child);

    const auto cx = std::to_string (x + attributes.width - 12);
    const auto cy = std::to_string (y + 12);

    if (const pid_t pid = fork(); pid == 0)
    {
        ::execlp ("xdotool", "xdotool", "mousemove", cx.c_str(), cy.c_str(), "click", "1", (char*) nullptr);
        ::_exit (127);
    }
    else if (pid > 0)
    {
        int status = 0;
        ::waitpid (pid, &status, 0);
    }
}
}

TEST (AppLaunchGui, WindowOpensAndClosingItQuits)
{
    Display* display = XOpenDisplay (nullptr);
    ASSERT_NE (display, nullptr) << "no X display";

    TempFolder home;
    const auto exe = appExecutable();
    ASSERT_TRUE (exe.existsAsFile());

    const pid_t pid = fork();
    ASSERT_GE (pid, 0);

    if (pid == 0)
    {
        ::setenv ("HOME", home.get().getFullPathName().toRawUTF8(), 1);
        ::setenv ("XDG_CONFIG_HOME", (home / ".config").getFullPathName().toRawUTF8(), 1);
        ::execl (exe.getFullPathName().toRawUTF8(), "Tonmarr", (char*) nullptr);
        ::_exit (127);
    }

    Window window = 0;
    for (int i = 0; i < 300 && window == 0; ++i)
    {
        window = findWindowNamed (display, DefaultRootWindow (display), "Tonmarr");
        if (window == 0)
            ::usleep (50000);
    }

    int status = 0;
    if (window == 0)
    {
        ::kill (pid, SIGKILL);
        ::waitpid (pid, &status, 0);
        XCloseDisplay (display);
        FAIL() << "the window titled Tonmarr did not appear";
    }

    XWindowAttributes attributes {};
    XGetWindowAttributes (display, window, &attributes);
    EXPECT_EQ (attributes.map_state, IsViewable);

    clickClose (display, window);

    pid_t done = 0;
    for (int i = 0; i < 200 && done == 0; ++i)
    {
        done = ::waitpid (pid, &status, WNOHANG);
        if (done == 0)
            ::usleep (50000);
    }

    if (done == 0)
    {
        ::kill (pid, SIGKILL);
        ::waitpid (pid, &status, 0);
    }

    XCloseDisplay (display);
    ASSERT_NE (done, 0) << "the program did not quit after its window was closed";
    ASSERT_TRUE (WIFEXITED (status));
    EXPECT_EQ (WEXITSTATUS (status), 0);
}
