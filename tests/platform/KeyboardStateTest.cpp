/*
 * Asks the X server whether Shift is held, first with no server to reach and then with a key press
 * faked on a real one. The second test loads the X libraries at run time and skips itself where
 * they are not installed.
 */
#include "platform/KeyboardState.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <dlfcn.h>

TEST (KeyboardStateTest, WithoutADisplayShiftIsNotDown)
{
    // A display number where no server is expected, so the query has to cope with a failed
    // connection.
    testsupport::ScopedEnv noDisplay ("DISPLAY", ":4242");
    EXPECT_FALSE (KeyboardState::isShiftDown());
}

// Presses Shift on the X server through the XTEST extension.
TEST (KeyboardStateGui, ReadsAShiftKeyHeldOnTheServer)
{
    void* xtst = dlopen ("libXtst.so.6", RTLD_LAZY);
    void* x11 = dlopen ("libX11.so.6", RTLD_LAZY);

    if (xtst == nullptr || x11 == nullptr)
        GTEST_SKIP() << "libXtst is not installed";

    auto openDisplay = (Display* (*) (const char*)) dlsym (x11, "XOpenDisplay");
    auto closeDisplay = (int (*) (Display*)) dlsym (x11, "XCloseDisplay");
    auto sync = (int (*) (Display*, Bool)) dlsym (x11, "XSync");
    auto symToCode = (KeyCode (*) (Display*, KeySym)) dlsym (x11, "XKeysymToKeycode");
    auto fakeKey = (int (*) (Display*, unsigned, Bool, unsigned long)) dlsym (xtst, "XTestFakeKeyEvent");

    Display* display = openDisplay (nullptr);
    ASSERT_NE (display, nullptr) << "needs DISPLAY";

    EXPECT_FALSE (KeyboardState::isShiftDown());

    const auto shift = symToCode (display, XK_Shift_L);
    fakeKey (display, shift, True, 0);
    // Waits until the server has handled the key press; without it the query could come too early.
    sync (display, False);
    EXPECT_TRUE (KeyboardState::isShiftDown());

    // Released again, or Shift would stay down on the server after the test.
    fakeKey (display, shift, False, 0);
    sync (display, False);
    EXPECT_FALSE (KeyboardState::isShiftDown());

    closeDisplay (display);
}
