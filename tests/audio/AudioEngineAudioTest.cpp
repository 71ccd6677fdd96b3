// The engine on the JACK server the test command starts: a client of the
// test's own plays into the application's input and listens to its outputs.

#include "audio/AudioEngine.h"
#include "audio/InsertFixture.h"
#include "audio/JackProbe.h"
#include "sources/SourcesTestAudio.h"
#include "support/TestSupport.h"
#include <gtest/gtest.h>
#include <cmath>

using namespace testsupport;

TEST (AudioEngineAudio, SineThroughTheGuitarChainAtTheFixtureGain)
{
    TempFolder profile;
    juce::AudioPluginFormatManager formats;
    formats.addDefaultFormats();

    AudioEngine engine (profile.get());
    insert (engine.getGuitarChain(), fixture ("TonmarrTestGain"), formats);   // gain 0.5
    ASSERT_TRUE (openOnJack (engine)) << engine.getLastDeviceError();

    auto* device = engine.getDeviceManager().getCurrentAudioDevice();
    ASSERT_NE (device, nullptr);
    EXPECT_EQ (device->getCurrentSampleRate(), 48000.0);
    EXPECT_EQ (device->getCurrentBufferSizeSamples(), 128);
    EXPECT_EQ (device->getActiveInputChannels().countNumberOfSetBits(), 1);
    EXPECT_EQ (device->getActiveOutputChannels().countNumberOfSetBits(), 2);

    Probe probe ("tonmarr-test-probe");
    ASSERT_TRUE (probe.isOpen());
    ASSERT_TRUE (probe.feed (appPort (true, 1)));
    ASSERT_TRUE (probe.listen (appPort (false, 1), 0));
    ASSERT_TRUE (probe.listen (appPort (false, 2), 1));
    probe.playSine (0.4f, 1000.0);

    // Muted until the session says otherwise: the meters see the input only.
    probe.record();
    ASSERT_TRUE (pumpUntil ([&] { return probe.hasRecorded (9600); }, 10000));
    EXPECT_EQ (peak (probe.samples (0), 0, 9600), 0.0f);
    EXPECT_NEAR (engine.getInputLevel (0), 0.4f, 0.01f);
    EXPECT_EQ (engine.getInputLevel (1), 0.0f);
    EXPECT_EQ (engine.getOutputLevel (0), 0.0f);

    engine.setOutputMuted (false);
    pump (200);
    probe.record();
    ASSERT_TRUE (pumpUntil ([&] { return probe.hasRecorded (9600); }, 10000));
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_NEAR (peak (probe.samples (ch), 1000, 9600), 0.2f, 0.005f) << ch;
    EXPECT_NEAR (engine.getOutputLevel (0), 0.2f, 0.01f);
    EXPECT_NEAR (engine.getOutputLevel (1), 0.2f, 0.01f);

    // The analyser tap follows the blocks while enabled.
    engine.analyserTap.enabled = true;
    const int before = engine.analyserTap.writePositions[0].load();
    pump (300);
    EXPECT_NE (engine.analyserTap.writePositions[0].load(), before);
    float tapPeak = 0.0f;
    for (float v : engine.analyserTap.rings[0])
        tapPeak = juce::jmax (tapPeak, std::abs (v));
    EXPECT_NEAR (tapPeak, 0.2f, 0.005f);

    // The tuner mute silences the outputs; the meters read what went out.
    engine.setTunerMute (true);
    pump (200);
    probe.record();
    ASSERT_TRUE (pumpUntil ([&] { return probe.hasRecorded (4800); }, 10000));
    EXPECT_EQ (peak (probe.samples (0), 0, 4800), 0.0f);
    EXPECT_EQ (engine.getOutputLevel (0), 0.0f);
    EXPECT_NEAR (engine.getInputLevel (0), 0.4f, 0.01f);
}

