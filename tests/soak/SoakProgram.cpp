#include "SoakProgram.h"

#include "app/ProfileStore.h"
#include "controls/ShortcutManager.h"
#include "support/TestSupport.h"

#include <chrono>

namespace soak
{
    using namespace testsupport;

    Program::Program() = default;

    Program::~Program()
    {
        if (isRunning())
            quit();
    }

    void Program::start()
    {
        jassert (! isRunning());
        const auto profile = ProfileStore::getActiveProfileFolder();

        // A new process reads the key bindings afresh.
        ShortcutManager::load();
        juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);

        audio = std::make_unique<AudioEngine> (profile, ports);
        plugins = std::make_unique<PluginManager> (profile, ProfileStore::getDataRoot());

        // The engine opens no device here (the tests have none); ours calls it back.
        audio->start();
        if (audio->getDeviceManager().getCurrentAudioDevice() != nullptr)
            audio->getDeviceManager().closeAudioDevice();

        audio->audioDeviceAboutToStart (&device);
        deviceRunning = true;
        deviceThread = std::thread ([this] { runDevice(); });

        component = std::make_unique<MainComponent> (*audio, *plugins, false);
        component->setVisible (true);
        component->addToDesktop (0);
        pump (30);

        // As the main window does once it shows: the Jam window comes back
        // in JAM, and the Jam view enters its jam.
        component->showJamWindowAtStartup();
        pump (30);

        // Without a main window to place it beside, the Jam window opens
        // after its wait for one (3 s): the player's first action comes after it.
        if (component->getMode() == MainViewModes::jam)
            pumpUntil ([this] { return component->getJamView().isShowing(); }, 5000);
    }

    void Program::quit()
    {
        jassert (isRunning());
        juce::PopupMenu::dismissAllActiveMenus();

        // As the main window goes: its content, the plug-in manager, the engine.
        component.reset();
        pump (10);
        plugins.reset();
        stopDevice();
        audio->audioDeviceStopped();
        audio.reset();
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    }

    bool Program::plugFootswitch()
    {
        auto& midi = audio->getMidiManager();
        ports->plug (footswitchId, "Soak Footswitch");
        midi.wakeWorker();

        if (! pumpUntil ([&] { for (auto& d : midi.getDevices()) if (d.id == footswitchId) return true; return false; }, 10000))
            return false;

        midi.setDeviceRoles (footswitchId, true, false);
        return pumpUntil ([&] { return ports->isOpen (footswitchId); }, 10000);
    }

    bool Program::sendMidi (const juce::MidiMessage& message)
    {
        return ports->send (footswitchId, message);
    }

    void Program::runDevice()
    {
        constexpr int block = 128;
        juce::AudioBuffer<float> in (1, block), out (2, block);
        juce::int64 frame = 0;

        while (deviceRunning.load())
        {
            // A steady tone on the input: what the looper records.
            for (int i = 0; i < block; ++i)
                in.setSample (0, i, 0.25f * std::sin ((float) (frame + i) * 0.0287f));

            out.clear();
            audio->audioDeviceIOCallbackWithContext (in.getArrayOfReadPointers(), 1, out.getArrayOfWritePointers(), 2, block, {});
            frame += block;
            frames = frame;

            // 2.67 ms of audio: about twice real time, or as fast as it goes.
            if (fast.load())
                std::this_thread::yield();
            else
                std::this_thread::sleep_for (std::chrono::microseconds (1300));
        }
    }

    void Program::stopDevice()
    {
        deviceRunning = false;

        if (deviceThread.joinable())
            deviceThread.join();
    }
}
