/*
 * Builds the Jam sidebar and derives what it shows from three values: collapsed, tab and scale.
 * The setters change a value and then call the layout hook; collapsed and tab are stored in the UI
 * settings at once, while the scale is left for the caller to store. updateVisibility() shows or
 * hides the children and calls resized() when the mix of collapsed and tab differs from the one
 * last laid out. Layout needs both slots filled, so the constructor puts placeholders in them
 * before it reads the stored state.
 */
#include "jam/JamSidebar.h"
#include "app/UiSettings.h"
#include "jam/JamControlLook.h"
#include "ui/ControlStyles.h"
#include "look/Palette.h"
#include "ui/StrumhallLookAndFeel.h"
#include "look/UiFonts.h"

JamSidebar::JamSidebar()
{
    collapseToggle.setComponentID ("setlistExpand");
    collapseToggle.getProperties().set (StyleProperty::horizontalSidebar, true);
    collapseToggle.setClickingTogglesState (true);
    // The button has already flipped when onClick runs, and its on state means expanded, so
    // collapsed is the inverse of the new state.
    collapseToggle.onClick = [this] { setCollapsed (! collapseToggle.getToggleState()); };

    title.setText ("JAM", juce::dontSendNotification);
    ControlStyles::label (title, headingFont (22.0f, juce::Font::bold), Palette::textPrimary, juce::Justification::centredLeft);
    title.getProperties().set (StyleProperty::modeIcon, "jam");
    title.getProperties().set (StyleProperty::modeIconHeight, 28);
    title.setInterceptsMouseClicks (false, false);

    addButton.setComponentID ("controlIncrease");
    addButton.setTooltip ("Add jam session");
    addButton.onClick = [this] { if (onAdd != nullptr) onAdd(); };

    for (auto* tab : { &sessionsTab, &loopsTab })
    {
        tab->setButtonText (tab == &sessionsTab ? "SESSIONS" : "LOOPS");
        tab->setComponentID ("sidebarTab");
        tab->setRadioGroupId (19009);
        // A click does not flip a tab by itself: it runs setTab(), and updateVisibility() then
        // sets both toggles from showLoops.
        tab->setClickingTogglesState (false);
    }

    sessionsTab.setTooltip ("Saved jam sessions");
    loopsTab.setTooltip ("Loop WAVs from your loop folder; drag one onto A or B");
    sessionsTab.onClick = [this] { setTab (false); };
    loopsTab.onClick = [this] { setTab (true); };

    ControlStyles::textField (search, "Search jams", semiBoldFont (14.0f), 32);
    search.getProperties().set (StyleProperty::searchIcon, true);
    search.setTitle ("Search jams");
    search.onTextChange = [this] { searchChanged(); };
    search.onEscapeKey = [this]
    {
        search.clear();
        search.giveAwayKeyboardFocus();
        // clear() sends no text change of its own, so the listeners are told by hand; without this
        // they would keep filtering by the old text.
        searchChanged();
    };

    groupFilter.getProperties().set (StyleProperty::nameDropdown, true);
    groupFilter.addItem ("All sessions", 1);
    groupFilter.addItem ("Ungrouped", 2);
    groupFilter.addSeparator();
    groupFilter.setSelectedId (1, juce::dontSendNotification);
    groupFilter.setTooltip ("Filter sessions by group. Right-click a jam to move it to a group.");
    groupFilter.setTitle ("Filter jam sessions by group");
    groupFilter.onChange = [this] { if (onGroupFilterChanged != nullptr) onGroupFilterChanged(); };

    folderButton.setComponentID ("recorderFolder");
    folderButton.setTooltip ("Choose loop WAV folder; drag files onto A or B");
    folderButton.onClick = [this] { if (onChooseLoopFolder != nullptr) onChooseLoopFolder(); };

    JamControlLook::panelButton (gear, {}, "toolSettings");
    gear.onClick = [this] { if (onGear != nullptr) onGear(); };

    for (auto* c : std::initializer_list<juce::Component*> { &collapseToggle, &title, &addButton, &sessionsTab, &loopsTab,
                                                             &search, &groupFilter, &folderButton, &gear })
        addAndMakeVisible (c);

    // slot: sessions list, loops browser
    setSessionsList (std::make_unique<juce::Component>());
    setLoopsBrowser (std::make_unique<juce::Component>());

    collapsed = UiSettings::getJamSidebarCollapsed();
    showLoops = UiSettings::getJamSidebarLoops();
    scale = juce::jlimit (0.85f, 1.5f, UiSettings::getJamSidebarScale());
    updateVisibility (false);
}

