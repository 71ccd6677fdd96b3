// Tonmarr FX's editor on its processor, driven directly on the test's message
// thread: what it shows, its menus and prompts, and its look.

#include "FxHarness.h"
#include "app/HomeFolderText.h"
#include "fxplugin/FxChainList.h"
#include "fxplugin/TonmarrFxEditor.h"
#include "support/BareDisplay.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace fxtest;

// Runs a real editor on the harness's processor and checks what it shows and what it does to the
// rig. A test usually writes a library into the harness's own profile, loads a preset into the
// processor, opens the editor, then acts through a button, menu or prompt. Button clicks and
// change messages arrive through the message queue, so settle() has to run between such an action
// and its check. The inspector hands out the editor's own controls, while prompts and menus are
// reached through the editor's getters. The button drawing and tooltip tests need no processor and
// call the look-and-feel directly.
class FxEditorInspector
{
public:
    static juce::ComboBox& presetBox (TonmarrFxEditor& e)           { return e.presetBox; }
    static juce::TextButton& saveButton (TonmarrFxEditor& e)        { return e.saveButton; }
    static juce::TextButton& reloadButton (TonmarrFxEditor& e)      { return e.reloadButton; }
    static juce::TextButton& sceneButton (TonmarrFxEditor& e, int i) { return e.sceneButtons[i]; }
    static juce::TextButton& addSceneButton (TonmarrFxEditor& e)    { return e.addSceneButton; }
    static TonmarrFxEditor::ChainList& chainList (TonmarrFxEditor& e) { return *e.chainList; }
    static juce::TextButton& openAppButton (TonmarrFxEditor& e)     { return e.openAppButton; }
};

namespace
{
    using I = FxEditorInspector;

    struct EditorHarness : FxHarness
    {
        // The base class has already built and prepared the processor here. The display only has
        // to be ready before open() creates the first component.
        EditorHarness()  { prepareBareDisplay(); }

        TonmarrFxEditor& open()
        {
            // The editor refers to the processor, so fx must exist for as long as the editor does.
            // On a second call the new editor is built before the old one is destroyed.
            editor = std::make_unique<TonmarrFxEditor> (*fx);
            return *editor;
        }

        // The change messages and posted prompt answers delivered.
        void settle() { pump (80); }

        // As a member of the derived struct it is destroyed before the base's fx, so the editor
        // goes first even when a test leaves it open.
        std::unique_ptr<TonmarrFxEditor> editor;
    };

    // Flattens a menu into the texts a user could pick, in menu order. A disabled item gets a
    // leading "-", so a single comparison checks text, order and state: "-Move up" is a greyed
    // "Move up".
    juce::StringArray itemsOf (const juce::PopupMenu& menu)
    {
        juce::StringArray items;

        // With true the iterator also enters submenus, so their entries are listed although the
        // item that opens each submenu is left out below.
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        {
            const auto& item = it.getItem();

            if (! item.isSeparator && ! item.isSectionHeader && item.subMenu == nullptr)
                items.add ((item.isEnabled ? "" : "-") + item.text);
        }

        return items;
    }

    juce::StringArray subMenusOf (const juce::PopupMenu& menu)
    {
        juce::StringArray names;

        // Without the second argument the iterator stays on the top level, so a submenu nested in
        // another one is not listed.
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (it.getItem().subMenu != nullptr)
                names.add (it.getItem().text);

        return names;
    }

    void pressKey (juce::Component& c, const juce::KeyPress& key)
    {
        // Calls the handler directly, which needs no keyboard focus. The result is dropped, so a
        // test has to check the effect of the key.
        c.keyPressed (key);
    }
}

