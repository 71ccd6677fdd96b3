#include "ui/SignalChainPanel.h"
#include "rig/RigSession.h"
#include "ui/ControlStyles.h"
#include "ui/Palette.h"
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
        tab->onClick = [this, i = index]
        {
            if (onTabClicked != nullptr)
                onTabClicked (i);
        };
        addAndMakeVisible (*tab);
    }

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
    guitarChainViewport.setViewedComponent (&guitarChainView, false);
    guitarChainViewport.setScrollBarsShown (true, false);
    addAndMakeVisible (guitarChainViewport);

    // Keys rig controls, hidden while the keys chain is not shown.
    ControlStyles::gainKnob (keysLevelSlider, popupParent);
    ControlStyles::gainRange (keysLevelSlider, RigSession::keysLevelRange());
    keysLevelSlider.setValue (0.0, juce::dontSendNotification);
    keysLevelSlider.setTooltip ("Instrument level");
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

    if (! enabled)
        shownChain = 0;
}

bool SignalChainPanel::showChain (int tab)
{
    tab = keysRigEnabled ? juce::jlimit (0, 1, tab) : 0;
    return std::exchange (shownChain, tab) != tab;
}

void SignalChainPanel::showHeader (bool guitarOn, bool keysOn, bool keysHasPlugins)
{
    const auto keysTab = shownChain == 1;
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

    for (auto* b : { &guitarTabButton, &keysTabButton, &guitarPathDot, &keysPathDot })
        b->repaint();

    signalChainLabel.setText ("SIGNAL CHAIN", juce::dontSendNotification);
    signalChainLabel.setVisible (true);
    managePluginsButton.setVisible (true);
    guitarChainViewport.setVisible (! keysTab);
    keysChainViewport.setVisible (keysTab);
    keysChainView.setAddButtonText (keysHasPlugins ? "+   ADD PLUGIN" : "+   ADD INSTRUMENT");
    keysLevelSlider.setVisible (keysTab);
    // The keys MIDI input choice belongs to the MIDI set-up, which this
    // window does not offer yet.
    keysMidiButton.setVisible (false);
}

void SignalChainPanel::setLoading (bool loading)
{
    guitarChainView.setEnabled (! loading);
    keysChainView.setEnabled (! loading);
    signalChainLabel.getProperties().set (StyleProperty::loading, loading);
    repaint();
}

void SignalChainPanel::setKeysLevel (double db)
{
    keysLevelSlider.setValue (db, juce::dontSendNotification);
}

//==============================================================================
void SignalChainPanel::resized()
{
    auto c = getLocalBounds().reduced (12, 10);
    auto top = c.removeFromTop (28);

    // With the keys rig, the two tabs are centred; each tab's path dot sits
    // at its right end.
    if (keysRigEnabled)
    {
        const auto v = top.getX() + (top.getWidth() - 218) / 2;
        const auto dotY = top.getY() + (top.getHeight() - 18) / 2;
        guitarTabButton.setBounds (v, top.getY(), 112, top.getHeight());
        guitarPathDot.setBounds (v + 91, dotY, 18, 18);
        keysTabButton.setBounds (v + 118, top.getY(), 100, top.getHeight());
        keysPathDot.setBounds (v + 197, dotY, 18, 18);
    }
    else
    {
        for (auto* b : { &guitarTabButton, &keysTabButton, &guitarPathDot, &keysPathDot })
            b->setBounds ({});
    }

    signalChainLabel.setBounds (top.removeFromLeft (120));
    managePluginsButton.setBounds (top.removeFromRight (30));
    keysLevelSlider.setBounds (keysLevelSlider.isVisible() ? top.removeFromRight (30) : juce::Rectangle<int>());
    keysMidiButton.setBounds (keysMidiButton.isVisible() ? top.removeFromRight (120) : juce::Rectangle<int>());
    c.removeFromTop (6);
    guitarChainViewport.setBounds (shownChain == 0 ? c : juce::Rectangle<int>());
    keysChainViewport.setBounds (shownChain == 1 ? c : juce::Rectangle<int>());
    guitarChainView.setSize (c.getWidth(), guitarChainView.getIdealHeight());
    keysChainView.setSize (c.getWidth(), keysChainView.getIdealHeight());
}

void SignalChainPanel::paint (juce::Graphics& g)
{
    ControlStyles::paintPanel (g, getLocalBounds());
}
