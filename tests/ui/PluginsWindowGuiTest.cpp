// The Plugins window: scans started there find the plug-ins of the chosen
// folders through the manager's child-process scanner and keep them in
// plugin_list.xml; the window is one per main component; the bottom row
// follows the selected plug-in.

#include "ui/PluginListPanel.h"
#include "ui/MainComponent.h"
#include "ui/PluginChainComponent.h"
#include "audio/PluginChain.h"
#include "look/Palette.h"
#include "ui/StrumhallLookAndFeel.h"
#include "app/AlertLayout.h"
#include "app/ProfileStore.h"
#include "support/BareDisplay.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace testsupport;

namespace
{
    // Index 0 is the topmost modal component. The cast gives nullptr both when nothing is modal
    // and when the top one is not an alert, so callers can poll it until a dialog appears.
    juce::AlertWindow* topAlert()
    {
        return dynamic_cast<juce::AlertWindow*> (juce::ModalComponentManager::getInstance()->getModalComponent (0));
    }

    // Counts every modal component, not just alerts, so a second dialog shows up here even if it
    // opened behind the first.
    int numModals()   { return juce::ModalComponentManager::getInstance()->getNumModalComponents(); }

    // triggerClick() only posts the click, so the alert is still open on return and the caller has
    // to pump messages before checking the outcome. A text that matches no button clicks nothing.
    void clickAlertButton (juce::AlertWindow& alert, const juce::String& text)
    {
        for (auto* b : getAlertButtons (alert))
            if (b->getButtonText() == text)
                b->triggerClick();
    }

    // Works from the topmost alert down and stops at the first modal component that is not an
    // AlertWindow.
    void closeAlerts()
    {
        while (auto* alert = topAlert())
        {
            // An alert that deletes itself on dismissal does so from the message loop. The
            // SafePointer turns null at that moment, which ends the wait; an alert owned elsewhere
            // merely uses up the two seconds.
            juce::Component::SafePointer<juce::Component> gone (alert);
            alert->exitModalState (0);
            pumpUntil ([&] { return gone == nullptr; }, 2000);
        }
    }

    // The callback keeps the raw pointer, so the counter must outlive every manager built from
    // these options. Without a counter no callback is set.
    PluginScanner::Options childScanner (int* firstScans = nullptr)
    {
        PluginScanner::Options options;
        if (firstScans != nullptr)
            options.onFirstScan = [firstScans] { ++*firstScans; };
        options.executable = appExecutable();
        options.answerTimeoutMs = 20000;
        options.log = [] (const juce::String&) {};
        return options;
    }

    // Each test starts without the saved lists and sessions of earlier ones and draws with the
    // app's look. TearDown runs after the test's own locals are gone but while the fixture's
    // members still exist.
    class PluginsWindowGui : public testing::Test
    {
    protected:
        static void SetUpTestSuite()   { prepareBareDisplay(); }

        void SetUp() override
        {
            juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
            // A rig another test left would be restored, and its missing plug-ins told in an alert.
            for (auto* name : { "plugin_list.xml", "plugin_prefs.xml", "presets.xml", "recent_presets.xml",
                                "last_session.xml", "last_scene.xml" })
                ProfileStore::getActiveProfileFolder().getChildFile (name).deleteFile();
        }

        void TearDown() override
        {
            // Alerts go before the default look and feel is taken away, since they may still draw
            // with it.
            closeAlerts();
            juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        }

        // JUCE keeps only a pointer to the default look and feel, so this object has to live until
        // TearDown resets it.
        StrumhallLookAndFeel lookAndFeel;
    };

    // Shows the panel on the desktop by itself, without the Plugins window around it. Declare it
    // after its manager, so that it is destroyed first.
    struct Panel
    {
        explicit Panel (PluginManager& m) : panel (m)
        {
            panel.setSize (600, 540);
            panel.setVisible (true);
            panel.addToDesktop (0);
        }

