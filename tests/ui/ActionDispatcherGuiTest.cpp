// Every action of the action table run by its default key, as X11 delivers
// it, in PLAY, PRACTICE and JAM: what it changes in the rig, the views and
// the files, or, for the windows that are not built yet, what it logs; the
// scene steps; and links handed over from outside, checked before any mode
// changes.

#include "SceneHarness.h"
#include "app/Diagnostics.h"
#include "app/MediaWriteHold.h"
#include "controls/KeyHints.h"
#include "controls/ShortcutManager.h"
#include "practice/PracticeComponent.h"
#include "look/Palette.h"
#include "settings/UserGuide.h"
#include "support/BeatJson.h"
#include "support/StubOpeners.h"
#include "support/WebLoopSamples.h"

class ActionDispatcherInspector
{
public:
    static int numTaps (MainComponent& m)   { return m.metronomePanel.getNumTaps(); }

    // A control of the main view by its component ID.
    static juce::Component* find (juce::Component& parent, const juce::String& id)
    {
        // The search is depth-first: a child is tested before its own children, and a whole branch
        // is finished before the next sibling. The first match wins, the parent itself is not
        // tested, and nullptr comes back when no descendant has the ID.
        for (auto* child : parent.getChildren())
        {
            if (child->getComponentID() == id)
                return child;

            if (auto* found = find (*child, id))
                return found;
        }

        return nullptr;
    }
};

using namespace scenetest;
using SM = ShortcutManager;
using Modes = MainViewModes;

namespace
{
    class ActionDispatcherGui : public Gui {};

    juce::String lastLogLine()
    {
        // An empty log gives an empty string, so a check on the line's text fails normally instead
        // of indexing at -1.
        const auto lines = Diagnostics::getLastLines();
        return lines.isEmpty() ? juce::String() : lines[lines.size() - 1];
    }

    // The key as X11 gives it to JUCE: letters lower-case with their text,
    // and a control character as the text of Ctrl+letter.
    juce::KeyPress typed (const juce::KeyPress& key)
    {
        const auto code = key.getKeyCode();

        // Only 'A' to 'Z' need the X11 form. Other keys keep their code, with a text character
        // only below 128; higher codes get the text 0.
        if (code < 'A' || code > 'Z')
            return juce::KeyPress (code, key.getModifiers(), code < 128 ? (juce::juce_wchar) code : 0);

        // For 'T' (84) this gives 84 - 65 + 97 = 116, which is 't'. With Ctrl the text becomes 84
        // - 65 + 1 = 20, while the key code stays the lower-case letter in both cases.
        const auto lower = (juce::juce_wchar) (code - 'A' + 'a');
        const auto text = key.getModifiers().isCtrlDown() ? (juce::juce_wchar) (code - 'A' + 1) : lower;
        return juce::KeyPress ((int) lower, key.getModifiers(), text);
    }

    // The flag says that the action is recording. JAM is tested first, so it wins whatever the
    // flag says; recording in PRACTICE falls through to the recorder panel, as everything does in
    // PLAY.
    const char* windowFor (int mode, bool recorder)
    {
        if (mode == Modes::jam)
            return "Jam window";

        return mode == Modes::practice && ! recorder ? "Practice view" : "recorder panel";
    }

    bool settingsShown (MainComponent& m)
    {
        // The window may not have been created yet, and one that was closed may still exist but be
        // hidden, so both a null pointer and an invisible window count as not shown.
        auto* window = m.getWindows().get (UtilityWindows::settings);
        return window != nullptr && window->isVisible();
    }

    // Looks only at the newest log line and compares its end, so whatever stands before the
    // message does not matter. Call it right after the action, before anything else is logged.
    bool loggedNotBuilt (int action, const char* window)
    {
        return lastLogLine().endsWith (SM::getActionLabel (action) + " asked for, but there is no " + window + " yet");
    }
}

