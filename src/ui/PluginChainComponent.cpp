#include "ui/PluginChainComponent.h"
#include "audio/PluginCategory.h"
#include "audio/PluginChain.h"
#include "audio/PluginManager.h"
#include "app/AlertLayout.h"
#include "app/Diagnostics.h"
#include "platform/WindowManager.h"
#include "ui/DialogHelpers.h"
#include "look/Palette.h"
#include "ui/PluginParameterEditor.h"
#include "ui/PopupMenuWindows.h"
#include "ui/PluginSlotMenu.h"
#include "ui/PluginStarMenuItem.h"
#include "ui/StrumhallLookAndFeel.h"

namespace
{
    constexpr int rowHeight = 56;
    constexpr int rowGap = 16;
    constexpr int addButtonHeight = 34;
    constexpr int scanItemId = 100000;
    const juce::String loadingStatus ("Loading...");
    const juce::String sceneLetterNames[] = { "A", "B", "C", "D" };
}

void PluginChainComponent::setActivityNote (const juce::String& text)
{
    if (text.isEmpty())
        Diagnostics::clearCrashBreadcrumb();
    else
        Diagnostics::setActivity (text);
}

juce::String PluginChainComponent::loadingNote (const juce::PluginDescription& d)
{
    return "Loading plugin " + d.name + " (" + d.fileOrIdentifier + ")";
}

//==============================================================================
PluginChainComponent::PluginChainComponent (PluginChain& chainToShow, PluginManager& pluginManager)
    : chain (chainToShow), manager (pluginManager)
{
    updateAddButton();
    addButton.setColour (juce::TextButton::buttonColourId, Palette::panel);
    addButton.setColour (juce::TextButton::textColourOffId, Palette::textSecondary);
    addButton.onClick = [this] { showAddMenu(); };
    addAndMakeVisible (addButton);
    rebuildRows();
    startTimer (250);
}

PluginChainComponent::~PluginChainComponent()
{
    stopTimer();
    detachEditorsOfCrashedSlots();
    editors.clear();
    undoSteps.clear();
    rows.clear();
}

bool PluginChainComponent::isKeysChain() const noexcept
{
    return chain.getKind() == PluginChain::keys;
}

//==============================================================================
void PluginChainComponent::rebuildRows()
{
    ++rowsGeneration;
    rows.clear();

    for (int i = 0; i < chain.getNumSlots(); ++i)
    {
        rows.push_back (std::make_unique<Row> (*this, i));
        addAndMakeVisible (*rows.back());
    }

    resized();
    repaint();
}

void PluginChainComponent::resetFromChain()
{
    undoSteps.clear();
    rebuildRows();
}

void PluginChainComponent::layoutChangedRows (const std::vector<bool>& changed)
{
    bool any = false;

    for (size_t i = 0; i < rows.size() && i < changed.size(); ++i)
    {
        if (changed[i])
        {
            rows[i]->resized();
            any = true;
        }
    }

    if (any)
        resized();
}

void PluginChainComponent::updateRowStates()
{
    std::vector<bool> changed;

    for (auto& row : rows)
        changed.push_back (row->updateSceneLetters());

    layoutChangedRows (changed);
}

void PluginChainComponent::timerCallback()
{
    updateAddButton();

    if (holdRowRefresh)
        return;

    std::vector<bool> changed;

    for (auto& row : rows)
    {
        row->updateSubtitle();
        changed.push_back (row->updateSceneLetters());
    }

    layoutChangedRows (changed);
}

void PluginChainComponent::toggleSlotBypass (int slot)
{
    // A slot that is not there (a MIDI binding to a missing slot) changes nothing.
    if (! juce::isPositiveAndBelow (slot, chain.getNumSlots()))
        return;

    chain.setSlotBypassed (slot, ! chain.isSlotBypassed (slot));

    if (onSlotBypassToggled != nullptr)
        onSlotBypassToggled (slot);

    rebuildRows();

    if (onChainChanged != nullptr)
        onChainChanged();
}

void PluginChainComponent::setAddButtonText (const juce::String& text)
{
    addButtonBaseText = text;
    updateAddButton();
}

