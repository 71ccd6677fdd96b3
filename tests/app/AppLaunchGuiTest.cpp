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
    char* windowName = nullptr;
    if (XFetchName (display, root, &windowName) && windowName != nullptr)
    {
        const bool match = std::strcmp (windowName, name) == 0;
        XFree (windowName);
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

void sendClose (Display* display, Window window)
{
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom (display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long) XInternAtom (display, "WM_DELETE_WINDOW", False);
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent (display, window, False, NoEventMask, &event);
    XFlush (display);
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

    sendClose (display, window);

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
