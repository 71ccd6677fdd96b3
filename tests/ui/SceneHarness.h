/*
 * Builds a whole main component for a test and gives the means to drive it. A Rig owns the engine,
 * the plug-in manager and the component on top of them, which share one profile folder on disk.
 * Tests save presets made by gainPreset, load one, act through SceneCommandsInspector or the alert
 * helpers, and read back gains, menus or files. Much of JUCE's work arrives as posted messages, so
 * the helpers pump the message loop until a condition holds or time runs out. The display has to
 * be prepared before the first Rig, which the Gui fixture does.
 */
#pragma once

// A main component as the window holds it, with the test plug-ins in its
// scanned list, on the screen of a bare X server; and the alert windows it
// opens, found and answered as a player would.

#include "ui/MainComponent.h"
#include "app/AlertLayout.h"
#include "app/ProfileStore.h"
#include "rig/Preset.h"
#include "support/FakeMidiPorts.h"
#include "support/TestSupport.h"
#include "ui/BareDisplay.h"
#include "ui/StrumhallLookAndFeel.h"

#include <gtest/gtest.h>
#include <ostream>


// Buttons, lists and managers come back by reference, so a click or change made through them acts
// on the running component. Menus are built anew for the call and returned by value.
class SceneCommandsInspector
{
public:
    static juce::TextButton& sceneButton (MainComponent& m, int i)   { return m.presetBar.sceneButtons[i]; }
    static juce::TextButton& addSceneButton (MainComponent& m)       { return m.presetBar.addSceneButton; }
    static juce::TextButton& presetToggle (MainComponent& m)         { return m.presetBar.presetToggle; }
    static juce::TextButton& setlistToggle (MainComponent& m)        { return m.presetBar.setlistToggle; }
    static PluginChainComponent& chainView (MainComponent& m)        { return m.chainPanel.getGuitarChainView(); }
    static juce::TextButton& saveButton (MainComponent& m)           { return m.presetBar.savePresetButton; }
    static juce::ListBox& songList (MainComponent& m)                { return m.presetBar.setlistSongList; }
    static juce::ListBoxModel& songListModel (MainComponent& m)      { return m.getSetlists().getSongListModel(); }
    static SetlistManager& setlists (MainComponent& m)               { return m.setlistManager; }
    static RiffManager& jams (MainComponent& m)                      { return m.jamLibrary; }
    static bool setlistMode (MainComponent& m)                       { return m.getSetlists().isSetlistMode(); }
    static int currentSetlist (MainComponent& m)                     { return m.getSetlists().getCurrentSetlist(); }
    static int currentSong (MainComponent& m)                        { return m.getSetlists().getCurrentSong(); }
    static void setCurrentSong (MainComponent& m, int setlist, int song)
    {
        // Sets the two fields and nothing else: this helper loads no preset for the song.
        m.getSetlists().currentSetlist = setlist;
        m.getSetlists().currentSong = song;
    }
    static juce::PopupMenu sceneMenu (MainComponent& m, int scene)  { return m.getSceneCommands().buildSceneMenu (scene); }
    static void chooseSceneMenuItem (MainComponent& m, int scene, int id)
    {
        // Stands in for a click on a menu item without opening a menu. It passes the preset
        // selected at this moment, by index and by name.
        m.getSceneCommands().onSceneMenuChosen (scene, id, m.getPresets().getSelectedPreset(), m.getPresets().getSelectedPresetName());
    }
    static juce::PopupMenu setlistMenu (MainComponent& m, std::vector<SetlistController::SetlistMenuEntry>& entries)
    {
        return m.getSetlists().buildSetlistMenu (entries);
    }
};

namespace scenetest
{
    using namespace testsupport;

    inline PluginKit& kit()
    {
        // Made on the first call and kept until the process ends, so the rigs and presets of a run
        // share one kit.
        static PluginKit k { "TonmarrTestGain", "TonmarrTestSynth" };
        return k;
    }

    inline juce::File profile()   { return ProfileStore::getActiveProfileFolder(); }

    inline juce::MemoryBlock gainState (float gain)   { return gainFixtureState (kit(), gain); }

