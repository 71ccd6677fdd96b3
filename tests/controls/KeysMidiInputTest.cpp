// The keys MIDI button's texts and menu for a choice of input and channel and
// the MIDI inputs the manager knows, connected or not.

#include "controls/KeysMidiInput.h"
#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace
{
    // Checks the text, tooltip and menu that KeysMidiInput works out from a chosen device id, a
    // channel and the list of known inputs, all passed in as plain values. The shared list holds
    // one connected and one unplugged input; the id "alsa:Gone:0" is not in it and plays the input
    // that has vanished. Menus are flattened to one string so that runs of items, ticks and
    // numbers compare at once, while the last test walks a large menu itself to look for repeated
    // numbers.
    MidiControl::Device device (const char* id, const char* name, bool connected)
    {
        MidiControl::Device d;
        d.id = id;
        d.name = name;
        d.connected = connected;
        return d;
    }

    const std::vector<MidiControl::Device> devices { device ("alsa:Keystation:0", "Keystation", true),
                                                     device ("alsa:Pad:0", "Pad", false) };

    // Each item as "text", with "*" when ticked; sub-menus as "[title: items]".
    juce::String describeMenu (const juce::PopupMenu& menu)
    {
        juce::StringArray items;

        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();

            // Headers, separators and sub-menus are written without their item number, so only
            // entries that can be chosen carry one: channel 3, ticked, becomes "103 Channel 3*".
            if (item.isSectionHeader)
                items.add ("#" + item.text);
            else if (item.isSeparator)
                items.add ("-");
            else if (item.subMenu != nullptr)
                items.add ("[" + item.text + ": " + describeMenu (*item.subMenu) + "]");
            else
                items.add (juce::String (item.itemID) + " " + item.text + (item.isTicked ? "*" : ""));
        }

        return items.joinIntoString ("|");
    }
}

TEST (KeysMidiInput, TheButtonNamesTheInputAndChannel)
{
    struct Case { const char* device; int channel; const char* text; const char* tooltipPart; };
    // Channel 0 means every channel and adds nothing to an input's name on the button, while
    // channel 3 adds "CH3". An unplugged input still in the list keeps its name; one that is not
    // in the list has no name to show, so a general phrase stands in.
    const Case cases[] = {
        { "", 0, "All MIDI", "from every MIDI input, every channel." },
        { "", 10, "MIDI CH10", "from every MIDI input, channel 10." },
        { "alsa:Keystation:0", 3, "Keystation CH3", "from Keystation, channel 3." },
        { "alsa:Pad:0", 0, "Pad (not connected)", "from Pad (not connected), every channel." },
        { "alsa:Gone:0", 0, "a disconnected MIDI input", "from a disconnected MIDI input, every channel." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        const auto t = KeysMidiInput::describe (c.device, c.channel, devices);
        EXPECT_EQ (t.text, c.text);
        EXPECT_EQ (t.tooltip, juce::String ("The keys rig plays ") + c.tooltipPart + " Click to choose; saved with the preset.");
    }
}

TEST (KeysMidiInput, TheMenuListsEveryInputAndTheChosenOneThatIsGone)
{
    const auto ids = KeysMidiInput::menuIdentifiers ("alsa:Gone:0", devices);
    EXPECT_EQ (ids, juce::StringArray ({ "alsa:Keystation:0", "alsa:Pad:0", "alsa:Gone:0" }));
    EXPECT_EQ (KeysMidiInput::menuIdentifiers ("", devices).size(), 2);

    // Inputs are numbered 1000 plus their place in ids, so the vanished one at index 2 is 1002;
    // channels are 100 plus the channel. An input's number therefore has a meaning only together
    // with the id list the menu was built from.
    const auto menu = describeMenu (KeysMidiInput::buildMenu (ids, "alsa:Gone:0", 3, devices));
    EXPECT_TRUE (menu.startsWith ("#MIDI INPUT|1 All MIDI inputs|1000 Keystation|1001 Pad (not connected)|1002 Disconnected input*|-|"
                                  "[Channel 3: 100 All channels|101 Channel 1|102 Channel 2|103 Channel 3*|104 Channel 4"))
        << menu;
    EXPECT_TRUE (menu.endsWith ("116 Channel 16]")) << menu;

    // The vanished input is still listed although it is no longer the choice, because the entries
    // come from ids.
    EXPECT_TRUE (describeMenu (KeysMidiInput::buildMenu (ids, "", 0, devices))
                     .contains ("1 All MIDI inputs*|1000 Keystation|1001 Pad (not connected)|1002 Disconnected input|-|[All channels: 100 All channels*"));
}

TEST (KeysMidiInput, EveryItemHasItsOwnNumberWhateverTheNumberOfInputs)
{
    // With this many inputs, numbers counted up from a low base would run into the channel items
    // at 100 to 116.
    std::vector<MidiControl::Device> many;

    for (int i = 0; i < 300; ++i)
    {
        const auto id = "alsa:In" + juce::String (i) + ":0";
        many.push_back (device (id.toRawUTF8(), ("In " + juce::String (i)).toRawUTF8(), true));
    }

    std::set<int> seen;
    int items = 0;

    // The type is spelled out because the lambda calls itself for sub-menus, which a plain auto
    // variable does not allow.
    const std::function<void (const juce::PopupMenu&)> collect = [&] (const juce::PopupMenu& menu)
    {
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();

            // A sub-menu counts through its contents, not as an item; number 0 marks entries that
            // cannot be chosen.
            if (item.subMenu != nullptr)
                collect (*item.subMenu);
            else if (item.itemID != 0)
            {
                ++items;
                EXPECT_TRUE (seen.insert (item.itemID).second) << item.itemID << " " << item.text;
            }
        }
    };

    collect (KeysMidiInput::buildMenu (KeysMidiInput::menuIdentifiers ({}, many), {}, 0, many));
    // One item for all inputs, 300 inputs, and 17 for all channels plus channels 1 to 16.
    EXPECT_EQ (items, 1 + 300 + 17);
}
