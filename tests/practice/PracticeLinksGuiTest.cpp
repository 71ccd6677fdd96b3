// The song's links as the player opens them: lesson and tab cards and link
// buttons through the real launcher (a stub opener on PATH records what it is
// handed), the local PDF's checks, the progress stars, and the linked preset
// that loads with the song.

#include "PracticeRig.h"
#include "support/BareDisplay.h"
#include "support/StubOpeners.h"

using namespace practicetest;
using testsupport::pump;
using testsupport::pumpUntil;

namespace
{
    class PracticeLinksGui : public testing::Test
    {
    protected:
        void SetUp() override   { prepareBareDisplay(); }
    };
}

//==============================================================================
TEST_F (PracticeLinksGui, CardsAndLinkButtonsHandCheckedLinksToTheLauncher)
{
    testsupport::StubOpeners stubs;
    PracticeRig rig;
    auto& view = rig.make();
    auto& in = rig.in();
    const auto index = rig.addSong ("Black Dog");
    view.getLibrary().songs[(size_t) index].artist = "Led Zeppelin";
    view.restoreSavedState();
    juce::StringArray newWindow;
    view.openUrlInNewWindow.replace ([&newWindow] (const juce::URL& url) { newWindow.add (url.toString (true)); return true; });

    // Without links: the lesson card searches the video site, and the web looper opens beside it.
    in.lessonCard().triggerClick();
    const auto search = stubs.openedLink();
    EXPECT_TRUE (search.startsWith ("https://www.youtube.com/results?search_query=")) << search;
    EXPECT_TRUE (search.contains ("Black")) << search;
    ASSERT_EQ (newWindow.size(), 1);
    EXPECT_TRUE (newWindow[0].contains ("/practice#")) << newWindow[0];
    EXPECT_FALSE (newWindow[0].contains ("?")) << newWindow[0];

    // The tab card searches for tabs only.
    in.tabCard().triggerClick();
    EXPECT_TRUE (stubs.openedLink().startsWith ("https://www.google.com/search?q="));
    EXPECT_EQ (newWindow.size(), 1);

    // A saved link in capitals opens as it is; one without a scheme is refused.
    auto& song = view.getLibrary().songs[(size_t) index];
    song.youtubeUrl = "HTTPS://www.youtube.com/watch?v=abc";
    view.selectSong (index);
    in.lessonCard().triggerClick();
    EXPECT_EQ (stubs.openedLink(), "HTTPS://www.youtube.com/watch?v=abc");

    song.tabUrl = "tabs.example.org/black-dog";
    in.tabCard().triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return in.statusLabel().getText().isNotEmpty(); }, 2000));
    EXPECT_EQ (in.statusLabel().getText(), "Tab / Sheet URL must start with http:// or https://");

    // A saved link a shell would run never reaches the opener.
    song.tabUrl = "https://tabs.example.org/\"; touch /tmp/x; \"";
    in.tabCard().triggerClick();
    pump (300);
    EXPECT_EQ (in.statusLabel().getText(), "Tab / Sheet URL could not be opened.");
    EXPECT_TRUE (stubs.recorded().isEmpty());
}

TEST_F (PracticeLinksGui, TheLocalPdfOpensOnlyWhenItIsARealLocalPdf)
{
    testsupport::StubOpeners stubs;
    PracticeRig rig;
    auto& view = rig.make();
    auto& in = rig.in();
    const auto index = rig.addSong ("Song");
    view.restoreSavedState();

    const auto real = rig.folder / "tab.pdf";
    real.replaceWithText ("%PDF-1.7\n...");
    const auto renamed = rig.folder / "notes.pdf";
    renamed.replaceWithText ("just some notes");
    const auto tiny = rig.folder / "tiny.pdf";
    tiny.replaceWithText ("%PDF");
    const auto linked = rig.folder / "linked.pdf";
    ASSERT_TRUE (real.createSymbolicLink (linked, true));
    const auto folderLink = rig.folder / "shortcut";
    ASSERT_TRUE (rig.folder.get().createSymbolicLink (folderLink, true));

    auto& song = view.getLibrary().songs[(size_t) index];

    for (const auto& refused : { renamed, tiny, linked, folderLink.getChildFile ("tab.pdf"), rig.folder / "missing.pdf",
                                 juce::File ("//server/share/tab.pdf") })
    {
        song.pdf = refused.getFullPathName();
        EXPECT_FALSE (in.links().openLocalPdf()) << song.pdf;
        EXPECT_EQ (in.statusLabel().getText(), PracticeViewInspector::Links::pdfFailedText);
    }

    EXPECT_TRUE (stubs.recorded().isEmpty());

    // The tab's right-click menu offers to forget the file outside the editor only.
    const auto enabled = [] (const juce::PopupMenu& menu, int id)
    {
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (it.getItem().itemID == id)
                return it.getItem().isEnabled ? 1 : 0;
        return -1;
    };
    view.selectSong (index);
    EXPECT_EQ (enabled (in.links().buildLinkMenu (1), 2), 0);
    EXPECT_EQ (enabled (in.links().buildLinkMenu (1), 3), 1);
    view.setManagerVisible (true);
    EXPECT_EQ (enabled (in.links().buildLinkMenu (1), 3), -1);
    EXPECT_EQ (enabled (in.links().buildLinkMenu (2), 3), 1);
    view.setManagerVisible (false);

    song.pdf = real.getFullPathName();
    view.selectSong (index);
    in.tabCard().triggerClick();   // no tab link: the PDF opens
    EXPECT_EQ (stubs.openedLink(), real.getFullPathName());
}

