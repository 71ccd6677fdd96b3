// The recorder panel over a real recorder driven block by block: its capture
// flow with the count-in click, the automatic take file, the TAKES list, and
// renaming, saving and moving takes to the trash with their dialogs.

#include "sources/Metronome.h"
#include "sources/RecorderDeck.h"
#include "support/BareDisplay.h"
#include "tools/RecorderTestSupport.h"
#include <gtest/gtest.h>

using namespace testsupport;
using namespace recorderpanel;
using P = RecorderComponentInspector;
using recordertest::constant;

namespace
{
    // Runs the recorder panel over a real recorder that gets its audio in blocks from the deck,
    // with no audio device, so time passes only as far as a test runs it. A test takes the same
    // path each time: record or load a take, wait for the dialog that follows, answer it, then
    // compare the recorder's state, the files on disk and what the panel shows. Dialogs need the
    // message loop, which waiting for an alert keeps going, and an open one has to be answered
    // before the next is looked for. Recordings and trash are folders of the test's own.
    struct Panel
    {
        explicit Panel (const juce::String& song = "Blue Moon")
        {
            prepareBareDisplay();
            // The song is captured by value, because the panel calls this long after the
            // constructor's argument is gone.
            panel.currentSongName = [song] { return song; };
            panel.setBounds (0, 0, 548, 210);
            panel.setExpanded (true);
        }

        // Records about a second after the count-in or the first loud sample, and stops.
        void recordTake()
        {
            // With no count-in set, this call leaves the recorder waiting for a signal. The 0.3
            // fed next is loud enough to start it, within at most 240000 samples.
            panel.record();
            // A failed assertion here leaves this helper but not the calling test, which goes on
            // with its own checks.
            ASSERT_TRUE (deck.runUntil ([&] { return deck.recorder.getState() == AudioRecorder::recording; }, 48000 * 5,
                                        constant (0.3f, 0.3f)));
            deck.run (48000, constant (0.3f, 0.3f));
            // The same call that started the take also stops it.
            panel.record();
            P::tick (panel);
        }

        // Order matters: the folders are there before the recorder and the panel, and the panel,
        // which works on the objects above it, is destroyed first.
        MediaAndTrash folders;
        recordertest::Deck deck;
        Metronome metronome;
        RecorderComponent panel { deck.recorder, deck.transport, metronome };
    };

    // A WAV file of a sine at the rate and length given.
    void writeWav (const juce::File& file, double sampleRate, double seconds, int channels = 1)
    {
        // An output stream opened on an existing file appends to it, so an older file has to go
        // first.
        file.deleteFile();
        juce::WavAudioFormat wav;
        // The writer owns the stream. It completes the header and closes the file when it is
        // destroyed at the end of this function, so the file can be read once the call returns.
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), sampleRate,
                                                                              (unsigned int) channels, 16, {}, 0));
        ASSERT_NE (writer, nullptr);
        juce::AudioBuffer<float> block (channels, 4096);
        const auto total = (juce::int64) (sampleRate * seconds);

        for (juce::int64 done = 0; done < total; done += block.getNumSamples())
        {
            // The last block is cut to what is left: 2 s at 48000 Hz are 96000 frames, 23 full
            // blocks and one of 1792.
            const auto n = (int) juce::jmin ((juce::int64) block.getNumSamples(), total - done);
            // The channels carry the same sine. Its phase comes from the position in the whole
            // file, so there is no jump where two blocks meet.
            for (int c = 0; c < channels; ++c)
                for (int i = 0; i < n; ++i)
                    block.setSample (c, i, 0.25f * std::sin ((float) (done + i) * 0.05f));
            ASSERT_TRUE (writer->writeFromAudioSampleBuffer (block, 0, n));
        }
    }

    // Searches depth first: a child is tested before its own children, and the first match wins.
    // Null means that nothing below the parent has the type.
    template <typename Type>
    Type* findChild (juce::Component& parent)
    {
        for (auto* child : parent.getChildren())
        {
            if (auto* found = dynamic_cast<Type*> (child))
                return found;
            if (auto* deeper = findChild<Type> (*child))
                return deeper;
        }
        return nullptr;
    }

    // The same walk for a text button whose caption is exactly the text given; the case counts.
    juce::TextButton* findButton (juce::Component& parent, const juce::String& text)
    {
        for (auto* child : parent.getChildren())
        {
            if (auto* b = dynamic_cast<juce::TextButton*> (child); b != nullptr && b->getButtonText() == text)
                return b;
            if (auto* deeper = findButton (*child, text))
                return deeper;
        }
        return nullptr;
    }
}

