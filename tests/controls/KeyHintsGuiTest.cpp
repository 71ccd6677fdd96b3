// The key-hint badges: the first visible, enabled button of each action in a
// root shows its key, pulled inside what the root's parents leave visible;
// the binding signature changes with every key and the switch, and the
// refresh notices it within ten timer ticks.

#include "controls/KeyHintRefresh.h"
#include "controls/KeyHints.h"
#include "controls/ShortcutManager.h"
#include "look/Palette.h"
#include <gtest/gtest.h>

using SM = ShortcutManager;

namespace
{
    struct Root : juce::Component
    {
        Root()
        {
            setSize (200, 100);

            for (auto* b : { &first, &second, &third })
            {
                addAndMakeVisible (*b);
                b->getProperties().set (KeyHints::shortcutAction, (int) SM::toggleTuner);
            }

            first.setBounds (20, 20, 60, 30);
            second.setBounds (120, 20, 60, 30);
            third.setBounds (20, 60, 60, 30);
        }

        // The badges alone, on a transparent image.
        juce::Image paintHints()
        {
            juce::Image image (juce::Image::ARGB, getWidth(), getHeight(), true);
            juce::Graphics g (image);
            KeyHints::paint (g, *this);
            return image;
        }

        juce::TextButton first, second, third;
    };

    // The centre of the badge of a button whose key is one character (24 x 14).
    juce::Point<int> badgeCentre (const juce::Component& b)   { return { b.getRight() - 24 + 4 + 12, b.getY() - 5 + 7 }; }

    bool hasBadgeAt (const juce::Image& image, juce::Point<int> p)
    {
        const auto c = image.getPixelAt (p.x, p.y);
        return c.getAlpha() > 0;
    }

    class KeyHintsGui : public testing::Test
    {
    protected:
        void SetUp() override      { SM::resetToDefaults (false); SM::setKeyHintsShown (true); }
        void TearDown() override   { SM::setKeyHintsShown (false); SM::resetToDefaults (true); }
    };
}

TEST_F (KeyHintsGui, ComponentsNameTheirActionByPropertyOrId)
{
    juce::Component c;
    EXPECT_EQ (KeyHints::actionForComponent (nullptr), SM::noAction);
    EXPECT_EQ (KeyHints::actionForComponent (&c), SM::noAction);

    c.setComponentID ("riffStop");
    c.getProperties().set (KeyHints::shortcutAction, 39);
    EXPECT_EQ (KeyHints::actionForComponent (&c), SM::stop);

    c.getProperties().set (KeyHints::shortcutAction, (int) SM::mute);
    EXPECT_EQ (KeyHints::actionForComponent (&c), SM::mute);

    c.getProperties().remove (KeyHints::shortcutAction);
    c.setComponentID ("metronomeTap");
    EXPECT_EQ (KeyHints::actionForComponent (&c), SM::tapTempo);
}

