// The main component as the main window holds it: its views and their controls
// are built in their fixed order, it starts and quits in order, it draws in
// the palette with its captions, its column follows the panels shown, the
// mode and tool buttons switch what it shows, and (on the JACK server) its
// meters and analyser follow the input.

#include "ui/MainComponent.h"
#include "audio/JackProbe.h"
#include "rig/Preset.h"
#include "rig/PresetWriteTask.h"
#include "app/ProfileStore.h"
#include "app/UiSettings.h"
#include "platform/WindowManager.h"
#include "ui/LogoAndBadges.h"
#include "ui/MainWindow.h"
#include "look/Palette.h"
#include "ui/StrumhallLookAndFeel.h"
#include "controls/ShortcutManager.h"
#include "support/BareDisplay.h"
#include "support/SetlistSongs.h"
#include "support/TestSupport.h"
#include "ui/MainViewHarness.h"
#include "practice/PracticeComponent.h"
#include "practice/PracticeLibrary.h"

#include <gtest/gtest.h>

namespace
{
    using Named = std::vector<std::pair<std::string, juce::Component*>>;
}

// Looks up the main component's views and controls by name, so that tests can list them in tables
// and print the name of the one that failed. All of it works on the live component and is good
// only as long as that is.
class MainComponentInspector
{
public:
    // The views and their controls by name.
    static Named members (MainComponent& m)
    {
        auto& h = m.header;
        auto& p = m.presetBar;
        auto& c = m.chainPanel;
        // The names are matched at run time, so a renamed entry must be changed in the tests'
        // strings as well. The order here carries no meaning; the order of the children is checked
        // against its own table. The two chain views sit inside their viewports and are not direct
        // children of the chain panel.
        Named list {
            { "header", &m.header }, { "metronomePanel", &m.metronomePanel }, { "tunerPanel", &m.tunerPanel },
            { "recorderPanel", &m.recorderPanel }, { "jamView", &m.jamView }, { "presetBar", &m.presetBar },
            { "chainPanel", &m.chainPanel },
            { "logoLabel", &h.logoLabel }, { "spectrumView", &h.spectrumView }, { "audioStatusButton", &h.audioStatusButton },
            { "updateButton", &h.updateButton }, { "metronomeButton", &h.metronomeButton }, { "tunerButton", &h.tunerButton },
            { "recorderButton", &h.recorderButton }, { "playButton", &h.playButton }, { "practiceButton", &h.practiceButton },
            { "jamButton", &h.jamButton }, { "pinButton", &h.pinButton }, { "settingsButton", &h.settingsButton },
            { "inputLabel", &h.inputLabel }, { "outputMuteLabel", &h.outputMuteLabel }, { "outputMuteLed", &h.outputMuteLed },
            { "inputGainSlider", &h.inputGainSlider }, { "outputGainSlider", &h.outputGainSlider },
            { "inputMeterLeft", &h.inputMeterLeft }, { "inputMeterRight", &h.inputMeterRight },
            { "outputMeterLeft", &h.outputMeterLeft }, { "outputMeterRight", &h.outputMeterRight },
            { "presetToggle", &p.presetToggle }, { "setlistToggle", &p.setlistToggle },
            { "presetNameButton", &p.presetNameButton },
            { "setlistExpandButton", &p.setlistExpandButton }, { "previousSongButton", &p.previousSongButton },
            { "nextSongButton", &p.nextSongButton }, { "savePresetButton", &p.savePresetButton },
            { "browsePresetsButton", &p.browsePresetsButton }, { "revertPresetButton", &p.revertPresetButton },
            { "sceneA", &p.sceneButtons[0] }, { "sceneB", &p.sceneButtons[1] },
            { "sceneC", &p.sceneButtons[2] }, { "sceneD", &p.sceneButtons[3] },
            { "addSceneButton", &p.addSceneButton }, { "setlistSongList", &p.setlistSongList },
            { "signalChainLabel", &c.signalChainLabel }, { "guitarTabButton", &c.guitarTabButton },
            { "keysTabButton", &c.keysTabButton }, { "guitarPathDot", &c.guitarPathDot }, { "keysPathDot", &c.keysPathDot },
            { "managePluginsButton", &c.managePluginsButton },
            { "guitarChainView", &c.guitarChainView }, { "guitarChainViewport", &c.guitarChainViewport },
            { "keysChainView", &c.keysChainView }, { "keysChainViewport", &c.keysChainViewport },
            { "keysLevelSlider", &c.keysLevelSlider }, { "keysMidiButton", &c.keysMidiButton },
        };
        return list;
    }

    // Starts a preset write that cannot finish until release is signalled.
    static void startStuckPresetWrite (MainComponent& m, juce::WaitableEvent& release, int waitMs)
    {
        // The time the component waits for a running write is set by the caller, so the quit test
        // need not sit out the usual limit.
        m.presets.presetWriteWaitMs = waitMs;
        // This job holds the session writer until release is signalled, and the preset write
        // started below waits behind it. The event is captured by reference, so it must outlive
        // the job and not just the component.
        m.getRigSession().getSessionWriter()->postPresetWrite ([&release] { release.wait (-1); });
        m.presets.presetWriteTask = std::make_unique<PresetWriteTask> (Preset(), std::make_unique<PresetLibrary> (juce::File(), false),
                                                               *m.getRigSession().getSessionWriter(), nullptr);
        m.presets.presetWriteTask->start();
    }

    static juce::Component* member (MainComponent& m, const std::string& name)
    {
        // Builds the whole table on each call and searches it in order. An unknown name gives
        // nullptr, so a caller that uses the result directly must pass a name from the table.
        for (auto& [n, c] : members (m))
            if (n == name)
                return c;
        return nullptr;
    }

    static SetlistManager& setlists (MainComponent& m)   { return m.setlistManager; }
    static juce::String takeSongName (MainComponent& m)  { return m.recorderPanel.currentSongName(); }
    // Runs the panel's reaction to a changed play state directly. The tests call it after
    // setPlaying, so they need not pump until the change is noticed.
    static void metronomePlayStateChanged (MainComponent& m)   { m.metronomePanel.playStateChanged(); }

