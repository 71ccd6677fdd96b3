// Drops on the Practice view: files, links and web-loop files sent by a real
// XDND drag source on the test display, and the rules of what each drop does
// to the songs (new songs, backing tracks, PDFs, lesson and tab links, caps).

#include "PracticeRig.h"
#include "support/BareDisplay.h"
#include "support/WebLoopSamples.h"
#include "support/XdndSource.h"

using namespace practicetest;
using testsupport::pump;
using testsupport::pumpUntil;

namespace
{
    class PracticeDropsGui : public testing::Test
    {
    protected:
        void SetUp() override   { prepareBareDisplay(); }
    };

    struct OnScreen : juce::Component
    {
        explicit OnScreen (juce::Component& view)
        {
            setBounds (100, 100, 1040, 580);
            addAndMakeVisible (view);
            view.setBounds (getLocalBounds());
            addToDesktop (0);
            setVisible (true);
        }

        ~OnScreen() override   { removeAllChildren(); }

        unsigned long window() const   { return (unsigned long) (juce::pointer_sized_uint) getPeer()->getNativeHandle(); }
    };

    juce::File emptyFile (const juce::File& file)
    {
        file.replaceWithText ("x");
        return file;
    }
}

//==============================================================================
TEST_F (PracticeDropsGui, AWavAPdfALinkAndAPracticeFileDraggedFromTheDesktopReachTheView)
{
    PracticeRig rig;
    auto& view = rig.make();
    view.restoreSavedState();
    OnScreen screen (view);
    ASSERT_TRUE (pumpUntil ([&] { return screen.isShowing() && screen.getPeer() != nullptr; }, 5000));
    pump (200);

    const auto centre = view.getScreenBounds().getCentre();
    testsupport::XdndSource source;
    auto& songs = view.getLibrary().songs;

    // A WAV file with no song selected becomes a song with that backing track.
    const auto track = writeTrack (rig.folder / "Riff Practice.wav", 1.0);
    auto outcome = source.drop (screen.window(), centre.x, centre.y, "text/uri-list",
                                testsupport::XdndSource::uriList ({ track.getFullPathName() }));
    EXPECT_TRUE (outcome.accepted);
    EXPECT_TRUE (outcome.finished);
    ASSERT_EQ (songs.size(), 1u);
    EXPECT_EQ (songs[0].title, "Riff Practice");
    EXPECT_EQ (songs[0].audio, track.getFullPathName());
    EXPECT_EQ (view.getSelectedSong(), 0);
    EXPECT_FALSE (rig.in().dragHover());

    // A PDF becomes the selected song's local tab.
    const auto pdf = rig.folder / "Tab Sheet.pdf";
    pdf.replaceWithText ("%PDF-1.4\n%\n");
    outcome = source.drop (screen.window(), centre.x, centre.y, "text/uri-list",
                           testsupport::XdndSource::uriList ({ pdf.getFullPathName() }));
    EXPECT_TRUE (outcome.finished);
    EXPECT_EQ (songs[0].pdf, pdf.getFullPathName());

    // A browser's link arrives as a URI entry: a video link is the lesson link.
    outcome = source.drop (screen.window(), centre.x, centre.y, "text/uri-list",
                           "https://www.youtube.com/watch?v=dQw4w9WgXcQ\r\n");
    EXPECT_TRUE (outcome.finished);
    EXPECT_EQ (songs[0].youtubeUrl, "https://www.youtube.com/watch?v=dQw4w9WgXcQ");

    // Text with a link among other lines gives a tab link, escaped again.
    outcome = source.drop (screen.window(), centre.x, centre.y, "text/plain;charset=utf-8",
                           "Tab for the riff\nhttps://tabs.example.org/riff practice\n");
    EXPECT_TRUE (outcome.finished);
    EXPECT_EQ (songs[0].tabUrl, "https://tabs.example.org/riff%20practice");
    EXPECT_EQ (songs.size(), 1u);

    // A web-loop file opens the import dialog, which files the loop under the song it matches.
    songs[0].title = "Black Dog";
    songs[0].artist = "Led Zeppelin";
    const auto practiceFile = rig.folder / "loop.tonmarr-practice";
    practiceFile.replaceWithText (webLoopToJsonText (testsupport::sampleLoop(), true));
    outcome = source.drop (screen.window(), centre.x, centre.y, "text/uri-list",
                           testsupport::XdndSource::uriList ({ practiceFile.getFullPathName() }));
    EXPECT_TRUE (outcome.finished);
    ASSERT_TRUE (pumpUntil ([] { return modalAlert() != nullptr; }, 5000));
    auto* dialog = modalAlert();
    EXPECT_EQ (dialog->getName(), "Import YouTube Loop");
    EXPECT_EQ (dialog->getComboBoxComponent ("destination")->getSelectedItemIndex(), 1);
    dialog->exitModalState (1);
    ASSERT_TRUE (pumpUntil ([&] { return songs[0].webLoops.size() == 1; }, 5000));
    EXPECT_EQ (songs[0].webLoops[0].loopName, "Main riff");
    EXPECT_EQ (songs[0].webLoops[0].entryId, songs[0].id);
    EXPECT_EQ (rig.in().statusLabel().getText(), "YouTube loop saved. Choose Open in Web Looper to return to it.");
    EXPECT_TRUE (view.isManagerVisible());

    // Something the view does not take is refused at the status.
    const auto notes = emptyFile (rig.folder / "notes.txt");
    outcome = source.drop (screen.window(), centre.x, centre.y, "text/uri-list",
                           testsupport::XdndSource::uriList ({ notes.getFullPathName() }));
    EXPECT_EQ (songs.size(), 1u);
}

