/*
 * Keeps the recorder's take in step with audio files on disk: it writes the take automatically or
 * through a chooser, loads, renames and trashes files, and lists a song's folder newest first. The
 * audio itself stays in the AudioRecorder; the state held here is which file stands for the take,
 * what undoing the latest dub has to restore, and a cache of file lengths. Saving, loading and
 * deleting pass through asynchronous dialogs, so the later steps test the recorder again instead
 * of relying on what was true when the question was asked. File changes confirmed by the user end
 * by calling changed, an automatic save calls listChanged, and undoDubFile calls neither.
 */
#include "tools/RecorderTakeFiles.h"
#include "app/ProfileStore.h"
#include "audio/ExtraAudioFormats.h"
#include "platform/ChildPath.h"
#include "platform/Trash.h"
#include "sources/AudioRecorder.h"
#include "tools/RecorderTakeNames.h"
#include "ui/DialogHelpers.h"
#include "ui/DialogHost.h"

namespace
{
    // Filters both the folder listing and the load chooser; the chooser adds *.m4a, so such a file
    // can be loaded but does not appear in the list.
    const juce::String listPatterns ("*.wav;*.aif;*.aiff;*.flac;*.ogg;*.mp3");
    // Applied after sorting, so it is the oldest files that drop out of the list; they stay on
    // disk.
    constexpr int maxListedTakes = 200;

    const juce::String inUseMessage ("The file is in use or read-only.");
}

RecorderTakeFiles::RecorderTakeFiles (AudioRecorder& r, DialogHost& d)
    : recorder (r), dialogs (d)
{
    // The hold calls mediaWritesResumed on its listeners, so the destructor has to unregister or
    // it would be left with a dangling pointer.
    MediaWriteHold::addListener (this);
}

RecorderTakeFiles::~RecorderTakeFiles()
{
    MediaWriteHold::removeListener (this);
}

//==============================================================================
void RecorderTakeFiles::readList (const juce::String& song)
{
    const auto folder = AudioRecorder::songRecordingsFolder (song);

    // Re-reading the list can also change which file the take belongs to, as the result replaces
    // currentTakeFile. A take with no file skips the check.
    if (currentTakeFile != juce::File())
        currentTakeFile = AudioRecorder::stillCurrentTakeFile (currentTakeFile);

    takeFiles.clear();

    if (folder.isDirectory())
    {
        auto found = folder.findChildFiles (juce::File::findFiles, false, listPatterns);
        std::vector<std::pair<juce::Time, juce::File>> dated;

        // Each modification time is read once and kept beside its file, so the sort compares fixed
        // values even if a file is written to meanwhile.
        for (auto& f : found)
            dated.emplace_back (f.getLastModificationTime(), f);

        // Newest first; files with equal times keep the order in which the folder search returned
        // them.
        std::stable_sort (dated.begin(), dated.end(), [] (auto& a, auto& b) { return a.first > b.first; });

        for (size_t i = 0; i < dated.size() && i < (size_t) maxListedTakes; ++i)
            takeFiles.add (dated[i].second);
    }
}

// Returns the length in seconds, for example 480000 samples at 48000 Hz give 10.0. The cache is
// keyed by path and an entry counts only while the modification time matches, so an overwritten
// file is measured again. A file that can't be read is cached as 0.0 too, and is not reopened
// until its time changes.
double RecorderTakeFiles::takeLength (const juce::File& file)
{
    const auto modified = file.getLastModificationTime();
    const auto key = file.getFullPathName();

    if (auto it = takeLengthCache.find (key); it != takeLengthCache.end() && it->second.first == modified)
        return it->second.second;

    double seconds = 0.0;

    if (std::unique_ptr<juce::AudioFormatReader> reader (formats().createReaderFor (file)); reader != nullptr
        && reader->sampleRate > 0.0)
        seconds = (double) reader->lengthInSamples / reader->sampleRate;

    takeLengthCache[key] = { modified, seconds };
    return seconds;
}

// The three are cleared together: a dub record that outlived its take would let undoDubFile bring
// back a file and a name for audio that is gone.
void RecorderTakeFiles::forgetTake()
{
    recorder.discardTake();
    currentTakeFile = juce::File();
    dub = {};
}

