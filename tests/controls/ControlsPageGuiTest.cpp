// The KEYBOARD & MIDI page in its window: keys are learned, cleared, taken
// from other actions and reset, and kept in shortcuts.xml; MIDI controls are
// learned per action, preset and plug-in slot in both control sets, from
// MIDI played into a Host input, and kept in midi_settings.xml; the menus,
// the tabs and the timer's follow-ups.

#include "ControlPagesRig.h"
#include "ControlsInspector.h"
#include "audio/PluginChain.h"
#include "controls/ControlsComponent.h"
#include "rig/PresetLibrary.h"
#include "ui/StrumhallLookAndFeel.h"

using namespace controlpages;

using I = ControlsInspector;

namespace
{
    const juce::String pedal ("alsa:Stomp Box:0");

    juce::StringArray itemTexts (const juce::PopupMenu& menu)
    {
        juce::StringArray texts;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            juce::String text = item.isSeparator ? "--" : item.isSectionHeader ? "[" + item.text + "]"
                                                                              : juce::String (item.itemID) + " " + item.text;
            if (! item.isSeparator && ! item.isSectionHeader && ! item.isEnabled)
                text << " (off)";
            if (item.isTicked)
                text << " (ticked)";
            texts.add (text);
        }
        return texts;
    }

    juce::StringArray items (std::initializer_list<juce::String> texts)
    {
        juce::StringArray out;
        for (const auto& t : texts)
            out.add (t);
        return out;
    }

    bool glows (juce::Component& c)   { return (bool) c.getProperties()[StyleProperty::glow]; }

    class ControlsPageGui : public LookAndFeelGuiTest
    {
    protected:
        void SetUp() override
        {
            LookAndFeelGuiTest::SetUp();
            SM::resetToDefaults (true);
            SM::setKeyHintsShown (false);
        }

        void TearDown() override
        {
            SM::resetToDefaults (true);
            LookAndFeelGuiTest::TearDown();
        }

        // A page on the rig's MIDI manager, a library with two presets and a
        // guitar chain holding the Gain fixture, shown.
        std::unique_ptr<Shown<ControlsComponent>> showPage (bool withMidi = true)
        {
            auto page = std::make_unique<ControlsComponent> (withMidi ? &rig.midi : nullptr, &library, &chain);
            page->setSize (620, 720);
            auto shown = std::make_unique<Shown<ControlsComponent>> (std::move (page));
            EXPECT_TRUE (pumpUntil ([&] { return shown->page.isShowing(); }, waitMs));
            return shown;
        }

        void addPresets()
        {
            for (auto* name : { "Clean", "Lead" })
            {
                Preset p;
                p.name = name;
                ASSERT_GE (library.savePreset (p), 0);
            }
        }

        void addGainSlot()
        {
            chain.setPluginLookup (PluginChain::lookupIn (kit.known));
            ASSERT_TRUE (chain.insertPlugin (kit.get ("TonmarrTestGain"), kit.formats, {}, false, -1).isEmpty());
        }

        // Click the row's MIDI button and play the messages into the pedal; the learn ends.
        void learnMidi (ControlsComponent& page, int row, std::initializer_list<juce::MidiMessage> messages)
        {
            I::midi (page, row).onClick();
            ASSERT_TRUE (rig.midi.isLearning());
            for (const auto& m : messages)
                rig.send (pedal, m);
            ASSERT_TRUE (pumpUntil ([&] { return ! rig.midi.isLearning() && I::midi (page, row).getButtonText() != "Move a control..."; }, waitMs));
        }

        MidiRig rig;
        TempFolder libraryFolder;
        PresetLibrary library { libraryFolder.get() };
        PluginKit kit { "TonmarrTestGain" };
        PluginChain chain { PluginChain::guitar };
    };
}

