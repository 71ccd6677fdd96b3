// The wrapper that hands the device manager a device list made ahead.

#include "audio/PrescannedDeviceType.h"
#include <gtest/gtest.h>

namespace
{
    // A device type that lists "Interface <n>" after its nth scan.
    class CountingType : public juce::AudioIODeviceType
    {
    public:
        CountingType() : juce::AudioIODeviceType ("Counting") {}

        void scanForDevices() override                        { ++scans; }
        // The name carries the scan count, so a list shows which scan made it; before any scan it
        // would read "Interface 0".
        juce::StringArray getDeviceNames (bool) const override { return { "Interface " + juce::String (scans) }; }
        int getDefaultDeviceIndex (bool) const override        { return 0; }
        int getIndexOfDevice (juce::AudioIODevice*, bool) const override { return -1; }
        bool hasSeparateInputsAndOutputs() const override      { return true; }
        juce::AudioIODevice* createDevice (const juce::String&, const juce::String&) override { return nullptr; }

        // callDeviceChangeListeners() is protected in JUCE, so the test needs this way in to play
        // a change of devices.
        void announceChange() { callDeviceChangeListeners(); }

        int scans = 0;
    };

    struct ChangeCounter : juce::AudioIODeviceType::Listener
    {
        void audioDeviceListChanged() override { ++changes; }
        int changes = 0;
    };
}

TEST (PrescannedDeviceType, KeepsTheFirstListUntilTheFirstListingEndsAndPassesChangesOn)
{
    auto counting = std::make_unique<CountingType>();
    // Ownership moves into the wrapper below; this plain pointer stays usable only while the
    // wrapper lives.
    auto* inner = counting.get();
    inner->scanForDevices();

    PrescannedDeviceType type (std::move (counting));
    EXPECT_EQ (type.getTypeName(), "Counting");
    EXPECT_TRUE (type.hasSeparateInputsAndOutputs());

    // The device manager's own scans while it sets up: the list made ahead stays.
    type.scanForDevices();
    // The second call shows that more than one scan is held back: the count stays 1 until
    // endFirstListing().
    type.scanForDevices();
    EXPECT_EQ (inner->scans, 1);
    EXPECT_EQ (type.getDeviceNames (false), juce::StringArray ("Interface 1"));

    type.endFirstListing();
    // This scan reaches the inner type: the count goes from 1 to 2 and the names follow.
    type.scanForDevices();
    EXPECT_EQ (inner->scans, 2);
    EXPECT_EQ (type.getDeviceNames (true), juce::StringArray ("Interface 2"));

    ChangeCounter counter;
    type.addListener (&counter);
    inner->announceChange();
    EXPECT_EQ (counter.changes, 1);
    // counter is destroyed before type, so it leaves the listener list while both still exist.
    type.removeListener (&counter);
}
