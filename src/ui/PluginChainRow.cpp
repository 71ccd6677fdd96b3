/*
 * Shows one slot of the chain as a row and passes clicks on to the owning view, along with the
 * slot index fixed at construction. The row keeps no plug-in state of its own: names, status and
 * bypass are read from the chain, and the scene letters from the owner's hooks, whenever an update
 * method runs. Visibility set by the scene letter update decides the widths that the layout hands
 * out, so a change there needs a new layout. The layout also sets the icon area, which painting
 * and the bypass look then use.
 */
#include "ui/PluginChainRow.h"
#include "audio/PluginCategory.h"
#include "audio/PluginChain.h"
#include "look/Palette.h"
#include "ui/PluginChainComponent.h"
#include "ui/StrumhallLookAndFeel.h"

namespace
{
    // Compared with the chain's status text to recognise a loading slot, so it must match that
    // text exactly.
    const juce::String loadingStatus ("Loading...");
    // Indexed by scene number, so SceneEngine::numScenes must not exceed the four entries here.
    const juce::String sceneLetterNames[] = { "A", "B", "C", "D" };
}

PluginChainRow::DragHandle::DragHandle (PluginChainRow& owningRow, int slotIndex) : row (owningRow), slot (slotIndex)
{
    setMouseCursor (juce::MouseCursor::DraggingHandCursor);
}

void PluginChainRow::DragHandle::mouseDrag (const juce::MouseEvent& e)
{
    // A drag starts only beyond 3 pixels, so a slightly shaky click stays a click.
    if (! e.mods.isLeftButtonDown() || e.getDistanceFromDragStart() <= 3)
        return;

    auto* container = juce::DragAndDropContainer::findParentDragContainerFor (this);

    // mouseDrag keeps arriving while the mouse moves; only the first call past the threshold may
    // start a drag.
    if (container == nullptr || container->isDragAndDropActive())
        return;

    const auto n = row.getNumVisibleSceneButtons();
    // Leaves the buttons out of the drag image. The width cut off is that of the button cluster in
    // resized() plus 86: with two letters 35 * 2 + 157 = 227, so a 600 pixel row gives a 373 pixel
    // image.
    const auto rightPart = juce::jmin (row.getWidth(), n > 0 ? 35 * n + 157 : 152);
    const auto area = row.getLocalBounds().withTrimmedRight (rightPart);
    const auto image = row.createComponentSnapshot (area, true, 1.0f);
    // The grabbed point of the row stays under the mouse.
    const auto offset = -e.getEventRelativeTo (&row).getMouseDownPosition();

    // The slot index travels as the drag's description, and the row, not the handle, is its source
    // component.
    container->startDragging (slot, &row, juce::ScaledImage (image, 1.0), false, &offset, &e.source);
}

void PluginChainRow::DragHandle::paint (juce::Graphics& g)
{
    const auto w = getWidth(), h = getHeight();
    const auto d = juce::jmin (w, 18);
    // From 18 pixels of width the dots centre on x = 9, however wide the handle is, and from 28
    // pixels of height on the middle of the row.
    const auto cx = 2.0f + (float) juce::jmax (d - 4, 0) / 2.0f;
    const auto cy = 14.0f + (float) juce::jmax (h - 28, 0) / 2.0f;

    g.setColour (Palette::textSecondary);

    for (auto dx : { -2.5f, 2.5f })
        for (auto dy : { -5.0f, 0.0f, 5.0f })
            g.fillEllipse (cx + dx - 1.5f, cy + dy - 1.5f, 3.0f, 3.0f);
}

PluginChainRow::PluginChainRow (PluginChainComponent& ownerView, int slotIndex)
    : owner (ownerView), slot (slotIndex), dragHandle (*this, slotIndex)
{
    auto& chain = owner.getChain();

    addAndMakeVisible (dragHandle);
    // A component does not get its children's mouse events by itself. Listening to the handle and
    // the buttons lets a right click on them reach mouseDown() too.
    dragHandle.addMouseListener (this, false);

    nameLabel.setText (chain.getSlotTitle (slot), juce::dontSendNotification);
    nameLabel.setFont (semiBoldFont (14.0f));
    nameLabel.setColour (juce::Label::textColourId, Palette::textPrimary);
    nameLabel.setBorderSize ({});
    nameLabel.setMinimumHorizontalScale (1.0f);
    // The labels lie over the drag handle, so clicks must fall through them for the row to be
    // draggable by its name.
    nameLabel.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (nameLabel);

    subtitleLabel.setFont (uiFont (12.0f));
    subtitleLabel.setColour (juce::Label::textColourId, Palette::textSecondary);
    subtitleLabel.setBorderSize ({});
    subtitleLabel.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (subtitleLabel);
    updateSubtitle();

    for (int i = 0; i < SceneEngine::numScenes; ++i)
    {
        auto& b = sceneButtons[i];
        b.setButtonText (sceneLetterNames[i]);
        b.setComponentID ("sceneLetter");
        b.onClick = [this, i]
        {
            if (owner.onSceneLetterClicked != nullptr)
                owner.onSceneLetterClicked (slot, i);
        };
        b.addMouseListener (this, false);
        addAndMakeVisible (b);
    }

    updateSceneLetters();

    const auto bypassed = chain.isSlotBypassed (slot);
    powerButton.setComponentID ("pluginPower");
    // The click only asks the owner to toggle the bypass; the lit state is set from the chain, so
    // it cannot drift from it.
    powerButton.setClickingTogglesState (false);
    powerButton.setToggleState (! bypassed, juce::dontSendNotification);
    powerButton.setTooltip (bypassed ? "Bypassed" : "On");
    powerButton.setColour (juce::TextButton::buttonColourId, Palette::panel);
    powerButton.onClick = [this] { owner.toggleSlotBypass (slot); };
    addAndMakeVisible (powerButton);
    powerButton.addMouseListener (this, false);

    editButton.setComponentID ("pluginEdit");
    editButton.setTooltip ("Open plugin editor");
    editButton.setColour (juce::TextButton::buttonColourId, Palette::panel);
    editButton.onClick = [this] { owner.openEditor (slot); };
    addAndMakeVisible (editButton);
    editButton.addMouseListener (this, false);

    updateBypassLook();
}