TEST (RecorderPanelGui, TheLoadChooserAndDropsLoadATakeAskBeforeReplacingItAndSayWhatWentWrong)
{
    // The automatic file cannot be written: the recorded take stays unsaved.
    Panel p ("Broken");
    auto& panel = p.panel;
    ASSERT_TRUE (p.folders.recordings().createDirectory());
    // A plain file now sits where the song's folder would have to be made.
    ASSERT_TRUE (p.folders.recordings ("Broken").replaceWithText ("in the way"));
    const auto riff = p.folders.temp / "Riff.wav";
    writeWav (riff, 48000.0, 2.0, 2);

    // A take with unsaved audio is replaced only when the player agrees.
    p.recordTake();
    auto* failed = waitForAlert ("Could not save take");
    ASSERT_NE (failed, nullptr);
    answer (*failed, "OK");
    ASSERT_TRUE (p.deck.recorder.hasUnsavedChanges());
    // Kept to show after Cancel that the take is still the recorded one and not the 2 s file.
    const auto recorded = p.deck.recorder.getTakeSeconds();
    panel.stop();

    // The load button's chooser starts in Recordings; the chosen file is offered as the take.
    P::click (P::loadButton (panel));
    juce::FileChooserDialogBox* box = nullptr;
    // The chooser opens through the message loop, so it is polled for. Index 0 is the topmost
    // modal component.
    ASSERT_TRUE (pumpUntil ([&] { return (box = dynamic_cast<juce::FileChooserDialogBox*> (
                                              juce::ModalComponentManager::getInstance()->getModalComponent (0))) != nullptr; }, 5000));
    EXPECT_EQ (box->getName(), "Load audio file");
    auto* browser = findChild<juce::FileBrowserComponent> (*box);
    ASSERT_NE (browser, nullptr);
    EXPECT_EQ (browser->getRoot(), p.folders.recordings());
    // The file lies outside Recordings, so the browser has to be moved to its folder first.
    browser->setRoot (riff.getParentDirectory());
    auto* list = browser->getDisplayComponent();
    ASSERT_NE (list, nullptr);
    // The browser reads the folder in the background, and a file can be selected only once it is
    // listed. The selection is therefore repeated until the browser reports it.
    ASSERT_TRUE (pumpUntil ([&] { list->setSelectedFile (riff);
                                  return browser->getNumSelectedFiles() == 1 && browser->getSelectedFile (0) == riff; }, 10000));
    auto* open = findButton (*box, "Open");
    ASSERT_NE (open, nullptr);
    // The click travels as a message and is handled while the next line waits for the alert.
    open->triggerClick();
    auto* ask = waitForAlert ("Replace Take");
    ASSERT_NE (ask, nullptr);
    EXPECT_TRUE (ask->getDescription().contains ("The current take isn't saved. Replace it with Riff.wav?")) << ask->getDescription();
    answer (*ask, "Cancel");
    EXPECT_TRUE (p.deck.recorder.hasUnsavedChanges());
    EXPECT_DOUBLE_EQ (p.deck.recorder.getTakeSeconds(), recorded);

    // Dropped, and replaced: the file becomes the take and plays.
    EXPECT_FALSE (panel.isInterestedInFileDrag ({ (p.folders.temp / "notes.txt").getFullPathName() }));
    // The text file comes first in the drop and is passed over for the audio file behind it.
    panel.filesDropped ({ (p.folders.temp / "notes.txt").getFullPathName(), riff.getFullPathName() }, 10, 10);
    ask = waitForAlert ("Replace Take");
    ASSERT_NE (ask, nullptr);
    answer (*ask, "Replace");
    // A loaded file counts as saved, so the next two drops replace it or try to without a
    // question.
    EXPECT_FALSE (p.deck.recorder.hasUnsavedChanges());
    EXPECT_NEAR (p.deck.recorder.getTakeSeconds(), 2.0, 0.01);
    EXPECT_EQ (p.deck.recorder.getState(), AudioRecorder::playing);
    EXPECT_EQ (panel.getCurrentTakeFile(), juce::File());   // outside Recordings
    panel.stop();

    // Seven minutes: the first five are loaded, and the panel says so.
    const auto long7 = p.folders.temp / "Long jam.wav";
    // The low rate and single channel keep the file small: 420 s at 8000 Hz are 3360000 frames, of
    // which 2400000 make up the five minutes.
    writeWav (long7, 8000.0, 7 * 60.0);
    panel.filesDropped ({ long7.getFullPathName() }, 10, 10);
    auto* shortened = waitForAlert ("Audio shortened");
    ASSERT_NE (shortened, nullptr);
    EXPECT_TRUE (shortened->getDescription().contains ("Only the first 5 minutes were loaded, the Recorder's limit.")) << shortened->getDescription();
    answer (*shortened, "OK");
    EXPECT_NEAR (p.deck.recorder.getTakeSeconds(), 300.0, 0.01);
    panel.stop();

    // An unreadable file keeps the take.
    const auto broken = p.folders.temp / "Broken.wav";
    // The name passes as audio but the content does not, so the failure comes from reading the
    // file. The 300 s take must survive it.
    ASSERT_TRUE (broken.replaceWithText ("RIFF but not a wave file"));
    panel.filesDropped ({ broken.getFullPathName() }, 10, 10);
    auto* unreadable = waitForAlert ("Could not open audio");
    ASSERT_NE (unreadable, nullptr);
    EXPECT_TRUE (unreadable->getDescription().contains ("That file could not be read. The current take was kept.")) << unreadable->getDescription();
    answer (*unreadable, "OK");
    EXPECT_NEAR (p.deck.recorder.getTakeSeconds(), 300.0, 0.01);
}