// Does the file side of undoing a dub: the take gets back the file and name it had before the
// layer. The mix is trashed only while it is still the take's file, so a mix since saved under
// another name stays on disk. If trashing fails the undo still goes through and the mix remains.
// Returns false when no dub was written automatically since the record was last cleared.
bool RecorderTakeFiles::undoDubFile()
{
    if (! dub.set)
        return false;

    if (dub.mixFile != juce::File() && dub.mixFile == currentTakeFile
        && Trash::moveItem (dub.mixFile).isEmpty())
        takeLengthCache.erase (dub.mixFile.getFullPathName());

    currentTakeFile = dub.preDubFile;
    recorder.setTakeName (dub.takeName);
    dub = {};
    return true;
}

//==============================================================================
juce::AudioFormatManager& RecorderTakeFiles::formats()
{
    // Created on first use, then shared by the length lookup and by loading.
    if (formatManager == nullptr)
    {
        formatManager = std::make_unique<juce::AudioFormatManager>();
        registerAudioFormats (*formatManager);
    }

    return *formatManager;
}

void RecorderTakeFiles::showWriteFailure (const juce::Result& result)
{
    dialogs.warn ("Could not save take",
                  "The take is still unsaved and kept here; save it with the save button.\n\n" + result.getErrorMessage());
}

void RecorderTakeFiles::autoSaveTake()
{
    // However many saves are asked for during a hold, one flag remembers them, and the single save
    // made afterwards writes the take as it is then.
    if (MediaWriteHold::isHeld())
    {
        autoSaveHeld = true;
        return;
    }

    if (! recorder.hasTake() || ! recorder.hasUnsavedChanges() || isMediaFolderMissing())
        return;

    // A mix goes beside the file it was dubbed over, which may be another song's folder; without
    // such a file it goes to the folder of the recorder's song.
    const auto layered = recorder.hasDubLayer();
    const auto folder = layered && currentTakeFile.existsAsFile() ? currentTakeFile.getParentDirectory()
                                                                  : AudioRecorder::songRecordingsFolder (recorder.getSongName());
    juce::String error;
    auto target = ChildPath::make (folder, RecorderTakeNames::offeredFileName (recorder.getTakeName(), AudioRecorder::takeWithLayer,
                                                                               layered, recorder.getDubCount()), &error);

    if (target == juce::File())
    {
        showWriteFailure (juce::Result::fail (error));
        return;
    }

    // An automatic save never replaces an existing file; it takes a free name with a number in
    // brackets.
    if (target.exists())
        target = target.getNonexistentSibling (true);

    // Both are read before the write and before currentTakeFile moves on, because the dub record
    // needs the file and name from before the layer.
    const auto previous = currentTakeFile;
    const auto takeName = recorder.getTakeName();
    const auto result = recorder.writeTakeWav (target, AudioRecorder::takeWithLayer);

    if (result.failed())
    {
        showWriteFailure (result);
        return;
    }

    currentTakeFile = target;

    // Dubbing over A.wav and writing B.wav records A.wav as the file to return to and B.wav as the
    // mix to trash. A further dub replaces the record with B.wav and its own mix, so one step can
    // be undone. A save without a layer leaves nothing to undo.
    if (layered)
        dub = { true, previous, target, takeName };
    else
        dub = {};

    if (listChanged) listChanged();
}

void RecorderTakeFiles::mediaWritesResumed()
{
    // The flag is cleared before saving, so if a hold is in force again autoSaveTake can set it
    // anew.
    if (std::exchange (autoSaveHeld, false))
        autoSaveTake();
}

// Result 1 is the first button and 2 the second; Cancel or any other result runs neither. The box
// is shown directly and not through dialogs, so the weak reference is what keeps a late answer
// from reaching a destroyed object.
void RecorderTakeFiles::askChoice (const juce::String& title, const juce::String& message, const juce::String& first,
                                   const juce::String& second, std::function<void()> onFirst, std::function<void()> onSecond)
{
    auto options = juce::MessageBoxOptions().withIconType (juce::MessageBoxIconType::InfoIcon)
                       .withTitle (title).withMessage (message)
                       .withButton (first).withButton (second).withButton ("Cancel")
                       .withAssociatedComponent (&dialogs.getOwner());
    juce::AlertWindow::showAsync (options, [safe = juce::WeakReference<RecorderTakeFiles> (this),
                                            onFirst = std::move (onFirst), onSecond = std::move (onSecond)] (int result)
    {
        if (safe == nullptr)
            return;

        if (result == 1)
            onFirst();
        else if (result == 2)
            onSecond();
    });
}

