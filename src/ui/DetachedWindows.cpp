/*
 * Keeps two side windows beside the main window. position() does the placing: it picks or flips
 * the side, makes room, clamps to the display and records where it put the window. The hooks set
 * in getOrCreate() compare later moves with that record to tell the player's drags from the
 * program's own moves, and a drag sets the side to 0 (free). tick() then ends the main window's
 * move after a pause and lets snap() dock a dropped window again.
 */
#include "ui/DetachedWindows.h"
#include "app/UiSettings.h"
#include "platform/WindowManager.h"
#include "ui/MainWindow.h"

DockOffset computeDockOffset (int targetY, int windowTop, float scale, int limit)
{
    // A scale of zero or less counts as 1, which keeps the division below defined.
    scale = scale > 0.0f ? scale : 1.0f;
    // The inset takes up as much of the gap as the limit allows and the window's y makes up the
    // rest. With target 130, top 100, scale 1.5 and limit 16, the gap of 20 is cut to 16 and y
    // becomes 130 - 24 = 106. A target above the top gives inset 0 and y at the target.
    const auto inset = juce::jlimit (0, juce::jmax (0, limit), juce::roundToInt ((float) (targetY - windowTop) / scale));
    return { inset, targetY - juce::roundToInt ((float) inset * scale) };
}

//==============================================================================
DetachedWindows::DetachedWindows (juce::Component& view) : mainView (view) {}

DetachedWindows::~DetachedWindows()
{
    // The views belong to the main component: the windows let go of them first.
    for (auto& dock : docks)
        if (dock.window != nullptr)
            dock.window->setViewComponent (nullptr);
}

juce::Component* DetachedWindows::getMainWindow() const
{
    // Null while the main view is not inside a MainWindow, so callers check it.
    return mainView.findParentComponentOfClass<MainWindow>();
}

JamWindow& DetachedWindows::getOrCreate (Kind kind)
{
    auto& dock = docks[kind];

    if (dock.window != nullptr)
        return *dock.window;

    dock.window = std::make_unique<JamWindow> (kind == practice ? JamWindow::practiceMode : JamWindow::jamMode);
    auto& window = *dock.window;

    // A move the program did not make frees a docked window; the snap check
    // after the mouse is released may dock it again. Moves while the main
    // window moves are the window manager catching up with ours.
    window.onMoved = [this, kind]
    {
        auto& d = docks[kind];

        // A docked window still at placedAt has only had the program's own move reported, perhaps
        // late, and stays docked. A window that is already free passes this test, so each further
        // drag asks for a new snap check.
        if (d.placing || ! d.docked || d.window == nullptr || d.window->isNativeInteractionActive()
            || (d.side != 0 && d.window->getScreenPosition() == d.placedAt))
            return;

        d.side = 0;
        d.moved = true;
    };
    window.onLayoutChanged = [this, kind]
    {
        // placing is true while position() sets the inset and moves the window, so a layout change
        // reported from inside it does not start position() again.
        if (docks[kind].side != 0 && ! docks[kind].placing)
            position (kind, false);
    };
    window.onClosed = [this, kind]
    {
        if (onClosed != nullptr)
            onClosed (kind);
    };
    window.getDefaultScale = [this]
    {
        if (auto* main = dynamic_cast<MainWindow*> (getMainWindow()))
            return main->getUiScale();

        return UiSettings::getScale();
    };
    window.getSpaceBesideMainWindow = [this]
    {
        auto* main = getMainWindow();
        const auto* display = main != nullptr ? juce::Desktop::getInstance().getDisplays().getDisplayForRect (main->getScreenBounds())
                                              : nullptr;

        if (display == nullptr)
            return juce::Point<int>();

        // The width is what the main window leaves free on its display, the height that of the
        // whole user area. Without a display the result is 0, 0.
        return juce::Point<int> (display->userArea.getWidth() - main->getWidth(), display->userArea.getHeight());
    };

    auto* main = dynamic_cast<MainWindow*> (getMainWindow());
    WindowManager::setAlwaysOnTop (window, main != nullptr && main->isPinned());
    return window;
}

bool DetachedWindows::isShowing (Kind kind) const
{
    return docks[kind].window != nullptr && docks[kind].window->isShowing();
}

