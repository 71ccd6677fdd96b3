// The Preset / Setlist Manager window on its real lists and alert windows:
// groups added, renamed and deleted, presets renamed, deleted and moved,
// scene names typed, each checked in presets.xml as a fresh library reads it;
// the page switch with the window's title; and the window as the main
// component opens it, with the rig following what the manager changed.

#include "ui/LibraryManagerComponent.h"
#include "ui/PresetEditorComponent.h"
#include "SceneHarness.h"

using namespace scenetest;

namespace
{
    Preset named (const juce::String& name, const juce::String& group = {}, const juce::StringArray& scenes = {})
    {
        Preset p;
        p.name = name;
        p.group = group;
        p.sceneNames = scenes;
        return p;
    }

    // presets.xml as the next start reads it.
    struct OnDisk
    {
        OnDisk() : lib (profile()) {}
        juce::String groupOf (const juce::String& preset) const   { return lib.getPresetGroup (lib.indexOfPreset (preset)); }
        PresetLibrary lib;
    };

    juce::StringArray groupRows (PresetEditorComponent& editor)
    {
        juce::StringArray rows;
        for (int r = 0; r < editor.getGroupList().getModel()->getNumRows(); ++r)
            rows.add (editor.getGroupRowText (r));
        return rows;
    }

    juce::StringArray shownPresets (PresetEditorComponent& editor, PresetLibrary& lib)
    {
        juce::StringArray names;
        for (auto i : editor.getShownPresets())
            names.add (lib.getPresetName (i));
        return names;
    }

    juce::StringArray choiceItems (juce::ComboBox& box)
    {
        juce::StringArray items;
        for (int i = 0; i < box.getNumItems(); ++i)
            items.add (box.getItemText (i));
        return items;
    }

    // Clicks and the Return key reach their handlers through the message loop.
    void click (juce::Button& b)            { b.triggerClick(); pump (30); }
    void pressReturn (juce::TextEditor& e)  { e.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)); pump (30); }

    // A name dialog answered with this text and its confirm button.
    void nameIn (const juce::String& title, const juce::String& text, const juce::String& button)
    {
        auto* alert = waitForAlert (title);
        ASSERT_NE (alert, nullptr) << title;
        alert->getTextEditor ("name")->setText (text);
        clickButton (alert, button);
    }

    void expectRefusal (const juce::String& title)
    {
        auto* alert = waitForAlert (title);
        ASSERT_NE (alert, nullptr) << title;
        EXPECT_EQ (messageOf (*alert), "Enter a unique non-empty name.");
        clickButton (alert, "OK");
    }

    // The manager in a window of its own, over a library of the profile.
    struct Manager
    {
        explicit Manager (std::initializer_list<Preset> presets, std::initializer_list<const char*> groups = {})
        {
            profile().getChildFile ("presets.xml").deleteFile();
            juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
            library = std::make_unique<PresetLibrary> (profile());

            for (auto* g : groups)
                EXPECT_GE (library->addGroup (g), 0);
            for (auto& p : presets)
                EXPECT_GE (library->savePreset (p), 0);

            auto content = std::make_unique<LibraryManagerComponent> (*library, setlists);
            manager = content.get();
            window = std::make_unique<juce::DialogWindow> ("Preset Manager", juce::Colours::black, true, true);
            window->setContentOwned (content.release(), true);
            window->setVisible (true);
            editor().onLibraryChanged = [this] { ++libraryChanges; };
            editor().onPresetRenamed = [this] (const juce::String& o, const juce::String& n) { renames.add (o + ">" + n); };
            editor().onSceneRenamed = [this] (int index) { sceneRenames.add (index); };
            pump (20);
        }

        ~Manager()
        {
            closeAlerts();
            window.reset();
            juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        }

        PresetEditorComponent& editor()   { return manager->getPresetEditor(); }
        int indexOf (const juce::String& name) const   { return library->indexOfPreset (name); }

        StrumhallLookAndFeel lookAndFeel;
        TempFolder temp;
        SetlistManager setlists { temp / "setlists.xml" };
        std::unique_ptr<PresetLibrary> library;
        std::unique_ptr<juce::DialogWindow> window;
        LibraryManagerComponent* manager = nullptr;
        int libraryChanges = 0;
        juce::StringArray renames;
        juce::Array<int> sceneRenames;
    };

    using PresetManagerGui = Gui;
}

