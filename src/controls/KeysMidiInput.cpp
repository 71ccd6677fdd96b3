/*
 * Carries the choice of MIDI input and channel for the keys chain from the button's menu to the
 * engine. A click builds the menu from the current devices, its result goes through menuChosen to
 * choose, and choose stores the new pair in the rig session before apply reads it back from there.
 * apply then works out whether the chain should listen, tells the engine and the MIDI manager, and
 * refreshes the button. The choice is not kept here, so a change made in the session elsewhere
 * takes effect at the next apply.
 */
#include "controls/KeysMidiInput.h"
#include "audio/AudioEngine.h"
#include "ui/main/RigSession.h"

namespace
{
    // The result points into the caller's vector and is valid only as long as that vector is
    // unchanged. Among devices with equal identifiers the first one wins.
    const MidiControl::Device* findDevice (const std::vector<MidiControl::Device>& devices, const juce::String& id)
    {
        for (const auto& d : devices)
            if (d.id == id)
                return &d;

        return nullptr;
    }

    juce::String channelItemText (int channel)
    {
        return channel == 0 ? juce::String ("All channels") : "Channel " + juce::String (channel);
    }
}

KeysMidiInput::KeysMidiInput (AudioEngine& audioEngine, RigSession& session, juce::TextButton& keysMidiButton)
    : engine (audioEngine), rigSession (session), button (keysMidiButton)
{
    button.onClick = [this] { showMenu(); };
}

KeysMidiInput::~KeysMidiInput()
{
    *alive = false;
    // The click handler captures this, so it must be taken off the button, which has to outlive
    // this object.
    button.onClick = nullptr;
}

void KeysMidiInput::apply()
{
    // All three conditions must hold, so an empty chain turns the keys path off in the engine as
    // well as in the MIDI manager.
    listening = rigSession.isKeysRigShown() && rigSession.isKeysPathOn() && engine.getKeysChain().getNumSlots() > 0;
    engine.setKeysEnabled (listening);
    engine.getMidiManager().setKeysMidiInput (rigSession.getKeysMidiDevice(), rigSession.getKeysMidiChannel(), listening);
    refreshButton();
}

bool KeysMidiInput::shouldShowButton() const
{
    // A stored choice other than the default keeps the button available even with no device
    // connected, so that the player can still go back to all inputs.
    if (rigSession.getKeysMidiDevice().isNotEmpty() || rigSession.getKeysMidiChannel() > 0)
        return true;

    int connected = 0;

    for (const auto& d : engine.getMidiManager().getDevices())
        connected += d.connected ? 1 : 0;

    return connected > 1;
}

KeysMidiInput::ButtonTexts KeysMidiInput::describe (const juce::String& deviceId, int channel,
                                                    const std::vector<MidiControl::Device>& devices)
{
    juce::String shortInput ("All MIDI"), longInput ("every MIDI input");

    if (deviceId.isNotEmpty())
    {
        shortInput = "a disconnected MIDI input";

        // A stored identifier may belong to a device missing from the list; the general wording
        // then stays, because the name is known only from the list.
        if (const auto* d = findDevice (devices, deviceId))
            shortInput = d->name + (d->connected ? "" : " (not connected)");

        longInput = shortInput;
    }

    const auto channelText = channel == 0 ? juce::String ("every channel") : "channel " + juce::String (channel);

    ButtonTexts t;
    // Examples: no device and channel 3 give "MIDI CH3", no device and channel 0 give "All MIDI",
    // and a listed but unplugged device called Piano on channel 0 gives "Piano (not connected)".
    t.text = channel == 0 ? shortInput
                          : (deviceId.isEmpty() ? juce::String ("MIDI") : shortInput) + " CH" + juce::String (channel);
    t.tooltip = "The keys rig plays from " + longInput + ", " + channelText + ". Click to choose; saved with the preset.";
    return t;
}

