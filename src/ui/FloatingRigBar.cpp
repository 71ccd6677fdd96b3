/*
 * Runs a small desktop window that copies the state of controls in the main component and sends
 * clicks back to it. show() refreshes, places and reveals the bar and starts a 10 Hz timer; each
 * pass while it is visible calls refresh(), which copies the state and lays the bar out again. The
 * main component is held by a safe pointer that is checked before use, and refresh() closes the
 * bar once it is gone. Closing only hides the window, so its position is kept for the next show().
 */
#include "ui/FloatingRigBar.h"
#include "ui/MainComponent.h"
#include "look/Palette.h"
#include "ui/StrumhallLookAndFeel.h"

namespace
{
    constexpr int barWidth = 420, barHeight = 54;
    constexpr int sceneSlot = 36;
}

FloatingRigBar::FloatingRigBar (MainComponent& owner)
    : mainComponent (&owner)
{
    setName ("Tonmarr floating bar");
    setOpaque (false);
    setAlwaysOnTop (true);
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);

    dragArea.setName ("Drag floating bar");
    dragArea.setMouseCursor (juce::MouseCursor::DraggingHandCursor);
    // Presses on the grip go to the grip component, so the bar listens to it and handles them in
    // the same mouseDown() and mouseDrag() as its own.
    dragArea.addMouseListener (this, false);
    dragArea.setInterceptsMouseClicks (true, false);
    addAndMakeVisible (dragArea);

    presetButton.setComponentID ("presetName");
    presetButton.setTooltip ("Choose a preset");
    presetButton.setColour (juce::TextButton::textColourOffId, Palette::textPrimary);
    presetButton.onClick = [this]
    {
        if (mainComponent != nullptr)
            mainComponent->showPresetBrowserMenu (presetButton);
    };
    addAndMakeVisible (presetButton);

    for (int i = 0; i < 4; ++i)
    {
        auto& b = sceneButtons[i];
        b.setComponentID ("sceneLetter");
        b.onClick = [this, i]
        {
            if (mainComponent != nullptr)
                mainComponent->switchScene (i);

            refresh();
        };
        addAndMakeVisible (b);
    }

    closeButton.setComponentID ("floatingBarClose");
    closeButton.setTooltip ("Close floating bar until Tonmarr is minimised again");
    closeButton.onClick = [this] { close(); };
    addAndMakeVisible (closeButton);

    for (auto* b : { &presetButton, &sceneButtons[0], &sceneButtons[1], &sceneButtons[2], &sceneButtons[3], &closeButton })
    {
        b->setWantsKeyboardFocus (false);
        b->setMouseClickGrabsKeyboardFocus (false);
    }

    // The order is top, left, bottom, right. 54 is the full height of the bar, so a drag cannot
    // push it past the top or bottom, while 80 of its 420 px are enough at the sides.
    constrainer.setMinimumOnscreenAmounts (54, 80, 54, 80);
    setSize (barWidth, barHeight);
}

FloatingRigBar::~FloatingRigBar()
{
    dragArea.removeMouseListener (this);
}

void FloatingRigBar::show()
{
    refresh();

    if (! placed)
    {
        const auto around = mainComponent != nullptr ? mainComponent->getScreenBounds() : getScreenBounds();
        const auto& displays = juce::Desktop::getInstance().getDisplays();

        if (const auto* display = displays.getDisplayForRect (around))
            setTopLeftPosition (display->userArea.getTopLeft() + juce::Point<int> (24, 24));

        placed = true;
    }

    // A temporary window: no taskbar entry, and kept above by X11 itself.
    if (! isOnDesktop())
        addToDesktop (juce::ComponentPeer::windowIsTemporary);

    auto bounds = getBounds();
    // The displays may have changed since the bar was last placed, so the old position is checked
    // again. The four false flags say that no edge is being stretched, which makes this a move and
    // keeps the size.
    constrainer.checkBounds (bounds, getBounds(), juce::Desktop::getInstance().getDisplays().getTotalBounds (true),
                             false, false, false, false);
    setBounds (bounds);

    setVisible (true);
    toFront (false);
    startTimerHz (10);
}

void FloatingRigBar::close()
{
    setVisible (false);
    stopTimer();
}

void FloatingRigBar::timerCallback()
{
    // Code that hides the bar with setVisible() rather than close() leaves the timer running, so
    // it stops itself here on its next pass.
    if (! isVisible())
    {
        stopTimer();
        return;
    }

    refresh();
}

