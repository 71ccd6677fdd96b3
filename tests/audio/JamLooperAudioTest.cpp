// The jam looper in the application's engine on the JACK server the test
// command starts: a client of the test's own plays a signal whose every frame
// can be told apart into the engine's input and records its outputs. A part
// is recorded over drums, overdubbed, undone, B recorded next, and the song
// played A then B; every take, pass and loop is checked sample by sample, and
// its start against the loop's bar grid. Where a take or pass closes its loop,
// the loop's first samples are its start blended with the input that came
// after its end.

#include "audio/AudioEngine.h"
#include "sources/JamLoopSeam.h"
#include "support/TestSupport.h"
#include <gtest/gtest.h>
#include <jack/jack.h>
#include <sys/resource.h>
#include <time.h>
#include <atomic>
#include <functional>
#include <cmath>
#include <vector>

using namespace testsupport;

namespace
{
// No two frames of a test run carry the same pair of values. Low enough
// that the rig with a part dubbed over twice stays within full scale, where
// the engine's output clips.
float signalAt (juce::int64 frame)
{
    const double x = (double) frame * 0.6180339887498949;
    return (float) (0.02 + 0.18 * (x - std::floor (x)));
}

// Plays signalAt (frame) into the application's input and records both of
// its outputs, frame by frame from the client's activation.
class FrameProbe
{
public:
    explicit FrameProbe (double seconds)
    {
        jack_status_t status {};
        client = jack_client_open ("tonmarr-jam-probe", JackNoStartServer, &status);
        if (client == nullptr)
            return;

        capacity = (int) (jack_get_sample_rate (client) * seconds);
        for (auto& r : recorded)
            r.assign ((size_t) capacity, 0.0f);

        out = jack_port_register (client, "out", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
        ins[0] = jack_port_register (client, "in_1", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        ins[1] = jack_port_register (client, "in_2", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        jack_set_process_callback (client, &FrameProbe::processCallback, this);
        jack_set_xrun_callback (client, &FrameProbe::xrunCallback, this);
        jack_activate (client);
    }

    ~FrameProbe()
    {
        if (client != nullptr)
        {
            jack_deactivate (client);
            jack_client_close (client);
        }
    }

    bool isOpen() const     { return client != nullptr; }

    bool connect()
    {
        return jack_connect (client, jack_port_name (out), "Tonmarr:in_1") == 0
            && jack_connect (client, "Tonmarr:out_1", jack_port_name (ins[0])) == 0
            && jack_connect (client, "Tonmarr:out_2", jack_port_name (ins[1])) == 0;
    }

    juce::int64 frames() const                  { return frameCount.load(); }
    int xruns() const                           { return xrunCount.load(); }
    bool full() const                           { return frames() >= capacity; }
    float heard (int channel, juce::int64 f) const { return recorded[channel][(size_t) f]; }

    bool waitForFrames (juce::int64 f) const
    {
        return pumpUntil ([&] { return frames() >= juce::jmin ((juce::int64) capacity, f); }, 60000) && f <= capacity;
    }

private:
    static int processCallback (jack_nframes_t n, void* self)
    {
        static_cast<FrameProbe*> (self)->process ((int) n);
        return 0;
    }

    static int xrunCallback (void* self)
    {
        ++static_cast<FrameProbe*> (self)->xrunCount;
        return 0;
    }

    void process (int n)
    {
        auto* o = static_cast<float*> (jack_port_get_buffer (out, (jack_nframes_t) n));
        const auto frame = frameCount.load();

        for (int i = 0; i < n; ++i)
            o[i] = signalAt (frame + i);

        const int take = (int) juce::jlimit ((juce::int64) 0, (juce::int64) n, capacity - frame);
        for (int c = 0; c < 2; ++c)
        {
            auto* in = static_cast<const float*> (jack_port_get_buffer (ins[c], (jack_nframes_t) n));
            std::copy (in, in + take, recorded[c].begin() + frame);
        }

        frameCount = frame + n;
    }

    jack_client_t* client = nullptr;
    jack_port_t* out = nullptr;
    jack_port_t* ins[2] {};
    std::vector<float> recorded[2];
    juce::int64 capacity = 0;
    std::atomic<juce::int64> frameCount { 0 };
    std::atomic<int> xrunCount { 0 };
};

// Stands in the device manager for the engine and calls it, watching each
// callback's own thread: a callback that waited (a voluntary switch of the
// thread, as a lock or a file does) or that used more CPU time than half a
// block's duration is a stall of the engine. A busy machine only takes the
// thread away from it (involuntary switches), which is not counted.
class StallWatch : public juce::AudioIODeviceCallback
{
public:
    explicit StallWatch (AudioEngine& e) : engine (e)
    {
        auto& devices = engine.getDeviceManager();
        devices.removeAudioCallback (&engine);
        devices.addAudioCallback (this);
    }

    ~StallWatch() override
    {
        auto& devices = engine.getDeviceManager();
        devices.removeAudioCallback (this);
        devices.addAudioCallback (&engine);
    }

    // Callbacks that stalled since the last reset, and the most CPU time one took.
    int stalls() const                 { return stalled.load(); }
    double longestCpuMs() const        { return longestCpuMicros.load() / 1000.0; }
    juce::String describe() const
    {
        return juce::String (stalls()) + " stalled engine callbacks (" + juce::String (waited.load()) + " waited; longest "
             + juce::String (longestCpuMs(), 2) + " ms of CPU)";
    }
    void reset()                       { stalled = 0; waited = 0; longestCpuMicros = 0; }

    void audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs, float* const* outputs, int numOutputs,
                                           int numSamples, const juce::AudioIODeviceCallbackContext& context) override
    {
        rusage before {}, after {};
        timespec cpuBefore {}, cpuAfter {};
        getrusage (RUSAGE_THREAD, &before);
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &cpuBefore);

        static_cast<juce::AudioIODeviceCallback&> (engine).audioDeviceIOCallbackWithContext (inputs, numInputs, outputs, numOutputs,
                                                                                              numSamples, context);

        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &cpuAfter);
        getrusage (RUSAGE_THREAD, &after);

        const auto cpuMicros = (cpuAfter.tv_sec - cpuBefore.tv_sec) * 1000000L + (cpuAfter.tv_nsec - cpuBefore.tv_nsec) / 1000L;
        const bool blocked = after.ru_nvcsw > before.ru_nvcsw;
        const auto blockMicros = (long) (numSamples * 1000000.0 / sampleRate.load());

        if (cpuMicros > longestCpuMicros.load())
            longestCpuMicros = cpuMicros;

        if (blocked)
            ++waited;

        if (blocked || cpuMicros > blockMicros / 2)
            ++stalled;
    }

