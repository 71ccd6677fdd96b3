#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

#include "ui/PluginChainComponent.h"
#include "platform/Hook.h"

class PluginChain;
class PluginManager;

// The signal-chain panel of the main view: the "SIGNAL CHAIN" caption, the
// GUITAR and KEYS tabs with their path dots (shown while the keys rig is
// enabled), the plug-in manager button, the keys level knob and MIDI input,
// and the two chain views in their viewports, one shown at a time. It lays
// out and paints its panel; clicks go out through its hooks; the chain views'
// own hooks are the chain panel controller's. Message thread only.
class SignalChainPanel : public juce::Component
{
public:
    SignalChainPanel (PluginChain& guitarChain, PluginChain& keysChain, PluginManager&, juce::Component& popupParent);

    //==============================================================================
    // Hooks, empty until the main component fills them.
    Hook<void (int tab)> onTabClicked;
    Hook<void (bool on)> onGuitarPathClicked, onKeysPathClicked;
    Hook<void()> onManagePlugins;
    Hook<void (double db)> onKeysLevelChanged;

    //==============================================================================
    // The keys rig's tabs and dots show only while it is enabled; without it
    // the guitar chain shows.
    void setKeysRigEnabled (bool enabled);
    bool isKeysRigEnabled() const noexcept               { return keysRigEnabled; }
    // 0 the guitar chain, 1 the keys chain (only with the keys rig); true
    // when the shown chain changed.
    bool showChain (int tab);
    int getShownChain() const noexcept                   { return shownChain; }
    // The tabs, the dots and their tooltips follow the two paths.
    void showHeader (bool guitarOn, bool keysOn, bool keysHasPlugins);
    // Plug-ins load in the background: the views wait and the caption says so.
    void setLoading (bool loading);
    void setKeysLevel (double db);

    // The panel's height for the shown chain view's rows.
    int getIdealHeight() const;

    PluginChainComponent& getGuitarChainView() noexcept   { return guitarChainView; }
    PluginChainComponent& getKeysChainView() noexcept     { return keysChainView; }
    // The keys rig's MIDI input button; KeysMidiInput runs it.
    juce::TextButton& getKeysMidiButton() noexcept        { return keysMidiButton; }

    void resized() override;
    void paint (juce::Graphics&) override;

private:
    juce::Label signalChainLabel;
    juce::TextButton guitarTabButton, keysTabButton;
    juce::TextButton guitarPathDot, keysPathDot;
    juce::TextButton managePluginsButton;
    PluginChainComponent guitarChainView;
    juce::Viewport guitarChainViewport;
    juce::Slider keysLevelSlider;
    juce::TextButton keysMidiButton;
    PluginChainComponent keysChainView;
    juce::Viewport keysChainViewport;
    int shownChain = 0;
    bool keysRigEnabled = false;

    friend class MainComponentInspector;   // tests look at the controls in place
    friend class HeaderRefreshInspector;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SignalChainPanel)
};
