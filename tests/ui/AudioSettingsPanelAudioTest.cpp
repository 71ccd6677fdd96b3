// The Audio Settings panel on the JACK server: choosing another device in
// JUCE's selector reopens the engine's device on it, with its input paired
// and audio_settings.xml rewritten; the input choice opens the channels it
// names; a choice that opens no device is reported and the previous device
// comes back.

#include "app/AlertLayout.h"
#include "audio/AudioEngine.h"
#include "support/TestSupport.h"
#include "ui/AudioSettingsPanel.h"
#include "ui/BareDisplay.h"
#include "ui/SelectorControls.h"

#include <gtest/gtest.h>
#include <jack/jack.h>

using namespace testsupport;
using namespace selectorcontrols;

namespace
{
    // A second interface on the server: a client of the test's own with two
    // capture and two playback ports, which JUCE lists as a JACK device.
    class TestInterface
    {
    public:
        // Serves both as the JACK client's name and as the device name that the tests look for in
        // JUCE's lists and in the saved settings.
        static constexpr const char* name = "tonmarr-test-interface";

        // Without a running server the client stays null and no ports are registered.
        // JackNoStartServer keeps JACK from launching a server itself, so the fixture can report
        // that none runs.
        TestInterface()
        {
            jack_status_t status {};
            client = jack_client_open (name, JackNoStartServer, &status);
            if (client == nullptr)
                return;

            // JACK names a port's direction from its owner's side: a capture port delivers samples
            // to others, so it is an output of this client, and the playback ports are inputs.
            for (auto* port : { "capture_1", "capture_2" })
                outs.push_back (jack_port_register (client, port, JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0));
            for (auto* port : { "playback_1", "playback_2" })
                ins.push_back (jack_port_register (client, port, JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0));

            // Ports can be connected only once their client is active, so this comes after
            // registering them and before the engine looks for the device.
            jack_activate (client);
        }

        ~TestInterface()
        {
            if (client != nullptr)
            {
                jack_deactivate (client);
                jack_client_close (client);
            }
        }

        // The methods below index the port lists, which stay empty when no client was opened.
        // SetUp() therefore asserts this before anything else is done.
        bool isRunning() const         { return client != nullptr; }
        // Ports of ours that the application is connected to.
        bool playbackConnected() const { return jack_port_connected (ins[0]) > 0 && jack_port_connected (ins[1]) > 0; }
        // The index counts from 0, so 1 means capture_2.
        bool captureConnected (int i) const { return jack_port_connected (outs[(size_t) i]) > 0; }

    private:
        jack_client_t* client = nullptr;
        // The ports belong to the client and go when it is closed, so these pointers are not
        // released one by one.
        std::vector<jack_port_t*> ins, outs;
    };

    // Returns 0 when no item has the text. JUCE keeps that ID for "nothing selected", so it cannot
    // be mistaken for a real item.
    int itemIdWithText (juce::ComboBox& box, const juce::String& text)
    {
        for (int i = 0; i < box.getNumItems(); ++i)
            if (box.getItemText (i) == text)
                return box.getItemId (i);
        return 0;
    }

    void closeAlerts()
    {
        // Index 0 is the frontmost modal component. The loop ends when nothing is modal or when
        // the front one is not an alert.
        while (auto* alert = dynamic_cast<juce::AlertWindow*> (juce::ModalComponentManager::getInstance()->getModalComponent (0)))
        {
            // An alert leaves the modal list and is deleted through later messages. Waiting for
            // this pointer to clear keeps the next round from finding the same alert again.
            juce::Component::SafePointer<juce::Component> gone (alert);
            alert->exitModalState (0);
            pumpUntil ([&] { return gone == nullptr; }, 2000);
        }
    }

    class AudioSettingsPanelAudio : public LookAndFeelGuiTest
    {
    protected:
        void SetUp() override
        {
            LookAndFeelGuiTest::SetUp();
            // Asserted before the engine is made: without a server neither the device list nor the
            // port checks would mean anything.
            ASSERT_TRUE (interface.isRunning()) << "no JACK server runs (the test command starts one)";
            engine = std::make_unique<AudioEngine> (profile.get());
            engine->start();
            ASSERT_TRUE (pumpUntil ([&] { return engine->isRunning(); }, 10000)) << engine->getLastDeviceError();
            // Both tests begin with a JACK device open: one changes the device within that type,
            // the other tries to leave it.
            ASSERT_EQ (devices().getCurrentAudioDeviceType(), "JACK");
        }

        void TearDown() override
        {
            // Alerts are closed while the engine and its device manager still exist, and the
            // engine goes before the base class takes down the rest of the GUI.
            closeAlerts();
            engine.reset();
            LookAndFeelGuiTest::TearDown();
        }

        juce::AudioDeviceManager& devices()   { return engine->getDeviceManager(); }

        juce::String savedSettings() const    { return profile.get().getChildFile ("audio_settings.xml").loadFileAsString(); }

        // Declared first and so destroyed last, which keeps the settings folder in place for as
        // long as the engine may use it.
        TempFolder profile;
        TestInterface interface;
        std::unique_ptr<AudioEngine> engine;
    };
}