//==============================================================================
TEST_F (PresetManagerGui, WithoutGroupsOnlyTheUngroupedBucketIsListed)
{
    Manager m ({});
    auto& e = m.editor();

    EXPECT_EQ (groupRows (e), juce::StringArray ({ "Ungrouped" }));
    EXPECT_EQ (e.getSelectedGroupId(), 0);
    EXPECT_EQ (e.getSelectedPresetIndex(), -1);
    EXPECT_TRUE (e.getRenameGroupButton().isEnabled());
    EXPECT_FALSE (e.getDeleteGroupButton().isEnabled());

    // Nothing selected: no group to move to, no scenes to name.
    EXPECT_FALSE (e.getGroupChoice().isEnabled());
    for (int s = 0; s < 4; ++s)
    {
        EXPECT_FALSE (e.getSceneEditor (s).isEnabled());
        EXPECT_TRUE (e.getSceneEditor (s).isEmpty());
    }
}

TEST_F (PresetManagerGui, GroupsAreAddedRenamedAndDeletedInTheFile)
{
    Manager m ({ named ("Deluxe", "Clean"), named ("Plexi", "Crunch") }, { "Clean", "Crunch" });
    auto& e = m.editor();

    // Every preset has a group: no bucket, and the first group opens at its first preset.
    EXPECT_EQ (groupRows (e), juce::StringArray ({ "Clean", "Crunch" }));
    EXPECT_EQ (e.getSelectedGroupId(), 1);
    EXPECT_EQ (e.getSelectedPresetIndex(), m.indexOf ("Deluxe"));
    EXPECT_EQ (choiceItems (e.getGroupChoice()), juce::StringArray ({ "Clean", "Crunch" }));
    EXPECT_EQ (e.getGroupChoice().getText(), "Clean");

    // ADD: a duplicate is refused, a new name is added and selected.
    e.getAddGroupButton().triggerClick();
    nameIn ("Add Group", " Crunch ", "Add");
    expectRefusal ("Could not add group");
    EXPECT_EQ (m.libraryChanges, 0);

    e.getAddGroupButton().triggerClick();
    nameIn ("Add Group", "Metal", "Add");
    EXPECT_EQ (groupRows (e), juce::StringArray ({ "Clean", "Crunch", "Metal" }));
    EXPECT_EQ (e.getSelectedGroupId(), 3);
    EXPECT_EQ (e.getGroupList().getSelectedRow(), 2);
    EXPECT_EQ (e.getSelectedPresetIndex(), -1);   // an empty group
    EXPECT_EQ (m.libraryChanges, 1);
    EXPECT_TRUE (OnDisk().lib.getGroups().contains ("Metal"));

    // RENAME: the group's presets follow it.
    e.getGroupList().selectRow (1);
    ASSERT_EQ (e.getSelectedGroupId(), 2);
    e.getRenameGroupButton().triggerClick();
    nameIn ("Rename Group", "Drive", "Rename");
    EXPECT_EQ (groupRows (e), juce::StringArray ({ "Clean", "Drive", "Metal" }));
    EXPECT_EQ (OnDisk().groupOf ("Plexi"), "Drive");

    // DELETE: its presets move to the ungrouped bucket, which is then listed and selected.
    e.getDeleteGroupButton().triggerClick();
    auto* confirm = waitForAlert ("Delete Group");
    ASSERT_NE (confirm, nullptr);
    EXPECT_EQ (messageOf (*confirm), "Delete \"Drive\"? Presets in it move to Ungrouped.");
    clickButton (confirm, "Delete");
    EXPECT_EQ (groupRows (e), juce::StringArray ({ "Ungrouped", "Clean", "Metal" }));
    EXPECT_EQ (e.getSelectedGroupId(), 0);
    EXPECT_EQ (shownPresets (e, *m.library), juce::StringArray ({ "Plexi" }));
    EXPECT_FALSE (e.getDeleteGroupButton().isEnabled());
    OnDisk disk;
    EXPECT_EQ (disk.groupOf ("Plexi"), "");
    EXPECT_FALSE (disk.lib.getGroups().contains ("Drive"));
    EXPECT_EQ (m.libraryChanges, 3);
}