TEST_F (ActionDispatcherGui, EveryActionRunsByItsKeyInEachMode)
{
    // The bindings are shared by the whole process, not held by the rig, so bindings left by
    // another test would otherwise change which key runs what.
    SM::resetToDefaults (true);
    // Declared before the rig, so it outlives it. The user guide case reads from it which file was
    // asked to be opened.
    testsupport::StubOpeners openers;
    Rig rig;
    auto& m = *rig;
    auto& modes = m.getViewModes();
    auto& midi = rig.engine.getMidiManager();
    // Two presets are enough for both steps to end on "Two" when they start at index 0. All four
    // scenes of "One" are named, so the scene steps below skip none of them.
    rig.addPreset (gainPreset ("One", { "A", "B", "C", "D" }, { 0.2f, 0.4f, 0.6f, 0.8f }));
    rig.addPreset (gainPreset ("Two", {}, { 1.0f }));
    m.getPresets().loadPreset (0);
    ASSERT_TRUE (rig.settle());

    const auto selected = [&] { return m.getPresets().getSelectedPresetName(); };

    // One rig serves all three modes, so what a toggle changes in one pass is still changed when
    // the next one starts.
    for (const int mode : { Modes::play, Modes::practice, Modes::jam })
    {
        // Runs through every action number, so an action added to the table is tried here without
        // being listed. If it has no case in the switch and is no looper action, the default
        // branch fails.
        for (int action = 0; action < SM::numActions; ++action)
        {
            SCOPED_TRACE (Modes::modeName (mode) + " " + SM::getActionId (action));

            // Each action starts from the same view: this mode, full view, no tool panel.
            modes.setMode (mode);
            modes.setMiniMode (false);

            for (int tool = 0; tool < Modes::numTools; ++tool)
                modes.setToolShown (tool, false);

            // The view is put back before each action but these states are not. The toggles are
            // therefore checked against the value read here, not against a fixed on or off.
            const auto muted = rig.engine.isOutputMuted();
            const auto clicking = rig.engine.getMetronome().isPlaying();
            const auto looping = rig.engine.getRecorder().isLoopPlayback();
            const auto jamLooping = rig.engine.getRiffRecorder().isLooping();
            const auto hints = SM::areKeyHintsShown();
            const auto set = midi.getControlSet();
            const auto taps = ActionDispatcherInspector::numTaps (m);
            const auto scene = m.getActiveScene();

            // What the save must write: a change the rig notices.
            if (action == SM::savePreset)
            {
                // The mode is part of the device name, so each pass chooses a device other than
                // the one saved in the pass before. With one fixed name, the later passes might
                // have no change to save.
                m.getKeysMidiInput().choose ("alsa:Keys " + juce::String (mode) + ":0", 0);
                ASSERT_TRUE (pumpUntil ([&] { return m.isRigModified(); }, 10000));
            }

            // Actions without a default key run as a MIDI control would run them.
            const auto key = SM::getDefaultKey (action);
            // Both ways return whether the action was handled, so the check on the result below
            // holds for keys and direct calls alike.
            auto run = [&] { return key.getKeyCode() != 0 ? m.keyPressed (typed (key)) : m.getActions().perform (action); };

            // The range test relies on the looper actions from clearLoop to loopBPlay having
            // consecutive numbers. Undoing a loop and saving a take lie apart from them and are
            // named one by one. An unrelated action numbered inside the range would be expected to
            // do nothing outside JAM.
            const auto looper = (action >= SM::clearLoop && action <= SM::loopBPlay) || action == SM::undoLoop
                                || action == SM::saveTake;

            // Handled apart because the action has to run inside opensMenu. The loop then moves
            // on, since the general check below would run it a second time.
            if (action == SM::presetBrowser)
            {
                EXPECT_TRUE (opensMenu (m, [&] { EXPECT_TRUE (run()); }));
                continue;
            }

            // Looper keys outside JAM go on to the next handler.
            EXPECT_EQ (run(), ! looper || mode == Modes::jam);

            // The action has already run exactly once at this point. The cases look only at what
            // it left behind, and wait where the effect arrives later through the message loop.
            switch (action)
            {
                case SM::play: case SM::stop: case SM::record: case SM::loop:
                    // Outside the views not built yet, the recorder panel takes them; in
                    // PRACTICE the Practice view does, but for recording.
                    if (mode == Modes::practice && action != SM::record)
                    {
                        // The recorder's loop switch must also stay as it was, which shows that
                        // the key did not reach the recorder as well as the Practice view.
                        EXPECT_FALSE (loggedNotBuilt (action, "Practice view")) << lastLogLine();
                        EXPECT_EQ (rig.engine.getRecorder().isLoopPlayback(), looping);
                    }
                    else if (juce::String (windowFor (mode, action == SM::record)) == "recorder panel")
                    {
                        // Reached by all four actions in PLAY and by recording in PRACTICE. The
                        // name is compared as a juce::String because comparing two char pointers
                        // would compare addresses, not text.
                        EXPECT_FALSE (loggedNotBuilt (action, "recorder panel")) << lastLogLine();

                        if (action == SM::loop)
                            EXPECT_NE (rig.engine.getRecorder().isLoopPlayback(), looping);

                        // A take never records out of sight.
                        if (action == SM::record)
                            EXPECT_TRUE (modes.isToolLaidOut (Modes::recorder));
                    }
                    else
                    {
                        // In JAM the Jam view takes them.
                        EXPECT_FALSE (loggedNotBuilt (action, windowFor (mode, action == SM::record))) << lastLogLine();

                        if (action == SM::loop)
                            EXPECT_NE (rig.engine.getRiffRecorder().isLooping(), jamLooping);

                        // Stops the Jam view after each of the four actions, so that what one of
                        // them started does not run on into the next.
                        m.getJamView().stop();
                    }
                    break;

                case SM::previousPreset:
                case SM::nextPreset:
                    // From index 0 of two presets, the next one is 1, and the previous one wraps
                    // round to 1 too, so both actions share one expectation.
                    EXPECT_TRUE (pumpUntil ([&] { return selected() == "Two"; }, 10000)) << selected();
                    // Goes back to "One", because the scene actions later in the loop need its
                    // four scenes.
                    m.getPresets().loadPreset (0);
                    ASSERT_TRUE (rig.settle());
                    break;

                case SM::savePreset:
                    EXPECT_TRUE (pumpUntil ([&] { return ! m.isRigModified(); }, 10000));
                    // A library newly made on the profile folder is asked, so the check is on what
                    // was stored and not on the state the main view holds.
                    EXPECT_EQ (PresetLibrary (profile()).getPreset (0)->keysDevice, "alsa:Keys " + juce::String (mode) + ":0");
                    break;

                case SM::sceneA: case SM::sceneB: case SM::sceneC: case SM::sceneD:
                    // The four scene actions must be numbered in a row: sceneC - sceneA is 2, the
                    // index of the third scene.
                    EXPECT_TRUE (pumpUntil ([&] { return m.getActiveScene() == action - SM::sceneA; }, 10000));
                    break;

                case SM::toggleTuner:      EXPECT_TRUE (modes.isToolShown (Modes::tuner)); break;
                case SM::toggleMetronome:  EXPECT_TRUE (modes.isToolShown (Modes::metronome)); break;
                case SM::toggleRecorder:   EXPECT_TRUE (modes.isToolShown (Modes::recorder)); break;
                // The key of the current mode leads back to PLAY. From PLAY or JAM this action
                // goes to PRACTICE, and from PRACTICE to PLAY; the Jam action below works the same
                // way.
                case SM::togglePractice:   EXPECT_EQ (modes.getMode(), mode == Modes::practice ? Modes::play : Modes::practice); break;
                case SM::toggleJam:        EXPECT_EQ (modes.getMode(), mode == Modes::jam ? Modes::play : Modes::jam); break;
                case SM::showPlay:         EXPECT_EQ (modes.getMode(), Modes::play); break;
                case SM::toggleMiniMode:   EXPECT_TRUE (modes.isMiniMode()); break;
                case SM::mute:             EXPECT_NE (rig.engine.isOutputMuted(), muted); break;
                case SM::metronomeClick:   EXPECT_NE (rig.engine.getMetronome().isPlaying(), clicking); break;
                case SM::tapTempo:         EXPECT_EQ (ActionDispatcherInspector::numTaps (m), taps + 1); break;
                case SM::openSettings:
                    EXPECT_TRUE (settingsShown (m));
                    // The second press has to close the window again, which also leaves it shut
                    // for the next action. It sends the key directly, so this action must keep a
                    // default key.
                    EXPECT_TRUE (m.keyPressed (typed (key)));
                    EXPECT_FALSE (settingsShown (m));
                    break;
                case SM::openUserGuide:
                    EXPECT_TRUE (UserGuide::getPageFile().existsAsFile());
                    EXPECT_TRUE (pumpUntil ([&] { return openers.recorded().contains (UserGuide::getPageFile().getFullPathName()); }, 10000));
                    break;
                case SM::toggleKeyHints:   EXPECT_NE (SM::areKeyHintsShown(), hints); break;

                case SM::nextScene:
                case SM::previousScene:
                    // A step back is written as +3 so that the sum never goes negative: from scene
                    // 0 it gives (0 + 3) % 4 = 3. A step forward from scene 3 gives 4 % 4 = 0.
                    EXPECT_TRUE (pumpUntil ([&] { return m.getActiveScene() == (scene + (action == SM::nextScene ? 1 : 3)) % 4; },
                                            10000));
                    break;

                case SM::switchControlSet:
                    EXPECT_EQ (midi.getControlSet(), set == 1 ? 2 : 1);
                    EXPECT_TRUE (m.getControlSetNotice().isShowing());
                    EXPECT_EQ (m.getControlSetNotice().getText(), "Control set " + juce::String (midi.getControlSet()));
                    break;

                default:
                    // Only looper actions may lack a case of their own. Any other action that gets
                    // here stops the test, so a new one cannot pass unchecked.
                    ASSERT_TRUE (looper);

                    if (mode == Modes::jam)
                        EXPECT_FALSE (loggedNotBuilt (action, "Jam window")) << lastLogLine();

                    break;
            }
        }
    }

    // What the actions left: key hints and the click off again.
    SM::setKeyHintsShown (false);
    rig.engine.getMetronome().setPlaying (false, false);

    // A rebound key runs its action, the old key runs nothing, and the file keeps it.
    modes.setMode (Modes::play);
    // The tuner is hidden first, so that finding it still hidden after the old key proves that the
    // key did nothing.
    modes.setToolShown (Modes::tuner, false);
    ASSERT_TRUE (SM::setKey (SM::toggleTuner, SM::ctrlKey ('T', 't')));
    EXPECT_FALSE (m.keyPressed (typed (juce::KeyPress ('T'))));
    EXPECT_FALSE (modes.isToolShown (Modes::tuner));
    EXPECT_TRUE (m.keyPressed (typed (SM::ctrlKey ('T', 't'))));
    EXPECT_TRUE (modes.isToolShown (Modes::tuner));
    EXPECT_TRUE (SM::getFile().loadFileAsString().contains ("key=\"ctrl + T\""));
    // Puts the default keys back, as the changed binding would otherwise stay in the shared table
    // for the tests that follow.
    SM::resetToDefaults (true);
}

