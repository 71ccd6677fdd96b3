#include "sources/JamLoopAssignment.h"

#include "sources/JamSaveTransaction.h"
#include "sources/RiffRecorder.h"

#include <memory>

namespace
{
    // A looper of its own at the playing one's format and the jam's tempo,
    // for decoding a file meant for a jam that is not playing.
    std::unique_ptr<RiffRecorder> makePrivateLooper (const RiffRecorder& playing, const RiffManager::Jam& jam)
    {
        auto looper = std::make_unique<RiffRecorder>();
        const double rate = playing.getSampleRate() > 0.0 ? playing.getSampleRate() : 48000.0;
        looper->prepare (rate, 512, juce::jmax (1, playing.getNumChannels()));

        if (jam.hasSetup)
            looper->loadJamAudio ({}, {}, false, false, jam.bpm, jam.numerator, jam.denominator);
        else
            looper->loadJamAudio ({}, {}, false, false, playing.getBpm(), 0, 4);

        return looper;
    }
}

JamLoopAssignment::Result JamLoopAssignment::assign (RiffManager& library, RiffRecorder& looper, int index, int part,
                                                     const juce::File& file, bool looperHoldsJam)
{
    const auto jam = library.getJam (index);

    if (! jam || (part != 0 && part != 1))
        return Result::importFailed;

    std::unique_ptr<RiffRecorder> privateLooper;

    if (! looperHoldsJam)
        privateLooper = makePrivateLooper (looper, *jam);

    auto& decoder = looperHoldsJam ? looper : *privateLooper;

    if (! decoder.loadPartFromFile (part, file, true))
        return Result::importFailed;

    const auto target = library.jamAudioFile (jam->name, part);
    const auto folder = target.getParentDirectory();

    if (target == juce::File() || ! folder.createDirectory())
        return Result::writeFailed;

    JamSaveTransaction transaction (folder, jam->audioGeneration);
    const auto staged = transaction.stageFile (target);

    if (staged == juce::File() || ! decoder.writePartWav (part, staged, false) || ! transaction.commit())
        return Result::writeFailed;

    auto updated = *jam;
    (part == 0 ? updated.hasA : updated.hasB) = true;
    (part == 0 ? updated.audioNameA : updated.audioNameB) = file.getFileNameWithoutExtension();
    (part == 0 ? updated.barsA : updated.barsB) = decoder.getPartBars (part);
    (part == 0 ? updated.styleA : updated.styleB) = decoder.getPartStyle (part);
    updated.audioGeneration = transaction.getGeneration();

    if (! library.updateJam (index, updated))
    {
        transaction.rollback();
        return Result::libraryFailed;
    }

    transaction.finish();

    if (looperHoldsJam)
        looper.setPartSourceName (part, target, false);

    return Result::done;
}

JamLoopAssignment::Result JamLoopAssignment::clear (RiffManager& library, RiffRecorder& looper, int index, int part,
                                                    bool looperHoldsJam)
{
    const auto jam = library.getJam (index);

    if (! jam || (part != 0 && part != 1))
        return Result::libraryFailed;

    auto updated = *jam;
    (part == 0 ? updated.hasA : updated.hasB) = false;
    (part == 0 ? updated.audioNameA : updated.audioNameB) = {};

    // The file goes in a transaction of its own, so that a crash never
    // leaves it beside a record that says the loop is empty (a load would
    // bring it back).
    const auto target = library.jamAudioFile (jam->name, part);
    std::unique_ptr<JamSaveTransaction> removal;

    if (target.existsAsFile())
    {
        removal = std::make_unique<JamSaveTransaction> (target.getParentDirectory(), jam->audioGeneration);

        if (! removal->stageRemoval (target) || ! removal->commit())
            return Result::writeFailed;

        updated.audioGeneration = removal->getGeneration();
    }

    if (! library.updateJam (index, updated))
        return Result::libraryFailed;   // the removal rolls back with the transaction

    if (removal != nullptr)
        removal->finish();

    // The looper's take would otherwise be saved later with a loop whose file is gone.
    if (looperHoldsJam && looper.partHasLoop (part) && ! looper.clearPart (part))
        looper.markLoopsUnsaved();

    return Result::done;
}
