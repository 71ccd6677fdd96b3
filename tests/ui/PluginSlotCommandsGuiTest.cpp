// The slot menu of the plug-in chain view and its commands, with real test
// plug-ins: what the menu offers for each kind of slot, what each command does
// to the chain, the scene records and the rig's modified state on a real main
// component, undo of duplicates and replacements, loading again only from the
// scanned list, and answers that find their slot again after the chain changed.

#include "ui/SceneHarness.h"
#include "ui/PluginSlotMenu.h"
#include "ui/ChainTestPlugins.h"
#include "audio/PluginCategory.h"
#include "audio/PluginFiles.h"

using namespace scenetest;
using chaintest::gainOf;

namespace
{
class PluginSlotCommandsGui : public Gui
{
protected:
    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        closeAlerts();
    }
};

PluginKit& crashKit()
{
    static PluginKit k { "TonmarrTestLatency", "TonmarrTestCrash" };
    return k;
}

juce::PluginDescription gain()      { return kit().get ("TonmarrTestGain"); }
juce::PluginDescription synth()     { return kit().get ("TonmarrTestSynth"); }
juce::PluginDescription latency()   { return crashKit().get ("TonmarrTestLatency"); }

juce::PluginDescription ghost()     { return chaintest::unscannedCopyOf (gain()); }

// The menu's top level as text: items, ">" for a submenu, "(off)" when disabled, "-" for a separator.
juce::String describe (const juce::PopupMenu& menu)
{
    juce::StringArray parts;
    juce::PopupMenu::MenuItemIterator it (menu);

    while (it.next())
    {
        const auto& item = it.getItem();
        parts.add (item.isSeparator ? juce::String ("-")
                                    : item.text + (item.subMenu != nullptr ? ">" : "") + (item.isEnabled ? "" : "(off)"));
    }

    return parts.joinIntoString ("|");
}

const juce::PopupMenu* submenu (const juce::PopupMenu& menu, const juce::String& text)
{
    juce::PopupMenu::MenuItemIterator it (menu);

    while (it.next())
        if (it.getItem().text == text)
            return it.getItem().subMenu.get();

    return nullptr;
}

// No favourites or recent plug-ins left by other tests.
struct FreshPluginPrefs
{
    FreshPluginPrefs()   { profile().getChildFile (PluginFiles::prefsFileName).deleteFile(); }
};

// A view on a chain of its own, whose plug-ins come from its manager's scanned list.
struct Standalone : FreshPluginPrefs
{
    explicit Standalone (int kind = PluginChain::guitar) : chain (kind)
    {
        chain.setPluginLookup (PluginChain::lookupIn (manager.getKnownPluginList()));
        manager.getKnownPluginList().clear();
        manager.setDisabled (gain(), false);
        manager.setDisabled (latency(), false);
        chain.prepareToPlay (48000.0, 128, 2);
    }

    ~Standalone()
    {
        view.reset();
        manager.setDisabled (gain(), false);
        manager.setDisabled (latency(), false);
    }

    void scan (std::initializer_list<juce::PluginDescription> types)
    {
        for (const auto& d : types)
            manager.getKnownPluginList().addType (d);
    }

    void add (const juce::PluginDescription& d, const juce::String& name = {})
    {
        ASSERT_EQ (chain.insertPlugin (d, manager.getFormatManager(), {}, false, -1), "");
        chain.setSlotDisplayName (chain.getNumSlots() - 1, name);
    }

    PluginChainComponent& show()
    {
        view = std::make_unique<PluginChainComponent> (chain, manager);
        view->setSize (540, view->getIdealHeight());
        return *view;
    }

    juce::StringArray titles() const
    {
        juce::StringArray t;
        for (int i = 0; i < chain.getNumSlots(); ++i)
            t.add (chain.getSlotTitle (i));
        return t;
    }

    PluginChain chain;
    PluginManager manager { ProfileStore::getActiveProfileFolder(), ProfileStore::getDataRoot() };
    std::unique_ptr<PluginChainComponent> view;
};

// The main component with one gain plug-in "Drive" whose scenes A and B hold 0.4 and 1.2, loaded and settled.
struct DriveRig : Rig
{
    DriveRig()
    {
        plugins.getKnownPluginList().addType (latency());
        Preset p = gainPreset ("Drive rig", { "Ver", "Cho", "", "" }, { 0.4f, 1.2f });
        p.guitarSlots.getReference (0).displayName = "Drive";
        p.guitarSlots.getReference (0).icon = getPluginCategories()[1].id;
        addPreset (p);
        component->getPresets().loadPreset (0);
        settled = pumpUntil ([this] { return scenes().settleTicks == 0 && scenes().pauseTicks == 0; }, 10000);
    }

