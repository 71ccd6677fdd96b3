/*
 * Fills the recorder's take from an audio file and writes the take, or a part of it, out as a WAV
 * file. In both directions the slow file work is done while no lock is held. Loading notes rate
 * and capacity in a short scope, decodes, then enters a second scope and installs the audio if
 * both still fit. Saving copies the audio under the lock, writes the copy, then takes the lock
 * again to mark the take saved, provided the generation counter has not moved since the copy.
 */
#include "sources/RecorderTakeFiles.h"
#include "app/Diagnostics.h"
#include "audio/ExtraAudioFormats.h"
#include "platform/ChildPath.h"
#include "sources/RecorderBuffers.h"
#include "sources/TakeFile.h"

//==============================================================================
bool RecorderTakeFiles::loadTake (AudioRecorder& r, const juce::File& file, juce::AudioFormatManager* formats)
{
    if (! file.existsAsFile() || r.noBuffers)
        return false;

    // Stays empty when the caller brings its own manager; it lives at function level so that the
    // formats pointer remains valid for createReaderFor.
    juce::AudioFormatManager basicFormats;

    if (formats == nullptr)
    {
        registerBasicAudioFormats (basicFormats);
        formats = &basicFormats;
    }

    std::unique_ptr<juce::AudioFormatReader> reader (formats->createReaderFor (file));

    if (reader == nullptr)
        return false;

    double rate = 0.0;
    int cap = 0;

    {
        // Covers just the two reads and is left before decoding, so a long file does not hold up
        // the recorder.
        const AudioRecorder::EditScope scope (r);

        if (! scope)
            return false;

        rate = r.deviceRate.load();
        cap = r.capacity.load();
    }

    TakeFile::Decoded decoded;

    if (! TakeFile::decode (*reader, rate, cap, decoded))
        return false;

    const AudioRecorder::EditScope scope (r);

    // Rate and capacity may have changed while no scope was held. A take decoded for the old rate
    // no longer suits the device, and one longer than the capacity would overrun the buffers
    // below; a capacity that has grown is fine.
    if (! scope || r.deviceRate.load() != rate || r.capacity.load() < decoded.length || r.buffers == nullptr)
        return false;

    r.state.store (AudioRecorder::idle);
    r.takeEnded.store (false);
    r.dubPending.store (false);
    r.countInRemaining.store (0);

    // Both take channels are filled, so the decoded audio must have two channels whatever the file
    // had.
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::copy (r.buffers->take[c], decoded.audio.getReadPointer (c), decoded.length);

    // The extent can only grow here: with an extent of 96000, loading 48000 samples leaves it at
    // 96000.
    r.buffers->takeExtent = juce::jmax (r.buffers->takeExtent, decoded.length);
    ++r.generation;
    r.takeLength.store (decoded.length);
    r.playPosition.store (0);
    r.takePresent.store (true);
    r.unsaved.store (false);
    r.dubLayerKept.store (false);
    r.practiceMixCaptured.store (false);
    r.dubCount.store (0);
    // Compared with the capacity that decode was given, not the present one, which may have grown
    // since.
    r.loadTruncated.store ((juce::int64) cap < decoded.fullLength);

    // The name lock is taken inside the edit scope, as writeTakeWav takes it inside the edit lock;
    // the opposite order elsewhere could deadlock.
    const juce::ScopedLock sl (r.nameLock);
    r.takeName = file.getFileNameWithoutExtension();
    r.songName = {};
    return true;
}

juce::Result RecorderTakeFiles::failWrite (const juce::File& file, const juce::String& reason)
{
    const auto message = "Take not saved as " + file.getFullPathName() + ": " + reason;
    Diagnostics::log (message);
    return juce::Result::fail (message);
}