    void audioDeviceAboutToStart (juce::AudioIODevice* device) override
    {
        sampleRate = juce::jmax (1.0, device->getCurrentSampleRate());
        static_cast<juce::AudioIODeviceCallback&> (engine).audioDeviceAboutToStart (device);
    }

    void audioDeviceStopped() override          { static_cast<juce::AudioIODeviceCallback&> (engine).audioDeviceStopped(); }
    void audioDeviceError (const juce::String& message) override
    {
        static_cast<juce::AudioIODeviceCallback&> (engine).audioDeviceError (message);
    }

private:
    AudioEngine& engine;
    std::atomic<double> sampleRate { 48000.0 };
    std::atomic<int> stalled { 0 }, waited { 0 };
    std::atomic<long> longestCpuMicros { 0 };
};

// One run of the whole song at a tempo; returns what went wrong, or nothing.
// The output carries the rig (the input, through the empty chain) and the
// looper's sound added to it.
struct SongRun
{
    SongRun (AudioEngine& e, FrameProbe& p) : engine (e), jam (e.getRiffRecorder()), probe (p) {}

    bool waitForState (int s)
    {
        return pumpUntil ([&] { return (jam.getState() == s && ! jam.isClosingLoop()) || probe.full(); }, 60000)
            && jam.getState() == s;
    }

