// The MIDI DEVICES page: inputs get their Host and Plugins roles (saved at
// once), extra ports of a device hide until shown or given a role, unplugged
// inputs stay listed, and plug-in slots of both chains get their MIDI
// routing.

#include "ControlPagesRig.h"
#include "app/UiSettings.h"
#include "audio/PluginChain.h"
#include "controls/MidiSettingsComponent.h"

using namespace controlpages;

// Drives a shown MIDI settings page by calling its buttons' handlers directly, then reads back its
// rows and labels and the state of the rig and the plug-in chains. The inspector reaches into the
// page's rows for the tests. Role and plug changes show on the page only after a while, so the
// tests pump messages until the expected state appears. Rows are fetched by index each time
// instead of being kept, because a rebuild may replace them.
class MidiSettingsInspector
{
public:
    using Page = MidiSettingsComponent;

    static juce::StringArray deviceNames (Page& p)
    {
        juce::StringArray names;
        for (auto& row : p.deviceRows)
            names.add (row->name.getText());
        return names;
    }
    // No range check is made here, so the row must exist; the reference is good only until the
    // page rebuilds its rows.
    static Page::DeviceRow& device (Page& p, int i)        { return *p.deviceRows[(size_t) i]; }
    static Page::RouteRow& guitar (Page& p, int i)         { return *p.guitarRows[(size_t) i]; }
    static int numGuitarRows (Page& p)                     { return (int) p.guitarRows.size(); }
    static int numKeysRows (Page& p)                       { return (int) p.keysRows.size(); }
    static juce::TextButton& extraPorts (Page& p)          { return p.extraPortsButton; }
    static juce::String noDevices (Page& p)                { return p.noDevicesLabel.getText(); }
    static juce::String noSlots (Page& p)                  { return p.noSlotsLabel.getText(); }
    static juce::String hint (Page& p)                     { return p.hint.getText(); }
    static bool keysHeadingShown (Page& p)                 { return p.keysHeading.isVisible(); }
};

using I = MidiSettingsInspector;

namespace
{
    class MidiDevicesPageGui : public LookAndFeelGuiTest
    {
    protected:
        void SetUp() override
        {
            // The extra-ports switch is a static setting that outlives a page, and one test turns
            // it on, so each test starts by putting it off.
            LookAndFeelGuiTest::SetUp();
            UiSettings::setShowExtraMidiPorts (false);
        }

        std::unique_ptr<Shown<MidiSettingsComponent>> showPage (PluginChain* keys = nullptr)
        {
            // The page is given the rig's MIDI manager and the chains, which belong to the
            // fixture. The caller holds the result in a local variable, so the page goes before
            // they do; a reference to the page dies with that variable.
            auto shown = std::make_unique<Shown<MidiSettingsComponent>> (std::make_unique<MidiSettingsComponent> (rig.midi, guitarChain, keys));
            // An EXPECT is used because an ASSERT returns without a value and would not compile in
            // a function that returns one.
            EXPECT_TRUE (pumpUntil ([&] { return shown->page.isShowing(); }, waitMs));
            return shown;
        }

        void click (juce::Button& b)
        {
            // The state flips first, so the handler finds the new value. It flips silently because
            // a notification would make JUCE run onClick itself, and the call below would then be
            // a second click.
            b.setToggleState (! b.getToggleState(), juce::dontSendNotification);
            b.onClick();
        }

        MidiRig rig;
        PluginKit kit { "TonmarrTestGain", "TonmarrTestSynth" };
        PluginChain guitarChain { PluginChain::guitar }, keysChain { PluginChain::keys };
    };
}

TEST_F (MidiDevicesPageGui, AnEmptyRigSaysWhatIsMissing)
{
    // The keys chain is handed over but has no slots, so the keys heading depends on there being
    // slots to list, not just on a chain being present.
    auto shown = showPage (&keysChain);
    auto& page = shown->page;
    EXPECT_EQ (I::noDevices (page), "No MIDI input devices found.");
    EXPECT_EQ (I::noSlots (page), "Add a plugin to select a destination.");
    EXPECT_FALSE (I::keysHeadingShown (page));
    EXPECT_FALSE (I::extraPorts (page).isVisible());
}