TEST (FxEditorGui, WithoutARigShowsWhereToStart)
{
    EditorHarness h;
    auto& e = h.open();

    EXPECT_EQ (e.getWidth(), 460);
    EXPECT_EQ (e.getHeight(), 400);
    // getText() gives the selected item's text, so an empty string means that nothing is selected.
    // The hint is a separate property of the box.
    EXPECT_EQ (I::presetBox (e).getText(), "");
    EXPECT_EQ (I::presetBox (e).getTextWhenNothingSelected(), "Choose a Tonmarr preset");
    EXPECT_FALSE (I::saveButton (e).isEnabled());
    EXPECT_FALSE (I::addSceneButton (e).isVisible());
    EXPECT_FALSE (I::reloadButton (e).isVisible());

    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE (I::sceneButton (e, i).isVisible());

    // An empty library offers only the empty rig.
    EXPECT_EQ (I::presetBox (e).getNumItems(), 1);
    // This entry holds index 0, so the library's presets start at index 1 in the tests below.
    EXPECT_EQ (I::presetBox (e).getItemText (0), "Empty rig (no plugins)");
}

TEST (FxEditorGui, ShowsTheRigItsScenesAndRowsAndGrowsWithThem)
{
    EditorHarness h;
    auto rig = presetOf ("Song", { slotOf ("TonmarrTestGain"), slotOf ("TonmarrTestGain") });
    // The middle scene has no name. Its button must stay hidden while the third scene keeps its
    // index 2, which is also the active one.
    rig.sceneNames = { "VS", "", "SOL" };
    rig.activeScene = 2;
    rig.group = "Live";
    auto other = presetOf ("Other", {});
    h.profile.writeLibrary ({ rig, other });
    ASSERT_TRUE (h.fx->loadPresetFromLibrary ("Song"));

    auto& e = h.open();
    EXPECT_EQ (I::presetBox (e).getText(), "Song");
    EXPECT_TRUE (I::sceneButton (e, 0).isVisible());
    EXPECT_FALSE (I::sceneButton (e, 1).isVisible());
    EXPECT_EQ (I::sceneButton (e, 2).getButtonText(), "SOL");
    EXPECT_TRUE (I::sceneButton (e, 2).getToggleState());
    EXPECT_EQ (I::sceneButton (e, 0).getX(), 80);
    // The hidden second scene leaves no gap: the third button stands 70 px to the right of the
    // first.
    EXPECT_EQ (I::sceneButton (e, 2).getX(), 150);
    EXPECT_TRUE (I::addSceneButton (e).isVisible());
    EXPECT_EQ (I::chainList (e).getNumRows(), 2);
    // Two rows still fit into the height the editor has without a rig.
    EXPECT_EQ (e.getHeight(), 400);
    EXPECT_EQ (I::saveButton (e).getTooltip(), "Save this rig to \"Song\" in your Tonmarr library");

    // Groups in order, then the ungrouped presets.
    EXPECT_EQ (I::presetBox (e).getItemText (1), "Song");
    EXPECT_EQ (I::presetBox (e).getItemText (2), "Other");

    // Ten rows would be 731 px: the editor stops at 580 and the chain scrolls.
    for (int i = 0; i < 8; ++i)
        ASSERT_EQ (h.fx->addPlugin (kit().get ("TonmarrTestGain"), -1), "");

    // The editor was open while the plug-ins were added, so its row list catches up once the
    // change messages are delivered: 2 rows plus 8 make 10.
    h.settle();
    EXPECT_EQ (I::chainList (e).getNumRows(), 10);
    EXPECT_EQ (e.getHeight(), 580);
    EXPECT_TRUE (I::saveButton (e).getToggleState());   // edited
}