    SceneEngine& scenes()              { return component->getSceneEngine(); }
    PluginChainComponent& view()       { return component->getChainPanel().getGuitarChainView(); }
    PluginChain& chain()               { return engine.getGuitarChain(); }
    int records()                      { return (int) scenes().liveSlotScenes.size(); }
    float sceneGain (int slot, int scene)
    {
        return gainInFixtureState (scenes().liveSlotScenes[(size_t) slot].sceneState[(size_t) scene]);
    }
    bool undo()                        { return component->getChainPanelController().undoChainRemoval(); }
    void choose (int slot, int id)     { PluginSlotMenu (view(), slot).perform (id); }

    bool settled = false;
};
}

//==============================================================================
TEST_F (PluginSlotCommandsGui, TheMenuOffersWhatEachSlotCanDo)
{
    Standalone s;
    s.scan ({ gain(), latency() });
    s.add (gain(), "Drive");
    s.chain.addUnavailableSlot (ghost(), {}, false, "Not installed", -1);
    s.chain.addUnavailableSlot (latency(), {}, false, "Disabled", -1);
    s.manager.setDisabled (latency(), true);
    auto& view = s.show();

    struct Case { int slot; const char* items; int replaceItems; };
    const Case cases[] = {
        { 0, "Rename plugin...|Replace with>|Assign icon>|Duplicate plugin|-|Remove plugin...", 1 },
        { 1, "Try loading again|Replace with>|-|Remove plugin...", 2 },
        { 2, "Enable plugin|Replace with>|-|Remove plugin...", 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.slot);
        PluginSlotMenu menu (view, c.slot);
        EXPECT_EQ (describe (menu.getMenu()), c.items);
        EXPECT_EQ (menu.getReplaceItems().size(), c.replaceItems);
    }

    // The icon submenu ticks the slot's icon; choosing one sets it.
    PluginSlotMenu (view, 0).perform (PluginSlotMenu::firstIconId + 2);
    EXPECT_EQ (s.chain.getSlotIcon (0), getPluginCategories()[2].id);
    PluginSlotMenu loaded (view, 0);
    const auto* icons = submenu (loaded.getMenu(), "Assign icon");
    ASSERT_NE (icons, nullptr);
    juce::PopupMenu::MenuItemIterator it (*icons);
    juce::StringArray ticked;
    int count = 0;
    while (it.next())
    {
        ++count;
        if (it.getItem().isTicked)
            ticked.add (it.getItem().text);
    }
    EXPECT_EQ (count, 1 + (int) getPluginCategories().size());
    EXPECT_EQ (ticked, juce::StringArray (getPluginCategories()[2].label));
    loaded.perform (PluginSlotMenu::noIconId);
    EXPECT_EQ (s.chain.getSlotIcon (0), "");

    // A menu that outlived its slot, or rows rebuilt under a placeholder's menu, does nothing.
    PluginSlotMenu stalePlaceholder (view, 1), staleLoaded (view, 0);
    view.toggleSlotBypass (0);
    stalePlaceholder.perform (PluginSlotMenu::removeId);
    EXPECT_EQ (numModals(), 0);
    view.removePlugin (0, false);
    staleLoaded.perform (PluginSlotMenu::duplicateId);
    EXPECT_EQ (s.titles(), juce::StringArray ("Ghost Amp", "TonmarrTestLatency"));

    // A right click on a row opens the menu.
    view.addToDesktop (0);
    view.setVisible (true);
    auto* row = view.getRow (0);
    ASSERT_NE (row, nullptr);
    EXPECT_TRUE (opensMenu (view, [&]
    {
        const auto now = juce::Time::getCurrentTime();
        row->mouseDown ({ juce::Desktop::getInstance().getMainMouseSource(), { 20.0f, 20.0f },
                          juce::ModifierKeys::rightButtonModifier, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, row, row, now,
                          { 20.0f, 20.0f }, now, 1, false });
    }));

    // The keys chain's instrument is never duplicated.
    Standalone keys (PluginChain::keys);
    keys.scan ({ synth(), gain() });
    keys.add (synth());
    keys.add (gain());
    auto& keysView = keys.show();
    EXPECT_EQ (describe (PluginSlotMenu (keysView, 0).getMenu()),
               "Rename plugin...|Assign icon>|Duplicate plugin(off)|-|Remove plugin...");
    keysView.getSlotCommands().duplicatePlugin (0);
    EXPECT_EQ (keys.chain.getNumSlots(), 2);
}