TEST_F (ActionDispatcherGui, TheMainViewsButtonsCarryTheirActionsAndBadges)
{
    SM::resetToDefaults (true);
    Rig rig;
    auto& m = *rig;
    rig.addPreset (gainPreset ("One", { "A", "B" }, { 0.2f, 0.4f }));
    m.getPresets().loadPreset (0);
    ASSERT_TRUE (rig.settle());

    const std::pair<const char*, int> tagged[] = {
        { "toolTuner", SM::toggleTuner }, { "toolMetronome", SM::toggleMetronome }, { "toolRecorder", SM::toggleRecorder },
        { "toolSettings", SM::openSettings }, { "presetSave", SM::savePreset },
    };

    for (const auto& [id, action] : tagged)
    {
        SCOPED_TRACE (id);
        auto* button = ActionDispatcherInspector::find (m, id);
        ASSERT_NE (button, nullptr);
        EXPECT_EQ (KeyHints::actionForComponent (button), action);
    }

    // With key hints on, the tuner button shows T at its top-right corner.
    SM::setKeyHintsShown (true);
    auto* tuner = ActionDispatcherInspector::find (m, "toolTuner");
    // The badge is sampled 17 pixels left of the button's top-right corner and 2 below it: a
    // corner at (100, 40) gives (83, 42). The corner is converted to the main view's coordinates
    // because the snapshot is of the whole view. The loop above has already asserted that the
    // button exists.
    const auto corner = m.getLocalArea (tuner, tuner->getLocalBounds()).getTopRight() + juce::Point<int> (-17, 2);
    const auto withHints = m.createComponentSnapshot (m.getLocalBounds()).getPixelAt (corner.x, corner.y);
    EXPECT_EQ (withHints.getARGB(), Palette::window.getARGB());
    SM::setKeyHintsShown (false);
    // The same pixel must change when the hints go off; otherwise the colour found above could
    // have been the button's own.
    EXPECT_NE (m.createComponentSnapshot (m.getLocalBounds()).getPixelAt (corner.x, corner.y).getARGB(), withHints.getARGB());
}

