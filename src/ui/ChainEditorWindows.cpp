/*
 * Keeps the editor windows in one vector and matches them to slots by plug-in address, so a match
 * survives slots being moved. openEditor reuses a window that exists; otherwise it builds one,
 * wires its close and mouse hooks to the view and stores it. Closing destroys a window, while
 * detachEditorsOfCrashedSlots takes it out of the vector undestroyed, so that must come before the
 * vector is cleared.
 */
#include "ui/ChainEditorWindows.h"
#include "app/AlertLayout.h"
#include "app/Diagnostics.h"
#include "audio/PluginChain.h"
#include "platform/WindowManager.h"
#include "ui/DialogHelpers.h"
#include "ui/PluginActivityNote.h"
#include "ui/PluginChainComponent.h"
#include "ui/PluginParameterEditor.h"

ChainEditorWindows::ChainEditorWindows (PluginChainComponent& owner, PluginChain& chainToShow)
    : view (owner), chain (chainToShow)
{
}

// Finds hidden windows too, so openEditor can show one again instead of building a second. The
// vector keeps ownership of the result.
PluginEditorWindow* ChainEditorWindows::getEditorWindow (int slot) const
{
    auto* instance = chain.getInstance (slot);

    if (instance == nullptr)
        return nullptr;

    for (auto& w : editors)
        if (w->getPlugin() == instance)
            return w.get();

    return nullptr;
}

bool ChainEditorWindows::hasOpenEditor (int slot) const
{
    auto* instance = chain.getInstance (slot);

    if (instance == nullptr)
        return false;

    for (auto& w : editors)
        if (w->getPlugin() == instance && w->isVisible())
            return true;

    return false;
}

void ChainEditorWindows::openEditor (int slot)
{
    auto* instance = chain.getInstance (slot);

    if (instance == nullptr)
        return;   // a placeholder or a crashed plug-in

    if (auto* existing = getEditorWindow (slot))
    {
        // Without an anchor the window keeps its own position and is only pulled back inside its
        // display.
        placeEditorWindow (*existing);
        existing->setVisible (true);
        existing->toFront (true);

        if (view.onEditorShown != nullptr)
            view.onEditorShown (slot);

        return;
    }

    const auto name = instance->getName();
    Diagnostics::log ("Opening editor: " + name);
    PluginActivityNote::set ("Opening the editor of " + name);

    juce::AudioProcessorEditor* editor = nullptr;
    bool failed = false;

    // Plug-in code runs here, so whatever it throws is turned into an alert. A null editor without
    // an exception opens no window and shows no alert.
    try
    {
        editor = instance->hasEditor() ? instance->createEditorIfNeeded()
                                       : new PluginParameterEditor (*instance);
    }
    catch (...)
    {
        failed = true;
        editor = nullptr;
    }

    if (failed)
    {
        Diagnostics::log ("Editor failed to open: " + name);
        showOkAlert (juce::MessageBoxIconType::WarningIcon, "Plugin window",
                     name + " could not open its window. It keeps playing with its current settings.", &view, nullptr);
    }
    else if (editor != nullptr)
    {
        auto window = std::make_unique<PluginEditorWindow> (chain.getSlotTitle (slot), editor, *instance);
        juce::Component::SafePointer<PluginChainComponent> self (&view);

        // The slot is found again by its plug-in: the chain may have changed since.
        auto forSlot = [self, instance] (Hook<void (int)> PluginChainComponent::* hook)
        {
            // The hook is read at call time, so one assigned after the window opened still takes
            // effect. If the view is gone or the plug-in has left the chain, nothing is reported.
            return [self, instance, hook]
            {
                if (self == nullptr || (self.getComponent()->*hook) == nullptr)
                    return;

                const auto index = self->indexOfInstance (instance);

                if (index >= 0)
                    (self.getComponent()->*hook) (index);
            };
        };

        window->onClose = forSlot (&PluginChainComponent::onEditorClosed);
        window->onMouseActivity = forSlot (&PluginChainComponent::onEditorActivity);

        auto* top = view.getTopLevelComponent();
        WindowManager::setAlwaysOnTop (*window, top != nullptr && WindowManager::isAlwaysOnTop (*top));
        placeEditorWindow (*window, top != nullptr ? top->getScreenBounds() : juce::Rectangle<int>());
        window->setVisible (true);
        window->toFront (true);
        // Stored before onEditorShown runs, so a handler that asks hasOpenEditor already gets
        // true.
        editors.push_back (std::move (window));

        if (view.onEditorShown != nullptr)
            view.onEditorShown (slot);
    }

    PluginActivityNote::set ({});
}