void FloatingRigBar::refresh()
{
    if (mainComponent == nullptr)
    {
        close();
        return;
    }

    const auto name = mainComponent->getPresets().getSelectedPresetName();
    presetButton.setButtonText (name.isNotEmpty() ? name : "No preset");

    for (int i = 0; i < 4; ++i)
    {
        auto& source = mainComponent->getSceneButton (i);
        auto& b = sceneButtons[i];
        b.setVisible (source.isVisible());
        b.setEnabled (source.isEnabled());
        b.setButtonText (source.getButtonText());
        b.setTooltip (source.getTooltip());

        auto changed = false;

        for (auto* id : { &StyleProperty::sceneIndex, &StyleProperty::sceneActive, &StyleProperty::sceneBar })
        {
            const auto value = source.getProperties()[*id];

            // Setting a property does not repaint the button, so a change is noted for the repaint
            // below. Comparing first avoids repainting four buttons ten times a second.
            if (b.getProperties()[*id] != value)
            {
                b.getProperties().set (*id, value);
                changed = true;
            }
        }

        if (changed)
            b.repaint();
    }

    // A scene button that appeared or vanished changes the room left for the preset name.
    resized();
}

//==============================================================================
void FloatingRigBar::resized()
{
    const auto w = getWidth(), h = getHeight();
    const auto ch = juce::jmax (0, h - 16);

    const auto dragWidth = juce::jmax (0, juce::jmin (w - 18, 18));
    dragArea.setBounds (9, 8, dragWidth, ch);

    // At 420 px, x0 is 9 + 18 + 5 = 32, the close button sits at 32 + 379 - 22 = 389, and f is 389
    // - 32 - 6 = 351 px for the name and the scenes. Four scenes take 144 px from x = 239, which
    // leaves the name 351 - 144 - 8 = 199 px.
    const auto x0 = 9 + dragWidth + 5;
    const auto remaining = juce::jmax (0, w - 9 - x0);

    const auto closeX = remaining >= 22 ? x0 + remaining - 22 : x0 + (remaining - 22) / 2;
    closeButton.setBounds (closeX, 8 + (ch - 26) / 2, 22, 26);

    const auto f = juce::jmax (0, closeX - x0 - 6);
    int numShown = 0;

    for (auto& b : sceneButtons)
        if (b.isVisible())
            ++numShown;

    const auto slots = juce::jmin (numShown * sceneSlot, f);
    auto slotX = x0 + f - slots;

    for (auto& b : sceneButtons)
    {
        if (! b.isVisible())
        {
            b.setBounds ({});
            continue;
        }

        b.setBounds (slotX + 2, 13, juce::jmax (0, sceneSlot - 4), juce::jmax (0, h - 26));
        slotX += sceneSlot;
    }

    presetButton.setBounds (x0, 8, juce::jmax (0, f - slots - 8), ch);
}

void FloatingRigBar::paint (juce::Graphics& g)
{
    const auto area = getLocalBounds().toFloat().reduced (2.0f);
    constexpr float corner = 7.0f;

    g.setColour (Palette::darkest);
    g.fillRoundedRectangle (area, corner);

    // The glow, widest and faintest first.
    const std::pair<float, float> glow[] { { 0.04f, 6.0f }, { 0.08f, 4.0f }, { 0.12f, 2.0f } };

    for (auto [alpha, width] : glow)
    {
        g.setColour (Palette::accent.withAlpha (alpha));
        g.drawRoundedRectangle (area, corner, width);
    }

    g.setColour (Palette::accent.withAlpha (0.65f));
    g.drawRoundedRectangle (area, corner, 1.0f);

    // The grip: two columns of three dots.
    const auto centre = dragArea.getBounds().getCentre();
    g.setColour (Palette::textSecondary);

    for (int column : { -3, 3 })
        for (int row : { -5, 0, 5 })
            g.fillRect (centre.x + column - 1, centre.y + row - 1, 2, 2);
}

void FloatingRigBar::mouseDown (const juce::MouseEvent& e)
{
    // The event may come from the grip, so it is converted to the bar's coordinates before the
    // dragger uses it.
    dragger.startDraggingComponent (this, e.getEventRelativeTo (this));
}

void FloatingRigBar::mouseDrag (const juce::MouseEvent& e)
{
    dragger.dragComponent (this, e.getEventRelativeTo (this), &constrainer);
}