TEST_F (PresetManagerGui, TheBucketIsRenamedAndComesAndGoesWithItsPresets)
{
    Manager m ({ named ("Deluxe", "Clean"), named ("Loose") }, { "Clean" });
    auto& e = m.editor();
    EXPECT_EQ (groupRows (e), juce::StringArray ({ "Ungrouped", "Clean" }));

    // A label equal to a group's name is refused; another one shows in the list and the choice.
    e.getGroupList().selectRow (0);
    e.getRenameGroupButton().triggerClick();
    auto* dialog = waitForAlert ("Rename Default Group");
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getTextEditorContents ("name"), "Ungrouped");
    dialog->getTextEditor ("name")->setText ("Clean");
    clickButton (dialog, "Rename");
    expectRefusal ("Could not rename group");

    e.getRenameGroupButton().triggerClick();
    nameIn ("Rename Default Group", "Misc", "Rename");
    EXPECT_EQ (groupRows (e), juce::StringArray ({ "Misc", "Clean" }));
    EXPECT_EQ (choiceItems (e.getGroupChoice()), juce::StringArray ({ "Misc", "Clean" }));
    EXPECT_EQ (OnDisk().lib.getUngroupedLabel(), "Misc");

    // Moving the last ungrouped preset away takes the shown bucket with it
    // and shows the preset in its new group.
    ASSERT_EQ (e.getSelectedPresetIndex(), m.indexOf ("Loose"));
    e.getGroupChoice().setSelectedId (2, juce::sendNotificationSync);   // Clean
    EXPECT_EQ (groupRows (e), juce::StringArray ({ "Clean" }));
    EXPECT_EQ (e.getSelectedGroupId(), 1);
    EXPECT_EQ (e.getGroupList().getSelectedRow(), 0);
    EXPECT_EQ (e.getSelectedPresetIndex(), m.indexOf ("Loose"));
    EXPECT_EQ (shownPresets (e, *m.library), juce::StringArray ({ "Deluxe", "Loose" }));
    EXPECT_EQ (OnDisk().groupOf ("Loose"), "Clean");

    EXPECT_EQ (m.libraryChanges, 2);
}

TEST_F (PresetManagerGui, PresetsAreRenamedAndDeleted)
{
    Manager m ({ named ("One"), named ("Two") });
    auto& e = m.editor();
    e.selectPreset (m.indexOf ("Two"));
    ASSERT_EQ (e.getPresetList().getSelectedRow(), 1);

    e.getRenamePresetButton().triggerClick();
    nameIn ("Rename Preset", "One", "Rename");
    expectRefusal ("Could not rename preset");

    e.getRenamePresetButton().triggerClick();
    nameIn ("Rename Preset", "  Lead  ", "Rename");
    EXPECT_EQ (m.renames, juce::StringArray ({ "Two>Lead" }));
    EXPECT_EQ (shownPresets (e, *m.library), juce::StringArray ({ "One", "Lead" }));
    EXPECT_EQ (e.getSelectedPresetIndex(), m.indexOf ("Lead"));
    EXPECT_GE (OnDisk().lib.indexOfPreset ("Lead"), 0);

    // Cancelling a deletion keeps the preset.
    e.getDeletePresetButton().triggerClick();
    auto* confirm = waitForAlert ("Delete Preset");
    ASSERT_NE (confirm, nullptr);
    EXPECT_EQ (messageOf (*confirm), "Delete \"Lead\"?");
    clickButton (confirm, "Cancel");
    EXPECT_EQ (OnDisk().lib.getNumPresets(), 2);

    e.getDeletePresetButton().triggerClick();
    clickButton (waitForAlert ("Delete Preset"), "Delete");
    EXPECT_EQ (shownPresets (e, *m.library), juce::StringArray ({ "One" }));
    EXPECT_EQ (e.getSelectedPresetIndex(), -1);
    EXPECT_EQ (OnDisk().lib.getNumPresets(), 1);
    EXPECT_EQ (m.libraryChanges, 2);
}