TEST (RecorderPanelGui, ATakeAfterACountInIsFiledListedPlayedRenamedAndTrashed)
{
    Panel p;
    auto& panel = p.panel;

    // One click on the button goes from no count-in to one bar.
    P::click (P::countInButton (panel));
    EXPECT_EQ (p.metronome.getCountInBars(), 1);
    EXPECT_EQ (P::countInButton (panel).getButtonText(), "1 BAR");

    // The count-in starts the click; the display counts the beats down.
    P::click (P::recButton (panel));
    // With a count-in the recorder counts at once instead of waiting for a signal.
    EXPECT_EQ (p.deck.recorder.getState(), AudioRecorder::countingIn);
    EXPECT_TRUE (p.metronome.isPlaying());
    EXPECT_EQ (P::recButton (panel).getButtonText(), "STOP");
    // No audio has run yet, so the four beats of the bar are still ahead.
    EXPECT_EQ (P::timeDisplay (panel).getText(), "COUNT IN  4");

    ASSERT_TRUE (p.deck.runUntil ([&] { return p.deck.recorder.getState() == AudioRecorder::recording; }, 48000 * 5,
                                  constant (0.3f, 0.3f)));
    p.deck.run (48000, constant (0.3f, 0.3f));
    // The time display is brought up to date by the timer callback, run here by hand.
    P::tick (panel);
    EXPECT_EQ (P::timeDisplay (panel).getText(), "00:01");

    // Stopping files the take in the song's folder, lists it and plays it from its start; the click goes off.
    P::click (P::recButton (panel));
    const auto file = p.folders.recordings ("Blue Moon/Blue Moon - Take 1.wav");
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_FALSE (p.metronome.isPlaying());
    EXPECT_EQ (panel.getCurrentTakeFile(), file);
    EXPECT_FALSE (p.deck.recorder.hasUnsavedChanges());
    EXPECT_EQ (p.deck.recorder.getState(), AudioRecorder::playing);
    EXPECT_TRUE (P::playButton (panel).getToggleState());
    // With a take loaded the REC button offers to dub over it.
    EXPECT_EQ (P::recButton (panel).getButtonText(), "DUB");
    ASSERT_EQ (panel.getTakeFiles().size(), 1);
    // The only take sits in row 1, not in row 0; the row clicks below use the same number.
    EXPECT_TRUE (P::takeList (panel).isRowSelected (1));
    EXPECT_EQ (P::takesCaption (panel).getText(), "TAKES  -  BLUE MOON");

    // A click on the current take's row pauses it; another plays it again.
    P::clickRow (panel, 1);
    EXPECT_EQ (p.deck.recorder.getState(), AudioRecorder::idle);
    P::clickRow (panel, 1);
    EXPECT_EQ (p.deck.recorder.getState(), AudioRecorder::playing);
    panel.stop();

    // A name that another take has is refused; a free one renames file and take.
    const auto other = p.folders.recordings ("Blue Moon/Chorus.wav");
    // Copied behind the panel's back, so the name must be found taken on disk, not just in the
    // list shown earlier.
    ASSERT_TRUE (file.copyFileTo (other));
    P::rename (panel, file);
    auto* dialog = waitForAlert ("Rename take");
    ASSERT_NE (dialog, nullptr);
    // The spaces are trimmed before the comparison; otherwise the name would pass as a free one.
    dialog->getTextEditor ("name")->setText ("  Chorus ");
    answer (*dialog, "Rename");
    auto* refused = waitForAlert ("Could not rename take");
    ASSERT_NE (refused, nullptr);
    EXPECT_TRUE (refused->getDescription().contains ("A take with that name already exists."));
    answer (*refused, "OK");
    EXPECT_TRUE (file.existsAsFile());

    P::rename (panel, file);
    dialog = waitForAlert ("Rename take");
    ASSERT_NE (dialog, nullptr);
    // The dot at the end is dropped, so the file becomes "Verse idea.wav" and not "Verse
    // idea..wav".
    dialog->getTextEditor ("name")->setText ("Verse idea.");
    answer (*dialog, "Rename");
    const auto renamed = p.folders.recordings ("Blue Moon/Verse idea.wav");
    EXPECT_TRUE (renamed.existsAsFile());
    EXPECT_FALSE (file.exists());
    EXPECT_EQ (panel.getCurrentTakeFile(), renamed);
    // The take in the recorder has to follow the rename, as the trash question below quotes its
    // name.
    EXPECT_EQ (p.deck.recorder.getTakeName(), "Verse idea");

    // The trash button asks, then moves the take's file to the trash and closes the take.
    EXPECT_EQ (P::trashButton (panel).getTooltip(), "Delete take (to the Trash)");
    P::click (P::trashButton (panel));
    auto* confirm = waitForAlert ("Delete Take");
    ASSERT_NE (confirm, nullptr);
    EXPECT_TRUE (confirm->getDescription().contains ("Move \"Verse idea\" to the Trash?"));
    answer (*confirm, "Delete");
    EXPECT_FALSE (renamed.exists());
    EXPECT_TRUE (p.folders.trashed ("Verse idea.wav").existsAsFile());
    EXPECT_FALSE (p.deck.recorder.hasTake());
    EXPECT_EQ (panel.getCurrentTakeFile(), juce::File());
    // The copy made on disk earlier is listed now, and the trashed take is gone.
    EXPECT_EQ (panel.getTakeFiles(), juce::Array<juce::File> { other });
}

