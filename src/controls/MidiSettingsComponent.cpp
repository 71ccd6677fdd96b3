/*
 * Shows the MIDI inputs with their role toggles, and the plug-in slots of the guitar and keys
 * chains with their receive toggles. Rows are snapshots: rebuildRows() reads the manager and the
 * chains, makes new rows and calls layoutRows() to stack them in the scrolled content. A device
 * toggle goes to the manager, whose onChange brings about the next rebuild, while a slot toggle
 * writes straight to its chain. The manager and both chains are held by reference or pointer and
 * must outlive the page.
 */
#include "controls/MidiSettingsComponent.h"
#include "app/UiSettings.h"
#include "audio/PluginChain.h"
#include "controls/MidiDeviceWorker.h"
#include "controls/MidiManager.h"
#include "ui/ControlStyles.h"
#include "look/Palette.h"
#include "ui/StrumhallLookAndFeel.h"
#include "look/UiFonts.h"

namespace
{
    // Rows are stacked every 34 pixels and are 32 high, which leaves a gap of 2.
    constexpr int rowHeight = 32, rowStep = 34;

    // Panel-coloured, primary text, accent text when on.
    void styleButton (juce::TextButton& b, bool compact)
    {
        ControlStyles::headerButton (b);
        b.setColour (juce::TextButton::textColourOnId, Palette::accent);

        if (compact)
            b.getProperties().set (StyleProperty::compactShortcut, true);
    }

    void styleToggle (juce::TextButton& b, bool on, const juce::String& tooltip)
    {
        styleButton (b, true);
        // The button flips its state before onClick runs, so the handlers below read the new state
        // with getToggleState().
        b.setClickingTogglesState (true);
        // No notification, or building a row would look like a click and write the state back.
        b.setToggleState (on, juce::dontSendNotification);
        b.setTooltip (tooltip);
    }

    void styleHeading (juce::Label& label, const juce::String& text, juce::Justification justification)
    {
        label.setText (text, juce::dontSendNotification);
        ControlStyles::label (label, headingFont (10.5f, juce::Font::bold), Palette::textSecondary, justification);
    }

    bool isExtraPort (const MidiControl::Device& d)
    {
        // A port is extra when baseDeviceName() turns its name into something else than the
        // trimmed name.
        return MidiDeviceWorker::baseDeviceName (d.name) != d.name.trim();
    }
}

//==============================================================================
MidiSettingsComponent::DeviceRow::DeviceRow (MidiSettingsComponent& page, const MidiControl::Device& d, bool extraPort,
                                             bool showExtraPorts)
{
    // With extra ports hidden, a first port goes by its base name. Once the others are listed too,
    // the display name is used for all rows.
    auto text = extraPort || showExtraPorts ? MidiDeviceWorker::displayDeviceName (d.name)
                                            : MidiDeviceWorker::baseDeviceName (d.name);

    if (! d.connected)
        text << " (disconnected)";

    name.setText (text, juce::dontSendNotification);
    ControlStyles::label (name, semiBoldFont (12.0f), d.connected ? Palette::textPrimary : Palette::textSecondary,
                          juce::Justification::centredLeft);
    addAndMakeVisible (name);

    styleToggle (host, d.host, "Allow this device to control Tonmarr commands and MIDI Learn.");
    styleToggle (plugins, d.plugin, "Send unassigned MIDI from this device to enabled plugin slots.");

    // The manager saves and reports the change, which rebuilds this row.
    const auto id = d.id;
    // Both toggles share this handler because setDeviceRoles() takes the two roles together. The
    // id is a copy, since d belongs to a list that is local to rebuildRows().
    auto apply = [this, &page, id] { page.midi.setDeviceRoles (id, host.getToggleState(), plugins.getToggleState()); };
    host.onClick = apply;
    plugins.onClick = apply;

    styleButton (setUp, true);
    setUp.setTooltip ("Press each switch when asked: scenes, play, stop, record and more");
    setUp.setEnabled (d.connected);
    setUp.onClick = [&page, id, deviceName = d.name]
    {
        // The callback is optional; without one the button does nothing.
        if (page.onSetUpDevice != nullptr)
            page.onSetUpDevice (id, deviceName);
    };

    addAndMakeVisible (host);
    addAndMakeVisible (plugins);
    addChildComponent (setUp);
    // Set-up is offered on a device's main port only.
    setUp.setVisible (! extraPort);
}