    // A control's bounds in the main component's coordinates.
    static juce::Rectangle<int> boundsOf (MainComponent& m, const std::string& name)
    {
        // The area is converted through all parents in between, so controls from the header, the
        // preset bar and the chain panel can be compared with each other. An unknown name gives an
        // empty rectangle.
        auto* c = member (m, name);
        return c != nullptr ? m.getLocalArea (c, c->getLocalBounds()) : juce::Rectangle<int>();
    }
};

namespace
{
    using Window = MainViewHarness;

    // A click as the button's own mouse handling delivers it: a toggle
    // button changes its state first, then its click hook runs.
    void click (MainComponent& m, const std::string& name)
    {
        auto* b = dynamic_cast<juce::Button*> (MainComponentInspector::member (m, name));
        // An assertion that fails here leaves only this helper, not the test that called it. It
        // also needs the function to return void.
        ASSERT_NE (b, nullptr) << name;

        // The state changes without a notification, so that onClick runs exactly once, below, and
        // already sees the new state.
        if (b->getClickingTogglesState())
            b->setToggleState (! b->getToggleState(), juce::dontSendNotification);

        ASSERT_NE (b->onClick, nullptr) << name;
        b->onClick();
    }

    // Compares red, green and blue one by one and ignores alpha. With a tolerance of 2, a red of
    // 100 matches 102 but not 103.
    bool near (juce::Colour a, juce::Colour b, int tolerance = 2)
    {
        return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
            && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
    }

    // Pixels inside the area that look like text of this colour over the background.
    int countPixelsNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance)
    {
        int count = 0;
        // Clipped to the image, so no pixel outside it is read. An area that lies wholly outside,
        // or is empty, counts 0.
        area = area.getIntersection (image.getBounds());
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (near (image.getPixelAt (x, y), colour, tolerance))
                    ++count;
        return count;
    }
}

// Compares each parent's children with a table by position, then the visibility that the build
// leaves behind. Adding or moving a control means changing the table and, if it starts hidden, the
// list below it.
TEST (MainComponentGui, ChildrenAreAddedInTheOrderOfTheBuild)
{
    // With a deferred start the component stays as it was built, so the hidden controls and the
    // start-up text can be checked before the session changes them.
    Window w (true);
    auto& m = *w.component;

    // The views top to bottom, and each view's controls in the order they are built.
    const std::vector<std::pair<const char*, std::vector<const char*>>> parents = {
        { nullptr, { "header", "metronomePanel", "tunerPanel", "recorderPanel", "jamView", "presetBar", "chainPanel" } },
        { "header", { "logoLabel", "spectrumView", "audioStatusButton", "updateButton",
                      "metronomeButton", "tunerButton", "recorderButton", "playButton", "practiceButton", "jamButton",
                      "pinButton", "settingsButton", "inputLabel", "outputMuteLabel", "outputMuteLed", "inputGainSlider",
                      "outputGainSlider", "inputMeterLeft", "outputMeterLeft", "inputMeterRight", "outputMeterRight" } },
        { "presetBar", { "presetToggle", "setlistToggle", "presetNameButton", "previousSongButton", "nextSongButton",
                         "setlistExpandButton", "setlistSongList", "savePresetButton", "browsePresetsButton",
                         "revertPresetButton", "sceneA", "sceneB", "sceneC", "sceneD", "addSceneButton" } },
        { "chainPanel", { "signalChainLabel", "guitarTabButton", "keysTabButton", "guitarPathDot", "keysPathDot",
                          "managePluginsButton", "guitarChainViewport", "keysLevelSlider", "keysMidiButton",
                          "keysChainViewport" } },
    };

    for (const auto& [parentName, children] : parents)
    {
        juce::Component& parent = parentName != nullptr ? *MainComponentInspector::member (m, parentName) : m;
        // The counts are compared first: an extra child fails here even if the listed ones are
        // right, and the loop below never asks for a child that is not there.
        ASSERT_EQ (parent.getNumChildComponents(), (int) children.size()) << (parentName != nullptr ? parentName : "main");

        for (int i = 0; i < (int) children.size(); ++i)
            EXPECT_EQ (parent.getChildComponent (i), MainComponentInspector::member (m, children[(size_t) i]))
                << "child " << i << " should be " << children[(size_t) i];
    }

    // Shown and hidden as built; the component waits for the start-up.
    const char* hidden[] = { "spectrumView", "updateButton", "metronomePanel", "tunerPanel", "recorderPanel", "jamView",
                             "inputMeterRight", "outputMeterRight", "previousSongButton", "nextSongButton",
                             "setlistExpandButton", "setlistSongList", "keysLevelSlider", "keysMidiButton",
                             "keysChainViewport" };
    // isVisible gives the component's own flag and does not ask about its parents, so a control in
    // a hidden panel is judged by itself.
    for (auto* name : hidden)
        EXPECT_FALSE (MainComponentInspector::member (m, name)->isVisible()) << name;
    EXPECT_TRUE (MainComponentInspector::member (m, "presetNameButton")->isVisible());
    EXPECT_FALSE (m.isEnabled());
    EXPECT_TRUE (m.isDeferredStartPending());
    EXPECT_EQ (m.getStartupStatusText(), "Starting audio...");
    EXPECT_EQ (m.getWidth(), 580);
}

// The same build is tried with and without the deferred start. With it, the component stays
// disabled until beginSessionRestore has gone through the message loop.
TEST (MainComponentGui, StartsAtOnceWithoutADeferredStartAndWaitsForTheChainWithOne)
{
    {
        Window w (false);
        EXPECT_TRUE (w.component->isEnabled());
        EXPECT_FALSE (w.component->isDeferredStartPending());
    }

    Window w (true);
    bool continued = false;
    w.component->beginSessionRestore ([&] { continued = true; });
    // The call returns before the restore is done. The continuation runs from the message loop,
    // which has not been pumped yet.
    EXPECT_FALSE (continued);
    EXPECT_TRUE (testsupport::pumpUntil ([&] { return continued; }, 5000));
    EXPECT_TRUE (w.component->isEnabled());
    EXPECT_FALSE (w.component->isDeferredStartPending());

    // Only once.
    continued = false;
    w.component->beginSessionRestore ([&] { continued = true; });
    EXPECT_FALSE (continued);
}

