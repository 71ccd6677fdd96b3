// The preset header and the signal-chain header of a real main component:
// what the name button, its subtitle and the SETLIST toggle say in preset and
// setlist mode, the song buttons and the expanded song list, the GUITAR and
// KEYS tabs, and the path dots that switch the engine's guitar and keys paths.

#include "ui/SceneHarness.h"
#include "app/UiSettings.h"
#include "support/SetlistSongs.h"

using namespace scenetest;

// Gives the tests the header, chain panel and setlist members of a main component, and two ways to
// change its state. The state comes from two places: getSetlists() holds the mode and the current
// indices, setlistManager the songs themselves. A test either sets the indices directly through
// show(), which refreshes the header and selects no preset, or clicks the real buttons, which run
// the whole path including the song's preset.
class HeaderRefreshInspector
{
public:
    static juce::TextButton& nameButton (MainComponent& m)     { return m.presetBar.presetNameButton; }
    static juce::TextButton& setlistToggle (MainComponent& m)  { return m.presetBar.setlistToggle; }
    static juce::TextButton& presetToggle (MainComponent& m)   { return m.presetBar.presetToggle; }
    static juce::TextButton& previousSong (MainComponent& m)   { return m.presetBar.previousSongButton; }
    static juce::TextButton& nextSong (MainComponent& m)       { return m.presetBar.nextSongButton; }
    static juce::TextButton& expand (MainComponent& m)         { return m.presetBar.setlistExpandButton; }
    static juce::TextButton& save (MainComponent& m)           { return m.presetBar.savePresetButton; }
    static juce::TextButton& revert (MainComponent& m)         { return m.presetBar.revertPresetButton; }
    static juce::TextButton& playButton (MainComponent& m)     { return m.header.playButton; }
    // For this and the next two, index 0 is the guitar side and any other index the keys side, the
    // same numbering as shownChain.
    static juce::TextButton& tab (MainComponent& m, int i)     { return i == 0 ? m.chainPanel.guitarTabButton : m.chainPanel.keysTabButton; }
    static juce::TextButton& dot (MainComponent& m, int i)     { return i == 0 ? m.chainPanel.guitarPathDot : m.chainPanel.keysPathDot; }
    static juce::Viewport& chainViewport (MainComponent& m, int i) { return i == 0 ? m.chainPanel.guitarChainViewport : m.chainPanel.keysChainViewport; }
    static juce::ListBox& songList (MainComponent& m)          { return m.presetBar.setlistSongList; }
    static SetlistManager& setlists (MainComponent& m)         { return m.setlistManager; }
    static int shownChain (MainComponent& m)                   { return m.chainPanel.shownChain; }
    static int currentSong (MainComponent& m)                  { return m.getSetlists().currentSong; }

    // As the settings do when the keys rig is switched on or off.
    static void enableKeysRig (MainComponent& m, bool enabled)
    {
        // The setting is written first because applyKeysRigEnabled() is handed no value. The
        // header update and the layout follow, so tabs, dots and viewports match the new state.
        UiSettings::setKeysRigEnabled (enabled);
        m.applyKeysRigEnabled();
        m.updateSignalChainHeader();
        m.resized();
    }

    // The header as it is after the mode and the current song changed.
    static void show (MainComponent& m, bool setlistMode, int setlist, int song)
    {
        // The indices are stored unchecked, so a test can pass -1 for none or 7 for a song past
        // the end. The selected preset stays as it was, which is how a song can be shown with a
        // preset other than its own.
        m.getSetlists().setlistMode = setlistMode;
        m.getSetlists().currentSetlist = setlist;
        m.getSetlists().currentSong = song;
        m.updatePresetHeader();
    }
};

namespace
{
class HeaderRefreshGui : public Gui {};

using H = HeaderRefreshInspector;
using Song = SetlistManager::Song;

// Takes the band first, whereas makeSong takes the name first, so the two are swapped on the way
// through.
Song song (const char* band, const char* name, const char* preset, const char* id)
{
    return testsupport::makeSong (name, band, preset, id);
}

// A property that was never set reads as an empty string here and as false in flag(), so a check
// for either also passes when the property is missing.
juce::String property (juce::Component& c, const char* name)   { return c.getProperties()[name].toString(); }
bool flag (juce::Component& c, const char* name)               { return (bool) c.getProperties()[name]; }

// A click arrives as a posted message.
void click (juce::Button& b)
{
    b.triggerClick();
    // Enough for the handler itself. Results that arrive later need pumpUntil at the call site.
    pump (30);
}

// The setlist rig without a keys instrument.
struct HeaderRig : SetlistRig
{
    // An empty brace list is accepted too and gives a rig without songs.
    explicit HeaderRig (std::initializer_list<Song> songs) : SetlistRig (songs, false) {}

