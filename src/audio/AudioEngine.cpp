#include "audio/AudioEngine.h"
#include "audio/GainRamp.h"
#include "audio/ExtraAudioFormats.h"
#include "app/Diagnostics.h"
#include "platform/SafeFile.h"
#include "platform/SafeXml.h"

namespace
{
    const char* const settingsFileName = "audio_settings.xml";
    constexpr double preferredSampleRate = 48000.0;
    constexpr juce::int64 maxSettingsFileBytes = 1024 * 1024;

    struct DeviceNames
    {
        juce::String type, input, output;

        bool operator== (const DeviceNames& other) const
        {
            return type == other.type && input == other.input && output == other.output;
        }
    };

    DeviceNames readDeviceNames (const juce::XmlElement& state)
    {
        DeviceNames names;
        names.type = state.getStringAttribute ("deviceType");
        const auto single = state.getStringAttribute ("audioDeviceName");

        if (single.isNotEmpty())
        {
            names.input = names.output = single;
        }
        else
        {
            names.input = state.getStringAttribute ("audioInputDeviceName");
            names.output = state.getStringAttribute ("audioOutputDeviceName");
        }

        return names;
    }

    // Log lines from the device thread are written on the message thread.
    void postLog (const juce::String& text)
    {
        juce::MessageManager::callAsync ([text] { Diagnostics::log (text); });
    }

    float peakOf (const float* samples, int numSamples) noexcept
    {
        if (samples == nullptr || numSamples < 1)
            return 0.0f;

        const auto range = juce::FloatVectorOperations::findMinAndMax (samples, numSamples);
        return juce::jmax (-range.getStart(), range.getEnd());
    }

    void safetyClip (float* samples, int numSamples) noexcept
    {
        for (int i = 0; i < numSamples; ++i)
        {
            const float v = samples[i];
            samples[i] = v >= 1.0f ? 1.0f : (v <= -1.0f ? -1.0f : (v == v ? v : 0.0f));
        }
    }

    // Times the shutdown steps into the log.
    struct ShutdownTimer
    {
        bool active;
        double last = juce::Time::getMillisecondCounterHiRes();

        void step (const char* name)
        {
            if (! active)
                return;

            const auto now = juce::Time::getMillisecondCounterHiRes();
            Diagnostics::log ("Shutdown: " + juce::String (name) + " ("
                                      + juce::String (now - last, 1) + " ms)");
            last = now;
        }
    };
}

//==============================================================================
AudioEngine::AudioEngine (const juce::File& folder, std::shared_ptr<MidiPorts> midiPorts)
    : profileFolder (folder),
      midiManager (folder, std::move (midiPorts)),
      practicePlayer (PracticePlayer::makeReaderFactory (registerAudioFormats))
{
}

AudioEngine::~AudioEngine()
{
    ShutdownTimer timer { started || guitarChain.getNumSlots() > 0 || keysChain.getNumSlots() > 0 };

    if (started)
    {
        deviceManager.removeChangeListener (this);
        writeAudioSettings();
        deviceManager.removeAudioCallback (this);
        timer.step ("audio callback removed");
        midiManager.stop();
        timer.step ("MIDI stopped");
        deviceManager.closeAudioDevice();
        timer.step ("audio device closed");
    }

    guitarChain.setPlayHead (nullptr);
    keysChain.setPlayHead (nullptr);
    guitarChain.releaseAllPlugins();
    keysChain.releaseAllPlugins();
    timer.step ("plugins released");

    started = false;
    running = false;
}

juce::File AudioEngine::getSettingsFile() const
{
    return profileFolder.getChildFile (settingsFileName);
}

float AudioEngine::dbToGain (float dB) noexcept
{
    return dB <= -100.0f ? 0.0f : std::pow (10.0f, dB / 20.0f);
}

//==============================================================================
void AudioEngine::prepareStart()
{
    if (started || preparedAhead)
        return;

    preparedAhead = true;
    deviceManager.listJackAhead();
    drumKitsAhead = DrumKitBank::loadAhead (preferredSampleRate);
}