void PluginChainComponent::updateAddButton()
{
    const auto known = manager.getKnownPluginList().getNumTypes();

    if (firstPluginHint && chain.getNumSlots() > 0)
        firstPluginHint = false;

    juce::String caption;
    bool glow = false;

    if (firstPluginHint && known > 0)
    {
        caption = addButtonBaseText.replace ("ADD PLUGIN", "ADD YOUR FIRST PLUGIN")
                                   .replace ("ADD INSTRUMENT", "ADD YOUR FIRST INSTRUMENT");
        glow = true;
    }
    else if (known > 0)
    {
        caption = addButtonBaseText;
    }
    else
    {
        caption = addButtonBaseText + "   (NO PLUGINS SCANNED YET)";
    }

    if (StrumhallLookAndFeel::flag (addButton, StyleProperty::glow) != glow)
    {
        addButton.getProperties().set (StyleProperty::glow, glow);
        addButton.repaint();
    }

    if (addButton.getButtonText() != caption)
        addButton.setButtonText (caption);
}

void PluginChainComponent::setShowSceneLetters (bool shouldShow)
{
    if (showSceneLetters == shouldShow)
        return;

    showSceneLetters = shouldShow;
    updateRowStates();
}

void PluginChainComponent::setEditorsAlwaysOnTop (bool onTop)
{
    // Their native windows stay: the plug-ins' editors live inside them.
    for (auto& w : editors)
        WindowManager::setAlwaysOnTop (*w, onTop);
}

int PluginChainComponent::getIdealHeight() const
{
    const auto n = chain.getNumSlots();
    return n > 0 ? (rowHeight + rowGap) * n + addButtonHeight : addButtonHeight;
}

PluginChainComponent::Row* PluginChainComponent::getRow (int slot) const
{
    return juce::isPositiveAndBelow (slot, (int) rows.size()) ? rows[(size_t) slot].get() : nullptr;
}

void PluginChainComponent::resized()
{
    auto area = getLocalBounds();
    addButton.setBounds (area.removeFromBottom (addButtonHeight));
    area.removeFromBottom (juce::jmin (rowGap, area.getHeight()));

    for (auto& row : rows)
    {
        row->setBounds (area.removeFromTop (juce::jmin (rowHeight, area.getHeight())));
        area.removeFromTop (juce::jmin (rowGap, area.getHeight()));
    }
}

void PluginChainComponent::enablementChanged()
{
    // While the chain loads the whole view is greyed and takes no clicks.
    setAlpha (isEnabled() ? 1.0f : 0.5f);
}

//==============================================================================
// Editor windows

int PluginChainComponent::indexOfInstance (const juce::AudioPluginInstance* instance) const
{
    if (instance == nullptr)
        return -1;

    for (int i = 0; i < chain.getNumSlots(); ++i)
        if (chain.getInstanceUnchecked (i) == instance)
            return i;

    return -1;
}

PluginEditorWindow* PluginChainComponent::getEditorWindow (int slot) const
{
    auto* instance = chain.getInstance (slot);

    if (instance == nullptr)
        return nullptr;

    for (auto& w : editors)
        if (w->getPlugin() == instance)
            return w.get();

    return nullptr;
}

bool PluginChainComponent::hasOpenEditor (int slot) const
{
    auto* instance = chain.getInstance (slot);

    if (instance == nullptr)
        return false;

    for (auto& w : editors)
        if (w->getPlugin() == instance && w->isVisible())
            return true;

    return false;
}

void PluginChainComponent::openEditor (int slot)
{
    auto* instance = chain.getInstance (slot);

    if (instance == nullptr)
        return;   // a placeholder or a crashed plug-in

    if (auto* existing = getEditorWindow (slot))
    {
        placeEditorWindow (*existing);
        existing->setVisible (true);
        existing->toFront (true);

        if (onEditorShown != nullptr)
            onEditorShown (slot);

        return;
    }

    const auto name = instance->getName();
    Diagnostics::log ("Opening editor: " + name);
    setActivityNote ("Opening the editor of " + name);

    juce::AudioProcessorEditor* editor = nullptr;
    bool failed = false;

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
                     name + " could not open its window. It keeps playing with its current settings.", this, nullptr);
    }
    else if (editor != nullptr)
    {
        auto window = std::make_unique<PluginEditorWindow> (chain.getSlotTitle (slot), editor, *instance);
        juce::Component::SafePointer<PluginChainComponent> self (this);

        // The slot is found again by its plug-in: the chain may have changed since.
        auto forSlot = [self, instance] (std::function<void (int)> PluginChainComponent::* hook)
        {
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

        auto* top = getTopLevelComponent();
        WindowManager::setAlwaysOnTop (*window, top != nullptr && WindowManager::isAlwaysOnTop (*top));
        placeEditorWindow (*window, top != nullptr ? top->getScreenBounds() : juce::Rectangle<int>());
        window->setVisible (true);
        window->toFront (true);
        editors.push_back (std::move (window));

        if (onEditorShown != nullptr)
            onEditorShown (slot);
    }

    setActivityNote ({});
}