TEST_F (PracticeLinksGui, StarsFollowClicksAndKeys)
{
    PracticeRig rig;
    auto& view = rig.make();
    auto& in = rig.in();
    rig.addSong ("One");
    rig.addSong ("Two");
    view.restoreSavedState();
    view.selectSong (0);

    auto& stars = in.ratingStars();
    stars.setBounds (0, 0, 100, 20);
    auto& song = view.getLibrary().songs[0];
    const auto click = [&stars] (float x)
    {
        const juce::MouseEvent e (juce::Desktop::getInstance().getMainMouseSource(), { x, 10.0f }, {}, 1.0f, 0.0f, 0.0f,
                                  0.0f, 0.0f, &stars, &stars, juce::Time::getCurrentTime(), { x, 10.0f },
                                  juce::Time::getCurrentTime(), 1, false);
        stars.mouseUp (e);
    };

    song.rating = 2;
    stars.setRating (2, false);
    click (50.0f);
    EXPECT_EQ (song.rating, 3);
    click (50.0f);
    EXPECT_EQ (song.rating, 0);
    EXPECT_EQ (stars.getDescription(), "0 out of 5 stars");

    EXPECT_TRUE (stars.keyPressed (juce::KeyPress ('4', {}, '4')));
    EXPECT_EQ (song.rating, 4);
    EXPECT_FALSE (stars.keyPressed (juce::KeyPress ('7', {}, '7')));
    EXPECT_EQ (song.rating, 4);
    for (int i = 0; i < 3; ++i)
        stars.keyPressed (juce::KeyPress (juce::KeyPress::rightKey));
    EXPECT_EQ (song.rating, 5);
    stars.keyPressed (juce::KeyPress ('0', {}, '0'));
    EXPECT_EQ (song.rating, 0);

    // The list rows' stars: only the selected row's song takes a click.
    using Row = PracticeViewInspector::SongRow;
    EXPECT_EQ (Row::starAt (400 - 104, 30, 400), 1);
    EXPECT_EQ (Row::starAt (400 - 104 + 30, 30, 400), 3);
    EXPECT_EQ (Row::starAt (400 - 41, 30, 400), 5);
    EXPECT_EQ (Row::starAt (400 - 40, 30, 400), 0);
    EXPECT_EQ (Row::starAt (400 - 80, 10, 400), 0);
}

TEST_F (PracticeLinksGui, TheLinkedPresetLoadsWithTheSong)
{
    PracticeRig rig;
    auto& view = rig.make();
    auto& in = rig.in();
    juce::StringArray loaded;
    view.getPresetNames = [] { return juce::StringArray { "Clean", "Crunch" }; };
    view.loadPreset = [&loaded] (const juce::String& name) { loaded.add (name); return name != "Gone"; };

    for (auto* preset : { "Clean", "Crunch", "Gone" })
        view.getLibrary().songs[(size_t) rig.addSong (preset)].preset = preset;
    rig.addSong ("No preset");
    view.restoreSavedState();

    // The first song's preset loads with it, 60 ms after the selection.
    ASSERT_TRUE (pumpUntil ([&] { return loaded.size() == 1; }, 5000));
    EXPECT_EQ (loaded[0], "Clean");

    // Two selections within 60 ms: only the second song's preset loads.
    view.selectSong (0);
    view.selectSong (1);
    ASSERT_TRUE (pumpUntil ([&] { return loaded.size() == 2; }, 5000));
    pump (200);
    EXPECT_EQ (loaded.joinIntoString (","), "Clean,Crunch");

    // A preset the library no longer has: said so, section scenes off, still shown selected.
    view.selectSong (2);
    ASSERT_TRUE (pumpUntil ([&] { return in.presetMissing(); }, 5000));
    EXPECT_EQ (in.statusLabel().getText(), "Linked preset is missing. Choose another preset.");
    EXPECT_EQ (in.linkedPresetBox().getText(), "Gone");
    EXPECT_EQ (in.linkedPresetBox().getNumItems(), 4);

    // Choosing a preset in the editor for the loaded song loads it and keeps setlists in step.
    SetlistManager setlists (rig.folder / "setlists.xml");
    ASSERT_EQ (setlists.addSetlist ("Gig"), 0);
    view.setSetlistManager (&setlists);
    auto& song = view.getLibrary().songs[2];
    setlists.addSong (0, PracticeViewInspector::SongMenus::toSetlistSong (song));
    in.linkedPresetBox().setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (song.preset, "Crunch");
    EXPECT_EQ (loaded[loaded.size() - 1], "Crunch");
    EXPECT_FALSE (in.presetMissing());
    EXPECT_EQ (setlists.getSetlist (0)->songs[0].preset, "Crunch");

    // With the editor open, a preset chosen for a song that is not loaded does not load.
    view.setManagerVisible (true);
    view.selectSong (3);
    const auto before = loaded.size();
    in.linkedPresetBox().setSelectedId (2, juce::sendNotificationSync);
    pump (200);
    EXPECT_EQ (view.getLibrary().songs[3].preset, "Clean");
    EXPECT_EQ (loaded.size(), before);
    view.setSetlistManager (nullptr);
}
