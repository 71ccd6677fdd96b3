/*
 * Shows the preset or setlist header, the scene buttons and the song list, and passes clicks out
 * through hooks without changing the rig itself. The owner pushes state in: showSetlistSwitch()
 * lights the mode toggles, showHeader() sets names, tooltips and enabled states, and showScenes()
 * the scene buttons. showHeader() writes the name without its asterisk, so showUnsaved() has to
 * follow it for unsaved edits to stay marked. Properties set on the buttons carry state to the
 * code that draws them. resized() works from setlistMode, songListShown and the buttons'
 * visibility, so these must be current before it runs.
 */
#include "ui/PresetBarView.h"
#include "controls/KeyHints.h"
#include "controls/ShortcutManager.h"
#include "rig/Preset.h"
#include "ui/ControlStyles.h"
#include "look/Palette.h"
#include "ui/StrumhallLookAndFeel.h"

namespace
{
    constexpr int barHeight = 96;
    constexpr int songRowHeight = 30;
}

//==============================================================================
void PresetBarView::SceneBarButton::mouseDown (const juce::MouseEvent& e)
{
    // A right-button press never clicks the button.
    if (e.mods.isPopupMenu())
        return;

    juce::TextButton::mouseDown (e);
}

void PresetBarView::SceneBarButton::mouseUp (const juce::MouseEvent& e)
{
    // A right-button release opens the scene menu; it never clicks.
    if (e.mods.isPopupMenu())
    {
        // The bar is found through the parents, and the scene comes from the button's sceneIndex
        // property. A release outside the button opens nothing, so a right press can be cancelled
        // by dragging away.
        if (auto* bar = findParentComponentOfClass<PresetBarView>();
            bar != nullptr && bar->onSceneMenu != nullptr && contains (e.getPosition()))
            bar->onSceneMenu ((int) getProperties()[StyleProperty::sceneIndex]);

        return;
    }

    juce::TextButton::mouseUp (e);
}

