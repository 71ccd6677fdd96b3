/*
 * Sizes alert windows by hand from measured text, an optional panel and a row of buttons.
 * layoutAlertWindow runs the whole sequence: measure the text, fit the panel, resize the window,
 * then place the buttons, which need the final width. The panel is reached only through the two
 * hooks held in panelHooks(), so without them the layout falls back to text and buttons.
 * showOkAlert builds a box, lays it out with these functions and then opens it modally.
 */
#include "app/AlertLayout.h"
#include "platform/WindowManager.h"

namespace
{
    // The hooks live in a function-local static, built on first use, so they can be set at any
    // point in startup. Until then both functions are empty and findPanel returns null.
    AlertTextPanelHooks& panelHooks()
    {
        static AlertTextPanelHooks hooks;
        return hooks;
    }

    juce::Component* findPanel (const juce::AlertWindow& alert)
    {
        return panelHooks().find ? panelHooks().find (alert) : nullptr;
    }

    // Without a fitToWidth hook the panel keeps the size it has, and the callers read its height
    // afterwards either way.
    void fitPanel (juce::Component& panel, int width, int maximumHeight)
    {
        if (panelHooks().fitToWidth)
            panelHooks().fitToWidth (panel, width, maximumHeight);
    }

    // The user area of the display holding these bounds, else of the main display.
    std::optional<juce::Rectangle<int>> userAreaFor (juce::Rectangle<int> bounds)
    {
        const auto& displays = juce::Desktop::getInstance().getDisplays();

        if (const auto* display = displays.getDisplayForRect (bounds))
            return display->userArea;

        if (const auto* display = displays.getPrimaryDisplay())
            return display->userArea;

        return std::nullopt;
    }

    // With no display known, the alert's own height stands in, so there is still a number to limit
    // the panel by.
    int availableHeight (const juce::AlertWindow& alert)
    {
        if (const auto area = userAreaFor (alert.getScreenBounds()))
            return area->getHeight();

        return alert.getHeight();
    }
}

void setAlertTextPanelHooks (AlertTextPanelHooks hooks)
{
    panelHooks() = std::move (hooks);
}

// The cast skips children that are not text buttons, such as a text panel. The pointers stay owned
// by the alert and are valid only as long as its buttons are.
juce::Array<juce::Button*> getAlertButtons (const juce::AlertWindow& alert)
{
    // The alert's children list its buttons in the order they were added.
    juce::Array<juce::Button*> buttons;

    for (auto* child : alert.getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child))
            buttons.add (button);

    return buttons;
}

juce::TextLayout createAlertTextLayout (const juce::AlertWindow& alert, int width)
{
    auto& lf = alert.getLookAndFeel();
    const auto colour = alert.findColour (juce::AlertWindow::textColourId);
    const auto title = alert.getName();
    const auto description = alert.getDescription();
    // The message is read back out of the description, which has to begin with the title and ". ":
    // title "Save" with description "Save. Disk full" gives the message "Disk full". If the prefix
    // doesn't match, the block holds the title alone.
    const auto prefix = title + ". ";

    juce::AttributedString text;
    text.setJustification (juce::Justification::centredTop);
    text.append (title, lf.getAlertWindowTitleFont(), colour);

    if (description.startsWith (prefix))
    {
        const auto message = description.substring (prefix.length());
        if (message.isNotEmpty())
            text.append ("\n\n" + message, lf.getAlertWindowMessageFont(), colour);
    }

    juce::TextLayout layout;
    // The 40 leaves 20 px on each side, the same inset layoutAlertWindow gives the panel.
    layout.createLayout (text, (float) (width - 40));
    return layout;
}