void PluginChainComponent::placeEditorWindow (juce::Component& window, juce::Rectangle<int> anchor)
{
    juce::BorderSize<int> frame;

    if (auto* peer = window.getPeer())
        if (auto size = peer->getFrameSizeIfPresent())
            frame = *size;

    auto outer = frame.addedTo (window.getScreenBounds());
    const auto reference = anchor.isEmpty() ? outer : anchor;
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    const auto* display = reference.isEmpty() ? displays.getPrimaryDisplay() : displays.getDisplayForRect (reference);

    if (display != nullptr && ! reference.isEmpty() && ! display->totalArea.intersects (reference))
        display = displays.getDisplayForPoint (reference.getCentre());

    if (! anchor.isEmpty())
        outer.setCentre (anchor.getCentre());

    if (display != nullptr)
    {
        const auto user = display->userArea;
        outer.setPosition (juce::jlimit (user.getX(), juce::jmax (user.getX(), user.getRight() - outer.getWidth()), outer.getX()),
                           juce::jlimit (user.getY(), juce::jmax (user.getY(), user.getBottom() - outer.getHeight()), outer.getY()));
    }

    window.setTopLeftPosition (outer.getX() + frame.getLeft(), outer.getY() + frame.getTop());
}

void PluginChainComponent::closeEditorsOf (juce::AudioPluginInstance* instance)
{
    if (instance == nullptr)
        return;

    editors.erase (std::remove_if (editors.begin(), editors.end(),
                                   [instance] (const auto& w) { return w->getPlugin() == instance; }),
                   editors.end());
}

void PluginChainComponent::closeEditorsOfLoadedSlots()
{
    for (int i = 0; i < chain.getNumSlots(); ++i)
        closeEditorsOf (chain.getInstance (i));
}

void PluginChainComponent::closeAllEditors()
{
    detachEditorsOfCrashedSlots();
    editors.clear();
}

void PluginChainComponent::detachEditorsOfCrashedSlots()
{
    for (int i = 0; i < chain.getNumSlots(); ++i)
    {
        if (! chain.isSlotCrashed (i))
            continue;

        auto* crashed = chain.getInstanceUnchecked (i);

        for (auto it = editors.begin(); it != editors.end();)
        {
            if ((*it)->getPlugin() == crashed && crashed != nullptr)
            {
                // Never deleted: the editor's code must not run again.
                (*it)->detach();
                (void) it->release();
                it = editors.erase (it);
            }
            else
            {
                ++it;
            }
        }
    }
}

//==============================================================================
// Adding plug-ins

juce::Array<juce::PluginDescription> PluginChainComponent::getAddCandidates() const
{
    const auto keys = isKeysChain();
    const auto wantInstrument = keys && ! chain.hasInstrument();
    juce::Array<juce::PluginDescription> candidates;

    for (const auto& d : manager.getKnownPluginList().getTypes())
        if (keys ? d.isInstrument == wantInstrument : ! d.isInstrument)
            candidates.add (d);

    return manager.filterByFormatPreference (candidates);
}

void PluginChainComponent::showAddMenu()
{
    const auto keys = isKeysChain();
    const auto wantInstrument = keys && ! chain.hasInstrument();
    const auto candidates = getAddCandidates();
    auto items = std::make_shared<juce::Array<juce::PluginDescription>>();
    juce::PopupMenu menu;

    if (! candidates.isEmpty())
    {
        auto fits = [keys, wantInstrument] (const juce::PluginDescription& d)
        {
            return keys ? d.isInstrument == wantInstrument : ! d.isInstrument;
        };

        juce::Component::SafePointer<PluginChainComponent> self (this);
        buildPluginMenu (menu, candidates, *items, 1, fits, [self]
        {
            if (self != nullptr)
                self->reopenAddMenuSoon();
        });
    }
    else
    {
        menu.addItem (1, keys ? (wantInstrument ? "No instruments found - scan plugins first"
                                                : "No audio effects found - scan plugins first")
                              : "No plugins scanned yet",
                      false);

        if (onScanRequested != nullptr)
            menu.addItem (scanItemId, "Scan for plugins...");
    }

    juce::Component::SafePointer<PluginChainComponent> self (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&addButton), [self, items] (int result)
    {
        if (self == nullptr || result == 0)
            return;

        if (result == scanItemId)
        {
            if (self->onScanRequested != nullptr)
                self->onScanRequested();
        }
        else if (result >= 1 && result <= items->size())
        {
            self->addPlugin (items->getReference (result - 1));
        }
    });
}