void AudioEngine::start()
{
    if (started)
        return;

    if (! sourcesRegistered)
    {
        auxMixer.add (&metronome);
        auxMixer.add (&recorder);
        auxMixer.add (&riffRecorder);
        auxMixer.add (&practicePlayer);
        // About 90 MB of loop buffers and the drum kits: only once somebody jams.
        riffRecorder.setAllocateOnDemand (true);
        auxMixer.add (&timerChime);
        sourcesRegistered = true;
    }

    guitarChain.setPlayHead (&transport);
    keysChain.setPlayHead (&transport);

    deviceManager.addAudioCallback (this);
    deviceManager.addChangeListener (this);
    started = true;

    auto state = readSettingsFile (getSettingsFile(), settingsFileBlocked);
    initialiseDevice (state.get(), state == nullptr);
    deviceManager.endFirstListing();
    // The metronome holds the kits of the device's rate by now.
    drumKitsAhead = {};

    // After the device: JUCE's device manager lists the MIDI ports on this
    // thread while it reads a saved state, and its ALSA client must not be
    // used from two threads at once.
    midiManager.start();
}

juce::String AudioEngine::reloadAudioSettings()
{
    keptDeviceState.reset();
    lastDeviceIdentity = {};

    // The MIDI worker pauses while the device manager lists MIDI ports here.
    const bool midiWasRunning = midiManager.isRunning();
    midiManager.stop();

    auto state = readSettingsFile (getSettingsFile(), settingsFileBlocked);
    const auto error = initialiseDevice (state.get(), false);

    if (midiWasRunning)
        midiManager.start();

    return error;
}

juce::String AudioEngine::initialiseDevice (const juce::XmlElement* state, bool withPreferredSetup)
{
    // JUCE makes its device types on first use.
    deviceManager.getAvailableDeviceTypes();

    juce::AudioDeviceManager::AudioDeviceSetup preferred;
    preferred.sampleRate = preferredSampleRate;
    preferred.bufferSize = 128;

    if (state == nullptr)
    {
        // JACK is the low-latency choice; ALSA is what JUCE would pick first.
        for (auto* type : deviceManager.getAvailableDeviceTypes())
        {
            if (type->getTypeName() == "JACK" && ! type->getDeviceNames (false).isEmpty())
                deviceManager.setCurrentAudioDeviceType ("JACK", false);
        }
    }

    auto error = deviceManager.initialise (1, 2, state, true, {},
                                           withPreferredSetup ? &preferred : nullptr);

    // A saved state that names no device opens nothing without an error:
    // fall back to the defaults as for a missing one.
    if (error.isEmpty() && state != nullptr && deviceManager.getCurrentAudioDevice() == nullptr)
        error = deviceManager.initialise (1, 2, nullptr, true, {}, &preferred);

    if (error.isNotEmpty())
        reportDeviceError (error);

    settingsSavable = error.isEmpty();
    return error;
}

void AudioEngine::saveAudioSettings()
{
    writeAudioSettings();
}

std::unique_ptr<juce::XmlElement> AudioEngine::readSettingsFile (const juce::File& file, bool& fileBlocked)
{
    if (! file.existsAsFile())
        return {};

    if (auto xml = SafeXml::readFile (file, maxSettingsFileBytes, "DEVICESETUP"))
        return xml;

    // Set the unreadable file aside so that saving the defaults loses nothing.
    auto aside = file.getSiblingFile ("audio_settings_unreadable.xml");
    if (aside.exists())
        aside = file.getSiblingFile ("audio_settings_unreadable-"
                                     + juce::Time::getCurrentTime().formatted ("%Y-%m-%d-%H%M%S") + ".xml");

    if (file.moveFileTo (aside))
    {
        Diagnostics::log ("Audio settings unreadable; set aside as " + aside.getFileName());
    }
    else
    {
        fileBlocked = true;
        Diagnostics::log ("Audio settings unreadable and could not be set aside; they will not be overwritten");
    }

    return {};
}

