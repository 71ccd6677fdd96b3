// The scene bar and its commands on a real main component: adding, naming,
// renaming and copying scenes through their alert windows, the checks of the
// names and where they are stored, the scene menu, the keys 1 to 4 and the
// tooltips, with test plug-ins whose states the scenes switch.

#include "ui/SceneHarness.h"
#include "app/UiSettings.h"
#include "controls/ShortcutManager.h"

using namespace scenetest;

namespace
{
// The fixture adds nothing of its own: it takes over the suite set-up of Gui, which prepares the
// display before the first test. The tests build their Rig in the test body, so the main component
// and the alerts left open are gone when the test returns.
class SceneCommandsGui : public Gui {};

using I = SceneCommandsInspector;

// Reads the names through a second PresetLibrary opened on the same profile folder, so a test
// compares what reached the disk and not what the running library holds in memory. The result has
// four entries, A to D, with an empty string for a scene without a name.
juce::StringArray storedSceneNames (int preset = 0)
{
    PresetLibrary fresh (profile());
    juce::StringArray names;
    for (int s = 0; s < 4; ++s)
        names.add (fresh.getSceneName (preset, s));
    return names;
}

juce::String field (juce::AlertWindow& alert, const juce::String& name)
{
    auto* editor = alert.getTextEditor (name);
    return editor != nullptr ? editor->getText() : juce::String ("<none>");
}

// ASSERT leaves this helper but not the test that called it: a null alert or a missing field is
// recorded as a failure and the test runs on. A test that then uses the pointer itself has to
// check it first.
void setField (juce::AlertWindow* alert, const juce::String& name, const juce::String& text)
{
    ASSERT_NE (alert, nullptr);
    ASSERT_NE (alert->getTextEditor (name), nullptr) << name;
    alert->getTextEditor (name)->setText (text);
}

// The click is posted, so the dialog opens while waitForAlert runs the message loop. The refusal
// shown without a preset has the same title, so the tests tell the two apart by message and
// buttons.
juce::AlertWindow* openAddDialog (MainComponent& m)
{
    I::addSceneButton (m).triggerClick();
    return waitForAlert ("Add a Scene");
}

// Turns a menu into lines that can be compared: the id, a space, the text, then " [x]" if ticked;
// a greyed item has "-" before its text. A separator has id 0 and no text and reads "0 ". Submenu
// entries follow their parent, indented by two spaces, one level deep and without their tick or
// enabled state.
juce::StringArray itemTexts (const juce::PopupMenu& menu)
{
    juce::StringArray texts;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        auto& item = it.getItem();
        texts.add (juce::String (item.itemID) + (item.isEnabled ? " " : " -") + item.text + (item.isTicked ? " [x]" : ""));
        if (item.subMenu != nullptr)
            for (juce::PopupMenu::MenuItemIterator sub (*item.subMenu); sub.next();)
                texts.add ("  " + juce::String (sub.getItem().itemID) + " " + sub.getItem().text);
    }
    return texts;
}
}

