// A background preset save while the rig plays on the JACK server: every
// block still runs the chain, none is missed, and the message thread keeps
// running its timers while the large state is encoded and written.

#include "ui/MainComponent.h"
#include "app/ProfileStore.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <jack/jack.h>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <vector>

using namespace testsupport;

namespace
{
    // A JACK client of the test's own: plays a sine into the application,
    // records what comes back and counts the server's xruns.
    class SineProbe
    {
    public:
        static constexpr int capacity = 48000 * 30;

        SineProbe()
        {
            jack_status_t status {};
            client = jack_client_open ("tonmarr-save-probe", JackNoStartServer, &status);
            if (client == nullptr)
                return;

            out = jack_port_register (client, "out", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
            in = jack_port_register (client, "in", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
            recorded.assign (capacity, 0.0f);
            jack_set_process_callback (client, [] (jack_nframes_t n, void* self) { static_cast<SineProbe*> (self)->process ((int) n); return 0; }, this);
            jack_set_xrun_callback (client, [] (void* self) { ++static_cast<SineProbe*> (self)->xruns; return 0; }, this);
            jack_activate (client);
        }

        ~SineProbe()
        {
            if (client != nullptr)
            {
                jack_deactivate (client);
                jack_client_close (client);
            }
        }

        bool connect (const char* appInput, const char* appOutput)
        {
            return client != nullptr && jack_connect (client, jack_port_name (out), appInput) == 0
                && jack_connect (client, appOutput, jack_port_name (in)) == 0;
        }

        void startRecording()                  { count = 0; recording = true; }
        void stopRecording()                   { recording = false; }
        int recordedFrames() const             { return count.load(); }
        const std::vector<float>& samples() const { return recorded; }
        juce::int64 frameTime() const          { return (juce::int64) jack_frame_time (client); }
        int getXruns() const                   { return xruns.load(); }
        juce::int64 getCycles() const          { return cycles.load(); }

    private:
        void process (int n)
        {
            ++cycles;
            auto* o = static_cast<float*> (jack_port_get_buffer (out, (jack_nframes_t) n));
            for (int i = 0; i < n; ++i)
                o[i] = 0.4f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * (double) (phase + i) / 48000.0);
            phase += n;

            if (! recording.load())
                return;

            auto* samplesIn = static_cast<const float*> (jack_port_get_buffer (in, (jack_nframes_t) n));
            const int c = count.load();
            const int take = juce::jmin (n, capacity - c);
            std::copy (samplesIn, samplesIn + take, recorded.begin() + c);
            count = c + take;
        }

        jack_client_t* client = nullptr;
        jack_port_t* out = nullptr;
        jack_port_t* in = nullptr;
        std::vector<float> recorded;
        std::atomic<int> count { 0 }, xruns { 0 };
        std::atomic<juce::int64> cycles { 0 };
        std::atomic<bool> recording { false };
        juce::int64 phase = 0;
    };

    // Counts the device callbacks beside the engine's own, and while watching
    // keeps the longest time between two of them: a callback that waited for
    // the write would leave a gap as long as the write.
    struct BlockCounter : juce::AudioIODeviceCallback
    {
        void audioDeviceIOCallbackWithContext (const float* const*, int, float* const* outputs, int numOutputs, int numSamples,
                                               const juce::AudioIODeviceCallbackContext&) override
        {
            for (int ch = 0; ch < numOutputs; ++ch)
                if (outputs[ch] != nullptr)
                    juce::FloatVectorOperations::clear (outputs[ch], numSamples);
            ++blocks;

            const auto now = juce::Time::getMillisecondCounterHiRes();
            if (watching.load() && lastCall > 0.0)
                longestGap = juce::jmax (longestGap.load(), now - lastCall);
            lastCall = now;
        }
        void audioDeviceAboutToStart (juce::AudioIODevice*) override {}
        void audioDeviceStopped() override {}

        std::atomic<juce::int64> blocks { 0 };
        std::atomic<bool> watching { false };
        std::atomic<double> longestGap { 0.0 };
        double lastCall = 0.0;
    };

    // The message thread's timer: when each tick ran while the write did.
    struct TickRecorder : juce::Timer
    {
        explicit TickRecorder (MainComponent& c) : component (c)   { ticks.reserve (100000); }

        void timerCallback() override
        {
            if (component.getPresets().isPresetWriteRunning())
                ticks.push_back (juce::Time::getMillisecondCounterHiRes());
        }