        // The destructor body runs before the panel member is destroyed, so a dialog the panel
        // opened is closed while the panel still exists.
        ~Panel()   { closeAlerts(); }

        PluginListPanel panel;
    };
}

//==============================================================================
TEST_F (PluginsWindowGui, AScanFindsThePluginsOfTheChosenFolderAndKeepsThem)
{
    TempFolder temp;
    const auto folder = temp / "vst3";
    // Kept in alphabetical order, because the sorted scan result is compared with this list
    // directly.
    const juce::StringArray names { "TonmarrTestGain", "TonmarrTestMono", "TonmarrTestSynth" };

    for (auto& name : names)
        ASSERT_TRUE (fixture (name).copyDirectoryTo (folder.getChildFile (name + ".vst3")));

    // Declared before the manager, whose scanner counts through a pointer to it.
    int firstScans = 0;
    PluginManager manager (ProfileStore::getActiveProfileFolder(), ProfileStore::getDataRoot(), childScanner (&firstScans));
    // Seeds the search path that JUCE's folder chooser shows for VST3, so the scan stays within
    // the three copied bundles.
    manager.getScanSettings().setValue ("lastPluginScanPath_VST3", folder.getFullPathName());
    Panel p (manager);
    PluginChain guitarChain (PluginChain::guitar);
    PluginChainComponent chainView (guitarChain, manager);
    // The empty start shows that the candidates checked later come from this scan.
    ASSERT_TRUE (chainView.getAddCandidates().isEmpty());

    // A scan waits for an open modal window to close.
    juce::AlertWindow blocker ("Busy", "Another dialog", juce::MessageBoxIconType::NoIcon);
    // Entered without delete-on-dismissal, as the alert lives on the stack.
    blocker.enterModalState();
    p.panel.scanForPlugins();
    EXPECT_FALSE (p.panel.isScanning());
    EXPECT_EQ (p.panel.getNumQueuedFormats(), 1);   // VST3 only; there is no AudioUnit here
    blocker.exitModalState (0);
    ASSERT_TRUE (pumpUntil ([&] { return p.panel.isScanning(); }, 5000));
    EXPECT_EQ (p.panel.getNumQueuedFormats(), 0);

    // JUCE asks for the folders first, showing the saved search path.
    ASSERT_TRUE (pumpUntil ([] { return topAlert() != nullptr; }, 5000));
    auto* chooser = topAlert();
    EXPECT_EQ (chooser->getName(), "Select folders to scan...");

    // Pressing the button again while the scan runs starts nothing more.
    p.panel.getScanButton().triggerClick();
    // Gives the posted click time to arrive; without it the checks below would pass before the
    // button had acted.
    pump (50);
    EXPECT_EQ (numModals(), 1);
    EXPECT_EQ (topAlert(), chooser);
    EXPECT_EQ (p.panel.getNumQueuedFormats(), 0);

    clickAlertButton (*chooser, "Scan");
    ASSERT_TRUE (pumpUntil ([&] { return ! p.panel.isScanning(); }, 120000));

    juce::StringArray found;
    for (const auto& d : manager.getKnownPluginList().getTypes())
        found.add (d.name);
    // The scan order is not part of the test, so the names are sorted, ignoring case, before
    // comparing.
    found.sort (true);
    EXPECT_EQ (found, names);
    EXPECT_TRUE (manager.getKnownPluginList().getBlacklistedFiles().isEmpty());
    EXPECT_EQ (firstScans, 1);   // through the manager's scanner

    // The chain's add menu offers the new effects.
    juce::StringArray offered;
    // All three plug-ins are known by now, but the guitar chain offers two: TonmarrTestSynth is
    // left out.
    for (const auto& d : chainView.getAddCandidates())
        offered.add (d.name);
    offered.sort (true);
    EXPECT_EQ (offered, juce::StringArray ({ "TonmarrTestGain", "TonmarrTestMono" }));

    // The list is saved as it changes, not only when the manager goes.
    const auto listFile = manager.getKnownListFile();
    ASSERT_TRUE (pumpUntil ([&] { return listFile.loadFileAsString().contains ("TonmarrTestSynth"); }, 5000));
    // A separate list filled from the file alone shows that what was written is enough to restore
    // all three.
    juce::KnownPluginList reread;
    reread.recreateFromXml (*juce::parseXML (listFile));
    EXPECT_EQ (reread.getNumTypes(), 3);

    // The chosen folder stays the search path of the next scan.
    EXPECT_EQ (manager.getScanSettings().getValue ("lastPluginScanPath_VST3"), folder.getFullPathName());
}

