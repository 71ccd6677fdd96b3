#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include "platform/Hook.h"

class DialogHost;

// The right-click menus of the main view: the PLAY / PRACTICE / JAM buttons'
// menu (their manager windows and learning their action) and the learn menu
// of every other control that runs an action (KeyHints::actionForComponent). The main component hands it every right-button press
// it hears, its own children's and the nested ones of the tool panels and
// the Jam view; controls whose views open a menu of their own are told
// apart with setOwnMenuControls() and left alone.
//
// A right-button press never clicks the button it opens a menu on. Menus
// are asynchronous, and their results run only while the DialogHost is open.
// The results call the hooks the main component fills. Message thread only.
class MainContextMenus
{
public:
    enum ItemId { learnKeyId = 1, learnMidiId = 2, openManagerId = 3, openSetlistManagerId = 4 };
    enum ModeButton { playButton = 0, practiceButton = 1, jamButton = 2 };

    explicit MainContextMenus (DialogHost&);

    //==============================================================================
    // Hooks, empty until the main component fills them.
    Hook<void (int action)> learnKey, learnMidi;
    // The Preset Manager (false) or the Setlist Manager (true).
    Hook<void (bool setlists)> showLibraryManager;
    Hook<void()> showPracticeManager, showJamManager;

    //==============================================================================
    void setModeButtons (juce::Component& play, juce::Component& practice, juce::Component& jam);
    void setOwnMenuControls (std::vector<juce::Component*> controls);

    // A right-button press on a component; true when a menu opened.
    bool handleRightClick (juce::Component& component);

    // showPlay, togglePractice or toggleJam.
    static int actionForModeButton (int button);

    // The menus and what their items do, as the asynchronous results call them.
    static juce::PopupMenu buildModeMenu (int button);
    void onModeMenuChosen (int button, int id);
    static juce::PopupMenu buildLearnMenu (int action);
    void onLearnMenuChosen (int action, int id);

private:
    int modeButtonIndex (const juce::Component& component) const;
    void show (juce::PopupMenu menu, juce::Component& target, std::function<void (int id)> chosen);

    DialogHost& dialogs;
    juce::Component* modeButtons[3] {};
    std::vector<juce::Component*> ownMenuControls;

    JUCE_DECLARE_NON_COPYABLE (MainContextMenus)
};