TEST_F (PracticeDropsGui, FileDropsMakeSongsReplaceTracksAndStayWithinTheirCaps)
{
    PracticeRig rig;
    auto& view = rig.make();
    view.restoreSavedState();
    auto& songs = view.getLibrary().songs;
    auto& drops = rig.in().drops();

    // Three WAV files make three songs and select the first.
    const auto a = writeTrack (rig.folder / "a.wav", 0.5);
    const auto b = writeTrack (rig.folder / "b.wav", 0.5);
    const auto c = writeTrack (rig.folder / "c.wav", 0.5);
    drops.filesDropped ({ a.getFullPathName(), b.getFullPathName(), c.getFullPathName() });
    ASSERT_EQ (songs.size(), 3u);
    EXPECT_EQ (songs[1].title, "b");
    EXPECT_EQ (view.getSelectedSong(), 0);

    // One WAV replaces the selected song's track and, being another file, clears its loop and zoom.
    songs[0].loopA = 1.0;
    songs[0].loopB = 2.0;
    songs[0].looping = true;
    songs[0].viewZoom = 4.0;
    drops.filesDropped ({ b.getFullPathName() });
    EXPECT_EQ (songs[0].audio, b.getFullPathName());
    EXPECT_FALSE (songs[0].looping);
    EXPECT_EQ (songs[0].loopB, 0.0);
    EXPECT_EQ (songs[0].viewZoom, 1.0);

    // A PDF and an MP3 together: the PDF is attached, then the track set.
    const auto pdf = rig.folder / "tab.pdf";
    pdf.replaceWithText ("%PDF-1.4");
    const auto mp3 = emptyFile (rig.folder / "take.mp3");
    drops.filesDropped ({ mp3.getFullPathName(), pdf.getFullPathName() });
    EXPECT_EQ (songs[0].pdf, pdf.getFullPathName());
    EXPECT_EQ (songs[0].audio, mp3.getFullPathName());

    // Two identical links in one drop are applied once; with no song selected the
    // first link makes "New song" with the editor open, and the next link goes to it.
    view.selectSong (-1);
    const juce::String video ("https://youtu.be/abc");
    drops.filesDropped ({ video, video });
    ASSERT_EQ (songs.size(), 4u);
    EXPECT_EQ (songs[3].title, "New song");
    EXPECT_EQ (songs[3].youtubeUrl, video);
    EXPECT_TRUE (view.isManagerVisible());
    drops.textDropped ("tabs.example.org/black-dog");
    EXPECT_EQ (songs[3].tabUrl, "https://tabs.example.org/black-dog");
    EXPECT_EQ (songs.size(), 4u);

    // Text over 64 KiB is ignored, however it starts.
    drops.textDropped ("https://tabs.example.org/x" + juce::String::repeatedString ("y", 70000));
    EXPECT_EQ (songs[3].tabUrl, "https://tabs.example.org/black-dog");
    EXPECT_FALSE (drops.isInterestedInText (juce::String::repeatedString ("https://a.org ", 6000)));

    // A drop of more audio files than a drop may add adds the first ones and says so.
    view.setManagerVisible (false);
    juce::StringArray many;
    for (int i = 0; i < PracticeViewInspector::Drops::maxNewSongs + 20; ++i)
        many.add (emptyFile (rig.folder / ("many" + juce::String (i) + ".wav")).getFullPathName());
    drops.filesDropped (many);
    EXPECT_EQ (songs.size(), 4u + (size_t) PracticeViewInspector::Drops::maxNewSongs);
    EXPECT_TRUE (rig.in().statusLabel().getText().startsWith ("Added the first 500 audio files"));

    // Never past the library's limit: the next start would refuse the file.
    while ((int) songs.size() < PracticeLibrary::maxSongs)
        songs.emplace_back();
    view.selectSong (-1);
    drops.filesDropped ({ a.getFullPathName(), b.getFullPathName() });
    drops.filesDropped ({ a.getFullPathName() });
    drops.applyDroppedLink ("https://tabs.example.org/more");
    EXPECT_EQ ((int) songs.size(), PracticeLibrary::maxSongs);
    EXPECT_TRUE (rig.in().statusLabel().getText().startsWith ("The practice library is full"));
}

TEST_F (PracticeDropsGui, InterestFollowsWhatTheDropCarries)
{
    PracticeRig rig;
    auto& view = rig.make();
    view.restoreSavedState();

    EXPECT_TRUE (view.isInterestedInFileDrag ({ "/tmp/x.FLAC" }));
    EXPECT_TRUE (view.isInterestedInFileDrag ({ "/tmp/readme.txt", "HTTP://example.org" }));
    EXPECT_TRUE (view.isInterestedInFileDrag ({ "/tmp/a.tonmarr-practice" }));
    EXPECT_FALSE (view.isInterestedInFileDrag ({ "/tmp/readme.txt", "relative.wav" }));
    EXPECT_TRUE (view.isInterestedInTextDrag ("tonmarr://practice/save?data=x"));
    EXPECT_TRUE (view.isInterestedInTextDrag ("example.org/tab"));
    EXPECT_FALSE (view.isInterestedInTextDrag ("see example"));

    view.fileDragEnter ({ "/tmp/x.wav" }, 10, 10);
    EXPECT_TRUE (rig.in().dragHover());
    view.fileDragExit ({ "/tmp/x.wav" });
    EXPECT_FALSE (rig.in().dragHover());

    // A broken web-loop link shows the decoder's message and adds nothing.
    view.textDropped ("tonmarr://practice/save?data=!!", 0, 0);
    ASSERT_TRUE (pumpUntil ([] { return modalAlert() != nullptr; }, 5000));
    EXPECT_EQ (modalAlert()->getName(), "Web loop import");
    modalAlert()->exitModalState (0);
    pump (50);
    EXPECT_TRUE (view.getLibrary().songs.empty());
}
