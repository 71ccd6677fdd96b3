// The keys rig played from a MIDI keyboard on the JACK server: the preset's
// input and channel choose which notes reach the instrument in the keys
// chain, through the callback a MIDI input device calls, and the note is
// heard at the device's output; a new choice is saved with the preset and
// the session and comes back with them. A real ALSA sequencer port plays it
// where the machine has one.

#include "SceneHarness.h"
#include "app/UiSettings.h"
#include "platform/AlsaMidiPorts.h"

using namespace scenetest;

namespace
{
    const juce::String keysA ("alsa:Keys A:0"), keysB ("alsa:Keys B:0");

    float outputPeak (AudioEngine& engine)   { return juce::jmax (engine.getOutputLevel (0), engine.getOutputLevel (1)); }

    bool sounds (AudioEngine& engine)    { return pumpUntil ([&] { return outputPeak (engine) > 0.05f; }, 10000); }
    bool silent (AudioEngine& engine)    { return pumpUntil ([&] { return outputPeak (engine) < 0.001f; }, 10000); }

    Preset keysPreset (const juce::String& name, const juce::String& device, int channel)
    {
        auto p = gainPreset (name, {}, { 0.0f }, true);
        p.keysDevice = device;
        p.keysChannel = channel;
        return p;
    }

    // The keys rig shown, the output open and unmuted.
    void startPlaying (Rig& rig)
    {
        UiSettings::setKeysRigEnabled (true);
        rig->applyKeysRigEnabled();
        rig.engine.start();
        ASSERT_TRUE (pumpUntil ([&] { return rig.engine.isRunning(); }, 10000)) << rig.engine.getLastDeviceError();
        rig->getActions().setOutputMuted (false);
        ASSERT_FALSE (rig.engine.isOutputMuted());
    }
}

TEST (KeysMidiInputAudio, TheChosenInputAndChannelPlayTheKeysInstrument)
{
    prepareBareDisplay();
    Rig rig;
    auto& m = *rig;
    auto& midi = rig.engine.getMidiManager();
    rig.midiPorts->plug (keysA, "Keys A");
    rig.midiPorts->plug (keysB, "Keys B");

    rig.addPreset (keysPreset ("Piano", keysB, 2));
    rig.addPreset (keysPreset ("Organ", {}, 0));
    m.getPresets().loadPreset (0);
    ASSERT_TRUE (rig.settle());
    ASSERT_EQ (rig.engine.getKeysChain().getNumSlots(), 1);
    ASSERT_NO_FATAL_FAILURE (startPlaying (rig));

    // The MIDI manager opens the input the keys rig plays from.
    ASSERT_TRUE (pumpUntil ([&] { return midi.getDevices().size() == 2 && rig.midiPorts->isOpen (keysB); }, 10000))
        << midi.getDevices().size() << " inputs, listening " << m.getKeysMidiInput().isListening();
    // Keyboard A runs commands only, so its notes reach the manager but not the keys.
    midi.setDeviceRoles (keysA, true, false);
    ASSERT_TRUE (pumpUntil ([&] { return rig.midiPorts->isOpen (keysA); }, 10000));
    auto& keys = m.getKeysMidiInput();
    EXPECT_TRUE (keys.isListening());
    keys.refreshButton();
    EXPECT_EQ (m.getChainPanel().getKeysMidiButton().getButtonText(), "Keys B CH2");
    ASSERT_TRUE (silent (rig.engine));

    // Notes of another channel or input are not taken: they would still
    // sound after the chosen note ends.
    ASSERT_TRUE (rig.midiPorts->send (keysB, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 127)));
    ASSERT_TRUE (rig.midiPorts->send (keysA, juce::MidiMessage::noteOn (2, 64, (juce::uint8) 127)));
    ASSERT_TRUE (rig.midiPorts->send (keysB, juce::MidiMessage::noteOn (2, 69, (juce::uint8) 127)));
    EXPECT_TRUE (sounds (rig.engine));
    ASSERT_TRUE (rig.midiPorts->send (keysB, juce::MidiMessage::noteOff (2, 69)));
    EXPECT_TRUE (silent (rig.engine));

    // Every input on channel 1: now keyboard A plays.
    keys.choose ({}, 1);
    EXPECT_TRUE (pumpUntil ([&] { return m.isRigModified(); }, 3000));
    EXPECT_EQ (m.getChainPanel().getKeysMidiButton().getButtonText(), "MIDI CH1");
    ASSERT_TRUE (rig.midiPorts->send (keysA, juce::MidiMessage::noteOn (1, 69, (juce::uint8) 127)));
    EXPECT_TRUE (sounds (rig.engine));
    ASSERT_TRUE (rig.midiPorts->send (keysA, juce::MidiMessage::noteOff (1, 69)));
    EXPECT_TRUE (silent (rig.engine));

    // Saved with the preset and the session.
    m.getPresets().saveCurrentPreset();
    ASSERT_TRUE (pumpUntil ([&] { return ! m.isRigModified(); }, 10000));
    ASSERT_TRUE (rig.sessionNames ("Piano"));
    {
        PresetLibrary reread (profile());
        ASSERT_NE (reread.getPreset (0), nullptr);
        EXPECT_EQ (reread.getPreset (0)->keysDevice, "");
        EXPECT_EQ (reread.getPreset (0)->keysChannel, 1);

        Preset session;
        bool muted = false;
        juce::String selected;
        ASSERT_TRUE (PresetLibrary::readLastSession (profile(), session, muted, selected));
        EXPECT_EQ (session.keysChannel, 1);
    }

    // Another preset brings its own choice; the first brings its saved one back.
    m.getPresets().loadPreset (1);
    ASSERT_TRUE (rig.settle());
    EXPECT_EQ (m.getRigSession().getKeysMidiChannel(), 0);
    m.getPresets().loadPreset (0);
    ASSERT_TRUE (rig.settle());
    EXPECT_EQ (m.getRigSession().getKeysMidiDevice(), "");
    EXPECT_EQ (m.getRigSession().getKeysMidiChannel(), 1);
    ASSERT_TRUE (pumpUntil ([&] { return rig.engine.getKeysChain().getInstance (0) != nullptr; }, 10000));
    ASSERT_TRUE (rig.midiPorts->send (keysB, juce::MidiMessage::noteOn (1, 69, (juce::uint8) 127)));
    EXPECT_TRUE (sounds (rig.engine));
    ASSERT_TRUE (rig.midiPorts->send (keysB, juce::MidiMessage::noteOff (1, 69)));
    EXPECT_TRUE (silent (rig.engine));

    // Muting the keys path stops the keys rig listening.
    m.getRigSession().setKeysPathOn (false);
    EXPECT_FALSE (keys.isListening());
}