TEST (RecorderPanelGui, WaitingForTheRigIsCancelledWithoutAFileAndTheDisplayCountsDown)
{
    Panel p;
    auto& panel = p.panel;

    panel.record();
    EXPECT_EQ (p.deck.recorder.getState(), AudioRecorder::waitingForSignal);
    EXPECT_EQ (P::timeDisplay (panel).getText(), "WAITING");
    EXPECT_FALSE (p.metronome.isPlaying());

    // A tenth of a second of silence must not start the take.
    p.deck.run (4800, constant (0.0f, 0.0f));
    panel.stop();
    P::tick (panel);
    EXPECT_EQ (p.deck.recorder.getState(), AudioRecorder::idle);
    EXPECT_FALSE (p.deck.recorder.hasTake());
    // The folder may exist or not, but nothing may be in it: a cancelled wait leaves no trace on
    // disk.
    EXPECT_FALSE (p.folders.recordings().exists() && p.folders.recordings().getNumberOfChildFiles (juce::File::findFilesAndDirectories) > 0);

    // Counting down without a take shows "-00:00".
    const auto now = juce::Time::getCurrentTime();
    // A left press on the time display, built by hand and passed straight to the panel. It
    // switches the display from time gone to time left.
    const juce::MouseEvent e (juce::Desktop::getInstance().getMainMouseSource(), {}, juce::ModifierKeys::leftButtonModifier,
                              0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &P::timeDisplay (panel), &P::timeDisplay (panel), now, {}, now, 1, false);
    panel.mouseDown (e);
    EXPECT_EQ (P::timeDisplay (panel).getText(), "-00:00");

    // Only audio files are taken from a drag.
    EXPECT_FALSE (panel.isInterestedInFileDrag ({ "/tmp/notes.txt" }));
    // One audio file among others is enough, and its ending may be in capitals.
    EXPECT_TRUE (panel.isInterestedInFileDrag ({ "/tmp/notes.txt", "/tmp/riff.MP3" }));
}