    // A preset of one gain plug-in; one gain per named scene.
    inline Preset gainPreset (const juce::String& name, const juce::StringArray& sceneNames,
                              std::initializer_list<float> gains, bool withSynth = false)
    {
        // The gains fill the scene states from A on: { 0.4f, 0.8f } gives A 0.4 and B 0.8, whether
        // or not those scenes have names. There must be no more gains than the slot has states, as
        // the loop checks no limit. The slot's own state is that of scene A.
        Preset p;
        p.name = name;
        p.sceneNames = sceneNames;
        PresetSlot slot;
        slot.description = kit().get ("TonmarrTestGain");
        slot.scenesEnabled = true;
        int s = 0;

        for (auto g : gains)
            slot.sceneStates[(size_t) s++] = gainState (g);

        slot.state = slot.sceneStates[0];
        p.guitarSlots.add (slot);

        if (withSynth)
        {
            PresetSlot synth;
            synth.description = kit().get ("TonmarrTestSynth");
            p.keysSlots.add (synth);
            p.keysEnabled = true;
        }

        return p;
    }

    inline juce::AlertWindow* topAlert()
    {
        // Index 0 is the foremost modal component. The cast gives null when there is none and also
        // when it is a popup menu, so a menu is not taken for an alert.
        return dynamic_cast<juce::AlertWindow*> (juce::ModalComponentManager::getInstance()->getModalComponent (0));
    }

    inline juce::AlertWindow* waitForAlert (const juce::String& title)
    {
        pumpUntil ([&] { return topAlert() != nullptr && topAlert()->getName() == title; }, 5000);
        auto* alert = topAlert();
        // The result of the wait is not used; the title is checked again, so a timeout or another
        // window on top gives null.
        return alert != nullptr && alert->getName() == title ? alert : nullptr;
    }

    inline juce::String messageOf (const juce::AlertWindow& alert)
    {
        // Cuts the title and ". " off the front of the description. The result is empty if the
        // description does not contain them.
        return alert.getDescription().fromFirstOccurrenceOf (alert.getName() + ". ", false, false);
    }

    inline juce::StringArray buttonsOf (const juce::AlertWindow& alert)
    {
        juce::StringArray names;
        for (auto* b : getAlertButtons (alert))
            names.add (b->getButtonText());
        return names;
    }

    // Presses a key in the alert and waits for it to go.
    inline void answer (juce::AlertWindow* alert, int key)
    {
        ASSERT_NE (alert, nullptr);
        // The pointer turns null when the window is deleted, which is what the wait looks for.
        // After this the caller's own alert pointer must not be used.
        juce::Component::SafePointer<juce::Component> gone (alert);
        static_cast<juce::Component*> (alert)->keyPressed (juce::KeyPress (key));
        ASSERT_TRUE (pumpUntil ([&] { return gone == nullptr; }, 5000));
    }

    inline void clickButton (juce::AlertWindow* alert, const juce::String& text)
    {
        ASSERT_NE (alert, nullptr);
        juce::Component::SafePointer<juce::Component> gone (alert);
        for (auto* b : getAlertButtons (*alert))
            if (b->getButtonText() == text)
                b->triggerClick();
        // If no button has the text, nothing was clicked and this wait fails after five seconds.
        ASSERT_TRUE (pumpUntil ([&] { return gone == nullptr; }, 5000));
    }

    inline void closeAlerts()
    {
        // Alerts can lie on top of one another, so the foremost is closed and waited for until
        // none is left.
        while (auto* alert = topAlert())
        {
            juce::Component::SafePointer<juce::Component> gone (alert);
            alert->exitModalState (0);
            pumpUntil ([&] { return gone == nullptr; }, 2000);
        }
    }

    inline int numModals()   { return juce::ModalComponentManager::getInstance()->getNumModalComponents(); }

    // A popup menu closes when its window loses the focus, which other test
    // processes on the display can take: only the opening retries. The menu
    // is closed again before this returns.
    inline bool opensMenu (juce::Component& owner, const std::function<void()>& open)
    {
        bool opened = false;

        for (int attempt = 0; attempt < 10 && ! opened; ++attempt)
        {
            // An attempt starts with no modal window, because success is counted as exactly one.
            // An alert left open would spoil the count, and the open function must bear being
            // called up to ten times.
            juce::PopupMenu::dismissAllActiveMenus();
            pumpUntil ([] { return numModals() == 0; }, 2000);
            pumpUntil ([&] { owner.grabKeyboardFocus(); return owner.hasKeyboardFocus (true); }, 2000);
            open();
            opened = pumpUntil ([] { return numModals() == 1; }, 3000);
        }

        juce::PopupMenu::dismissAllActiveMenus();
        pumpUntil ([] { return numModals() == 0; }, 2000);
        return opened;
    }

    // Members are built in the order declared and destroyed in reverse. The engine takes midiPorts
    // and the component takes the engine and the plug-ins, so their order must stay.
    struct Rig
    {
        // Each test starts from an empty profile; a restart of the program
        // keeps the one it left.
        explicit Rig (bool emptyProfile = true)
        {
            // The files go before the main component is built further down, so that it starts
            // without them.
            if (emptyProfile)
                for (auto* name : { "presets.xml", "recent_presets.xml", "last_session.xml", "last_scene.xml",
                                    "ui_settings.xml", "setlists.xml", "midi_settings.xml" })
                    profile().getChildFile (name).deleteFile();

            juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);