// Asks at most two questions: mix or dub only when there is a layer, then whether to include the
// backing track when there is a practice mix. Choosing the dub alone skips the second question.
void RecorderTakeFiles::startSaveFlow()
{
    auto afterLayerChoice = [this]
    {
        if (recorder.hasPracticeMix())
            askChoice ("Save practice take", "Include the Practice backing track in the saved take?", "With Backing Track",
                       "Take Only", [this] { chooseSaveFile (AudioRecorder::takeWithBackingTrack); },
                       [this] { chooseSaveFile (AudioRecorder::takeWithLayer); });
        else
            chooseSaveFile (AudioRecorder::takeWithLayer);
    };

    if (recorder.hasDubLayer())
        askChoice ("Save dubbed take", "Save only the new dub layer, or the mix of the original audio plus the dub?",
                   "Save Mix", "Save Dub Only", afterLayerChoice, [this] { chooseSaveFile (AudioRecorder::dubLayerOnly); });
    else
        afterLayerChoice();
}

void RecorderTakeFiles::chooseSaveFile (int kind)
{
    // Reached from a dialog's answer as well as directly, so the take may be gone or a capture
    // running by now.
    if (! recorder.hasTake() || recorder.isCapturing())
        return;

    const auto name = RecorderTakeNames::offeredFileName (recorder.getTakeName(), kind, recorder.hasDubLayer(), recorder.getDubCount());
    const auto folder = currentTakeFile.existsAsFile() ? currentTakeFile.getParentDirectory()
                                                       : AudioRecorder::songRecordingsFolder (recorder.getSongName());
    // A plain take and a mix share the kind takeWithLayer, so the offered file name tells them
    // apart.
    const auto chooserTitle = kind == AudioRecorder::dubLayerOnly ? "Save dub layer"
                            : kind == AudioRecorder::takeWithBackingTrack ? "Save practice mix"
                            : name.contains (" - Mix") ? "Save mix" : "Save take";

    const auto proposal = ChildPath::make (folder, name);
    // The chooser is a member because it must outlive this call while its dialog is open. If no
    // valid path can be made from the name, it opens on the folder alone.
    chooser = std::make_unique<juce::FileChooser> (chooserTitle, proposal != juce::File() ? proposal : folder, "*.wav");
    chooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                              | juce::FileBrowserComponent::warnAboutOverwriting,
                          [safe = juce::WeakReference<RecorderTakeFiles> (this), kind] (const juce::FileChooser& fc)
                          {
                              if (safe != nullptr && fc.getResult() != juce::File())
                                  safe->saveToFile (fc.getResult(), kind);
                          });
}

void RecorderTakeFiles::saveToFile (const juce::File& chosen, int kind)
{
    if (! recorder.hasTake() || recorder.isCapturing())
        return;

    // The chooser asked about the name as typed; a file the added ".wav"
    // reaches is asked about here.
    const auto file = chosen.hasFileExtension ("wav") ? chosen : chosen.getSiblingFile (chosen.getFileName() + ".wav");

    // Typing "Solo" gives Solo.wav, which the chooser never asked about, so an existing one needs
    // a question here. Typing "Solo.wav" leaves the name unchanged and goes straight to the write.
    if (file == chosen || ! file.exists())
    {
        writeChosenFile (file, kind);
        return;
    }

    dialogs.confirm (juce::MessageBoxIconType::WarningIcon, "Replace File",
                     "\"" + file.getFileName() + "\" already exists. Replace it?",
                     [this, file, kind] (int result)
                     {
                         if (result == 1)
                             writeChosenFile (file, kind);
                     });
}