TEST (FxEditorGui, ARigFromElsewhereIsMarkedAndSavedThroughTheDialog)
{
    EditorHarness h;
    const auto rig = presetOf ("Gone", { slotOf ("TonmarrTestGain") });
    // The state names a preset "Gone", but no library was written to this profile. The rig
    // therefore plays from the state alone.
    const auto block = fxStateOf (rig, "Gone");
    h.fx->setStateInformation (block.getData(), (int) block.getSize());

    auto& e = h.open();
    EXPECT_EQ (I::presetBox (e).getText(), "Gone  (not in library)");
    EXPECT_FALSE (I::reloadButton (e).isVisible());

    I::saveButton (e).triggerClick();
    // triggerClick() posts the click instead of running it, so the prompt does not exist until the
    // queue has been pumped.
    h.settle();
    auto* prompt = e.getPrompt();
    ASSERT_NE (prompt, nullptr);
    EXPECT_EQ (prompt->title, "Save to Tonmarr");
    EXPECT_EQ (prompt->nameEditor.getText(), "Gone");
    EXPECT_EQ (prompt->groupBox.getText(), "Ungrouped");

    // A blank name does nothing; a name saves.
    prompt->nameEditor.setText ("   ");
    prompt->confirmButton.triggerClick();
    h.settle();
    // Nothing had written a library before, so a missing file proves that the blank name saved
    // nothing.
    EXPECT_FALSE (h.profile.library().exists());

    // The dialog is opened again and fetched through getPrompt(). The earlier pointer is not used
    // any more, because a prompt can be gone once it has been answered.
    e.getMenus().showSaveDialog();
    e.getPrompt()->nameEditor.setText ("Found");
    e.getPrompt()->confirmButton.triggerClick();
    h.settle();
    // Saving makes the new preset the rig's source, so the box drops its "(not in library)" mark.
    EXPECT_EQ (h.fx->getSourcePresetName(), "Found");
    EXPECT_EQ (I::presetBox (e).getText(), "Found");
}

TEST (FxEditorGui, AsksBeforeReplacingAnEditedRigOrAnotherPreset)
{
    EditorHarness h;
    h.profile.writeLibrary ({ presetOf ("A", { slotOf ("TonmarrTestGain") }), presetOf ("B", {}) });
    ASSERT_TRUE (h.fx->loadPresetFromLibrary ("A"));
    auto& e = h.open();
    // Any difference from the stored preset makes the rig an edited one; here it is the bypass of
    // slot 0.
    h.fx->setSlotBypassed (0, true);
    h.settle();

    // Another preset while edited: the box stays on the playing rig.
    I::presetBox (e).setSelectedItemIndex (2, juce::sendNotificationSync);
    EXPECT_EQ (I::presetBox (e).getText(), "A");
    ASSERT_NE (e.getPrompt(), nullptr);
    EXPECT_EQ (e.getPrompt()->title, "Replace the edited rig?");
    e.getPrompt()->cancelButton.triggerClick();
    h.settle();
    EXPECT_EQ (e.getPrompt(), nullptr);
    EXPECT_EQ (h.fx->getSourcePresetName(), "A");

    // Saved under the other preset's name: asked first.
    e.getMenus().saveRigAs ("B", "");
    ASSERT_NE (e.getPrompt(), nullptr);
    EXPECT_EQ (e.getPrompt()->title, "Replace \"B\"?");
    e.getPrompt()->confirmButton.triggerClick();
    h.settle();
    EXPECT_EQ (h.fx->getSourcePresetName(), "B");

    // Under its own source name: no question.
    h.fx->setSlotBypassed (0, false);
    e.getMenus().saveRigAs ("B", "");
    EXPECT_EQ (e.getPrompt(), nullptr);
    // No settle() comes before this check: a save that asks nothing is complete when saveRigAs()
    // returns.
    EXPECT_FALSE (h.fx->isEdited());
}

