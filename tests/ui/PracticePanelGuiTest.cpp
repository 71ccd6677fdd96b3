// The Practice view in the main view: created on the first entry to
// PRACTICE, laid out in its compact panel under the preset bar, hidden in
// the other modes and in the mini view, and its backing track stopped when
// PRACTICE ends.

#include "rig/Preset.h"
#include "support/TestSupport.h"
#include "practice/PracticeComponent.h"
#include "tools/SetlistManager.h"
#include "ui/MainViewHarness.h"

#include <gtest/gtest.h>

namespace
{
    juce::Rectangle<int> boundsIn (juce::Component& parent, juce::Component& c)
    {
        return parent.getLocalArea (&c, c.getLocalBounds());
    }
}

TEST (PracticePanelGui, ThePanelTakesItsPlaceUnderThePresetBarInPracticeOnly)
{
    UiSettings::setKeysRigEnabled (false);
    MainViewHarness f (false);
    auto& m = *f.component;
    ASSERT_EQ (m.getHeight(), 450);
    EXPECT_EQ (m.getPracticeHost().getPracticeComponent(), nullptr) << "created on the first entry to PRACTICE";

    // 6 + header 218 + 12 + preset bar 96 + 12 + practice 146 + 12 + chain 90 + 16.
    m.setMode (1);
    auto* practice = m.getPracticeHost().getPracticeComponent();
    ASSERT_NE (practice, nullptr);
    EXPECT_EQ (practice->getParentComponent(), &m);
    EXPECT_TRUE (practice->isVisible());
    EXPECT_TRUE (practice->isCompactMode());
    EXPECT_EQ (m.getHeight(), 608);
    EXPECT_EQ (boundsIn (m, *practice), juce::Rectangle<int> (32, 360, 516, 118));
    EXPECT_EQ (boundsIn (m, m.getChainPanel()), juce::Rectangle<int> (16, 502, 548, 90));

    // A song with a backing track shows its waveform: the panel grows to 254.
    PracticeSong song;
    song.title = "With a track";
    song.audio = "/nowhere/track.wav";
    practice->getLibrary().songs.insert (practice->getLibrary().songs.begin(), song);
    practice->selectSong (0);
    ASSERT_TRUE (practice->hasBackingTrack());
    practice->onLayoutChanged();
    EXPECT_EQ (m.getHeight(), 716);
    EXPECT_EQ (boundsIn (m, *practice), juce::Rectangle<int> (32, 360, 516, 226));

    // The mini view lays it out nowhere; the full view brings it back.
    m.setMiniMode (true);
    EXPECT_EQ (m.getHeight(), 278);
    EXPECT_FALSE (practice->isVisible());
    m.setMiniMode (false);
    EXPECT_EQ (m.getHeight(), 716);
    EXPECT_TRUE (practice->isVisible());

    // PLAY and JAM hide it (the same view is kept), PRACTICE shows it again.
    for (auto mode : { 0, 2 })
    {
        m.setMode (mode);
        SCOPED_TRACE (mode);
        EXPECT_EQ (m.getHeight(), 450);
        EXPECT_FALSE (practice->isVisible());
        EXPECT_TRUE (practice->getBounds().isEmpty());
    }

    m.setMode (1);
    EXPECT_EQ (m.getPracticeHost().getPracticeComponent(), practice);
    EXPECT_TRUE (practice->isVisible());
    EXPECT_EQ (m.getHeight(), 716);
}

TEST (PracticePanelGui, LeavingPracticeStopsTheBackingTrackAlsoFromThePracticeWindow)
{
    UiSettings::setKeysRigEnabled (false);
    MainViewHarness f (false);
    auto& m = *f.component;
    m.setMode (1);
    auto& player = f.engine.practicePlayer;

    player.setPlaying (true);
    m.setMode (0);
    EXPECT_FALSE (player.isPlaying());

    // The full window: the view moves there without stopping, and PLAY docks
    // it back hidden and stops it.
    m.setMode (1);
    auto* practice = m.getPracticeHost().getPracticeComponent();
    player.setPlaying (true);
    m.showPracticeWindow (false);
    auto* window = m.getDetachedWindows().getWindow (DetachedWindows::practice);
    ASSERT_NE (window, nullptr);
    EXPECT_TRUE (window->isVisible());
    EXPECT_EQ (window->getName(), "Practice");
    EXPECT_EQ (practice->getParentComponent(), window);
    EXPECT_FALSE (practice->isCompactMode());
    EXPECT_EQ (practice->getWidth(), 1040);
    EXPECT_TRUE (player.isPlaying());
    EXPECT_EQ (m.getHeight(), 450) << "no compact panel while the window shows";

    // The view's return button closes the window as its close button does;
    // the view is back in its panel, still playing.
    ASSERT_NE (practice->onReturnToCompact, nullptr);
    practice->onReturnToCompact();
    EXPECT_TRUE (testsupport::pumpUntil ([&] { return ! window->isVisible(); }, 5000));
    EXPECT_EQ (practice->getParentComponent(), &m);
    EXPECT_TRUE (practice->isCompactMode());
    EXPECT_TRUE (practice->isVisible());
    EXPECT_TRUE (player.isPlaying());
    EXPECT_EQ (m.getHeight(), 608);
    m.showPracticeWindow (true);
    EXPECT_TRUE (practice->isManagerVisible()) << "the Practice manager opens with the window";
    EXPECT_EQ (practice->getParentComponent(), window);

    m.setMode (0);
    EXPECT_FALSE (player.isPlaying());
    EXPECT_FALSE (window->isVisible());
    EXPECT_EQ (practice->getParentComponent(), &m);
    EXPECT_TRUE (practice->isCompactMode());
    EXPECT_FALSE (practice->isVisible());
    EXPECT_EQ (m.getHeight(), 450);
}

