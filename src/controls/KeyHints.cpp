/*
 * Walks a root component's tree and draws a small key label over the first eligible button of each
 * action. paint works out how much of the root can be seen, paintChildren descends from there with
 * a clip that narrows at each level, and drawBadge places the label. A button's action comes from
 * a property or, failing that, from its component ID. One set of flags, shared by a whole walk,
 * keeps a second button of the same action bare. bindingSignature gives a poller a string to
 * compare between repaints.
 */
#include "controls/KeyHints.h"
#include "controls/ShortcutManager.h"
#include "look/Palette.h"
#include "look/UiFonts.h"

const juce::Identifier KeyHints::shortcutAction { "shortcutAction" };
const juce::Identifier KeyHints::keyHint { "keyHint" };
const juce::Identifier KeyHints::keyHintSkip { "keyHintSkip" };
const juce::Identifier KeyHints::keyHintRoot { "keyHintRoot" };

// DrawnFlags is indexed by action and its size is written out as 39 in the header, so a new action
// stops the build here until that size follows.
static_assert (ShortcutManager::numActions == 39);

namespace
{
    struct IdAction
    {
        const char* id;
        int action;
    };

    // Transport buttons known by their IDs rather than by a property.
    constexpr IdAction idActions[] = {
        { "recorderRecBtn", ShortcutManager::record }, { "riffDubRec", ShortcutManager::record },
        { "recorderPlay", ShortcutManager::play },     { "riffPlay", ShortcutManager::play },
        { "riffStop", ShortcutManager::stop },
        { "recorderLoop", ShortcutManager::loop },     { "riffLoop", ShortcutManager::loop },
        { "metronomePlay", ShortcutManager::metronomeClick },
        { "metronomeTap", ShortcutManager::tapTempo },
    };

    bool isEnabledWithParents (const juce::Component& c)
    {
        for (auto* p = &c; p != nullptr; p = p->getParentComponent())
            if (! p->isEnabled())
                return false;

        return true;
    }
}

void KeyHints::tag (juce::Component& c, int action, bool badge)
{
    c.getProperties().set (shortcutAction, action);

    if (! badge)
        c.getProperties().set (keyHintSkip, true);
}

int KeyHints::actionForComponent (const juce::Component* c)
{
    if (c == nullptr)
        return ShortcutManager::noAction;

    // A value outside the action range, or one that is not a number, falls through to the
    // component ID instead of ending the search. The range test also keeps the result fit to index
    // DrawnFlags.
    if (const auto* value = c->getProperties().getVarPointer (shortcutAction))
        if (value->isInt() || value->isInt64() || value->isDouble() || value->isBool())
            if (const auto a = (int) *value; juce::isPositiveAndBelow (a, (int) ShortcutManager::numActions))
                return a;

    const auto id = c->getComponentID();

    for (const auto& entry : idActions)
        if (id == entry.id)
            return entry.action;

    return ShortcutManager::noAction;
}

void KeyHints::paint (juce::Graphics& g, juce::Component& root)
{
    if (! ShortcutManager::areKeyHintsShown())
        return;

    DrawnFlags drawn {};

    // What of the root its ancestors leave visible, in its own coordinates.
    auto visible = root.getLocalBounds();

    // Each ancestor's bounds are brought into the root's coordinates and intersected, so a root
    // half scrolled out of a viewport keeps its badges in the part that shows.
    for (auto* p = root.getParentComponent(); p != nullptr; p = p->getParentComponent())
    {
        visible = visible.getIntersection (root.getLocalArea (p, p->getLocalBounds()));

        if (visible.isEmpty())
            break;
    }

    // With nothing left visible the whole root is used, so badges are placed as if no ancestor
    // clipped it.
    if (visible.getWidth() <= 0 || visible.getHeight() <= 0)
        visible = root.getLocalBounds();

    paintChildren (g, root, root, visible, visible, drawn);
}

void KeyHints::paintChildren (juce::Graphics& g, juce::Component& root, juce::Component& parent,
                              juce::Rectangle<int> clip, juce::Rectangle<int> visible, DrawnFlags& drawn)
{
    for (auto* child : parent.getChildren())
    {
        if (! child->isVisible() || child->getProperties().contains (keyHintRoot))
            continue;

        // bounds stays unclipped because the badge hangs on the button's real corner; shown
        // decides whether the button and its subtree are visited and becomes the clip of its
        // children.
        const auto bounds = root.getLocalArea (child, child->getLocalBounds());
        const auto shown = bounds.getIntersection (clip);

        if (shown.isEmpty())
            continue;

        const auto action = actionForComponent (child);

        if (action != ShortcutManager::noAction && ! drawn[(size_t) action]
            && child->getProperties()[keyHint].toString().isEmpty()
            && ! (bool) child->getProperties().getWithDefault (keyHintSkip, false)
            && isEnabledWithParents (*child))
        {
            const auto key = ShortcutManager::getKey (action);

            if (key.getKeyCode() != 0)
            {
                drawBadge (g, bounds, visible, ShortcutManager::describeKey (key));
                drawn[(size_t) action] = true;
            }
        }

        paintChildren (g, root, *child, shown, visible, drawn);
    }
}

void KeyHints::drawBadge (juce::Graphics& g, juce::Rectangle<int> button, juce::Rectangle<int> visible,
                          const juce::String& keyText)
{
    const auto font = uiFont (9.0f, juce::Font::bold);
    const auto w = juce::jmax ((int) std::ceil (font.getStringWidthFloat (keyText)) + 8, 24);
    constexpr int h = 14;

    auto x = button.getRight() - w + 4;
    auto y = button.getY() - 5;

    // Example: a button with right edge 100 and top 2 gives a 24 wide badge x 80 and y -3; in a
    // visible area of 90 by 60 at the origin these become 66 and 0. When the badge is wider than
    // the area, jmax turns the negative room into 0 and x rests on the left edge.
    x = x < visible.getX() ? visible.getX() : juce::jmin (x, visible.getX() + juce::jmax (visible.getWidth() - w, 0));
    y = y < visible.getY() ? visible.getY() : juce::jmin (y, visible.getY() + juce::jmax (visible.getHeight() - h, 0));
    const auto width = juce::jmin (w, visible.getWidth());
    const auto height = juce::jmin (h, visible.getHeight());

    const juce::Rectangle<float> badge ((float) x + 0.5f, (float) y + 0.5f, juce::jmax (0.0f, (float) width - 1.0f),
                                        juce::jmax (0.0f, (float) height - 1.0f));
    g.setColour (Palette::window);
    g.fillRoundedRectangle (badge, 3.5f);
    g.setColour (Palette::accent.withAlpha (0.8f));
    g.drawRoundedRectangle (badge, 3.5f, 1.0f);
    g.setColour (Palette::textPrimary);
    g.setFont (font);
    g.drawText (keyText, juce::Rectangle<int> (x, y, width, height), juce::Justification::centred, false);
}

juce::String KeyHints::bindingSignature()
{
    if (! ShortcutManager::areKeyHintsShown())
        return "off";

    juce::String signature;

    // The separator after each text keeps its position: a key moved from the first action to the
    // second turns "A;;" into ";A;", which would otherwise both read "A".
    for (int a = 0; a < ShortcutManager::numActions; ++a)
        signature << ShortcutManager::getKeyText (a) << ";";

    return signature;
}