TEST_F (PresetManagerGui, AFailedWriteIsToldApartFromATakenName)
{
    Manager m ({ named ("Deluxe", "Clean"), named ("Loose") }, { "Clean" });
    auto& e = m.editor();

    // A folder where presets.xml belongs: every write of the library fails.
    struct Blocked
    {
        Blocked()    { file.deleteFile(); file.getChildFile ("in the way").create(); }
        ~Blocked()   { file.deleteRecursively(); }
        juce::File file = profile().getChildFile ("presets.xml");
    } blocked;

    const auto expectNotSaved = [] (const juce::String& title)
    {
        auto* alert = waitForAlert (title);
        ASSERT_NE (alert, nullptr) << title;
        EXPECT_EQ (messageOf (*alert), "The preset library could not be saved. Your saved file has been preserved.") << title;
        clickButton (alert, "OK");
    };

    e.getAddGroupButton().triggerClick();
    nameIn ("Add Group", "Metal", "Add");
    expectNotSaved ("Could not add group");
    e.getAddGroupButton().triggerClick();
    nameIn ("Add Group", "Clean", "Add");
    expectRefusal ("Could not add group");

    e.getGroupList().selectRow (1);
    ASSERT_EQ (e.getSelectedGroupId(), 1);
    e.getRenameGroupButton().triggerClick();
    nameIn ("Rename Group", "Sparkle", "Rename");
    expectNotSaved ("Could not rename group");
    e.getRenameGroupButton().triggerClick();
    nameIn ("Rename Group", "Ungrouped", "Rename");
    expectRefusal ("Could not rename group");

    e.getGroupList().selectRow (0);
    ASSERT_EQ (e.getSelectedGroupId(), 0);
    e.getRenameGroupButton().triggerClick();
    nameIn ("Rename Default Group", "Misc", "Rename");
    expectNotSaved ("Could not rename group");

    e.selectPreset (m.indexOf ("Loose"));
    e.getRenamePresetButton().triggerClick();
    nameIn ("Rename Preset", "Lead", "Rename");
    expectNotSaved ("Could not rename preset");
    e.getRenamePresetButton().triggerClick();
    nameIn ("Rename Preset", " Deluxe ", "Rename");
    expectRefusal ("Could not rename preset");

    EXPECT_EQ (groupRows (e), juce::StringArray ({ "Ungrouped", "Clean" }));
    EXPECT_GE (m.indexOf ("Loose"), 0);
    EXPECT_TRUE (m.renames.isEmpty());
    EXPECT_EQ (m.libraryChanges, 0);
}

TEST_F (PresetManagerGui, SceneNamesAreTrimmedCutAndKeptUnique)
{
    Manager m ({ named ("Song", {}, { "A", "B", "", "" }), named ("Other") });
    auto& e = m.editor();
    e.selectPreset (m.indexOf ("Song"));
    auto& third = e.getSceneEditor (2);
    ASSERT_TRUE (third.isEnabled());

    struct Case { const char* typed; const char* stored; bool hook; };
    const Case cases[] {
        { " Verse", "Ve", true },    // at most 3 characters, blanks trimmed
        { "B", "Ve", false },        // another scene's name: the old one comes back
        { "", "", true },            // cleared
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        m.sceneRenames.clear();
        third.selectAll();
        third.insertTextAtCaret (c.typed);
        pressReturn (third);
        EXPECT_EQ (third.getText(), c.stored);
        EXPECT_EQ (OnDisk().lib.getSceneName (m.indexOf ("Song"), 2), c.stored);
        EXPECT_EQ (m.sceneRenames.size(), c.hook ? 1 : 0);
    }

    // A name still being typed is stored when another preset is selected.
    auto& fourth = e.getSceneEditor (3);
    fourth.selectAll();
    fourth.insertTextAtCaret ("Out");
    e.getPresetList().selectRow (1);
    ASSERT_EQ (e.getSelectedPresetIndex(), m.indexOf ("Other"));
    EXPECT_EQ (OnDisk().lib.getSceneName (m.indexOf ("Song"), 3), "Out");
    EXPECT_EQ (m.sceneRenames.getLast(), m.indexOf ("Song"));
    EXPECT_EQ (fourth.getText(), m.library->getSceneName (m.indexOf ("Other"), 3));
}

