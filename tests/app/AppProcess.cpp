/*
 * Starts the program under test as a child process and watches it from outside, through its exit
 * status and the X display. AppRun forks and replaces the child with the executable, its home
 * variables pointing at the test's folder; the window functions then walk the display's window
 * tree for a title and that child's process id. Closing goes through a client message, after which
 * polling with waitpid notices the end. The exit code means something once hasExited has returned
 * true.
 */
#include "support/BareDisplay.h"
#include "support/TestSupport.h"
#include "AppProcess.h"

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
    // Gives -1 when the window names no process. Xlib hands out format 32 items as longs, 8 bytes
    // each on 64-bit Linux, so the value is read as a long and not as an int.
    long windowPid (Display* display, Window window)
    {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        long pid = -1;

        if (XGetWindowProperty (display, window, XInternAtom (display, "_NET_WM_PID", False), 0, 1, False,
                                XA_CARDINAL, &type, &format, &count, &after, &data) == Success
            && data != nullptr)
        {
            if (count == 1 && format == 32)
                pid = *reinterpret_cast<long*> (data);
            XFree (data);
        }

        return pid;
    }

    // WM_NAME in whatever text encoding the window set it.
    juce::String windowName (Display* display, Window window)
    {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        juce::String name;

        // The length counts 32-bit units, so up to 4096 bytes of the title are read.
        if (XGetWindowProperty (display, window, XA_WM_NAME, 0, 1024, False, AnyPropertyType,
                                &type, &format, &count, &after, &data) == Success
            && data != nullptr)
        {
            if (format == 8)
                name = juce::String::fromUTF8 ((const char*) data, (int) count);
            XFree (data);
        }

        return name;
    }

    // Searches depth first, the window itself before its children, because a window manager may
    // put the program's window inside a frame of its own. Title and process id must both match, so
    // another run's window with the same title is passed over.
    Window findBelow (Display* display, Window root, const char* name, pid_t pid)
    {
        if (windowName (display, root) == name && windowPid (display, root) == pid)
            return root;

        Window parent, rootReturn, *children = nullptr;
        unsigned int count = 0;
        Window found = 0;

        if (XQueryTree (display, root, &rootReturn, &parent, &children, &count))
        {
            for (unsigned int i = 0; i < count && found == 0; ++i)
                found = findBelow (display, children[i], name, pid);
            if (children != nullptr)
                XFree (children);
        }

        return found;
    }
}

namespace apptest
{
ScreenBounds screenBounds (XDisplay* display, XWindow window)
{
    // XGetGeometry gives a position relative to the parent, which may be a frame, so the window's
    // own corner 0,0 is translated to the root instead. If either call fails, width and height
    // stay 0.
    ScreenBounds b;
    Window root = 0, child = 0;
    int x = 0, y = 0;
    unsigned int w = 0, h = 0, border = 0, depth = 0;
    if (XGetGeometry (display, window, &root, &x, &y, &w, &h, &border, &depth)
        && XTranslateCoordinates (display, window, root, 0, 0, &b.x, &b.y, &child))
    {
        b.width = (int) w;
        b.height = (int) h;
    }
    return b;
}

namespace
{
    // Reads up to 64 items; an absent property, another type or another format gives an empty
    // vector.
    std::vector<unsigned long> longs (Display* display, Window window, const char* property, Atom type)
    {
        std::vector<unsigned long> values;
        Atom actual = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty (display, window, XInternAtom (display, property, False), 0, 64, False, type,
                                &actual, &format, &count, &after, &data) == Success && data != nullptr)
        {
            if (format == 32)
                values.assign ((unsigned long*) data, (unsigned long*) data + count);
            XFree (data);
        }
        return values;
    }
}