// Takes one picture of the whole component and samples it at places worked out from the controls'
// bounds, so the test follows the layout and not fixed pixels.
TEST (MainComponentGui, DrawsInThePaletteWithItsCaptions)
{
    UiSettings::setKeysRigEnabled (true);   // with the GUITAR and KEYS tabs
    Window w (false);
    auto& m = *w.component;
    // A component without height would give an empty picture, and the colour checks would then
    // mean nothing.
    ASSERT_GT (m.getHeight(), 0);
    // At scale 1.0 one pixel is one unit of the component, so the bounds can be used as picture
    // coordinates as they are.
    const auto shot = m.createComponentSnapshot (m.getLocalBounds(), true, 1.0f);

    auto boundsOf = [&] (const char* name) { return MainComponentInspector::boundsOf (m, name); };

    // The page, a panel, a button pad.
    EXPECT_EQ (shot.getPixelAt (4, 4), Palette::darkest);
    // The logo and PLAY together span the header's controls. The point 3 px below the middle of
    // that area hits the panel itself and no control.
    const auto header = boundsOf ("logoLabel").getUnion (boundsOf ("playButton"));
    EXPECT_EQ (shot.getPixelAt (header.getCentreX(), header.getBottom() + 3), Palette::window);
    const auto name = boundsOf ("presetNameButton");
    EXPECT_EQ (shot.getPixelAt (name.getX() + 6, name.getY() + 4), Palette::panel);

    // The current mode's caption is in accent, the others are not.
    EXPECT_GT (countPixelsNear (shot, boundsOf ("playButton"), Palette::accent, 6), 10);
    // Here even a single accent pixel fails, while the lit caption above needs more than ten.
    EXPECT_EQ (countPixelsNear (shot, boundsOf ("jamButton"), Palette::accent, 6), 0);

    // Captions are drawn: text-coloured pixels where each caption sits.
    const std::pair<const char*, juce::Colour> captions[] = {
        { "logoLabel", Palette::textPrimary }, { "inputLabel", Palette::textSecondary },
        { "outputMuteLabel", Palette::textSecondary }, { "signalChainLabel", Palette::textSecondary },
        { "guitarTabButton", Palette::textPrimary }, { "presetToggle", Palette::accent },
        { "practiceButton", Palette::textSecondary }, { "sceneB", Palette::sceneB },
    };
    // The tolerance is wider than for the mode captions, because the smoothed edges of small text
    // blend into the background. More than six close pixels are enough to count as drawn.
    for (auto& [caption, colour] : captions)
        EXPECT_GT (countPixelsNear (shot, boundsOf (caption), colour, 24), 6) << caption;

    // The logo artwork is painted over an empty label; its name stands in without it.
    EXPECT_EQ (dynamic_cast<juce::Label*> (MainComponentInspector::member (m, "logoLabel"))->getText(),
               getLogoImage().isValid() ? "" : "TONMARR");
}

// Samples the same point of the name button before and after the start. While the start-up text
// covers the bar the point has the window's colour, afterwards the button's own.
TEST (MainComponentGui, TheStartUpTextCoversThePresetBarUntilTheStartUpEnds)
{
    Window w (true);
    auto& m = *w.component;
    auto* nameButton = MainComponentInspector::member (m, "presetNameButton");
    const auto area = MainComponentInspector::boundsOf (m, "presetNameButton");

    auto shot = m.createComponentSnapshot (m.getLocalBounds(), true, 1.0f);
    EXPECT_EQ (shot.getPixelAt (area.getX() + 6, area.getY() + 4), Palette::window);

    // Clicks do nothing meanwhile.
    EXPECT_FALSE (nameButton->isEnabled());

    // An empty continuation is allowed: the start then ends without calling anything back.
    m.beginSessionRestore ({});
    EXPECT_TRUE (testsupport::pumpUntil ([&] { return ! m.isDeferredStartPending(); }, 5000));
    shot = m.createComponentSnapshot (m.getLocalBounds(), true, 1.0f);
    EXPECT_EQ (shot.getPixelAt (area.getX() + 6, area.getY() + 4), Palette::panel);
    EXPECT_TRUE (nameButton->isEnabled());
}

// The writer is blocked on purpose and the component is then destroyed, which must give up the
// write after its limit and return.
TEST (MainComponentGui, AStuckPresetWriteDoesNotHoldTheQuitForEver)
{
    // Declared outside the window's scope, since the blocked job still waits on it after the
    // component has gone.
    juce::WaitableEvent release;
    {
        Window w (false);
        MainComponentInspector::startStuckPresetWrite (*w.component, release, 300);

        const auto started = juce::Time::getMillisecondCounter();
        w.component.reset();
        // The limit set above is 300 ms. The far larger bound allows for a slow machine and only
        // tells a quit that ends from one that hangs. Unsigned subtraction stays right even if the
        // counter wraps.
        EXPECT_LT (juce::Time::getMillisecondCounter() - started, 60000u);
    }

    // The abandoned write may still end; nothing it uses was freed.
    release.signal();
    // Gives the released job time to finish before the event it refers to is destroyed at the end
    // of the test.
    testsupport::pump (200);
}

// With no preset selected, scene changes must still move the active scene while the rig counts as
// unmodified throughout.
TEST (MainComponentGui, ScenesOfAnEmptyRigSwitchWithoutChangingTheRig)
{
    Window w (false);
    auto& m = *w.component;
    // The first starter preset was loaded at start; play an empty, unsaved rig.
    juce::StringArray unavailable;
    m.getRigSession().loadRig (Preset(), unavailable);
    // An index of -1 selects no preset, which is the condition that the copy and the modified mark
    // below depend on.
    m.getPresets().selectPreset (-1);
    m.getSceneEngine().pauseTicks = 0;
    m.getSceneEngine().setSceneNames ({ "A", "B", "", "" });
    EXPECT_FALSE (m.isRigModified());

    m.getSceneCommands().switchScene (1);
    EXPECT_EQ (m.getActiveScene(), 1);
    EXPECT_FALSE (m.isRigModified());
    // There are four scenes, 0 to 3, so 7 is out of range. It is ignored and not clamped: the
    // active scene stays 1.
    m.getSceneCommands().switchScene (7);
    EXPECT_EQ (m.getActiveScene(), 1);

    // No preset is selected: nothing to copy into, and the rig is never modified.
    EXPECT_EQ (m.getSceneCommands().copyScene (0, 1), "Choose two different scenes in a saved preset.");
    m.markRigModified();
    EXPECT_FALSE (m.isRigModified());
}