PluginChainRow::~PluginChainRow()
{
    for (juce::Component* c : { (juce::Component*) &dragHandle, (juce::Component*) &powerButton,
                                (juce::Component*) &editButton })
        c->removeMouseListener (this);

    for (auto& b : sceneButtons)
        b.removeMouseListener (this);
}

void PluginChainRow::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
        owner.showSlotMenu (slot);
}

int PluginChainRow::getNumVisibleSceneButtons() const
{
    int n = 0;

    for (auto& b : sceneButtons)
        if (b.isVisible())
            ++n;

    return n;
}

void PluginChainRow::paint (juce::Graphics& g)
{
    const auto b = getLocalBounds().toFloat();
    g.setColour (Palette::panel);
    g.fillRoundedRectangle (b, 8.0f);
    g.setColour (Palette::outline);
    g.drawRoundedRectangle (b.getX() + 0.5f, b.getY() + 0.5f, juce::jmax (b.getWidth() - 1.0f, 0.0f),
                            juce::jmax (b.getHeight() - 1.0f, 0.0f), 8.0f, 1.0f);

    // The area stays empty for a slot without a known category, and its height can be negative in
    // a very low row.
    if (iconArea.getWidth() > 0.0f && iconArea.getHeight() > 0.0f)
        drawPluginCategoryIcon (g, owner.getChain().getSlotIcon (slot), iconArea,
                                Palette::textPrimary.withMultipliedAlpha (nameLabel.getAlpha()));
}

void PluginChainRow::resized()
{
    const auto x = 0, y = 0, w = getWidth(), h = getHeight();
    const auto ix = x + 10, iy = y + 10, iw = juce::jmax (w - 20, 0), ih = juce::jmax (h - 20, 0);

    // The right cluster: scene letters, power, editor.
    const auto n = getNumVisibleSceneButtons();
    // Two letters need 35 * 2 + 71 = 141: letters 32 + 3 + 32, gap 8, power 30, gap 6, editor 30.
    // Without letters it is 30 + 6 + 30 = 66.
    const auto g = juce::jmin (n > 0 ? 35 * n + 71 : 66, iw);
    const auto by = iy + (ih - 30) / 2;
    const auto clusterX = ix + iw - g;

    const auto e = juce::jmin (g, 30);
    editButton.setBounds (ix + iw - e, by, e, 30);

    // Space is taken from the right end, each part limited to what is left, so a narrow row
    // shrinks buttons to zero width, never below.
    auto rest = g - e;
    rest -= juce::jmin (rest, 6);
    const auto p = juce::jmin (rest, 30);
    powerButton.setBounds (clusterX + rest - p, by, p, 30);
    rest -= p;

    if (n > 0)
        rest -= juce::jmin (rest, 8);

    auto lx = clusterX;
    bool first = true;

    for (auto& b : sceneButtons)
    {
        if (! b.isVisible())
        {
            // Hidden letters take neither a column nor a gap, so the visible ones close up.
            b.setBounds ({});
            continue;
        }

        if (! first)
        {
            const auto gap = juce::jmin (rest, 3);
            lx += gap;
            rest -= gap;
        }

        first = false;
        const auto column = juce::jmin (rest, 32);
        const auto bw = juce::jmin (column, 32);
        b.setBounds (lx + (column - bw) / 2, by + 4, bw, 22);
        lx += column;
        rest -= column;
    }

    // The left part: handle, icon, name and status.
    auto o = iw - g - juce::jmin (iw - g, 8);
    // The handle spans the whole left part, under the icon and the labels, though its dots need
    // only the first 26 pixels.
    dragHandle.setBounds (ix, iy, o, ih);

    iconArea = {};
    const auto handleWidth = juce::jmin (o, 26);
    auto tx = ix + handleWidth;
    o -= handleWidth;

    if (isKnownPluginCategory (owner.getChain().getSlotIcon (slot)))
    {
        const auto c = juce::jmin (o, 52);
        // The icon may reach into the 10 pixel padding: in a 48 pixel row it is 36 high and starts
        // at y = 6.
        const auto hi = juce::jmin (h - 12, 40);
        iconArea = juce::Rectangle<float> ((float) tx + (float) (c - 52) / 2.0f, (float) iy + (float) (ih - hi) / 2.0f,
                                           52.0f, (float) hi);
        const auto gap = juce::jmin (o - c, 10);
        tx += c + gap;
        o -= c + gap;
    }

    const auto textWidth = (int) std::ceil (nameLabel.getFont().getStringWidthFloat (nameLabel.getText()));
    // Two spare pixels keep rounding from cutting the name short; the status text gets what
    // remains.
    const auto nameWidth = juce::jmin (textWidth + 2, o);
    const auto ty = iy + (ih - 18) / 2;
    nameLabel.setBounds (tx, ty, nameWidth, 18);
    o -= nameWidth;
    const auto gap = juce::jmin (o, 6);
    subtitleLabel.setBounds (tx + nameWidth + gap, ty, o - gap, 18);
}