void layoutAlertWindow (juce::AlertWindow& alert)
{
    const auto w = alert.getWidth();
    const auto th = (int) std::ceil (createAlertTextLayout (alert, w).getHeight());
    const auto buttons = getAlertButtons (alert);
    // The first button's height stands for the whole row.
    const auto bh = buttons.isEmpty() ? 0 : buttons.getFirst()->getHeight();

    // Without a panel the row starts 32 px below the text height, and 16 px remain under the
    // buttons (48 - 32).
    int content = th + 48;
    int rowY = th + 32;

    if (auto* panel = findPanel (alert))
    {
        // The 108 is the 60 px of gaps added to content below plus 48 px kept free on the display.
        // With 1000 px available, th 100 and bh 30, the panel may take 762, which makes the window
        // 100 + 762 + 60 + 30 = 952 high.
        fitPanel (*panel, w - 40, availableHeight (alert) - th - bh - 108);
        panel->setTopLeftPosition (20, th + 26);
        // Read only after fitting, since the hook may have changed the height.
        const auto ph = panel->getHeight();
        content = th + ph + 60;
        rowY = th + ph + 44;
    }

    // Must come before the buttons are placed: the window may be narrowed to its display, and the
    // row is centred on the resulting width.
    resizeAlertCentred (alert, w, content + bh);
    layoutAlertButtons (alert, rowY);
}

int placeAlertTextPanel (juce::AlertWindow& alert, int top, int reserved, int margin)
{
    auto* panel = findPanel (alert);
    if (panel == nullptr)
        return top;

    // Of the 60 px, 12 are the gap above the panel; reserved is the height held back for the
    // caller's other content.
    fitPanel (*panel, alert.getWidth() - 2 * margin, availableHeight (alert) - reserved - 60);
    panel->setTopLeftPosition (margin, top + 12);
    return top + 12 + panel->getHeight();
}

void resizeAlertCentred (juce::AlertWindow& alert, int width, int height)
{
    // Half the size difference moves the corner so the centre stays put: x 100 and width 400
    // become x 50 at width 500.
    juce::Rectangle<int> bounds (alert.getX() + (alert.getWidth() - width) / 2,
                                 alert.getY() + (alert.getHeight() - height) / 2,
                                 width, height);

    // A child's bounds are relative to its parent, so the screen area applies only to a window on
    // the desktop. With no display known, the bounds serve as their own area and nothing moves.
    if (alert.getParentComponent() == nullptr)
    {
        const auto area = userAreaFor (bounds).value_or (bounds);

        // An oversized window is cut to the area first, because jlimit needs a lower bound no
        // greater than its upper one.
        if (bounds.getHeight() > area.getHeight())
            bounds = bounds.withY (area.getY()).withHeight (area.getHeight());
        else
            bounds.setY (juce::jlimit (area.getY(), area.getBottom() - bounds.getHeight(), bounds.getY()));

        if (bounds.getWidth() > area.getWidth())
            bounds = bounds.withX (area.getX()).withWidth (area.getWidth());
        else
            bounds.setX (juce::jlimit (area.getX(), area.getRight() - bounds.getWidth(), bounds.getX()));
    }

    alert.setBounds (bounds);
}

void layoutAlertButtons (juce::AlertWindow& alert, int y)
{
    const auto buttons = getAlertButtons (alert);

    // Gaps of 12 px lie between buttons only. Two 80 px buttons total 172, so in a 400 px window
    // they start at 114 and 206.
    int total = 12 * juce::jmax (0, buttons.size() - 1);
    for (auto* button : buttons)
        total += button->getWidth();

    int x = (alert.getWidth() - total) / 2;
    for (auto* button : buttons)
    {
        button->setTopLeftPosition (x, y);
        x += button->getWidth() + 12;
    }
}

void keepAlertAbovePinnedWindows (juce::AlertWindow& alert)
{
    if (WindowManager::isAnyWindowAlwaysOnTop())
        alert.setAlwaysOnTop (true);
}

void showOkAlert (juce::MessageBoxIconType, const juce::String& title, const juce::String& message,
                  juce::Component* associatedComponent, std::function<void (int)> callback)
{
    // The program's message boxes are drawn without icons.
    auto* alert = new juce::AlertWindow (title, message, juce::MessageBoxIconType::NoIcon, associatedComponent);
    // Added before the layout, which counts the button's height and places it.
    alert->addButton ("OK", 0, juce::KeyPress (juce::KeyPress::returnKey), juce::KeyPress (juce::KeyPress::escapeKey));
    layoutAlertWindow (*alert);
    keepAlertAbovePinnedWindows (*alert);

    alert->enterModalState (true, juce::ModalCallbackFunction::create ([callback] (int result)
                                                                       {
                                                                           if (callback)
                                                                               callback (result);
                                                                       }),
                            true);
}
