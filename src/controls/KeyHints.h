#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <array>

// The key-hint overlay: while key hints are on (ShortcutManager), each
// action's key is drawn in a small badge over the top-right corner of the
// first visible, enabled button of a root that runs that action. A button
// names its action with the integer property "shortcutAction" (or, lacking
// one, by a few component IDs of the transport buttons); "keyHint" (the
// button prints the key itself) and "keyHintSkip" leave it without a badge;
// a component with "keyHintRoot" draws its own overlay, so an enclosing
// root's walk skips it and its children.
//
// No state: a root calls paint() from its paintOverChildren. Message thread only.
class KeyHints
{
public:
    static const juce::Identifier shortcutAction, keyHint, keyHintSkip, keyHintRoot;

    // Marks a button as running the action, so that its badge shows there;
    // without a badge, a second button of the action never takes it.
    static void tag (juce::Component&, int action, bool badge = true);

    // The action a component runs; noAction for none and for null.
    static int actionForComponent (const juce::Component*);

    // Draws the badges of one root; nothing while key hints are off.
    static void paint (juce::Graphics&, juce::Component& root);

    // "off" while key hints are off, else every action's key text, each
    // followed by ";": a change means the badges must be drawn again.
    static juce::String bindingSignature();

    // One badge, pulled inside the visible area (root coordinates) and
    // shrunk to it.
    static void drawBadge (juce::Graphics&, juce::Rectangle<int> button, juce::Rectangle<int> visible,
                           const juce::String& keyText);

private:
    using DrawnFlags = std::array<bool, 39>;

    static void paintChildren (juce::Graphics&, juce::Component& root, juce::Component& parent,
                               juce::Rectangle<int> clip, juce::Rectangle<int> visible, DrawnFlags& drawn);

    KeyHints() = delete;
};