// Takes one preset from one scene to four. The steps build on each other: the guide must have been
// shown and closed before the later dialogs can prove that it stays away, and the last checks need
// four stored names.
TEST_F (SceneCommandsGui, TheFirstPlusAsksForTwoNamesLaterOnesForOneAndFourScenesHideIt)
{
    Rig rig;
    auto& m = *rig;
    m.getPresets().loadPreset (rig.addPreset (gainPreset ("Stage", {}, { 0.4f })));
    ASSERT_EQ (m.getPresets().getSelectedPresetName(), "Stage");
    EXPECT_TRUE (I::sceneButton (m, 0).isVisible());
    EXPECT_FALSE (I::sceneButton (m, 1).isVisible());
    EXPECT_EQ (I::sceneButton (m, 0).getTooltip(), "Scene A. Use + to add scenes.");

    // The first "+": the sound playing now and the new scene B.
    auto* alert = openAddDialog (m);
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (messageOf (*alert), "Scenes switch between sounds in this preset. Name the sound you have now (scene A) "
                                   "and the new scene B, up to 3 characters each. B starts as a copy of A.");
    EXPECT_EQ (field (*alert, "first"), "A");
    EXPECT_EQ (field (*alert, "name"), "B");
    EXPECT_EQ (buttonsOf (*alert), juce::StringArray ({ "Add", "Preset Manager...", "Cancel" }));

    // Four characters and more are cut to three.
    setField (alert, "first", "Verse");
    // The spaces show the order of the clean-up: trimmed first and then cut, " Chorus " becomes
    // "Cho". Cut first, it would be " Ch" and end as "Ch".
    setField (alert, "name", " Chorus ");
    answer (alert, juce::KeyPress::returnKey);

    EXPECT_EQ (storedSceneNames(), juce::StringArray ({ "Ver", "Cho", "", "" }));
    EXPECT_EQ (I::sceneButton (m, 0).getButtonText(), "Ver");
    EXPECT_EQ (I::sceneButton (m, 1).getButtonText(), "Cho");
    EXPECT_TRUE (I::sceneButton (m, 1).isVisible());
    // The new names went straight into the library, as the line above the buttons' checks shows,
    // so there is nothing left to save and the rig must not count as modified.
    EXPECT_FALSE (m.isRigModified());

    // The scene guide comes once, after the first scene added.
    auto* guide = waitForAlert ("How scenes work");
    ASSERT_NE (guide, nullptr);
    EXPECT_TRUE (messageOf (*guide).startsWith ("Each scene is its own version of every plugin's settings in this preset."));
    EXPECT_EQ (buttonsOf (*guide), juce::StringArray ({ "OK" }));
    answer (guide, juce::KeyPress::escapeKey);
    EXPECT_TRUE (UiSettings::getSceneGuideShown());

    // B started as a copy of A: the key 2 switches to it and the sound stays.
    EXPECT_TRUE (m.keyPressed (juce::KeyPress ('2')));
    EXPECT_EQ (m.getActiveScene(), 1);
    // The preset was built with one gain, so B had no state of its own before the dialog. Reading
    // 0.4 after the switch fits a copy of A.
    EXPECT_NEAR (rig.gain(), 0.4f, 1.0e-4f);

    // Later ones ask for one name, for the first free scene.
    for (auto [letter, name] : { std::pair<const char*, const char*> { "C", "Sol" }, { "D", "Out" } })
    {
        // C has to come before D, because the dialog takes the first scene that is still free and
        // offers its letter as the name.
        alert = openAddDialog (m);
        ASSERT_NE (alert, nullptr) << letter;
        EXPECT_EQ (field (*alert, "first"), "<none>");
        EXPECT_EQ (field (*alert, "name"), letter);
        EXPECT_EQ (messageOf (*alert), "Scene " + juce::String (letter) + " starts as a copy of the first scene, then keeps its "
                                       "own settings for every plugin. Name it with up to 3 characters.");
        setField (alert, "name", name);
        answer (alert, juce::KeyPress::returnKey);
        // Gives a guide opened by mistake time to appear; without the pause the check for no alert
        // could pass too early.
        pump (100);
        EXPECT_EQ (topAlert(), nullptr) << "the guide shows only once";
    }

    EXPECT_EQ (storedSceneNames(), juce::StringArray ({ "Ver", "Cho", "Sol", "Out" }));
    EXPECT_FALSE (I::addSceneButton (m).isVisible());
    // The button is hidden now, so the dialog is asked for directly. With four named scenes there
    // is no free one, and no window may open.
    m.getSceneCommands().showAddSceneDialog();
    pump (100);
    EXPECT_EQ (topAlert(), nullptr);
    EXPECT_FALSE (m.getSceneCommands().showHowScenesWork());
}

TEST_F (SceneCommandsGui, WithoutAPresetScenesCannotBeAdded)
{
    Rig rig;
    // A new Rig has an empty library and nothing is loaded, so the button leads to a refusal. The
    // alert is left open here, and the destructor of Rig closes it.
    auto* alert = openAddDialog (*rig);
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (messageOf (*alert), "Scenes belong to a preset. Save this rig as a preset first, then add scenes to it.");
    EXPECT_EQ (buttonsOf (*alert), juce::StringArray ({ "OK" }));
}