TEST (FxEditorGui, PromptsTakeKeysAndNameScenesUpToThreeCharacters)
{
    EditorHarness h;
    h.profile.writeLibrary ({ presetOf ("A", { slotOf ("TonmarrTestGain") }) });
    ASSERT_TRUE (h.fx->loadPresetFromLibrary ("A"));
    auto& e = h.open();

    // Escape on a one-button notice closes it through its button.
    bool confirmed = false;
    // The empty last text leaves the prompt without a cancel button. The callback holds a
    // reference to the local flag, so the prompt must be answered before the test ends.
    e.showPrompt (std::make_unique<TonmarrFxPrompt> ("Note", "Text", "OK", juce::String()),
                  [&] (const juce::String&, const juce::String&) { confirmed = true; });
    EXPECT_FALSE (e.getPrompt()->cancelButton.isVisible());
    // With no cancel button, Escape has to give the confirming answer, or the callback would not
    // run.
    pressKey (*e.getPrompt(), juce::KeyPress (juce::KeyPress::escapeKey));
    h.settle();
    EXPECT_TRUE (confirmed);
    EXPECT_EQ (e.getPrompt(), nullptr);

    // The add-scene prompt: four characters cannot be typed.
    e.getMenus().showAddScenePrompt();
    ASSERT_NE (e.getPrompt(), nullptr);
    EXPECT_EQ (e.getPrompt()->nameEditor.getText(), "A");
    // The field is emptied first so that the limit counts just the text inserted next.
    // insertTextAtCaret() passes through the input filter as typing does, which setText() does
    // not, so "solo" arrives as "sol".
    e.getPrompt()->nameEditor.setText ({});
    e.getPrompt()->nameEditor.insertTextAtCaret ("solo");
    EXPECT_EQ (e.getPrompt()->nameEditor.getText(), "sol");

    // A refused name comes back with the reason and what was typed.
    e.getPrompt()->nameEditor.setText ("  ");
    e.getPrompt()->confirmButton.triggerClick();
    h.settle();
    // The prompt is fetched again, because the one now open was put up in reply to the refused
    // answer.
    ASSERT_NE (e.getPrompt(), nullptr);
    EXPECT_EQ (e.getPrompt()->message, "Give the scene a name.");

    e.getPrompt()->nameEditor.setText ("VS");
    // Return has to act like the confirm button. The rig had no named scene, so "VS" becomes scene
    // 0 and its button appears.
    pressKey (*e.getPrompt(), juce::KeyPress (juce::KeyPress::returnKey));
    h.settle();
    EXPECT_EQ (e.getPrompt(), nullptr);
    EXPECT_TRUE (h.fx->isSceneNamed (0));
    EXPECT_TRUE (I::sceneButton (e, 0).isVisible());
}

TEST (FxEditorGui, MenusOfferWhatTheRigAllows)
{
    EditorHarness h;

    // An effect without a manufacturer goes under "Other".
    juce::KnownPluginList list;
    // This is a copy of the fixture's description, so clearing the manufacturer leaves the shared
    // kit as it was for other tests.
    auto anonymous = kit().get ("TonmarrTestProbe");
    anonymous.manufacturerName = {};
    list.addType (anonymous);
    list.addType (kit().get ("TonmarrTestGain"));
    // The list takes the place of the application's scan result in this profile and is written
    // before the editor opens. Its two entries are the 2 plug-ins counted in the settings menu
    // below.
    list.createXml()->writeTo (h.profile.profile().getChildFile ("plugin_list.xml"));

    h.profile.writeLibrary ({ presetOf ("A", { slotOf ("TonmarrTestGain"), slotOf ("TonmarrTestGain") }) });
    auto& e = h.open();
    EXPECT_EQ (subMenusOf (e.getMenus().buildAddPluginMenu()), juce::StringArray ({ "Other", "Tonmarr Tests" }));

    // The library holds "A" but no rig is loaded yet. There is nothing to reload or save, so those
    // two items are disabled and refreshing stays possible.
    EXPECT_EQ (itemsOf (e.getMenus().buildPresetMenu()),
               juce::StringArray ({ "-Reload from Tonmarr", "Refresh preset list", "-Save as new preset..." }));

    ASSERT_TRUE (h.fx->loadPresetFromLibrary ("A"));
    // The first slot cannot move up and the last cannot move down. The items stay in the menu
    // disabled, so the position of "Remove" does not depend on the slot.
    EXPECT_EQ (itemsOf (e.getMenus().buildSlotMenu (0)), juce::StringArray ({ "-Move up", "Move down", "Rename...", "Remove" }));
    EXPECT_EQ (itemsOf (e.getMenus().buildSlotMenu (1)), juce::StringArray ({ "Move up", "-Move down", "Rename...", "Remove" }));

    const auto settings = itemsOf (e.getMenus().buildSettingsMenu());
    EXPECT_EQ (settings[0], "Save as new preset...");
    EXPECT_EQ (settings[1], "Reload \"A\" from Tonmarr");
    EXPECT_TRUE (settings.contains ("Show preset library in file manager"));
    // The leading "-" comes from itemsOf(): the counts and the version are disabled lines that
    // inform. One preset takes the singular, two plug-ins the plural.
    EXPECT_TRUE (settings.contains ("-1 preset in your Tonmarr library"));
    EXPECT_TRUE (settings.contains ("-2 plugins found by Tonmarr's scan"));
    EXPECT_TRUE (settings.contains (juce::String ("-Tonmarr FX ") + TonmarrFxProcessor::versionText));

    // Removing asks first, naming the plug-in.
    e.getMenus().chooseSlotItem (1, 3);
    ASSERT_NE (e.getPrompt(), nullptr);
    EXPECT_EQ (e.getPrompt()->title, "Remove TonmarrTestGain?");
    e.getPrompt()->confirmButton.triggerClick();
    h.settle();
    EXPECT_EQ (h.fx->getChain().getNumSlots(), 1);
    // The one slot left is first and last at once, so both moves are disabled.
    EXPECT_EQ (itemsOf (e.getMenus().buildSlotMenu (0)), juce::StringArray ({ "-Move up", "-Move down", "Rename...", "Remove" }));
}

