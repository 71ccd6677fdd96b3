// The plug-in chain view with real test plug-ins: its rows follow the chain,
// the power button and the editor windows reach the scene engine, and removals
// and moves keep the scene records in step with the slots.

#include "platform/WindowManager.h"
#include "ui/MainComponent.h"
#include "ui/PluginChainComponent.h"
#include "ui/PluginParameterEditor.h"
#include "ui/PluginEditorWindow.h"
#include "ui/PluginStarMenuItem.h"
#include "look/Palette.h"
#include "ui/StrumhallLookAndFeel.h"
#include "app/ProfileStore.h"
#include "audio/PluginCategory.h"
#include "rig/Preset.h"
#include "support/BareDisplay.h"
#include "ui/ChainTestPlugins.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace testsupport;
using chaintest::gainOf;

namespace
{
    PluginKit& kit()
    {
        static PluginKit k { "TonmarrTestGain", "TonmarrTestSynth", "TonmarrTestCrash" };
        return k;
    }

    juce::PluginDescription gain()   { return kit().get ("TonmarrTestGain"); }

    juce::PluginDescription missingPlugin()   { return chaintest::unscannedCopyOf (gain()); }

    // The state of a gain plug-in set to the value (0..2).
    juce::MemoryBlock gainState (float value)
    {
        PluginChain chain (PluginChain::guitar);
        chain.setPluginLookup (PluginChain::lookupIn (kit().known));
        EXPECT_EQ (chain.insertPlugin (gain(), kit().formats, {}, false, -1), "");
        chain.getInstance (0)->getParameters()[0]->setValueNotifyingHost (value / 2.0f);
        juce::MemoryBlock state;
        chain.getSlotState (0, state);
        return state;
    }

    // A gain slot whose scenes A and B hold the two values.
    PresetSlot gainSlot (float a, float b, const juce::String& name = {})
    {
        PresetSlot slot;
        slot.description = gain();
        slot.displayName = name;
        slot.scenesEnabled = true;
        slot.state = slot.sceneStates[0] = gainState (a);
        slot.sceneStates[1] = gainState (b);
        return slot;
    }

    // Editor windows go on a bare X server: the atoms a window manager would make.
    class PluginChainViewGui : public testing::Test
    {
    protected:
        static void SetUpTestSuite()   { prepareBareDisplay(); }

        void TearDown() override
        {
            auto* modal = juce::ModalComponentManager::getInstance();
            while (modal->getNumModalComponents() > 0)
                modal->getModalComponent (0)->exitModalState (0);
            pump (50);
        }
    };

    // The main component as the window holds it, with the test plug-ins scanned.
    struct MainView
    {
        MainView()
        {
            juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
            plugins.getKnownPluginList().addType (gain());
            component = std::make_unique<MainComponent> (engine, plugins, false);
            component->setVisible (true);
        }

        ~MainView()
        {
            component.reset();
            juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        }

        // Saves the preset to the library and loads it, then lets the settling pass.
        void load (const Preset& preset)
        {
            auto& library = component->getPresetLibrary();
            const auto index = library.savePreset (preset);
            ASSERT_GE (index, 0);
            component->getPresets().loadPreset (index);
            ASSERT_EQ (component->getPresets().getSelectedPresetName(), preset.name);
            ASSERT_TRUE (pumpUntil ([this] { return scenes().settleTicks == 0 && scenes().pauseTicks == 0; }, 10000));
            ASSERT_FALSE (component->isRigModified());
        }

        SceneEngine& scenes()                   { return component->getSceneEngine(); }
        PluginChainComponent& view()            { return component->getChainPanel().getGuitarChainView(); }
        PluginChain& chain()                    { return engine.getGuitarChain(); }
        SceneEngine::LiveSlotScenes& record (int i)   { return scenes().liveSlotScenes[(size_t) i]; }

        StrumhallLookAndFeel lookAndFeel;
        AudioEngine engine { ProfileStore::getActiveProfileFolder() };
        PluginManager plugins { ProfileStore::getActiveProfileFolder(), ProfileStore::getDataRoot() };
        std::unique_ptr<MainComponent> component;
    };

    Preset twoScenePreset (const juce::String& name, std::initializer_list<PresetSlot> slots)
    {
        Preset preset;
        preset.name = name;
        preset.sceneNames = { "Ver", "Cho", "", "" };
        for (auto& s : slots)
            preset.guitarSlots.add (s);
        return preset;
    }

    // A view on a chain of its own, outside the main component.
    struct Standalone
    {
        explicit Standalone (int kind = PluginChain::guitar) : chain (kind)
        {
            chain.setPluginLookup (PluginChain::lookupIn (kit().known));
            manager.getKnownPluginList().clear();   // nothing scanned yet
        }

