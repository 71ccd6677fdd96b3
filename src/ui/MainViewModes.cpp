/*
 * Changes the view flags in a fixed order: the member first, then the stored setting, then the
 * hook, so a hook already reads the new value. readSettingsAgain() goes the other way and takes
 * the flags from the settings. setMode() and toolButtonClicked() leave the mini view through
 * setMiniMode(), so one call can raise two hooks.
 */
#include "ui/MainViewModes.h"
#include "app/UiSettings.h"

MainViewModes::MainViewModes()
    : miniMode (UiSettings::getMiniMode()),
      jamViewVisible (UiSettings::getRiffVisible())
{
    tools[tuner] = UiSettings::getTunerVisible();
    tools[metronome] = UiSettings::getMetronomeVisible();
    tools[recorder] = UiSettings::getRecorderVisible();
    mode = jamViewVisible ? jam : play;
}

// With JAM on, the jam button gives play; with PRACTICE on, it gives jam. The play button and
// unknown values give play.
int MainViewModes::modeForButton (int button, int currentMode) noexcept
{
    if (button == practice || button == jam)
        return button == currentMode ? play : button;

    return play;
}

juce::String MainViewModes::modeName (int m)
{
    return m == practice ? "Practice" : m == jam ? "Jam" : "Play";
}

void MainViewModes::setMode (int newMode)
{
    newMode = juce::jlimit ((int) play, (int) jam, newMode);

    // The Practice panel lives in the full view.
    if (newMode == practice)
        setMiniMode (false);

    juce::Logger::writeToLog ("Mode: " + modeName (newMode));
    // When PRACTICE leaves the mini view, onMiniModeChanged has already run with the old mode.
    const auto previous = std::exchange (mode, newMode);

    // Compares the flag, not the previous mode, because readSettingsAgain() can change the flag
    // without the mode.
    if (jamViewVisible != (mode == jam))
    {
        jamViewVisible = mode == jam;
        UiSettings::setRiffVisible (jamViewVisible);
    }

    if (onModeChanged != nullptr)
        onModeChanged (previous);
}

void MainViewModes::setMiniMode (bool on)
{
    if (miniMode == on)
        return;

    miniMode = on;
    UiSettings::setMiniMode (miniMode);
    juce::Logger::writeToLog (miniMode ? "Mini mode" : "Full view");

    if (onMiniModeChanged != nullptr)
        onMiniModeChanged();
}

void MainViewModes::readSettingsAgain()
{
    jamViewVisible = UiSettings::getRiffVisible();

    if (const auto mini = UiSettings::getMiniMode(); mini != miniMode)
    {
        miniMode = mini;

        if (onMiniModeChanged != nullptr)
            onMiniModeChanged();
    }

    // The order must match the Tool enum, as the loop uses the index as the tool.
    const bool saved[numTools] { UiSettings::getTunerVisible(), UiSettings::getMetronomeVisible(), UiSettings::getRecorderVisible() };

    for (int tool = 0; tool < numTools; ++tool)
        if (tools[tool] != saved[tool])
        {
            tools[tool] = saved[tool];

            if (onToolChanged != nullptr)
                onToolChanged (tool);
        }
}

void MainViewModes::setToolShown (int tool, bool shown)
{
    if (! juce::isPositiveAndBelow (tool, numTools))
        return;

    // Unlike setMiniMode(), an unchanged value is still stored and still calls the hook.
    tools[tool] = shown;

    if (tool == tuner)
        UiSettings::setTunerVisible (shown);
    else if (tool == metronome)
        UiSettings::setMetronomeVisible (shown);
    else
        UiSettings::setRecorderVisible (shown);

    if (onToolChanged != nullptr)
        onToolChanged (tool);
}

void MainViewModes::toolButtonClicked (int tool, bool on)
{
    // A tool asked for in the mini view brings the full view back; the
    // metronome's button does not in JAM, where the Jam view has its own.
    if (miniMode && (tool != metronome || mode != jam))
    {
        setMiniMode (false);
        // A panel marked as shown is not laid out in the mini view, so its button's click arrives
        // as off; it has to bring the panel up, not hide it.
        on = true;
    }

    setToolShown (tool, on);
}