//==============================================================================
std::unique_ptr<juce::XmlElement> AudioEngine::currentDeviceState() const
{
    if (auto state = deviceManager.createStateXml())
        return state;

    // The device manager keeps no state for a device opened with default
    // settings: describe it in the same form.
    auto* device = deviceManager.getCurrentAudioDevice();
    if (device == nullptr)
        return {};

    const auto setup = deviceManager.getAudioDeviceSetup();
    auto state = std::make_unique<juce::XmlElement> ("DEVICESETUP");
    state->setAttribute ("deviceType", deviceManager.getCurrentAudioDeviceType());
    state->setAttribute ("audioOutputDeviceName", setup.outputDeviceName);
    state->setAttribute ("audioInputDeviceName", setup.inputDeviceName);
    state->setAttribute ("audioDeviceRate", device->getCurrentSampleRate());
    state->setAttribute ("audioDeviceBufferSize", device->getCurrentBufferSizeSamples());

    if (! setup.useDefaultInputChannels)
        state->setAttribute ("audioDeviceInChans", setup.inputChannels.toString (2));
    if (! setup.useDefaultOutputChannels)
        state->setAttribute ("audioDeviceOutChans", setup.outputChannels.toString (2));

    return state;
}

void AudioEngine::refreshSavedDeviceState()
{
    auto current = currentDeviceState();
    if (current == nullptr)
        return;

    const auto now = readDeviceNames (*current);
    const auto identity = now.type + "\n" + now.input + "\n" + now.output;
    const bool changed = identity != lastDeviceIdentity;
    lastDeviceIdentity = identity;

    auto* type = deviceManager.getCurrentDeviceTypeObject();

    if (keptDeviceState == nullptr || type == nullptr)
    {
        keptDeviceState = std::move (current);
        return;
    }

    // Same interface: the player changed its rate or buffer size.
    if (readDeviceNames (*keptDeviceState) == now)
    {
        keptDeviceState = std::move (current);
        return;
    }

    if (! changed)
        return;

    if (isDeviceStateAvailable (*keptDeviceState))
    {
        keptDeviceState = std::move (current);
        return;
    }

    // The kept interface is gone and the defaults are open: that is the
    // device manager's fallback, and the preferred interface stays remembered.
    const auto inputs = type->getDeviceNames (true);
    const auto outputs = type->getDeviceNames (false);
    const auto defaultInput = inputs[type->getDefaultDeviceIndex (true)];
    const auto defaultOutput = outputs[type->getDefaultDeviceIndex (false)];

    if (now.input == defaultInput && now.output == defaultOutput)
        return;

    keptDeviceState = std::move (current);
}

bool AudioEngine::isDeviceStateAvailable (const juce::XmlElement& state)
{
    const auto names = readDeviceNames (state);

    for (auto* type : deviceManager.getAvailableDeviceTypes())
    {
        if (type->getTypeName() != names.type)
            continue;

        auto listed = [&]
        {
            if (names.input.isNotEmpty() && ! type->getDeviceNames (true).contains (names.input))
                return false;

            return names.output.isEmpty() || type->getDeviceNames (false).contains (names.output);
        };

        if (listed())
            return true;

        // ALSA keeps its list from the last scan and sends no hot-plug notice,
        // so look again. JACK's scan opens and closes a client of its own,
        // which can deadlock inside libjack while our client runs; its list
        // is refreshed by the device manager.
        if (type->getTypeName() == "JACK")
            return false;

        type->scanForDevices();
        return listed();
    }

    return false;
}

bool AudioEngine::hasSavedDeviceState()
{
    refreshSavedDeviceState();
    return keptDeviceState != nullptr;
}

bool AudioEngine::isSavedDeviceAvailable()
{
    refreshSavedDeviceState();
    return keptDeviceState != nullptr && isDeviceStateAvailable (*keptDeviceState);
}

bool AudioEngine::isOnFallbackDevice()
{
    refreshSavedDeviceState();

    if (keptDeviceState == nullptr || deviceManager.getCurrentAudioDevice() == nullptr)
        return false;

    const auto kept = readDeviceNames (*keptDeviceState);
    const auto setup = deviceManager.getAudioDeviceSetup();

    return ! (deviceManager.getCurrentAudioDeviceType() == kept.type
              && setup.inputDeviceName == kept.input
              && setup.outputDeviceName == kept.output);
}