juce::Result RecorderTakeFiles::writeTakeWav (AudioRecorder& r, const juce::File& file, int kind)
{
    // The chosen name is taken as it is: "~idea.mp3" becomes "~idea.wav" in its folder.
    const auto target = file.hasFileExtension ("wav") ? file
                      : ChildPath::placeBelow (file.getParentDirectory(), file.getFileNameWithoutExtension() + ".wav");

    // Relies on the kinds being consecutive from takeWithLayer to dubLayerOnly; a kind added
    // outside that range is refused here.
    if (kind < AudioRecorder::takeWithLayer || kind > AudioRecorder::dubLayerOnly)
        return failWrite (target, "unknown kind of take file");

    // Allocated before the lock to keep the locked part short; the size is checked again under the
    // lock.
    juce::AudioBuffer<float> audio (r.channels.load(), r.takeLength.load());
    juce::int64 noted = 0;
    double rate = 0.0;

    {
        // No edit and no device start meanwhile. The audio thread goes on
        // playing: it only reads the take, and writes the record and mix
        // buffers only while it captures, when their copy waits for it.
        const juce::ScopedLock sl (r.edits.getLock());

        if (r.takeEnded.load())
        {
            // This thread already holds the lock; juce::CriticalSection is re-entrant, so a scope
            // can nest in it.
            const AudioRecorder::EditScope scope (r);

            if (! scope)
                return failWrite (target, "the recorder is busy");

            // The exchange tests and clears the flag in one step, so an ended take is finalised
            // once, before its length and layer flags are read below.
            if (r.takeEnded.exchange (false))
                r.finaliseTake();
        }

        if (r.converting.load())
            return failWrite (target, "the take is being converted to the device's new rate");

        if (! r.hasTake() || r.buffers == nullptr)
            return failWrite (target, "there is no take");

        if (kind == AudioRecorder::dubLayerOnly && ! r.dubLayerKept.load())
            return failWrite (target, "the take has no dub layer");

        if (kind == AudioRecorder::takeWithBackingTrack && ! r.practiceMixCaptured.load())
            return failWrite (target, "no backing track was captured with the take");

        const int n = r.takeLength.load();
        const int numChannels = r.channels.load();

        // Nothing is kept or cleared because mixDown fills the buffer, and the last argument
        // reuses the memory where it suffices.
        if (audio.getNumChannels() != numChannels || audio.getNumSamples() != n)
            audio.setSize (numChannels, n, false, false, true);

        const bool layered = r.dubLayerKept.load();
        // Generation and rate are noted under the same lock as the copy, so they describe exactly
        // the audio that gets written.
        noted = r.generation.load();
        rate = r.deviceRate.load();

        auto copyTake = [&]
        {
            r.buffers->mixDown (audio, n, kind == AudioRecorder::dubLayerOnly, layered,
                                kind == AudioRecorder::takeWithBackingTrack);
        };

        const int s = r.state.load();
        const bool captureMayWrite = s == AudioRecorder::recording || s == AudioRecorder::waitingForSignal
                                      || s == AudioRecorder::countingIn;
        // A plain take without a layer reads the take buffer alone, so it can be copied during a
        // recording without suspending the audio thread. A layer or backing track read while
        // capture may write needs the scope.
        const bool readsCapture = kind != AudioRecorder::takeWithLayer || layered;

        if (captureMayWrite && readsCapture)
        {
            const AudioRecorder::EditScope scope (r);

            if (! scope)
                return failWrite (target, "the recorder is busy");

            copyTake();
        }
        else
        {
            copyTake();
        }
    }

    const auto error = TakeFile::writeWav (target, audio, rate);

    if (error.isNotEmpty())
    {
        Diagnostics::log ("Take not saved: " + error);
        return juce::Result::fail (error);
    }

    // A take that changed while it was copied or written keeps its name and
    // stays unsaved.
    const juce::ScopedLock sl (r.edits.getLock());

    if (r.generation.load() == noted)
    {
        r.unsaved.store (false);
        const juce::ScopedLock names (r.nameLock);
        r.takeName = target.getFileNameWithoutExtension();
    }

    return juce::Result::ok();
}
