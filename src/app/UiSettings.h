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

    // Panel and view states of the main window.
    bool getMiniMode();
    bool getMetronomeVisible();
    bool getMetronomeExpanded();
    bool getTunerVisible();
    bool getTunerExpanded();
    bool getTunerMute();
    bool getRecorderVisible();
    bool getRecorderExpanded();
    bool getRiffVisible();
    bool getSetlistMode();
    bool getShowPluginSceneLetters();
    bool getHeaderAnalyzer();

    juce::File getFile();
}

// A UI scale limited to 0.75 .. 1.75.
float clampUiScale (float scale);

// The largest scale at which a window of this base size fits the main display.
float defaultUiScaleFor (int baseWidth, int baseHeight);