bool isWindowManagerRunning (XDisplay* display)
{
    const auto root = DefaultRootWindow (display);
    const auto check = longs (display, root, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
    // The root names a check window, and that window must carry the same property naming itself:
    // if the root holds 42, window 42 must hold 42 too.
    return ! check.empty() && longs (display, (Window) check.front(), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW) == check;
}

bool isIconic (XDisplay* display, XWindow window)
{
    const auto state = longs (display, window, "WM_STATE", XInternAtom (display, "WM_STATE", False));
    // A window without WM_STATE counts as not iconic.
    return ! state.empty() && state.front() == IconicState;
}

XWindow findWindow (XDisplay* display, const char* title, pid_t pid)
{
    return findBelow (display, DefaultRootWindow (display), title, pid);
}

XWindow waitForNamedWindow (XDisplay* display, const char* title, pid_t pid, int timeoutMs)
{
    XWindow found = 0;
    // Time is counted in sleeps of 50 ms, so 10000 allows 200 looks, and the searches themselves
    // come on top.
    for (int waited = 0; waited < timeoutMs && found == 0; waited += 50)
    {
        found = findWindow (display, title, pid);
        if (found == 0)
            ::usleep (50000);
    }
    return found;
}

void sendClose (XDisplay* display, XWindow window)
{
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom (display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long) XInternAtom (display, "WM_DELETE_WINDOW", False);
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent (display, window, False, NoEventMask, &event);
    // Flushed here because closeAndWaitForExit goes on to sleep and poll waitpid, which would
    // leave the request in Xlib's buffer.
    XFlush (display);
}

XDisplay* openTestDisplay()
{
    prepareBareDisplay();
    return XOpenDisplay (nullptr);
}

void closeTestDisplay (XDisplay* display)
{
    // The fixture's TearDown runs even when opening the display failed, so null can arrive here.
    if (display != nullptr)
        XCloseDisplay (display);
}

bool markWelcomeCompleted (const juce::File& homeFolder)
{
    // The whole settings file is replaced, so settings a test put there before are lost.
    const auto settings = homeFolder.getChildFile (".config/Tonmarr/Profiles/Default/ui_settings.xml");
    return settings.getParentDirectory().createDirectory()
        && settings.replaceWithText ("<UiSettings welcomeCompleted=\"1\"/>");
}

// The child changes its own copy of the environment, so the test's stays as it was. If execv fails
// the child ends with 127, which exitCode then reports; _exit keeps it from running the test
// program's exit handlers.
AppRun::AppRun (const juce::File& homeFolder, std::vector<std::string> args, const Environment& environment)
    : home (homeFolder)
{
    const auto exe = testsupport::appExecutable().getFullPathName().toStdString();
    pid = fork();

    if (pid == 0)
    {
        // The program never outlives a test that died, and a crash leaves no core file.
        ::prctl (PR_SET_PDEATHSIG, SIGKILL);
        const rlimit noCore { 0, 0 };
        ::setrlimit (RLIMIT_CORE, &noCore);
        ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        ::setenv ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName().toRawUTF8(), 1);
        ::setenv ("XDG_RUNTIME_DIR", home.getFullPathName().toRawUTF8(), 1);

        // Applied last, so a test can override even HOME; dataRoot still looks below the folder
        // given to the constructor.
        for (const auto& [name, value] : environment)
            ::setenv (name.c_str(), value.c_str(), 1);

        std::vector<char*> argv { const_cast<char*> ("Tonmarr") };
        // The pointers lead into args, the constructor's own copy, which lives until execv takes
        // over.
        for (auto& a : args)
            argv.push_back (a.data());
        argv.push_back (nullptr);

        ::execv (exe.c_str(), argv.data());
        ::_exit (127);
    }
}

AppRun::~AppRun()
{
    // Once hasExited has reaped the child, its number may belong to another process, so no signal
    // is sent then.
    if (pid > 0 && ! exited)
    {
        ::kill (pid, SIGKILL);
        ::waitpid (pid, &status, 0);
    }
}

XWindow AppRun::waitForWindow (XDisplay* display, int timeoutMs)
{
    XWindow window = 0;
    for (int waited = 0; waited < timeoutMs && window == 0 && ! hasExited(); waited += 50)
    {
        window = findWindow (display, "Tonmarr", pid);

        // The window exists hidden until the start-up chain shows it.
        XWindowAttributes attributes {};
        // A window found but not yet viewable is set back to 0, so the loop looks again.
        if (window != 0 && (! XGetWindowAttributes (display, window, &attributes) || attributes.map_state != IsViewable))
            window = 0;

        if (window == 0)
            ::usleep (50000);
    }
    return window;
}

bool AppRun::hasExited()
{
    // waitpid reaps the child once and fills status; another call for the same pid would fail, so
    // the flag keeps the answer.
    if (! exited && ::waitpid (pid, &status, WNOHANG) == pid)
        exited = true;
    return exited;
}

bool AppRun::waitForExit (int timeoutMs)
{
    for (int waited = 0; waited < timeoutMs && ! hasExited(); waited += 50)
        ::usleep (50000);
    return exited;
}

// With the default the wait can reach about 25 s: 5 s after the first press, then 20 s after the
// second.
bool AppRun::closeAndWaitForExit (XDisplay* display, XWindow window, int timeoutMs)
{
    sendClose (display, window);

    // JUCE's X11 loop can leave an event that Xlib has already read unseen
    // until the next one arrives: then a second press, as a player would.
    if (waitForExit (juce::jmin (timeoutMs, 5000)))
        return true;

    sendClose (display, window);
    return waitForExit (timeoutMs);
}

bool AppRun::exitedCleanly() const   { return exited && WIFEXITED (status) && WEXITSTATUS (status) == 0; }
// A program ended by a signal gives -1, the same as one not yet seen to end.
int AppRun::exitCode() const         { return exited && WIFEXITED (status) ? WEXITSTATUS (status) : -1; }
}