// Takes the buttons from the right, so the name gets what is left: in a 400 wide row the buttons
// and the gap use 254 and the name area is 146. The set-up button's room is kept even when it is
// hidden, so that names end at the same place in every row.
void MidiSettingsComponent::DeviceRow::resized()
{
    auto area = getLocalBounds();
    plugins.setBounds (area.removeFromRight (86).reduced (2));
    host.setBounds (area.removeFromRight (76).reduced (2));
    area.removeFromRight (6);
    setUp.setBounds (area.removeFromRight (86).reduced (2));
    name.setBounds (area.reduced (2, 0));
}

// Title and toggle state are read once, here; a later change in the chain shows after the next
// rebuildRows(). The title counts slots from 1, while the chain is called with the slot index from
// 0.
MidiSettingsComponent::RouteRow::RouteRow (MidiSettingsComponent& page, PluginChain& chain, int slot)
{
    name.setText (juce::String (slot + 1) + ". " + chain.getSlotTitle (slot), juce::dontSendNotification);
    ControlStyles::label (name, semiBoldFont (12.0f), Palette::textPrimary, juce::Justification::centredLeft);
    addAndMakeVisible (name);

    styleToggle (receive, chain.isSlotMidiRouted (slot), {});
    receive.onClick = [this, &page, &chain, slot]
    {
        chain.setSlotMidiRouted (slot, receive.getToggleState());

        if (page.onRoutingChanged != nullptr)
            page.onRoutingChanged();
    };
    addAndMakeVisible (receive);
}

void MidiSettingsComponent::RouteRow::resized()
{
    auto area = getLocalBounds();
    receive.setBounds (area.removeFromRight (126).reduced (2));
    name.setBounds (area.reduced (2, 0));
}