void PluginChainComponent::reopenAddMenuSoon()
{
    // The star changed the favourites: a fresh menu replaces the open one.
    juce::Component::SafePointer<PluginChainComponent> self (this);
    juce::MessageManager::callAsync ([self]
    {
        if (self == nullptr)
            return;

        // The old menu goes only once the new one shows, so the list never blinks away.
        const auto open = getOpenPopupMenuWindows();
        self->showAddMenu();
        dismissPopupMenuWindowsLater (open);
        raiseLatestPopupMenuSoon();
    });
}

void PluginChainComponent::addPluginMenuItem (juce::PopupMenu& menu, const juce::PluginDescription& description,
                                              int id, const std::function<void()>& onFavouriteToggled)
{
    auto item = std::make_unique<PluginStarMenuItem> (manager, description, onFavouriteToggled);
    menu.addCustomItem (id, std::move (item), nullptr, description.name);
}

void PluginChainComponent::buildPluginMenu (juce::PopupMenu& menu, const juce::Array<juce::PluginDescription>& candidates,
                                            juce::Array<juce::PluginDescription>& items, int firstId,
                                            const std::function<bool (const juce::PluginDescription&)>& filter,
                                            const std::function<void()>& onFavouriteToggled)
{
    auto addEntry = [&] (juce::PopupMenu& target, const juce::PluginDescription& d)
    {
        const auto id = firstId + items.size();
        items.add (d);
        addPluginMenuItem (target, d, id, onFavouriteToggled);
    };

    auto passing = [&] (const juce::Array<juce::PluginDescription>& list)
    {
        juce::Array<juce::PluginDescription> out;

        for (const auto& d : list)
            if (filter == nullptr || filter (d))
                out.add (d);

        return out;
    };

    const auto favourites = passing (manager.getFavourites());
    const auto recents = passing (manager.getRecents());

    if (! favourites.isEmpty())
    {
        menu.addSectionHeader ("FAVORITES");

        for (const auto& d : favourites)
            addEntry (menu, d);
    }

    if (! recents.isEmpty())
    {
        menu.addSectionHeader ("RECENT");

        for (const auto& d : recents)
            addEntry (menu, d);
    }

    if (! favourites.isEmpty() || ! recents.isEmpty())
        menu.addSeparator();

    auto groupOf = [] (const juce::PluginDescription& d)
    {
        return d.manufacturerName.isEmpty() ? juce::String ("Other") : d.manufacturerName;
    };

    juce::StringArray groups;

    for (const auto& d : candidates)
        groups.addIfNotAlreadyThere (groupOf (d));

    groups.sortNatural();

    for (const auto& group : groups)
    {
        juce::Array<juce::PluginDescription> members;

        for (const auto& d : candidates)
            if (groupOf (d) == group)
                members.add (d);

        std::stable_sort (members.begin(), members.end(), [] (const auto& a, const auto& b)
        {
            return a.name.compareIgnoreCase (b.name) < 0;
        });

        juce::PopupMenu sub;

        for (const auto& d : members)
            addEntry (sub, d);

        menu.addSubMenu (group, sub, true);
    }
}

void PluginChainComponent::addPlugin (const juce::PluginDescription& description)
{
    if (manager.isDisabled (description))
    {
        juce::Component::SafePointer<PluginChainComponent> self (this);
        showConfirmation (juce::MessageBoxIconType::QuestionIcon, "Enable plugin",
                          description.name + " is disabled, so Tonmarr does not load it. Enable it and add it?", this,
                          [self, description] (int result)
        {
            if (self == nullptr || result != 1)
                return;

            self->manager.setDisabled (description, false);
            self->addPlugin (description);
        });
        return;
    }

    setActivityNote (loadingNote (description));
    const auto error = chain.insertPlugin (description, manager.getFormatManager(), {}, false, -1);

    if (error.isNotEmpty())
    {
        showChainError ("Could not load plugin", error);
    }
    else
    {
        Diagnostics::log ("Added plugin: " + description.name);
        manager.addRecent (description);

        if (isKeysChain() && description.isInstrument)
            chain.setSlotMidiRouted (0, true);

        if (onPluginAdded != nullptr)
            onPluginAdded();

        rebuildRows();

        if (onChainChanged != nullptr)
            onChainChanged();
    }

    setActivityNote ({});
}

