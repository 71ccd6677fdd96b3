#include "ui/JamViewHost.h"
#include "app/UiSettings.h"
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

    auto* main = mainView.findParentComponentOfClass<MainWindow>();
    windows.getWindow (DetachedWindows::jam)->restoreSize (main != nullptr ? main->getUiScale() : UiSettings::getScale());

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
    windows.position (DetachedWindows::jam, false);
}

void JamViewHost::showJamWindowAtStartup (bool jamViewVisible)
{
    if (! jamViewVisible)
        return;

    auto* window = windows.getWindow (DetachedWindows::jam);

    if (window == nullptr)
    {
        showJamWindow (true);
        return;
    }

    if (! windows.isDocked (DetachedWindows::jam))
        windows.position (DetachedWindows::jam, true);

    fadeIn();
    windows.position (DetachedWindows::jam, false);
}