TEST (RecorderPanelGui, SavingUnderANewNameAsksBeforeTrashingTheEarlierFile)
{
    Panel p;
    auto& panel = p.panel;
    p.recordTake();
    const auto first = panel.getCurrentTakeFile();
    ASSERT_TRUE (first.existsAsFile());
    panel.stop();

    // Kept when the player says no.
    const auto keeper = p.folders.recordings ("Blue Moon/Keeper.wav");
    // The new file is written before the question comes up. The answer decides only about the
    // earlier file, so Cancel leaves both on disk and the take belongs to the new one.
    P::saveToFile (panel, keeper, AudioRecorder::takeWithLayer);
    auto* ask = waitForAlert ("Move Previous Take");
    ASSERT_NE (ask, nullptr);
    answer (*ask, "Cancel");
    EXPECT_TRUE (first.existsAsFile());
    EXPECT_TRUE (keeper.existsAsFile());
    EXPECT_EQ (panel.getCurrentTakeFile(), keeper);
    EXPECT_EQ (p.deck.recorder.getTakeName(), "Keeper");

    // Trashed when they agree.
    const auto final = p.folders.recordings ("Blue Moon/Final.wav");
    // The earlier file is now "Keeper.wav", the one the take belonged to last, so that one goes to
    // the trash and not the first take.
    P::saveToFile (panel, final, AudioRecorder::takeWithLayer);
    ask = waitForAlert ("Move Previous Take");
    ASSERT_NE (ask, nullptr);
    answer (*ask, "Move");
    EXPECT_FALSE (keeper.exists());
    EXPECT_TRUE (p.folders.trashed ("Keeper.wav").existsAsFile());
    EXPECT_EQ (panel.getCurrentTakeFile(), final);

    // Saved outside Recordings: a copy, nothing asked, the take's file stays.
    const auto outside = p.folders.temp / "copy.wav";
    P::saveToFile (panel, outside, AudioRecorder::takeWithLayer);
    // An alert arrives through the message loop, so it gets time to appear before its absence is
    // checked.
    pump (100);
    EXPECT_EQ (topAlert(), nullptr);
    EXPECT_TRUE (outside.existsAsFile());
    EXPECT_EQ (panel.getCurrentTakeFile(), final);
}