TEST_F (PluginSlotCommandsGui, DuplicateRenameAndIconChangeTheRigAndUndoTakesTheCopyBack)
{
    DriveRig r;
    ASSERT_TRUE (r.settled);
    ASSERT_FALSE (r->isRigModified());

    r.choose (0, PluginSlotMenu::duplicateId);
    ASSERT_EQ (r.chain().getNumSlots(), 2);
    EXPECT_EQ (r.chain().getSlotTitle (1), "Drive");
    EXPECT_EQ (r.chain().getSlotIcon (1), getPluginCategories()[1].id);
    EXPECT_FLOAT_EQ (gainOf (r.chain(), 1), 0.4f);
    ASSERT_EQ (r.records(), 2);
    EXPECT_FLOAT_EQ (r.sceneGain (1, 1), 1.2f);
    EXPECT_EQ (r.view().getNumRows(), 2);
    EXPECT_TRUE (r->isRigModified());

    // Ctrl+Z takes the copy back, and the rig is the saved one again.
    ASSERT_TRUE (r.undo());
    EXPECT_EQ (r.chain().getNumSlots(), 1);
    EXPECT_EQ (r.records(), 1);
    EXPECT_FALSE (r->isRigModified());
    EXPECT_FALSE (r.undo());

    // Blanks keep the name; a new one goes to the row and the editor window.
    r.view().openEditor (0);
    auto rename = [&] (const juce::String& text)
    {
        r.choose (0, PluginSlotMenu::renameId);
        auto* alert = waitForAlert ("Rename Plugin");
        ASSERT_NE (alert, nullptr);
        EXPECT_EQ (alert->getTextEditorContents ("name"), r.chain().getSlotTitle (0));
        alert->getTextEditor ("name")->setText (text);
        clickButton (alert, "Rename");
    };
    rename ("   ");
    EXPECT_EQ (r.chain().getSlotTitle (0), "Drive");
    EXPECT_FALSE (r->isRigModified());
    rename ("  Crunch ");
    EXPECT_EQ (r.chain().getSlotTitle (0), "Crunch");
    EXPECT_EQ (r.view().getRow (0)->nameLabel.getText(), "Crunch");
    ASSERT_NE (r.view().getEditorWindow (0), nullptr);
    EXPECT_EQ (r.view().getEditorWindow (0)->getName(), "Crunch");
    EXPECT_TRUE (r->isRigModified());

    r.choose (0, PluginSlotMenu::noIconId);
    EXPECT_EQ (r.chain().getSlotIcon (0), "");
    EXPECT_EQ (r.records(), 1);
}

TEST_F (PluginSlotCommandsGui, AReplacedPluginComesBackWithItsStateAndScenesOnUndo)
{
    DriveRig r;
    ASSERT_TRUE (r.settled);

    PluginSlotMenu menu (r.view(), 0);
    const auto& items = menu.getReplaceItems();
    int latencyItem = -1;
    for (int i = 0; i < items.size(); ++i)
        if (items[i].name == "TonmarrTestLatency")
            latencyItem = i;
    ASSERT_GE (latencyItem, 0);

    // The new plug-in keeps its own name, takes the slot's icon and starts without scenes.
    menu.perform (PluginSlotMenu::firstReplaceId + latencyItem);
    ASSERT_EQ (r.chain().getNumSlots(), 1);
    EXPECT_EQ (r.chain().getSlotTitle (0), "TonmarrTestLatency");
    EXPECT_EQ (r.chain().getSlotIcon (0), getPluginCategories()[1].id);
    ASSERT_EQ (r.records(), 1);
    EXPECT_TRUE (r.scenes().liveSlotScenes[0].sceneState[1].isEmpty());
    EXPECT_TRUE (r->isRigModified());
    EXPECT_EQ (r.view().getNumUndoSteps(), 1);

    ASSERT_TRUE (r.undo());
    EXPECT_EQ (r.chain().getSlotTitle (0), "Drive");
    EXPECT_EQ (r.chain().getSlotIcon (0), getPluginCategories()[1].id);
    EXPECT_FLOAT_EQ (gainOf (r.chain(), 0), 0.4f);
    ASSERT_EQ (r.records(), 1);
    EXPECT_FLOAT_EQ (r.sceneGain (0, 1), 1.2f);
    EXPECT_FALSE (r->isRigModified());
    EXPECT_FALSE (r.undo());

    // A replacement that fails to load puts the old plug-in back, with no undo step.
    r.view().getSlotCommands().replacePlugin (0, ghost());
    auto* alert = waitForAlert ("Could not load plugin");
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (messageOf (*alert), "Plugin is not in the scanned plugin list");
    clickButton (alert, "OK");
    EXPECT_EQ (r.chain().getSlotTitle (0), "Drive");
    EXPECT_FLOAT_EQ (gainOf (r.chain(), 0), 0.4f);
    EXPECT_FLOAT_EQ (r.sceneGain (0, 1), 1.2f);
    EXPECT_EQ (r.view().getNumUndoSteps(), 0);

    // Disabled and enabled again, the slot keeps its scenes and the rig stays the saved one.
    ASSERT_FALSE (r->isRigModified());
    r.view().getSlotCommands().setPluginDisabled (0, true);
    EXPECT_EQ (r.chain().getSlotStatus (0), "Disabled");
    EXPECT_EQ (r.records(), 1);
    EXPECT_FALSE (r->isRigModified());
    r.choose (0, PluginSlotMenu::enableId);
    EXPECT_FLOAT_EQ (gainOf (r.chain(), 0), 0.4f);
    EXPECT_FLOAT_EQ (r.sceneGain (0, 1), 1.2f);
    EXPECT_FALSE (r->isRigModified());
}