//==============================================================================
MidiSettingsComponent::MidiSettingsComponent (MidiManager& manager, PluginChain& guitar, PluginChain* keys)
    : midi (manager), guitarChain (guitar), keysChain (keys)
{
    title.setText ("MIDI DEVICES", juce::dontSendNotification);
    ControlStyles::label (title, headingFont (16.0f, juce::Font::bold), Palette::textPrimary, juce::Justification::centredLeft);
    help.setText ("Host: the device can control Tonmarr (assign its controls in Keyboard & MIDI). Plugins: its other MIDI "
                  "goes to plugins set to Receive MIDI.", juce::dontSendNotification);
    ControlStyles::label (help, uiFont (12.0f), Palette::textSecondary, juce::Justification::topLeft);
    ControlStyles::label (hint, uiFont (12.0f), Palette::textSecondary, juce::Justification::centredLeft);

    refreshButton.onClick = [this]
    {
        // The sync happens on the worker's thread, so the rebuild below may still show the old
        // list; what the sync changes arrives through onChange.
        midi.wakeWorker();
        rebuildRows();
    };
    keyboardButton.setTooltip ("Assign keys and MIDI controls to Tonmarr actions");
    keyboardButton.onClick = [this]
    {
        if (onOpenKeyboardAndMidi != nullptr)
            onOpenKeyboardAndMidi();
    };
    styleButton (refreshButton, false);
    styleButton (keyboardButton, false);
    styleButton (extraPortsButton, true);
    extraPortsButton.setTooltip ("Keyboards and pedals can show up as several ports. Most only use the first; a port you "
                                 "turned on is always listed.");
    extraPortsButton.onClick = [this]
    {
        UiSettings::setShowExtraMidiPorts (! UiSettings::getShowExtraMidiPorts());
        rebuildRows();
    };

    for (auto* c : std::initializer_list<juce::Component*> { &title, &help, &refreshButton, &keyboardButton, &viewport, &hint })
        addAndMakeVisible (c);

    // The viewport must not delete content, which is a member of the page.
    viewport.setViewedComponent (&content, false);
    // No scroll bars are drawn, but vertical scrolling still works; sideways there is none.
    viewport.setScrollBarsShown (false, false, true, false);

    styleHeading (inputsHeading, "INPUT DEVICES", juce::Justification::centredLeft);
    styleHeading (enableHeading, "ENABLE CONTROL", juce::Justification::centred);
    styleHeading (guitarHeading, "GUITAR PLUGIN DESTINATIONS - USE MIDI LEARN IN THE PLUGIN WINDOW", juce::Justification::centredLeft);
    styleHeading (keysHeading, "INSTRUMENT DESTINATIONS - USE MIDI LEARN IN THE PLUGIN WINDOW", juce::Justification::centredLeft);
    ControlStyles::label (noDevicesLabel, uiFont (12.0f), Palette::textSecondary, juce::Justification::centredLeft);
    ControlStyles::label (noSlotsLabel, uiFont (12.0f), Palette::textSecondary, juce::Justification::centredLeft);

    for (auto* c : std::initializer_list<juce::Component*> { &inputsHeading, &enableHeading, &guitarHeading,
                                                             &noDevicesLabel, &noSlotsLabel })
        content.addAndMakeVisible (c);

    // These two start hidden; rebuildRows() decides whether they show.
    content.addChildComponent (keysHeading);
    content.addChildComponent (extraPortsButton);

    // The rebuild is posted instead of run at once, because a row's own click can lead here and
    // the rebuild deletes that row. The posted call can outlive the page, so it touches the page
    // only if alive still exists.
    midi.onChange = [this, weak = std::weak_ptr<bool> (alive)]
    {
        juce::MessageManager::callAsync ([this, weak]
        {
            if (weak.lock() != nullptr)
                rebuildRows();
        });
    };

    // Sizing comes after the children are set up: it runs resized(), which gives the viewport its
    // width, and the rebuild then lays out the rows with it.
    setSize (620, 560);
    rebuildRows();
}

MidiSettingsComponent::~MidiSettingsComponent()
{
    // The hook is cleared first so that no new rebuild is posted; resetting alive then disarms
    // those already waiting in the message queue.
    midi.onChange = nullptr;
    alive.reset();
    deviceRows.clear();
    guitarRows.clear();
    keysRows.clear();
}

void MidiSettingsComponent::paint (juce::Graphics& g)
{
    g.fillAll (Palette::window);
}

// Deletes and remakes all rows, so it must not be called from a row's own handler. The page's
// buttons may call it, as they are not rebuilt.
void MidiSettingsComponent::rebuildRows()
{
    deviceRows.clear();
    guitarRows.clear();
    keysRows.clear();

    const auto devices = midi.getDevices();
    const auto showExtra = UiSettings::getShowExtraMidiPorts();
    int hidden = 0;
    bool fbvExpress = false;

    for (const auto& d : devices)
    {
        fbvExpress = fbvExpress || d.name.contains ("FBV Express Mk II");
        const auto extra = isExtraPort (d);

        // An extra port with a role is listed even while extra ports are hidden, so the user can
        // still turn it off.
        if (extra && ! d.host && ! d.plugin && ! showExtra)
        {
            ++hidden;
            continue;
        }

        deviceRows.push_back (std::make_unique<DeviceRow> (*this, d, extra, showExtra));
        content.addAndMakeVisible (*deviceRows.back());
    }

    for (int i = 0; i < guitarChain.getNumSlots(); ++i)
    {
        guitarRows.push_back (std::make_unique<RouteRow> (*this, guitarChain, i));
        content.addAndMakeVisible (*guitarRows.back());
    }

    // Without a keys chain there are no rows, and the heading below stays hidden.
    if (keysChain != nullptr)
        for (int i = 0; i < keysChain->getNumSlots(); ++i)
        {
            keysRows.push_back (std::make_unique<RouteRow> (*this, *keysChain, i));
            content.addAndMakeVisible (*keysRows.back());
        }

    keysHeading.setVisible (! keysRows.empty());

    // While extra ports are shown, hidden is 0, so showExtra keeps the button there as the way
    // back.
    extraPortsButton.setVisible (showExtra || hidden > 0);
    extraPortsButton.setButtonText (showExtra ? juce::String ("Hide extra ports")
                                              : "Show " + juce::String (hidden) + (hidden == 1 ? " extra port" : " extra ports"));

    noDevicesLabel.setText (deviceRows.empty() ? "No MIDI input devices found." : "", juce::dontSendNotification);
    noSlotsLabel.setText (guitarRows.empty() ? "Add a plugin to select a destination." : "", juce::dontSendNotification);

    // Set only while empty, so a hint already there is not replaced.
    if (hint.getText().isEmpty() && fbvExpress)
        hint.setText ("FBV ports 2-4 are optional; controls use port 1 by default.", juce::dontSendNotification);

    layoutRows();
}