TEST_F (KeyHintsGui, TheFirstQualifyingButtonOfAnActionCarriesTheBadge)
{
    Root root;

    struct Case
    {
        const char* what;
        std::function<void (Root&)> change;
        bool first, second, third;
    };

    const Case cases[] = {
        { "one badge per action, first in child order", [] (Root&) {}, true, false, false },
        { "skipped", [] (Root& r) { r.first.getProperties().set (KeyHints::keyHintSkip, true); }, false, true, false },
        { "printed in its own text", [] (Root& r) { r.first.getProperties().set (KeyHints::keyHint, "T"); }, false, true, false },
        { "disabled", [] (Root& r) { r.first.setEnabled (false); }, false, true, false },
        { "hidden and a root of its own",
          [] (Root& r) { r.first.setVisible (false); r.second.getProperties().set (KeyHints::keyHintRoot, true); },
          false, false, true },
        { "an action without a key",
          [] (Root& r) { for (auto* b : { &r.first, &r.second, &r.third }) b->getProperties().set (KeyHints::shortcutAction, (int) SM::clearLoop); },
          false, false, false },
        { "key hints off", [] (Root&) { SM::setKeyHintsShown (false); }, false, false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Root r;
        c.change (r);
        const auto image = r.paintHints();
        EXPECT_EQ (hasBadgeAt (image, badgeCentre (r.first)), c.first);
        EXPECT_EQ (hasBadgeAt (image, badgeCentre (r.second)), c.second);
        EXPECT_EQ (hasBadgeAt (image, badgeCentre (r.third)), c.third);
        SM::setKeyHintsShown (true);
    }

    // The badge is the window colour with the key in the primary text colour.
    const auto image = root.paintHints();
    const auto centre = badgeCentre (root.first);
    EXPECT_EQ (image.getPixelAt (centre.x - 8, centre.y).getARGB(), Palette::window.getARGB());
}

TEST_F (KeyHintsGui, ABadgeAtTheEdgeIsPulledInsideAndShrunkToTheVisibleArea)
{
    // Only the left 20 px of the root are visible in its parent.
    juce::Component parent;
    Root root;
    parent.setSize (20, 100);
    parent.addAndMakeVisible (root);
    root.first.setBounds (0, 0, 18, 20);
    root.second.setVisible (false);
    root.third.setVisible (false);

    const auto image = root.paintHints();
    // Wanted at x = 18 - 24 + 4 = -2, y = -5: clamped to the corner, 20 wide.
    EXPECT_TRUE (hasBadgeAt (image, { 1, 1 }));
    EXPECT_TRUE (hasBadgeAt (image, { 18, 12 }));
    EXPECT_FALSE (hasBadgeAt (image, { 21, 7 }));
    EXPECT_FALSE (hasBadgeAt (image, { 10, 15 }));
}

TEST_F (KeyHintsGui, TheSignatureFollowsKeysAndTheSwitchWithinTenTicks)
{
    KeyHintRefresh refresh;
    int changes = 0;
    refresh.onChanged = [&] { ++changes; };

    auto ticks = [&] (int n) { for (int i = 0; i < n; ++i) refresh.tick(); };

    ticks (9);
    EXPECT_EQ (changes, 0);
    ticks (1);
    EXPECT_EQ (changes, 1);
    EXPECT_TRUE (refresh.getLastSignature().startsWith ("Space;Esc;R;L;[;];Ctrl+S;Ctrl+O;1;2;3;4;T;"));
    EXPECT_TRUE (refresh.getLastSignature().endsWith ("H;Unassigned;Unassigned;Unassigned;"));

    // Nothing changed: no repaint.
    ticks (10);
    EXPECT_EQ (changes, 1);

    // A rebound key shows within ten ticks.
    SM::setKeyHintsShown (true);
    ASSERT_TRUE (SM::setKey (SM::clearLoop, juce::KeyPress ('Y')));
    ticks (10);
    EXPECT_EQ (changes, 2);
    EXPECT_TRUE (refresh.getLastSignature().contains (";Y;"));

    // After the key-hints action the next tick compares at once.
    SM::setKeyHintsShown (false);
    refresh.checkSoon();
    EXPECT_TRUE (refresh.tick());
    EXPECT_EQ (refresh.getLastSignature(), "off");
    EXPECT_EQ (KeyHints::bindingSignature(), "off");
}

TEST_F (KeyHintsGui, ChangedKeysAreToldWithTheHintsOffToo)
{
    SM::setKeyHintsShown (false);
    KeyHintRefresh refresh;
    int repaints = 0, keyChanges = 0;
    refresh.onChanged = [&] { ++repaints; };
    refresh.onKeysChanged = [&] { ++keyChanges; };

    auto ticks = [&] (int n) { for (int i = 0; i < n; ++i) refresh.tick(); };
    ticks (10);
    EXPECT_EQ (keyChanges, 1);

    // The tooltips name the new key; no badge needs drawing.
    ASSERT_TRUE (SM::setKey (SM::togglePractice, juce::KeyPress ('Y')));
    ticks (10);
    EXPECT_EQ (keyChanges, 2);
    EXPECT_EQ (repaints, 1) << "only the first look at the switch";
    ticks (10);
    EXPECT_EQ (keyChanges, 2);
}