TEST_F (AudioSettingsPanelAudio, ChoosingAnotherDeviceReopensItWithItsInputAndSavesIt)
{
    AudioSettingsPanel panel (devices());
    panel.setSize (500, 560);
    panel.fitToSelector();
    EXPECT_GT (panel.getHeight(), 100);
    EXPECT_TRUE (panel.getHintText().contains ("JACK server"));

    auto* output = boxFor (panel, "Output:");
    ASSERT_NE (output, nullptr);
    const auto id = itemIdWithText (*output, TestInterface::name);
    ASSERT_NE (id, 0) << "the test interface is not listed";

    // The synchronous notification runs the selector's handlers before the call returns. Only the
    // output is chosen here; the input has to follow by itself.
    output->setSelectedId (id, juce::sendNotificationSync);

    // The output is reopened on the interface, and its capture side becomes the input.
    ASSERT_TRUE (pumpUntil ([&]
    {
        // The names in the setup alone would not prove that the device opened, so an open device
        // and connections to both playback ports are required as well.
        const auto setup = devices().getAudioDeviceSetup();
        return setup.outputDeviceName == TestInterface::name && setup.inputDeviceName == TestInterface::name
            && devices().getCurrentAudioDevice() != nullptr && interface.playbackConnected();
    }, 10000)) << devices().getAudioDeviceSetup().outputDeviceName << " / " << devices().getAudioDeviceSetup().inputDeviceName;
    ASSERT_TRUE (pumpUntil ([&] { return engine->isRunning(); }, 10000));
    ASSERT_TRUE (pumpUntil ([&]
    {
        const auto xml = savedSettings();
        return xml.contains (juce::String ("audioOutputDeviceName=\"") + TestInterface::name)
            && xml.contains (juce::String ("audioInputDeviceName=\"") + TestInterface::name);
    }, 10000)) << savedSettings();

    // One input per capture port, and the pair.
    auto* input = dynamic_cast<juce::ComboBox*> (panel.findChildWithID ("audioInputChannel"));
    ASSERT_NE (input, nullptr);
    // Two capture ports give three items: one for each port, and the pair at index 2.
    ASSERT_TRUE (pumpUntil ([&] { return input->getNumItems() == 3; }, 5000)) << input->getNumItems();
    EXPECT_TRUE (input->isEnabled());
    EXPECT_TRUE (input->getItemText (0).startsWith ("1: "));
    EXPECT_EQ (input->getItemText (2), "1 + 2 (stereo)");

    // The second input alone.
    input->setSelectedId (2, juce::sendNotificationSync);
    // The mask is read in base 2 with channel 0 on the right, so "10" means that only the second
    // channel is open. The ports must agree: capture_2 connected and capture_1 not.
    ASSERT_TRUE (pumpUntil ([&]
    {
        auto* device = devices().getCurrentAudioDevice();
        return device != nullptr && device->getActiveInputChannels().toString (2) == "10"
            && interface.captureConnected (1) && ! interface.captureConnected (0);
    }, 10000));
    // While this flag is set, JUCE opens its default channels instead of the chosen mask.
    EXPECT_FALSE (devices().getAudioDeviceSetup().useDefaultInputChannels);
    ASSERT_TRUE (pumpUntil ([&] { return savedSettings().contains ("audioDeviceInChans=\"10\""); }, 10000)) << savedSettings();

    // With no MIDI output chosen the box says so, also after the rebuild.
    auto* midiOutput = boxFor (panel, "MIDI Output:");
    ASSERT_NE (midiOutput, nullptr);
    EXPECT_EQ (midiOutput->getText(), "No MIDI output");
}

TEST_F (AudioSettingsPanelAudio, AChoiceThatOpensNoDeviceIsReportedAndThePreviousDeviceComesBack)
{
    AudioSettingsPanel panel (devices());
    panel.setSize (500, 560);
    panel.fitToSelector();

    // Kept from before the failed choice, to check that the same output comes back and not just
    // some JACK device.
    const auto before = devices().getAudioDeviceSetup();
    auto* types = boxFor (panel, "Audio device type:");
    ASSERT_NE (types, nullptr);
    const auto alsa = itemIdWithText (*types, "ALSA");
    ASSERT_NE (alsa, 0);

    types->setSelectedId (alsa, juce::sendNotificationSync);
    pump (200);

    // Where ALSA does open a device there is no failure to report, so the test is skipped and not
    // failed.
    if (devices().getCurrentAudioDeviceType() == "ALSA" && devices().getCurrentAudioDevice() != nullptr)
        GTEST_SKIP() << "an ALSA device opens on this machine";

    ASSERT_TRUE (pumpUntil ([&] { return panel.getHintText().startsWith ("Could not open"); }, 10000)) << panel.getHintText();
    EXPECT_TRUE (panel.getHintText().contains ("is open again")) << panel.getHintText();

    // The type is checked together with an open device, since the type could be back before the
    // device is.
    ASSERT_TRUE (pumpUntil ([&] { return devices().getCurrentAudioDeviceType() == "JACK" && devices().getCurrentAudioDevice() != nullptr; }, 10000));
    EXPECT_EQ (devices().getAudioDeviceSetup().outputDeviceName, before.outputDeviceName);
    ASSERT_TRUE (pumpUntil ([&] { return engine->isRunning(); }, 10000));
    // The file must still name JACK, so the failed choice is not what the next start would read.
    EXPECT_TRUE (savedSettings().contains ("deviceType=\"JACK\"")) << savedSettings();

    // The selector shows the device that is open.
    ASSERT_TRUE (pumpUntil ([&] { return types->getText() == "JACK"; }, 5000)) << types->getText();

    // The report stays until the next choice.
    pump (300);
    EXPECT_TRUE (panel.getHintText().startsWith ("Could not open"));
}