void KeysMidiInput::refreshButton()
{
    const auto texts = describe (rigSession.getKeysMidiDevice(), rigSession.getKeysMidiChannel(),
                                 engine.getMidiManager().getDevices());

    if (button.getButtonText() != texts.text)
        button.setButtonText (texts.text);

    button.setTooltip (texts.tooltip);

    const auto visible = isKeysTabShown != nullptr && isKeysTabShown() && shouldShowButton();

    if (button.isVisible() != visible)
        button.setVisible (visible);
}

juce::StringArray KeysMidiInput::menuIdentifiers (const juce::String& deviceId, const std::vector<MidiControl::Device>& devices)
{
    juce::StringArray ids;

    for (const auto& d : devices)
        ids.addIfNotAlreadyThere (d.id);

    // A chosen input that is absent from the list gets an entry too, so the menu can show it
    // ticked.
    if (deviceId.isNotEmpty())
        ids.addIfNotAlreadyThere (deviceId);

    return ids;
}

juce::PopupMenu KeysMidiInput::buildMenu (const juce::StringArray& identifiers, const juce::String& deviceId, int channel,
                                          const std::vector<MidiControl::Device>& devices)
{
    juce::PopupMenu menu;
    menu.addSectionHeader ("MIDI INPUT");
    menu.addItem (1, "All MIDI inputs", true, deviceId.isEmpty());

    for (int i = 0; i < identifiers.size(); ++i)
    {
        const auto* d = findDevice (devices, identifiers[i]);
        const auto name = d == nullptr ? juce::String ("Disconnected input")
                                       : d->name + (d->connected ? "" : " (not connected)");
        // The item number encodes the position in identifiers, so menuChosen has to be given this
        // same array in the same order.
        menu.addItem (firstInputItem + i, name, true, identifiers[i] == deviceId);
    }

    menu.addSeparator();

    juce::PopupMenu channels;

    for (int c = 0; c <= 16; ++c)
        channels.addItem (firstChannelItem + c, channelItemText (c), true, c == channel);

    menu.addSubMenu (channelItemText (channel), channels);
    return menu;
}

void KeysMidiInput::showMenu()
{
    const auto devices = engine.getMidiManager().getDevices();
    const auto device = rigSession.getKeysMidiDevice();
    const auto ids = menuIdentifiers (device, devices);

    // The menu returns at once and answers later. The identifiers are captured by value so that
    // the result still matches what was listed if devices come or go meanwhile, and the weak
    // pointer lets an answer that arrives after destruction be dropped.
    buildMenu (ids, device, rigSession.getKeysMidiChannel(), devices)
        .showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&button),
                        [this, ids, weak = std::weak_ptr<bool> (alive)] (int result)
                        {
                            if (auto living = weak.lock(); living != nullptr && *living)
                                menuChosen (result, ids);
                        });
}

void KeysMidiInput::menuChosen (int result, const juce::StringArray& identifiers)
{
    const auto device = rigSession.getKeysMidiDevice();
    const auto channel = rigSession.getKeysMidiChannel();

    // Each branch changes one half of the choice and keeps the other: 110 selects channel 10 on
    // the same input, 1002 selects identifiers[2] on the same channel. A dismissed menu gives 0,
    // which matches no branch.
    if (result == 1)
        choose ({}, channel);
    else if (result >= firstChannelItem && result <= firstChannelItem + 16)
        choose (device, result - firstChannelItem);
    else if (result >= firstInputItem && result < firstInputItem + identifiers.size())
        choose (identifiers[result - firstInputItem], channel);
}

void KeysMidiInput::choose (const juce::String& deviceId, int channel)
{
    // Clamping comes before the comparison, so a request for channel 20 while 16 is stored counts
    // as no change.
    channel = juce::jlimit (0, 16, channel);

    if (deviceId == rigSession.getKeysMidiDevice() && channel == rigSession.getKeysMidiChannel())
        return;

    rigSession.setKeysMidiInput (deviceId, channel);
    apply();

    if (onChoiceChanged != nullptr)
        onChoiceChanged();
}