TEST_F (SceneCommandsGui, NamesAreAllCheckedBeforeAnyIsStored)
{
    Rig rig;
    auto& m = *rig;
    m.getPresets().loadPreset (rig.addPreset (gainPreset ("Stage", { "X", "vs", "", "" }, { 0.4f, 0.8f })));

    using List = SceneCommands::SceneNameList;
    // A case gives scene indexes with their new names, the expected error (empty if the names are
    // accepted) and the names the library must hold afterwards.
    struct Case { const char* what; List names; juce::String error; juce::StringArray stored; };
    // The cases share one library, so the accepted one comes last and the refused ones can expect
    // the starting names. In the swap the final names vs, X and Z all differ, so the check for
    // doubles passes; the refusal comes during storing, when A asks for vs while B still has it. C
    // must not keep its Z then.
    const Case cases[] = {
        { "case does not make a name new", { { 0, "VS" } }, "Two scenes can't share the name \"VS\".", { "X", "vs", "", "" } },
        { "spaces are no name", { { 2, "   " } }, "Enter a name for scene C.", { "X", "vs", "", "" } },
        { "a refusal after a good name stores neither", { { 2, "New" }, { 3, "x" } },
          "Two scenes can't share the name \"X\".", { "X", "vs", "", "" } },
        { "a swap that meets itself on the way puts back what it stored", { { 2, "Z" }, { 0, "vs" }, { 1, "X" } },
          "Another scene already has that name.", { "X", "vs", "", "" } },
        { "long names are cut", { { 2, " Solo " } }, "", { "X", "vs", "Sol", "" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Despite its name, the call also stores the names when it finds no fault, which is why
        // the disk is read after it. An empty result means success.
        EXPECT_EQ (m.getSceneCommands().validateSceneNames (0, c.names), c.error);
        EXPECT_EQ (storedSceneNames(), c.stored);
    }

    // The library holds one preset, so index 5 matches none and the call answers with an error
    // text.
    EXPECT_EQ (m.getSceneCommands().validateSceneNames (5, { { 0, "A" } }), "The preset is no longer in the library.");

    // The rename dialog shows the same refusal.
    I::chooseSceneMenuItem (m, 0, 3);
    // Item 3 of the scene menu opens this dialog. Scene A is still X here, and VS will collide
    // with the vs of scene B, since upper and lower case count as the same.
    auto* alert = waitForAlert ("Rename Scene");
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (messageOf (*alert), "Up to 3 characters (like VS, CH, SOL).");
    EXPECT_EQ (field (*alert, "name"), "X");
    EXPECT_EQ (buttonsOf (*alert), juce::StringArray ({ "Rename", "Cancel" }));
    // The name field has the keys, its text selected: typing replaces it.
    ASSERT_NE (alert->getTextEditor ("name"), nullptr);
    EXPECT_TRUE (alert->getTextEditor ("name")->hasKeyboardFocus (false));
    EXPECT_EQ (alert->getTextEditor ("name")->getHighlightedText(), "X");
    setField (alert, "name", "VS");
    answer (alert, juce::KeyPress::returnKey);
    auto* refusal = waitForAlert ("Could not rename the scene");
    ASSERT_NE (refusal, nullptr);
    EXPECT_EQ (messageOf (*refusal), "Two scenes can't share the name \"VS\".");
    answer (refusal, juce::KeyPress::returnKey);

    // An unnamed scene is named, not renamed.
    I::chooseSceneMenuItem (m, 3, 3);
    // The same menu item serves a scene without a name, with another title and button. The field
    // already holds the letter, so Enter alone stores D. The "Sol" expected below comes from the
    // last case of the table.
    alert = waitForAlert ("Name Scene D");
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (field (*alert, "name"), "D");
    EXPECT_EQ (buttonsOf (*alert), juce::StringArray ({ "Name", "Cancel" }));
    answer (alert, juce::KeyPress::returnKey);
    EXPECT_EQ (storedSceneNames(), juce::StringArray ({ "X", "vs", "Sol", "D" }));
    EXPECT_EQ (I::sceneButton (m, 3).getButtonText(), "D");
}

// A dialog belongs to the preset it was opened for. If its answer went to whatever preset is
// selected at that moment, a scene of Two would be renamed, added or overwritten by a choice made
// for One.
TEST_F (SceneCommandsGui, ADialogLeftOpenWhileAnotherPresetLoadsDoesNothing)
{
    Rig rig;
    auto& m = *rig;
    m.getPresets().loadPreset (rig.addPreset (gainPreset ("One", { "A", "B", "", "" }, { 0.4f, 0.8f })));
    rig.addPreset (gainPreset ("Two", { "Ver", "", "", "" }, { 1.0f }));

    for (auto* title : { "Add a Scene", "Rename Scene", "Copy Scene" })
    {
        SCOPED_TRACE (title);
        // Starts each round from One again, as the round before ended with Two loaded.
        m.getPresets().loadPreset (0);

        if (juce::String (title) == "Add a Scene")
            I::addSceneButton (m).triggerClick();
        else if (juce::String (title) == "Rename Scene")
            I::chooseSceneMenuItem (m, 0, 3);
        else
            I::chooseSceneMenuItem (m, 0, 11);

        auto* alert = waitForAlert (title);
        ASSERT_NE (alert, nullptr);

        // The copy dialog is a plain confirmation without a name field; the other two get a valid
        // new name, so that a refusal of the text cannot hide a wrong store.
        if (alert->getTextEditor ("name") != nullptr)
            setField (alert, "name", "New");

        m.getPresets().loadPreset (1);
        ASSERT_EQ (m.getPresets().getSelectedPresetName(), "Two");
        // Enter is the answer that would carry out the action. Afterwards both presets are read
        // from disk, since the wrong one could have been changed too.
        answer (alert, juce::KeyPress::returnKey);
        pump (100);
        EXPECT_EQ (topAlert(), nullptr);
        EXPECT_EQ (storedSceneNames (0), juce::StringArray ({ "A", "B", "", "" }));
        EXPECT_EQ (storedSceneNames (1), juce::StringArray ({ "Ver", "", "", "" }));
        EXPECT_FALSE (m.isRigModified());
    }
}

TEST_F (SceneCommandsGui, AReadOnlyLibraryRefusesARenameVisiblyAndKeepsItsFile)
{
    Rig rig;
    auto& m = *rig;
    m.getPresets().loadPreset (rig.addPreset (gainPreset ("Stage", { "Ver", "Cho", "", "" }, { 0.4f, 0.8f })));

    // A newer program wrote the file: it is read-only for this run.
    const auto file = m.getPresetLibrary().getLibraryFile();
    // The edited text is kept to compare the file with it at the end. If the version attribute
    // were not found, nothing would be replaced, and the check that the library is not writable
    // would stop the test.
    const auto text = file.loadFileAsString().replace ("version=\"2\"", "version=\"3\"");
    ASSERT_TRUE (file.replaceWithText (text));
    m.getPresetLibrary().reload();
    ASSERT_FALSE (m.getPresetLibrary().isWritable());
    // The rename below works on the selected preset, so the selection has to survive the reload.
    ASSERT_EQ (m.getPresets().getSelectedPresetName(), "Stage");

    I::chooseSceneMenuItem (m, 1, 3);
    auto* alert = waitForAlert ("Rename Scene");
    setField (alert, "name", "Sol");
    answer (alert, juce::KeyPress::returnKey);

    auto* refusal = waitForAlert ("Could not rename the scene");
    ASSERT_NE (refusal, nullptr);
    EXPECT_TRUE (messageOf (*refusal).startsWith ("The scene names could not be stored in the preset library, so the "
                                                  "preset was left unchanged."));
    // The refusal must leave three places as they were: the file, the button and the names the
    // library holds in memory.
    EXPECT_EQ (file.loadFileAsString(), text);
    EXPECT_EQ (I::sceneButton (m, 1).getButtonText(), "Cho");
    EXPECT_EQ (m.getPresetLibrary().getSceneName (0, 1), "Cho");
}

TEST_F (SceneCommandsGui, TheSceneMenuCopiesScenesIntoThePlugins)
{
    Rig rig;
    auto& m = *rig;
    m.getPresets().loadPreset (rig.addPreset (gainPreset ("Stage", { "Ver", "Cho", "", "" }, { 0.4f, 1.2f })));
    ASSERT_NEAR (rig.gain(), 0.4f, 1.0e-4f);
    // Plug-in states are not read during the pause after a load, and the copies below need the
    // current ones.
    ASSERT_TRUE (rig.settle());

    // The source scene is missing from its own copy list, and the destinations have the ids 10
    // plus the scene index: 11 for B, 12 for C, 13 for D. The tick follows the present setting, so
    // the expected text is built from it.
    EXPECT_EQ (itemTexts (I::sceneMenu (m, 0)).joinIntoString ("|"),
               juce::StringArray ({ "0 Scene A", "3 Rename scene...", "4 Set up scenes in Preset Manager...",
                                    "0 Copy to scene", "  11 Scene Cho", "  12 Scene C (new)", "  13 Scene D (new)",
                                    I::chainView (m).getShowSceneLetters() ? "5 Show scene letters on plugins [x]"
                                                                            : "5 Show scene letters on plugins",
                                    "0 ", "1 Learn keyboard shortcut...",
                                    "2 Learn MIDI control..." }).joinIntoString ("|"));

    // The keys switch scenes and load their states.
    EXPECT_TRUE (m.keyPressed (juce::KeyPress ('2')));
    EXPECT_NEAR (rig.gain(), 1.2f, 1.0e-4f);
    EXPECT_TRUE (m.keyPressed (juce::KeyPress ('1')));
    EXPECT_NEAR (rig.gain(), 0.4f, 1.0e-4f);
    // Switching loads other states into the plug-ins but is no edit of the preset.
    EXPECT_FALSE (m.isRigModified());

    // Copying A onto the named B asks first.
    I::chooseSceneMenuItem (m, 0, 11);
    auto* confirm = waitForAlert ("Copy Scene");
    ASSERT_NE (confirm, nullptr);
    EXPECT_EQ (messageOf (*confirm), "Replace scene Cho with the settings from scene Ver? The destination keeps its name. "
                                     "Save the preset to keep this change.");
    EXPECT_EQ (buttonsOf (*confirm), juce::StringArray ({ "Copy", "Cancel" }));
    answer (confirm, juce::KeyPress::returnKey);
    // Unlike a new name, copied settings stay in the rig until the preset is saved. B played 1.2
    // before and must now play 0.4.
    EXPECT_TRUE (m.isRigModified());
    EXPECT_TRUE (m.keyPressed (juce::KeyPress ('2')));
    EXPECT_NEAR (rig.gain(), 0.4f, 1.0e-4f);

    // Onto the unnamed C: at once, and C is named and stored.
    I::chooseSceneMenuItem (m, 1, 12);
    pump (100);
    EXPECT_EQ (topAlert(), nullptr);
    // Without a name of its own the new scene takes its letter. B has held 0.4 since the copy
    // above, so C plays 0.4 as well.
    EXPECT_EQ (storedSceneNames(), juce::StringArray ({ "Ver", "Cho", "C", "" }));
    EXPECT_TRUE (I::sceneButton (m, 2).isVisible());
    EXPECT_TRUE (m.keyPressed (juce::KeyPress ('3')));
    EXPECT_NEAR (rig.gain(), 0.4f, 1.0e-4f);

    // A confirmation left open while the scenes changed is dropped.
    I::chooseSceneMenuItem (m, 2, 10);
    confirm = waitForAlert ("Copy Scene");
    ASSERT_NE (confirm, nullptr);
    // Called on the component directly, the key reaches it although the alert is modal. It moves
    // the active scene from C to A, so the confirmation no longer fits what it asked about.
    EXPECT_TRUE (m.keyPressed (juce::KeyPress ('1')));
    answer (confirm, juce::KeyPress::returnKey);
    EXPECT_EQ (topAlert(), nullptr);

    // The letters switch is stored.
    const auto letters = I::chainView (m).getShowSceneLetters();
    // The setting is compared with its earlier value and not with a fixed one, so the test works
    // from either state.
    I::chooseSceneMenuItem (m, 0, 5);
    EXPECT_NE (I::chainView (m).getShowSceneLetters(), letters);
    EXPECT_NE (UiSettings::getShowPluginSceneLetters(), letters);
}

TEST_F (SceneCommandsGui, ACopyThePluginsRefuseNamesNoScene)
{
    Rig rig;
    auto& m = *rig;
    auto preset = gainPreset ("Stage", { "Ver", "", "", "" }, { 0.4f, 1.2f });
    // Replaces the state of B (1.2) with one the test plug-in refuses to load. A stays valid, so
    // loading the preset still works.
    preset.guitarSlots.getReference (0).sceneStates[1] = refusedGainFixtureState (kit());
    m.getPresets().loadPreset (rig.addPreset (preset));
    ASSERT_TRUE (rig.settle());
    // Taken after the load, so that a change can come from the copy alone.
    const auto revision = m.getPresetLibrary().getRevision();

    // The unnamed B copied onto the playing A would be named B, but the
    // plug-in refuses B's settings: nothing reaches the library.
    EXPECT_EQ (m.getSceneCommands().copyScene (1, 0),
               "A plugin could not load the copied scene. The original settings were restored.");
    EXPECT_EQ (m.getPresetLibrary().getRevision(), revision);
    EXPECT_EQ (storedSceneNames(), juce::StringArray ({ "Ver", "", "", "" }));
    // The playing plug-in is the one that refused, so its gain shows that the settings of A were
    // put back.
    EXPECT_NEAR (rig.gain(), 0.4f, 1.0e-4f);
}

TEST_F (SceneCommandsGui, ARightButtonOpensTheMenuAndNeverSwitches)
{
    Rig rig;
    auto& m = *rig;
    m.getPresets().loadPreset (rig.addPreset (gainPreset ("Stage", { "Ver", "Cho", "", "" }, { 0.4f, 1.2f })));
    auto& b = I::sceneButton (m, 1);
    ASSERT_TRUE (b.isShowing());

    const auto centre = b.getLocalBounds().getCentre().toFloat();
    const auto now = juce::Time::getCurrentTime();
    const juce::ModifierKeys right (juce::ModifierKeys::rightButtonModifier);
    // A single click made by hand: right button, pressed and released at the centre of the button
    // without a drag.
    juce::MouseEvent e (juce::Desktop::getInstance().getMainMouseSource(), centre, right, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                        &b, &b, now, centre, now, 1, false);
    EXPECT_TRUE (opensMenu (m, [&]
    {
        // The calls go through Component, where the mouse handlers are public. opensMenu may run
        // this pair several times, which does no harm as a right click must not switch.
        static_cast<juce::Component&> (b).mouseDown (e);
        static_cast<juce::Component&> (b).mouseUp (e);
    }));
    EXPECT_EQ (m.getActiveScene(), 0);

    // The counter-check: an ordinary click on the same button does switch, so the unchanged scene
    // above was due to the right button.
    b.triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return m.getActiveScene() == 1; }, 5000));
}

