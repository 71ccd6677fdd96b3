#pragma once

#include <juce_core/juce_core.h>

// The header's status banner: one clickable line that names the most urgent
// problem of the audio set-up, with a tooltip that says what to do. This
// class only decides: the main component gathers the conditions on its timer
// (the media folder on disk only when it forces an update), hands them to
// evaluate() and shows the result on the header's audio status button, which
// is hidden while nothing is wrong. Message thread only.
class StatusBanner
{
public:
    struct Conditions
    {
        bool running = false;             // the engine's device runs
        bool lowMemory = false;           // the recorder or the jam looper could not allocate its buffers
        bool onFallbackDevice = false;    // the saved interface was missing at start
        bool deviceOpen = false;
        int activeOutputs = 0;
        bool mediaFolderMissing = false;
        juce::String savedDeviceName, openDeviceName, deviceTypeName, lastDeviceError, mediaFolder;
    };

    struct State
    {
        bool visible = false;
        juce::String title, tooltip;

        bool operator== (const State& other) const
        {
            return visible == other.visible && title == other.title && tooltip == other.tooltip;
        }
        bool operator!= (const State& other) const { return ! operator== (other); }
    };

    // The banner for these conditions, by priority: no device running, low
    // memory, the interface missing, no output, the media folder missing.
    static State evaluate (const Conditions&);
};