// Checks the layout as sums of fixed heights, first in full, then in the mini view, then in full
// again. A changed height or gap must be carried through every sum here and in the tests below
// that start from 450.
TEST (MainComponentGui, TheColumnTakesThePanelsHeightsInTheFullAndTheMiniView)
{
    // Stored before the window is built, so that the keys rig takes no part in the heights counted
    // here.
    UiSettings::setKeysRigEnabled (false);
    Window w (false);
    auto& m = *w.component;
    using I = MainComponentInspector;
    ASSERT_EQ (m.getChainPanel().getGuitarChainView().getIdealHeight(), 34);   // the starter rig has no plug-ins

    // 6 + header 218 + 12 + preset bar 96 + 12 + chain 90 + 16.
    EXPECT_EQ (m.getWidth(), 580);
    EXPECT_EQ (m.getHeight(), 450);
    // The margins of 16 on both sides leave 580 - 32 = 548. From the top, 6 + 218 + 12 puts the
    // preset bar at 236, and 236 + 96 + 12 puts the chain at 344.
    EXPECT_EQ (I::boundsOf (m, "header"), juce::Rectangle<int> (16, 6, 548, 218));
    EXPECT_EQ (I::boundsOf (m, "presetBar"), juce::Rectangle<int> (16, 236, 548, 96));
    EXPECT_EQ (I::boundsOf (m, "chainPanel"), juce::Rectangle<int> (16, 344, 548, 90));

    // The mini view: a shorter header without the mode switch and no chain;
    // the knobs, meters, logo and tool buttons stay where they were.
    const char* kept[] = { "inputGainSlider", "outputGainSlider", "inputMeterLeft", "outputMeterLeft", "logoLabel",
                           "tunerButton", "metronomeButton", "recorderButton" };
    // Taken before the switch, so that each control is compared with its own place in the full
    // view.
    std::vector<juce::Rectangle<int>> full;
    for (auto* name : kept)
        full.push_back (I::boundsOf (m, name));

    m.setMiniMode (true);
    // 6 + header 148 + 12 + preset bar 96 + 16 gives 278: the header loses 70, and the chain goes
    // with its 90 and its gap of 12.
    EXPECT_EQ (m.getHeight(), 278);
    EXPECT_EQ (I::boundsOf (m, "header").getHeight(), 148);
    for (auto* name : { "playButton", "practiceButton", "jamButton", "chainPanel", "managePluginsButton", "guitarChainViewport" })
        EXPECT_TRUE (I::member (m, name)->getBounds().isEmpty()) << name;
    for (size_t i = 0; i < std::size (kept); ++i)
        EXPECT_EQ (I::boundsOf (m, kept[i]), full[i]) << kept[i];

    m.setMiniMode (false);
    EXPECT_EQ (m.getHeight(), 450);
    EXPECT_FALSE (I::member (m, "playButton")->getBounds().isEmpty());
}

// Adds songs to one setlist step by step and checks that the list, the bar and the window all grow
// by the same rows.
TEST (MainComponentGui, TheExpandedSetlistGrowsThePresetBarBySongRows)
{
    UiSettings::setKeysRigEnabled (false);
    Window w (false);
    auto& m = *w.component;
    auto& lists = MainComponentInspector::setlists (m);
    const auto setlist = lists.addSetlist ("Gig");
    // A song index of -1 selects the setlist without a song in it, so the first round really
    // starts from an empty list.
    lists.setSelection (setlist, -1);
    m.getSetlists().enterSetlistMode();
    m.getSetlists().setExpanded (true);

    // No song counts as one row; then each song adds 30 px.
    for (auto [songs, barHeight] : { std::pair<int, int> { 0, 136 }, { 1, 136 }, { 5, 256 } })
    {
        // Adds only the songs still missing, as the setlist is kept from round to round: none at
        // first, then one, then four more to make five.
        for (auto n = lists.getSetlist (setlist)->songs.size(); n < songs; ++n)
            lists.addSong (setlist, testsupport::makeSong ("Song " + juce::String (n), "", "", "s" + juce::String (n)));

        ASSERT_EQ (lists.getSetlist (setlist)->songs.size(), songs);

        // An empty setlist has no song 0 to load, so the first round goes without.
        if (songs > 0)
            m.getSetlists().loadSetlistSong (setlist, 0);

        ASSERT_EQ (m.getSetlists().getNumCurrentSongs(), songs);
        m.updatePresetHeader();
        m.getSetlists().setExpanded (true);
        SCOPED_TRACE (songs);
        EXPECT_EQ (MainComponentInspector::boundsOf (m, "presetBar").getHeight(), barHeight);
        // The bar replaces its usual 96 in the total of 450. One row gives 450 - 96 + 136 = 490,
        // five give 610.
        EXPECT_EQ (m.getHeight(), 450 - 96 + barHeight);
        // Thirty for each row and 2 more: 32 for no song or one, 152 for five.
        EXPECT_EQ (MainComponentInspector::boundsOf (m, "setlistSongList").getHeight(), juce::jmax (1, songs) * 30 + 2);
    }
}

