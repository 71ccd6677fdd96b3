#pragma once

// A JACK client of the test's own for the engine's audio tests: it plays into
// the application's input and records its outputs, on the server the test
// command starts.

#include "audio/AudioEngine.h"
#include "support/TestSupport.h"
#include <jack/jack.h>
#include <atomic>
#include <cmath>
#include <vector>

// One JACK client: an output port that plays a sine or a single impulse,
// and two input ports recorded into preallocated memory.
class Probe
{
public:
    explicit Probe (const char* name, int capacityFrames = 48000 * 2)
        : capacity (capacityFrames), maxCycles (capacityFrames / 32)
    {
        jack_status_t status {};
        client = jack_client_open (name, JackNoStartServer, &status);
        if (client == nullptr)
            return;

        out = jack_port_register (client, "out", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
        ins[0] = jack_port_register (client, "in_1", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        ins[1] = jack_port_register (client, "in_2", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        for (auto& r : recorded)
            r.assign (capacity, 0.0f);
        jack_set_process_callback (client, &Probe::processCallback, this);
        jack_set_xrun_callback (client, [] (void* self) { ++static_cast<Probe*> (self)->xruns; return 0; }, this);
        jack_activate (client);
    }

    ~Probe()
    {
        if (client != nullptr)
        {
            jack_deactivate (client);
            jack_client_close (client);
        }
    }

    bool isOpen() const { return client != nullptr; }

    // Connects this client's output to the port, and the port's outputs to our inputs.
    bool feed (const juce::String& destination)
    {
        return jack_connect (client, jack_port_name (out), destination.toRawUTF8()) == 0;
    }

    bool listen (const juce::String& source, int input)
    {
        return jack_connect (client, source.toRawUTF8(), jack_port_name (ins[input])) == 0;
    }

    void playSine (float amplitude, double hz) { sineHz = hz; sineAmplitude = amplitude; }
    void sendImpulse() { impulseRequest = true; }

    void record()
    {
        recording = false;
        count = 0;
        recording = true;
    }

    bool hasRecorded (int frames) const { return count.load() >= frames; }
    int impulsesSent() const            { return impulses.load(); }

    // Frames from the impulse to the first recorded sample above half
    // scale, by the server's clock (so a cycle this client missed does
    // not shorten it); -1 when none arrived.
    juce::int64 impulseArrival (int periodSize) const
    {
        const auto& got = recorded[0];
        for (int i = 0; i < count.load(); ++i)
            if (got[(size_t) i] > 0.5f && i / periodSize < maxCycles)
                return cycleFrames[(size_t) (i / periodSize)] + i % periodSize - impulseAt.load();
        return -1;
    }
    const std::vector<float>& samples (int input) const { return recorded[input]; }
    int recordedFrames() const { return count.load(); }
    juce::int64 recordStart() const { return firstFrame.load(); }
    juce::int64 impulseFrame() const { return impulseAt.load(); }

    // Cycles the server reported late since the client opened.
    int getXruns() const { return xruns.load(); }

    const int capacity, maxCycles;

private:
    static int processCallback (jack_nframes_t n, void* self)
    {
        static_cast<Probe*> (self)->process ((int) n);
        return 0;
    }

    void process (int n)
    {
        auto* o = static_cast<float*> (jack_port_get_buffer (out, (jack_nframes_t) n));
        const auto frameTime = (juce::int64) jack_last_frame_time (client);
        const double rate = jack_get_sample_rate (client);

        for (int i = 0; i < n; ++i)
            o[i] = sineAmplitude.load() * (float) std::sin (2.0 * juce::MathConstants<double>::pi * sineHz.load()
                                                             * (double) (phase + i) / rate);
        phase += n;

        if (impulseRequest.exchange (false))
        {
            // Recording starts with the impulse's own cycle.
            o[0] = 1.0f;
            impulseAt = frameTime;
            count = 0;
            recording = true;
            ++impulses;
        }

        if (recording.load())
        {
            int c = count.load();
            if (c == 0)
                firstFrame = frameTime;

            if (const int cycle = c / n; cycle < maxCycles)
                cycleFrames[(size_t) cycle] = frameTime;

            const int take = juce::jmin (n, capacity - c);
            for (int ch = 0; ch < 2; ++ch)
            {
                auto* in = static_cast<const float*> (jack_port_get_buffer (ins[ch], (jack_nframes_t) n));
                std::copy (in, in + take, recorded[ch].begin() + c);
            }
            count = c + take;
        }
    }

    jack_client_t* client = nullptr;
    jack_port_t* out = nullptr;
    jack_port_t* ins[2] {};
    std::vector<float> recorded[2];
    std::atomic<int> count { 0 }, impulses { 0 }, xruns { 0 };
    std::atomic<bool> recording { false }, impulseRequest { false };
    std::atomic<juce::int64> firstFrame { 0 }, impulseAt { -1 };
    std::vector<juce::int64> cycleFrames = std::vector<juce::int64> ((size_t) maxCycles, 0);
    std::atomic<float> sineAmplitude { 0.0f };
    std::atomic<double> sineHz { 440.0 };
    juce::int64 phase = 0;
};

// A port of the application's JACK client, which patchbays show as "Tonmarr".
inline juce::String appPort (bool input, int number)
{
    return juce::String ("Tonmarr:") + (input ? "in_" : "out_") + juce::String (number);
}

inline float peak (const std::vector<float>& samples, int from, int to)
{
    float p = 0.0f;
    for (int i = from; i < to; ++i)
        p = juce::jmax (p, std::abs (samples[(size_t) i]));
    return p;
}

inline bool openOnJack (AudioEngine& engine)
{
    engine.start();
    return testsupport::pumpUntil ([&] { return engine.isRunning(); }, 10000)
        && engine.getDeviceManager().getCurrentAudioDeviceType() == "JACK";
}