void PluginChainComponent::showChainError (const juce::String& title, const juce::String& error)
{
    showOkAlert (juce::MessageBoxIconType::NoIcon, title, error, this, nullptr);
}

//==============================================================================
// Removal, undo and moves

void PluginChainComponent::showSlotMenu (int slot)
{
    PluginSlotMenu::show (*this, slot);
}

PluginChainComponent::SlotRef PluginChainComponent::refForSlot (int slot) const
{
    return { chain.getInstanceUnchecked (slot), slot, rowsGeneration };
}

int PluginChainComponent::findSlot (const SlotRef& ref) const
{
    if (ref.instance != nullptr)
        return indexOfInstance (ref.instance);

    return ref.generation == rowsGeneration && juce::isPositiveAndBelow (ref.index, chain.getNumSlots()) ? ref.index : -1;
}

void PluginChainComponent::keepAlertWithWindow (juce::AlertWindow& alert)
{
    if (auto* top = getTopLevelComponent())
        alert.setAlwaysOnTop (WindowManager::isAlwaysOnTop (*top));
}

void PluginChainComponent::confirmRemovePlugin (int slot)
{
    if (! juce::isPositiveAndBelow (slot, chain.getNumSlots()))
        return;

    const auto ref = refForSlot (slot);
    auto* alert = new juce::AlertWindow ("Remove Plugin", "Remove \"" + chain.getSlotTitle (slot) + "\"?",
                                         juce::MessageBoxIconType::NoIcon);
    alert->addButton ("Remove", 1, juce::KeyPress (juce::KeyPress::returnKey));
    alert->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    keepAlertWithWindow (*alert);
    layoutAlertWindow (*alert);

    juce::Component::SafePointer<PluginChainComponent> self (this);
    alert->enterModalState (true, juce::ModalCallbackFunction::create ([self, ref] (int result)
    {
        if (self == nullptr || result != 1)
            return;

        const auto index = self->findSlot (ref);

        if (index >= 0)
        {
            self->removePlugin (index, true);
            self->returnKeyboardFocus();
        }
    }), true);
}

void PluginChainComponent::dropUndoStepsAdding (const juce::AudioPluginInstance* instance)
{
    if (instance == nullptr)
        return;

    undoSteps.erase (std::remove_if (undoSteps.begin(), undoSteps.end(),
                                     [instance] (const UndoStep& s) { return s.added == instance; }),
                     undoSteps.end());
}

void PluginChainComponent::removePlugin (int slot, bool recordUndo)
{
    takeOutPlugin (slot, recordUndo, true);
}

std::shared_ptr<PluginChainComponent::RemovedPlugin> PluginChainComponent::takeOutPlugin (int slot, bool recordUndo,
                                                                                           bool pushStep)
{
    detachEditorsOfCrashedSlots();

    if (! juce::isPositiveAndBelow (slot, chain.getNumSlots()))
        return {};

    auto* instance = chain.getInstance (slot);
    dropUndoStepsAdding (instance);
    std::shared_ptr<RemovedPlugin> record;

    if (recordUndo && instance != nullptr)
    {
        record = std::make_shared<RemovedPlugin>();
        record->description = instance->getPluginDescription();
        chain.getSlotState (slot, record->state);
        record->displayName = chain.getSlotDisplayName (slot);
        record->icon = chain.getSlotIcon (slot);
        record->bypassed = chain.isSlotBypassed (slot);
        record->midiRouted = chain.isSlotMidiRouted (slot);
        record->index = slot;

        if (captureSlotScenes != nullptr)
            record->scenes = captureSlotScenes (slot);
    }

    closeEditorsOf (instance);
    Diagnostics::log ("Removed plugin: " + chain.getSlotTitle (slot));

    if (onBeforeSlotRemoved != nullptr)
        onBeforeSlotRemoved (slot);

    chain.removeSlot (slot);

    if (onSlotRemoved != nullptr)
        onSlotRemoved (slot);

    if (record != nullptr && pushStep)
        pushUndoStep ({ nullptr, record });

    rebuildRows();

    if (onChainChanged != nullptr)
        onChainChanged();

    return record;
}

void PluginChainComponent::pushUndoStep (UndoStep step)
{
    undoSteps.push_back (std::move (step));

    while ((int) undoSteps.size() > maxUndoSteps)
        undoSteps.erase (undoSteps.begin());

    if (onUndoStepAdded != nullptr)
        onUndoStepAdded();
}