//==============================================================================
PresetBarView::PresetBarView (juce::ListBoxModel& songListModel)
{
    // The hooks are read at click time, so the owner may set them after construction, and one left
    // unset makes its button do nothing.
    auto call = [] (const std::function<void()>& hook) { if (hook != nullptr) hook(); };

    // PRESET / SETLIST switch.
    for (auto& [button, text] : { std::pair<juce::TextButton*, const char*> { &presetToggle, "PRESET" },
                                  std::pair<juce::TextButton*, const char*> { &setlistToggle, "SETLIST" } })
    {
        ControlStyles::headerButton (*button);
        ControlStyles::caption (*button, text, "modeToggle", true);
        // The shared radio group lets only one of the two toggles be on at a time.
        button->setRadioGroupId (1);
        ControlStyles::transparentPad (*button);
        addAndMakeVisible (*button);
    }

    // Preset name and the song stepping buttons.
    ControlStyles::headerButton (presetNameButton);
    presetNameButton.setComponentID ("presetName");
    presetNameButton.setColour (juce::TextButton::buttonColourId, Palette::panel);
    addAndMakeVisible (presetNameButton);
    ControlStyles::iconButton (previousSongButton, "presetPrev");
    previousSongButton.setTooltip ("Previous song");
    // Added hidden, like the other setlist controls below; showHeader() shows them in setlist
    // mode.
    addChildComponent (previousSongButton);
    ControlStyles::iconButton (nextSongButton, "presetNext");
    nextSongButton.setTooltip ("Next song");
    addChildComponent (nextSongButton);
    ControlStyles::iconButton (setlistExpandButton, "setlistExpand");
    setlistExpandButton.setTooltip ("Expand setlist");
    // The button flips its own state before onClick runs, so the handler below passes on the new
    // state. showHeader() later sets it to what the owner decided.
    setlistExpandButton.setClickingTogglesState (true);
    addChildComponent (setlistExpandButton);

    // Songs of the current setlist.
    setlistSongList.setModel (&songListModel);
    setlistSongList.setRowHeight (songRowHeight);
    // The outline takes a pixel above and one below the rows, which getIdealHeight() allows for.
    setlistSongList.setOutlineThickness (1);
    setlistSongList.getViewport()->setScrollBarsShown (false, false);
    setlistSongList.setColour (juce::ListBox::backgroundColourId, Palette::panel);
    setlistSongList.setColour (juce::ListBox::outlineColourId, Palette::outline);
    addChildComponent (setlistSongList);

    // Save, browse, revert.
    ControlStyles::iconButton (savePresetButton, "presetSave");
    ControlStyles::iconButton (browsePresetsButton, "presetBrowse");
    ControlStyles::iconButton (revertPresetButton, "presetRevert");
    KeyHints::tag (savePresetButton, ShortcutManager::savePreset);
    KeyHints::tag (presetNameButton, ShortcutManager::presetBrowser);
    KeyHints::tag (previousSongButton, ShortcutManager::previousPreset);
    KeyHints::tag (nextSongButton, ShortcutManager::nextPreset);
    addAndMakeVisible (savePresetButton);
    addAndMakeVisible (browsePresetsButton);

    addAndMakeVisible (revertPresetButton);

    // Scene bar.
    for (int i = 0; i < 4; ++i)
    {
        auto& b = sceneButtons[i];
        // A click does not light a scene by itself; the lit one follows the sceneActive property,
        // which showScenes() sets from the scene that is really active.
        b.setClickingTogglesState (false);
        b.setColour (juce::TextButton::buttonColourId, Palette::panel);
        b.setColour (juce::TextButton::textColourOffId, Palette::textPrimary);
        b.setButtonText (getDefaultSceneName (i));
        b.setComponentID ("sceneLetter");
        // Besides the drawing code, SceneBarButton::mouseUp() reads this index to name the scene
        // whose menu is wanted.
        b.getProperties().set (StyleProperty::sceneIndex, i);
        b.getProperties().set (StyleProperty::sceneBar, true);
        KeyHints::tag (b, ShortcutManager::sceneAction (i));
        b.getProperties().set (StyleProperty::sceneActive, i == 0);   // a new rig plays scene A
        // Without keyboard focus, a click on a scene leaves the keys with the component that had
        // them.
        b.setWantsKeyboardFocus (false);
        b.onClick = [this, i]
        {
            if (onSceneClicked != nullptr)
                onSceneClicked (i);
        };
        addAndMakeVisible (b);
    }

    addSceneButton.setColour (juce::TextButton::buttonColourId, Palette::panel);
    addSceneButton.setColour (juce::TextButton::textColourOffId, Palette::textPrimary);
    addSceneButton.setButtonText ("+");
    addSceneButton.setComponentID ("addScene");
    addSceneButton.setWantsKeyboardFocus (false);
    addSceneButton.setTooltip ("Add a scene. It starts as a copy of scene A, then keeps its own settings for every plugin. "
                               "A plugin's row shows a scene's letter when it differs from A. "
                               "To start a scene again from A, right-click A > Copy to scene.");
    addAndMakeVisible (addSceneButton);

    presetNameButton.setButtonText ("No Preset");
    presetNameButton.getProperties().set (StyleProperty::placeholder, true);

    // The controls' clicks.
    presetToggle.onClick = [this, call] { call (onPresetToggle); };
    setlistToggle.onClick = [this, call] { call (onSetlistToggle); };
    previousSongButton.onClick = [this, call] { call (onPreviousSong); };
    nextSongButton.onClick = [this, call] { call (onNextSong); };
    setlistExpandButton.onClick = [this]
    {
        if (onExpandClicked != nullptr)
            onExpandClicked (setlistExpandButton.getToggleState());
    };
    addSceneButton.onClick = [this, call] { call (onAddScene); };
    // This listener sees the mouse events of the name button itself, not of any children, and its
    // popup flag is what onClick reads below.
    presetNameButton.addMouseListener (&presetNameClicks, false);
    presetNameButton.onClick = [this]
    {
        // Reads the flag and clears it in one step, so a popup click does not mark the next click,
        // which may come from the keyboard, as a popup too.
        const auto popup = std::exchange (presetNameClicks.popup, false);

        if (onNameClicked != nullptr)
            onNameClicked (popup);
    };
    savePresetButton.onClick = [this, call] { call (onSave); };
    revertPresetButton.onClick = [this, call] { call (onRevert); };
    browsePresetsButton.onClick = [this]
    {
        if (onBrowse != nullptr)
            onBrowse (browsePresetsButton);
    };
}