TEST (RecorderPanelGui, ANameWithoutTheWavEndingGetsItAndAFileItReachesIsAskedAbout)
{
    Panel p;
    p.recordTake();
    p.panel.stop();
    const auto size = [] (const juce::File& f) { return f.getSize(); };

    // "Solo 1.5" is saved as "Solo 1.5.wav", not as "Solo 1.wav".
    const auto dotted = p.folders.temp / "Solo 1.5";
    const auto cutAt = p.folders.temp / "Solo 1.wav";
    P::saveToFile (p.panel, dotted, AudioRecorder::takeWithLayer);
    pump (100);
    EXPECT_EQ (topAlert(), nullptr);
    EXPECT_TRUE ((p.folders.temp / "Solo 1.5.wav").existsAsFile());
    EXPECT_FALSE (cutAt.exists());

    // "Solo" reaches "Solo.wav", which exists: kept when the player says no, replaced when they agree.
    const auto existing = p.folders.temp / "Solo.wav";
    ASSERT_TRUE (existing.replaceWithText ("an earlier solo"));
    // The name given is free, but with the ending added it meets an existing file, so the panel
    // itself has to ask.
    P::saveToFile (p.panel, p.folders.temp / "Solo", AudioRecorder::takeWithLayer);
    auto* ask = waitForAlert ("Replace File");
    ASSERT_NE (ask, nullptr);
    EXPECT_TRUE (ask->getDescription().contains ("\"Solo.wav\" already exists. Replace it?")) << ask->getDescription();
    answer (*ask, "Cancel");
    // Cancel must come before any writing: the old text is still there, byte for byte.
    EXPECT_EQ (existing.loadFileAsString(), "an earlier solo");

    P::saveToFile (p.panel, p.folders.temp / "Solo", AudioRecorder::takeWithLayer);
    ask = waitForAlert ("Replace File");
    ASSERT_NE (ask, nullptr);
    answer (*ask, "Replace");
    // The text had 15 characters and a second of audio takes many thousand bytes, so the size
    // tells which of the two is there.
    EXPECT_GT (size (existing), 1000);
    EXPECT_FALSE ((p.folders.temp / "Solo").exists());

    // A name the chooser already asked about is written without a second question.
    P::saveToFile (p.panel, existing, AudioRecorder::takeWithLayer);
    pump (100);
    EXPECT_EQ (topAlert(), nullptr);
}

TEST (RecorderPanelGui, AWriteThatFailsIsShownAndTheTakeStaysUnsaved)
{
    // The song's folder cannot be made: a file has its name.
    Panel p ("Broken");
    ASSERT_TRUE (p.folders.recordings().createDirectory());
    ASSERT_TRUE (p.folders.recordings ("Broken").replaceWithText ("in the way"));

    // The automatic save fails as soon as the take stops. The take stays in the recorder with its
    // unsaved mark, which is what protects it from being replaced unasked.
    p.recordTake();
    auto* failed = waitForAlert ("Could not save take");
    ASSERT_NE (failed, nullptr);
    answer (*failed, "OK");
    EXPECT_TRUE (p.deck.recorder.hasTake());
    EXPECT_TRUE (p.deck.recorder.hasUnsavedChanges());
    EXPECT_EQ (p.panel.getCurrentTakeFile(), juce::File());

    // A chosen file that cannot be written says so too.
    P::saveToFile (p.panel, p.folders.recordings ("Broken/x.wav"), AudioRecorder::takeWithLayer);
    failed = waitForAlert ("Could not save take");
    ASSERT_NE (failed, nullptr);
    answer (*failed, "OK");
    EXPECT_TRUE (p.deck.recorder.hasUnsavedChanges());
}