bool PluginChainComponent::undoLastRemoval()
{
    while (! undoSteps.empty())
    {
        auto step = undoSteps.back();
        undoSteps.pop_back();
        const auto addedIndex = step.added != nullptr ? indexOfInstance (step.added) : -1;

        if (step.removed != nullptr)
        {
            if (addedIndex >= 0)
                removePlugin (addedIndex, false);

            if (restoreRemovedPlugin (*step.removed))
                return true;
        }
        else if (addedIndex >= 0)
        {
            removePlugin (addedIndex, false);
            return true;
        }
    }

    return false;
}

bool PluginChainComponent::restoreRemovedPlugin (const RemovedPlugin& record)
{
    auto slot = juce::jlimit (0, chain.getNumSlots(), record.index);

    if (onBeforeSlotRestored != nullptr)
        onBeforeSlotRestored (slot);

    juce::String error;

    if (manager.isDisabled (record.description))
        chain.addUnavailableSlot (record.description, record.state, record.bypassed, "Disabled", slot);
    else
        error = chain.insertPlugin (record.description, manager.getFormatManager(), record.state, record.bypassed, slot);

    if (error.isNotEmpty())
    {
        showChainError ("Could not restore plugin", error);
        return false;
    }

    if (isKeysChain() && record.description.isInstrument)
        slot = 0;

    chain.setSlotDisplayName (slot, record.displayName);
    chain.setSlotIcon (slot, record.icon);
    chain.setSlotMidiRouted (slot, record.midiRouted);

    if (onRestoreSlotScenes != nullptr)
        onRestoreSlotScenes (slot, record.scenes);

    rebuildRows();

    if (onChainChanged != nullptr)
        onChainChanged();

    returnKeyboardFocus();
    return true;
}

void PluginChainComponent::returnKeyboardFocus()
{
    for (auto* p = getParentComponent(); p != nullptr; p = p->getParentComponent())
    {
        if (p->getWantsKeyboardFocus())
        {
            p->grabKeyboardFocus();
            return;
        }
    }
}

void PluginChainComponent::moveSlot (int from, int to)
{
    const auto n = chain.getNumSlots();

    if (! juce::isPositiveAndBelow (from, n) || ! juce::isPositiveAndBelow (to, n) || from == to)
        return;

    // The keys chain's instrument stays first.
    if (isKeysChain() && (from == 0 || to == 0))
        return;

    chain.moveSlot (from, to);

    if (onSlotMoved != nullptr)
        onSlotMoved (from, to);

    rebuildRows();

    if (onChainChanged != nullptr)
        onChainChanged();
}

int PluginChainComponent::dropIndexForY (int y) const
{
    const auto n = (int) rows.size();

    if (n <= 1)
        return -1;

    if (y < rows[0]->getY())
        return 0;

    for (int i = 0; i < n; ++i)
    {
        const auto t = rows[(size_t) i]->getY();
        const auto h = rows[(size_t) i]->getHeight();
        const auto edge = juce::jmax (h / 3, 1);
        const auto next = i + 1 < n ? rows[(size_t) i + 1]->getY() : addButton.getY();

        if (y <= t + edge)
            return i;

        if (y < t + h - edge)
        {
            if (dropIndex >= 0)
                return -2;

            return y < (2 * t + h) / 2 ? i : i + 1;
        }

        if (y <= next)
            return i + 1;
    }

    return n;
}

bool PluginChainComponent::isOurDrag (const SourceDetails& details) const
{
    // Only this view's own rows are moved, and only while their slot is there.
    auto* row = dynamic_cast<Row*> (details.sourceComponent.get());

    return row != nullptr && &row->owner == this && details.description.isInt()
        && juce::isPositiveAndBelow ((int) details.description, chain.getNumSlots());
}

bool PluginChainComponent::isInterestedInDragSource (const SourceDetails& details)
{
    return isOurDrag (details);
}

void PluginChainComponent::itemDragEnter (const SourceDetails& details)
{
    itemDragMove (details);
}

void PluginChainComponent::itemDragMove (const SourceDetails& details)
{
    auto i = dropIndexForY (details.localPosition.y);

    if (i == -2)
        return;

    if (rows.size() < 2)
        i = -1;

    if (i != dropIndex)
    {
        dropIndex = i;
        repaint();
    }
}

void PluginChainComponent::itemDragExit (const SourceDetails&)
{
    if (dropIndex != -1)
    {
        dropIndex = -1;
        repaint();
    }
}

void PluginChainComponent::itemDropped (const SourceDetails& details)
{
    if (! isOurDrag (details))
        return;

    const auto from = (int) details.description;
    auto target = dropIndexForY (details.localPosition.y);

    if (target < 0)
        target = dropIndex;

    if (dropIndex != -1)
    {
        dropIndex = -1;
        repaint();
    }

    if (target < 0)
        return;

    const auto to = from < target ? target - 1 : target;

    if (to != from)
        moveSlot (from, to);
}

