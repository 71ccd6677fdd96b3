#pragma once

#include <juce_core/juce_core.h>

// The UI preferences of the active profile, one attribute per key of
// ui_settings.xml, read from and written to disk on every access.
namespace UiSettings
{
    float getScale();
    void setScale (float scale);

    bool getAlwaysOnTop();
    void setAlwaysOnTop (bool onTop);

    juce::File getFile();
}

// A UI scale limited to 0.75 .. 1.75.
float clampUiScale (float scale);

// The largest scale at which a window of this base size fits the main display.
float defaultUiScaleFor (int baseWidth, int baseHeight);