TEST_F (PluginsWindowGui, TheBottomRowFollowsTheSelectedPlugin)
{
    PluginKit kit { "TonmarrTestGain" };
    PluginManager manager (ProfileStore::getActiveProfileFolder(), ProfileStore::getDataRoot(), childScanner());
    auto gain = kit.get ("TonmarrTestGain");
    // A copy with its own file and ids, so the list takes it as a second plug-in and not as a
    // duplicate of the first. addType() stores the description without opening the file, so the
    // path need not exist.
    auto bogren = gain;
    bogren.name = "Ampete";
    bogren.manufacturerName = "Bogren Digital";
    bogren.fileOrIdentifier = "/nowhere/Ampete.vst3";
    bogren.uniqueId = bogren.deprecatedUid = 4242;
    manager.getKnownPluginList().addType (gain);
    manager.getKnownPluginList().addType (bogren);
    Panel p (manager);

    auto& name = p.panel.getPluginNameLabel();
    auto& toggle = p.panel.getSmoothToggle();
    auto& table = p.panel.getListComponent().getTableListBox();

    EXPECT_EQ (name.getText(), "Select a plugin in the list");
    EXPECT_EQ (name.findColour (juce::Label::textColourId), Palette::textSecondary);
    EXPECT_FALSE (toggle.isEnabled());
    EXPECT_EQ (toggle.getButtonText(), "SMOOTH SCENE CHANGES: OFF");

    // Table rows follow the order of the known list, so the index there is the row. It is looked
    // up at each call rather than assumed from the order of adding.
    const auto rowOf = [&] (const juce::String& pluginName)
    {
        const auto types = manager.getKnownPluginList().getTypes();
        for (int i = 0; i < types.size(); ++i)
            if (types[i].name == pluginName)
                return i;
        return -1;
    };

    // The two plug-ins start from opposite defaults, so one click has to turn Ampete off and
    // TonmarrTestGain on.
    struct Case { const char* plugin; bool smoothAtFirst; };
    for (auto c : { Case { "Ampete", true }, Case { "TonmarrTestGain", false } })
    {
        SCOPED_TRACE (c.plugin);
        table.selectRow (rowOf (c.plugin));
        ASSERT_TRUE (pumpUntil ([&] { return name.getText() == c.plugin; }, 5000));   // the 5 Hz timer
        EXPECT_EQ (name.findColour (juce::Label::textColourId), Palette::textPrimary);
        EXPECT_TRUE (toggle.isEnabled());
        EXPECT_EQ (toggle.getButtonText(), juce::String ("SMOOTH SCENE CHANGES: ") + (c.smoothAtFirst ? "ON" : "OFF"));
        EXPECT_EQ ((bool) toggle.getProperties()[StyleProperty::glow], c.smoothAtFirst);

        // The switch is the manager's preference, kept in plugin_prefs.xml.
        toggle.triggerClick();
        pump (50);
        const auto d = p.panel.getSelectedPlugin();
        EXPECT_EQ (manager.getSmoothSceneChanges (d), ! c.smoothAtFirst);
        EXPECT_EQ (toggle.getButtonText(), juce::String ("SMOOTH SCENE CHANGES: ") + (c.smoothAtFirst ? "OFF" : "ON"));
        EXPECT_EQ ((bool) toggle.getProperties()[StyleProperty::glow], ! c.smoothAtFirst);

        // The first manager is still alive here, so the second can see the choice only if the
        // click already wrote it to disk.
        PluginManager reloaded (ProfileStore::getActiveProfileFolder(), ProfileStore::getDataRoot(), childScanner());
        EXPECT_EQ (reloaded.getSmoothSceneChanges (d), ! c.smoothAtFirst);
    }

    // Back to the default: plugin_prefs.xml keeps no choice for it.
    table.selectRow (rowOf ("Ampete"));
    // TonmarrTestGain was selected last. Clicking before the row has caught up could switch that
    // plug-in instead.
    ASSERT_TRUE (pumpUntil ([&] { return name.getText() == "Ampete"; }, 5000));
    toggle.triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return toggle.getButtonText() == "SMOOTH SCENE CHANGES: ON"; }, 5000));
    // After the loop both plug-ins had a stored choice: Ampete off, TonmarrTestGain on. The click
    // above put Ampete back to on, its default, so only the other entry remains.
    const auto prefs = manager.getPrefsFile().loadFileAsString();
    EXPECT_TRUE (prefs.contains (gain.createIdentifierString())) << prefs;
    EXPECT_FALSE (prefs.contains (bogren.createIdentifierString())) << prefs;

    // Rows past the known plug-ins (failed files) name nothing.
    table.deselectAllRows();
    ASSERT_TRUE (pumpUntil ([&] { return name.getText() == "Select a plugin in the list"; }, 5000));
    EXPECT_FALSE (toggle.isEnabled());
}