TEST_F (SceneCommandsGui, TooltipsAndLabelsNameTheScenesAndTheirKeys)
{
    Rig rig;
    auto& m = *rig;
    m.getPresets().loadPreset (rig.addPreset (gainPreset ("Stage", { "A", "Cho", "", "" }, { 0.4f, 1.2f })));

    // A name equal to its letter is shown once, "A (1)"; another name follows the letter, "B  Cho
    // (2)"; an unnamed scene has the letter alone. The number is the key, one more than the index.
    // Index 4 is past D and gives an empty text.
    EXPECT_EQ (m.getSceneCommands().getSceneButtonTooltip (0), "A (1)\nNew scenes start as a copy of this one.");
    EXPECT_EQ (m.getSceneCommands().getSceneButtonTooltip (1), "B  Cho (2)\nKeeps its own settings. To start it again from A, right-click A > Copy to scene.");
    EXPECT_EQ (m.getSceneCommands().getSceneButtonTooltip (2), "C (3)");
    EXPECT_EQ (m.getSceneCommands().getSceneButtonTooltip (4), "");
    EXPECT_EQ (I::sceneButton (m, 1).getTooltip(), m.getSceneCommands().getSceneButtonTooltip (1));
    EXPECT_EQ (m.getSceneCommands().getSceneLabels(), juce::StringArray ({ "A", "Cho", "", "" }));

    // A name not yet in the library marks its label.
    m.getSceneEngine().liveSceneNames.set (1, "Sol");
    EXPECT_EQ (m.getSceneCommands().getSceneLabels(), juce::StringArray ({ "A", "Sol*", "", "" }));
}