// The pointers are to members of this bar, so a caller must not use them after the bar is gone.
// All four scene buttons are included, hidden ones too.
std::vector<juce::Component*> PresetBarView::getMouseWatchedControls()
{
    return { &presetNameButton, &savePresetButton, &previousSongButton, &nextSongButton,
             &sceneButtons[0], &sceneButtons[1], &sceneButtons[2], &sceneButtons[3] };
}

//==============================================================================
void PresetBarView::showSetlistSwitch (bool inSetlistMode)
{
    // Only the flag and the toggles change here; the layout follows with the next showHeader() or
    // resize.
    setlistMode = inSetlistMode;

    for (auto [button, active] : { std::pair<juce::TextButton*, bool> { &presetToggle, ! inSetlistMode },
                                   std::pair<juce::TextButton*, bool> { &setlistToggle, inSetlistMode } })
    {
        // Set without a notification, so showing the mode does not run the click handlers and
        // switch it again.
        button->setToggleState (active, juce::dontSendNotification);
        button->setColour (juce::TextButton::textColourOffId, active ? Palette::accent : Palette::textSecondary);
        button->setColour (juce::TextButton::textColourOnId, Palette::accent);
    }
}

void PresetBarView::showHeader (const Header& state)
{
    // Set first, because resized() may run further down and reads it.
    setlistMode = state.setlistMode;
    // Outside setlist mode the setlist and song are treated as absent, whatever the state holds,
    // so the code below needs fewer mode checks.
    const auto* setlist = state.setlistMode ? state.setlist : nullptr;
    const auto* song = state.setlistMode ? state.song : nullptr;
    const auto& unlinked = state.unlinkedPreset;
    const auto numSongs = setlist != nullptr ? setlist->songs.size() : 0;

    // The preset's name, or the song's.
    juce::String header;

    // The header falls back step by step: in setlist mode a song's name, then its band, then
    // "Untitled". A name of spaces counts as empty.
    if (! state.setlistMode)
        header = state.hasPreset ? state.presetName : juce::String ("No Preset");
    else if (song == nullptr)
        header = "No Song";
    else if (song->name.trim().isNotEmpty())
        header = song->name;
    else
        header = song->band.trim().isNotEmpty() ? song->band : juce::String ("Untitled");

    // The SETLIST toggle names the setlist beside its caption.
    const juce::String detail = state.setlistMode ? (setlist != nullptr ? setlist->name : juce::String ("No Setlist"))
                                                  : juce::String();

    // The toggle's width depends on this text, so a new one needs a new layout. Before the bar has
    // a size there is nothing to lay out, and the first real resize picks the text up.
    if (setlistToggle.getProperties()[StyleProperty::detail].toString() != detail)
    {
        setlistToggle.getProperties().set (StyleProperty::detail, detail);

        if (! getLocalBounds().isEmpty())
            resized();

        setlistToggle.repaint();
    }

    // The title is what screen readers announce; the setlist's name is otherwise only a property
    // that the drawing code uses.
    setlistToggle.setTitle (state.setlistMode && setlist != nullptr && setlist->name.isNotEmpty() ? "SETLIST: " + setlist->name
                                                                                                  : juce::String ("SETLIST"));

    presetNameButton.setButtonText (header);
    // Marks the header as a placeholder, so that it can be drawn unlike a real name.
    presetNameButton.getProperties().set (StyleProperty::placeholder, header == "No Preset" || header == "No Song");
    presetNameButton.setTooltip (state.setlistMode || state.hasPreset ? header : juce::String());

    // Under the name, in setlist mode: the preset that plays for the song.
    juce::String subtitle;

    if (song != nullptr)
    {
        const auto linked = song->preset.trim();

        // A preset playing without a link to the song comes before the linked one, since it is
        // what sounds now; subtitleWarn below is set in the same case.
        if (unlinked.isNotEmpty())
            subtitle = "Preset: " + unlinked + " - not linked to this song";
        else if (linked.isNotEmpty())
            subtitle = "Preset: " + linked;
        else
            subtitle = "No preset linked";

        // The band goes in front only when the song has a name; without one the band is already
        // the header and would show twice. The separator is given as UTF-8 bytes, which a plain
        // string literal would not carry into a juce::String.
        if (song->band.trim().isNotEmpty() && song->name.trim().isNotEmpty())
            subtitle = song->band + juce::String (juce::CharPointer_UTF8 ("  \xc2\xb7  ")) + subtitle;
    }

    presetNameButton.getProperties().set (StyleProperty::subtitle, subtitle);
    presetNameButton.getProperties().set (StyleProperty::subtitleWarn, unlinked.isNotEmpty());
    presetNameButton.getProperties().set (StyleProperty::accentSuffix, juce::String());
    presetNameButton.repaint();

    // Save, revert and browse.
    revertPresetButton.setEnabled (state.hasPreset || unlinked.isNotEmpty());
    savePresetButton.setTooltip (ShortcutManager::withKeyHint (state.setlistMode ? "Save preset for this song"
                                                               : ! state.hasPreset ? "Save as new preset" : "Save to current preset",
                                                               ShortcutManager::savePreset));
    revertPresetButton.setTooltip (unlinked.isNotEmpty() ? "Revert to this song's saved preset"
                                                         : "Revert changes since this preset was loaded");
    browsePresetsButton.setTooltip (state.setlistMode ? "Open Setlist Manager" : "Open Preset Manager");

    // Song stepping and the song list, in setlist mode only.
    const auto expanded = state.setlistMode && state.expanded;
    songListShown = expanded;
    previousSongButton.setVisible (state.setlistMode);
    nextSongButton.setVisible (state.setlistMode);
    setlistExpandButton.setVisible (state.setlistMode);
    previousSongButton.setTooltip (ShortcutManager::withKeyHint ("Previous song", ShortcutManager::previousPreset));
    nextSongButton.setTooltip (ShortcutManager::withKeyHint ("Next song", ShortcutManager::nextPreset));
    // Stepping needs at least two songs, while expanding needs one. Without a setlist numSongs is
    // 0 and all three are disabled.
    previousSongButton.setEnabled (numSongs > 1);
    nextSongButton.setEnabled (numSongs > 1);
    setlistExpandButton.setEnabled (numSongs > 0);
    setlistExpandButton.setToggleState (expanded, juce::dontSendNotification);
    setlistExpandButton.setTooltip (expanded ? "Collapse setlist" : "Expand setlist");
    setlistSongList.setVisible (expanded);

    // A current index without a song is not trusted: -1 clears the selection.
    refreshSongList (state.song != nullptr ? state.currentSong : -1);

    // The layout above, if it ran, still used the old songListShown, so setlist mode is laid out
    // again here to give the list its bounds or take them away.
    if (state.setlistMode && ! getLocalBounds().isEmpty())
        resized();
}

