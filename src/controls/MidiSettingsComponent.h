#pragma once

#include "controls/MidiControl.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <memory>
#include <vector>
#include "platform/Hook.h"

class MidiManager;
class PluginChain;

// The MIDI DEVICES page: one row per MIDI input with its Host and Plugins
// roles and a "Set up..." button for the footswitch wizard, then one row per
// plug-in slot of the guitar chain and of the keys chain with its "Receive
// MIDI" switch. Extra ports of a device hide unless the player shows them or
// gave them a role. Every change goes at once to the MIDI manager (which
// saves) or to the chain; the rows are rebuilt from fresh snapshots whenever
// the manager reports a change. Message thread only.
class MidiSettingsComponent : public juce::Component
{
public:
    // The keys chain may be null.
    MidiSettingsComponent (MidiManager&, PluginChain& guitarChain, PluginChain* keysChain);
    ~MidiSettingsComponent() override;

    Hook<void()> onRoutingChanged;
    Hook<void()> onOpenKeyboardAndMidi;
    Hook<void (const juce::String& deviceId, const juce::String& name)> onSetUpDevice;

    void rebuildRows();

    void resized() override;
    void paint (juce::Graphics&) override;

    class DeviceRow : public juce::Component
    {
    public:
        DeviceRow (MidiSettingsComponent&, const MidiControl::Device&, bool extraPort, bool showExtraPorts);
        void resized() override;

        juce::Label name;
        juce::TextButton host { "Host" }, plugins { "Plugins" }, setUp { "Set up..." };
    };

    class RouteRow : public juce::Component
    {
    public:
        RouteRow (MidiSettingsComponent&, PluginChain&, int slot);
        void resized() override;

        juce::Label name;
        juce::TextButton receive { "Receive MIDI" };
    };

private:
    void layoutRows();

    MidiManager& midi;
    PluginChain& guitarChain;
    PluginChain* const keysChain;

    juce::Label title, help, hint;
    juce::TextButton refreshButton { "REFRESH DEVICES" }, keyboardButton { "KEYBOARD & MIDI..." };
    juce::Viewport viewport;
    juce::Component content;
    juce::Label inputsHeading, enableHeading, guitarHeading, keysHeading, noDevicesLabel, noSlotsLabel;
    juce::TextButton extraPortsButton;
    std::vector<std::unique_ptr<DeviceRow>> deviceRows;
    std::vector<std::unique_ptr<RouteRow>> guitarRows, keysRows;
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);

    friend class MidiSettingsInspector;   // tests look at the rows in place

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiSettingsComponent)
};