TEST_F (ControlsPageGui, KeysAreLearnedClearedTakenAndResetAndKeptInTheShortcutsFile)
{
    auto shown = showPage();
    auto& page = shown->page;
    ASSERT_EQ (I::numRows (page), 39);
    EXPECT_EQ (I::label (page, SM::mute), "Mute output");
    EXPECT_EQ (I::key (page, SM::toggleTuner).getButtonText(), SM::getKeyText (SM::toggleTuner));

    // T for Mute output, taken from the Tuner.
    SM::setKey (SM::toggleTuner, juce::KeyPress ('t'));
    I::key (page, SM::mute).onClick();
    EXPECT_EQ (I::key (page, SM::mute).getButtonText(), "Press a key...");
    EXPECT_TRUE (glows (I::key (page, SM::mute)));
    EXPECT_EQ (I::status (page), "Press a key for Mute output. Backspace clears; click again to cancel.");
    EXPECT_TRUE (page.keyPressed (juce::KeyPress ('t')));
    EXPECT_EQ (I::status (page), "Mute output: " + SM::getKeyText (SM::mute) + " (taken from Tuner)");
    EXPECT_EQ (I::key (page, SM::toggleTuner).getButtonText(), "Unassigned");
    EXPECT_FALSE (glows (I::key (page, SM::mute)));
    EXPECT_EQ (SM::actionForKey (juce::KeyPress ('t')), (int) SM::mute);

    // Kept in shortcuts.xml.
    auto saved = [] (const juce::String& id, const juce::String& key)
    {
        const auto xml = juce::parseXML (SM::getFile());
        if (xml != nullptr)
            for (auto* e : xml->getChildIterator())
                if (e->getStringAttribute ("action") == id)
                    return e->getStringAttribute ("key") == key;
        return false;
    };
    EXPECT_TRUE (saved ("mute", juce::KeyPress ('t').getTextDescription())) << SM::getFile().loadFileAsString();
    EXPECT_TRUE (saved ("toggleTuner", ""));

    // Escape is a key like any other; Backspace clears.
    I::key (page, SM::loop).onClick();
    EXPECT_TRUE (page.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_TRUE (SM::getKey (SM::loop) == juce::KeyPress (juce::KeyPress::escapeKey));
    I::key (page, SM::loop).onClick();
    EXPECT_TRUE (page.keyPressed (juce::KeyPress (juce::KeyPress::backspaceKey)));
    EXPECT_FALSE (SM::getKey (SM::loop).isValid());
    EXPECT_EQ (I::status (page), "Cleared the key for Loop on/off");
    EXPECT_TRUE (saved ("loop", ""));

    // A second click ends learning unchanged; a click on another row moves it.
    const auto stopKey = SM::getKey (SM::stop);
    I::key (page, SM::stop).onClick();
    I::key (page, SM::stop).onClick();
    EXPECT_FALSE (page.keyPressed (juce::KeyPress ('q')));
    EXPECT_TRUE (SM::getKey (SM::stop) == stopKey);
    I::key (page, SM::stop).onClick();
    I::key (page, SM::record).onClick();
    EXPECT_EQ (I::key (page, SM::stop).getButtonText(), SM::getKeyText (SM::stop));
    EXPECT_EQ (I::key (page, SM::record).getButtonText(), "Press a key...");
    EXPECT_TRUE (page.keyPressed (juce::KeyPress ('q')));
    EXPECT_EQ (SM::actionForKey (juce::KeyPress ('q')), (int) SM::record);

    // RESET KEYS during learning ends it and leaves MIDI alone.
    rig.plug (pedal, "Stomp Box", true);
    learnMidi (page, SM::sceneA, { cc (1, 20, 127) });
    const auto mappings = rig.mappingsText();
    I::key (page, SM::play).onClick();
    I::resetKeys (page).onClick();
    EXPECT_EQ (I::status (page), "Keyboard keys reset to the defaults");
    EXPECT_EQ (I::key (page, SM::play).getButtonText(), SM::getKeyText (SM::play));
    EXPECT_FALSE (page.keyPressed (juce::KeyPress ('z')));
    EXPECT_EQ (SM::actionForKey (juce::KeyPress ('t')), (int) SM::toggleTuner);
    EXPECT_EQ (rig.mappingsText(), mappings);
    EXPECT_TRUE (saved ("toggleTuner", SM::getDefaultKey (SM::toggleTuner).getTextDescription()));
}

TEST_F (ControlsPageGui, TheKeyMenuChangesClearsAndRestoresTheDefault)
{
    auto shown = showPage();
    auto& page = shown->page;
    const auto ctrlS = SM::describeKey (SM::getDefaultKey (SM::savePreset));

    EXPECT_EQ (itemTexts (I::keyMenu (page, SM::savePreset)),
               items ({ "[Save preset]", "1 Change key...", "2 Clear", "3 Default: " + ctrlS + " (off)" }));
    EXPECT_EQ (itemTexts (I::keyMenu (page, SM::clearLoop)),
               items ({ "[" + SM::getActionLabel (SM::clearLoop) + "]", "1 Change key...", "2 Clear (off)" }));

    I::chooseKey (page, SM::savePreset, 2);
    EXPECT_FALSE (SM::getKey (SM::savePreset).isValid());
    EXPECT_EQ (I::status (page), "Save preset: Unassigned");
    EXPECT_EQ (itemTexts (I::keyMenu (page, SM::savePreset)),
               items ({ "[Save preset]", "1 Change key...", "2 Clear (off)", "3 Default: " + ctrlS }));
    I::chooseKey (page, SM::savePreset, 3);
    EXPECT_TRUE (SM::getKey (SM::savePreset) == SM::getDefaultKey (SM::savePreset));
    EXPECT_EQ (I::status (page), "Save preset: " + ctrlS);

    I::chooseKey (page, SM::clearLoop, 1);
    EXPECT_EQ (I::key (page, SM::clearLoop).getButtonText(), "Press a key...");
}

TEST_F (ControlsPageGui, KeyHintsFollowTheSwitchFromElsewhereAndTheLayoutStaysInside)
{
    auto shown = showPage();
    auto& page = shown->page;
    EXPECT_EQ (I::keyHints (page).getButtonText(), "KEY HINTS: OFF");

    // Turned on elsewhere (the H key): the button follows within the timer.
    SM::setKeyHintsShown (true);
    EXPECT_TRUE (pumpUntil ([&] { return I::keyHints (page).getButtonText() == "KEY HINTS: ON"; }, waitMs));
    EXPECT_TRUE (glows (I::keyHints (page)));
    I::keyHints (page).onClick();
    EXPECT_FALSE (SM::areKeyHintsShown());
    EXPECT_EQ (I::keyHints (page).getButtonText(), "KEY HINTS: OFF");

    // Narrow and short: nothing below the status line, nothing negative.
    for (auto size : { juce::Point<int> (620, 720), juce::Point<int> (200, 120), juce::Point<int> (10, 10) })
    {
        page.setSize (size.x, size.y);
        const auto status = I::statusLabel (page).getBounds();
        EXPECT_GE (I::viewport (page).getHeight(), 0);
        EXPECT_LE (I::viewport (page).getBottom(), juce::jmax (status.getY(), 16)) << size.toString();
        EXPECT_LE (I::button (page, 1).getBottom(), juce::jmax (status.getY(), 16)) << size.toString();
        EXPECT_GE (I::button (page, 0).getWidth(), 0);
    }
}

TEST_F (ControlsPageGui, MidiControlsAreLearnedPerActionPresetAndSlotInBothSets)
{
    addPresets();
    addGainSlot();
    rig.plug (pedal, "Stomp Box", true);
    auto shown = showPage();
    auto& page = shown->page;

    // The preset and bypass rows follow the actions.
    ASSERT_EQ (I::numRows (page), 39 + 2 + 1);
    const auto clean = I::rowLabelled (page, "Clean");
    const auto slot = I::rowLabelled (page, "1. " + chain.getSlotTitle (0));
    ASSERT_GE (clean, 39);
    ASSERT_GE (slot, 39);
    EXPECT_EQ (I::midi (page, SM::sceneA).getButtonText(), "Unassigned");

    // A controller for Scene A, then the same one for Scene B takes it.
    learnMidi (page, SM::sceneA, { cc (1, 20, 127) });
    EXPECT_EQ (I::status (page), "Scene A: CC 20 ch 1");
    EXPECT_EQ (I::midi (page, SM::sceneA).getButtonText(), "CC 20 ch 1");
    EXPECT_EQ (I::midi (page, SM::sceneA).getTooltip(), "Stomp Box: CC 20 | ch 1");
    learnMidi (page, SM::sceneB, { cc (1, 20, 127) });
    EXPECT_EQ (I::status (page), "Scene B: CC 20 ch 1 (taken from Scene A)");
    EXPECT_EQ (I::midi (page, SM::sceneA).getButtonText(), "Unassigned");

    // A program change loads a preset, a note bypasses the slot.
    learnMidi (page, clean, { program (2, 5) });
    EXPECT_EQ (I::midi (page, clean).getButtonText(), "PC 5 ch 2");
    learnMidi (page, slot, { noteOn (1, 60) });
    EXPECT_EQ (I::midi (page, slot).getButtonText(), "Note 60 ch 1");
    EXPECT_EQ (rig.mappingsText(), "Scene B@0, Load preset: Clean@0, Bypass slot 1@0");

    // Set 2 without a set switch says how to reach it; learned there, a
    // control goes to set 2 and set 1 does not show it.
    I::setTab (page, 2).onClick();
    EXPECT_TRUE (glows (I::setTab (page, 2)));
    EXPECT_FALSE (glows (I::setTab (page, 1)));
    EXPECT_EQ (I::status (page), "Set 2 is reached with Switch control set (TOOLS): assign it to a switch, or to a hold.");
    EXPECT_EQ (I::midi (page, SM::sceneB).getButtonText(), "CC 20 ch 1");   // set 0 shows on both tabs
    learnMidi (page, SM::play, { cc (1, 21, 127) });
    EXPECT_EQ (I::midi (page, SM::play).getTooltip(), "Stomp Box: CC 21 | ch 1 (set 2)");

    // The set switch goes to every set; after it, tab 1 learns into set 1.
    I::setTab (page, 1).onClick();
    EXPECT_EQ (I::midi (page, SM::play).getButtonText(), "Unassigned");
    learnMidi (page, SM::switchControlSet, { cc (1, 22, 127) });
    learnMidi (page, SM::stop, { cc (1, 23, 127) });
    I::setTab (page, 2).onClick();
    EXPECT_EQ (I::midi (page, SM::stop).getButtonText(), "Unassigned");
    EXPECT_EQ (I::midi (page, SM::switchControlSet).getButtonText(), "CC 22 ch 1");
    EXPECT_EQ (rig.mappingsText(), "Scene B@0, Load preset: Clean@0, Bypass slot 1@0, Play@2, Switch control set@0, Stop@1");

    // All of it is in midi_settings.xml.
    const auto xml = rig.settingsFile().loadFileAsString();
    for (auto* text : { "action=\"sceneB\"", "preset=\"Clean\"", "slot=\"0\"", "action=\"play\"", "action=\"switchControlSet\"", "action=\"stop\"" })
        EXPECT_TRUE (xml.contains (text)) << text << "\n" << xml;
}

TEST_F (ControlsPageGui, TheMidiMenuSetsTheTriggerAndLearningEndsByKeysAndClicks)
{
    rig.plug (pedal, "Stomp Box", true);
    auto shown = showPage();
    auto& page = shown->page;

    learnMidi (page, SM::sceneA, { cc (1, 20, 127) });
    learnMidi (page, SM::sceneC, { program (1, 3) });
    EXPECT_EQ (itemTexts (I::midiMenu (page, SM::sceneA)),
               items ({ "[Scene A]", "1 Learn (tap)...", "2 Learn hold (2 s)...", "--", "[FIRES ON]",
                                    "10 Press (ticked)", "11 Release", "12 Every change", "--", "20 Clear" }));
    EXPECT_EQ (itemTexts (I::midiMenu (page, SM::sceneC)),
               items ({ "[Scene C]", "1 Learn (tap)...", "2 Learn hold (2 s)...", "--", "20 Clear" }));
    EXPECT_EQ (itemTexts (I::midiMenu (page, SM::sceneD)),
               items ({ "[Scene D]", "1 Learn (tap)...", "2 Learn hold (2 s)...", "--", "20 Clear (off)" }));

    I::chooseMidi (page, SM::sceneA, 11);
    EXPECT_EQ (I::midi (page, SM::sceneA).getButtonText(), "CC 20 ch 1 (release)");
    I::chooseMidi (page, SM::sceneA, 12);
    EXPECT_EQ (I::midi (page, SM::sceneA).getButtonText(), "CC 20 ch 1 (any)");

    // A hold learn: the switch goes high and low again.
    I::chooseMidi (page, SM::nextScene, 2);
    EXPECT_EQ (I::status (page), "Press and release a footswitch (it must send CC 127 then 0). Esc cancels.");
    rig.send (pedal, cc (1, 24, 127));
    EXPECT_TRUE (pumpUntil ([&] { return I::status (page).contains ("release the same button"); }, waitMs)) << I::status (page);
    rig.send (pedal, cc (1, 24, 0));
    EXPECT_TRUE (pumpUntil ([&] { return I::midi (page, SM::nextScene).getButtonText() == "CC 24 ch 1 (hold)"; }, waitMs));
    EXPECT_EQ (itemTexts (I::midiMenu (page, SM::nextScene)).size(), 5);

    // Escape cancels; other keys are swallowed while learning.
    I::midi (page, SM::sceneD).onClick();
    EXPECT_EQ (I::midi (page, SM::sceneD).getButtonText(), "Move a control...");
    EXPECT_TRUE (page.keyPressed (juce::KeyPress ('x')));
    EXPECT_TRUE (rig.midi.isLearning());
    EXPECT_TRUE (page.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (rig.midi.isLearning());
    EXPECT_EQ (I::status (page), "MIDI learn cancelled");
    EXPECT_EQ (I::midi (page, SM::sceneD).getButtonText(), "Unassigned");

    // Backspace while learning a row without a control reports it cleared;
    // on a row with one, it goes.
    I::midi (page, SM::sceneD).onClick();
    EXPECT_TRUE (page.keyPressed (juce::KeyPress (juce::KeyPress::backspaceKey)));
    EXPECT_EQ (I::status (page), "Cleared the MIDI control for Scene D");
    EXPECT_FALSE (rig.midi.isLearning());
    I::midi (page, SM::sceneC).onClick();
    EXPECT_TRUE (page.keyPressed (juce::KeyPress (juce::KeyPress::deleteKey)));
    EXPECT_EQ (I::midi (page, SM::sceneC).getButtonText(), "Unassigned");

    // A second click on the learning button cancels; starting a key learn ends it quietly.
    I::midi (page, SM::sceneD).onClick();
    I::midi (page, SM::sceneD).onClick();
    EXPECT_EQ (I::status (page), "MIDI learn cancelled");
    I::midi (page, SM::sceneD).onClick();
    I::key (page, SM::sceneD).onClick();
    EXPECT_FALSE (rig.midi.isLearning());
    EXPECT_EQ (I::key (page, SM::sceneD).getButtonText(), "Press a key...");

    // Unplugged: dimmed, and the tooltip says so.
    rig.unplug (pedal);
    EXPECT_TRUE (pumpUntil ([&] { return I::midi (page, SM::sceneA).getTooltip() == "Stomp Box (not connected): CC 20 | ch 1"; }, waitMs))
        << I::midi (page, SM::sceneA).getTooltip();
    EXPECT_EQ (I::midi (page, SM::sceneA).findColour (juce::TextButton::textColourOffId), Palette::textSecondary);

    // Without a connected Host input the learn still runs, with a warning.
    page.learnMidi (SM::sceneD);
    EXPECT_TRUE (rig.midi.isLearning());
    EXPECT_EQ (I::status (page), "No MIDI device is set to control Tonmarr: turn on Host in MIDI Devices.");
    EXPECT_EQ (I::statusColour (page), juce::Colour (0xffe25555));

    // Hiding the page ends it.
    shown->window.setVisible (false);
    EXPECT_FALSE (rig.midi.isLearning());
}

TEST_F (ControlsPageGui, PresetAndSlotRowsFollowTheLibraryUnlessALearnRuns)
{
    addPresets();
    rig.plug (pedal, "Stomp Box", true);
    auto shown = showPage();
    auto& page = shown->page;
    ASSERT_GE (I::rowLabelled (page, "Clean"), 0);

    // Renamed while a learn runs: the rows wait for it to end.
    page.learnMidi (SM::sceneA);
    ASSERT_GE (library.renamePreset (library.indexOfPreset ("Clean"), "Crunch"), 0);
    pump (300);
    EXPECT_GE (I::rowLabelled (page, "Clean"), 0);
    rig.send (pedal, cc (1, 20, 127));
    EXPECT_TRUE (pumpUntil ([&] { return I::rowLabelled (page, "Crunch") >= 0; }, waitMs));
    EXPECT_EQ (I::rowLabelled (page, "Clean"), -1);

    // Without a MIDI manager: keys only, no preset rows.
    auto keysOnly = showPage (false);
    EXPECT_EQ (I::numRows (keysOnly->page), 39);
    EXPECT_EQ (I::status (keysOnly->page), "Click a key, then press the shortcut. Backspace clears.");
}