TEST (FxEditorGui, ClosingTheEditorClosesTheHostedWindows)
{
    EditorHarness h;
    h.profile.writeLibrary ({ presetOf ("A", { slotOf ("TonmarrTestGain") }) });
    ASSERT_TRUE (h.fx->loadPresetFromLibrary ("A"));
    h.open();

    ASSERT_EQ (h.fx->openPluginEditor (0), "");
    EXPECT_EQ (h.fx->getHostedWindows().getNumWindows(), 1);
    // Destroys just the editor; the processor lives on. The window count must be 0 straight away,
    // with no message pumped in between.
    h.editor.reset();
    EXPECT_EQ (h.fx->getHostedWindows().getNumWindows(), 0);
}

TEST (FxEditorGui, DrawsItsButtonsFromTheirStateAndTint)
{
    prepareBareDisplay();
    // Declared before the buttons, so it outlives them. The helper also detaches it from each
    // button after drawing.
    TonmarrFxLookAndFeel look;

    // Draws a button into an image of its own size and returns two pixels: the middle of the top
    // edge for the outline, and the centre for the fill.
    const auto centreOfOutline = [&] (juce::TextButton& b)
    {
        b.setLookAndFeel (&look);
        b.setBounds (0, 0, 60, 30);
        // The image starts out fully transparent, so the alpha read back is what the drawing code
        // put there.
        juce::Image image (juce::Image::ARGB, 60, 30, true);
        juce::Graphics g (image);
        look.drawButtonBackground (g, b, {}, false, false);
        b.setLookAndFeel (nullptr);
        return std::make_pair (image.getPixelAt (30, 0), image.getPixelAt (30, 15));
    };

    juce::TextButton plain, disabled, toggled, scene;
    disabled.setEnabled (false);
    toggled.setToggleState (true, juce::dontSendNotification);
    // The tint is stored as a signed int, because a juce::var has no unsigned type. The cast keeps
    // the same 32 bits.
    scene.getProperties().set (TonmarrFxLookAndFeel::tintProperty, (int) 0xff5ecf8a);
    scene.setToggleState (true, juce::dontSendNotification);

    const auto [plainEdge, plainFill] = centreOfOutline (plain);
    const auto [disabledEdge, disabledFill] = centreOfOutline (disabled);
    const auto [toggledEdge, toggledFill] = centreOfOutline (toggled);
    const auto [sceneEdge, sceneFill] = centreOfOutline (scene);

    EXPECT_EQ (plainFill, juce::Colour (0xff18202b));
    // A disabled button is drawn at 45 % opacity over the transparent image, so the centre pixel's
    // alpha shows it.
    EXPECT_NEAR (disabledFill.getFloatAlpha(), 0.45f, 0.01f);
    // Without a tint, switching a button on changes its outline and leaves the fill as it was.
    EXPECT_EQ (toggledFill, juce::Colour (0xff18202b));
    EXPECT_GT (toggledEdge.getBlue(), plainEdge.getBlue());   // the accent outline
    // A tinted button that is on moves its fill 28 % of the way to the tint. Red, for example,
    // goes from 24 towards 94 and ends near 44.
    EXPECT_EQ (sceneFill, juce::Colour (0xff18202b).interpolatedWith (juce::Colour (0xff5ecf8a), 0.28f));
    EXPECT_GT (sceneEdge.getGreen(), 150);

    int width = 0, height = 0;
    // The first call measures an ordinary item, the second a separator, which has to be lower.
    look.getIdealPopupMenuItemSize ("", false, 10, width, height);
    EXPECT_EQ (height, 28);
    look.getIdealPopupMenuItemSize ({}, true, 10, width, height);
    EXPECT_LT (height, 28);
}