void DetachedWindows::showFadingIn (Kind kind)
{
    if (auto* window = docks[kind].window.get())
        window->showFadingIn();
}

void DetachedWindows::hide (Kind kind)
{
    if (auto* window = docks[kind].window.get())
    {
        window->cancelFade();
        window->setVisible (false);
    }
}

//==============================================================================
void DetachedWindows::position (Kind kind, bool initial)
{
    auto& dock = docks[kind];
    auto* window = dock.window.get();

    if (window == nullptr)
        return;

    // A free window is moved only by an initial placement, which is why followMainWindow() can
    // call this for both kinds.
    if (dock.side == 0)
    {
        if (! initial)
            return;

        // Each goes to its own side unless the other window holds it.
        if (kind == practice)
            dock.side = (isWanted != nullptr && isWanted (jam) && docks[jam].side == 1) ? -1 : 1;
        else
            dock.side = (isShowing (practice) && docks[practice].side == -1) ? 1 : -1;
    }

    auto* main = getMainWindow();

    // A side chosen above is kept even when there is nothing to dock to yet.
    if (main == nullptr || ! main->isShowing())
        return;

    const auto m = main->getScreenBounds();
    const auto cw = window->getWidth(), ch = window->getHeight();
    const auto frame = window->getVisibleFrame();

    // The content's top lines up with the main view's header.
    const auto targetY = mainView.localPointToGlobal (juce::Point<int> (0, 6)).y;
    // Adding the frame's top to the main window's y lines up the visible top edges of both windows
    // before the inset is worked out.
    const auto offset = computeDockOffset (targetY, m.getY() + frame.getTop(), window->getUiScale(), insetLimit (kind));
    auto y = offset.y;

    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (m);

    if (display != nullptr)
    {
        const auto u = display->userArea;
        const auto left = m.getX() - u.getX(), right = u.getRight() - m.getRight();
        const auto room = dock.side > 0 ? right : left, otherRoom = dock.side > 0 ? left : right;

        // Changes sides only when the window does not fit here and the other side has more room:
        // with cw 250, 200 px right and 300 px left, a right-hand window goes left. Equal room
        // keeps the side.
        if (room < cw && room < otherRoom)
            dock.side = -dock.side;

        // No room on either side of a display wide enough for both: the main
        // window makes room first (for a Jam window that grew, too, which
        // never covers it; not while the player moves the main window).
        if ((initial || (kind == jam && ! mainWindowMoving)) && left < cw && right < cw && u.getWidth() >= cw + m.getWidth())
        {
            // Leaves exactly cw free on the docked side. On a 1920 px display at x 0, with a 1200
            // px main window and cw 400 on the right, x is 320 and the free strip starts at 1520.
            const auto x = dock.side > 0 ? u.getX() + (u.getWidth() - m.getWidth() - cw) : u.getX() + cw;
            main->setTopLeftPosition (x, m.getY());
            // Starts over because m and the values derived from it describe the old place; with cw
            // now free on one side, the repeat does not come through this branch.
            position (kind, false);
            return;
        }
    }

    // Offsets by the frame so that the visible edges touch: a main window ending at 1000 and a
    // left frame of 4 give x 1004.
    auto x = dock.side > 0 ? m.getRight() + frame.getLeft() : m.getX() - frame.getRight() - cw;

    if (display != nullptr)
    {
        const auto u = display->userArea;

        if (kind == practice)
        {
            // Staying on the display wins here, so this window may overlap the main one when room
            // is short. The inner jmax keeps the upper limit from falling below the lower one.
            x = juce::jlimit (u.getX(), juce::jmax (u.getX(), u.getRight() - cw), x);
        }
        else
        {
            x = juce::jlimit (u.getX() + frame.getLeft(), juce::jmax (u.getX() + frame.getLeft(), u.getRight() - frame.getRight() - cw), x);

            // Docked, it never covers the main window, whose mode switch runs
            // across its whole width: past the display's edge rather than over it.
            x = dock.side > 0 ? juce::jmax (x, m.getRight() + frame.getLeft()) : juce::jmin (x, m.getX() - frame.getRight() - cw);
        }

        // The top edge has priority: a window taller than the display starts at its top and runs
        // off the bottom.
        if (y < u.getY() + frame.getTop())
            y = u.getY() + frame.getTop();
        else
            y = juce::jmin (y, juce::jmax (u.getY() + frame.getTop(), u.getBottom() - frame.getBottom() - ch));
    }

    // Holds until the function returns, so onMoved takes the move below for the program's own.
    const juce::ScopedValueSetter<bool> placing (dock.placing, true);

    if (setTopInset != nullptr)
        setTopInset (kind, offset.inset);

    dock.docked = true;
    // Recorded before the move, so that a notice arriving after placing has ended still finds the
    // matching position.
    dock.placedAt = { x, y };

    if (window->getScreenPosition() != dock.placedAt)
        window->setTopLeftPosition (x, y);
}