void PluginChainComponent::paintOverChildren (juce::Graphics& g)
{
    const auto n = (int) rows.size();

    if (n < 2 || dropIndex < 0)
        return;

    int a;

    if (dropIndex >= n)
        a = (rows.back()->getBottom() + addButton.getY()) / 2;
    else if (dropIndex > 0)
        a = (rows[(size_t) dropIndex - 1]->getBottom() + rows[(size_t) dropIndex]->getY()) / 2;
    else
        a = rows[0]->getY() <= 0 ? rows[0]->getY() : rows[0]->getY() / 2;

    const auto top = juce::jmax (0, juce::jmin (a - 11, getHeight() - 22));
    const juce::Rectangle<float> box ((float) getWidth() * 0.5f - 84.0f, (float) top, 168.0f, 22.0f);

    g.setColour (Palette::accent);
    g.fillRoundedRectangle (box, 6.0f);
    g.setColour (Palette::textPrimary);
    g.setFont (uiFont (11.0f, juce::Font::bold));
    g.drawText ("MOVE PLUGIN HERE", box.toNearestInt(), juce::Justification::centred, false);
}

//==============================================================================
// Rows

PluginChainComponent::DragHandle::DragHandle (Row& owningRow, int slotIndex) : row (owningRow), slot (slotIndex)
{
    setMouseCursor (juce::MouseCursor::DraggingHandCursor);
}

void PluginChainComponent::DragHandle::mouseDrag (const juce::MouseEvent& e)
{
    if (! e.mods.isLeftButtonDown() || e.getDistanceFromDragStart() <= 3)
        return;

    auto* container = juce::DragAndDropContainer::findParentDragContainerFor (this);

    if (container == nullptr || container->isDragAndDropActive())
        return;

    const auto n = row.getNumVisibleSceneButtons();
    const auto rightPart = juce::jmin (row.getWidth(), n > 0 ? 35 * n + 157 : 152);
    const auto area = row.getLocalBounds().withTrimmedRight (rightPart);
    const auto image = row.createComponentSnapshot (area, true, 1.0f);
    // The grabbed point of the row stays under the mouse.
    const auto offset = -e.getEventRelativeTo (&row).getMouseDownPosition();

    container->startDragging (slot, &row, juce::ScaledImage (image, 1.0), false, &offset, &e.source);
}

void PluginChainComponent::DragHandle::paint (juce::Graphics& g)
{
    const auto w = getWidth(), h = getHeight();
    const auto d = juce::jmin (w, 18);
    const auto cx = 2.0f + (float) juce::jmax (d - 4, 0) / 2.0f;
    const auto cy = 14.0f + (float) juce::jmax (h - 28, 0) / 2.0f;

    g.setColour (Palette::textSecondary);

    for (auto dx : { -2.5f, 2.5f })
        for (auto dy : { -5.0f, 0.0f, 5.0f })
            g.fillEllipse (cx + dx - 1.5f, cy + dy - 1.5f, 3.0f, 3.0f);
}

PluginChainComponent::Row::Row (PluginChainComponent& ownerView, int slotIndex)
    : owner (ownerView), slot (slotIndex), dragHandle (*this, slotIndex)
{
    auto& chain = owner.chain;

    addAndMakeVisible (dragHandle);
    dragHandle.addMouseListener (this, false);

    nameLabel.setText (chain.getSlotTitle (slot), juce::dontSendNotification);
    nameLabel.setFont (semiBoldFont (14.0f));
    nameLabel.setColour (juce::Label::textColourId, Palette::textPrimary);
    nameLabel.setBorderSize ({});
    nameLabel.setMinimumHorizontalScale (1.0f);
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

PluginChainComponent::Row::~Row()
{
    for (juce::Component* c : { (juce::Component*) &dragHandle, (juce::Component*) &powerButton,
                                (juce::Component*) &editButton })
        c->removeMouseListener (this);

    for (auto& b : sceneButtons)
        b.removeMouseListener (this);
}

void PluginChainComponent::Row::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
        owner.showSlotMenu (slot);
}

int PluginChainComponent::Row::getNumVisibleSceneButtons() const
{
    int n = 0;

    for (auto& b : sceneButtons)
        if (b.isVisible())
            ++n;

    return n;
}