            for (const auto& d : kit().known.getTypes())
                plugins.getKnownPluginList().addType (d);

            engine.getGuitarChain().prepareToPlay (48000.0, 128, 2);
            engine.getKeysChain().prepareToPlay (48000.0, 128, 2);
            component = std::make_unique<MainComponent> (engine, plugins, false);
            component->setVisible (true);
            component->addToDesktop (0);
            pump (50);
        }

        ~Rig()
        {
            // Menus and alerts go first, while the component that opened them still exists. The
            // default look is reset before the lookAndFeel member it points to is destroyed.
            juce::PopupMenu::dismissAllActiveMenus();
            closeAlerts();
            component.reset();
            pump (20);
            juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        }

        MainComponent& operator*()   { return *component; }
        MainComponent* operator->()  { return component.get(); }

        // The pause after a load, in which plug-in states are not read, is over.
        bool settle()
        {
            return pumpUntil ([this] { return component->getSceneEngine().pauseTicks <= 0; }, 5000);
        }

        int addPreset (const Preset& p)   { return component->getPresetLibrary().savePreset (p); }

        // A MIDI input plugged in with the Host role, open and listened to.
        void plugHostInput (const juce::String& identifier, const juce::String& name)
        {
            auto& midi = engine.getMidiManager();
            midiPorts->plug (identifier, name);
            midi.start();
            // The role is set once the manager lists the device, and the port opens some time
            // after that, hence two waits.
            EXPECT_TRUE (pumpUntil ([&] { for (auto& d : midi.getDevices()) if (d.id == identifier) return true; return false; }, 10000));
            midi.setDeviceRoles (identifier, true, false);
            EXPECT_TRUE (pumpUntil ([&] { return midiPorts->isOpen (identifier); }, 10000));
        }

        float gain (int slot = 0)
        {
            auto* instance = engine.getGuitarChain().getInstance (slot);
            // The parameter runs from 0 to 1 for gains from 0 to 2, so 0.6 reads as 1.2. An empty
            // slot gives -1, which no gain can equal.
            return instance != nullptr ? instance->getParameters()[0]->getValue() * 2.0f : -1.0f;
        }

        // The preset the last session names, once the writer has written it.
        bool sessionNames (const juce::String& presetName, int guitarSlots = -1)
        {
            // The file is read anew on each try, into fresh variables. A negative guitarSlots
            // leaves the number of slots unchecked.
            return pumpUntil ([&]
            {
                Preset rig;
                bool muted = false;
                juce::String selected;
                return PresetLibrary::readLastSession (profile(), rig, muted, selected) && selected == presetName
                    && (guitarSlots < 0 || rig.guitarSlots.size() == guitarSlots);
            }, 5000);
        }

        StrumhallLookAndFeel lookAndFeel;
        // MIDI inputs that the test plugs in and plays.
        std::shared_ptr<FakeMidiPorts> midiPorts = std::make_shared<FakeMidiPorts>();
        AudioEngine engine { ProfileStore::getActiveProfileFolder(), midiPorts };
        PluginManager plugins { ProfileStore::getActiveProfileFolder(), ProfileStore::getDataRoot() };
        std::unique_ptr<MainComponent> component;
    };

    // Presets Clean (gain 0.3, with a synth on the keys unless asked not to)
    // and Lead (gain 1.5), and one setlist "Gig" of the given songs; Clean
    // is loaded.
    struct SetlistRig : Rig
    {
        explicit SetlistRig (std::initializer_list<SetlistManager::Song> songs, bool synthOnClean = true)
        {
            // The base has emptied the profile, so Clean is saved as preset 0, the one loaded at
            // the end, and Lead after it.
            addPreset (gainPreset ("Clean", {}, { 0.3f }, synthOnClean));
            addPreset (gainPreset ("Lead", {}, { 1.5f }));
            auto& lists = SceneCommandsInspector::setlists (**this);
            const auto index = lists.addSetlist ("Gig");

            for (const auto& s : songs)
                lists.addSong (index, s);

            (**this).getPresets().loadPreset (0);
        }
    };

    class Gui : public testing::Test
    {
    protected:
        // GoogleTest runs this once per suite, before its first test, so the display is ready when
        // a Rig puts its component on the desktop.
        static void SetUpTestSuite()   { prepareBareDisplay(); }
    };
}