        void add (const char* name, int count = 1)
        {
            for (int i = 0; i < count; ++i)
                ASSERT_EQ (chain.insertPlugin (kit().get (name), kit().formats, {}, false, -1), "");
        }

        PluginChain chain;
        PluginManager manager { ProfileStore::getActiveProfileFolder(), ProfileStore::getDataRoot() };
    };

    // A mouse event as the editor window's content would get it.
    juce::MouseEvent mouseEventIn (juce::Component& c)
    {
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), { 5.0f, 5.0f }, juce::ModifierKeys::leftButtonModifier,
                 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, { 5.0f, 5.0f }, now, 1, false };
    }
}

//==============================================================================
TEST_F (PluginChainViewGui, RowsShowEachSlotAsTheChainHoldsIt)
{
    Standalone s;
    auto& chain = s.chain;
    s.add ("TonmarrTestGain");
    chain.setSlotDisplayName (0, "Drive");
    chain.setSlotIcon (0, getPluginCategories().front().id);
    chain.addUnavailableSlot (missingPlugin(), juce::MemoryBlock ("kept", 4), false, "Not installed", -1);
    ASSERT_EQ (chain.insertPlugin (gain(), kit().formats, {}, true, -1), "");
    chain.addUnavailableSlot (gain(), {}, false, "Loading...", -1);

    PluginChainComponent view (chain, s.manager);
    view.setSize (540, view.getIdealHeight());
    ASSERT_EQ (view.getNumRows(), 4);
    EXPECT_EQ (view.getIdealHeight(), 4 * 72 + 34);

    struct Expect
    {
        juce::String name, subtitle;
        bool subtitleShown;
        float nameAlpha;
        bool buttonsShown, buttonsEnabled, powerOn;
        juce::String powerTip;
    };
    const Expect expected[] = {
        { "Drive", "", false, 1.0f, true, true, true, "On" },
        { "Ghost Amp", "- Not installed", true, 0.4f, false, false, true, "On" },
        { "TonmarrTestGain", "", false, 0.4f, true, true, false, "Bypassed" },
        { "TonmarrTestGain", "", true, 1.0f, true, false, true, "On" },
    };

    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE (i);
        auto& row = *view.getRow (i);
        const auto& e = expected[i];
        EXPECT_EQ (row.nameLabel.getText(), e.name);
        EXPECT_EQ (row.subtitleLabel.getText(), e.subtitle);
        EXPECT_EQ (row.subtitleLabel.isVisible(), e.subtitleShown);
        EXPECT_FLOAT_EQ (row.nameLabel.getAlpha(), e.nameAlpha);
        EXPECT_EQ (row.powerButton.isVisible(), e.buttonsShown);
        EXPECT_EQ (row.editButton.isVisible(), e.buttonsShown);
        EXPECT_EQ (row.powerButton.isEnabled(), e.buttonsEnabled);
        EXPECT_EQ (row.powerButton.getToggleState(), e.powerOn);
        EXPECT_EQ (row.powerButton.getTooltip(), e.powerTip);
        EXPECT_EQ (row.getBounds(), juce::Rectangle<int> (0, 72 * i, 540, 56));
        for (auto& b : row.sceneButtons)
            EXPECT_FALSE (b.isVisible());
    }

    // The placeholder's status is yellow and at full alpha; a bypassed slot dims both labels.
    EXPECT_EQ (view.getRow (1)->subtitleLabel.findColour (juce::Label::textColourId), Palette::yellow);
    EXPECT_NEAR (view.getRow (1)->subtitleLabel.getAlpha(), 1.0f, 0.01f);
    EXPECT_NEAR (view.getRow (2)->subtitleLabel.getAlpha(), 0.4f, 0.01f);

    // Row layout of a 56 px row: buttons at 13, labels at 19, the icon 52 x 40 at 8.
    auto& first = *view.getRow (0);
    EXPECT_EQ (first.editButton.getBounds(), juce::Rectangle<int> (500, 13, 30, 30));
    EXPECT_EQ (first.powerButton.getBounds(), juce::Rectangle<int> (464, 13, 30, 30));
    EXPECT_EQ (first.nameLabel.getY(), 19);
    EXPECT_EQ (first.iconArea, juce::Rectangle<float> (36.0f, 8.0f, 52.0f, 40.0f));
    EXPECT_EQ (first.nameLabel.getX(), 98);
    EXPECT_TRUE (view.getRow (1)->iconArea.isEmpty());

    // Loading finished: the next refresh shows the slot as playing.
    ASSERT_EQ (chain.retrySlot (3, kit().formats), "");
    EXPECT_TRUE (pumpUntil ([&] { return view.getRow (3)->powerButton.isEnabled(); }, 5000));
    EXPECT_FALSE (view.getRow (3)->subtitleLabel.isVisible());

    // The add button, and the whole view greyed while the chain loads.
    EXPECT_EQ (view.getAddButton().getButtonText(), "+   ADD PLUGIN   (NO PLUGINS SCANNED YET)");
    EXPECT_EQ (view.getAddButton().getBounds(), juce::Rectangle<int> (0, 4 * 72, 540, 34));
    view.setEnabled (false);
    EXPECT_NEAR (view.getAlpha(), 0.5f, 0.01f);
    view.setEnabled (true);
    EXPECT_NEAR (view.getAlpha(), 1.0f, 0.01f);

    // A bypass of a slot that is not there changes nothing and tells no one.
    int told = 0;
    view.onSlotBypassToggled = [&] (int) { ++told; };
    view.toggleSlotBypass (9);
    EXPECT_EQ (told, 0);
}

