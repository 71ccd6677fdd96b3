#pragma once

// The assembled program as the soak test drives it: the audio engine, the
// plug-in manager and the main component with all its windows on the
// process's private profile, as the main window holds them; MIDI inputs the
// test plugs and plays; and a device that calls the engine back block by
// block on a thread of its own, faster than real time while the test waits
// for the looper.
//
// start() builds the program as a start of Tonmarr does, quit() takes it down
// in the order the main window does, so a quit and a start in a row are a
// restart. Message thread only, except the device's own thread.

#include "audio/AudioEngine.h"
#include "audio/PluginManager.h"
#include "support/FakeAudioDevice.h"
#include "support/FakeMidiPorts.h"
#include "ui/MainComponent.h"
#include "ui/StrumhallLookAndFeel.h"

#include <atomic>
#include <memory>
#include <thread>

namespace soak
{
    class Program
    {
    public:
        Program();
        ~Program();

        void start();
        void quit();
        bool isRunning() const noexcept                   { return component != nullptr; }

        MainComponent& main()                             { return *component; }
        AudioEngine& engine()                             { return *audio; }
        testsupport::FakeMidiPorts& midiPorts()           { return *ports; }

        // The device runs flat out while this is on, else about twice as
        // fast as real time.
        void setFastForward (bool on) noexcept            { fast = on; }
        juce::int64 framesPlayed() const noexcept         { return frames.load(); }

        // The MIDI input the test plays, plugged in with the Host role.
        static constexpr const char* footswitchId = "soak-footswitch";
        bool plugFootswitch();
        bool sendMidi (const juce::MidiMessage& message);

    private:
        void runDevice();
        void stopDevice();

        StrumhallLookAndFeel lookAndFeel;
        std::shared_ptr<testsupport::FakeMidiPorts> ports = std::make_shared<testsupport::FakeMidiPorts>();
        std::unique_ptr<AudioEngine> audio;
        std::unique_ptr<PluginManager> plugins;
        std::unique_ptr<MainComponent> component;

        testsupport::FakeAudioDevice device { 1, 2, 128 };
        std::thread deviceThread;
        std::atomic<bool> deviceRunning { false }, fast { false };
        std::atomic<juce::int64> frames { 0 };
    };
}