// Opens and closes the tools one after another, so each expected position depends on the panels
// still open from the steps before.
TEST (MainComponentGui, ToolPanelsTakeTheirPlaceAboveThePresetBarAndAreStored)
{
    UiSettings::setKeysRigEnabled (false);
    Window w (false);
    auto& m = *w.component;
    using I = MainComponentInspector;
    auto shown = [&] (const char* button) { return dynamic_cast<juce::Button*> (I::member (m, button))->getToggleState(); };

    // The tuner's panel: 96 high inside its 128 px panel, the window 96 + 44 taller.
    click (m, "tunerButton");
    EXPECT_TRUE (UiSettings::getTunerVisible());
    EXPECT_TRUE (shown ("tunerButton"));
    // The panel has a padding of 16 all round: it begins at 236, where the preset bar was, so its
    // content is at 252, and 16 + 16 puts it at x 32 with a width of 548 - 32 = 516.
    EXPECT_EQ (I::boundsOf (m, "tunerPanel"), juce::Rectangle<int> (32, 252, 516, 96));
    // The bar moves down by the panel's 128 and a gap of 12: 236 + 140 = 376. The window grows by
    // the same 140.
    EXPECT_EQ (I::boundsOf (m, "presetBar").getY(), 376);
    EXPECT_EQ (m.getHeight(), 450 + 140);

    // The metronome's below it; the shortcut action closes the tuner again.
    click (m, "metronomeButton");
    // This panel takes the place of the bar at 376, so its content starts at 392. With 84 of
    // content and 32 of padding it is 116 high, and the gap of 12 makes the 128 added to the
    // window.
    EXPECT_EQ (I::boundsOf (m, "metronomePanel"), juce::Rectangle<int> (32, 392, 516, 84));
    EXPECT_EQ (m.getHeight(), 450 + 140 + 128);
    EXPECT_TRUE (m.getActions().perform (ShortcutManager::toggleTuner));
    EXPECT_FALSE (UiSettings::getTunerVisible());
    EXPECT_FALSE (shown ("tunerButton"));
    EXPECT_TRUE (I::member (m, "tunerPanel")->getBounds().isEmpty());
    // With the tuner closed, the metronome moves up to the first place, and only its own 128 stays
    // in the height.
    EXPECT_EQ (I::boundsOf (m, "metronomePanel").getY(), 252);
    EXPECT_EQ (m.getHeight(), 450 + 128);

    // The mini view lays out no tool panel; a tool button there brings the
    // full view back with its panel shown.
    m.setMiniMode (true);
    EXPECT_EQ (m.getHeight(), 278);
    EXPECT_TRUE (I::member (m, "metronomePanel")->getBounds().isEmpty());
    click (m, "recorderButton");
    EXPECT_FALSE (m.isMiniMode());
    EXPECT_TRUE (UiSettings::getRecorderVisible());
    // The recorder sits below the metronome: 252 + 128 = 380. The metronome stayed open through
    // the mini view and takes its place again.
    EXPECT_EQ (I::boundsOf (m, "recorderPanel"), juce::Rectangle<int> (32, 380, 516, 84));
    EXPECT_EQ (m.getHeight(), 450 + 128 + 128);
}

// Presses the buttons in a fixed sequence and checks mode, lit button and stored flag after each
// one. Later the same changes are made through the shortcut actions, to see which of them leave
// the mini view.
TEST (MainComponentGui, ModeButtonsSwitchModeAndAPressedOneReturnsToPlay)
{
    Window w (false);
    auto& m = *w.component;
    auto lit = [&] (const char* button) { return dynamic_cast<juce::Button*> (MainComponentInspector::member (m, button))->getToggleState(); };

    // Each press starts from the mode left by the one before. PRACTICE twice gives 1 and then 0,
    // while JAM pressed during PRACTICE goes straight to 2 without passing through PLAY.
    const std::pair<const char*, int> presses[] = {
        { "practiceButton", 1 }, { "practiceButton", 0 }, { "jamButton", 2 }, { "practiceButton", 1 },
        { "jamButton", 2 }, { "jamButton", 0 }, { "jamButton", 2 }, { "playButton", 0 },
    };
    for (auto [button, mode] : presses)
    {
        click (m, button);
        SCOPED_TRACE (button);
        EXPECT_EQ (m.getMode(), mode);
        EXPECT_EQ (lit ("playButton"), mode == 0);
        EXPECT_EQ (lit ("practiceButton"), mode == 1);
        EXPECT_EQ (lit ("jamButton"), mode == 2);
        // The stored flag stands for Jam mode. It must follow every change, because the next start
        // reads the mode from what is stored.
        EXPECT_EQ (UiSettings::getRiffVisible(), mode == 2);
    }

    // PRACTICE leaves the mini view; JAM keeps it.
    m.setMiniMode (true);
    EXPECT_TRUE (m.getActions().perform (ShortcutManager::toggleJam));
    EXPECT_EQ (m.getMode(), 2);
    EXPECT_TRUE (m.isMiniMode());
    EXPECT_TRUE (m.getActions().perform (ShortcutManager::togglePractice));
    EXPECT_EQ (m.getMode(), 1);
    EXPECT_FALSE (m.isMiniMode());
    EXPECT_FALSE (MainComponentInspector::member (m, "practiceButton")->getBounds().isEmpty());
    EXPECT_TRUE (m.getActions().perform (ShortcutManager::showPlay));
    EXPECT_EQ (m.getMode(), 0);
}

// Restarts only the component, on the same engine and plug-in manager, so whatever comes back must
// have been stored by the one destroyed.
TEST (MainComponentGui, TheNextStartRestoresJamAndTheToolPanelsButNeverPractice)
{
    UiSettings::setKeysRigEnabled (false);
    Window w (false);
    auto restart = [&w]
    {
        // The old component goes first. A plain assignment would build the new one while the old
        // one still lived, before anything it stores on the way out was written.
        w.component.reset();
        w.component = std::make_unique<MainComponent> (w.engine, w.plugins, false);
    };

    w.component->setMode (2);
    click (*w.component, "metronomeButton");
    restart();
    EXPECT_EQ (w.component->getMode(), 2);
    EXPECT_EQ (MainComponentInspector::boundsOf (*w.component, "metronomePanel"), juce::Rectangle<int> (32, 252, 516, 84));
    EXPECT_EQ (w.component->getHeight(), 450 + 128);

    w.component->setMode (1);
    restart();
    // Practice is open at the restart, yet the new component comes up in PLAY.
    EXPECT_EQ (w.component->getMode(), 0);
}