TEST (RecorderPanelGui, TheListKeepsTheNewest200AndDeletingCountsWhatCouldNotMove)
{
    Panel p ("");
    const auto folder = p.folders.recordings();
    ASSERT_TRUE (folder.createDirectory());
    const auto now = juce::Time::getCurrentTime();

    for (int i = 0; i < 250; ++i)
    {
        const auto f = folder.getChildFile ("Take " + juce::String (i + 1) + ".wav");
        ASSERT_TRUE (f.replaceWithText ("x"));
        // Files written in one go could share a time, so each gets its own, a minute apart: "Take
        // 1.wav" is 250 minutes old and "Take 250.wav" one minute.
        f.setLastModificationTime (now - juce::RelativeTime::minutes (250 - i));
    }

    // The newest file of the folder, yet it must not take one of the 200 places.
    ASSERT_TRUE (folder.getChildFile ("notes.txt").replaceWithText ("not a take"));
    p.panel.refreshTakes();
    // The 50 oldest of the 250 drop out, so the list ends with "Take 51.wav".
    ASSERT_EQ (p.panel.getTakeFiles().size(), 200);
    EXPECT_EQ (p.panel.getTakeFiles().getFirst().getFileName(), "Take 250.wav");
    EXPECT_EQ (p.panel.getTakeFiles().getLast().getFileName(), "Take 51.wav");
    EXPECT_EQ (P::takesCaption (p.panel).getText(), "TAKES");

    // Of three takes, two went meanwhile: the plural title counts them.
    const juce::Array<juce::File> three { folder.getChildFile ("Take 250.wav"), folder.getChildFile ("Take 249.wav"),
                                          folder.getChildFile ("Take 248.wav") };
    // Deleted on disk without a refresh, so the panel meets files that are gone while it works
    // through the three.
    three[1].deleteFile();
    three[2].deleteFile();
    P::deleteTakes (p.panel, three);
    auto* confirm = waitForAlert ("Delete Takes");
    ASSERT_NE (confirm, nullptr);
    EXPECT_TRUE (confirm->getDescription().contains ("Move these 3 takes to the Trash?"));
    // A file that cannot be moved does not stop the others: "Take 250.wav" reaches the trash and
    // the two missing ones are reported together.
    answer (*confirm, "Delete");
    auto* failed = waitForAlert ("Could not delete 2 takes");
    ASSERT_NE (failed, nullptr);
    EXPECT_TRUE (failed->getDescription().contains ("The file is in use or read-only."));
    answer (*failed, "OK");
    EXPECT_TRUE (p.folders.trashed ("Take 250.wav").existsAsFile());
    // The list is read again afterwards. Takes 250, 249 and 248 are gone, so 247 leads.
    EXPECT_EQ (p.panel.getTakeFiles().getFirst().getFileName(), "Take 247.wav");
}

TEST (RecorderPanelGui, ARecThatCannotStartSaysWhyWhereTheTimeShows)
{
    prepareBareDisplay();
    // No audio device has prepared this recorder.
    AudioRecorder recorder;
    Transport transport;
    Metronome metronome;
    RecorderComponent panel (recorder, transport, metronome);
    panel.setBounds (0, 0, 548, 84);

    // Without a count-in REC would wait for a signal and with one bar it would count. Both ways
    // have to be refused before the click starts.
    for (const int bars : { 0, 1 })
    {
        SCOPED_TRACE (bars);
        metronome.setCountInBars (bars);
        panel.record();
        EXPECT_EQ (recorder.getState(), AudioRecorder::idle);
        EXPECT_EQ (P::timeDisplay (panel).getText(), "NO AUDIO");
        EXPECT_EQ (P::timeDisplay (panel).getTooltip(),
                   "Recording needs a running audio device: choose one in Audio Settings, then press REC.");
        EXPECT_FALSE (metronome.isPlaying()) << "no count-in to click for";
    }

    // A few seconds later the time shows again.
    testsupport::pumpUntil ([&] { P::tick (panel); return P::timeDisplay (panel).getText() == "00:00"; }, 6000);
    EXPECT_EQ (P::timeDisplay (panel).getText(), "00:00");
}