void ChainEditorWindows::placeEditorWindow (juce::Component& window, juce::Rectangle<int> anchor)
{
    juce::BorderSize<int> frame;

    if (auto* peer = window.getPeer())
        if (auto size = peer->getFrameSizeIfPresent())
            frame = *size;

    auto outer = frame.addedTo (window.getScreenBounds());
    const auto reference = anchor.isEmpty() ? outer : anchor;
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    const auto* display = reference.isEmpty() ? displays.getPrimaryDisplay() : displays.getDisplayForRect (reference);

    // A reference that touches no display, such as one left on an unplugged screen, is matched by
    // its centre point instead.
    if (display != nullptr && ! reference.isEmpty() && ! display->totalArea.intersects (reference))
        display = displays.getDisplayForPoint (reference.getCentre());

    if (! anchor.isEmpty())
        outer.setCentre (anchor.getCentre());

    if (display != nullptr)
    {
        const auto user = display->userArea;
        // With a work area of 1920 x 1040 at 0,0, an outer size of 800 x 600 centred on 1800,500
        // starts at 1400,200; x is limited to 1920 - 800 = 1120 and y stays. jmax keeps the limits
        // in order when the window is larger than the area, which puts it at the left or top edge.
        outer.setPosition (juce::jlimit (user.getX(), juce::jmax (user.getX(), user.getRight() - outer.getWidth()), outer.getX()),
                           juce::jlimit (user.getY(), juce::jmax (user.getY(), user.getBottom() - outer.getHeight()), outer.getY()));
    }

    // The limits applied to the outer rectangle; the frame is taken off again here, so 1120,200
    // with a frame of 8 left and 31 top becomes 1128,231.
    window.setTopLeftPosition (outer.getX() + frame.getLeft(), outer.getY() + frame.getTop());
}

// Must run before the plug-in is deleted, since a JUCE editor may not outlive its processor.
void ChainEditorWindows::closeEditorsOf (juce::AudioPluginInstance* instance)
{
    if (instance == nullptr)
        return;

    editors.erase (std::remove_if (editors.begin(), editors.end(),
                                   [instance] (const auto& w) { return w->getPlugin() == instance; }),
                   editors.end());
}

void ChainEditorWindows::closeEditorsOfLoadedSlots()
{
    for (int i = 0; i < chain.getNumSlots(); ++i)
        closeEditorsOf (chain.getInstance (i));
}

void ChainEditorWindows::closeAllEditors()
{
    // Comes first, or clear() would run the destructors of crashed plug-ins' editors.
    detachEditorsOfCrashedSlots();
    editors.clear();
}

void ChainEditorWindows::detachEditorsOfCrashedSlots()
{
    for (int i = 0; i < chain.getNumSlots(); ++i)
    {
        if (! chain.isSlotCrashed (i))
            continue;

        // getInstance gives null for a crashed slot, so the address comes from the unchecked call
        // and is only compared.
        auto* crashed = chain.getInstanceUnchecked (i);

        for (auto it = editors.begin(); it != editors.end();)
        {
            if ((*it)->getPlugin() == crashed && crashed != nullptr)
            {
                // Never deleted: the editor's code must not run again.
                (*it)->detach();
                (void) it->release();
                // release() left an empty pointer, so erase destroys nothing; its result replaces
                // the iterator it invalidated.
                it = editors.erase (it);
            }
            else
            {
                ++it;
            }
        }
    }
}

void ChainEditorWindows::setEditorsAlwaysOnTop (bool onTop)
{
    // Their native windows stay: the plug-ins' editors live inside them.
    for (auto& w : editors)
        WindowManager::setAlwaysOnTop (*w, onTop);
}

void ChainEditorWindows::renameEditorsOf (const juce::AudioPluginInstance* instance, const juce::String& name)
{
    for (auto& window : editors)
        if (window->getPlugin() == instance)
            window->setName (name);
}