// Nothing here opens an audio device. The assertion makes that condition plain, since the banner's
// text depends on it.
TEST (MainComponentGui, WithoutARunningDeviceTheBannerSaysSo)
{
    Window w (false);
    auto* banner = dynamic_cast<juce::Button*> (MainComponentInspector::member (*w.component, "audioStatusButton"));
    ASSERT_FALSE (w.engine.isRunning());
    EXPECT_TRUE (banner->isVisible());
    EXPECT_EQ (banner->getButtonText(), "NO AUDIO DEVICE");
    EXPECT_TRUE (banner->getTooltip().endsWith ("Click to open audio settings."));
    EXPECT_EQ (MainComponentInspector::boundsOf (*w.component, "audioStatusButton").getPosition(), juce::Point<int> (26, 14));
}

// Uses the real MainWindow and not the harness, because the pin acts on the window around the
// component as well as on the plug-ins window.
TEST (MainComponentGui, ThePinKeepsTheMainWindowAndItsPluginsWindowOnTop)
{
    prepareBareDisplay();
    // Starts unpinned, so that the first click pins and the second unpins, in the order of the
    // loop.
    UiSettings::setAlwaysOnTop (false);
    MainWindow window;
    auto& m = *window.getMainComponent();
    m.showPluginsWindow (false);
    // The plug-ins window must exist before the first click, or there would be nothing for the pin
    // to carry along.
    ASSERT_NE (m.getPluginsWindow(), nullptr);

    for (auto pinned : { true, false })
    {
        click (m, "pinButton");
        EXPECT_EQ (window.isPinned(), pinned);
        EXPECT_EQ (UiSettings::getAlwaysOnTop(), pinned);
        // Asks the window manager for the plug-ins window's state, so a setting that was stored
        // but not applied would be noticed.
        EXPECT_EQ (WindowManager::isAlwaysOnTop (*m.getPluginsWindow()), pinned);
        EXPECT_EQ (dynamic_cast<juce::Button*> (MainComponentInspector::member (m, "pinButton"))->getToggleState(), pinned);
    }
}

// Sends one loop action in each mode and reads the recorder's loop flag. The flag changes only in
// PLAY, which shows who received the key.
TEST (MainComponentGui, RecorderKeysFollowTheModeAndTheMetronomeButtonGlowsWithTheClick)
{
    Window w (false);
    auto& m = *w.component;
    auto& actions = m.getActions();
    auto* metronomeButton = dynamic_cast<juce::Button*> (MainComponentInspector::member (m, "metronomeButton"));
    ASSERT_NE (metronomeButton, nullptr);

    // The recorder's transport keys in PLAY; PRACTICE and JAM keep theirs.
    auto& recorder = w.engine.getRecorder();
    EXPECT_TRUE (actions.perform (ShortcutManager::stop));
    EXPECT_TRUE (actions.perform (ShortcutManager::loop));
    // The loop was off, so one press in PLAY turns it on. It must then stay on through PRACTICE
    // and JAM.
    EXPECT_TRUE (recorder.isLoopPlayback());
    m.setMode (MainViewModes::practice);
    // The result is left unchecked: the Practice view may or may not take the key, and only the
    // recorder's flag matters here.
    actions.perform (ShortcutManager::loop);
    EXPECT_TRUE (recorder.isLoopPlayback());
    m.setMode (MainViewModes::jam);
    actions.perform (ShortcutManager::loop);
    EXPECT_TRUE (recorder.isLoopPlayback());
    m.setMode (MainViewModes::play);
    EXPECT_TRUE (actions.perform (ShortcutManager::loop));
    // Back in PLAY the next press toggles the flag off, so the two presses in between never
    // reached the recorder.
    EXPECT_FALSE (recorder.isLoopPlayback());

    // Undo and save only while the panel shows.
    EXPECT_FALSE (actions.perform (ShortcutManager::undoLoop));
    EXPECT_FALSE (actions.perform (ShortcutManager::saveTake));
    click (m, "recorderButton");
    EXPECT_TRUE (actions.perform (ShortcutManager::undoLoop));
    EXPECT_TRUE (actions.perform (ShortcutManager::saveTake));

    // The header's metronome button glows while the click plays, panel or not.
    EXPECT_FALSE ((bool) metronomeButton->getProperties()["glow"]);
    // The click is started in the engine and the panel is told afterwards, because the glow is
    // only updated in the panel's reaction.
    w.engine.getMetronome().setPlaying (true, true);
    MainComponentInspector::metronomePlayStateChanged (m);
    EXPECT_TRUE ((bool) metronomeButton->getProperties()["glow"]);
    // The toggle state says whether the panel shows, and the glow property whether the click
    // plays. The two are kept apart, so a playing click does not light the button as pressed.
    EXPECT_FALSE (metronomeButton->getToggleState());
    w.engine.getMetronome().setPlaying (false, false);
    MainComponentInspector::metronomePlayStateChanged (m);
    EXPECT_FALSE ((bool) metronomeButton->getProperties()["glow"]);
}

// Prepares a song file with two titles and follows the recorder's song name through the mode
// change and the selection.
TEST (MainComponentGui, NewTakesBelongToThePracticeSongInPractice)
{
    const auto practiceFile = PracticeLibrary::getActiveFile();
    Window w (false, [&practiceFile]
    {
        // Written from the callback given to the window, so the songs are on disk when the
        // component starts and the Practice view later reads them.
        PracticeLibrary practice (practiceFile);
        practice.songs.resize (2);
        practice.songs[0].title = "Blue Moon";
        practice.songs[1].title = "Autumn Leaves";
        EXPECT_TRUE (practice.save());
    });
    auto& m = *w.component;
    ASSERT_TRUE (practiceFile.existsAsFile());
    EXPECT_EQ (MainComponentInspector::takeSongName (m), "");

    m.setMode (MainViewModes::practice);
    auto* view = m.getPracticeHost().getPracticeComponent();
    ASSERT_NE (view, nullptr);
    // Selecting the second song and then the first shows that the name follows the selection and
    // is not simply the first title.
    view->selectSong (1);
    EXPECT_EQ (MainComponentInspector::takeSongName (m), "Autumn Leaves");
    view->selectSong (0);
    EXPECT_EQ (MainComponentInspector::takeSongName (m), "Blue Moon");

    // Back in PLAY with the Practice player stopped: no Practice song.
    m.setMode (MainViewModes::play);
    EXPECT_EQ (MainComponentInspector::takeSongName (m), "");

    // The component goes before the file, so that nothing it still saves can bring the file back.
    // Other tests then start without these songs.
    w.component.reset();
    practiceFile.deleteFile();
}