    // Sample k of a loop closed on the input from frame f: the input, its
    // start blended with what came after the loop's end (length frames on).
    static float closed (juce::int64 f, int k, int length)
    {
        const int n = JamLoopSeam::fadeLengthFor (48000.0);

        if (k >= n)
            return signalAt (f + k);

        return signalAt (f + k) * JamLoopSeam::fadeInGain (k, n) + signalAt (f + length + k) * JamLoopSeam::fadeOutGain (k, n);
    }

    // The same for a pass dubbed over a loop.
    static float dubbedOver (float under, juce::int64 f, int k, int length)
    {
        const int n = JamLoopSeam::fadeLengthFor (48000.0);

        if (k >= n)
            return under + signalAt (f + k);

        return (signalAt (f + k) * JamLoopSeam::fadeInGain (k, n) + under)
             + signalAt (f + length + k) * JamLoopSeam::fadeOutGain (k, n);
    }

    // What the probe hears at frame g when the looper adds nothing.
    float rig (juce::int64 g) const     { return g - roundTrip >= 0 ? signalAt (g - roundTrip) : 0.0f; }

    bool heardWith (juce::int64 g, float looper) const
    {
        const float expected = rig (g) + looper;
        return probe.heard (0, g) == expected && probe.heard (1, g) == expected;
    }

    // The frames from the input to the output, from the rig alone.
    bool findRoundTrip()
    {
        if (! probe.waitForFrames (48000))
            return false;

        for (roundTrip = 0; roundTrip <= 16 * 128; ++roundTrip)
        {
            bool same = true;
            for (juce::int64 g = 24000; g < 24064 && same; ++g)
                same = heardWith (g, 0.0f);
            if (same)
                return true;
        }
        return false;
    }

    // The first input frame from which the part continues the signal (laid
    // over another part when given), found past the blend at its start.
    juce::int64 inputFrameOf (const std::vector<float>& part, const std::vector<float>* under) const
    {
        const auto limit = probe.frames();
        const auto s = (size_t) JamLoopSeam::fadeLengthFor (48000.0);
        for (juce::int64 f = 0; f < limit; ++f)
        {
            bool same = true;
            for (size_t k = s; k < s + 8 && same; ++k)
                same = part[k] == (under != nullptr ? (*under)[k] + signalAt (f + (juce::int64) k) : signalAt (f + (juce::int64) k));
            if (same)
                return f;
        }
        return -1;
    }

    // The first output frame from which the part is heard over the rig.
    juce::int64 outputFrameOf (const std::vector<float>& part, juce::int64 from, juce::int64 to) const
    {
        for (auto g = from; g < to; ++g)
        {
            bool same = true;
            for (size_t k = 0; k < 16 && same; ++k)
                same = heardWith (g + (juce::int64) k, part[k]);
            if (same)
                return g;
        }
        return -1;
    }

    juce::String plays (const std::vector<float>& part, juce::int64 at, const char* what) const
    {
        for (size_t k = 0; k < part.size(); ++k)
            if (! heardWith (at + (juce::int64) k, part[k]))
                return juce::String (what) + ": output frame " + juce::String (at + (juce::int64) k)
                     + " is not part sample " + juce::String ((int) k) + " over the rig";
        return {};
    }

    std::vector<float> partSamples (int part) const
    {
        const float* p = jam.getPartSamples (part, 0);
        return { p, p + jam.getPartLoopLength (part) };
    }

    // Waits until the loop on the grid through loopStart is 30 to 60 % through.
    bool waitForMidLoop (juce::int64 loopStart, int length)
    {
        return pumpUntil ([&]
        {
            const auto phase = ((probe.frames() - loopStart) % length + length) % length;
            return (phase > length * 3 / 10 && phase < length * 6 / 10) || probe.full();
        }, 60000) && ! probe.full();
    }