TEST_F (ActionDispatcherGui, SceneStepsSkipScenesWithoutAName)
{
    Rig rig;
    auto& m = *rig;
    // The middle scene of "AC" has an empty name and there is no fourth one, so only scenes 0 and
    // 2 can be reached by stepping. "Alone" names no scene at all.
    rig.addPreset (gainPreset ("AC", { "A", "", "C" }, { 0.2f, 0.4f, 0.6f }));
    rig.addPreset (gainPreset ("Alone", {}, { 0.5f }));

    struct Case { int preset, from, action, to; };
    // In "AC", next from 0 passes over 1 to reach 2, and next from 2 passes over 3 and wraps to 0.
    // The previous steps meet the same gaps the other way round. In "Alone" both directions stay
    // on 0.
    const Case cases[] = {
        { 0, 0, SM::nextScene, 2 }, { 0, 2, SM::nextScene, 0 },
        { 0, 0, SM::previousScene, 2 }, { 0, 2, SM::previousScene, 0 },
        { 1, 0, SM::nextScene, 0 }, { 1, 0, SM::previousScene, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.preset) + " " + SM::getActionId (c.action) + " from " + juce::String (c.from));
        m.getPresets().loadPreset (c.preset);
        ASSERT_TRUE (rig.settle());
        m.getSceneCommands().switchScene (c.from);
        // The starting scene must have arrived before the step is made, or the step would be
        // counted from the wrong scene.
        ASSERT_TRUE (pumpUntil ([&] { return m.getActiveScene() == c.from; }, 10000));

        // The action counts as handled even when there is no other scene to go to, as in the two
        // rows for "Alone".
        EXPECT_TRUE (m.getActions().perform (c.action));
        // The result of the wait is not used: if it times out, the comparison below reports the
        // scene that was reached.
        pumpUntil ([&] { return m.getActiveScene() == c.to; }, 5000);
        EXPECT_EQ (m.getActiveScene(), c.to);
    }
}