    void select (const juce::String& name)
    {
        auto& library = component->getPresetLibrary();
        // Index -1 clears the selection, which is how the cases with preset "" come about.
        component->getPresets().selectPreset (name.isEmpty() ? -1 : library.indexOfPreset (name));
    }
};
}

TEST_F (HeaderRefreshGui, NameSubtitleAndSetlistLabelFollowTheModeTheSongAndThePreset)
{
    // Each song covers one fallback: the first has everything, the second no preset, the third no
    // name, so its band is the title, and the fourth neither name nor band. The spaces in " Lead "
    // must not stop it matching the preset "Lead".
    HeaderRig rig { song ("Band", "Intro", "Clean", "s1"), song ("", "Quiet", "", "s2"),
                    song ("Solo Band", "", "Lead", "s3"), song ("", "", " Lead ", "s4") };
    auto& m = *rig;
    // A middle dot with two spaces on each side. It is given as UTF-8 explicitly because
    // juce::String takes a plain char pointer as ASCII.
    const auto dot = juce::String (juce::CharPointer_UTF8 ("  \xc2\xb7  "));

    struct Case
    {
        bool setlistMode;
        int setlist, song;
        const char* preset;   // the selected library preset, "" for none
        juce::String header, subtitle, detail;
        bool warn;
    };

    // The warning needs a selected preset that differs from the song's link. Song 0 links "Clean",
    // so selecting "Lead" gives "Intro*" and the warning. Song 1 links nothing: "Clean" selected
    // warns, no selection does not. In preset mode the setlist and song indices are ignored.
    const Case cases[] = {
        { false, 0, 0, "Clean", "Clean", "", "", false },
        { false, 0, 0, "", "No Preset", "", "", false },
        { true, -1, -1, "Clean", "No Song", "", "No Setlist", false },
        { true, 0, 7, "Clean", "No Song", "", "Gig", false },
        { true, 0, 0, "Clean", "Intro", "Band" + dot + "Preset: Clean", "Gig", false },
        { true, 0, 0, "Lead", "Intro*", "Band" + dot + "Preset: Lead - not linked to this song", "Gig", true },
        { true, 0, 1, "", "Quiet", "No preset linked", "Gig", false },
        { true, 0, 1, "Clean", "Quiet*", "Preset: Clean - not linked to this song", "Gig", true },
        { true, 0, 2, "Lead", "Solo Band", "Preset: Lead", "Gig", false },
        { true, 0, 3, "Lead", "Untitled", "Preset: Lead", "Gig", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.header + " / " + c.subtitle);
        // The preset is selected before show(), because the header text compares the song's link
        // with the selection at the moment of the refresh.
        rig.select (c.preset);
        H::show (m, c.setlistMode, c.setlist, c.song);
        auto& name = H::nameButton (m);
        EXPECT_EQ (name.getButtonText(), c.header);
        EXPECT_EQ (property (name, "subtitle"), c.subtitle);
        EXPECT_EQ (flag (name, "subtitleWarn"), c.warn);
        EXPECT_EQ (property (name, "accentSuffix"), "");
        EXPECT_EQ (property (H::setlistToggle (m), "detail"), c.detail);
        EXPECT_EQ (H::setlistToggle (m).getButtonText(), "SETLIST");
        // The title names the setlist only when there is one. Without it the title stays plain,
        // though the detail says "No Setlist".
        EXPECT_EQ (H::setlistToggle (m).getTitle(), c.setlist == 0 && c.setlistMode ? "SETLIST: Gig" : "SETLIST");

        // Another preset than the song's glows and can be reverted to the song's.
        EXPECT_EQ (flag (H::save (m), "glow"), c.warn);
        EXPECT_EQ (flag (H::revert (m), "glow"), c.warn);
        // Reverting depends only on a preset being selected, in either mode.
        EXPECT_EQ (H::revert (m).isEnabled(), juce::String (c.preset).isNotEmpty());
        EXPECT_EQ (H::revert (m).getTooltip(), c.warn ? "Revert to this song's saved preset"
                                                      : "Revert changes since this preset was loaded");
        // Whatever follows " (" in the tooltip is cut off before comparing; a tooltip without it
        // is compared whole. Setlist mode is decided first, so its wording holds even with no
        // preset selected.
        EXPECT_EQ (H::save (m).getTooltip().upToFirstOccurrenceOf (" (", false, false),
                   c.setlistMode ? "Save preset for this song"
                                 : juce::String (c.preset).isEmpty() ? "Save as new preset" : "Save to current preset");
    }

    // Repeated refreshes never add a second asterisk.
    rig.select ("Lead");
    H::show (m, true, 0, 0);
    // show() has refreshed once already, so this is a second pass over unchanged state.
    m.updatePresetHeader();
    EXPECT_EQ (H::nameButton (m).getButtonText(), "Intro*");
}