JamSidebar::~JamSidebar() = default;

// The list must not be null, as it is used at once. The previous one is destroyed by the move, so
// a reference taken earlier from getSessionsList() is dead after this call.
void JamSidebar::setSessionsList (std::unique_ptr<juce::Component> list)
{
    if (sessionsList != nullptr)
        removeChildComponent (sessionsList.get());

    sessionsList = std::move (list);
    sessionsList->setTitle ("Saved Jams");
    addChildComponent (sessionsList.get());
    updateVisibility (false);
    // Swapping a slot leaves the shape unchanged, so updateVisibility() may skip the layout;
    // without this call the new component would keep its own bounds.
    resized();
}

void JamSidebar::setLoopsBrowser (std::unique_ptr<juce::Component> tree)
{
    if (loopsBrowser != nullptr)
        removeChildComponent (loopsBrowser.get());

    loopsBrowser = std::move (tree);
    addChildComponent (loopsBrowser.get());
    updateVisibility (false);
    resized();
}

int JamSidebar::reservedWidth() const
{
    // At scale 1.0 this gives 236, at 1.5 it gives 348; collapsed ignores the scale.
    // JamSizeRules::sidebarWidth() repeats the sum for the window's size, so the two must change
    // together.
    return collapsed ? 60 : juce::roundToInt (224.0f * scale) + 12;
}

void JamSidebar::setCollapsed (bool shouldCollapse)
{
    collapsed = shouldCollapse;
    UiSettings::setJamSidebarCollapsed (collapsed);
    // The panel does not know whether the Jam Manager is open and passes false; the gear's glow
    // and tooltip stay that way until the owner next passes true.
    updateVisibility (false);

    if (onLayoutChanged != nullptr)
        onLayoutChanged();
}

void JamSidebar::setTab (bool loops)
{
    // Choosing the tab that already shows only sets the toggles again: the search text stays,
    // nothing is stored and no hook is called.
    if (loops == showLoops)
    {
        updateVisibility (false);
        return;
    }

    showLoops = loops;
    UiSettings::setJamSidebarLoops (loops);
    const auto prompt = loops ? "Search loops" : "Search jams";
    search.setTextToShowWhenEmpty (prompt, Palette::textSecondary);
    search.setTitle (prompt);

    // A search does not carry over to the other tab. showLoops has already changed here, so a
    // listener that asks showsLoops() gets the new tab. An empty box sends nothing.
    if (! search.isEmpty())
    {
        search.clear();
        searchChanged();
    }

    updateVisibility (false);

    if (onLayoutChanged != nullptr)
        onLayoutChanged();
}

// Runs for each step of a corner drag, so it only clamps and tells the owner; JamSidebarResizer
// stores the result when the drag ends.
void JamSidebar::setScale (float newScale)
{
    scale = juce::jlimit (0.85f, 1.5f, newScale);

    if (onLayoutChanged != nullptr)
        onLayoutChanged();
}