void PresetBarView::refreshSongList (int currentSong)
{
    // The list must take in the model's new row count first, or a row that was just added could
    // not be selected.
    setlistSongList.updateContent();

    if (currentSong >= 0)
        setlistSongList.selectRow (currentSong, true, true);
    else
        setlistSongList.deselectAllRows();

    setlistSongList.repaint();
}

void PresetBarView::showUnsaved (bool dirty, bool writing)
{
    // Saving is blocked while a write is under way; the glow and the asterisk follow dirty alone.
    savePresetButton.setEnabled (! writing);

    for (auto* b : { &savePresetButton, &revertPresetButton })
    {
        b->getProperties().set (StyleProperty::glow, dirty);
        b->repaint();
    }

    auto text = presetNameButton.getButtonText();

    // The old mark is removed before a new one is added, so repeated calls do not pile them up:
    // "Lead*" becomes "Lead", then "Lead*" again while dirty. The two placeholders get no mark.
    while (text.endsWithChar ('*'))
        text = text.dropLastCharacters (1);

    if (dirty && text != "No Preset" && text != "No Song")
        text << "*";

    if (text != presetNameButton.getButtonText())
        presetNameButton.setButtonText (text);
}

void PresetBarView::showScenes (const juce::StringArray& names, int activeScene, const juce::StringArray& tooltips)
{
    // A scene exists when it has a name. With no names at all the rig has no scenes yet, and A
    // stands alone as the starting point.
    bool anyNamed = false;

    for (const auto& n : names)
        anyNamed = anyNamed || n.isNotEmpty();

    bool layoutChanged = false;
    int defined = 0;

    for (int i = 0; i < 4; ++i)
    {
        auto& b = sceneButtons[i];
        const auto isDefined = names[i].isNotEmpty();
        defined += isDefined ? 1 : 0;
        // With no names only A shows; with the names "Clean", "", "Solo", "" the first and third
        // buttons show. A StringArray gives an empty string past its end, so a short list is fine.
        const auto visible = (i == 0 && ! anyNamed) || isDefined;

        if (b.isVisible() != visible)
        {
            b.setVisible (visible);
            layoutChanged = true;
        }

        b.setButtonText (isDefined ? names[i] : getDefaultSceneName (i));
        b.getProperties().set (StyleProperty::sceneIndex, i);
        b.getProperties().set ("sceneEnabled", true);
        // A is not lit while no scene is defined, even when activeScene is 0.
        b.getProperties().set (StyleProperty::sceneActive, i == activeScene && (anyNamed || i != 0));
        b.getProperties().set (StyleProperty::sceneBar, true);
        b.setTooltip (i == 0 && ! anyNamed ? juce::String ("Scene A. Use + to add scenes.") : tooltips[i]);
        b.repaint();
    }

    // The + button goes once all four scenes are defined.
    const auto addVisible = defined < 4;

    if (addSceneButton.isVisible() != addVisible)
    {
        addSceneButton.setVisible (addVisible);
        layoutChanged = true;
    }

    // Hidden buttons take up no room, so a change of visibility moves their neighbours and alters
    // the width left for the name. Changed names alone need no layout, as every scene button is 32
    // wide.
    if (layoutChanged)
        resized();
}