TEST (PracticePanelGui, PracticeBringsBackThePresetOfTheSongItWasLeftWith)
{
    MainViewHarness f (false);
    auto& m = *f.component;
    const juce::String linked ("Clean"), other ("Lead");
    for (auto& name : { linked, other })
    {
        Preset preset;
        preset.name = name;
        ASSERT_GE (m.getPresetLibrary().savePreset (preset), 0);
    }

    // PRACTICE is left with a song that links a preset.
    m.setMode (1);
    auto* practice = m.getPracticeHost().getPracticeComponent();
    PracticeSong song;
    song.title = "Linked";
    song.preset = linked;
    practice->getLibrary().songs.insert (practice->getLibrary().songs.begin(), song);
    practice->selectSong (0);
    ASSERT_TRUE (practice->currentSongHasPreset());
    ASSERT_TRUE (m.getPresets().loadPresetByName (other));
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return m.getPresets().getSelectedPresetName() == linked; }, 10000))
        << "the song's own link loads its preset";
    m.setMode (0);
    EXPECT_EQ (m.getPracticeHost().getRememberedPreset(), linked);

    // Another preset in PLAY; PRACTICE loads the song's again.
    ASSERT_TRUE (m.getPresets().loadPresetByName (other));
    m.setMode (1);
    EXPECT_TRUE (testsupport::pumpUntil ([&] { return m.getPresets().getSelectedPresetName() == linked; }, 10000))
        << m.getPresets().getSelectedPresetName();

    // Not over unsaved edits of the rig.
    m.setMode (0);
    ASSERT_TRUE (m.getPresets().loadPresetByName (other));
    ASSERT_TRUE (testsupport::pumpUntil ([&] { m.markRigModified(); return m.isRigModified(); }, 10000));
    m.setMode (1);
    testsupport::pump (300);
    EXPECT_EQ (m.getPresets().getSelectedPresetName(), other);
}

TEST (PracticePanelGui, ASetlistSongChosenInPracticeOpensAsItsPracticeSong)
{
    MainViewHarness f (false, []
    {
        SetlistManager store (SetlistManager::getFile());
        store.addSetlist ("Friday Gig");
        SetlistManager::Song song;
        song.name = "Blue Moon";
        song.band = "The Marcels";
        song.id = SetlistManager::createSongId();
        store.addSong (0, song);
    });
    auto& m = *f.component;

    // In PLAY the song only becomes current.
    m.getSetlists().loadSetlistSong (0, 0);
    EXPECT_EQ (m.getSetlists().getCurrentSong(), 0);
    EXPECT_EQ (m.getPracticeHost().getPracticeComponent(), nullptr);

    m.setMode (1);
    auto* practice = m.getPracticeHost().getPracticeComponent();
    ASSERT_NE (practice, nullptr);
    m.getSetlists().loadSetlistSong (0, 0);
    const auto index = practice->getSelectedSong();
    ASSERT_TRUE (juce::isPositiveAndBelow (index, (int) practice->getLibrary().songs.size()));
    const auto& song = practice->getLibrary().songs[(size_t) index];
    EXPECT_EQ (song.title, "Blue Moon");
    EXPECT_EQ (song.artist, "The Marcels");
    EXPECT_EQ (song.setlist, "Friday Gig");
}

TEST (PracticePanelGui, ALibraryReadAgainReplacesTheViewAndNothingStaleIsWritten)
{
    MainViewHarness f (false);
    auto& m = *f.component;
    m.setMode (1);
    juce::Component::SafePointer<PracticeComponent> before (m.getPracticeHost().getPracticeComponent());
    ASSERT_NE (before, nullptr);

    // An edit the view holds when the file is replaced under it (a restore).
    PracticeSong stale;
    stale.title = "Stale";
    before->getLibrary().songs.push_back (stale);
    before->getLibrary().markChanged();

    const auto file = PracticeLibrary::getActiveFile();
    {
        PracticeLibrary other (file);
        PracticeSong fresh;
        fresh.title = "Fresh";
        other.songs.push_back (fresh);
        ASSERT_TRUE (other.save());
    }
    const auto written = file.loadFileAsString();

    m.getPracticeLibrary().reload();

    // A new view, shown where the old one was, on the file's songs.
    EXPECT_EQ (before, nullptr);
    auto* after = m.getPracticeHost().getPracticeComponent();
    ASSERT_NE (after, nullptr);
    EXPECT_TRUE (after->isVisible());
    ASSERT_EQ (after->getLibrary().songs.size(), 1u);
    EXPECT_EQ (after->getLibrary().songs[0].title, "Fresh");

    // Quit: the stale song never reaches the file.
    f.component.reset();
    EXPECT_FALSE (file.loadFileAsString().contains ("Stale"));
    EXPECT_TRUE (file.loadFileAsString().contains ("Fresh"));
    file.deleteFile();
}