TEST (AudioEngineAudio, RoundTripAddsOnlyThePluginLatency)
{
    // Frames from an impulse at the application's input to its output, seen
    // by one client that feeds and listens: JACK itself adds whole periods
    // (the loop through the test client), the application nothing but the
    // latency its plug-ins report. Both are measured in the same graph, and
    // each is the shortest of a few impulses: a busy machine can only make
    // one late, never early.
    TempFolder profile;
    juce::AudioPluginFormatManager formats;
    formats.addDefaultFormats();
    AudioEngine engine (profile.get());
    ASSERT_TRUE (openOnJack (engine)) << engine.getLastDeviceError();
    engine.setOutputMuted (false);

    Probe probe ("tonmarr-test-loop");
    ASSERT_TRUE (probe.feed (appPort (true, 1)));
    ASSERT_TRUE (probe.listen (appPort (false, 1), 0));

    const int period = engine.getDeviceManager().getCurrentAudioDevice()->getCurrentBufferSizeSamples();
    auto roundTrip = [&]
    {
        juce::int64 shortest = -1;
        for (int attempt = 0; attempt < 3; ++attempt)
        {
            pump (200);
            const int sent = probe.impulsesSent();
            probe.sendImpulse();
            if (! pumpUntil ([&] { return probe.impulsesSent() > sent && probe.hasRecorded (24000); }, 10000))
                continue;
            const auto arrival = probe.impulseArrival (period);
            if (arrival >= 0 && (shortest < 0 || arrival < shortest))
                shortest = arrival;
        }
        return shortest;
    };

    const auto plain = roundTrip();
    ASSERT_GE (plain, 0);
    EXPECT_EQ (plain % period, 0) << plain;
    EXPECT_LE (plain, 2 * period);

    constexpr int fixtureLatency = 200;
    {
        ScopedEnv latency ("TONMARR_FIXTURE_LATENCY", juce::String (fixtureLatency));
        insert (engine.getGuitarChain(), fixture ("TonmarrTestLatency"), formats);
    }
    ASSERT_EQ (engine.getGuitarChain().getInstance (0)->getLatencySamples(), fixtureLatency);

    EXPECT_EQ (roundTrip(), plain + fixtureLatency) << "plain " << plain;
}

TEST (AudioEngineAudio, SettingsFileRemembersTheDevice)
{
    TempFolder profile;
    const auto file = profile / "audio_settings.xml";

    {
        AudioEngine engine (profile.get());
        ASSERT_TRUE (openOnJack (engine));
        EXPECT_FALSE (engine.isOnFallbackDevice());
    }

    ASSERT_TRUE (file.existsAsFile()) << "written at shutdown";
    auto xml = juce::XmlDocument::parse (file);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("deviceType"), "JACK");
    EXPECT_EQ (xml->getIntAttribute ("audioDeviceRate"), 48000);
    EXPECT_EQ (xml->getIntAttribute ("audioDeviceBufferSize"), 128);
    const auto outputName = xml->getStringAttribute ("audioOutputDeviceName");
    EXPECT_FALSE (outputName.isEmpty());

    {
        AudioEngine engine (profile.get());
        ASSERT_TRUE (openOnJack (engine));
        EXPECT_TRUE (engine.hasSavedDeviceState());
        EXPECT_TRUE (engine.isSavedDeviceAvailable());
        EXPECT_FALSE (engine.isOnFallbackDevice());
        EXPECT_EQ (engine.getSavedDeviceName(), outputName);
        EXPECT_TRUE (engine.hasNonMicrophoneInput());
        EXPECT_EQ (engine.getDeviceManager().getAudioDeviceSetup().outputDeviceName, outputName);
    }

    // An unreadable file is set aside and the defaults are used; so is a
    // state that names no device.
    for (const char* text : { "not a device setup {", "<DEVICESETUP deviceType=\"JACK\"/>" })
    {
        ASSERT_TRUE (file.replaceWithText (text));
        {
            AudioEngine engine (profile.get());
            ASSERT_TRUE (openOnJack (engine)) << text;
            EXPECT_EQ (engine.getDeviceManager().getCurrentAudioDevice()->getCurrentSampleRate(), 48000.0);
        }
        ASSERT_NE (juce::XmlDocument::parse (file), nullptr) << text;
    }
    const auto aside = profile / "audio_settings_unreadable.xml";
    ASSERT_TRUE (aside.existsAsFile());
    EXPECT_EQ (aside.loadFileAsString(), "not a device setup {");

    // A saved device that is not there: the defaults open, the file keeps it.
    auto missing = juce::XmlDocument::parse (file);
    missing->setAttribute ("audioOutputDeviceName", "Interface Gone");
    missing->setAttribute ("audioInputDeviceName", "Microphone (Interface Gone)");
    ASSERT_TRUE (missing->writeTo (file));
    {
        AudioEngine engine (profile.get());
        ASSERT_TRUE (openOnJack (engine));
        EXPECT_TRUE (engine.isOnFallbackDevice());
        EXPECT_FALSE (engine.isSavedDeviceAvailable());
        EXPECT_EQ (engine.getSavedDeviceName(), "Interface Gone");
        EXPECT_FALSE (engine.hasNonMicrophoneInput());
    }
    EXPECT_EQ (juce::XmlDocument::parse (file)->getStringAttribute ("audioOutputDeviceName"), "Interface Gone");
}