void DetachedWindows::snap (Kind kind)
{
    auto& dock = docks[kind];

    // moved stays set while a button is held, so the check is put off to a later tick rather than
    // lost.
    if (! dock.moved || mouseButtonDown())
        return;

    dock.moved = false;
    auto* main = getMainWindow();

    if (! isShowing (kind) || main == nullptr)
        return;

    const auto frame = dock.window->getVisibleFrame();
    const auto visible = frame.addedTo (dock.window->getScreenBounds());
    const auto m = main->getScreenBounds();
    const auto overlap = juce::jmin (visible.getBottom(), m.getBottom()) - juce::jmax (visible.getY(), m.getY());

    // The windows must also share enough height: 80 px, or a third of the lower one's height if
    // that is less. Heights of 600 and 200 need 66 px; a negative overlap means they do not meet
    // at all.
    if (overlap >= juce::jmin (80, juce::jmin (visible.getHeight(), m.getHeight()) / 3))
    {
        // Compares facing edges: with the main window's left at 500, a window whose visible right
        // edge is at 475 is 25 px away and docks left.
        const auto side = std::abs (visible.getRight() - m.getX()) <= snapDistance ? -1
                        : std::abs (visible.getX() - m.getRight()) <= snapDistance ? 1 : 0;

        if (side != 0)
        {
            // Set before position(), which would return at once for side 0.
            dock.side = side;
            position (kind, false);
            return;
        }
    }

    dock.side = 0;

    if (setTopInset != nullptr)
        setTopInset (kind, std::nullopt);
}

bool DetachedWindows::mouseButtonDown() const
{
    if (isMouseButtonDown != nullptr)
        return isMouseButtonDown();

    return juce::ModifierKeys::getCurrentModifiersRealtime().isAnyMouseButtonDown();
}

//==============================================================================
void DetachedWindows::noteMainWindowMoved()
{
    // Each move restarts the countdown, so the move ends only after 8 ticks without another.
    moveTicks = 8;

    if (mainWindowMoving)
        return;

    // While this is set, position() does not push the main window aside for the Jam window, and
    // the native interaction set below makes onMoved ignore the side windows' moves.
    mainWindowMoving = true;

    for (auto kind : { jam, practice })
        if (isShowing (kind))
            docks[kind].window->setNativeInteraction (true);
}

void DetachedWindows::followMainWindow()
{
    // Free windows stay where the player left them.
    for (auto kind : { jam, practice })
        if (isShowing (kind))
            position (kind, false);
}

void DetachedWindows::tick()
{
    if (moveTicks > 0 && --moveTicks == 0)
    {
        mainWindowMoving = false;

        // Goes by the window's own state rather than isShowing(), so one hidden during the move is
        // released too.
        for (auto& dock : docks)
            if (dock.window != nullptr && dock.window->isNativeInteractionActive())
                dock.window->setNativeInteraction (false);
    }

    snap (jam);
    snap (practice);
}

void DetachedWindows::setMinimised (bool minimised)
{
    if (std::exchange (mainMinimised, minimised) == minimised)
        return;

    for (auto kind : { jam, practice })
    {
        auto& dock = docks[kind];

        if (dock.window == nullptr)
            continue;

        if (minimised)
        {
            // Only windows visible now are marked, so one the player had closed does not appear on
            // restore.
            if (dock.window->isVisible())
            {
                dock.hiddenByMinimise = true;
                hide (kind);
            }
        }
        else if (std::exchange (dock.hiddenByMinimise, false) && isWanted != nullptr && isWanted (kind))
        {
            dock.window->setVisible (true);
            position (kind, false);
        }
    }
}