TEST_F (ActionDispatcherGui, WhileTheMediaFolderMovesWhatMayWriteMediaWaitsAndTheRestRuns)
{
    Rig rig;
    auto& m = *rig;
    auto& modes = m.getViewModes();
    rig.addPreset (gainPreset ("One", { "A", "B" }, { 0.2f, 0.4f }));
    m.getPresets().loadPreset (0);
    ASSERT_TRUE (rig.settle());
    modes.setMode (Modes::play);

    {
        // The hold lasts until the closing brace, so it needs a named object. The waiting action
        // has to run as the hold ends, because JAM is expected right after the brace with no
        // messages pumped in between.
        const MediaWriteHold::Scope moving;

        // Leaving PLAY for JAM (which saves jams) waits; a scene switch does not.
        EXPECT_TRUE (m.getActions().perform (SM::toggleJam));
        // Asked for after the Jam action, yet it takes effect first: a waiting action does not
        // hold up the ones behind it that write no media.
        EXPECT_TRUE (m.getActions().perform (SM::sceneB));
        pumpUntil ([&] { return m.getActiveScene() == 1; }, 5000);
        EXPECT_EQ (m.getActiveScene(), 1);
        // Checked only after the wait for the scene, so the Jam action has had time to slip
        // through if it were merely delayed.
        EXPECT_EQ (modes.getMode(), Modes::play);
    }

    // Once the move is over the action runs.
    EXPECT_EQ (modes.getMode(), Modes::jam);
    EXPECT_TRUE (ActionDispatcher::mayWriteMedia (SM::record));
    EXPECT_FALSE (ActionDispatcher::mayWriteMedia (SM::nextPreset));
}