TEST_F (MidiDevicesPageGui, RolesAreSavedAtOnceAndExtraPortsHideUntilTheyMatter)
{
    rig.plug ("alsa:Pedal:0", "Pedal", false);
    rig.plug ("alsa:Pedal:1", "Pedal (Port 2)", false);
    rig.plug ("alsa:Pedal:2", "Pedal (Port 3)", false);
    auto shown = showPage();
    auto& page = shown->page;

    // Only the first of the three ports is listed; the other two make up the count on the button.
    EXPECT_EQ (I::deviceNames (page), juce::StringArray ({ "Pedal" }));
    EXPECT_EQ (I::noDevices (page), "");
    EXPECT_TRUE (I::extraPorts (page).isVisible());
    EXPECT_EQ (I::extraPorts (page).getButtonText(), "Show 2 extra ports");

    // Host for the first port: saved and shown after the rebuild.
    click (I::device (page, 0).host);
    EXPECT_TRUE (rig.device ("alsa:Pedal:0").host);
    // The manager has the role as soon as the click returns, but the row's button may lag behind.
    // The row is looked up again on each try, so a rebuild in between does no harm.
    EXPECT_TRUE (pumpUntil ([&] { return I::device (page, 0).host.getToggleState(); }, waitMs));
    // Reading the file, with no explicit save since the click, shows that the role was written and
    // not just held in memory.
    const auto xml = juce::parseXML (rig.settingsFile());
    ASSERT_NE (xml, nullptr);
    bool saved = false;
    for (auto* d : xml->getChildWithTagNameIterator ("DEVICE"))
        saved = saved || (d->getStringAttribute ("id") == "alsa:Pedal:0" && d->getBoolAttribute ("host"));
    EXPECT_TRUE (saved) << xml->toString();

    // Shown, the extra ports list by their display names and have no Set up.
    I::extraPorts (page).onClick();
    // No waiting here: the list must be rebuilt by the time the button's handler returns.
    EXPECT_EQ (I::deviceNames (page), juce::StringArray ({ "Pedal", "Pedal (Port 2)", "Pedal (Port 3)" }));
    EXPECT_EQ (I::extraPorts (page).getButtonText(), "Hide extra ports");
    EXPECT_TRUE (I::device (page, 0).setUp.isVisible());
    EXPECT_FALSE (I::device (page, 1).setUp.isVisible());

    // A port given a role stays listed when they hide again.
    click (I::device (page, 1).plugins);
    // Both the manager's role and the rebuilt row must have settled, since hiding the ports next
    // depends on this port having a role.
    EXPECT_TRUE (pumpUntil ([&] { return rig.device ("alsa:Pedal:1").plugin && I::device (page, 1).plugins.getToggleState(); }, waitMs));
    I::extraPorts (page).onClick();
    EXPECT_EQ (I::deviceNames (page), juce::StringArray ({ "Pedal", "Pedal (Port 2)" }));
    // Port 2 now has a role, so only Port 3 is left to hide: the count falls from 2 to 1 and the
    // noun turns singular.
    EXPECT_EQ (I::extraPorts (page).getButtonText(), "Show 1 extra port");

    // Unplugged: listed, dimmed, no set-up.
    rig.unplug ("alsa:Pedal:0");
    // StringArray gives an empty string for an index past its end, so a moment without rows only
    // counts as not there yet.
    EXPECT_TRUE (pumpUntil ([&] { return I::deviceNames (page)[0] == "Pedal (disconnected)"; }, waitMs)) << I::deviceNames (page).joinIntoString ("|");
    EXPECT_FALSE (I::device (page, 0).setUp.isEnabled());
    EXPECT_EQ (I::device (page, 0).name.findColour (juce::Label::textColourId), Palette::textSecondary);

    // Set up... hands over the device.
    rig.plug ("alsa:Pedal:0", "Pedal", false);
    EXPECT_TRUE (pumpUntil ([&] { return I::device (page, 0).setUp.isEnabled(); }, waitMs));
    juce::String asked;
    page.onSetUpDevice = [&] (const juce::String& id, const juce::String& name) { asked = id + "|" + name; };
    // Calling the handler directly skips the button's enabled check, so the wait above is what
    // proves that the button can be used again.
    I::device (page, 0).setUp.onClick();
    EXPECT_EQ (asked, "alsa:Pedal:0|Pedal");
}

TEST_F (MidiDevicesPageGui, SlotsOfBothChainsGetTheirMidiRouting)
{
    guitarChain.setPluginLookup (PluginChain::lookupIn (kit.known));
    keysChain.setPluginLookup (PluginChain::lookupIn (kit.known));
    // These are ASSERTs because the rows below are fetched by index, and without a slot there
    // would be no row 0.
    ASSERT_EQ (guitarChain.insertPlugin (kit.get ("TonmarrTestGain"), kit.formats, {}, false, -1), "");
    ASSERT_EQ (keysChain.insertPlugin (kit.get ("TonmarrTestSynth"), kit.formats, {}, false, -1), "");
    rig.plug ("alsa:FBV Express Mk II:0", "FBV Express Mk II", false);
    auto shown = showPage (&keysChain);
    auto& page = shown->page;

    ASSERT_EQ (I::numGuitarRows (page), 1);
    ASSERT_EQ (I::numKeysRows (page), 1);
    EXPECT_TRUE (I::keysHeadingShown (page));
    EXPECT_EQ (I::noSlots (page), "");
    EXPECT_EQ (I::guitar (page, 0).name.getText(), "1. " + guitarChain.getSlotTitle (0));
    EXPECT_EQ (I::hint (page), "FBV ports 2-4 are optional; controls use port 1 by default.");

    int routingChanges = 0;
    page.onRoutingChanged = [&] { ++routingChanges; };
    // The starting value is read, not assumed, so the test holds for either default; one click
    // must flip it and report exactly one change.
    const auto before = guitarChain.isSlotMidiRouted (0);
    EXPECT_EQ (I::guitar (page, 0).receive.getToggleState(), before);
    click (I::guitar (page, 0).receive);
    EXPECT_EQ (guitarChain.isSlotMidiRouted (0), ! before);
    EXPECT_EQ (routingChanges, 1);

    // The hint stays while the page is open.
    rig.unplug ("alsa:FBV Express Mk II:0");
    // The rebuild is forced so that the hint is checked after a real refresh; otherwise it might
    // still be there only because the page had not yet noticed the unplugging.
    page.rebuildRows();
    EXPECT_EQ (I::hint (page), "FBV ports 2-4 are optional; controls use port 1 by default.");
}