TEST (RecorderPanelGui, HostileSongAndTakeNamesStayInTheRecordingsFolder)
{
    // A home and a working folder of this test's: "~" and relative paths
    // would land there.
    TempFolder scratch;
    const auto home = scratch / "home", work = scratch / "work";
    ASSERT_TRUE (home.createDirectory().wasOk() && work.createDirectory().wasOk());
    // Set before the panel is built, so that a "~" resolved from here on leads into the scratch
    // folder.
    const ScopedEnv homeVariable ("HOME", home.getFullPathName());
    // The working folder belongs to the whole process, so it is remembered here and set back at
    // the end for the tests that follow.
    const auto previousWork = juce::File::getCurrentWorkingDirectory();
    ASSERT_TRUE (work.setAsCurrentWorkingDirectory());

    Panel p ("~/Blue Moon");
    auto& panel = p.panel;
    p.recordTake();

    // The "~/" of the song's name is dropped and the rest used as a plain folder name, so the take
    // lands in Recordings and not in the home folder.
    auto file = p.folders.recordings ("Blue Moon/Blue Moon - Take 1.wav");
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_EQ (panel.getCurrentTakeFile(), file);

    // Each typed name renames the take inside its folder, or is refused with
    // a reason, or (cleaned to nothing) does nothing.
    const juce::String typed[] = { "~mix", "~/x", "~root/x", "../x", "a/b", "a\\b", ".", "..", "new\nline",
                                   juce::String::repeatedString ("x", 300), "blue moon", "BLUE MOON" };

    for (const auto& name : typed)
    {
        P::rename (panel, file);
        auto* dialog = waitForAlert ("Rename take");
        ASSERT_NE (dialog, nullptr) << name;
        dialog->getTextEditor ("name")->setText (name);
        answer (*dialog, "Rename");

        // A name may be accepted, refused or ignored, so no particular alert can be waited for.
        // Messages run for a while, then whatever is on top decides.
        pump (200);
        if (auto* refused = topAlert(); refused != nullptr && refused->getName() == "Could not rename take")
        {
            EXPECT_TRUE (refused->getDescription().contains ("name")) << refused->getDescription();
            answer (*refused, "OK");
        }

        // Read back from the panel, since the file has a new name after a rename and the old one
        // otherwise.
        file = panel.getCurrentTakeFile();
        EXPECT_TRUE (file.existsAsFile()) << name;
        // Checked after each name, so a take that moved out of the song's folder is reported with
        // the name that did it.
        EXPECT_EQ (file.getParentDirectory(), p.folders.recordings ("Blue Moon")) << name;
    }

    juce::StringArray left;
    for (const auto& f : p.folders.recordings ("Blue Moon").findChildFiles (juce::File::findFilesAndDirectories, false))
        left.add (f.getFileName());
    // One file is left after all the renames, so none of them copied the take or left an earlier
    // name behind.
    EXPECT_EQ (left, juce::StringArray ({ "BLUE MOON.wav" }));
    EXPECT_EQ (file.getFileName(), "BLUE MOON.wav");
    // Only the program's own Backups folder (Documents follows HOME) is there.
    const auto backups = home.getChildFile ("Documents/Tonmarr/Backups");
    // The walk goes through the whole home folder. The Backups folder and the folders leading to
    // it are let through; anything else is reported with its path.
    for (const auto& entry : juce::RangedDirectoryIterator (home, true, "*", juce::File::findFilesAndDirectories))
        if (! backups.isAChildOf (entry.getFile()) && entry.getFile() != backups)
            ADD_FAILURE() << entry.getFile().getFullPathName();
    EXPECT_EQ (work.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
    // A path that begins with "~" and a user's name leads to that user's home, which neither of
    // the two scratch folders would show.
    EXPECT_FALSE (juce::File ("~root/x").exists());
    previousWork.setAsCurrentWorkingDirectory();
}
