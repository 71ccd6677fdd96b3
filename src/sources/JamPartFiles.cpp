#include "sources/JamPartFiles.h"
#include "app/Diagnostics.h"
#include "audio/ExtraAudioFormats.h"
#include "sources/JamLoopFile.h"
#include "sources/RiffRecorder.h"
#include "sources/TakeFile.h"

namespace
{
    // Any block size: a private engine never renders.
    constexpr int privateBlockSize = 256;

    std::unique_ptr<juce::AudioFormatReader> openReader (const juce::File& file, juce::AudioFormatManager* formats)
    {
        juce::AudioFormatManager basicFormats;

        if (formats == nullptr)
        {
            registerBasicAudioFormats (basicFormats);
            formats = &basicFormats;
        }

        return std::unique_ptr<juce::AudioFormatReader> (formats->createReaderFor (file));
    }

    // A private engine at the playing one's format and tempo, which the
    // parts are decoded into before they are swapped in.
    std::unique_ptr<RiffRecorder> makePrivateEngine (const RiffRecorder& engine)
    {
        auto copy = std::make_unique<RiffRecorder>();
        copy->prepare (engine.getSampleRate(), privateBlockSize, engine.getNumChannels());
        return copy;
    }
}

bool JamPartFiles::importIntoPart (RiffRecorder& engine, int part, const juce::File& file, bool setUnsaved,
                                   juce::AudioFormatManager* formats)
{
    if (! RiffRecorder::isValidPart (part) || ! file.existsAsFile())
        return false;

    auto& target = engine.parts[(size_t) part];
    const int capacity = engine.capacity.load();

    if (target.left == nullptr || target.right == nullptr || capacity <= 0)
        return false;

    auto reader = openReader (file, formats);

    if (reader == nullptr)
        return false;

    JamLoopFile::Decoded decoded;

    if (! JamLoopFile::decode (*reader, engine.sampleRate.load(), capacity, target.left.get(), target.right.get(), decoded)
        || decoded.length <= 0)
        return false;

    std::fill (target.left.get() + decoded.length, target.left.get() + capacity, 0.0f);
    std::fill (target.right.get() + decoded.length, target.right.get() + capacity, 0.0f);

    target.recordedLength = decoded.length;
    target.bars = engine.samplesToBars (decoded.length);
    engine.updateLoopLength (part);

    {
        const juce::ScopedLock sl (engine.nameLock);
        engine.partSource[(size_t) part] = file;
    }

    if (setUnsaved)
        engine.unsavedBits.fetch_or (1 << part);
    else
        engine.unsavedBits.fetch_and (~(1 << part));

    engine.audioGeneration.fetch_add (1);
    engine.playPos = 0;
    engine.importTruncated = decoded.truncated;
    return true;
}

bool JamPartFiles::loadPartFromFile (RiffRecorder& engine, int part, const juce::File& file, bool setUnsaved,
                                     juce::AudioFormatManager* formats)
{
    if (! RiffRecorder::isValidPart (part) || engine.isBusyState() || engine.dubPending.load())
        return false;

    auto loaded = makePrivateEngine (engine);
    loaded->looperMode = engine.looperMode.load();
    loaded->bpm = engine.bpm.load();
    loaded->quarterBeatsPerBar = engine.quarterBeatsPerBar.load();
    loaded->numerator = engine.numerator.load();

    if (! loaded->importIntoPart (part, file, setUnsaved, formats))
        return false;

    const bool swapped = engine.runCommand ([&]
    {
        // The device may have started at another rate meanwhile.
        if (engine.isBusyState() || engine.dubPending.load() || engine.capacity.load() != loaded->capacity.load())
            return false;

        auto& mine = engine.parts[(size_t) part];
        auto& theirs = loaded->parts[(size_t) part];
        mine.left.swapWith (theirs.left);
        mine.right.swapWith (theirs.right);
        mine.loopLength = theirs.loopLength.load();
        mine.recordedLength = theirs.recordedLength.load();
        mine.bars = theirs.bars.load();

        if (setUnsaved)
            engine.unsavedBits.fetch_or (1 << part);
        else
            engine.unsavedBits.fetch_and (~(1 << part));

        engine.dropUndo();
        engine.clearOverview (part);
        engine.audioGeneration.fetch_add (1);
        engine.playPos = 0;
        return true;
    });

    if (! swapped)
        return false;

    {
        const juce::ScopedLock sl (engine.nameLock);
        engine.partSource[(size_t) part] = file;
    }

    engine.importTruncated = loaded->importTruncated.load();
    return true;   // the old audio leaves with the private engine
}

