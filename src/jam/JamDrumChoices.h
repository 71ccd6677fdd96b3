#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include "platform/Hook.h"

class JamDrumControls;
class RiffRecorder;

// The drums' choices of the Jam view: the kit menu, the kit level, fills,
// and each part's beat (or no drums), kept in the settings where they
// outlast the jam. It wires the drum controls it is given; the view sets
// refreshControls once. Message thread only.
class JamDrumChoices
{
public:
    JamDrumChoices (RiffRecorder& engine, JamDrumControls& controls);

    Hook<void()> refreshControls;

    // The parts' drums and fills as the settings left them.
    void restoreFromSettings();
    // A beat box's choice: 1000 turns the part's drums off, 1..181 picks a beat.
    void beatChosen (int part, int id);

private:
    void showKitMenu();

    RiffRecorder& engine;
    JamDrumControls& controls;

    JUCE_DECLARE_NON_COPYABLE (JamDrumChoices)
};