TEST_F (PluginSlotCommandsGui, AMissingPluginLoadsAgainOnlyOnceItIsInTheScannedList)
{
    // The gain plug-in's file is there, but no scan has listed it.
    Standalone s;
    s.scan ({ latency() });
    s.chain.addUnavailableSlot (gain(), gainState (1.5f), false, "Not installed", -1);
    s.chain.setSlotDisplayName (0, "Amp");
    s.chain.setSlotIcon (0, getPluginCategories()[0].id);
    auto& view = s.show();
    int reloaded = 0;
    view.onSlotReloaded = [&] (int) { ++reloaded; };

    PluginSlotMenu (view, 0).perform (PluginSlotMenu::retryId);
    auto* alert = waitForAlert ("Could not load plugin");
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (messageOf (*alert), "TonmarrTestGain: not installed (" + gain().fileOrIdentifier + ")");
    clickButton (alert, "OK");
    EXPECT_EQ (s.chain.getSlotStatus (0), "Not installed");
    EXPECT_EQ (reloaded, 0);

    // A replacement that fails too leaves the placeholder as it was.
    view.getSlotCommands().replacePlugin (0, ghost());
    clickButton (waitForAlert ("Could not load plugin"), "OK");
    ASSERT_EQ (s.chain.getNumSlots(), 1);
    EXPECT_EQ (s.chain.getSlotStatus (0), "Not installed");
    EXPECT_EQ (s.chain.getSlotTitle (0), "Amp");
    EXPECT_EQ (s.chain.getSlotIcon (0), getPluginCategories()[0].id);
    juce::MemoryBlock kept;
    s.chain.getSlotSavedState (0, kept);
    EXPECT_FLOAT_EQ (gainInFixtureState (kept), 1.5f);
    EXPECT_EQ (view.getNumUndoSteps(), 0);

    s.scan ({ gain() });
    PluginSlotMenu (view, 0).perform (PluginSlotMenu::retryId);
    EXPECT_EQ (numModals(), 0);
    EXPECT_FALSE (s.chain.isSlotUnavailable (0));
    EXPECT_FLOAT_EQ (gainOf (s.chain, 0), 1.5f);
    EXPECT_EQ (s.chain.getSlotTitle (0), "Amp");
    EXPECT_EQ (reloaded, 1);
}

