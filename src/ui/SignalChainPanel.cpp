/*
 * Builds and lays out the signal chain panel around two pieces of state: which chain is shown and
 * whether the keys rig is enabled. setKeysRigEnabled and showChain change that state, showHeader
 * brings toggles, tooltips and visibility in line with it, and resized places the controls for it.
 * After a change of chain both of the latter must therefore run before the panel is right. A click
 * on a tab only calls its hook; the chain changes when showChain is called. Values set from
 * outside are set without notification, so they do not come back through the hooks.
 */
#include "ui/SignalChainPanel.h"
#include "ui/main/RigSession.h"
#include "ui/ControlStyles.h"
#include "look/Palette.h"
#include "ui/StrumhallLookAndFeel.h"

SignalChainPanel::SignalChainPanel (PluginChain& guitarChain, PluginChain& keysChain, PluginManager& plugins,
                                    juce::Component& popupParent)
    : guitarChainView (guitarChain, plugins),
      keysChainView (keysChain, plugins)
{
    signalChainLabel.setText ("SIGNAL CHAIN", juce::dontSendNotification);
    signalChainLabel.setFont (headingFont (12.0f, juce::Font::bold));
    signalChainLabel.setColour (juce::Label::textColourId, Palette::textSecondary);
    addAndMakeVisible (signalChainLabel);

    // The tabs show a chain; their dots switch its path.
    for (auto& [tab, text, tip, index] : { std::tuple<juce::TextButton*, const char*, const char*, int> { &guitarTabButton, "GUITAR", "Show the guitar chain", 0 },
                                           std::tuple<juce::TextButton*, const char*, const char*, int> { &keysTabButton, "KEYS", "Show the keys chain", 1 } })
    {
        ControlStyles::headerButton (*tab);
        ControlStyles::caption (*tab, text, "rigTab", false);
        tab->setTooltip (tip);
        // The index is copied into the lambda, because the loop's temporary list is gone by the
        // time of a click.
        tab->onClick = [this, i = index]
        {
            if (onTabClicked != nullptr)
                onTabClicked (i);
        };
        addAndMakeVisible (*tab);
    }

    // Matches shownChain, which starts at 0.
    guitarTabButton.setToggleState (true, juce::dontSendNotification);

    for (auto& [dot, text] : { std::pair<juce::TextButton*, const char*> { &guitarPathDot, "guitar" },
                               std::pair<juce::TextButton*, const char*> { &keysPathDot, "keys" } })
    {
        ControlStyles::headerButton (*dot);
        ControlStyles::caption (*dot, text, "rigPathDot", true);
        addAndMakeVisible (*dot);
    }

    guitarPathDot.setToggleState (true, juce::dontSendNotification);   // the engine's guitar path plays
    guitarPathDot.onClick = [this]
    {
        // The hook gets the dot's state as it stands after the click, not the one before it.
        if (onGuitarPathClicked != nullptr)
            onGuitarPathClicked (guitarPathDot.getToggleState());
    };
    keysPathDot.onClick = [this]
    {
        if (onKeysPathClicked != nullptr)
            onKeysPathClicked (keysPathDot.getToggleState());
    };

    // Plug-in manager button and the guitar chain.
    ControlStyles::iconButton (managePluginsButton, "managePlugins");
    managePluginsButton.setTooltip ("Manage and scan plugins");
    managePluginsButton.onClick = [this]
    {
        if (onManagePlugins != nullptr)
            onManagePlugins();
    };
    addAndMakeVisible (managePluginsButton);
    // False keeps the viewport from deleting the view, which is a member of this panel.
    guitarChainViewport.setViewedComponent (&guitarChainView, false);
    // Vertical scrolling only: resized makes the view as wide as its viewport.
    guitarChainViewport.setScrollBarsShown (true, false);
    addAndMakeVisible (guitarChainViewport);

    // Keys rig controls, hidden while the keys chain is not shown.
    ControlStyles::gainKnob (keysLevelSlider, popupParent);
    ControlStyles::gainRange (keysLevelSlider, RigSession::keysLevelRange());
    // Set after the range, since a slider fits a value to the range it has at that moment.
    keysLevelSlider.setValue (0.0, juce::dontSendNotification);
    keysLevelSlider.setTooltip ("Instrument level");
    keysLevelSlider.onValueChange = [this]
    {
        if (onKeysLevelChanged != nullptr)
            onKeysLevelChanged (keysLevelSlider.getValue());
    };
    addAndMakeVisible (keysLevelSlider);
    keysLevelSlider.setVisible (false);
    keysMidiButton.setClickingTogglesState (false);
    keysMidiButton.setColour (juce::TextButton::buttonColourId, Palette::panel);
    keysMidiButton.setColour (juce::TextButton::textColourOffId, Palette::textPrimary);
    keysMidiButton.getProperties().set (StyleProperty::dropdown, true);
    keysMidiButton.setTitle ("Keys MIDI input");
    addChildComponent (keysMidiButton);
    keysChainViewport.setViewedComponent (&keysChainView, false);
    keysChainViewport.setScrollBarsShown (true, false);
    addChildComponent (keysChainViewport);
}