void PluginChainComponent::Row::paint (juce::Graphics& g)
{
    const auto b = getLocalBounds().toFloat();
    g.setColour (Palette::panel);
    g.fillRoundedRectangle (b, 8.0f);
    g.setColour (Palette::outline);
    g.drawRoundedRectangle (b.getX() + 0.5f, b.getY() + 0.5f, juce::jmax (b.getWidth() - 1.0f, 0.0f),
                            juce::jmax (b.getHeight() - 1.0f, 0.0f), 8.0f, 1.0f);

    if (iconArea.getWidth() > 0.0f && iconArea.getHeight() > 0.0f)
        drawPluginCategoryIcon (g, owner.chain.getSlotIcon (slot), iconArea,
                                Palette::textPrimary.withMultipliedAlpha (nameLabel.getAlpha()));
}

void PluginChainComponent::Row::resized()
{
    const auto x = 0, y = 0, w = getWidth(), h = getHeight();
    const auto ix = x + 10, iy = y + 10, iw = juce::jmax (w - 20, 0), ih = juce::jmax (h - 20, 0);

    // The right cluster: scene letters, power, editor.
    const auto n = getNumVisibleSceneButtons();
    const auto g = juce::jmin (n > 0 ? 35 * n + 71 : 66, iw);
    const auto by = iy + (ih - 30) / 2;
    const auto clusterX = ix + iw - g;

    const auto e = juce::jmin (g, 30);
    editButton.setBounds (ix + iw - e, by, e, 30);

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
    dragHandle.setBounds (ix, iy, o, ih);

    iconArea = {};
    const auto handleWidth = juce::jmin (o, 26);
    auto tx = ix + handleWidth;
    o -= handleWidth;

    if (isKnownPluginCategory (owner.chain.getSlotIcon (slot)))
    {
        const auto c = juce::jmin (o, 52);
        const auto hi = juce::jmin (h - 12, 40);
        iconArea = juce::Rectangle<float> ((float) tx + (float) (c - 52) / 2.0f, (float) iy + (float) (ih - hi) / 2.0f,
                                           52.0f, (float) hi);
        const auto gap = juce::jmin (o - c, 10);
        tx += c + gap;
        o -= c + gap;
    }

    const auto textWidth = (int) std::ceil (nameLabel.getFont().getStringWidthFloat (nameLabel.getText()));
    const auto nameWidth = juce::jmin (textWidth + 2, o);
    const auto ty = iy + (ih - 18) / 2;
    nameLabel.setBounds (tx, ty, nameWidth, 18);
    o -= nameWidth;
    const auto gap = juce::jmin (o, 6);
    subtitleLabel.setBounds (tx + nameWidth + gap, ty, o - gap, 18);
}

void PluginChainComponent::Row::updateSubtitle()
{
    auto& chain = owner.chain;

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

bool PluginChainComponent::Row::updateSceneLetters()
{
    auto& view = owner;
    const auto active = view.getActiveScene != nullptr ? view.getActiveScene() : 0;
    const auto show = view.showSceneLetters && view.chain.getNumSlots() > 1
                   && view.hasSceneVariations != nullptr && view.hasSceneVariations (slot);
    bool changed = false;

    for (int i = 0; i < SceneEngine::numScenes; ++i)
    {
        auto& b = sceneButtons[i];
        const auto visible = show && view.isSceneDefined != nullptr && view.isSceneDefined (i)
                          && (view.sceneDiffersForSlot == nullptr || view.sceneDiffersForSlot (slot, i));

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

void PluginChainComponent::Row::updateBypassLook()
{
    auto& chain = owner.chain;
    const auto bypassed = chain.isSlotBypassed (slot);
    const auto loading = chain.getSlotStatus (slot) == loadingStatus;
    const auto unavailable = chain.isSlotUnavailable (slot);
    const auto idlePlaceholder = unavailable && ! loading;

    powerButton.setToggleState (! bypassed, juce::dontSendNotification);
    powerButton.setTooltip (bypassed ? "Bypassed" : "On");
    powerButton.repaint();

    nameLabel.setAlpha (bypassed || idlePlaceholder ? 0.4f : 1.0f);
    subtitleLabel.setAlpha (bypassed && ! idlePlaceholder ? 0.4f : 1.0f);

    if (! iconArea.isEmpty())
        repaint (iconArea.expanded (1.0f).getSmallestIntegerContainer());

    const auto usable = ! loading && ! idlePlaceholder;

    for (auto* b : { &powerButton, &editButton })
    {
        b->setEnabled (usable);
        b->setVisible (! idlePlaceholder);
    }
}