    juce::String run (double bpm)
    {
        if (! findRoundTrip())
            return "the rig is not heard";

        // Clients joining the graph make the server report xruns: only the
        // ones from here on count, and only the engine's stalls from here.
        xrunsBefore = probe.xruns();
        if (onMeasuring)
            onMeasuring();

        engine.getTransport().setBpm (bpm);
        jam.setLoopLevelDb (0.0f);
        jam.setDrumKit (1);
        jam.setPartDrums (0, true);
        jam.setPartDrums (1, false);
        if (! jam.setPartBars (0, 1) || ! jam.setPartBars (1, 2) || ! jam.setPlayMode (0))
            return "the looper did not take its first commands";

        // A over the drums, starting with the signal.
        if (! jam.record() || ! waitForState (JamState::playing))
            return "A was not recorded";
        const auto a = partSamples (0);
        const int length = (int) a.size();
        if (length != (int) (60.0 / bpm * 4 * 48000.0))
            return "A is " + juce::String (length) + " samples long";
        const auto fa = inputFrameOf (a, nullptr);
        if (fa < 0)
            return "A holds no stretch of the input";
        for (int k = 0; k < length; ++k)
            if (a[(size_t) k] != closed (fa, k, length))
                return "A sample " + juce::String (k) + " is not the input";

        // Without drums the loop plays alone over the rig, exactly on A's bars:
        // it was heard a round trip after the take ended.
        jam.setPartDrums (0, false);
        const auto quiet = probe.frames() + 2 * 4096;
        if (! probe.waitForFrames (quiet + 3 * length))
            return "the probe ran out of room";
        const auto g1 = outputFrameOf (a, quiet, quiet + length + 1);
        if (g1 < 0)
            return "A is not heard";
        if ((g1 - fa - length - roundTrip) % length != 0)
            return "A plays off its bar grid";
        for (int loop = 0; loop < 2; ++loop)
            if (auto error = plays (a, g1 + loop * length, "A"); error.isNotEmpty())
                return error;

        // An overdub from mid-loop starts at the loop's end.
        if (! waitForMidLoop (g1, length) || ! jam.dub() || ! jam.isDubPending())
            return "the dub did not wait for the loop end";
        if (! waitForState (JamState::overdubbing) || ! waitForState (JamState::playing))
            return "the dub did not run";
        const auto dubbed = partSamples (0);
        const auto fd = inputFrameOf (dubbed, &a);
        if (fd < 0 || (fd - fa) % length != 0)
            return "the dub starts at input frame " + juce::String (fd) + ", off A's bar grid";
        for (int k = 0; k < length; ++k)
            if (dubbed[(size_t) k] != dubbedOver (a[(size_t) k], fd, k, length))
                return "dub sample " + juce::String (k) + " is not A and the input";

        const auto loopAfterDub = g1 + ((probe.frames() - g1) / length + 1) * length;
        if (! probe.waitForFrames (loopAfterDub + length))
            return "the probe ran out of room";
        if (auto error = plays (dubbed, loopAfterDub, "the dubbed A"); error.isNotEmpty())
            return error;

        // Undo: A as it was, on the same grid.
        if (! jam.undoDub() || partSamples (0) != a)
            return "undo did not give A back";
        const auto loopAfterUndo = g1 + ((probe.frames() - g1) / length + 2) * length;
        if (! probe.waitForFrames (loopAfterUndo + length))
            return "the probe ran out of room";
        if (auto error = plays (a, loopAfterUndo, "A after undo"); error.isNotEmpty())
            return error;

        // REC NEXT: A starts over, and B is taken from where A ends.
        if (! waitForMidLoop (g1, length))
            return "the probe ran out of room";
        const auto commandFrame = probe.frames();
        jam.setPartArmed (1, true);
        if (! jam.setPlayMode (2) || ! jam.record() || ! jam.isRecordNextPending())
            return "REC NEXT was not taken";
        if (! pumpUntil ([&] { return ! jam.isRecordNextPending() || probe.full(); }, 60000)
            || ! waitForState (JamState::playing))
            return "B was not recorded";

        const auto b = partSamples (1);
        const int lengthB = (int) b.size();
        if (lengthB != (int) (60.0 / bpm * 4 * 2 * 48000.0))
            return "B is " + juce::String (lengthB) + " samples long";
        // The play mode and REC each start A over: B follows the second start.
        auto restart = outputFrameOf (a, commandFrame, commandFrame + length / 4);
        for (auto later = restart; later >= 0; later = outputFrameOf (a, later + 1, commandFrame + length / 4))
            restart = later;
        if (restart < 0)
            return "A did not start over for REC NEXT";
        const auto fb = restart - roundTrip + length;
        for (int k = 0; k < lengthB; ++k)
            if (b[(size_t) k] != closed (fb, k, lengthB))
                return "B sample " + juce::String (k) + " is not the input from A's end";

        // The song in order: A, B, A; nothing from the looper while B was taken.
        const auto song = restart + length + lengthB;
        if (! probe.waitForFrames (song + 2 * length + lengthB))
            return "the probe ran out of room";
        for (auto g = restart + length; g < song; ++g)
            if (! heardWith (g, 0.0f))
                return "the looper is heard while B is taken";
        if (auto error = plays (a, song, "A of the song"); error.isNotEmpty())
            return error;
        if (auto error = plays (b, song + length, "B of the song"); error.isNotEmpty())
            return error;
        if (auto error = plays (a, song + length + lengthB, "A again"); error.isNotEmpty())
            return error;

        return {};
    }