// Hands drags to the window's peer, as the desktop would, at a point on the header. The main
// window must pass them to the Practice view, which is not under the pointer.
TEST (MainComponentGui, WhatIsDroppedOnTheMainWindowReachesThePracticeViewInPractice)
{
    const auto practiceFile = PracticeLibrary::getActiveFile();
    Window w (false, [&practiceFile]
    {
        PracticeLibrary practice (practiceFile);
        practice.songs.resize (1);
        practice.songs[0].title = "Blue Moon";
        EXPECT_TRUE (practice.save());
    });
    auto& m = *w.component;
    m.setVisible (true);
    // Only a component on the desktop has a peer, and the peer is where drags enter.
    m.addToDesktop (0);
    auto* peer = m.getPeer();
    ASSERT_NE (peer, nullptr);

    m.setMode (MainViewModes::practice);
    auto* view = m.getPracticeHost().getPracticeComponent();
    ASSERT_NE (view, nullptr);
    view->selectSong (0);
    testsupport::pump (50);

    // On the header, outside the view, as the window's XDND hands it over.
    const auto header = MainComponentInspector::boundsOf (m, "logoLabel").getCentre();
    // If the point lay inside the view, the drop would reach it directly and the forwarding would
    // not be tested.
    ASSERT_FALSE (m.getLocalArea (view->getParentComponent(), view->getBounds()).contains (header));
    juce::ComponentPeer::DragInfo drag;
    drag.position = header;
    drag.text = "https://www.youtube.com/watch?v=dQw4w9WgXcQ";
    EXPECT_TRUE (peer->handleDragMove (drag));
    EXPECT_TRUE (peer->handleDragDrop (drag));
    // JUCE delivers a drop through the message loop, after handleDragDrop has returned, so the
    // link is waited for.
    EXPECT_TRUE (testsupport::pumpUntil ([&] { return view->getLibrary().songs[0].youtubeUrl == drag.text; }, 5000));

    testsupport::TempFolder temp;
    const auto pdf = temp / "Blue Moon.pdf";
    ASSERT_TRUE (pdf.replaceWithText ("%PDF-1.4"));
    // The text of the first drop is cleared and only the file remains, so the second drop is a
    // file drop and nothing else.
    drag.text = {};
    drag.files = { pdf.getFullPathName() };
    EXPECT_TRUE (peer->handleDragDrop (drag));
    EXPECT_TRUE (testsupport::pumpUntil ([&] { return view->getLibrary().songs[0].pdf == pdf.getFullPathName(); }, 5000));

    // In PLAY the main window takes nothing for the Practice view.
    m.setMode (MainViewModes::play);
    drag.files = {};
    drag.text = "https://www.youtube.com/watch?v=other";
    // The move itself is refused in PLAY, so no drop follows. The exit call then ends the drag in
    // the peer.
    EXPECT_FALSE (peer->handleDragMove (drag));
    peer->handleDragExit (drag);

    w.component.reset();
    practiceFile.deleteFile();
}

// Puts a calibration into the session file before the start, reads it back from the tuner, changes
// one value and checks the file after the component has gone.
TEST (MainComponentGui, TheTunerCalibrationIsRestoredWithTheSessionAndSavedWithIt)
{
    const auto folder = ProfileStore::getActiveProfileFolder();
    // The callback writes the session before the component is built, which is the only time the
    // start can pick it up.
    Window w (false, [&] { ASSERT_TRUE (PresetLibrary::writeLastSession (folder, Preset(), false, {}, { 432.0f, -3.0f })); });
    auto& tuner = w.engine.getTuner();
    EXPECT_FLOAT_EQ (tuner.getReferenceHz(), 432.0f);
    EXPECT_FLOAT_EQ (tuner.getCentOffset(), -3.0f);

    tuner.setReferenceHz (435.0f);
    // The save is only queued here. Destroying the component on the next line is what makes sure
    // it reaches the file.
    w.component->getRigSession().queueSessionSave();
    w.component.reset();   // the last save is written before the writer ends

    Preset rig;
    bool muted = false;
    juce::String selected;
    PresetLibrary::TunerCalibration stored;
    ASSERT_TRUE (PresetLibrary::readLastSession (folder, rig, muted, selected, &stored));
    EXPECT_FLOAT_EQ (stored.referenceHz, 435.0f);
    // Only the reference was changed. The offset must come back as restored, so saving writes both
    // values and does not reset the one left alone.
    EXPECT_FLOAT_EQ (stored.centOffset, -3.0f);
}