void RecorderTakeFiles::writeChosenFile (const juce::File& file, int kind)
{
    if (! recorder.hasTake() || recorder.isCapturing())
        return;

    const auto result = recorder.writeTakeWav (file, kind);

    if (result.failed())
    {
        showWriteFailure (result);
        return;
    }

    // A save under a new name in Recordings renames the take; its earlier
    // file goes to the trash only when the player agrees.
    if (kind == AudioRecorder::takeWithLayer && RecorderTakeNames::isInRecordings (file))
    {
        // Taken before the assignment, since it is the file offered for the trash. Dub-only saves,
        // practice mixes and files outside Recordings are copies and leave currentTakeFile alone.
        const auto previous = currentTakeFile;
        currentTakeFile = file;

        if (previous.existsAsFile() && previous != file)
            trashReplacedFile (previous);
    }

    if (changed) changed();
}

void RecorderTakeFiles::trashReplacedFile (const juce::File& previous)
{
    dialogs.confirm (juce::MessageBoxIconType::QuestionIcon, "Move Previous Take",
                     "The take is saved as \"" + currentTakeFile.getFileNameWithoutExtension()
                         + "\". Move its earlier file \"" + previous.getFileNameWithoutExtension() + "\" to the Trash?",
                     [this, previous] (int result)
                     {
                         // The earlier file may have been moved or deleted while the question was
                         // open.
                         if (result != 1 || ! previous.existsAsFile())
                             return;

                         if (Trash::moveItem (previous).isNotEmpty())
                         {
                             dialogs.warn ("Could not delete take", inUseMessage);
                             return;
                         }

                         takeLengthCache.erase (previous.getFullPathName());

                         // With the mix already trashed, undoing the dub only has to restore the
                         // earlier file and name.
                         if (dub.mixFile == previous)
                             dub.mixFile = juce::File();

                         if (changed) changed();
                     });
}

// Updates every reference to a renamed file. The current take also changes its name in the
// recorder, and a file awaiting undo is followed to its new path. A renamed mix is dropped from
// the dub record instead, so undoing the dub leaves it on disk.
void RecorderTakeFiles::fileMoved (const juce::File& from, const juce::File& to)
{
    takeLengthCache.erase (from.getFullPathName());

    if (from == currentTakeFile)
    {
        currentTakeFile = to;
        recorder.setTakeName (to.getFileNameWithoutExtension());
    }

    if (dub.set && dub.preDubFile == from)
        dub.preDubFile = to;

    if (dub.set && dub.mixFile == from)
        dub.mixFile = juce::File();
}

void RecorderTakeFiles::deleteTakes (const juce::Array<juce::File>& files)
{
    if (recorder.isCapturing() || files.isEmpty())
        return;

    const auto n = files.size();
    const auto title = n == 1 ? juce::String ("Delete Take") : juce::String ("Delete Takes");
    const auto message = n == 1 ? "Move \"" + files[0].getFileNameWithoutExtension() + "\" to the Trash?"
                                : "Move these " + juce::String (n) + " takes to the Trash?";

    // The array is captured by copy, so the files trashed are the ones asked about even if the
    // list is read again meanwhile.
    dialogs.confirm (juce::MessageBoxIconType::QuestionIcon, title, message, [this, files] (int result)
    {
        if (result != 1 || recorder.isCapturing())
            return;

        int failures = 0;

        for (auto& f : files)
        {
            // An empty string from moveItem means success. A failure is counted and the rest still
            // go ahead, with one warning for all of them at the end.
            if (Trash::moveItem (f).isNotEmpty())
            {
                ++failures;
                continue;
            }

            takeLengthCache.erase (f.getFullPathName());

            // Trashing the current take's file also discards its audio from the recorder.
            if (f == currentTakeFile)
                forgetTake();
        }

        if (changed) changed();

        if (failures > 0)
            dialogs.warn (failures == 1 ? juce::String ("Could not delete take")
                                        : "Could not delete " + juce::String (failures) + " takes",
                          inUseMessage);
    });
}