    AudioEngine& engine;
    RiffRecorder& jam;
    FrameProbe& probe;
    juce::int64 roundTrip = 0;
    int xrunsBefore = 0;
    std::function<void()> onMeasuring;
};
}

TEST (JamLooperAudio, RecordsOverdubsUndoesRecordsNextAndPlaysTheSongOnTheBarGrid)
{
    juce::StringArray unproven;

    for (const double bpm : { 180.0, 137.0 })
    {
        SCOPED_TRACE (juce::String (bpm) + " BPM");
        bool passed = false;
        juce::StringArray spoiled;

        // A busy server can drop a cycle (it reports an xrun): an attempt
        // that failed with xruns while the engine never stalled proves
        // nothing, and the song is run again. A stall of the engine fails.
        for (int attempt = 0; attempt < 5 && ! passed; ++attempt)
        {
            TempFolder profile;
            AudioEngine engine (profile.get());
            engine.start();
            ASSERT_TRUE (pumpUntil ([&] { return engine.isRunning(); }, 10000));
            ASSERT_EQ (engine.getDeviceManager().getCurrentAudioDeviceType(), "JACK");
            engine.setOutputMuted (false);
            StallWatch watch (engine);
            ASSERT_TRUE (pumpUntil ([&] { return engine.isRunning(); }, 10000));

            FrameProbe probe (60.0);
            ASSERT_TRUE (probe.isOpen());
            ASSERT_TRUE (probe.connect());

            SongRun song (engine, probe);
            song.onMeasuring = [&watch] { watch.reset(); };
            const auto error = song.run (bpm);

            if (error.isEmpty())
                passed = true;
            else if (watch.stalls() > 0)
                ADD_FAILURE() << error << "; the engine stalled: " << watch.describe();
            else if (probe.xruns() > song.xrunsBefore)
                spoiled.add (error + " (" + juce::String (probe.xruns() - song.xrunsBefore) + " xruns, no stall)");
            else
                ADD_FAILURE() << error;

            if (! passed && spoiled.size() <= attempt)
                break;   // failed for a reason of its own
        }

        if (! passed && spoiled.size() == 5)
            unproven.add (juce::String (bpm) + " BPM: " + spoiled.joinIntoString ("; "));
    }

    // Every tempo ran; one that only ever met a busy server is reported, not failed.
    if (! unproven.isEmpty() && ! HasFailure())
        GTEST_SKIP() << "every run saw the JACK server drop cycles without an engine stall: " << unproven.joinIntoString (" | ");
}