TEST_F (HeaderRefreshGui, SongButtonsShowInSetlistModeStepAndExpandTheSongList)
{
    HeaderRig rig { song ("Band", "Intro", "Clean", "s1"), song ("Band", "Solo", "Lead", "s2") };
    auto& m = *rig;

    // Preset mode: no song buttons.
    for (auto* b : { &H::previousSong (m), &H::nextSong (m), &H::expand (m) })
        EXPECT_FALSE (b->isVisible());

    // A setlist is chosen but no song, so the first step forward lands on song 0.
    H::show (m, false, 0, -1);
    click (H::setlistToggle (m));
    ASSERT_TRUE (pumpUntil ([&] { return H::previousSong (m).isVisible(); }, 5000));

    for (auto* b : { &H::previousSong (m), &H::nextSong (m), &H::expand (m) })
    {
        EXPECT_TRUE (b->isVisible());
        EXPECT_TRUE (b->isEnabled());
        EXPECT_FALSE (b->getBounds().isEmpty());
        // The bounds are relative to the button's parent, so they are converted to the main
        // component's coordinates before the containment check.
        EXPECT_TRUE (m.getLocalBounds().contains (m.getLocalArea (b, b->getLocalBounds())));
    }
    EXPECT_TRUE (H::previousSong (m).getTooltip().startsWith ("Previous song"));
    EXPECT_TRUE (H::nextSong (m).getTooltip().startsWith ("Next song"));
    EXPECT_FALSE (H::nameButton (m).getBounds().intersects (H::nextSong (m).getBounds()));

    // The buttons step through the songs, wrapping round.
    click (H::nextSong (m));
    EXPECT_EQ (H::currentSong (m), 0);
    EXPECT_EQ (m.getPresets().getSelectedPresetName(), "Clean");
    // From song 0 a step back wraps to the last of the two, index 1. Unlike show(), stepping also
    // selects the song's linked preset.
    click (H::previousSong (m));
    EXPECT_EQ (H::currentSong (m), 1);
    EXPECT_EQ (m.getPresets().getSelectedPresetName(), "Lead");
    EXPECT_EQ (H::nameButton (m).getButtonText(), "Solo");

    // Expanded, the song list shows under the bar and the view grows by its rows.
    const auto collapsedHeight = m.getHeight();
    EXPECT_FALSE (H::songList (m).isVisible());
    EXPECT_EQ (H::expand (m).getTooltip(), "Expand setlist");
    click (H::expand (m));
    EXPECT_TRUE (H::expand (m).getToggleState());
    EXPECT_EQ (H::expand (m).getTooltip(), "Collapse setlist");
    EXPECT_TRUE (H::songList (m).isVisible());
    // Two songs at 30 px a row plus 10 px make the view 70 px taller.
    EXPECT_EQ (m.getHeight(), collapsedHeight + 2 * 30 + 10);
    EXPECT_GE (H::songList (m).getHeight(), 2 * 30);
    EXPECT_GT (H::songList (m).getY(), H::nameButton (m).getBottom());
    EXPECT_EQ (H::songList (m).getSelectedRow(), 1);

    // One song: no stepping, the list can still open. None: it cannot.
    auto& lists = H::setlists (m);
    // Only "s2" is left and moves to index 0, so the header is shown again with that index.
    lists.removeSong (0, "s1");
    H::show (m, true, 0, 0);
    EXPECT_FALSE (H::previousSong (m).isEnabled());
    EXPECT_FALSE (H::nextSong (m).isEnabled());
    EXPECT_TRUE (H::expand (m).isEnabled());
    // None means no current setlist here, not a setlist without songs.
    H::show (m, true, -1, -1);
    EXPECT_FALSE (H::expand (m).isEnabled());

    // PRESET leaves setlist mode collapsed and hides the song buttons.
    H::show (m, true, 0, 0);
    click (H::presetToggle (m));
    EXPECT_FALSE (H::songList (m).isVisible());
    EXPECT_FALSE (H::expand (m).isVisible());
    EXPECT_FALSE (H::nextSong (m).isVisible());
    EXPECT_EQ (m.getHeight(), collapsedHeight);
    // The preset selected by the last step stays selected when the mode changes.
    EXPECT_EQ (H::nameButton (m).getButtonText(), "Lead");
}

