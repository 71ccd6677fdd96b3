// The message box layout on real alert windows.

#include "app/AlertLayout.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace testsupport;

namespace
{
    // The tests count their expected positions from this height, because it depends on the fonts
    // in use. It is rounded up, so 33.2 gives 34, and the alert must already have its final width,
    // as the text wraps to it.
    int textHeight (const juce::AlertWindow& alert)
    {
        return (int) std::ceil (createAlertTextLayout (alert, alert.getWidth()).getHeight());
    }

    juce::Rectangle<int> userArea()
    {
        return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    }

    // Installs the panel hooks for one test and records what the layout asks for. The first hook
    // offers the panel only to the alert that is its parent; the second gives it the wanted
    // height, cut to the maximum. The lambdas hold this, so the destructor has to clear them.
    struct PanelHooks
    {
        juce::Component panel;
        int fittedWidth = 0, fittedMaximum = 0;

        explicit PanelHooks (int wantedHeight)
        {
            setAlertTextPanelHooks ({ [this] (const juce::AlertWindow& a) { return panel.getParentComponent() == &a ? &panel : nullptr; },
                                      [this, wantedHeight] (juce::Component& p, int width, int maximum)
                                      {
                                          fittedWidth = width;
                                          fittedMaximum = maximum;
                                          p.setSize (width, juce::jmin (wantedHeight, maximum));
                                      } });
        }

        ~PanelHooks() { setAlertTextPanelHooks ({}); }
    };
}

TEST (AlertLayoutGui, ButtonsAreCentredInOneRowUnderTheText)
{
    juce::AlertWindow alert ("Save changes?", "The preset has changed.", juce::MessageBoxIconType::NoIcon);
    alert.addButton ("Save", 1);
    alert.addButton ("Discard", 2);
    auto buttons = getAlertButtons (alert);
    ASSERT_EQ (buttons.size(), 2);
    EXPECT_EQ (buttons[0]->getButtonText(), "Save");
    buttons[0]->setSize (80, 28);
    buttons[1]->setSize (100, 28);

    alert.setBounds (300, 200, 400, 300);
    layoutAlertWindow (alert);

    const auto th = textHeight (alert);
    EXPECT_GT (th, 0);
    EXPECT_EQ (alert.getWidth(), 400);
    EXPECT_EQ (alert.getHeight(), th + 48 + 28);
    EXPECT_EQ (alert.getY(), 200 + (300 - alert.getHeight()) / 2);
    // The row takes 80 + 12 + 100 = 192 pixels, so it starts at (400 - 192) / 2 = 104, and the
    // second button at 104 + 80 + 12 = 196. It ends at th + 60, which leaves 16 pixels below it.
    EXPECT_EQ (buttons[0]->getPosition(), juce::Point<int> (104, th + 32));
    EXPECT_EQ (buttons[1]->getPosition(), juce::Point<int> (196, th + 32));
}

TEST (AlertLayoutGui, TitleAloneAndNoButtons)
{
    juce::AlertWindow titled ("Restored into Default", {}, juce::MessageBoxIconType::NoIcon);
    juce::AlertWindow withMessage ("Restored into Default", "Your settings were reloaded from the backup.",
                                   juce::MessageBoxIconType::NoIcon);
    titled.setBounds (100, 100, 360, 200);
    withMessage.setBounds (100, 100, 360, 200);

    EXPECT_EQ (createAlertTextLayout (titled, 360).getNumLines(), 1);
    EXPECT_GT (textHeight (withMessage), textHeight (titled));

    layoutAlertWindow (titled);
    // Without buttons the row height of 28 in the test above drops out, and the fixed 48 stays.
    EXPECT_EQ (titled.getHeight(), textHeight (titled) + 48);
}

TEST (AlertLayoutGui, ATallAlertIsKeptOnItsDisplay)
{
    const auto area = userArea();
    juce::AlertWindow alert ("Report", juce::String::repeatedString ("A line of text\n", 130),
                             juce::MessageBoxIconType::NoIcon);
    alert.addButton ("OK", 0);
    alert.setBounds (area.getX() + 100, area.getY() + 100, 400, 200);
    layoutAlertWindow (alert);

    // The 130 lines need more room than the display has, so the height is cut to the usable area
    // and the top moves up to its edge.
    EXPECT_EQ (alert.getHeight(), area.getHeight());
    EXPECT_EQ (alert.getY(), area.getY());

    // Near the right edge: moved back inside.
    alert.setBounds (area.getRight() - 100, area.getY(), 400, 200);
    resizeAlertCentred (alert, 400, 200);
    EXPECT_EQ (alert.getRight(), area.getRight());

    // Inside another component it is only resized around its centre.
    juce::Component parent;
    parent.setSize (200, 200);
    parent.addAndMakeVisible (alert);
    alert.setBounds (-50, -40, 300, 100);
    resizeAlertCentred (alert, 101, 5000);
    // Half the change in size goes to each side: (300 - 101) / 2 is 99 in whole numbers, and (100
    // - 5000) / 2 is -2450. Neither the display nor the parent's 200 by 200 limits the result.
    EXPECT_EQ (alert.getBounds(), juce::Rectangle<int> (-50 + 99, -40 - 2450, 101, 5000));
}