namespace
{
    // A left-button drag event on the row, dy pixels below where it was
    // pressed at (20, 20) in the row as it was then.
    juce::MouseEvent dragEvent (TonmarrFxEditor::SlotRow& row, int pressedAtY, int dy)
    {
        // Mouse positions are relative to the row, and the row moves during a drag. For a row
        // pressed at y 0 that now stands at 60, the press point becomes 20 - 60 = -40, so the same
        // spot on screen is still meant.
        const juce::Point<float> press (20.0f, 20.0f + (float) (pressedAtY - row.getY()));
        const auto now = juce::Time::getCurrentTime();
        // The press point and the time serve for both the event and the mouse-down. The last
        // argument tells JUCE that the mouse has moved, which holds whenever dy is not 0.
        return { juce::Desktop::getInstance().getMainMouseSource(), press.translated (0.0f, (float) dy),
                 juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                 &row, &row, now, press, now, 1, dy != 0 };
    }
}

TEST (FxEditorGui, DraggingARowMovesItsSlotAndNothingCutsTheDragShort)
{
    EditorHarness h;
    auto rig = presetOf ("Three", { slotOf ("TonmarrTestGain"), slotOf ("TonmarrTestLatency"), slotOf ("TonmarrTestProbe") });
    h.profile.writeLibrary ({ rig });
    ASSERT_TRUE (h.fx->loadPresetFromLibrary ("Three"));
    auto& e = h.open();
    auto& list = I::chainList (e);
    // This pointer is used until the row is released, which works only while the list does not
    // rebuild its rows during a drag.
    auto* row = list.getRow (0);
    const auto top = row->getY();

    // Less than 5 px: nothing moves.
    row->mouseDrag (dragEvent (*row, top, 3));
    row->mouseUp (dragEvent (*row, top, 3));
    EXPECT_FALSE (row->dragging);
    EXPECT_EQ (row->getY(), top);

    row->mouseDrag (dragEvent (*row, top, 60));
    EXPECT_TRUE (row->dragging);
    EXPECT_EQ (row->getY(), 60);
    // The places are 42 px apart, at 0, 42 and 84. A row held at 60 is nearer to the second place
    // than to the third, and the line lies at 84, under that second place.
    EXPECT_EQ (list.dropLineY, 84);

    // A change meanwhile leaves the dragged row alone.
    h.fx->renameSlot (2, "Spy");
    h.settle();
    EXPECT_EQ (list.getRow (0), row);
    EXPECT_TRUE (row->dragging);

    // Below the last row it stops at the last place.
    row->mouseDrag (dragEvent (*row, top, 400));
    // The third of three places starts at 2 x 42 = 84, and the drop line lies under it at 3 x 42 =
    // 126.
    EXPECT_EQ (row->getY(), 84);
    EXPECT_EQ (list.dropLineY, 126);

    row->mouseUp (dragEvent (*row, top, 400));
    h.settle();
    // The slots moved up behind the dragged one, so the gain is now in slot 2 and the renamed
    // probe in slot 1.
    EXPECT_EQ (h.fx->getSlotStatusText (2).pluginName, "TonmarrTestGain");
    // The row is fetched anew after the release. Its title shows that the rename made during the
    // drag has reached the list.
    EXPECT_EQ (list.getRow (1)->title, "Spy");
    // A value of -1 means that no drop line is shown.
    EXPECT_EQ (list.dropLineY, -1);
}