TEST_F (PresetManagerGui, ThePagesSwitchWithTheWindowTitleAndDoneOnlyHides)
{
    Manager m ({ named ("One") });
    auto& lm = *m.manager;
    auto& presetToggle = lm.getPageToggle (LibraryManagerComponent::presetPage);
    auto& setlistToggle = lm.getPageToggle (LibraryManagerComponent::setlistPage);

    EXPECT_TRUE (presetToggle.getToggleState());
    EXPECT_EQ (presetToggle.getBounds(), juce::Rectangle<int> (16, 10, 64, 20));
    EXPECT_EQ (setlistToggle.getBounds(), juce::Rectangle<int> (92, 10, 72, 20));

    click (setlistToggle);
    EXPECT_EQ (lm.getPage(), LibraryManagerComponent::setlistPage);
    EXPECT_EQ (m.window->getName(), "Setlist Manager");
    EXPECT_FALSE (lm.getPresetEditor().isVisible());
    EXPECT_TRUE (lm.getSetlistEditor().isVisible());
    EXPECT_EQ (setlistToggle.findColour (juce::TextButton::textColourOffId), Palette::accent);
    EXPECT_EQ (presetToggle.findColour (juce::TextButton::textColourOffId), Palette::textSecondary);

    // The shown page's toggle stays on when clicked again.
    click (setlistToggle);
    EXPECT_TRUE (setlistToggle.getToggleState());
    EXPECT_EQ (lm.getPage(), LibraryManagerComponent::setlistPage);

    click (presetToggle);
    EXPECT_EQ (m.window->getName(), "Preset Manager");
    EXPECT_TRUE (lm.getPresetEditor().isVisible());

    // Too narrow for the toggles: both get no width.
    lm.setSize (30, 560);
    EXPECT_EQ (presetToggle.getWidth(), 0);
    EXPECT_EQ (setlistToggle.getWidth(), 0);

    click (lm.getPresetEditor().getDoneButton());
    EXPECT_FALSE (m.window->isVisible());
    EXPECT_EQ (m.window->getContentComponent(), &lm);
}

//==============================================================================
TEST_F (PresetManagerGui, TheMainComponentOpensOneWindowAndTheRigFollowsIt)
{
    SetlistRig w ({ { "", "Song", "Clean", "s1", "", "" } });
    auto& m = *w;
    auto& lib = m.getPresetLibrary();
    const auto clean = lib.indexOfPreset ("Clean");
    ASSERT_EQ (m.getPresets().getSelectedPresetName(), "Clean");
    ASSERT_EQ (m.getLibraryManagerWindow(), nullptr);

    m.showLibraryManager (false);
    auto* window = m.getLibraryManagerWindow();
    ASSERT_NE (window, nullptr);
    EXPECT_TRUE (window->isVisible());
    EXPECT_EQ (window->getName(), "Preset Manager");
    auto* manager = dynamic_cast<LibraryManagerComponent*> (window->getContentComponent());
    ASSERT_NE (manager, nullptr);
    EXPECT_EQ (manager->getWidth(), 680);
    EXPECT_EQ (manager->getHeight(), 560);
    auto& editor = manager->getPresetEditor();
    EXPECT_EQ (editor.getSelectedPresetIndex(), clean);   // opens at the loaded preset

    // A scene named for the loaded preset is live at once.
    editor.getSceneEditor (1).setText ("Ld");
    pressReturn (editor.getSceneEditor (1));
    EXPECT_EQ (m.getSceneCommands().getLiveSceneNames()[1], "Ld");

    // Renaming the loaded preset: setlists, the selection and the header follow.
    editor.getRenamePresetButton().triggerClick();
    nameIn ("Rename Preset", "Sparkle", "Rename");
    EXPECT_EQ (m.getPresets().getSelectedPresetName(), "Sparkle");
    EXPECT_EQ (SceneCommandsInspector::setlists (m).getSetlist (0)->songs[0].preset, "Sparkle");
    EXPECT_EQ (SetlistManager (SetlistManager::getFile()).getSetlist (0)->songs[0].preset, "Sparkle");

    // Closing hides it; opening again brings the same window, at the setlist page when asked.
    window->closeButtonPressed();
    EXPECT_FALSE (window->isVisible());
    m.showLibraryManager (true);
    EXPECT_EQ (m.getLibraryManagerWindow(), window);
    EXPECT_EQ (window->getContentComponent(), manager);
    EXPECT_TRUE (window->isVisible());
    EXPECT_EQ (window->getName(), "Setlist Manager");

    // The scene set-up comes back at the preset page with the first scene name focused.
    m.showPresetManagerScenes();
    EXPECT_EQ (window->getName(), "Preset Manager");
    EXPECT_EQ (editor.getSelectedPresetIndex(), lib.indexOfPreset ("Sparkle"));
    // The focus goes where the window manager lets it: the asking is retried.
    EXPECT_TRUE (pumpUntil ([&]
    {
        m.showPresetManagerScenes();
        return editor.getSceneEditor (0).hasKeyboardFocus (false);
    }, 10000));
}