TEST_F (ActionDispatcherGui, LinksFromOutsideAreCheckedBeforeTheModeChanges)
{
    Rig rig;
    auto& m = *rig;
    auto& modes = m.getViewModes();

    const auto beatText = testsupport::beatJson (testsupport::silentGrid(), testsupport::silentGrid()).toStdString();
    const auto beatLink = "tonmarr://beats/import?data=" + testsupport::base64Url (beatText.data(), beatText.size());
    const auto practiceLink = testsupport::linkFor (testsupport::sampleLoop());

    TempFolder folder;
    const auto oversized = folder / "big.tonmarr-practice";
    // The text is 9000 spaces and two braces, 9002 characters in all, under the extension of a
    // practice file, so the name gives no reason to refuse it.
    ASSERT_TRUE (oversized.replaceWithText (juce::String::repeatedString (" ", 9000) + "{}"));
    const auto wrongType = folder / "loop.sh";
    // The content is a complete sample loop, which leaves the file's type as the reason for
    // refusing it.
    ASSERT_TRUE (wrongType.replaceWithText (webLoopToJsonText (testsupport::sampleLoop(), false)));

    struct Case { const char* what; juce::String text; int mode; };
    const Case cases[] = {
        { "text that is no link", "hello", Modes::play },
        { "a beat link that does not decode", "tonmarr://beats/import?data=%%%", Modes::play },
        { "a practice link that does not decode", "tonmarr://practice/save?data=e30", Modes::play },
        { "a relative path", "loops/a.tonmarr-practice", Modes::play },
        { "an oversized practice file", oversized.getFullPathName(), Modes::play },
        { "a file of another type", "file://" + wrongType.getFullPathName(), Modes::play },
        { "a beat link", beatLink, Modes::jam },
        { "a practice link", practiceLink, Modes::practice },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Every row starts in PLAY, so a refused link shows as no change of mode and an accepted
        // one as a change to JAM or PRACTICE.
        modes.setMode (Modes::play);
        m.handleExternalLink (c.text);
        EXPECT_EQ (modes.getMode(), c.mode);

        // A refused link must also leave its reason as the newest log line. Either wording will
        // do, as links and practice loops are reported differently.
        if (c.mode == Modes::play)
            EXPECT_TRUE (lastLogLine().contains ("Link ignored: ") || lastLogLine().contains ("Web loop not imported: "))
                << lastLogLine();
    }

    // The practice link went to the Practice view's import dialog, where the
    // player picks its song; nothing is filed before they answer.
    // (The beat link's offer to save it in My Beats is open too.)
    EXPECT_TRUE (pumpUntil ([]
    {
        // All open modal components are searched by name, because the beat link's offer may be
        // open too and the order of the two is not fixed.
        auto& modal = *juce::ModalComponentManager::getInstance();
        for (int i = 0; i < modal.getNumModalComponents(); ++i)
            if (modal.getModalComponent (i)->getName() == "Import YouTube Loop")
                return true;
        return false;
    }, 5000));
    auto* view = m.getPracticeHost().getPracticeComponent();
    ASSERT_NE (view, nullptr);
    for (const auto& song : view->getLibrary().songs)
        EXPECT_TRUE (song.webLoops.empty()) << song.title;
}