TEST (KeysMidiInputAudio, ARealSequencerPortPlaysTheKeys)
{
    if (! AlsaMidiPorts::isSequencerAvailable())
        GTEST_SKIP() << "no ALSA sequencer on this machine: the real-port keys test does not run";

    prepareBareDisplay();
    auto output = juce::MidiOutput::createNewDevice ("Tonmarr test keys");
    ASSERT_NE (output, nullptr);

    // The engine on the system's own ports.
    for (auto* name : { "presets.xml", "last_session.xml", "ui_settings.xml", "midi_settings.xml" })
        profile().getChildFile (name).deleteFile();

    StrumhallLookAndFeel lookAndFeel;
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
    {
        AudioEngine engine (profile());
        PluginManager plugins (profile(), ProfileStore::getDataRoot());

        for (const auto& d : kit().known.getTypes())
            plugins.getKnownPluginList().addType (d);

        MainComponent m (engine, plugins, false);
        PresetLibrary& library = m.getPresetLibrary();
        library.savePreset (keysPreset ("Piano", {}, 0));
        m.getPresets().loadPreset (0);
        ASSERT_TRUE (pumpUntil ([&] { return engine.getKeysChain().getInstance (0) != nullptr; }, 10000));

        UiSettings::setKeysRigEnabled (true);
        m.applyKeysRigEnabled();
        engine.start();
        ASSERT_TRUE (pumpUntil ([&] { return engine.isRunning(); }, 10000)) << engine.getLastDeviceError();
        m.getActions().setOutputMuted (false);

        // The port is opened once the MIDI worker has listed it.
        bool heard = false;

        for (int attempt = 0; attempt < 50 && ! heard; ++attempt)
        {
            output->sendMessageNow (juce::MidiMessage::noteOn (1, 69, (juce::uint8) 127));
            heard = pumpUntil ([&] { return outputPeak (engine) > 0.05f; }, 200);
        }

        EXPECT_TRUE (heard);
        output->sendMessageNow (juce::MidiMessage::noteOff (1, 69));
        EXPECT_TRUE (silent (engine));
    }
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}