void MidiSettingsComponent::resized()
{
    auto area = getLocalBounds().reduced (16);
    title.setBounds (area.removeFromTop (24));
    area.removeFromTop (8);
    help.setBounds (area.removeFromTop (36));
    area.removeFromTop (8);
    auto buttons = area.removeFromTop (30);
    // 40 is the two margins of 16 plus the gap of 8: at a width of 620 both buttons are 290 wide.
    refreshButton.setBounds (buttons.removeFromLeft ((getWidth() - 40) / 2));
    buttons.removeFromLeft (8);
    keyboardButton.setBounds (buttons);
    area.removeFromTop (8);
    hint.setBounds (area.removeFromBottom (22));
    area.removeFromBottom (6);
    viewport.setBounds (area);
    layoutRows();
}

// Runs after a resize and after a rebuild, and places everything from the top down with y as the
// next free position. With two devices and no extra ports button, the rows start at 26 and 60, y
// reaches 94, the guitar heading lies at 108 and its first row at 134.
void MidiSettingsComponent::layoutRows()
{
    // Leaves 12 pixels free on the right, so a viewport of 588 gives rows of 576. Below 400 the
    // content keeps its width and is cut off.
    const auto w = juce::jmax (viewport.getWidth() - 12, 400);
    inputsHeading.setBounds (0, 0, w, 20);
    // Spans the two role toggles at the right end of the device rows, 86 and 76 wide.
    enableHeading.setBounds (w - 164, 0, 164, 20);
    int y = 26;

    if (deviceRows.empty())
    {
        noDevicesLabel.setBounds (0, 26, w, 28);
        y = 58;
    }
    else
    {
        // Empty bounds take the unused label out of the layout without changing its visibility.
        noDevicesLabel.setBounds ({});
    }

    for (auto& row : deviceRows)
    {
        row->setBounds (0, y, w, rowHeight);
        y += rowStep;
    }

    if (extraPortsButton.isVisible())
    {
        extraPortsButton.setBounds (2, y + 2, 150, 26);
        y += 32;
    }

    guitarHeading.setBounds (0, y + 14, w, 20);

    if (guitarRows.empty())
    {
        noSlotsLabel.setBounds (0, y + 40, w, 28);
        // The label ends at y + 68, so 72 leaves a gap of 4 below it.
        y += 72;
    }
    else
    {
        noSlotsLabel.setBounds ({});
        y += 40;
    }

    for (auto& row : guitarRows)
    {
        row->setBounds (0, y, w, rowHeight);
        y += rowStep;
    }

    if (! keysRows.empty())
    {
        keysHeading.setBounds (0, y + 14, w, 20);
        y += 40;

        for (auto& row : keysRows)
        {
            row->setBounds (0, y, w, rowHeight);
            y += rowStep;
        }
    }

    // The height follows the rows, with 20 to spare below the last one; the viewport scrolls over
    // this size.
    content.setSize (w, y + 20);
}