        MainComponent& component;
        std::vector<double> ticks;
    };
}

TEST (PresetSaveAudio, ABackgroundSaveDuringPlaybackMissesNoBlockAndKeepsTheMessageThreadRunning)
{
    constexpr int stateBytes = 16 * 1024 * 1024;
    ScopedEnv size ("TONMARR_FIXTURE_STATE_SIZE", juce::String (stateBytes));
    const auto folder = ProfileStore::getActiveProfileFolder();
    for (auto* name : { "presets.xml", "recent_presets.xml", "last_session.xml", "last_scene.xml" })
        folder.getChildFile (name).deleteRecursively();

    PluginKit kit { "TonmarrTestGain", "TonmarrTestState" };
    AudioEngine engine { folder };
    PluginManager plugins { folder, ProfileStore::getDataRoot() };
    for (const auto& d : kit.known.getTypes())
        plugins.getKnownPluginList().addType (d);

    auto m = std::make_unique<MainComponent> (engine, plugins, false);
    auto& chain = engine.getGuitarChain();
    ASSERT_EQ (chain.insertPlugin (kit.get ("TonmarrTestGain"), plugins.getFormatManager(), {}, false, -1), "");   // gain 0.5
    ASSERT_EQ (chain.insertPlugin (kit.get ("TonmarrTestState"), plugins.getFormatManager(), {}, false, -1), "");
    m->getSceneEngine().pauseTicks = 0;
    ASSERT_TRUE (m->getPresets().savePresetAs ("Big", {}));

    engine.start();
    ASSERT_TRUE (pumpUntil ([&] { return engine.isRunning(); }, 10000)) << engine.getLastDeviceError();
    ASSERT_EQ (engine.getDeviceManager().getCurrentAudioDeviceType(), "JACK");
    engine.setOutputMuted (false);

    BlockCounter counter;
    engine.getDeviceManager().addAudioCallback (&counter);
    SineProbe probe;
    ASSERT_TRUE (probe.connect ("Tonmarr:in_1", "Tonmarr:out_1"));
    ASSERT_TRUE (pumpUntil ([&] { return counter.blocks.load() > 100; }, 10000));
    pump (300);

    // The save, while the probe listens and a timer runs on the message thread.
    TickRecorder timer (*m);
    probe.startRecording();
    pump (100);
    // Cycles of the server that reached the probe but not the engine, from
    // one call to the next: the engine's own misses. Cycles the server
    // dropped for every client do not count.
    struct Counts { juce::int64 frames, blocks, cycles; int xruns; };
    auto counts = [&]() -> Counts { return { probe.frameTime(), counter.blocks.load(), probe.getCycles(), probe.getXruns() }; };
    const auto before = counts();

    // A new state, so the write encodes it again.
    chain.getInstance (1)->getParameters()[0]->setValueNotifyingHost (0.75f);
    counter.watching = true;
    m->getPresets().startPresetWrite();
    ASSERT_TRUE (m->getPresets().isPresetWriteRunning());
    const auto writeStarted = juce::Time::getMillisecondCounterHiRes();
    timer.startTimer (5);
    ASSERT_TRUE (pumpUntil ([&] { return ! m->getPresets().isPresetWriteRunning(); }, 60000));
    const auto writeEnded = juce::Time::getMillisecondCounterHiRes();
    const auto written = counts();
    counter.watching = false;
    timer.stopTimer();

    // An equal stretch without the write: what the busy machine costs alone.
    const auto writeMs = writeEnded - writeStarted;
    pump (juce::jmax (200, (int) writeMs));
    const auto control = counts();
    probe.stopRecording();
    engine.getDeviceManager().removeAudioCallback (&counter);

    // Written, and selected.
    EXPECT_EQ (m->getPresets().getSelectedPresetName(), "Big");
    EXPECT_GT (folder.getChildFile ("presets.xml").getSize(), (juce::int64) stateBytes);

    // The engine's callback never waited for the write: no gap between two
    // callbacks comes near the write's own length. The test server runs
    // without real-time scheduling, so a busy machine delays a callback now
    // and then, by far less than that.
    const auto misses = [] (const Counts& from, const Counts& to) { return (to.cycles - from.cycles) - (to.blocks - from.blocks); };
    const auto writeBlocks = (written.frames - before.frames) / 128;
    const auto writeMisses = misses (before, written), controlMisses = misses (written, control);
    const auto info = "during the write: clock " + juce::String (writeBlocks) + " blocks, engine missed " + juce::String (writeMisses)
                    + ", " + juce::String (written.xruns - before.xruns) + " xruns; in as long without it: engine missed "
                    + juce::String (controlMisses) + ", " + juce::String (control.xruns - written.xruns) + " xruns; longest callback gap "
                    + juce::String (counter.longestGap.load(), 1) + " ms; the write took " + juce::String (writeMs, 1) + " ms";
    std::printf ("%s\n", info.toRawUTF8());
    EXPECT_LT (counter.longestGap.load(), juce::jmin (250.0, juce::jmax (50.0, writeMs / 2.0))) << info;

    // Every cycle of the server's clock reached the engine, as well while the
    // write ran as in a stretch as long without it. A callback that waited
    // for the write would miss a share of the write's cycles; a busy machine
    // costs both stretches alike, and a tenth of the write's blocks is
    // allowed for it beyond what the stretch without it lost.
    EXPECT_GT (writeBlocks, 20) << info;
    EXPECT_LE (writeMisses, juce::jmax ((juce::int64) 0, controlMisses) + 2 + writeBlocks / 10) << info;

    // Every recorded block went through the chain: the fixture's half gain,
    // never the dry input and never silence.
    const int frames = probe.recordedFrames();
    ASSERT_GT (frames, 128 * 20);
    int wrongBlocks = 0;
    for (int start = 256; start + 128 <= frames; start += 128)
    {
        float peak = 0.0f;
        for (int i = start; i < start + 128; ++i)
            peak = juce::jmax (peak, std::abs (probe.samples()[(size_t) i]));
        if (peak < 0.15f || peak > 0.25f)
            ++wrongBlocks;
    }
    EXPECT_EQ (wrongBlocks, 0);

    // The message thread ran its timer all through the write; its own short
    // steps (capturing the rig before, taking the result after) are not part of it.
    ASSERT_GE (timer.ticks.size(), 2u);
    double longestGap = timer.ticks.front() - writeStarted;
    for (size_t i = 1; i < timer.ticks.size(); ++i)
        longestGap = juce::jmax (longestGap, timer.ticks[i] - timer.ticks[i - 1]);
    EXPECT_LT (longestGap, 250.0) << "longest gap " << longestGap << " ms; the write took " << (writeEnded - writeStarted)
                                << " ms, " << timer.ticks.size() << " ticks";

    m.reset();
}