//==============================================================================
void SignalChainPanel::setKeysRigEnabled (bool enabled)
{
    keysRigEnabled = enabled;

    for (auto* b : { &guitarTabButton, &keysTabButton, &guitarPathDot, &keysPathDot })
        b->setVisible (enabled);

    // Without the tabs there would be no way back from the keys chain. The viewports follow at the
    // next showHeader.
    if (! enabled)
        shownChain = 0;
}

bool SignalChainPanel::showChain (int tab)
{
    // With the keys rig, 5 becomes 1 and -1 becomes 0; without it, any tab becomes 0.
    tab = keysRigEnabled ? juce::jlimit (0, 1, tab) : 0;
    // The exchange stores the new tab and gives back the old one: going from 0 to 1 returns true,
    // asking for 1 again returns false.
    return std::exchange (shownChain, tab) != tab;
}

void SignalChainPanel::showHeader (bool guitarOn, bool keysOn, bool keysHasPlugins)
{
    const auto keysTab = shownChain == 1;
    // A keys path that is on but has no plug-ins looks muted too, though its dot stays toggled on
    // and its tooltip still offers to mute it.
    const auto keysMuted = ! keysOn || ! keysHasPlugins;

    guitarTabButton.setToggleState (! keysTab, juce::dontSendNotification);
    keysTabButton.setToggleState (keysTab, juce::dontSendNotification);
    guitarTabButton.getProperties().set (StyleProperty::pathMuted, ! guitarOn);
    keysTabButton.getProperties().set (StyleProperty::pathMuted, keysMuted);

    guitarPathDot.setToggleState (guitarOn, juce::dontSendNotification);
    guitarPathDot.getProperties().set (StyleProperty::pathMuted, ! guitarOn);
    keysPathDot.setToggleState (keysOn, juce::dontSendNotification);
    keysPathDot.getProperties().set (StyleProperty::pathMuted, keysMuted);
    guitarPathDot.setTooltip (guitarOn ? "Mute guitar path" : "Unmute guitar path");
    keysPathDot.setTooltip (keysOn ? "Mute keys path" : "Unmute keys path");

    // Setting a property does not repaint a component, so a change of pathMuted alone would not be
    // seen without this.
    for (auto* b : { &guitarTabButton, &keysTabButton, &guitarPathDot, &keysPathDot })
        b->repaint();

    signalChainLabel.setText ("SIGNAL CHAIN", juce::dontSendNotification);
    signalChainLabel.setVisible (true);
    managePluginsButton.setVisible (true);
    guitarChainViewport.setVisible (! keysTab);
    keysChainViewport.setVisible (keysTab);
    keysChainView.setAddButtonText (keysHasPlugins ? "+   ADD PLUGIN" : "+   ADD INSTRUMENT");
    keysLevelSlider.setVisible (keysTab);
    // The keys MIDI button's owner shows it on the KEYS tab when it has a choice to show.
    if (! keysTab)
        keysMidiButton.setVisible (false);
}

void SignalChainPanel::setLoading (bool loading)
{
    // Both views wait, not just the shown one, so a change of tab during the load does not reach
    // an enabled view.
    guitarChainView.setEnabled (! loading);
    keysChainView.setEnabled (! loading);
    signalChainLabel.getProperties().set (StyleProperty::loading, loading);
    // Repaints the children as well, which the caption needs after the change of its property.
    repaint();
}

void SignalChainPanel::setKeysLevel (double db)
{
    // Without notification, or a level set from outside would go out again through
    // onKeysLevelChanged.
    keysLevelSlider.setValue (db, juce::dontSendNotification);
}

//==============================================================================
int SignalChainPanel::getIdealHeight() const
{
    auto& shown = shownChain == 1 ? keysChainView : guitarChainView;
    // The counterpart of resized: 22 px of margins, the 8 px gap and a header row of 30 or 26 px
    // make 60 or 56. A view of 200 px with the keys rig asks for 260, and resized then gives its
    // viewport 260 - 22 - 30 - 8 = 200. Change these numbers together.
    return shown.getIdealHeight() + (keysRigEnabled ? 60 : 56);
}

