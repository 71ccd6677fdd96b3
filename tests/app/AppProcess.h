#pragma once

// The real program started by a test: one run in a private home folder,
// its windows found on the X display by title, and its close button pressed
// the way a window manager would. Xlib's own header stays out of this one:
// its macros clash with JUCE's and GoogleTest's names.

#include <juce_core/juce_core.h>
#include <sys/types.h>
#include <string>
#include <utility>
#include <vector>

struct _XDisplay;

namespace apptest
{
    using XDisplay = _XDisplay;
    using XWindow = unsigned long;

    // The window with this title that belongs to the process; 0 when there is none.
    XWindow findWindow (XDisplay* display, const char* title, pid_t pid);

    // The same, waited for up to timeoutMs.
    XWindow waitForNamedWindow (XDisplay* display, const char* title, pid_t pid, int timeoutMs = 10000);

    // What a window manager sends when the window's close button is pressed.
    void sendClose (XDisplay* display, XWindow window);

    // Where a window is on the screen, frame excluded.
    struct ScreenBounds
    {
        int x = 0, y = 0, width = 0, height = 0;
        bool operator== (const ScreenBounds& o) const
        {
            return x == o.x && y == o.y && width == o.width && height == o.height;
        }
    };

    ScreenBounds screenBounds (XDisplay* display, XWindow window);

    // True when a window manager runs on the display; and whether it shows
    // the window minimised (iconic).
    bool isWindowManagerRunning (XDisplay* display);
    bool isIconic (XDisplay* display, XWindow window);

    // Opens the bare test display, prepared as a window manager would have it.
    XDisplay* openTestDisplay();
    void closeTestDisplay (XDisplay* display);

    // A player who has been through the Welcome: nothing covers the main window.
    bool markWelcomeCompleted (const juce::File& homeFolder);

    // One run of the program with a private home folder and extra environment.
    class AppRun
    {
    public:
        using Environment = std::vector<std::pair<std::string, std::string>>;

        AppRun (const juce::File& homeFolder, std::vector<std::string> args, const Environment& environment = {});
        ~AppRun();

        // The main window, once the start-up chain has shown it; 0 on time-out.
        XWindow waitForWindow (XDisplay* display, int timeoutMs = 20000);

        bool hasExited();
        bool waitForExit (int timeoutMs = 20000);

        // Presses the window's close button and waits for the program to end.
        bool closeAndWaitForExit (XDisplay* display, XWindow window, int timeoutMs = 20000);

        bool exitedCleanly() const;
        int rawStatus() const        { return status; }
        int exitCode() const;

        juce::File dataRoot() const  { return home.getChildFile (".config/Tonmarr"); }
        juce::File profile() const   { return dataRoot().getChildFile ("Profiles/Default"); }
        juce::String logText() const { return dataRoot().getChildFile ("Logs/tonmarr.log").loadFileAsString(); }

        pid_t pid = -1;

    private:
        juce::File home;
        int status = 0;
        bool exited = false;
    };
}
