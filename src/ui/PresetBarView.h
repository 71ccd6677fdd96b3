#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <vector>

#include "tools/SetlistManager.h"
#include "platform/Hook.h"

// The preset bar of the main view: the PRESET / SETLIST switch, the preset or
// song name with the song stepping, save, browse and revert buttons, the
// scene bar (A to D and "+"), and in setlist mode the expanded song list. It
// lays out and paints its panel and makes its texts from the state the main
// component hands it; clicks go out through its hooks. Message thread only.
class PresetBarView : public juce::Component
{
public:
    // The song list shows the rows of this model.
    explicit PresetBarView (juce::ListBoxModel& songListModel);

    //==============================================================================
    // Hooks, empty until the main component fills them.
    Hook<void()> onPresetToggle, onSetlistToggle, onPreviousSong, onNextSong, onSave, onRevert, onAddScene;
    // A click on the name; popup is true for a right-click.
    Hook<void (bool popup)> onNameClicked;
    Hook<void (juce::Component& button)> onBrowse;
    Hook<void (bool expanded)> onExpandClicked;
    Hook<void (int scene)> onSceneClicked, onSceneMenu;

    //==============================================================================
    // What the bar shows of the rig and the setlist.
    struct Header
    {
        bool setlistMode = false, expanded = false;
        const SetlistManager::Setlist* setlist = nullptr;   // the current setlist, in setlist mode
        const SetlistManager::Song* song = nullptr;         // its current song
        int currentSong = -1;
        bool hasPreset = false;
        juce::String presetName;                            // the selected library preset's
        juce::String unlinkedPreset;                        // the preset played instead of the song's
    };

    void showHeader (const Header&);
    // The unsaved marker: the name's "*" and the glow of save and revert;
    // the save button waits while a write runs.
    void showUnsaved (bool dirty, bool writing);
    void showSetlistSwitch (bool setlistMode);
    // The four scene buttons from the live names (empty for undefined scenes).
    void showScenes (const juce::StringArray& names, int activeScene, const juce::StringArray& tooltips);

    // The bar's height: taller by the song list's rows when that shows.
    int getIdealHeight (bool songListShown, int numSongs) const;

    // Where the preset and setlist menus and a scene's menu open.
    juce::Component& getNameButton() noexcept           { return presetNameButton; }
    juce::Component& getSceneButton (int scene)         { return sceneButtons[juce::jlimit (0, 3, scene)]; }
    std::vector<juce::Component*> getMouseWatchedControls();

    void resized() override;
    void paint (juce::Graphics&) override;

    // A scene button: a right-button press never clicks it, and its release
    // opens the scene menu.
    class SceneBarButton : public juce::TextButton
    {
    public:
        void mouseDown (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;
    };

private:
    void refreshSongList (int currentSong);

    // Tells a right-click on the preset name apart from a click.
    struct PopupClickWatcher : juce::MouseListener
    {
        void mouseDown (const juce::MouseEvent& e) override   { popup = e.mods.isPopupMenu(); }
        bool popup = false;
    };

    juce::TextButton presetToggle, setlistToggle;
    juce::TextButton presetNameButton;
    juce::TextButton setlistExpandButton, previousSongButton, nextSongButton, savePresetButton,
                     browsePresetsButton, revertPresetButton;
    SceneBarButton sceneButtons[4];
    juce::TextButton addSceneButton;
    juce::ListBox setlistSongList;
    PopupClickWatcher presetNameClicks;
    bool setlistMode = false, songListShown = false;

    friend class MainComponentInspector;   // tests look at the controls in place
    friend class SceneCommandsInspector;
    friend class PresetCommandsInspector;
    friend class HeaderRefreshInspector;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBarView)
};