void SignalChainPanel::resized()
{
    juce::Component* controls[] = { &managePluginsButton, &keysLevelSlider, &keysMidiButton, &guitarTabButton, &guitarPathDot,
                                    &keysTabButton, &keysPathDot, &signalChainLabel, &guitarChainViewport, &keysChainViewport };

    // The mini view has no signal chain.
    if (getLocalBounds().isEmpty())
    {
        // Many sizes below are fixed, such as the 26 px button, and would not shrink to nothing by
        // themselves.
        for (auto* c : controls)
            c->setBounds ({});

        return;
    }

    const auto top = 16, left = 16;
    const auto innerWidth = juce::jmax (0, getWidth() - 32);
    // 16 px above the header row and 6 px below the viewport.
    const auto usable = juce::jmax (0, getHeight() - 22);
    const auto row = juce::jmin (usable, keysRigEnabled ? 30 : 26);
    const auto centred = [&] (int h) { return top + (row - h) / 2; };

    managePluginsButton.setBounds (left + innerWidth - 26, centred (26), 26, 26);
    // The room for the caption, left of the next control. The keys level knob narrows it, and with
    // the keys rig the tabs' left edge replaces it.
    auto free = juce::jmax (0, managePluginsButton.getX() - left);

    if (shownChain == 1)
    {
        keysLevelSlider.setBounds (managePluginsButton.getX() - 8 - 28, centred (28), 28, 28);
        free = juce::jmax (0, keysLevelSlider.getX() - 6 - left);
        // Half of the tabs' 218 px plus an 8 px gap make the 117. At an inner width of 600, free
        // is 532 and the button gets 532 - 300 - 117 = 115 px, from x 433, 8 px right of the tabs'
        // end at 425. In a narrow panel it shrinks to nothing before it would reach the tabs.
        const auto midiWidth = juce::jlimit (0, 120, free - innerWidth / 2 - 117);
        keysMidiButton.setBounds (keysLevelSlider.getX() - 6 - midiWidth, centred (26), midiWidth, 26);
    }
    else
    {
        keysLevelSlider.setBounds ({});
        keysMidiButton.setBounds ({});
    }

    // With the keys rig, the two tabs are centred; each tab's path dot sits
    // at its right end.
    if (keysRigEnabled)
    {
        // 218 is the guitar tab's 112, a gap of 6 and the keys tab's 100. Each dot ends 3 px
        // inside its tab: 91 + 18 = 109 of 112, and 197 + 18 = 215 of 218.
        const auto v = left + (innerWidth - 218) / 2;
        guitarTabButton.setBounds (v, top, 112, row);
        guitarPathDot.setBounds (v + 91, centred (18), 18, 18);
        keysTabButton.setBounds (v + 118, top, 100, row);
        keysPathDot.setBounds (v + 197, centred (18), 18, 18);
        // At an inner width of 400 this is 91, so the 120 px caption lacks 29 and starts 14 px
        // further left, at x 2.
        free = juce::jmax (0, v - left);
    }
    else
    {
        for (auto* b : { &guitarTabButton, &keysTabButton, &guitarPathDot, &keysPathDot })
            b->setBounds ({});
    }

    // The caption moves left by half of what it lacks.
    signalChainLabel.setBounds (left - juce::jmax (0, 120 - free) / 2, top + (row - 18) / 2, 120, 18);

    auto& shownViewport = shownChain == 1 ? keysChainViewport : guitarChainViewport;
    auto& hiddenViewport = shownChain == 1 ? guitarChainViewport : keysChainViewport;
    auto& shownView = shownChain == 1 ? keysChainView : guitarChainView;
    // No taller than the view's rows; when the panel is too low for them, the viewport takes what
    // is left and scrolls.
    shownViewport.setBounds (left, top + row + 8, innerWidth, juce::jmax (0, juce::jmin (usable - row - 8, shownView.getIdealHeight())));
    hiddenViewport.setBounds ({});

    // The hidden view is sized too, so it already has the right width when its tab is chosen.
    for (auto* view : { &guitarChainView, &keysChainView })
        view->setSize (innerWidth, view->getIdealHeight());
}

void SignalChainPanel::paint (juce::Graphics& g)
{
    ControlStyles::paintPanel (g, getLocalBounds());
}