void RecorderTakeFiles::showRenameDialog (const juce::File& file)
{
    auto* alert = new juce::AlertWindow ("Rename take", {}, juce::MessageBoxIconType::NoIcon, &dialogs.getOwner());
    alert->addTextEditor ("name", file.getFileNameWithoutExtension(), "Name");
    alert->addButton ("Rename", 1, juce::KeyPress (juce::KeyPress::returnKey));
    alert->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    layoutDialogFields (*alert, 320);

    dialogs.runModal (alert, [this, file] (int result, juce::AlertWindow* dialog)
    {
        if (result == 1 && dialog != nullptr)
            renameTake (file, dialog->getTextEditorContents ("name"));
    });

    // Done after runModal because a component can take the keyboard focus only once it is showing.
    // With the text selected, typing replaces the old name.
    if (auto* editor = alert->getTextEditor ("name"))
    {
        editor->grabKeyboardFocus();
        editor->selectAll();
    }
}

void RecorderTakeFiles::renameTake (const juce::File& file, const juce::String& typed)
{
    // " Solo/2. " becomes "Solo2": the outer spaces go, then characters not allowed in file names,
    // then trailing dots, spaces and tabs. The extension is kept apart and added back below.
    const auto name = juce::File::createLegalFileName (typed.trim()).trimCharactersAtEnd (". \t");

    if (name.isEmpty() || name == file.getFileNameWithoutExtension())
        return;

    juce::String why;
    const auto target = ChildPath::make (file.getParentDirectory(), name + file.getFileExtension(), &why);

    if (target == juce::File())
    {
        dialogs.warn ("Could not rename take", why);
        return;
    }

    // moveFileTo replaces an existing target, so without this test a rename could destroy another
    // take.
    if (target.exists())
    {
        dialogs.warn ("Could not rename take", "A take with that name already exists.");
        return;
    }

    if (! file.moveFileTo (target))
    {
        dialogs.warn ("Could not rename take", inUseMessage);
        return;
    }

    // References are updated first, so whoever handles changed already sees the new path.
    fileMoved (file, target);
    if (changed) changed();
}

void RecorderTakeFiles::showLoadChooser()
{
    chooser = std::make_unique<juce::FileChooser> ("Load audio file", AudioRecorder::recordingsFolder(),
                                                   listPatterns + ";*.m4a");
    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles
                              | juce::FileBrowserComponent::canSelectMultipleItems,
                          [safe = juce::WeakReference<RecorderTakeFiles> (this)] (const juce::FileChooser& fc)
                          {
                              if (safe == nullptr)
                                  return;

                              // Runs on a cancelled chooser too. Of several chosen files only the
                              // first is loaded.
                              if (safe->changed) safe->changed();
                              const auto chosen = fc.getResults();

                              if (! chosen.isEmpty() && chosen.getFirst().existsAsFile())
                                  safe->loadWithPrompt (chosen.getFirst());
                          });
}

void RecorderTakeFiles::loadWithPrompt (const juce::File& file)
{
    if (recorder.isCapturing())
        return;

    // With nothing unsaved to lose, the file loads without a question.
    if (! recorder.hasUnsavedChanges())
    {
        loadAudioFile (file);
        return;
    }

    dialogs.confirm (juce::MessageBoxIconType::WarningIcon, "Replace Take",
                     "The current take isn't saved. Replace it with " + file.getFileName() + "?",
                     [this, file] (int result) { if (result == 1) loadAudioFile (file); });
}

void RecorderTakeFiles::loadAudioFile (const juce::File& file)
{
    if (recorder.isCapturing())
        return;

    // The load comes before any state changes, so after a failure currentTakeFile and the dub
    // record still describe the take that was kept.
    if (! recorder.loadTake (file, &formats()))
    {
        dialogs.showOk (juce::MessageBoxIconType::WarningIcon, "Could not open audio",
                        "That file could not be read. The current take was kept.");
        return;
    }

    // A file from outside Recordings does not become the take's own file, so a later save goes to
    // the song's folder and does not offer to trash the source.
    currentTakeFile = RecorderTakeNames::isInRecordings (file) ? file : juce::File();
    dub = {};
    recorder.play();
    if (changed) changed();

    // Shown after playback has started and changed has run, so the notice holds up neither.
    if (recorder.wasLoadTruncated())
        dialogs.showOk (juce::MessageBoxIconType::InfoIcon, "Audio shortened",
                        "Only the first " + juce::String ((int) (AudioRecorder::maxTakeSeconds / 60.0))
                            + " minutes were loaded, the Recorder's limit.");
}
