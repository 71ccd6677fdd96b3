/*
 * Shows a plug-in chain as a column of rows above an add button and carries out adding, bypassing,
 * removing, restoring and reordering. A change is made in the chain, the owner's callback for it
 * runs, the rows are rebuilt, and onChainChanged tells the owner that all is in place. Recorded
 * removals become undo steps, which are taken back from the newest. Slots can shift while a dialog
 * is open, so a delayed action holds a SlotRef and looks its slot up again. A timer keeps the row
 * texts and the button caption current.
 */
#include "ui/PluginChainComponent.h"
#include "audio/PluginChain.h"
#include "audio/PluginManager.h"
#include "app/AlertLayout.h"
#include "app/Diagnostics.h"
#include "platform/WindowManager.h"
#include "ui/DialogHelpers.h"
#include "look/Palette.h"
#include "ui/PluginActivityNote.h"
#include "ui/PluginSlotMenu.h"
#include "ui/StrumhallLookAndFeel.h"

namespace
{
    constexpr int rowHeight = 56;
    constexpr int rowGap = 16;
    constexpr int addButtonHeight = 34;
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
    // The timer stops first so that no tick meets a half-dismantled view, and the editors are
    // closed while the rows still exist.
    stopTimer();
    editorWindows.closeAllEditors();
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
    // Each rebuild outdates the SlotRefs that have only an index to go by; findSlot compares this
    // number.
    ++rowsGeneration;
    rows.clear();

    for (int i = 0; i < chain.getNumSlots(); ++i)
    {
        rows.push_back (std::make_unique<Row> (*this, i));
        addAndMakeVisible (*rows.back());
    }

    // The view's own size has not changed, so nothing else would give the new rows their bounds.
    resized();
    repaint();
}

void PluginChainComponent::resetFromChain()
{
    // The steps hold instance pointers and slot positions from before the reset, which need not
    // match the chain any more.
    undoSteps.clear();
    rebuildRows();
}

