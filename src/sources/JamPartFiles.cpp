/*
 * Moves loop audio between files and the looper's two parts. A load decodes into a private model
 * first, then exchanges buffers with the playing engine inside one command, so slow disk work
 * stays outside the command. Saving goes the other way: samples are copied under the hand-over's
 * read, and the WAV is written from that copy afterwards. Busy state, a pending dub and the
 * capacity are checked again inside the command, since they can change while a file decodes. Undo
 * is dropped and the audio generation raised with each swap, because both describe the audio that
 * was there before.
 */
#include "sources/JamPartFiles.h"
#include "app/Diagnostics.h"
#include "audio/ExtraAudioFormats.h"
#include "sources/JamLoopFile.h"
#include "sources/JamCommandHandover.h"
#include "sources/JamLooperModel.h"
#include "sources/TakeFile.h"

namespace
{
    // The reader belongs to the caller and is null when no registered format accepts the file.
    // Without a manager from the caller, a local one with the basic formats serves for this one
    // call.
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

    // The private loader: a model at the playing engine's format, which the
    // parts are decoded into before they are swapped in. Its tempo and mode
    // decide the loaded parts' bars and loop lengths.
    std::unique_ptr<JamLooperModel> makeLoader (const JamLooperModel& engine)
    {
        auto loader = std::make_unique<JamLooperModel>();
        // An engine that has no rate yet counts as 8000 Hz, so the buffers never get a zero size.
        // The capacity is sixty seconds: 48000 Hz gives 2880000 samples a channel.
        const double rate = juce::jmax (engine.sampleRate.load(), 8000.0);
        const int capacity = (int) (rate * 60.0);

        // With an old capacity of 0 there is nothing to carry over, so this only allocates zeroed
        // buffers.
        if (! loader->store.reallocate (rate, rate, 0, capacity))
            return nullptr;

        loader->sampleRate = rate;
        loader->numChannels = juce::jlimit (1, 2, engine.numChannels.load());
        loader->capacity = capacity;
        loader->looperMode = engine.looperMode.load();
        loader->bpm = engine.bpm.load();
        loader->quarterBeatsPerBar = engine.quarterBeatsPerBar.load();
        loader->numerator = engine.numerator.load();
        return loader;
    }

    // Decodes a file into a part of the private loader.
    bool decodeIntoPart (JamLooperModel& engine, int part, const juce::File& file, bool setUnsaved,
                         juce::AudioFormatManager* formats)
    {
        // On success the part holds the audio, its lengths and its bars. On failure its buffers
        // may be partly written, which does no harm because callers then throw the loader away.
        if (! JamLooperModel::isValidPart (part) || ! file.existsAsFile())
            return false;

        auto& target = engine.store.part (part);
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

        // Silence from the decoded end to the capacity, so that a loop length rounded up past the
        // audio plays silence there.
        std::fill (target.left.get() + decoded.length, target.left.get() + capacity, 0.0f);
        std::fill (target.right.get() + decoded.length, target.right.get() + capacity, 0.0f);

        target.recordedLength = decoded.length;
        // The bars come from the loader's tempo and metre, so these must be set before decoding.
        // The loop length is updated last, once the recorded length and bars are in place.
        target.bars = engine.samplesToBars (decoded.length);
        engine.updateLoopLength (part);

        // The source, the saved mark and the truncated flag set here stay in the loader's store.
        // The swap functions set the engine's own afterwards.
        engine.store.setSource (part, file);

        if (setUnsaved)
            engine.store.markUnsaved (part);
        else
            engine.store.markSaved (part);

        engine.store.bumpGeneration (1);
        engine.playPos = 0;
        engine.store.setImportTruncated (decoded.truncated);
        return true;
    }
}

std::unique_ptr<JamLooperModel> JamPartFiles::decodePartFile (const JamLooperModel& engine, int part, const juce::File& file,
                                                               bool setUnsaved, juce::AudioFormatManager* formats)
{
    // Of the engine, only atomics for format, tempo and mode are read here, and the result is a
    // model no other thread knows yet.
    if (! JamLooperModel::isValidPart (part) || engine.capacity.load() <= 0)
        return nullptr;

    auto loaded = makeLoader (engine);

    if (loaded == nullptr || ! decodeIntoPart (*loaded, part, file, setUnsaved, formats))
        return nullptr;

    return loaded;
}

