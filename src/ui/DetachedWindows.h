#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <memory>
#include <optional>

#include "jam/JamWindow.h"
#include "platform/Hook.h"

// Where a docked window's content starts: the top inset (at most limit, in
// the window's unscaled pixels) and the window's screen y, so that the
// content lines up with the target y.
struct DockOffset
{
    int inset = 0, y = 0;
};

DockOffset computeDockOffset (int targetY, int windowTop, float scale, int limit);

//==============================================================================
// The two detachable windows of the main view, the Practice window and the
// Jam window, and how they sit beside the main window: each is docked on its
// left or right (placed so that its content lines up with the main view's
// header, following the main window when it moves) or free where the player
// dropped it. A window the player drops within 32 px of the main window's
// side snaps back to it once the mouse is released; minimising the main
// window hides both, restoring it shows them again.
//
// The main component owns it, creates each window on first use through it,
// puts its views in them, and calls it from the main window's move and
// minimise callbacks and from its 30 Hz timer. Its hooks tell the main
// component what the player did to the windows. Message thread only.
class DetachedWindows
{
public:
    enum Kind { jam = 0, practice = 1 };

    // The main view: the main window is found among its parents, and its
    // header's top (y 6) is the line the windows' content aligns with.
    explicit DetachedWindows (juce::Component& mainView);
    ~DetachedWindows();

    //==============================================================================
    // Hooks, each called only when set.
    Hook<void (Kind)> onClosed;
    // The content's top inset: a value when docked, none when free.
    Hook<void (Kind, std::optional<int> inset)> setTopInset;
    // Whether a window is wanted at all (the Jam view is on, or the mode is
    // PRACTICE), for showing it again after a minimise.
    Hook<bool (Kind)> isWanted;
    // Whether a mouse button is held; the real pointer state when not set.
    Hook<bool()> isMouseButtonDown;

    //==============================================================================
    // The window, created on first use with its hooks and the main window's
    // always-on-top state, or null when it does not exist yet.
    JamWindow& getOrCreate (Kind);
    JamWindow* getWindow (Kind kind) const noexcept      { return docks[kind].window.get(); }
    bool isShowing (Kind) const;

    // Docks the window beside the main window; an initial placement of a free
    // window first chooses its side.
    void position (Kind, bool initial);
    // Makes a window free (side 0) so that the next initial placement chooses again.
    void release (Kind kind) noexcept                    { docks[kind].side = 0; }
    int getSide (Kind kind) const noexcept               { return docks[kind].side; }
    bool isDocked (Kind kind) const noexcept             { return docks[kind].docked; }

    // Fades the window in; hides it (fade cancelled, fully opaque).
    void showFadingIn (Kind);
    void hide (Kind);

    //==============================================================================
    // The main window moved or was resized: docked windows follow it.
    void noteMainWindowMoved();
    void followMainWindow();
    // The timer's tick: ends the native move 8 ticks after the last move of
    // the main window and snaps windows the player dropped (Jam first).
    void tick();
    // Minimised, the showing windows are hidden; restored, those that are
    // still wanted show again. A repeated state changes nothing.
    void setMinimised (bool minimised);

    static constexpr int snapDistance = 32;

private:
    struct Dock
    {
        std::unique_ptr<JamWindow> window;
        int side = 0;                 // -1 left of the main window, +1 right, 0 free
        bool docked = false;          // placed beside the main window at least once
        bool placing = false;         // the program moves it
        bool moved = false;           // the player moved it; a snap check is due
        bool hiddenByMinimise = false;
        juce::Point<int> placedAt;    // where the program last put it
    };

    juce::Component* getMainWindow() const;
    void snap (Kind);
    bool mouseButtonDown() const;
    static int insetLimit (Kind kind) noexcept           { return kind == practice ? 16 : 8; }

    juce::Component& mainView;
    Dock docks[2];
    int moveTicks = 0;
    bool mainWindowMoving = false;
    bool mainMinimised = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DetachedWindows)
};