bool AudioEngine::hasNonMicrophoneInput()
{
    refreshSavedDeviceState();
    return keptDeviceState != nullptr
        && ! readDeviceNames (*keptDeviceState).input.containsIgnoreCase ("microphone");
}

juce::String AudioEngine::getSavedDeviceName()
{
    refreshSavedDeviceState();

    if (keptDeviceState == nullptr)
        return {};

    const auto names = readDeviceNames (*keptDeviceState);
    return names.output.isNotEmpty() ? names.output : names.input;
}

bool AudioEngine::isDeviceLost() const
{
    if (! started || running.load())
        return false;

    if (auto* device = deviceManager.getCurrentAudioDevice())
        return ! device->isPlaying();

    return deviceLetGo.load() || getLastDeviceError().isNotEmpty();
}

bool AudioEngine::lookForLostDevice()
{
    // A device whose server went away is dead for good: only a new one plays.
    // With it gone no client of ours runs, so JACK may be listed again too.
    if (auto* device = deviceManager.getCurrentAudioDevice(); device != nullptr && ! device->isPlaying())
    {
        deviceLetGo = true;
        deviceManager.closeAudioDevice();
    }

    for (auto* type : deviceManager.getAvailableDeviceTypes())
        type->scanForDevices();

    refreshSavedDeviceState();

    if (keptDeviceState != nullptr)
        return isDeviceStateAvailable (*keptDeviceState);

    for (auto* type : deviceManager.getAvailableDeviceTypes())
        if (! type->getDeviceNames (false).isEmpty())
            return true;

    return false;
}

juce::String AudioEngine::getLastDeviceError() const
{
    const juce::ScopedLock sl (lock);
    return lastDeviceError;
}

void AudioEngine::writeAudioSettings()
{
    if (! settingsSavable || settingsFileBlocked || deviceManager.getCurrentAudioDevice() == nullptr)
        return;

    refreshSavedDeviceState();

    if (keptDeviceState == nullptr)
        return;

    const auto error = SafeFile::writeText (getSettingsFile(), keptDeviceState->toString());

    if (error.isNotEmpty())
        Diagnostics::log ("Audio settings not saved: " + error);
}

void AudioEngine::changeListenerCallback (juce::ChangeBroadcaster*)
{
    if (running.load() && deviceManager.getCurrentAudioDevice() != nullptr)
        settingsSavable = true;

    // The player chose no device ("<< none >>"): nothing is lost, nothing is
    // to be opened again by itself.
    if (deviceManager.getCurrentAudioDevice() == nullptr)
    {
        const auto setup = deviceManager.getAudioDeviceSetup();

        if (setup.inputDeviceName.isEmpty() && setup.outputDeviceName.isEmpty())
        {
            deviceLetGo = false;
            const juce::ScopedLock sl (lock);
            lastDeviceError = {};
        }
    }

    writeAudioSettings();
}

void AudioEngine::reportDeviceError (const juce::String& text)
{
    running = false;
    {
        const juce::ScopedLock sl (lock);
        lastDeviceError = text;
    }
    sendChangeMessage();
    postLog ("Audio device error: " + text);
}

//==============================================================================
void AudioEngine::setGuitarBypassed (bool shouldBeBypassed)
{
    if (guitarBypassed.exchange (shouldBeBypassed) == shouldBeBypassed)
        return;

    guitarChain.requestReset();
    delayResetRequest.store (true);
}

void AudioEngine::setKeysEnabled (bool shouldBeEnabled)
{
    if (keysEnabled.exchange (shouldBeEnabled) == shouldBeEnabled)
        return;

    // Held notes stop with the keys path, so none sounds again when it comes back.
    if (! shouldBeEnabled)
        keysChain.requestReset();

    delayResetRequest.store (true);
}

float AudioEngine::getInputLevel (int channel) const noexcept
{
    return channel == 0 || channel == 1 ? inputPeaks[channel].load() : 0.0f;
}

float AudioEngine::getOutputLevel (int channel) const noexcept
{
    return channel == 0 || channel == 1 ? outputPeaks[channel].load() : 0.0f;
}