TEST (AlertLayoutGui, TheScrollingPanelSitsBetweenTextAndButtons)
{
    // Declared before the alert, so the panel outlives the window that holds it. The wanted 5000
    // is meant to exceed the maximum, so that the panel is cut to it.
    PanelHooks hooks (5000);
    juce::AlertWindow alert ("Plug-in report", "Details:", juce::MessageBoxIconType::NoIcon);
    alert.addButton ("OK", 0);
    alert.addAndMakeVisible (hooks.panel);
    const auto bh = getAlertButtons (alert)[0]->getHeight();
    alert.setBounds (userArea().getX() + 50, userArea().getY() + 50, 500, 300);

    layoutAlertWindow (alert);
    const auto th = textHeight (alert);
    const auto available = userArea().getHeight();

    EXPECT_EQ (hooks.fittedWidth, 460);
    // With the panel at this maximum, the height expected below is available - 108 + 60, which is
    // 48 short of the usable area.
    EXPECT_EQ (hooks.fittedMaximum, available - th - bh - 108);
    EXPECT_EQ (hooks.panel.getBounds(), juce::Rectangle<int> (20, th + 26, 460, available - th - bh - 108));
    EXPECT_EQ (alert.getHeight(), juce::jmin (available, th + hooks.panel.getHeight() + 60 + bh));
    EXPECT_EQ (getAlertButtons (alert)[0]->getY(), th + hooks.panel.getHeight() + 44);

    // Called directly, it puts the panel 12 below the given 80, so at 92, with 16 on either side,
    // and returns the panel's bottom edge. Without hooks, the 80 comes back unchanged.
    const auto below = placeAlertTextPanel (alert, 80, 200, 16);
    EXPECT_EQ (below, 80 + 12 + hooks.panel.getHeight());
    EXPECT_EQ (hooks.panel.getPosition(), juce::Point<int> (16, 92));
    EXPECT_EQ (hooks.fittedWidth, 500 - 32);
    EXPECT_EQ (hooks.fittedMaximum, available - 260);

    setAlertTextPanelHooks ({});
    EXPECT_EQ (placeAlertTextPanel (alert, 80, 200, 16), 80);
}

TEST (AlertLayoutGui, OkAlertAnswersOkReturnAndEscape)
{
    for (int way = 0; way < 3; ++way)
    {
        // Starts at -1 because 0 is the expected answer, so the check below shows that opening the
        // box does not call back yet.
        int answer = -1;
        showOkAlert (juce::MessageBoxIconType::WarningIcon, "Backup failed", "Could not write the backup zip.",
                     nullptr, [&] (int result) { answer = result; });

        auto* alert = dynamic_cast<juce::AlertWindow*> (juce::ModalComponentManager::getInstance()->getModalComponent (0));
        ASSERT_NE (alert, nullptr);
        EXPECT_EQ (answer, -1);
        EXPECT_EQ (alert->getDescription(), "Backup failed. Could not write the backup zip.");
        ASSERT_EQ (getAlertButtons (*alert).size(), 1);
        EXPECT_EQ (getAlertButtons (*alert)[0]->getButtonText(), "OK");

        // triggerClick only posts the click, so the answer is awaited by running the message loop.
        // The keys go through the Component base class, whose virtual call still reaches the
        // alert.
        if (way == 0)
            getAlertButtons (*alert)[0]->triggerClick();
        else
            static_cast<juce::Component*> (alert)->keyPressed (juce::KeyPress (way == 1 ? juce::KeyPress::returnKey : juce::KeyPress::escapeKey));

        EXPECT_TRUE (pumpUntil ([&] { return answer == 0; }, 5000)) << way;
        // The box has to be gone before the next round, which takes the front modal component as
        // its own.
        EXPECT_TRUE (pumpUntil ([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0; }, 5000));
    }
}
