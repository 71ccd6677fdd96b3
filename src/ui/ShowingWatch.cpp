/*
 * Compares whether the component shows with the last state seen, and passes on a change once.
 */
#include "ui/ShowingWatch.h"

ShowingWatch::ShowingWatch (juce::Component& watched, std::function<void (bool)> changed)
    : juce::ComponentMovementWatcher (&watched), component (watched), onChange (std::move (changed))
{
}

void ShowingWatch::check()
{
    const auto now = component.isShowing();

    if (now == showing)
        return;

    // Stored before the callback, so a check made from inside it finds nothing new.
    showing = now;

    if (onChange != nullptr)
        onChange (now);
}
