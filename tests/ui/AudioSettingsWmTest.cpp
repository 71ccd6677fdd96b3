// The Audio Settings window under the window manager: when a device opens
// and JUCE's selector grows by its rate, buffer and channel rows, the window
// grows with it and the part it grew by is painted at once, not left blank
// until the mouse passes over it (the program's X11 events are handled as
// the application handles them, beside its tooltip window).

#include "platform/X11EventQueue.h"
#include "support/FakeAudioDevice.h"
#include "support/ScreenInput.h"
#include "ui/AudioSettingsPanel.h"
#include "ui/BareDisplay.h"
#include "ui/UtilityWindow.h"

using namespace testsupport;

namespace
{
    // One interface, always there, that opens at once.
    class FakeInterfaceType : public juce::AudioIODeviceType
    {
    public:
        FakeInterfaceType() : juce::AudioIODeviceType ("Fake") {}

        void scanForDevices() override {}
        juce::StringArray getDeviceNames (bool) const override               { return { "Fake" }; }
        int getDefaultDeviceIndex (bool) const override                      { return 0; }
        int getIndexOfDevice (juce::AudioIODevice* d, bool) const override   { return d != nullptr ? 0 : -1; }
        bool hasSeparateInputsAndOutputs() const override                    { return false; }
        juce::AudioIODevice* createDevice (const juce::String&, const juce::String&) override
        {
            return new FakeAudioDevice (2, 2, 128);
        }
    };

    class AudioSettingsWm : public WindowManagerGuiTest {};

    // Pixels no part of the window paints: the bare X window shows white.
    int blankPixels (const juce::Image& image)
    {
        int blank = 0;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getARGB() == 0xffffffff)
                    ++blank;

        return blank;
    }
}

TEST_F (AudioSettingsWm, TheGrownPartIsPaintedWhenADeviceOpens)
{
    // As the application runs: its tooltip window asks the X server where the
    // mouse is several times a second, reading other events along.
    X11EventQueue events;
    juce::TooltipWindow tips (nullptr, 1000);
    juce::AudioDeviceManager devices;
    devices.addAudioDeviceType (std::make_unique<FakeInterfaceType>());
    devices.setCurrentAudioDeviceType ("Fake", true);
    devices.closeAudioDevice();
    ASSERT_EQ (devices.getCurrentAudioDevice(), nullptr);

    UtilityWindow window ("Audio Settings");
    auto panel = std::make_unique<AudioSettingsPanel> (devices);
    panel->setSize (500, 560);
    panel->fitToSelector();
    auto& content = *panel;
    window.setContentOwned (panel.release(), true);
    window.centreWithSize (window.getWidth(), window.getHeight());
    shown (window);
    const auto before = window.getHeight();
    const auto contentBefore = content.getHeight();

    juce::AudioDeviceManager::AudioDeviceSetup setup;
    setup.outputDeviceName = setup.inputDeviceName = "Fake";
    ASSERT_EQ (devices.setAudioDeviceSetup (setup, true), juce::String());
    ASSERT_TRUE (pumpUntil ([&] { return window.getHeight() > before + 40; }, 10000))
        << "the selector did not grow: " << before << " -> " << window.getHeight();

    // The window as the screen shows it, once the window manager has its new size.
    pump (1500);
    const auto grown = content.getScreenBounds();
    const auto shot = screeninput::capture (grown);
    ASSERT_EQ (shot.getWidth(), grown.getWidth());
    const auto top = juce::jmax (0, contentBefore - 20);
    EXPECT_EQ (blankPixels (shot.getClippedImage ({ 0, top, shot.getWidth(), shot.getHeight() - top })), 0);
}