// Runs a real engine on the JACK server with a probe client as the sound source, then waits for
// the drawn levels to rise and fall.
TEST (MainViewMetersAudio, TheMetersAndTheAnalyserFollowAToneAtTheInputAndFallBackWithSilence)
{
    prepareBareDisplay();
    // Stored before the component is built, so that the analyser shows in the header.
    UiSettings::setHeaderAnalyzer (true);
    StrumhallLookAndFeel lookAndFeel;
    // The default look refers to a local object. It is set back to null at the end, after the
    // component has gone and before the object is destroyed.
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
    AudioEngine engine { ProfileStore::getActiveProfileFolder() };
    PluginManager plugins { ProfileStore::getActiveProfileFolder(), ProfileStore::getDataRoot() };
    {
        // The inner scope ends the component before the look and feel is taken away and before the
        // engine it uses is destroyed.
        MainComponent m (engine, plugins, false);
        m.addToDesktop (0);
        m.setVisible (true);
        ASSERT_TRUE (openOnJack (engine)) << engine.getLastDeviceError();

        Probe probe ("tonmarr-test-probe");
        ASSERT_TRUE (probe.isOpen());
        ASSERT_TRUE (probe.feed (appPort (true, 1)));

        auto* input = dynamic_cast<LevelMeter*> (MainComponentInspector::member (m, "inputMeterLeft"));
        auto* spectrum = dynamic_cast<SpectrumView*> (MainComponentInspector::member (m, "spectrumView"));
        ASSERT_TRUE (input != nullptr && spectrum != nullptr);
        // The analyser must really be on screen; otherwise a level of 0 could mean that it is
        // hidden and not that it hears silence.
        ASSERT_TRUE (spectrum->isShowing());

        // 0.4 is -8 dB: seven of eight segments; 1 kHz lies in band 21 (931 to 1155 Hz).
        constexpr int band = 21;
        probe.playSine (0.4f, 1000.0);
        // A sine of amplitude 0.4 peaks at 20 log10 (0.4), about -7.96 dB, so the threshold of
        // -8.5 is passed only when nearly the whole tone arrives.
        EXPECT_TRUE (testsupport::pumpUntil ([&] { return input->getLevelDb() > -8.5f; }, 10000)) << input->getLevelDb();
        EXPECT_EQ (LevelMeter::litSegments (input->getLevelDb()), 7);
        // A cycle the busy server drops spreads a click over every band for the
        // peak hold's 0.8 s, so the low band is waited for, not read once.
        EXPECT_TRUE (testsupport::pumpUntil ([&] { return spectrum->getLevel (0, band) > 0.8f && spectrum->getLevel (0, 5) < 0.3f; }, 10000))
            << spectrum->getLevel (0, band) << " " << spectrum->getLevel (0, 5);

        // The probe keeps playing with amplitude 0, so the connection stays and the levels fall
        // because of the silence.
        probe.playSine (0.0f, 1000.0);
        EXPECT_TRUE (testsupport::pumpUntil ([&] { return input->getLevelDb() <= -60.0f; }, 10000)) << input->getLevelDb();
        EXPECT_EQ (LevelMeter::litSegments (input->getLevelDb()), 0);
        EXPECT_TRUE (testsupport::pumpUntil ([&] { return spectrum->getLevel (0, band) < 0.1f; }, 10000));
    }
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    UiSettings::setHeaderAnalyzer (false);
}

// Sends the same jam mix to Practice twice while another preset is loaded. The rig's preset must
// not change until PRACTICE is really opened.
TEST (MainComponentGui, AJamMixSentToPracticeBecomesASongAndLeavesTheRigAsItIs)
{
    const auto practiceFile = PracticeLibrary::getActiveFile();
    Window w (false, [&practiceFile]
    {
        PracticeLibrary practice (practiceFile);
        practice.songs.resize (1);
        practice.songs[0].title = "Blue Moon";
        // The song already in Practice has a different preset from the one loaded below, so a
        // wrong load during the export would show in the selected name.
        practice.songs[0].preset = "Edge of Breakup";
        EXPECT_TRUE (practice.save());
    });
    auto& m = *w.component;

    for (auto* name : { "Deluxe", "Edge of Breakup" })
    {
        Preset preset;
        preset.name = name;
        // savePreset gives the preset's index, and a negative value means that it was not stored.
        ASSERT_GE (m.getPresetLibrary().savePreset (preset), 0) << name;
    }

    ASSERT_TRUE (m.getPresets().loadPresetByName ("Deluxe"));
    testsupport::pump (300);
    // Kept as the reference for everything that follows: the rig's preset after each export, and
    // the preset written into the new songs.
    const auto rig = m.getPresets().getSelectedPresetName();
    ASSERT_EQ (rig, "Deluxe");

    // A jam with one loop of two bars.
    m.setMode (MainViewModes::jam);
    auto& jam = w.engine.getRiffRecorder();
    jam.prepare (48000.0, 128, 2);
    // At 48000 samples a second, 192000 samples last 4 seconds, so each of the two bars takes 2
    // seconds.
    juce::AudioBuffer<float> loop (2, 192000);
    for (int i = 0; i < loop.getNumSamples(); ++i)
        for (int c = 0; c < 2; ++c)
            loop.setSample (c, i, 0.2f * (float) std::sin (i * 0.03));
    ASSERT_TRUE (jam.setTwoParts (false));
    ASSERT_TRUE (jam.replacePartAudio (0, loop.getReadPointer (0), loop.getReadPointer (1), loop.getNumSamples(), 2));

    testsupport::TempFolder temp;
    auto& exports = m.getJamFiles().getExports();
    // A reference to the label itself, so each read gives the text shown at that moment.
    const auto& status = m.getJamView().getHeader().statusLabel;

    for (const auto* expected : { "Added to Practice  Tuesday-practice.wav", "Added to Practice  Tuesday-practice2.wav" })
    {
        // The same name is given both times. The first file is then taken, so the second export
        // gets a 2 at its end and does not overwrite it.
        exports.sendMixToPractice (temp / "Tuesday");
        EXPECT_EQ (status.getText(), expected);

        // Neither the song's nor the view's first song's preset comes into the rig.
        testsupport::pump (400);
        EXPECT_EQ (m.getPresets().getSelectedPresetName(), rig);
        EXPECT_EQ (status.getText(), expected) << "the status stays readable";
    }

    auto* view = m.getPracticeHost().getPracticeComponent();
    ASSERT_NE (view, nullptr);
    const auto& songs = view->getLibrary().songs;
    // One song from the file and two exports make three. The count is asserted because the lines
    // below index up to 2.
    ASSERT_EQ (songs.size(), 3u);
    // Starts at 1 to leave out the song that was there before. Both exports carry the plain title,
    // without the file name's ending or its number.
    for (size_t i = 1; i < 3; ++i)
    {
        EXPECT_EQ (songs[i].title, "Tuesday");
        EXPECT_EQ (songs[i].artist, "Jam");
        EXPECT_EQ (songs[i].preset, rig) << "the jam's preset, not another song's";
    }
    EXPECT_TRUE (juce::File (songs[2].audio).existsAsFile());

    // PRACTICE opens on its selected song, whose preset loads then.
    m.setMode (MainViewModes::practice);
    // "Blue Moon" is still the selected song, since the exports did not select theirs. Opening
    // PRACTICE therefore brings in its preset.
    EXPECT_TRUE (testsupport::pumpUntil ([&] { return m.getPresets().getSelectedPresetName() == "Edge of Breakup"; }, 5000));

    w.component.reset();
    practiceFile.deleteFile();
}