bool JamPartFiles::swapInPart (JamLooperModel& engine, JamCommandHandover& commands, int part, JamLooperModel& loaded,
                               const juce::File& file, bool setUnsaved)
{
    // A cheap early refusal. The same test is repeated inside the command, where the answer can no
    // longer go stale.
    if (! JamLooperModel::isValidPart (part) || engine.isBusyState() || engine.dubPending.load())
        return false;

    const bool swapped = commands.run ([&]
    {
        // The device may have started at another rate meanwhile.
        if (engine.isBusyState() || engine.dubPending.load() || engine.capacity.load() != loaded.capacity.load())
            return false;

        auto& mine = engine.store.part (part);
        auto& theirs = loaded.store.part (part);
        // Only pointers change hands, so the command takes the same short time for a long loop as
        // for a short one. The part's old buffers end up in the loader and are freed with it,
        // outside the command.
        mine.left.swapWith (theirs.left);
        mine.right.swapWith (theirs.right);
        mine.loopLength = theirs.loopLength.load();
        mine.recordedLength = theirs.recordedLength.load();
        mine.bars = theirs.bars.load();

        if (setUnsaved)
            engine.store.markUnsaved (part);
        else
            engine.store.markSaved (part);

        // The undo copy and the drawn overview belong to the audio just swapped out. Restoring
        // that undo later would bring back a loop the user has replaced.
        engine.store.dropUndo();
        engine.overview.clear (part);
        engine.store.bumpGeneration (1);
        engine.playPos = 0;
        return true;
    });

    if (! swapped)
        return false;

    // The names are set only after a successful swap, so a refused load keeps the old source. They
    // take a lock of their own and need no command.
    engine.store.setSource (part, file);
    engine.store.setImportTruncated (loaded.store.wasImportTruncated());
    return true;   // the old audio leaves with the private engine
}

bool JamPartFiles::loadPartFromFile (JamLooperModel& engine, JamCommandHandover& commands, int part,
                                     const juce::File& file, bool setUnsaved, juce::AudioFormatManager* formats)
{
    if (! JamLooperModel::isValidPart (part) || engine.isBusyState() || engine.dubPending.load())
        return false;

    auto loaded = decodePartFile (engine, part, file, setUnsaved, formats);
    return loaded != nullptr && swapInPart (engine, commands, part, *loaded, file, setUnsaved);
}

