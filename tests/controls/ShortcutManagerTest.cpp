// The action table: default keys as the player reads them, the key hint of
// tooltips, the scene actions and the lookup of key presses.

#include "controls/ShortcutManager.h"
#include <gtest/gtest.h>

using SM = ShortcutManager;

// Reads the current bindings, not the default table, so it needs every earlier suite to have put
// the defaults back.
TEST (ShortcutManager, DefaultKeysReadAsThePlayerKnowsThem)
{
    struct Case { int action; const char* id; const char* label; int category; const char* key; };
    const Case cases[] = {
        { SM::play, "play", "Play", 3, "Space" },
        { SM::stop, "stop", "Stop", 3, "Esc" },
        { SM::previousPreset, "previousPreset", "Previous preset/song", 5, "[" },
        { SM::presetBrowser, "presetBrowser", "Browse presets/songs", 5, "Ctrl+O" },
        { SM::sceneA, "sceneA", "Scene A", 1, "1" },
        { SM::sceneD, "sceneD", "Scene D", 1, "4" },
        { SM::toggleMetronome, "toggleMetronome", "Metronome panel", 2, "Ctrl+M" },
        { SM::openSettings, "openSettings", "Settings", 0, "F5" },
        { SM::toggleMiniMode, "toggleMiniMode", "Mini mode", 0, "-" },
        { SM::clearLoop, "clearLoop", "Clear loops", 4, "Unassigned" },
        { SM::switchControlSet, "switchControlSet", "Switch control set", 2, "Unassigned" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        EXPECT_EQ (SM::getActionId (c.action), c.id);
        EXPECT_EQ (SM::getActionLabel (c.action), c.label);
        EXPECT_EQ (SM::getActionCategory (c.action), c.category);
        EXPECT_EQ (SM::describeKey (SM::getKey (c.action)), c.key);
    }

    // Valid actions run from 0 to 38, so 39 is the first past the end. It gets an empty id and
    // category 3, the same category as Play and Stop.
    EXPECT_EQ (SM::numActions, 39);
    EXPECT_EQ (SM::getActionId (39), "");
    EXPECT_EQ (SM::getActionCategory (39), 3);
    EXPECT_EQ (SM::describeKey (juce::KeyPress (juce::KeyPress::deleteKey)), "Del");
    // Modifiers come in a fixed order, Ctrl before Shift, and a press with no text character is
    // still described from its key code.
    EXPECT_EQ (SM::describeKey (juce::KeyPress ('S', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier, 0)),
               "Ctrl+Shift+S");
}

// The key is added in brackets. An action with no key, or one outside the table, leaves the text
// as it was, with no empty brackets.
TEST (ShortcutManager, KeyHintsAndSceneActions)
{
    EXPECT_EQ (SM::withKeyHint ("Tuner", SM::toggleTuner), "Tuner (T)");
    EXPECT_EQ (SM::withKeyHint ("Browse", SM::presetBrowser), "Browse (Ctrl+O)");
    EXPECT_EQ (SM::withKeyHint ("Clear", SM::clearLoop), "Clear");
    EXPECT_EQ (SM::withKeyHint ("Nothing", 39), "Nothing");

    // The four scene actions must stay next to each other in the table: scene 3 gives sceneA + 3,
    // which is sceneD.
    for (int s = 0; s < 4; ++s)
        EXPECT_EQ (SM::sceneAction (s), SM::sceneA + s);

    // Without a range check, -1 and 4 would run into whichever actions stand beside the scenes.
    EXPECT_EQ (SM::sceneAction (-1), SM::noAction);
    EXPECT_EQ (SM::sceneAction (4), SM::noAction);
}

TEST (ShortcutManager, KeyPressesFindTheirActionByCodeAndModifiers)
{
    EXPECT_EQ (SM::actionForKey (juce::KeyPress ('2')), SM::sceneB);
    // A lower-case key code finds the same action as the capital.
    EXPECT_EQ (SM::actionForKey (juce::KeyPress ('r', {}, 'r')), SM::record);
    // On X11 a Ctrl+letter press carries a control character as its text.
    EXPECT_EQ (SM::actionForKey (juce::KeyPress ('o', juce::ModifierKeys::ctrlModifier, 0x0f)), SM::presetBrowser);
    // Modifiers must match exactly, so Shift+R does not start recording.
    EXPECT_EQ (SM::actionForKey (juce::KeyPress ('R', juce::ModifierKeys::shiftModifier, 'R')), SM::noAction);
    // An empty press must find nothing, even though clearLoop and switchControlSet have no key it
    // could be told apart from.
    EXPECT_EQ (SM::actionForKey (juce::KeyPress()), SM::noAction);
}