//==============================================================================
void AudioEngine::audioDeviceAboutToStart (juce::AudioIODevice* device)
{
    const int ins = device->getActiveInputChannels().countNumberOfSetBits();
    const int outs = device->getActiveOutputChannels().countNumberOfSetBits();
    numInputChannels = ins;
    numOutputChannels = outs;

    const int channels = juce::jmax (2, ins, outs);
    const int block = juce::jmax (1, device->getCurrentBufferSizeSamples());
    const int ringLength = block + maxLatencyDelay + 1;

    auto size = [] (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples)
    {
        if (buffer.getNumChannels() != numChannels || buffer.getNumSamples() != numSamples)
            buffer.setSize (numChannels, numSamples);
        buffer.clear();
    };

    workBuffer.prepare (channels, block);
    keysBuffer.prepare (2, block);
    size (bypassScratch, channels, block);
    size (guitarRing, 2, ringLength);
    size (keysRing, 2, ringLength);
    guitarRingPosition = keysRingPosition = 0;

    for (auto* midi : { &guitarChainMidi, &guitarDeviceMidi, &keysDeviceMidi, &keysChainMidi })
        midi->ensureSize (PluginChain::midiBufferBytes);

    const double rate = device->getCurrentSampleRate();
    transport.prepare (rate);
    auxMixer.prepare (rate, block, channels);
    riffRecorder.setAudioThreadRunning (true);
    guitarChain.prepareToPlay (rate, block, channels);
    keysChain.prepareToPlay (rate, block, 2);

    tuner.prepare (rate);

    muteRampStep = GainRamp::stepFor (rate);
    mutesSettled = false;

    analyserTap.sampleRate = rate;

    running = true;
    deviceLetGo = false;
    {
        const juce::ScopedLock sl (lock);
        lastDeviceError = {};
    }

    const bool recorderFailed = recorder.didBufferAllocationFail();
    const bool jamFailed = riffRecorder.isUnavailable();

    if (recorderFailed || jamFailed)
        postLog (juce::String ("Out of memory preparing ") + (recorderFailed ? "Recorder " : "") + (jamFailed ? "Jam " : "")
                 + "buffers; previous audio kept, recording paused.");

    sendChangeMessage();
}

void AudioEngine::audioDeviceStopped()
{
    running = false;
    riffRecorder.setAudioThreadRunning (false);
    sendChangeMessage();

    if (juce::MessageManager::existsAndIsCurrentThread())
        releaseChains();
    else
        deferredRelease.triggerAsyncUpdate();
}

void AudioEngine::releaseChains()
{
    deferredRelease.cancelPendingUpdate();
    guitarChain.releaseResources();
    keysChain.releaseResources();
}

void AudioEngine::DeferredRelease::handleAsyncUpdate()
{
    // A device that started again meanwhile has prepared the chains anew.
    if (! engine.running.load())
        engine.releaseChains();
}

void AudioEngine::audioDeviceError (const juce::String& errorMessage)
{
    reportDeviceError (errorMessage);
}

//==============================================================================
void AudioEngine::applyLatencyDelay (juce::AudioBuffer<float>& buffer, juce::AudioBuffer<float>& ring,
                                     int& writePosition, int numSamples, int delay) noexcept
{
    const int length = ring.getNumSamples();

    if (length <= 0 || numSamples <= 0)
        return;

    delay = juce::jlimit (0, juce::jmin (length - 1, maxLatencyDelay), delay);
    const int channels = juce::jmin (buffer.getNumChannels(), ring.getNumChannels(), 2);
    const int start = writePosition;

    // The block goes into the ring whole and the delayed block comes out
    // whole: the same as sample by sample while the block's writes leave the
    // older samples it reads alone, which a block that fits beside the delay does.
    if (numSamples + delay <= length)
    {
        const int readStart = (start + length - delay) % length;

        for (int c = 0; c < channels; ++c)
        {
            auto* ringData = ring.getWritePointer (c);
            auto* data = buffer.getWritePointer (c);
            const int first = juce::jmin (numSamples, length - start);

            juce::FloatVectorOperations::copy (ringData + start, data, first);
            juce::FloatVectorOperations::copy (ringData, data + first, numSamples - first);

            if (delay > 0)
            {
                const int firstOut = juce::jmin (numSamples, length - readStart);
                juce::FloatVectorOperations::copy (data, ringData + readStart, firstOut);
                juce::FloatVectorOperations::copy (data + firstOut, ringData, numSamples - firstOut);
            }
        }

        writePosition = (start + numSamples) % length;
        return;
    }

    int p = start;

    for (int i = 0; i < numSamples; ++i)
    {
        const int readPosition = (p + length - delay) % length;

        for (int c = 0; c < channels; ++c)
        {
            auto* ringData = ring.getWritePointer (c);
            auto* data = buffer.getWritePointer (c);
            ringData[p] = data[i];
            data[i] = ringData[readPosition];
        }

        if (++p == length)
            p = 0;
    }

    writePosition = p;
}