bool JamPartFiles::loadJamAudio (JamLooperModel& engine, JamCommandHandover& commands, const juce::File& fileA,
                                 const juce::File& fileB, bool hasA, bool hasB, double bpm, int numerator,
                                 int denominator)
{
    // Refuses early, before the time and memory of decoding are spent.
    if (engine.isBusyState() || engine.dubPending.load() || commands.isUnavailable())
        return false;

    auto loaded = makeLoader (engine);

    if (loaded == nullptr)
        return false;

    // A jam without a tempo keeps the engine's. This is set ahead of the decoding below, which
    // works out bars from it.
    loaded->bpm = bpm > 0.0 ? bpm : engine.bpm.load();

    if (numerator > 0)
    {
        // The metre in quarter notes: 6/8 gives 6 * 4 / 8 = 3. The limits keep a denominator of 0
        // from dividing by zero and a short metre such as 1/8 from giving 0.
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
        // A part the jam lacks stays empty in the loader, with silent buffers and zero lengths.
        // The swap below then empties the engine's part too.
        if (! (part == 0 ? hasA : hasB))
            continue;

        // One unreadable file gives up the whole load while the engine is still untouched, so a
        // jam never arrives with half its parts.
        if (! decodeIntoPart (*loaded, part, part == 0 ? fileA : fileB, false, nullptr))
            return false;

        // Each decode overwrites the loader's flag, so it is gathered here. Otherwise a cut part A
        // would be forgotten once part B loaded whole.
        truncated = truncated || loaded->store.wasImportTruncated();
    }

    // The stop waits until every file has decoded, so a bad file does not interrupt what is
    // playing.
    commands.run ([&] { engine.stopLocked(); return true; });

    const bool swapped = commands.run ([&]
    {
        if (engine.isBusyState() || engine.capacity.load() != loaded->capacity.load())
            return false;

        // Transport, parts, undo and unsaved marks are cleared before the new tempo and audio go
        // in, so nothing of the old jam mixes with the new one. All of it shares one command, so
        // the audio thread never sees the new tempo with the old loops.
        engine.state = JamState::idle;
        engine.clearTransport();
        engine.resetPart (0);
        engine.resetPart (1);
        engine.store.dropUndo();
        engine.store.markAllSaved();

        engine.bpm = loaded->bpm.load();
        engine.quarterBeatsPerBar = loaded->quarterBeatsPerBar.load();
        engine.numerator = loaded->numerator.load();

        for (size_t p = 0; p < 2; ++p)
        {
            auto& mine = engine.store.part (p);
            auto& theirs = loaded->store.part (p);
            mine.left.swapWith (theirs.left);
            mine.right.swapWith (theirs.right);
            mine.loopLength = theirs.loopLength.load();
            mine.recordedLength = theirs.recordedLength.load();
            mine.bars = theirs.bars.load();
        }

        // Runs after both parts have their new buffers and lengths, since it depends on them.
        engine.refreshPlayingPart();
        engine.drumClockReset = true;
        engine.store.bumpGeneration (2);   // cleared, then loaded
        return true;
    });

    if (! swapped)
        return false;

    // A missing part gets an empty file, which also clears the name left from the previous jam.
    engine.store.setSource (0, hasA ? fileA : juce::File());
    engine.store.setSource (1, hasB ? fileB : juce::File());

    engine.store.setImportTruncated (truncated);
    return true;
}

bool JamPartFiles::writePartWav (const JamLooperModel& engine, const JamCommandHandover& commands, int part,
                                 const juce::File& file, bool rawTake)
{
    if (! JamLooperModel::isValidPart (part))
        return false;

    // A copy taken while no command can start a take or a dub (the only way
    // the audio thread writes a part) or a device start replace the buffers.
    juce::AudioBuffer<float> audio;

    const bool copied = commands.read ([&]
    {
        const auto& source = engine.store.part (part);

        if (engine.isBusyState() || engine.dubPending.load() || source.left == nullptr)
            return false;

        const int recorded = source.recordedLength.load();
        const int loop = source.loopLength.load();
        // A part without a recorded length falls back to its loop length. A raw take keeps what
        // was recorded beyond the loop: with 100000 recorded and a loop of 96000, it writes 100000
        // samples and a normal save 96000. With 90000 recorded, both write 90000.
        int length = recorded > 0 ? recorded : loop;

        if (! rawTake)
            length = juce::jmin (length, loop);

        length = juce::jmin (length, engine.capacity.load());

        if (length <= 0)
            return false;

        const int channels = engine.numChannels.load();
        audio.setSize (channels, length, false, false, true);
        audio.copyFrom (0, 0, source.left.get(), length);

        if (channels > 1)
            audio.copyFrom (1, 0, engine.partRight (part), length);

        return true;
    });

    if (! copied)
        return false;

    // The disk write works on the copy after the read has ended, so a slow disk holds up no
    // command.
    const auto error = TakeFile::writeWav (file, audio, engine.sampleRate.load());

    if (error.isNotEmpty())
    {
        Diagnostics::log ("Jam loop not saved: " + error);
        return false;
    }

    return true;
}

bool JamPartFiles::savePartWav (JamLooperModel& engine, const JamCommandHandover& commands, int part,
                                const juce::File& file, bool rawTake)
{
    // The extension is settled first, so the file written and the source remembered below are the
    // same path.
    const auto target = JamLoopFile::withWavExtension (file);

    if (! target.getParentDirectory().createDirectory() || ! writePartWav (engine, commands, part, target, rawTake))
        return false;

    // A raw take can be longer than the loop, so it does not become the part's source. The part
    // counts as saved either way, but only once the file is written.
    if (! rawTake)
        engine.store.setSource (part, target);

    engine.store.markSaved (part);
    return true;
}