TEST_F (PluginSlotCommandsGui, DisablingAPluginKeepsItsPlaceAndEnablingLoadsItAgain)
{
    Standalone s;
    s.scan ({ gain() });
    ASSERT_EQ (s.chain.insertPlugin (gain(), s.manager.getFormatManager(), gainState (1.5f), false, -1), "");
    auto& view = s.show();
    view.getSlotCommands().duplicatePlugin (0);
    ASSERT_EQ (view.getNumUndoSteps(), 1);
    view.openEditor (1);
    ASSERT_TRUE (view.hasOpenEditor (1));

    // Disabling the copy closes its window and drops the step that added it.
    view.getSlotCommands().setPluginDisabled (1, true);
    EXPECT_TRUE (s.manager.isDisabled (gain()));
    EXPECT_EQ (s.chain.getSlotStatus (1), "Disabled");
    EXPECT_EQ (view.getEditorWindow (1), nullptr);
    EXPECT_EQ (view.getNumUndoSteps(), 0);
    EXPECT_EQ (view.getRow (1)->subtitleLabel.getText(), "- Disabled");

    PluginSlotMenu (view, 1).perform (PluginSlotMenu::enableId);
    EXPECT_FALSE (s.manager.isDisabled (gain()));
    EXPECT_FALSE (s.chain.isSlotUnavailable (1));
    EXPECT_FLOAT_EQ (gainOf (s.chain, 1), 1.5f);

    // A crashed plug-in is disabled from its menu; its window is let go, never deleted.
    ScopedEnv crashAt ("TONMARR_FIXTURE_CRASH_AT", "2");
    Standalone c;
    c.scan ({ latency(), crashKit().get ("TonmarrTestCrash") });
    c.add (latency());
    c.add (crashKit().get ("TonmarrTestCrash"));
    auto& crashView = c.show();
    crashView.openEditor (1);
    juce::Component::SafePointer<PluginEditorWindow> window (crashView.getEditorWindow (1));
    ASSERT_NE (window, nullptr);

    ASSERT_TRUE (chaintest::processUntilCrashed (c.chain, 1));
    crashView.rebuildRows();

    PluginSlotMenu crashed (crashView, 1);
    EXPECT_EQ (describe (crashed.getMenu()), "Disable plugin|Replace with>|-|Remove plugin...");
    crashed.perform (PluginSlotMenu::disableId);
    EXPECT_EQ (c.chain.getSlotStatus (1), "Disabled");
    ASSERT_NE (window, nullptr);
    EXPECT_FALSE (window->isVisible());

    // Enabled again, the plug-in is loaded afresh from the scanned list.
    PluginSlotMenu (crashView, 1).perform (PluginSlotMenu::enableId);
    EXPECT_NE (c.chain.getInstance (1), nullptr);
    EXPECT_FALSE (c.chain.isSlotCrashed (1));
}

TEST_F (PluginSlotCommandsGui, AnswersFindTheirSlotAgainAfterTheChainChanged)
{
    Standalone s;
    s.scan ({ gain(), latency() });
    s.add (gain(), "0");
    s.add (gain(), "1");
    s.add (gain(), "2");
    auto& view = s.show();

    // Removal: the plug-in asked about goes, wherever it moved.
    PluginSlotMenu (view, 1).perform (PluginSlotMenu::removeId);
    auto* alert = waitForAlert ("Remove Plugin");
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (messageOf (*alert), "Remove \"1\"?");
    view.removePlugin (0, false);
    clickButton (alert, "Remove");
    EXPECT_EQ (s.titles(), juce::StringArray ("2"));
    EXPECT_EQ (view.getNumUndoSteps(), 1);

    // A placeholder's question is dropped once the rows were built again.
    s.chain.addUnavailableSlot (ghost(), {}, false, "Not installed", -1);
    view.rebuildRows();
    view.confirmRemovePlugin (1);
    alert = waitForAlert ("Remove Plugin");
    view.toggleSlotBypass (0);
    clickButton (alert, "Remove");
    EXPECT_EQ (s.chain.getNumSlots(), 2);

    // Rename and the enable question of a replacement follow their plug-in too.
    s.add (gain(), "3");
    view.rebuildRows();
    view.getSlotCommands().renamePlugin (2);
    alert = waitForAlert ("Rename Plugin");
    ASSERT_NE (alert, nullptr);
    view.removePlugin (1, false);
    alert->getTextEditor ("name")->setText ("Three");
    clickButton (alert, "Rename");
    EXPECT_EQ (s.titles(), juce::StringArray ("2", "Three"));

    s.manager.setDisabled (latency(), true);
    view.getSlotCommands().replacePlugin (1, latency());
    alert = waitForAlert ("Enable plugin");
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (messageOf (*alert), "TonmarrTestLatency is disabled, so Tonmarr does not load it. Enable it and use it here?");
    view.removePlugin (0, false);
    clickButton (alert, "Enable");
    EXPECT_FALSE (s.manager.isDisabled (latency()));
    EXPECT_EQ (s.titles(), juce::StringArray ("TonmarrTestLatency"));
}