void JamSidebar::updateVisibility (bool jamManagerOpen)
{
    const auto expanded = ! collapsed;
    JamControlLook::setToggle (collapseToggle, expanded);
    JamControlLook::setTooltip (collapseToggle, expanded ? "Hide Jam sessions" : "Show Jam sessions");
    JamControlLook::setVisible (gear, collapsed);
    JamControlLook::setTooltip (gear, jamManagerOpen ? "Close Jam Manager" : "Jam sessions: save, load, and organise jams");
    JamControlLook::setProperty (gear, StyleProperty::glow, jamManagerOpen);
    JamControlLook::setVisible (sessionsTab, expanded);
    JamControlLook::setVisible (loopsTab, expanded);
    JamControlLook::setToggle (sessionsTab, ! showLoops);
    JamControlLook::setToggle (loopsTab, showLoops);
    // Collapsed, "+" shows whichever tab is chosen; expanded, it gives its corner to the folder
    // button on LOOPS.
    JamControlLook::setVisible (addButton, collapsed || ! showLoops);
    JamControlLook::setVisible (search, expanded);
    JamControlLook::setVisible (groupFilter, expanded && ! showLoops);
    JamControlLook::setVisible (folderButton, expanded && showLoops);

    if (sessionsList != nullptr)
        JamControlLook::setVisible (*sessionsList, expanded && ! showLoops);

    if (loopsBrowser != nullptr)
        JamControlLook::setVisible (*loopsBrowser, expanded && showLoops);

    // The view asks 30 times a second; the panel is laid out again only after a change.
    const auto shape = (collapsed ? 1 : 0) | (showLoops ? 2 : 0);

    // The shape is 0 for expanded on SESSIONS, 1 for collapsed, 2 for expanded on LOOPS and 3 for
    // both bits. laidOutShape starts at -1, which matches none of them, so the first call always
    // lays out.
    if (shape != laidOutShape)
    {
        laidOutShape = shape;
        resized();
    }
}

void JamSidebar::paint (juce::Graphics& g)
{
    ControlStyles::paintPanel (g, getLocalBounds());
}

void JamSidebar::resized()
{
    // The constructor fills the slots one after the other, and the first setter gets here while
    // the second slot is still null.
    if (sessionsList == nullptr || loopsBrowser == nullptr)
        return;

    // A collapsed panel 48 wide keeps 32 inside the margins, just the toggle's width. At 224 wide,
    // 200 remain: 32 for the toggle, 32 for the corner button and 136 for the title before its
    // inset.
    auto area = getLocalBounds().reduced (collapsed ? 8 : 12);
    auto top = area.removeFromTop (32);
    collapseToggle.setBounds (top.removeFromLeft (32));
    auto corner = top.removeFromRight (32);
    addButton.setBounds (! collapsed && ! showLoops ? corner : juce::Rectangle<int>());
    folderButton.setBounds (! collapsed && showLoops ? corner : juce::Rectangle<int>());
    title.setBounds (collapsed ? juce::Rectangle<int>() : top.reduced (4, 0));
    area.removeFromTop (8);

    if (collapsed)
    {
        // Collapsed, the parts stack downwards: title at y 48, "+" at 80 and gear at 120.
        title.setBounds (area.removeFromTop (24));
        area.removeFromTop (8);
        addButton.setBounds (area.removeFromTop (32));
        area.removeFromTop (8);
        gear.setBounds (area.removeFromTop (32));

        for (auto* c : std::initializer_list<juce::Component*> { &sessionsTab, &loopsTab, &search, &groupFilter,
                                                                 sessionsList.get(), loopsBrowser.get() })
            c->setBounds ({});

        return;
    }

    gear.setBounds ({});
    auto tabs = area.removeFromTop (28);
    // The half is worked out before the strip is cut, so 200 gives 100 each; an odd pixel goes to
    // LOOPS.
    sessionsTab.setBounds (tabs.removeFromLeft (tabs.getWidth() / 2));
    loopsTab.setBounds (tabs);
    area.removeFromTop (8);
    search.setBounds (area.removeFromTop (28));
    area.removeFromTop (10);

    // Both tabs start here at y 126. The LOOPS tree takes all that is left, while the sessions
    // list starts at 166, below the filter and its gap.
    if (showLoops)
    {
        groupFilter.setBounds ({});
        sessionsList->setBounds ({});
        loopsBrowser->setBounds (area);
        return;
    }

    loopsBrowser->setBounds ({});
    groupFilter.setBounds (area.removeFromTop (28));
    area.removeFromTop (12);
    sessionsList->setBounds (area);
}