TEST_F (PluginChainViewGui, ScenesThatDifferShowTheirLettersOnTheRow)
{
    MainView w;
    w.load (twoScenePreset ("Letters", { gainSlot (0.4f, 1.2f), gainSlot (1.0f, 1.0f) }));
    auto& view = w.view();
    ASSERT_EQ (view.getNumRows(), 2);

    // Slot 0 differs in scene B (not in A, the first scene); slot 1 does not differ.
    EXPECT_FALSE (view.getRow (0)->sceneButtons[0].isVisible());
    EXPECT_TRUE (view.getRow (0)->sceneButtons[1].isVisible());
    EXPECT_EQ (view.getRow (0)->sceneButtons[1].getButtonText(), "Cho");
    EXPECT_FALSE (view.getRow (1)->sceneButtons[1].isVisible());
    EXPECT_EQ (view.getRow (0)->sceneButtons[1].getBounds().getY(), 17);

    // The letter switches scenes; the switch can be turned off.
    view.getRow (0)->sceneButtons[1].triggerClick();
    EXPECT_TRUE (pumpUntil ([&] { return w.component->getActiveScene() == 1; }, 5000));
    EXPECT_NEAR (gainOf (w.chain(), 0), 1.2f, 0.001f);
    view.setShowSceneLetters (false);
    EXPECT_FALSE (view.getRow (0)->sceneButtons[1].isVisible());
    view.setShowSceneLetters (true);
    EXPECT_TRUE (view.getRow (0)->sceneButtons[1].isVisible());
}

TEST_F (PluginChainViewGui, ThePowerButtonBypassesTheSlotForThePlayingScene)
{
    MainView w;
    w.load (twoScenePreset ("Power", { gainSlot (0.4f, 1.2f), gainSlot (1.0f, 1.0f) }));
    auto& view = w.view();

    view.getRow (1)->powerButton.triggerClick();
    EXPECT_TRUE (pumpUntil ([&] { return w.chain().isSlotBypassed (1); }, 5000));

    // Recorded for scene A only, the row rebuilt, and the rig counts as changed.
    EXPECT_TRUE (w.record (1).sceneBypass[0]);
    EXPECT_FALSE (w.record (1).sceneBypass[1]);
    EXPECT_TRUE (w.record (1).liveEditPending);
    EXPECT_FALSE (view.getRow (1)->powerButton.getToggleState());
    EXPECT_EQ (view.getRow (1)->powerButton.getTooltip(), "Bypassed");
    EXPECT_TRUE (w.component->isRigModified());
    EXPECT_TRUE (view.isHoldingRows());
    EXPECT_TRUE (pumpUntil ([&] { return ! view.isHoldingRows(); }, 5000));
    EXPECT_TRUE (w.component->isRigModified());

    // Scene B plays it again; back on A it is bypassed again.
    w.component->getSceneCommands().switchScene (1);
    EXPECT_FALSE (w.chain().isSlotBypassed (1));
    w.component->getSceneCommands().switchScene (0);
    EXPECT_TRUE (w.chain().isSlotBypassed (1));
}

