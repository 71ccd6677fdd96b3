#include "ui/JamViewHost.h"
#include "app/UiSettings.h"
#include "platform/WindowManager.h"
#include "ui/MainWindow.h"

JamViewHost::JamViewHost (juce::Component& view, RiffRecorderComponent& jam, DetachedWindows& w)
    : mainView (view), jamView (jam), windows (w)
{
}

JamViewHost::~JamViewHost()
{
    if (auto* window = windows.getWindow (DetachedWindows::jam))
        window->setViewComponent (nullptr);
}

void JamViewHost::setJamViewVisible (bool visible, bool showNow)
{
    if (visible)
    {
        showJamWindow (showNow);
        return;
    }

    // Leaving JAM ends what the Jam plays and the click it started.
    if (jamView.isJamRunning())
        jamView.stop();

    windows.hide (DetachedWindows::jam);
}

void JamViewHost::showJamWindow (bool showNow)
{
    auto* existing = windows.getWindow (DetachedWindows::jam);
    const auto wasShowing = existing != nullptr && existing->isVisible();

    if (existing == nullptr)
    {
        auto& window = windows.getOrCreate (DetachedWindows::jam);
        jamView.setPaintingIsUnclipped (true);
        window.setViewComponent (&jamView);
        jamView.setVisible (true);
    }

    updateJamWindowSize();

    // The saved size and scale come with the window's first opening; later
    // openings show it as the player last saw it.
    if (existing == nullptr)
    {
        auto* main = mainView.findParentComponentOfClass<MainWindow>();
        windows.getWindow (DetachedWindows::jam)->restoreSize (main != nullptr ? main->getUiScale() : UiSettings::getScale());
    }
    else if (! wasShowing)
    {
        existing->fitBesideMainWindow();
    }

    if (! wasShowing)
    {
        windows.release (DetachedWindows::jam);
        windows.position (DetachedWindows::jam, true);
    }

    if (showNow)
        fadeIn();
}

void JamViewHost::fadeIn()
{
    if (windows.getWindow (DetachedWindows::jam) == nullptr)
        return;

    windows.showFadingIn (DetachedWindows::jam);

    if (jamView.isShowing())
        jamView.grabKeyboardFocus();
}

void JamViewHost::updateJamWindowSize()
{
    auto* window = windows.getWindow (DetachedWindows::jam);

    if (window == nullptr)
        return;

    const auto limits = jamView.getSizeLimits();
    jamView.setSize (jamView.getWantedWidth(), jamView.getWantedHeight());
    window->setContentSize (limits.minimumWidth, limits.minimumHeight, limits.flexibleHeight, limits.maximumHeight,
                            limits.preferredWidth);

    // A view that grew (two loops, more bars) still fits beside the main window.
    if (window->isVisible() && windows.getSide (DetachedWindows::jam) != 0)
        window->fitBesideMainWindow();

    windows.position (DetachedWindows::jam, false);
}

void JamViewHost::showJamWindowAtStartup (bool jamViewVisible)
{
    if (! jamViewVisible)
        return;

    startupTicks = placedTicks = 0;
    startTimer (20);
}

void JamViewHost::timerCallback()
{
    auto* main = mainView.findParentComponentOfClass<MainWindow>();
    const auto placed = main != nullptr && main->isShowing()
                     && (! WindowManager::isRunning() || WindowManager::isManaged (*main));

    // Placed a moment ago, so that its new position has come in too;
    // without an answer within 3 s the Jam window opens where it can.
    placedTicks = placed ? placedTicks + 1 : 0;

    if (placedTicks < 3 && ++startupTicks < 150)
        return;

    stopTimer();

    if (windows.isWanted != nullptr && ! windows.isWanted (DetachedWindows::jam))
        return;

    if (auto* window = windows.getWindow (DetachedWindows::jam); window != nullptr && window->isVisible())
        windows.position (DetachedWindows::jam, false);
    else
        showJamWindow (true);
}