void PluginChainComponent::layoutChangedRows (const std::vector<bool>& changed)
{
    bool any = false;

    // The flags run parallel to the rows, one for each in the same order; the shorter of the two
    // ends the loop.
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
    // Comes before the hold test, so the caption follows a finished scan even while the rows are
    // not refreshed.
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

    // Switched before the callback, which can therefore read the new bypass state from the chain.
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

    // The hint ends with the first slot; emptying the chain again does not bring it back here.
    if (firstPluginHint && chain.getNumSlots() > 0)
        firstPluginHint = false;

    juce::String caption;
    bool glow = false;

    if (firstPluginHint && known > 0)
    {
        // Only the matching words are swapped, so a base text such as "+ ADD PLUGIN" keeps its
        // "+", and a text with neither phrase stays as it is.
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

    // This runs with every timer tick, so the property and the caption are touched only when they
    // differ; otherwise the button would repaint four times a second.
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

int PluginChainComponent::getIdealHeight() const
{
    // Every row brings one gap, the last one being the gap above the button: three slots need (56
    // + 16) * 3 + 34 = 250 px.
    const auto n = chain.getNumSlots();
    return n > 0 ? (rowHeight + rowGap) * n + addButtonHeight : addButtonHeight;
}

PluginChainComponent::Row* PluginChainComponent::getRow (int slot) const
{
    return juce::isPositiveAndBelow (slot, (int) rows.size()) ? rows[(size_t) slot].get() : nullptr;
}

void PluginChainComponent::resized()
{
    // The button takes its height first, so in a view that is too low the rows shrink, down to
    // nothing, and the button stays. At 250 px, three rows start at 0, 72 and 144 and the button
    // at 216.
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
    // Slots without a loaded plug-in have no instance either, so a null pointer would match the
    // first of them.
    if (instance == nullptr)
        return -1;

    for (int i = 0; i < chain.getNumSlots(); ++i)
        if (chain.getInstanceUnchecked (i) == instance)
            return i;

    return -1;
}

//==============================================================================
// Adding plug-ins

void PluginChainComponent::addPlugin (const juce::PluginDescription& description)
{
    if (manager.isDisabled (description))
    {
        // The answer comes after this call has returned, so the description is captured as a copy
        // and the view through a SafePointer. On yes the plug-in is enabled and addPlugin starts
        // over.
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

    // Set before the load, because a plug-in that crashes while loading gives no later chance to
    // note its name.
    PluginActivityNote::set (PluginActivityNote::loading (description));
    const auto error = chain.insertPlugin (description, manager.getFormatManager(), {}, false, -1);

    if (error.isNotEmpty())
    {
        showChainError ("Could not load plugin", error);
    }
    else
    {
        Diagnostics::log ("Added plugin: " + description.name);
        // Only reached after a successful load, so a plug-in that fails does not enter the recent
        // list.
        manager.addRecent (description);

        // Slot 0 is the instrument's place in a keys chain, whatever else is loaded.
        if (isKeysChain() && description.isInstrument)
            chain.setSlotMidiRouted (0, true);

        if (onPluginAdded != nullptr)
            onPluginAdded();

        rebuildRows();

        if (onChainChanged != nullptr)
            onChainChanged();
    }

    // Both outcomes pass here, so a later crash is not put down to this load.
    PluginActivityNote::set ({});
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
    // A loaded plug-in is found by its pointer wherever it has moved: one noted at slot 2 is found
    // at 1 after slot 0 was removed. The pointer is only compared, never followed, so the instance
    // may be gone, which gives -1.
    if (ref.instance != nullptr)
        return indexOfInstance (ref.instance);

    // Without an instance only the index identifies the slot, and it counts only while the rows
    // have not been rebuilt since.
    return ref.generation == rowsGeneration && juce::isPositiveAndBelow (ref.index, chain.getNumSlots()) ? ref.index : -1;
}

void PluginChainComponent::keepAlertWithWindow (juce::AlertWindow& alert)
{
    // The alert takes over the window's always-on-top state, or a pinned window could cover it.
    if (auto* top = getTopLevelComponent())
        alert.setAlwaysOnTop (WindowManager::isAlwaysOnTop (*top));
}

void PluginChainComponent::confirmRemovePlugin (int slot)
{
    if (! juce::isPositiveAndBelow (slot, chain.getNumSlots()))
        return;

    // Noted before the dialog opens: by the time of the answer the slot may have moved or gone,
    // and findSlot then gives the new index or -1.
    const auto ref = refForSlot (slot);
    auto* alert = new juce::AlertWindow ("Remove Plugin", "Remove \"" + chain.getSlotTitle (slot) + "\"?",
                                         juce::MessageBoxIconType::NoIcon);
    alert->addButton ("Remove", 1, juce::KeyPress (juce::KeyPress::returnKey));
    alert->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    keepAlertWithWindow (*alert);
    layoutAlertWindow (*alert);

    juce::Component::SafePointer<PluginChainComponent> self (this);
    // The last argument makes JUCE delete the alert when it is dismissed, so nothing here does.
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

    // A step is undone by removing the plug-in it added; once that one is leaving by another way,
    // the whole step goes, along with any removed plug-in it carries.
    undoSteps.erase (std::remove_if (undoSteps.begin(), undoSteps.end(),
                                     [instance] (const UndoStep& s) { return s.added == instance; }),
                     undoSteps.end());
}

void PluginChainComponent::removePlugin (int slot, bool recordUndo)
{
    takeOutPlugin (slot, recordUndo, true);
}

// Removes the slot and returns what is needed to bring it back. The result is empty when the slot
// does not exist, when no undo is wanted or when the slot has no instance. With pushStep false the
// record is only returned and no undo step is made.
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
        // Everything is read while the slot still exists; after removeSlot its state, name, icon
        // and scenes could no longer be asked for.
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

    // An editor must not outlive its plug-in, so its windows close before the slot is removed.
    closeEditorsOf (instance);
    Diagnostics::log ("Removed plugin: " + chain.getSlotTitle (slot));

    // The owner is told twice: here the slot is still in the chain, while onSlotRemoved gets the
    // number of a slot that has already left it.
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

    // Over the limit the oldest step is dropped, so the newest removals stay undoable.
    while ((int) undoSteps.size() > maxUndoSteps)
        undoSteps.erase (undoSteps.begin());

    if (onUndoStepAdded != nullptr)
        onUndoStepAdded();
}

bool PluginChainComponent::undoLastRemoval()
{
    // Goes back through the steps until one has an effect. A step whose added plug-in is gone and
    // that removed nothing is skipped, and so is one whose plug-in cannot be restored. False means
    // the list ran out.
    while (! undoSteps.empty())
    {
        // A copy, not a reference: the step is popped at once, and removePlugin may erase others
        // from the same vector.
        auto step = undoSteps.back();
        undoSteps.pop_back();
        const auto addedIndex = step.added != nullptr ? indexOfInstance (step.added) : -1;

        if (step.removed != nullptr)
        {
            // For a replacement the newcomer leaves first, so the recorded index fits again:
            // replaced at slot 1, the new one goes and the old one returns to 1. Passing false
            // keeps the undo from recording a step of its own.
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
    // The chain may have become shorter; an index equal to the slot count appends. A plug-in
    // removed from slot 4 returns at slot 2 when only two slots are left.
    auto slot = juce::jlimit (0, chain.getNumSlots(), record.index);

    if (onBeforeSlotRestored != nullptr)
        onBeforeSlotRestored (slot);

    juce::String error;

    // A plug-in disabled since its removal is not loaded; an unavailable slot takes its place and
    // keeps the saved state. The error stays empty, so name, icon and scenes are restored for it
    // too.
    if (manager.isDisabled (record.description))
        chain.addUnavailableSlot (record.description, record.state, record.bypassed, "Disabled", slot);
    else
        error = chain.insertPlugin (record.description, manager.getFormatManager(), record.state, record.bypassed, slot);

    if (error.isNotEmpty())
    {
        showChainError ("Could not restore plugin", error);
        return false;
    }

    // The instrument sits first in a keys chain whatever index was recorded, so the settings below
    // must go to slot 0.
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
    // Starts at the parent, so focus goes to the nearest enclosing component that wants keys and
    // not to this view.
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

// Returns the gap to drop into, from 0 before the first row to n after the last, -1 when there is
// nothing to reorder, or -2 to keep the present marker. For row 1 at y 72 with height 56 the edge
// is 18: up to 90 gives 1 and from 110 gives 2. Between them a shown marker stays, so it does not
// flicker; without one the middle at 100 decides.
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

    // The drag description carries the row's slot number, checked again because the chain may have
    // changed since the drag began.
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

    // Over the middle of a row the result is -2, so the plug-in goes where the marker was last
    // shown.
    if (target < 0)
        target = dropIndex;

    if (dropIndex != -1)
    {
        dropIndex = -1;
        repaint();
    }

    if (target < 0)
        return;

    // Gaps are counted with the dragged row still in place, so a move down loses one: from 0 to
    // gap 2 ends at slot 1. From 1, gaps 1 and 2 both give 1, which is no move.
    const auto to = from < target ? target - 1 : target;

    if (to != from)
        moveSlot (from, to);
}

void PluginChainComponent::paintOverChildren (juce::Graphics& g)
{
    const auto n = (int) rows.size();

    if (n < 2 || dropIndex < 0)
        return;

    // The marker's centre line lies midway between two neighbours: a row ending at 56 and the next
    // at 72 give 64, so the box starts at 53. It is drawn over the rows because its 22 px are more
    // than the 16 px gap.
    int a;

    if (dropIndex >= n)
        a = (rows.back()->getBottom() + addButton.getY()) / 2;
    else if (dropIndex > 0)
        a = (rows[(size_t) dropIndex - 1]->getBottom() + rows[(size_t) dropIndex]->getY()) / 2;
    else
        a = rows[0]->getY() <= 0 ? rows[0]->getY() : rows[0]->getY() / 2;

    // Keeps the box inside the view: before a first row at y 0 the top would be -11 and becomes 0.
    const auto top = juce::jmax (0, juce::jmin (a - 11, getHeight() - 22));
    const juce::Rectangle<float> box ((float) getWidth() * 0.5f - 84.0f, (float) top, 168.0f, 22.0f);

    g.setColour (Palette::accent);
    g.fillRoundedRectangle (box, 6.0f);
    g.setColour (Palette::textPrimary);
    g.setFont (uiFont (11.0f, juce::Font::bold));
    g.drawText ("MOVE PLUGIN HERE", box.toNearestInt(), juce::Justification::centred, false);
}
