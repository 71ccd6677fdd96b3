/*
 * Turns a right-button press on a control into a popup menu, and the chosen item into a hook call.
 * handleRightClick() sorts the component into one with a menu of its own, a mode button or a
 * control with an action, and hands the matching menu to show() with a callback that carries the
 * button or action. The choice comes back later through that callback into onModeMenuChosen() or
 * onLearnMenuChosen(); the learn items of both menus end in the latter. setModeButtons() and
 * setOwnMenuControls() must run before the presses they are to affect, and the pointers they store
 * are only compared here, not followed.
 */
#include "ui/MainContextMenus.h"
#include "controls/KeyHints.h"
#include "controls/ShortcutManager.h"
#include "ui/DialogHost.h"

#include <algorithm>

namespace
{
    void addLearnItems (juce::PopupMenu& menu)
    {
        menu.addItem (MainContextMenus::learnKeyId, "Learn keyboard shortcut...");
        menu.addItem (MainContextMenus::learnMidiId, "Learn MIDI control...");
    }
}

MainContextMenus::MainContextMenus (DialogHost& host) : dialogs (host) {}

void MainContextMenus::setModeButtons (juce::Component& play, juce::Component& practice, juce::Component& jam)
{
    modeButtons[playButton] = &play;
    modeButtons[practiceButton] = &practice;
    modeButtons[jamButton] = &jam;
}

// Replaces the whole list, so a later call must name every such control again.
void MainContextMenus::setOwnMenuControls (std::vector<juce::Component*> controls)
{
    ownMenuControls = std::move (controls);
}

//==============================================================================
int MainContextMenus::actionForModeButton (int button)
{
    // Any value but practiceButton and jamButton gives showPlay, even -1, so handleRightClick()
    // checks the index before it asks.
    if (button == practiceButton)
        return ShortcutManager::togglePractice;

    return button == jamButton ? ShortcutManager::toggleJam : ShortcutManager::showPlay;
}

// Compares addresses, so a child inside a mode button is not found. Slots not yet set are null and
// match nothing, which gives -1.
int MainContextMenus::modeButtonIndex (const juce::Component& component) const
{
    for (int i = 0; i < 3; ++i)
        if (modeButtons[i] == &component)
            return i;

    return -1;
}

//==============================================================================
bool MainContextMenus::handleRightClick (juce::Component& component)
{
    // Tested first, so a listed control keeps its own menu even if it also runs an action.
    if (std::find (ownMenuControls.begin(), ownMenuControls.end(), &component) != ownMenuControls.end())
        return false;

    const auto button = modeButtonIndex (component);
    const auto action = button >= 0 ? actionForModeButton (button) : KeyHints::actionForComponent (&component);

    if (action == ShortcutManager::noAction)
        return false;

    // The press went to the button first and left it down: its release
    // must not click it.
    if (auto* b = dynamic_cast<juce::Button*> (&component))
        b->setState (juce::Button::buttonNormal);

    if (button >= 0)
        show (buildModeMenu (button), component, [this, button] (int id) { onModeMenuChosen (button, id); });
    else
        show (buildLearnMenu (action), component, [this, action] (int id) { onLearnMenuChosen (action, id); });

    return true;
}

void MainContextMenus::show (juce::PopupMenu menu, juce::Component& target, std::function<void (int id)> chosen)
{
    // Fetched before the menu opens and copied into the callback, which asks it before calling
    // chosen, because chosen holds a raw this. An id of 0 means the menu was dismissed without a
    // choice.
    auto open = dialogs.openness();
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&target),
                        [open, chosen = std::move (chosen)] (int id)
                        {
                            if (id != 0 && open())
                                chosen (id);
                        });
}

//==============================================================================
juce::PopupMenu MainContextMenus::buildModeMenu (int button)
{
    static const char* const managers[] = { "Open Preset Manager", "Open Practice Manager", "Open Jam Manager" };
    juce::PopupMenu menu;
    // The limit keeps the index inside the table: -1 gives the first title and 7 the last.
    menu.addItem (openManagerId, managers[juce::jlimit (0, 2, button)]);

    if (button == playButton)
        menu.addItem (openSetlistManagerId, "Open Setlist Manager");

    menu.addSeparator();
    addLearnItems (menu);
    return menu;
}

void MainContextMenus::onModeMenuChosen (int button, int id)
{
    auto call = [] (const std::function<void()>& hook) { if (hook != nullptr) hook(); };

    switch (id)
    {
        // Learning from a mode button's menu applies to that button's action: button 2 leads to
        // toggleJam.
        case learnKeyId:
        case learnMidiId:
            onLearnMenuChosen (actionForModeButton (button), id);
            break;

        case openManagerId:
            if (button == practiceButton)
                call (showPracticeManager);
            else if (button == jamButton)
                call (showJamManager);
            else if (showLibraryManager != nullptr)
                showLibraryManager (false);
            break;

        case openSetlistManagerId:
            // Only the play button's menu has this item, so the id does nothing for another
            // button.
            if (button == playButton && showLibraryManager != nullptr)
                showLibraryManager (true);
            break;

        default:
            break;
    }
}

juce::PopupMenu MainContextMenus::buildLearnMenu (int action)
{
    juce::PopupMenu menu;
    menu.addSectionHeader (ShortcutManager::getActionLabel (action));
    addLearnItems (menu);
    return menu;
}

void MainContextMenus::onLearnMenuChosen (int action, int id)
{
    if (id == learnKeyId && learnKey != nullptr)
        learnKey (action);
    else if (id == learnMidiId && learnMidi != nullptr)
        learnMidi (action);
}