TEST_F (PluginChainViewGui, AnEditInThePluginWindowLandsInThePlayingScene)
{
    MainView w;
    w.load (twoScenePreset ("Edit", { gainSlot (0.4f, 1.2f), gainSlot (1.0f, 1.0f) }));
    auto& view = w.view();
    const auto sceneBState = w.record (0).sceneState[1];

    // The editor button opens one window; a second click shows the same one.
    view.getRow (0)->editButton.triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return view.hasOpenEditor (0); }, 5000));
    auto* window = view.getEditorWindow (0);
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getName(), "TonmarrTestGain");
    EXPECT_NE (w.record (0).editStartTime, 0);
    EXPECT_FALSE (view.hasOpenEditor (1));
    view.openEditor (0);
    EXPECT_EQ (view.getEditorWindow (0), window);

    // The plug-in has no editor of its own: one slider for its one control.
    // The MIDI-controller proxies and the bypass its VST3 wrapper adds (more
    // than two thousand parameters) get no row.
    auto* content = dynamic_cast<PluginParameterEditor*> (window->getContentComponent());
    ASSERT_NE (content, nullptr);
    EXPECT_GT (w.chain().getInstance (0)->getParameters().size(), 2000);
    juce::Array<juce::Slider*> sliders;
    juce::StringArray names;
    std::function<void (juce::Component&)> find = [&] (juce::Component& c)
    {
        for (auto* child : c.getChildren())
        {
            if (auto* s = dynamic_cast<juce::Slider*> (child))
                sliders.add (s);
            else if (auto* label = dynamic_cast<juce::Label*> (child); label != nullptr && label->isVisible())
                names.add (label->getText());
            find (*child);
        }
    };
    find (*content);
    ASSERT_EQ (sliders.size(), 1);
    EXPECT_TRUE (names.contains ("Gain")) << names.joinIntoString (", ");
    auto* slider = sliders.getFirst();

    // Mouse use inside the window is reported for its slot.
    int activity = -1;
    auto previousActivity = view.onEditorActivity;
    view.onEditorActivity.replace ([&] (int slot) { activity = slot; previousActivity (slot); });
    window->mouseDown (mouseEventIn (*slider));
    EXPECT_EQ (activity, 0);

    // The baseline is taken once the editor has been open a moment; then the edit.
    ASSERT_TRUE (pumpUntil ([&] { return w.record (0).baselineTaken; }, 5000));
    slider->setValue (slider->getMinimum() + 0.9 * (slider->getMaximum() - slider->getMinimum()), juce::sendNotificationSync);
    window->mouseUp (mouseEventIn (*slider));
    ASSERT_TRUE (pumpUntil ([&] { return w.component->isRigModified(); }, 5000));
    EXPECT_TRUE (w.record (0).variesByScene);

    // Closing the window commits the edit into scene A; scene B keeps its own.
    window->closeButtonPressed();
    EXPECT_FALSE (view.hasOpenEditor (0));
    EXPECT_FALSE (window->isVisible());
    EXPECT_EQ (view.getEditorWindow (0), window);
    EXPECT_NE (w.record (0).editRetryUntil, 0);
    const auto edited = gainOf (w.chain(), 0);
    EXPECT_NEAR (edited, 1.8f, 0.05f);

    juce::MemoryBlock live;
    w.chain().getSlotState (0, live);
    EXPECT_EQ (w.record (0).sceneState[0], live);
    EXPECT_EQ (w.record (0).sceneState[1], sceneBState);
    EXPECT_TRUE (w.component->isRigModified());

    w.component->getSceneCommands().switchScene (1);
    EXPECT_NEAR (gainOf (w.chain(), 0), 1.2f, 0.001f);
    w.component->getSceneCommands().switchScene (0);
    EXPECT_NEAR (gainOf (w.chain(), 0), edited, 0.001f);

    // Loading a rig closes the windows of the old one.
    w.load (twoScenePreset ("Other", { gainSlot (1.0f, 1.0f) }));
    EXPECT_EQ (view.getEditorWindow (0), nullptr);
    EXPECT_EQ (view.getNumRows(), 1);
}

TEST_F (PluginChainViewGui, AnEditorOpenedAndClosedWithoutAChangeLeavesTheRigSaved)
{
    MainView w;
    w.load (twoScenePreset ("Look", { gainSlot (0.4f, 1.2f), gainSlot (1.0f, 1.0f) }));
    auto& view = w.view();

    view.openEditor (1);
    ASSERT_TRUE (view.hasOpenEditor (1));
    ASSERT_TRUE (pumpUntil ([&] { return w.record (1).baselineTaken; }, 5000));
    view.getEditorWindow (1)->closeButtonPressed();
    EXPECT_EQ (w.record (1).editRetryUntil, 0);
    pump (300);
    EXPECT_FALSE (w.component->isRigModified());
}