void AudioEngine::audioDeviceIOCallbackWithContext (const float* const* inputs, int numIn,
                                                    float* const* outputs, int numOut, int n,
                                                    const juce::AudioIODeviceCallbackContext&)
{
    const juce::ScopedNoDenormals noDenormals;

    numInputChannels = numIn;
    numOutputChannels = numOut;

    const int W = workBuffer.getNumChannels();

    if (W == 0 || n > workBuffer.getMaxSamples() || n < 0)
    {
        for (int o = 0; o < numOut; ++o)
            if (outputs[o] != nullptr)
                juce::FloatVectorOperations::clear (outputs[o], n);

        outputPeaks[0] = 0.0f;
        outputPeaks[1] = 0.0f;
        return;
    }

    auto& work = workBuffer.view (W, n);

    for (int c = 0; c < W; ++c)
    {
        if (c < numIn && inputs[c] != nullptr)
            work.copyFrom (c, 0, inputs[c], n);
        else
            work.clear (c, 0, n);
    }

    if (numIn == 1 && W >= 2)
        work.copyFrom (1, 0, work, 0, 0, n);

    const float inLeft = numIn > 0 ? peakOf (work.getReadPointer (0), n) : 0.0f;
    const float inRight = numIn >= 2 ? peakOf (work.getReadPointer (1), n) : 0.0f;
    inputPeaks[0] = inLeft;
    inputPeaks[1] = inRight;

    work.applyGain (inputGain.load());

    tuner.feed (work.getReadPointer (W >= 2 && inRight > inLeft ? 1 : 0), n);

    // Guitar chain, with the MIDI of the inputs whose role is Plugins.
    guitarChainMidi.clear();
    guitarDeviceMidi.clear();

    if (midiManager.takePluginMidi (guitarDeviceMidi))
        guitarChain.requestReset();

    const bool bypassed = guitarBypassed.load();

    if (! bypassed)
    {
        guitarChain.process (work, guitarChainMidi, &guitarDeviceMidi);
    }
    else if (guitarChain.isResetPending())
    {
        // Run once on a copy so that the plug-ins get their notes-off while
        // the player hears the dry signal.
        for (int c = 0; c < W; ++c)
            bypassScratch.copyFrom (c, 0, work, c, 0, n);

        guitarChain.process (work, guitarChainMidi, nullptr);

        for (int c = 0; c < W; ++c)
            work.copyFrom (c, 0, bypassScratch, c, 0, n);
    }

    work.applyGain (guitarGain.load());

    if (delayResetRequest.exchange (false))
    {
        guitarRing.clear();
        keysRing.clear();
        guitarRingPosition = keysRingPosition = 0;
    }

    const bool keysOn = keysEnabled.load();
    const int guitarLatency = keysOn && ! bypassed ? guitarChain.getLastLatencySamples() : 0;
    const int keysLatency = keysOn ? keysChain.getLastLatencySamples() : 0;

    applyLatencyDelay (work, guitarRing, guitarRingPosition, n, juce::jmax (0, keysLatency - guitarLatency));

    const bool tapOn = analyserTap.enabled.load();
    const float outGain = outputGain.load();

    if (tapOn)
    {
        const auto* left = work.getReadPointer (0);
        const auto* right = W >= 2 ? work.getReadPointer (1) : nullptr;

        for (int i = 0; i < n; ++i)
            analyserTap.push (AnalyserTap::guitarPath,
                              right != nullptr ? (left[i] + right[i]) * 0.5f * outGain : left[i] * outGain);
    }

    // Keys chain. Switched off, it still runs to deliver a pending reset; its
    // output is dropped and it gets no device MIDI, which would start notes
    // that nobody hears and that sound on when the keys come back.
    keysDeviceMidi.clear();

    if (midiManager.takeKeysMidi (keysDeviceMidi))
        keysChain.requestReset();

    auto& keys = keysBuffer.view (2, n);

    if (keysOn || keysChain.isResetPending())
    {
        keys.clear();
        keysChainMidi.clear();
        keysChain.process (keys, keysChainMidi, keysOn ? &keysDeviceMidi : nullptr);
    }

    if (keysOn)
    {
        applyLatencyDelay (keys, keysRing, keysRingPosition, n, juce::jmax (0, guitarLatency - keysLatency));

        const float kg = keysGain.load();
        for (int c = 0; c < juce::jmin (W, 2); ++c)
            work.addFrom (c, 0, keys, c, 0, n, kg);

        if (tapOn)
        {
            const auto* left = keys.getReadPointer (0);
            const auto* right = keys.getReadPointer (1);
            for (int i = 0; i < n; ++i)
                analyserTap.push (AnalyserTap::keysPath, (left[i] + right[i]) * 0.5f * outGain * kg);
        }
    }

    if (tapOn && ! keysOn)
        for (int i = 0; i < n; ++i)
            analyserTap.push (AnalyserTap::keysPath, 0.0f);

    work.applyGain (outGain);

    // The recorder takes the rig before any auxiliary source is added, so
    // neither the click nor the backing track is in a take.
    recorder.beginBlock (&transport, n);
    recorder.captureOutput (work.getArrayOfReadPointers(), W, n);

    if (outputCapture != nullptr)
        outputCapture->captureOutput (work.getArrayOfReadPointers(), W, n, transport);

    riffRecorder.processInput (work.getArrayOfReadPointers(), W, n, &transport);

    // The metronome clicks the looper's count-in on the looper's grid.
    const int countIn = riffRecorder.getCountInReportOffset();
    metronome.setJamCountIn (juce::jmax (0, countIn), countIn >= 0, countIn >= 0 && riffRecorder.getCountInReportRestart());

    auxMixer.render (work.getArrayOfWritePointers(), W, n, &transport);

    // The backing track of the same block goes beside the take.
    const auto practiceTap = practicePlayer.getTap();
    recorder.capturePracticeTap (practiceTap.channels, practiceTap.numChannels,
                                 juce::jmin (n, practiceTap.numSamples), practiceTap.filled);

    for (int o = 0; o < numOut; ++o)
    {
        if (outputs[o] == nullptr)
            continue;

        if (o >= W)
            juce::FloatVectorOperations::clear (outputs[o], n);
        else
            juce::FloatVectorOperations::copy (outputs[o], work.getReadPointer (o), n);
    }

    // Both mutes ramp over 5 ms: the tuner's silences the rig, the output's
    // everything, the reference tone included.
    const bool muted = outputMuted.load();

    // A device's first block takes the mutes as they stand: nothing was heard before it.
    if (! mutesSettled)
    {
        rigMuteGain = tunerMute.load() ? 0.0f : 1.0f;
        outputMuteGain = muted ? 0.0f : 1.0f;
        mutesSettled = true;
    }

    GainRamp::apply (outputs, numOut, n, rigMuteGain, tunerMute.load() ? 0.0f : 1.0f, muteRampStep);

    if (! muted || outputMuteGain > 0.0f)
        tuner.renderDrone (outputs, numOut, n);

    GainRamp::apply (outputs, numOut, n, outputMuteGain, muted ? 0.0f : 1.0f, muteRampStep);

    outputPeaks[0] = numOut >= 1 ? peakOf (outputs[0], n) : 0.0f;
    outputPeaks[1] = numOut >= 2 ? peakOf (outputs[1], n) : 0.0f;

    // The safety clip: nothing beyond full scale, and no value that is not a
    // number, leaves the engine; the meters above still show the overload.
    for (int o = 0; o < numOut; ++o)
        if (outputs[o] != nullptr)
            safetyClip (outputs[o], n);

    transport.advance (n);
}