TEST (FxEditorGui, OpensTheApplicationOnlyWhereItWasRecorded)
{
    EditorHarness h;
    auto& e = h.open();

    // Nothing recorded: the one-button notice.
    I::openAppButton (e).triggerClick();
    h.settle();
    ASSERT_NE (e.getPrompt(), nullptr);
    EXPECT_EQ (e.getPrompt()->title, "Open Tonmarr");
    EXPECT_FALSE (e.getPrompt()->cancelButton.isVisible());
    // Answers the notice so that the later check for no prompt speaks about the second click.
    e.getPrompt()->confirmButton.triggerClick();
    h.settle();

    // Recorded: started without arguments.
    const auto started = h.profile.temp / "started";
    const auto program = h.profile.temp / "bin/Tonmarr";
    program.getParentDirectory().createDirectory();
    // The script stands in for the application and writes its argument count to a file. It needs
    // plain "\n" line ends and no byte order mark, or the system would not recognise the "#!"
    // line; replaceWithText() would otherwise write "\r\n".
    program.replaceWithText ("#!/bin/sh\necho \"$#\" > \"" + started.getFullPathName() + "\"\n", false, false, "\n");
    ::chmod (program.getFullPathName().toRawUTF8(), 0755);
    h.profile.dataRoot().getChildFile ("app_location.txt").replaceWithText (program.getFullPathName());

    I::openAppButton (e).triggerClick();
    h.settle();
    EXPECT_EQ (e.getPrompt(), nullptr);
    // The script runs in a process of its own, so its file is polled. The shell creates the file
    // before echo fills it; an empty read does not equal "0" and the wait goes on.
    ASSERT_TRUE (pumpUntil ([&] { return started.loadFileAsString().trim() == "0"; }, 20000));
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getFullPathName();
    // The expected path goes through the same home folder replacement as the log, so the check
    // holds whether or not the temporary folder lies inside the home folder.
    EXPECT_TRUE (h.profile.log().loadFileAsString().contains ("Opening Tonmarr: " + replaceHomeFolder (program.getFullPathName(), home)));
}

TEST (FxEditorGui, PlacesTooltipsBesideTheMouseAwayFromTheNearerEdges)
{
    const juce::Rectangle<int> area (0, 0, 1000, 800);
    const juce::Point<int> text (100, 20);

    struct Case { juce::Point<int> mouse; juce::Rectangle<int> expected; };
    // The box is the text plus 16 px in width and 10 in height: 100 x 20 becomes 116 x 30. Right
    // of and below the mouse it starts 24 and 6 px away; on the other side it ends 12 and 6 px
    // before it, as in 900 - 12 - 116 = 772. Each axis decides for itself: at (499, 795) the box
    // goes right but above.
    const Case cases[] = {
        { { 100, 100 }, { 124, 106, 116, 30 } },     // left and top half: right of and below the mouse
        { { 900, 700 }, { 772, 664, 116, 30 } },     // right and bottom half: left of and above it
        { { 990, 10 }, { 862, 16, 116, 30 } },
        { { 499, 795 }, { 523, 759, 116, 30 } },
        { { 10, 790 }, { 34, 754, 116, 30 } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (TonmarrFxLookAndFeel::placeTooltip (text, c.mouse, area), c.expected) << c.mouse.toString();

    // Pushed inside a small parent and cut to it.
    EXPECT_EQ (TonmarrFxLookAndFeel::placeTooltip ({ 300, 20 }, { 10, 10 }, { 0, 0, 200, 100 }), juce::Rectangle<int> (0, 16, 200, 30));
}