TEST (AudioEngineAudio, AStartPreparedAheadOpensTheSameDeviceAndListsJackAgainAfterwards)
{
    TempFolder plainProfile, preparedProfile;
    juce::AudioDeviceManager::AudioDeviceSetup plainSetup;

    {
        AudioEngine engine (plainProfile.get());
        ASSERT_TRUE (openOnJack (engine)) << engine.getLastDeviceError();
        plainSetup = engine.getDeviceManager().getAudioDeviceSetup();
    }

    AudioEngine engine (preparedProfile.get());
    engine.prepareStart();
    pump (100);
    ASSERT_TRUE (openOnJack (engine)) << engine.getLastDeviceError();

    const auto setup = engine.getDeviceManager().getAudioDeviceSetup();
    EXPECT_EQ (setup.inputDeviceName, plainSetup.inputDeviceName);
    EXPECT_EQ (setup.outputDeviceName, plainSetup.outputDeviceName);
    auto* device = engine.getDeviceManager().getCurrentAudioDevice();
    ASSERT_NE (device, nullptr);
    EXPECT_EQ (device->getCurrentSampleRate(), 48000.0);
    EXPECT_EQ (device->getCurrentBufferSizeSamples(), 128);
    EXPECT_EQ (device->getActiveInputChannels().countNumberOfSetBits(), 1);

    // A client that came after the start is listed by the next scan.
    Probe probe ("tonmarr-test-late-client");
    ASSERT_TRUE (probe.isOpen());

    juce::AudioIODeviceType* jack = nullptr;
    for (auto* type : engine.getDeviceManager().getAvailableDeviceTypes())
        if (type->getTypeName() == "JACK")
            jack = type;

    ASSERT_NE (jack, nullptr);
    EXPECT_FALSE (jack->getDeviceNames (true).contains ("tonmarr-test-late-client"));
    jack->scanForDevices();
    EXPECT_TRUE (jack->getDeviceNames (true).contains ("tonmarr-test-late-client"));
}

TEST (AudioEngineAudio, ABackingTrackBeyondFullScaleJoinsTheMixAtFullScale)
{
    // A float WAV playing a sine at 3.5 (+11 dBFS) from its first sample to
    // its last: every block of it peaks there.
    TempFolder profile, temp;
    const auto file = temp / "hot.wav";
    ASSERT_TRUE (sourcestest::writeWav (file, sourcestest::sine (2, 48000 * 2, 440.0, 48000.0, 3.5f), 48000.0));

    AudioEngine engine (profile.get());
    ASSERT_TRUE (openOnJack (engine)) << engine.getLastDeviceError();
    engine.setOutputMuted (false);
    auto& player = engine.practicePlayer;
    player.setGain (1.0f);
    player.load (file, 1.0, 0);
    ASSERT_TRUE (pumpUntil ([&] { player.pollLoad(); return ! player.isLoading(); }, 30000));
    ASSERT_EQ (player.getLastError(), juce::String());
    player.setPlaying (true);

    // The meters read the mix the track joined, before the output's safety clip.
    float loudest = 0.0f;
    for (int i = 0; i < 500 && player.isPlaying(); ++i)
    {
        pump (2);
        loudest = juce::jmax (loudest, engine.getOutputLevel (0), engine.getOutputLevel (1));
    }

    EXPECT_LE (loudest, 1.0f);
    EXPECT_GT (loudest, 0.99f);   // the track was heard
}