TEST_F (HeaderRefreshGui, TabsSwitchTheShownChainOnlyWithTheKeysRigEnabled)
{
    for (bool enabled : { true, false })
    {
        SCOPED_TRACE (enabled ? "keys rig enabled" : "keys rig disabled");
        // A fresh rig for each pass, so the tab chosen in one does not carry over to the next.
        HeaderRig rig {};
        auto& m = *rig;
        H::enableKeysRig (m, enabled);

        for (int i = 0; i < 2; ++i)
        {
            EXPECT_EQ (H::tab (m, i).isVisible(), enabled);
            EXPECT_EQ (H::dot (m, i).isVisible(), enabled);
        }

        // triggerClick reaches a hidden button as well, so the pass with the rig disabled shows
        // that the click leaves the guitar chain in place.
        click (H::tab (m, 1));
        const auto keys = enabled;
        EXPECT_EQ (H::shownChain (m), keys ? 1 : 0);
        EXPECT_EQ (H::chainViewport (m, 1).isVisible(), keys);
        EXPECT_EQ (H::chainViewport (m, 0).isVisible(), ! keys);
        // The chain that is not shown gets empty bounds as well as being hidden.
        EXPECT_EQ (H::chainViewport (m, 1).getBounds().isEmpty(), ! keys);
        EXPECT_EQ (H::tab (m, 1).getToggleState(), keys);
        EXPECT_EQ (property (H::playButton (m), "modeIcon"), keys ? "keys" : "play");
        // An empty keys chain counts as a muted path.
        EXPECT_TRUE (flag (H::tab (m, 1), "pathMuted"));

        click (H::tab (m, 0));
        EXPECT_EQ (H::shownChain (m), 0);
        EXPECT_TRUE (H::chainViewport (m, 0).isVisible());
        EXPECT_FALSE (H::chainViewport (m, 0).getBounds().isEmpty());
        EXPECT_TRUE (H::tab (m, 0).getToggleState());
        EXPECT_EQ (property (H::playButton (m), "modeIcon"), "play");
    }
}

TEST_F (HeaderRefreshGui, ThePathDotsSwitchTheEnginesPathsAndMarkTheRig)
{
    HeaderRig rig {};
    auto& m = *rig;
    H::enableKeysRig (m, true);
    ASSERT_EQ (m.getPresets().getSelectedPresetName(), "Clean");
    // The scene engine's settle and pause counts have to run out first, so that the unmodified
    // state below is a steady baseline for the asterisk.
    ASSERT_TRUE (pumpUntil ([&] { return m.getSceneEngine().settleTicks <= 0 && m.getSceneEngine().pauseTicks <= 0; }, 5000));
    ASSERT_FALSE (m.isRigModified());
    auto& guitarDot = H::dot (m, 0);
    EXPECT_EQ (guitarDot.getTooltip(), "Mute guitar path");

    click (guitarDot);
    EXPECT_TRUE (rig.engine.isGuitarBypassed());
    EXPECT_TRUE (m.isRigModified());
    // In preset mode the asterisk marks a modified rig, not a preset that differs from the song's.
    EXPECT_EQ (H::nameButton (m).getButtonText(), "Clean*");
    EXPECT_EQ (guitarDot.getTooltip(), "Unmute guitar path");
    EXPECT_TRUE (flag (guitarDot, "pathMuted"));
    EXPECT_TRUE (flag (H::tab (m, 0), "pathMuted"));

    // The session keeps the bypassed path.
    EXPECT_TRUE (pumpUntil ([&]
    {
        // Fresh variables for each poll, so nothing is left over from an earlier read. The session
        // is written some time after the click, and the bypass flag counts only once a read
        // succeeds.
        Preset session;
        bool muted = false;
        juce::String selected;
        return PresetLibrary::readLastSession (profile(), session, muted, selected) && session.guitarBypassed;
    }, 5000));

    click (guitarDot);
    EXPECT_FALSE (rig.engine.isGuitarBypassed());
    EXPECT_FALSE (flag (guitarDot, "pathMuted"));

    // The keys dot switches the keys path; an empty keys chain still shows
    // muted, and the engine's keys path stays off until it holds a plug-in.
    auto& keysDot = H::dot (m, 1);
    // The keys path starts switched off, so the first click on its dot turns it on.
    ASSERT_FALSE (rig.engine.isKeysEnabled());
    EXPECT_EQ (keysDot.getTooltip(), "Unmute keys path");
    click (keysDot);
    EXPECT_TRUE (m.getRigSession().isKeysPathOn());
    EXPECT_FALSE (rig.engine.isKeysEnabled());
    // Two states differ here: the tooltip follows the switch, now on, while "pathMuted" stays set
    // because the chain is empty.
    EXPECT_EQ (keysDot.getTooltip(), "Mute keys path");
    EXPECT_TRUE (flag (keysDot, "pathMuted"));
}