TEST_F (PluginChainViewGui, RemovedAndMovedSlotsKeepTheirSceneRecords)
{
    MainView w;
    w.load (twoScenePreset ("Order", { gainSlot (0.2f, 0.3f, "One"), gainSlot (0.5f, 0.6f, "Two"),
                                       gainSlot (0.8f, 0.9f, "Three") }));
    auto& view = w.view();
    const std::array<juce::MemoryBlock, 3> sceneB { w.record (0).sceneState[1], w.record (1).sceneState[1],
                                                    w.record (2).sceneState[1] };
    ASSERT_NE (sceneB[0], sceneB[1]);

    auto names = [&]
    {
        juce::StringArray list;
        for (int i = 0; i < w.chain().getNumSlots(); ++i)
            list.add (w.chain().getSlotTitle (i));
        return list;
    };

    // Move the first slot to the end: the records move along.
    view.moveSlot (0, 2);
    EXPECT_EQ (names(), juce::StringArray ({ "Two", "Three", "One" }));
    ASSERT_EQ (w.scenes().liveSlotScenes.size(), 3u);
    EXPECT_EQ (w.record (0).sceneState[1], sceneB[1]);
    EXPECT_EQ (w.record (2).sceneState[1], sceneB[0]);
    EXPECT_EQ (view.getRow (2)->nameLabel.getText(), "One");
    EXPECT_TRUE (w.component->isRigModified());

    // A drop onto its own gap changes nothing.
    view.moveSlot (1, 1);
    EXPECT_EQ (names(), juce::StringArray ({ "Two", "Three", "One" }));

    // Remove the middle slot, then undo with Ctrl+Z: it comes back with its scenes.
    view.removePlugin (1, true);
    EXPECT_EQ (names(), juce::StringArray ({ "Two", "One" }));
    ASSERT_EQ (w.scenes().liveSlotScenes.size(), 2u);
    EXPECT_EQ (w.record (1).sceneState[1], sceneB[0]);
    EXPECT_EQ (view.getNumUndoSteps(), 1);

    EXPECT_TRUE (w.component->keyPressed (juce::KeyPress ('z', juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_EQ (names(), juce::StringArray ({ "Two", "Three", "One" }));
    ASSERT_EQ (w.scenes().liveSlotScenes.size(), 3u);
    EXPECT_EQ (w.record (1).sceneState[1], sceneB[2]);
    EXPECT_EQ (view.getNumUndoSteps(), 0);
    EXPECT_FALSE (w.component->keyPressed (juce::KeyPress ('z', juce::ModifierKeys::ctrlModifier, 0)));

    // The pause after the edits ends with the rows shown again and the plug-ins watched.
    EXPECT_TRUE (pumpUntil ([&] { return ! view.isHoldingRows() && w.scenes().pauseTicks == 0; }, 5000));

    // A scene switch plays each slot's own scene B.
    w.component->getSceneCommands().switchScene (1);
    EXPECT_NEAR (gainOf (w.chain(), 0), 0.6f, 0.001f);
    EXPECT_NEAR (gainOf (w.chain(), 1), 0.9f, 0.001f);
    EXPECT_NEAR (gainOf (w.chain(), 2), 0.3f, 0.001f);
}

TEST_F (PluginChainViewGui, UndoKeepsTwentyStepsAndDropsStepsOfRemovedPlugins)
{
    Standalone s;
    auto& chain = s.chain;
    PluginChainComponent view (chain, s.manager);

    for (int i = 0; i < 21; ++i)
    {
        s.add ("TonmarrTestGain");
        chain.setSlotDisplayName (0, "Gain " + juce::String (i));
        view.rebuildRows();
        view.removePlugin (0, true);
    }

    EXPECT_EQ (view.getNumUndoSteps(), 20);
    EXPECT_EQ (chain.getNumSlots(), 0);

    for (int i = 20; i >= 1; --i)
    {
        ASSERT_TRUE (view.undoLastRemoval());
        EXPECT_EQ (chain.getSlotTitle (0), "Gain " + juce::String (i));
    }

    EXPECT_FALSE (view.undoLastRemoval());

    // A placeholder's removal is not undone; a step whose added plug-in went is dropped.
    chain.addUnavailableSlot (missingPlugin(), {}, false, "Not installed", -1);
    view.rebuildRows();
    view.removePlugin (chain.getNumSlots() - 1, true);
    EXPECT_EQ (view.getNumUndoSteps(), 0);
    view.pushUndoStep ({ chain.getInstance (0), nullptr });
    view.removePlugin (0, false);
    EXPECT_EQ (view.getNumUndoSteps(), 0);
}

TEST_F (PluginChainViewGui, PluginsAreAddedFromTheMenuList)
{
    MainView w;
    w.load (twoScenePreset ("Add", { gainSlot (0.4f, 1.2f) }));
    auto& view = w.view();

    // The guitar chain offers effects only.
    const auto candidates = view.getAddCandidates();
    ASSERT_EQ (candidates.size(), 1);
    EXPECT_EQ (candidates[0].name, "TonmarrTestGain");

    juce::PopupMenu menu;
    juce::Array<juce::PluginDescription> items;
    view.buildPluginMenu (menu, candidates, items, 1, nullptr, nullptr);
    EXPECT_EQ (items.size(), 1);
    juce::PopupMenu::MenuItemIterator it (menu);
    ASSERT_TRUE (it.next());
    EXPECT_EQ (it.getItem().text, candidates[0].manufacturerName.isEmpty() ? juce::String ("Other")
                                                                             : candidates[0].manufacturerName);

    view.addPlugin (candidates[0]);
    ASSERT_EQ (w.chain().getNumSlots(), 2);
    EXPECT_EQ (view.getNumRows(), 2);
    EXPECT_EQ (w.scenes().liveSlotScenes.size(), 2u);
    EXPECT_EQ (w.plugins.getRecents().size(), 1);

    // Now the recent plug-in comes first, then the manufacturer's submenu.
    juce::PopupMenu again;
    items.clear();
    view.buildPluginMenu (again, candidates, items, 1, nullptr, nullptr);
    EXPECT_EQ (items.size(), 2);
}

TEST_F (PluginChainViewGui, RowsDraggedOntoAGapMoveThere)
{
    Standalone s;
    s.add ("TonmarrTestGain", 3);
    for (int i = 0; i < 3; ++i)
        s.chain.setSlotDisplayName (i, juce::String (i));

    PluginChainComponent view (s.chain, s.manager), other (s.chain, s.manager);
    view.setSize (500, view.getIdealHeight());
    ASSERT_EQ (view.getAddButton().getY(), 216);

    // Rows at 0, 72 and 144, 56 high: their outer thirds choose a side, the gaps the next row.
    const std::pair<int, int> cases[] = { { -1, 0 }, { 10, 0 }, { 20, 0 }, { 30, 1 }, { 50, 1 }, { 60, 1 },
                                          { 80, 1 }, { 150, 2 }, { 170, 2 }, { 190, 3 }, { 230, 3 } };
    for (auto [y, index] : cases)
        EXPECT_EQ (view.dropIndexForY (y), index) << y;

    using Details = juce::DragAndDropTarget::SourceDetails;
    auto from = [&] (PluginChainComponent& v, int slot, int y) { return Details (slot, v.getRow (slot), { 10, y }); };

    // Over the middle of a row the indicator stays where it was.
    view.itemDragMove (from (view, 0, 60));
    EXPECT_EQ (view.getDropIndex(), 1);
    view.itemDragMove (from (view, 0, 100));
    EXPECT_EQ (view.getDropIndex(), 1);
    view.itemDragExit (from (view, 0, 100));
    EXPECT_EQ (view.getDropIndex(), -1);

    // Only this view's rows are taken; a drop onto the row's own gap changes nothing.
    EXPECT_FALSE (view.isInterestedInDragSource (from (other, 0, 10)));
    EXPECT_FALSE (view.isInterestedInDragSource (Details ("text", view.getRow (0), { 10, 10 })));
    view.itemDropped (from (other, 0, 230));
    view.itemDropped (from (view, 1, 80));
    EXPECT_EQ (s.chain.getSlotTitle (0), "0");

    int movedFrom = -1, movedTo = -1, changes = 0;
    view.onSlotMoved = [&] (int a, int b) { movedFrom = a; movedTo = b; };
    view.onChainChanged = [&] { ++changes; };
    view.itemDropped (from (view, 0, 230));
    EXPECT_EQ (movedFrom, 0);
    EXPECT_EQ (movedTo, 2);
    EXPECT_EQ (changes, 1);
    EXPECT_EQ (s.chain.getSlotTitle (2), "0");
    EXPECT_EQ (view.getRow (2)->nameLabel.getText(), "0");
}

TEST_F (PluginChainViewGui, TheKeysInstrumentStaysFirst)
{
    Standalone s (PluginChain::keys);
    s.add ("TonmarrTestSynth");
    s.add ("TonmarrTestGain", 2);
    s.chain.setSlotDisplayName (2, "Last");
    PluginChainComponent view (s.chain, s.manager);

    view.moveSlot (0, 2);
    view.moveSlot (2, 0);
    EXPECT_EQ (s.chain.getSlotTitle (0), "TonmarrTestSynth");
    view.moveSlot (2, 1);
    EXPECT_EQ (s.chain.getSlotTitle (1), "Last");

    // With an instrument the keys menu offers effects.
    ASSERT_EQ (view.getAddCandidates().size(), 0);
    s.manager.getKnownPluginList().addType (gain());
    s.manager.getKnownPluginList().addType (kit().get ("TonmarrTestSynth"));
    const auto candidates = view.getAddCandidates();
    ASSERT_EQ (candidates.size(), 1);
    EXPECT_EQ (candidates[0].name, "TonmarrTestGain");
}

TEST_F (PluginChainViewGui, TheWindowOfACrashedPluginIsLetGoButNeverDeleted)
{
    ScopedEnv crashAt ("TONMARR_FIXTURE_CRASH_AT", "2");
    Standalone s;
    s.chain.prepareToPlay (48000.0, 128, 2);
    s.add ("TonmarrTestGain");
    s.add ("TonmarrTestCrash");
    PluginChainComponent view (s.chain, s.manager);

    view.openEditor (0);
    view.openEditor (1);
    ASSERT_TRUE (view.hasOpenEditor (1));
    juce::Component::SafePointer<PluginEditorWindow> crashedWindow (view.getEditorWindow (1));
    juce::Component::SafePointer<PluginEditorWindow> gainWindow (view.getEditorWindow (0));

    ASSERT_TRUE (chaintest::processUntilCrashed (s.chain, 1));
    EXPECT_FALSE (view.hasOpenEditor (1));

    // Hidden, off the desktop, without its hooks; closing all leaves it alone.
    view.closeAllEditors();
    ASSERT_NE (crashedWindow, nullptr);
    EXPECT_FALSE (crashedWindow->isVisible());
    EXPECT_FALSE (crashedWindow->isOnDesktop());
    EXPECT_EQ (crashedWindow->onClose, nullptr);
    EXPECT_EQ (gainWindow, nullptr);

    // The crashed slot's row still stands, with its mark; its editor button opens nothing.
    view.rebuildRows();
    EXPECT_TRUE (view.getRow (1)->nameLabel.getText().endsWith (" (crashed)"));
    EXPECT_TRUE (view.getRow (1)->editButton.isEnabled());
    view.openEditor (1);
    EXPECT_EQ (view.getEditorWindow (1), nullptr);
}

TEST_F (PluginChainViewGui, TheAddButtonTellsWhatCanBeAddedAndADisabledPluginAsksFirst)
{
    Standalone s;
    PluginChainComponent view (s.chain, s.manager);
    EXPECT_EQ (view.getIdealHeight(), 34);
    EXPECT_EQ (view.getAddButton().getButtonText(), "+   ADD PLUGIN   (NO PLUGINS SCANNED YET)");

    // After the welcome: the first-plugin hint glows until the chain holds a slot, once.
    s.manager.getKnownPluginList().addType (gain());
    view.setFirstPluginHint (true);
    view.updateAddButton();
    EXPECT_EQ (view.getAddButton().getButtonText(), "+   ADD YOUR FIRST PLUGIN");
    EXPECT_TRUE (StrumhallLookAndFeel::flag (view.getAddButton(), StyleProperty::glow));

    // A disabled plug-in: declining changes nothing, enabling adds it.
    s.manager.setDisabled (gain(), true);
    auto* modal = juce::ModalComponentManager::getInstance();
    auto answer = [&] (int result)
    {
        ASSERT_EQ (modal->getNumModalComponents(), 1);
        auto* alert = dynamic_cast<juce::AlertWindow*> (modal->getModalComponent (0));
        ASSERT_NE (alert, nullptr);
        EXPECT_EQ (alert->getName(), "Enable plugin");
        alert->exitModalState (result);
        pump (50);
    };

    view.addPlugin (gain());
    answer (0);
    EXPECT_EQ (s.chain.getNumSlots(), 0);
    EXPECT_TRUE (s.manager.isDisabled (gain()));

    int added = 0;
    view.onPluginAdded = [&] { ++added; };
    view.addPlugin (gain());
    answer (1);
    EXPECT_FALSE (s.manager.isDisabled (gain()));
    ASSERT_EQ (s.chain.getNumSlots(), 1);
    EXPECT_EQ (added, 1);
    EXPECT_EQ (view.getNumRows(), 1);

    view.updateAddButton();
    EXPECT_EQ (view.getAddButton().getButtonText(), "+   ADD PLUGIN");
    EXPECT_FALSE (StrumhallLookAndFeel::flag (view.getAddButton(), StyleProperty::glow));
    view.removePlugin (0, false);
    view.updateAddButton();
    EXPECT_EQ (view.getAddButton().getButtonText(), "+   ADD PLUGIN");

    // The keys chain asks for an instrument first.
    Standalone keys (PluginChain::keys);
    keys.manager.getKnownPluginList().addType (gain());
    PluginChainComponent keysView (keys.chain, keys.manager);
    EXPECT_EQ (keysView.getAddCandidates().size(), 0);
    keys.manager.getKnownPluginList().addType (kit().get ("TonmarrTestSynth"));
    ASSERT_EQ (keysView.getAddCandidates().size(), 1);
    keysView.addPlugin (keysView.getAddCandidates()[0]);
    ASSERT_EQ (keys.chain.getNumSlots(), 1);
    EXPECT_TRUE (keys.chain.isSlotMidiRouted (0));
}

TEST_F (PluginChainViewGui, TheStarOfAMenuRowTogglesTheFavouriteWithoutChoosingIt)
{
    Standalone s;
    s.manager.getKnownPluginList().addType (gain());
    int toggled = 0;
    PluginStarMenuItem item (s.manager, gain(), [&] { ++toggled; });
    item.setSize (280, 30);

    auto click = [&] (float x)
    {
        const auto now = juce::Time::getCurrentTime();
        const juce::MouseEvent e (juce::Desktop::getInstance().getMainMouseSource(), { x, 15.0f },
                                  juce::ModifierKeys::leftButtonModifier, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &item, &item,
                                  now, { x, 15.0f }, now, 1, false);
        item.mouseDown (e);
        item.mouseUp (e.withNewPosition (juce::Point<float> (x, 15.0f)));
    };

    click (20.0f);
    EXPECT_TRUE (s.manager.isFavourite (gain()));
    EXPECT_EQ (toggled, 1);
    click (20.0f);
    EXPECT_FALSE (s.manager.isFavourite (gain()));
    EXPECT_EQ (toggled, 2);

    // The favourite is listed first, and once more in its maker's submenu.
    s.manager.toggleFavourite (gain());
    PluginChainComponent view (s.chain, s.manager);
    juce::PopupMenu menu;
    juce::Array<juce::PluginDescription> items;
    view.buildPluginMenu (menu, view.getAddCandidates(), items, 1, nullptr, nullptr);
    ASSERT_GE (items.size(), 2);
    EXPECT_TRUE (items.getFirst().isDuplicateOf (items.getLast()));
    juce::PopupMenu::MenuItemIterator it (menu);
    ASSERT_TRUE (it.next());
    EXPECT_TRUE (it.getItem().isSectionHeader);
    EXPECT_EQ (it.getItem().text, "FAVORITES");
}

TEST_F (PluginChainViewGui, AReloadedSlotOfAnUnchangedRigKeepsItSaved)
{
    MainView w;
    w.load (twoScenePreset ("Reload", { gainSlot (0.4f, 1.2f) }));
    auto& scenes = w.scenes();

    // The plug-in's state moved by itself after loading again: taken as saved.
    w.chain().getInstance (0)->getParameters()[0]->setValueNotifyingHost (0.9f);
    w.record (0).sceneState[0] = {};
    w.view().onSlotReloaded (0);
    EXPECT_EQ (scenes.settleTicks, 30);
    EXPECT_EQ (scenes.savedFingerprint, scenes.makeRigFingerprint (-1));
    EXPECT_FALSE (w.component->isRigModified());

    // A modified rig stays modified.
    scenes.settleTicks = 0;
    w.component->markRigModified();
    ASSERT_TRUE (w.component->isRigModified());
    w.view().onSlotReloaded (0);
    EXPECT_TRUE (w.component->isRigModified());
    EXPECT_EQ (scenes.settleTicks, 0);
}

TEST_F (PluginChainViewGui, EditorWindowsStayOnTheirDisplay)
{
    Standalone s;
    s.add ("TonmarrTestGain");
    PluginChainComponent view (s.chain, s.manager);
    const auto user = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;

    // A closed window opens again where it was, pulled back onto the display.
    view.openEditor (0);
    auto* window = view.getEditorWindow (0);
    ASSERT_NE (window, nullptr);
    window->closeButtonPressed();
    window->setTopLeftPosition (user.getRight() + 500, user.getBottom() + 500);
    view.openEditor (0);
    EXPECT_EQ (view.getEditorWindow (0), window);
    EXPECT_TRUE (window->isVisible());
    EXPECT_EQ (window->getScreenBounds().getRight(), user.getRight());
    EXPECT_EQ (window->getScreenBounds().getBottom(), user.getBottom());

    // One larger than the display goes to its top-left corner; an anchor centres it.
    juce::Component big;
    big.setSize (user.getWidth() + 400, user.getHeight() + 400);
    big.addToDesktop (0);
    view.placeEditorWindow (big);
    EXPECT_EQ (big.getScreenPosition(), user.getPosition());

    juce::Component small;
    small.setSize (200, 100);
    small.addToDesktop (0);
    view.placeEditorWindow (small, user.withSizeKeepingCentre (400, 300));
    EXPECT_EQ (small.getScreenBounds().getCentre(), user.getCentre());

    // Pinned without a new native window: the plug-in's editor lives in it.
    const auto* native = window->getPeer()->getNativeHandle();
    view.setEditorsAlwaysOnTop (true);
    EXPECT_TRUE (WindowManager::isAlwaysOnTop (*window));
    EXPECT_EQ (window->getPeer()->getNativeHandle(), native);
}