bool JamPartFiles::loadJamAudio (RiffRecorder& engine, const juce::File& fileA, const juce::File& fileB,
                                 bool hasA, bool hasB, double bpm, int numerator, int denominator)
{
    if (engine.isBusyState() || engine.dubPending.load() || engine.unavailable.load())
        return false;

    auto loaded = makePrivateEngine (engine);
    loaded->looperMode = engine.looperMode.load();
    loaded->bpm = bpm > 0.0 ? bpm : engine.bpm.load();

    if (numerator > 0)
    {
        loaded->quarterBeatsPerBar = juce::jmax (1, numerator * 4 / juce::jmax (1, denominator));
        loaded->numerator = numerator;
    }
    else
    {
        loaded->quarterBeatsPerBar = engine.quarterBeatsPerBar.load();
        loaded->numerator = engine.numerator.load();
    }

    bool truncated = false;

    for (int part = 0; part < 2; ++part)
    {
        if (! (part == 0 ? hasA : hasB))
            continue;

        if (! loaded->importIntoPart (part, part == 0 ? fileA : fileB, false))
            return false;

        truncated = truncated || loaded->importTruncated.load();
    }

    engine.stop();

    const bool swapped = engine.runCommand ([&]
    {
        if (engine.isBusyState() || engine.capacity.load() != loaded->capacity.load())
            return false;

        engine.state = JamState::idle;
        engine.clearTransport();
        engine.resetPart (0);
        engine.resetPart (1);
        engine.dropUndo();
        engine.unsavedBits = 0;

        engine.bpm = loaded->bpm.load();
        engine.quarterBeatsPerBar = loaded->quarterBeatsPerBar.load();
        engine.numerator = loaded->numerator.load();

        for (size_t p = 0; p < 2; ++p)
        {
            auto& mine = engine.parts[p];
            auto& theirs = loaded->parts[p];
            mine.left.swapWith (theirs.left);
            mine.right.swapWith (theirs.right);
            mine.loopLength = theirs.loopLength.load();
            mine.recordedLength = theirs.recordedLength.load();
            mine.bars = theirs.bars.load();
        }

        engine.refreshPlayingPart();
        engine.drumClockReset = true;
        engine.audioGeneration.fetch_add (2);   // cleared, then loaded
        return true;
    });

    if (! swapped)
        return false;

    {
        const juce::ScopedLock sl (engine.nameLock);
        engine.partSource[0] = hasA ? fileA : juce::File();
        engine.partSource[1] = hasB ? fileB : juce::File();
    }

    engine.importTruncated = truncated;
    return true;
}

bool JamPartFiles::writePartWav (RiffRecorder& engine, int part, const juce::File& file, bool rawTake)
{
    if (! RiffRecorder::isValidPart (part) || engine.isBusyState() || engine.dubPending.load())
        return false;

    const auto& source = engine.parts[(size_t) part];

    if (source.left == nullptr)
        return false;

    const int recorded = source.recordedLength.load();
    const int loop = source.loopLength.load();
    int length = recorded > 0 ? recorded : loop;

    if (! rawTake)
        length = juce::jmin (length, loop);

    length = juce::jmin (length, engine.capacity.load());

    if (length <= 0)
        return false;

    float* data[2] = { source.left.get(), const_cast<float*> (engine.partRight (part)) };
    // Refers to the part's audio, which no audio pass writes while the engine is not busy.
    const juce::AudioBuffer<float> audio (data, engine.numChannels.load(), length);
    const auto error = TakeFile::writeWav (file, audio, engine.sampleRate.load());

    if (error.isNotEmpty())
    {
        Diagnostics::log ("Jam loop not saved: " + error);
        return false;
    }

    return true;
}

bool JamPartFiles::savePartWav (RiffRecorder& engine, int part, const juce::File& file, bool rawTake)
{
    const auto target = JamLoopFile::withWavExtension (file);

    if (! target.getParentDirectory().createDirectory() || ! writePartWav (engine, part, target, rawTake))
        return false;

    engine.setPartSourceName (part, target, rawTake);
    return true;
}