int PresetBarView::getIdealHeight (bool showsSongList, int numSongs) const
{
    // The base 96 is a margin of 16, row 1 of 18, a gap of 8, row 2 of 38 and a margin of 16. The
    // list adds a gap of 8 and 2 for its outline, so three songs give 3 * 30 + 106 = 196. An empty
    // list keeps the height of one row.
    return showsSongList ? juce::jmax (1, numSongs) * songRowHeight + 106 : barHeight;
}

//==============================================================================
void PresetBarView::resized()
{
    // The margins are 16 on each side. The clamps here and below keep sizes from going negative
    // when the bar is smaller than its margins.
    const auto innerWidth = juce::jmax (0, getWidth() - 32);
    const auto innerHeight = juce::jmax (0, getHeight() - 32);
    const auto x = 16, right = 16 + innerWidth;

    // Row 1: PRESET, SETLIST (as wide as its caption and the setlist's name) and the expand button.
    const auto row1 = juce::jmin (innerHeight, 18);
    presetToggle.setBounds (x, 16, juce::jmin (innerWidth, 58), row1);

    const auto font = headingFont (12.0f, juce::Font::bold);
    const auto detail = setlistToggle.getProperties()[StyleProperty::detail].toString();
    const auto toggleX = juce::jmin (right, presetToggle.getRight() + 10);
    const auto room = right - toggleX;
    // Measured with the heading font at size 12, so the toggle is as wide as its caption plus, if
    // there is one, the setlist's name with space between them.
    auto toggleWidth = juce::roundToInt (font.getStringWidthFloat (setlistToggle.getButtonText()))
                     + (detail.isNotEmpty() ? juce::roundToInt (font.getStringWidthFloat (detail)) + 21 : 4);
    toggleWidth = juce::jmax (64, toggleWidth);

    // Keeps 28 free at the right for the expand button, which takes a gap of 4 and a width of 18.
    // A bar 600 wide leaves 500 from the toggle's left edge, so a long name is held to 472.
    if (setlistMode)
        toggleWidth = juce::jmin (toggleWidth, juce::jmax (64, room - 28));

    setlistToggle.setBounds (toggleX, 16, juce::jmax (0, juce::jmin (toggleWidth, room)), row1);
    setlistExpandButton.setBounds (setlistMode ? juce::Rectangle<int> (setlistToggle.getRight() + 4, 16 + (row1 - 18) / 2, 18, 18)
                                               : juce::Rectangle<int>());

    // Row 2, from the right: revert, browse, save, the scene buttons, in
    // setlist mode the song buttons, and the name in the rest.
    const auto y2 = 16 + row1 + juce::jmin (innerHeight - row1, 8);
    // At the usual height of 96, row 2 starts at 42 and is 38 high, which leaves the bottom margin
    // of 16.
    const auto rowHeight = juce::jmin (juce::jmax (0, 16 + innerHeight - y2), 38);
    auto edge = right;

    // Places a control against the moving right edge, then moves the edge past it and its gap, so
    // the order of the calls is the order on screen from right to left.
    auto takeRight = [&] (juce::Component& c, int w, int h, int y, int gapAfter)
    {
        edge -= w;
        c.setBounds (edge, y, w, h);
        edge -= gapAfter;
    };

    // In a bar 600 wide the edge starts at 584: revert lands at 546, browse at 502 and save at
    // 458, and the edge is left at 448.
    takeRight (revertPresetButton, 38, rowHeight, y2, 6);
    takeRight (browsePresetsButton, 38, rowHeight, y2, 6);
    takeRight (savePresetButton, 38, rowHeight, y2, 10);

    const auto sceneY = y2 + (rowHeight - 28) / 2;
    bool anyScene = false;

    // Runs from the right, so on screen the scenes read in order from the left with + after the
    // last one.
    for (auto* b : { static_cast<juce::Component*> (&addSceneButton), static_cast<juce::Component*> (&sceneButtons[3]),
                     static_cast<juce::Component*> (&sceneButtons[2]), static_cast<juce::Component*> (&sceneButtons[1]),
                     static_cast<juce::Component*> (&sceneButtons[0]) })
    {
        if (! b->isVisible())
        {
            b->setBounds ({});
            continue;
        }

        // The gap of 4 comes before every visible button but the first, so hidden ones leave no
        // hole. From an edge of 448, + lands at 416 and a lone A at 380.
        if (anyScene)
            edge -= 4;

        anyScene = true;
        edge -= 32;
        b->setBounds (edge, sceneY, 32, 28);
    }

    if (anyScene)
        edge -= setlistMode ? 8 : 10;

    if (setlistMode)
    {
        takeRight (nextSongButton, 30, rowHeight, y2, 4);
        takeRight (previousSongButton, 30, rowHeight, y2, 6);
    }
    else
    {
        previousSongButton.setBounds ({});
        nextSongButton.setBounds ({});
    }

    // The name takes what is left: with the edge at 380 after a lone A, less the gap of 10, it
    // runs from 16 to 370. In a narrow bar it shrinks to nothing before it can overlap the
    // buttons.
    presetNameButton.setBounds (x, y2, juce::jmax (0, edge - x), rowHeight);

    // The expanded song list under the rows.
    if (songListShown)
    {
        const auto listY = y2 + rowHeight + 8;
        // For three songs at the ideal height of 196 the list starts at 88 and gets 92, exactly
        // three rows of 30 and the outline.
        setlistSongList.setBounds (x, listY, innerWidth, juce::jmax (0, 16 + innerHeight - listY));
    }
    else
    {
        setlistSongList.setBounds ({});
    }
}

void PresetBarView::paint (juce::Graphics& g)
{
    ControlStyles::paintPanel (g, getLocalBounds());
}