void PluginChainRow::updateSubtitle()
{
    auto& chain = owner.getChain();

    // Tested first, so a loading slot shows no status text even if the chain also counts it as
    // unavailable.
    if (chain.getSlotStatus (slot) == loadingStatus)
    {
        subtitleLabel.setText ({}, juce::dontSendNotification);
    }
    else if (chain.isSlotUnavailable (slot))
    {
        subtitleLabel.setVisible (true);
        subtitleLabel.setColour (juce::Label::textColourId, Palette::yellow);
        subtitleLabel.setText ("- " + chain.getSlotStatus (slot), juce::dontSendNotification);
    }
    else
    {
        subtitleLabel.setText ({}, juce::dontSendNotification);
        subtitleLabel.setVisible (false);
    }
}

bool PluginChainRow::updateSceneLetters()
{
    auto& view = owner;
    const auto active = view.getActiveScene != nullptr ? view.getActiveScene() : 0;
    // Letters need a chain of at least two slots and a slot whose settings vary between scenes; an
    // empty hook counts as no variation.
    const auto show = view.getShowSceneLetters() && view.getChain().getNumSlots() > 1
                   && view.hasSceneVariations != nullptr && view.hasSceneVariations (slot);
    bool changed = false;

    for (int i = 0; i < SceneEngine::numScenes; ++i)
    {
        auto& b = sceneButtons[i];
        // Without the sceneDiffersForSlot hook, every defined scene gets its letter.
        const auto visible = show && view.isSceneDefined != nullptr && view.isSceneDefined (i)
                          && (view.sceneDiffersForSlot == nullptr || view.sceneDiffersForSlot (slot, i));

        // Only visibility counts as a change, because the layout depends on it and not on the
        // button text.
        if (b.isVisible() != visible)
        {
            b.setVisible (visible);
            changed = true;
        }

        auto& props = b.getProperties();
        props.set (StyleProperty::sceneIndex, i);
        props.set (StyleProperty::sceneActive, i == active);
        props.set (StyleProperty::sceneBar, false);
        props.set (StyleProperty::glow, false);

        if (view.getSceneName != nullptr)
        {
            auto letter = view.getSceneName (i).trim();

            // A blank scene name falls back to the scene's letter, so the button is never empty.
            if (letter.isEmpty())
                letter = sceneLetterNames[i];

            b.setButtonText (letter);
            b.setTooltip (letter + " has its own settings for this plugin, different from the first scene "
                                   "(click to switch to it)");
        }

        b.repaint();
    }

    updateBypassLook();
    return changed;
}

void PluginChainRow::updateBypassLook()
{
    auto& chain = owner.getChain();
    const auto bypassed = chain.isSlotBypassed (slot);
    const auto loading = chain.getSlotStatus (slot) == loadingStatus;
    const auto unavailable = chain.isSlotUnavailable (slot);
    // Unavailable and not on its way in: such a slot is dimmed and loses its buttons.
    const auto idlePlaceholder = unavailable && ! loading;

    powerButton.setToggleState (! bypassed, juce::dontSendNotification);
    powerButton.setTooltip (bypassed ? "Bypassed" : "On");
    powerButton.repaint();

    nameLabel.setAlpha (bypassed || idlePlaceholder ? 0.4f : 1.0f);
    // The status of an unavailable slot stays at full strength, even when bypassed, so that the
    // reason remains readable.
    subtitleLabel.setAlpha (bypassed && ! idlePlaceholder ? 0.4f : 1.0f);

    // The icon is painted with the name's alpha, so it has to be redrawn here; the extra pixel
    // covers its soft edges.
    if (! iconArea.isEmpty())
        repaint (iconArea.expanded (1.0f).getSmallestIntegerContainer());

    const auto usable = ! loading && ! idlePlaceholder;

    for (auto* b : { &powerButton, &editButton })
    {
        b->setEnabled (usable);
        // A loading slot keeps its buttons visible but disabled. Hiding them does not free their
        // space, since resized() reserves it either way.
        b->setVisible (! idlePlaceholder);
    }
}