TEST_F (PluginsWindowGui, TheWindowIsOnePerMainComponentAndItsButtonsOpenIt)
{
    AudioEngine engine { ProfileStore::getActiveProfileFolder() };
    PluginManager plugins { ProfileStore::getActiveProfileFolder(), ProfileStore::getDataRoot(), childScanner() };
    // Held by pointer so the test can destroy it before the manager and engine it refers to.
    auto component = std::make_unique<MainComponent> (engine, plugins, false);
    component->setVisible (true);
    component->addToDesktop (0);
    pump (50);

    ASSERT_EQ (component->getPluginsWindow(), nullptr);
    auto* button = dynamic_cast<juce::Button*> (component->getChainPanel().findChildWithID ("managePlugins"));
    ASSERT_NE (button, nullptr);
    button->triggerClick();
    pump (50);

    auto* window = component->getPluginsWindow();
    ASSERT_NE (window, nullptr);
    EXPECT_TRUE (window->isVisible());
    EXPECT_EQ (window->getName(), "Plugins");
    auto* panel = dynamic_cast<PluginListPanel*> (window->getContentComponent());
    ASSERT_NE (panel, nullptr);
    EXPECT_EQ (panel->getBounds().getWidth(), 600);
    EXPECT_EQ (panel->getHeight(), 540);
    // Opening through the button starts no scan, unlike showPluginsWindow (true) below.
    EXPECT_FALSE (panel->isScanning());

    // Closing hides it; opening again brings the same window, with a scan.
    window->closeButtonPressed();
    EXPECT_FALSE (window->isVisible());
    component->showPluginsWindow (true);
    EXPECT_EQ (component->getPluginsWindow(), window);
    EXPECT_EQ (window->getContentComponent(), panel);
    EXPECT_TRUE (window->isVisible());
    // The scan counts as running at once, before its folder chooser is on screen, hence the wait
    // that follows.
    EXPECT_TRUE (panel->isScanning());
    ASSERT_TRUE (pumpUntil ([] { return topAlert() != nullptr; }, 5000));

    // Cancelling the folder choice ends the scan.
    clickAlertButton (*topAlert(), "Cancel");
    ASSERT_TRUE (pumpUntil ([&] { return ! panel->isScanning(); }, 5000));

    closeAlerts();
    component.reset();
    // Lets messages still queued from the teardown run while the engine and the manager exist.
    pump (20);
}
