// The main view's commands on a real main component: the gain knobs, the
// right-click menus and the learning they start (a MIDI control learned from
// them runs the action), and the timer's counted duties: the new-controller
// prompt, the update link and the preset library's reload held while the
// Preset Manager shows.

#include "ui/SceneHarness.h"
#include "controls/KeyHints.h"
#include "controls/ShortcutManager.h"
#include "support/StubOpeners.h"
#include "app/Diagnostics.h"
#include "ui/DialogTextPanel.h"
#include "app/UiSettings.h"
#include "ui/PresetOptionsMenu.h"
#include "practice/PracticeComponent.h"
#include "jam/JamManagerAttachment.h"

// Gives the tests the header controls, tool panels and Jam view of a running MainComponent.
// Nothing is copied: each reference is good only while the Rig that owns the component is alive.
class MainMenusInspector
{
public:
    // Index 1 is PRACTICE and 2 is JAM. Every other value, 0 included, ends at PLAY, so an index
    // out of range is not reported but gives the PLAY button.
    static juce::TextButton& modeButton (MainComponent& m, int i)
    {
        return i == 1 ? m.header.practiceButton : i == 2 ? m.header.jamButton : m.header.playButton;
    }
    static juce::TextButton& tunerButton (MainComponent& m)    { return m.header.tunerButton; }
    static juce::Slider& inputGain (MainComponent& m)          { return m.header.inputGainSlider; }
    static juce::Slider& outputGain (MainComponent& m)         { return m.header.outputGainSlider; }
    static juce::TextButton& updateButton (MainComponent& m)   { return m.header.updateButton; }
    static juce::TextButton& settingsButton (MainComponent& m) { return m.header.settingsButton; }
    static juce::Component& metronomePanel (MainComponent& m)  { return m.metronomePanel; }
    static bool tunerShown (MainComponent& m)                  { return m.viewModes.isToolShown (MainViewModes::tuner); }
    static RiffRecorderComponent& jamView (MainComponent& m)   { return m.jamView; }
};

using namespace scenetest;
using I = MainMenusInspector;
using SM = ShortcutManager;

namespace
{
    class MainCommandsGui : public Gui {};

    const juce::String pedal ("alsa:Stomp Box:0");

    // Turns a menu into one string per item, so that ids, texts and order are compared in a single
    // EXPECT_EQ. An item with id 3 becomes "3 Open Preset Manager". Submenus are not entered,
    // because the iterator is not recursive unless told to be.
    juce::StringArray itemTexts (const juce::PopupMenu& menu)
    {
        juce::StringArray texts;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            // Items with id 0 are kept as well. JUCE returns 0 when nothing was chosen, so a "0
            // Tuner" entry is a title and not a choice.
            texts.add (item.isSeparator ? juce::String ("--") : juce::String (item.itemID) + " " + item.text);
        }
        return texts;
    }

    // Position and mouse-down position are the same point, the click count is 1 and the event is
    // not marked as dragged, so it reads as a plain click. The right-button modifier is what makes
    // JUCE treat it as a popup-menu click.
    juce::MouseEvent rightPress (juce::Component& c)
    {
        const auto centre = c.getLocalBounds().getCentre().toFloat();
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), centre,
                 juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier), 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                 &c, &c, now, centre, now, 1, false };
    }

    // A right-button press and release on the control, as the mouse gives them.
    void rightClick (juce::Component& c)
    {
        // The control first, then the main component that listens to it, as
        // JUCE's dispatch does.
        const auto e = rightPress (c);
        c.mouseDown (e);

        // The event is passed on unconverted: its component is still the clicked control and its
        // position is in that control's coordinates. The call goes through juce::Component, where
        // mouseDown is public, and virtual dispatch still reaches the override. A control outside
        // a MainComponent gets only its own press and release.
        if (auto* m = c.findParentComponentOfClass<MainComponent>())
            static_cast<juce::Component*> (m)->mouseDown (e);

        c.mouseUp (e);
    }

    // Searches depth first and tests the root before its children, so with duplicate ids the first
    // one in child order wins. Gives nullptr when no component has the id.
    juce::Component* findById (juce::Component& root, const juce::String& id)
    {
        if (root.getComponentID() == id)
            return &root;
        for (auto* child : root.getChildren())
            if (auto* found = findById (*child, id))
                return found;
        return nullptr;
    }

    // The same search for sliders, which are known by their exact tooltip. Another kind of
    // component with that tooltip is passed over, but its children are still searched.
    juce::Slider* findByTooltip (juce::Component& root, const juce::String& tip)
    {
        if (auto* slider = dynamic_cast<juce::Slider*> (&root); slider != nullptr && slider->getTooltip() == tip)
            return slider;
        for (auto* child : root.getChildren())
            if (auto* found = findByTooltip (*child, tip))
                return found;
        return nullptr;
    }

    // A substring match over the lines Diagnostics still holds, so whatever stands before or after
    // the text on its line does not matter.
    bool logged (const juce::String& text)
    {
        for (const auto& line : Diagnostics::getLastLines())
            if (line.contains (text))
                return true;
        return false;
    }

    // A MIDI input with the Host role, which learns and runs commands.
    struct Pedal
    {
        // Keeps references to the rig and its MIDI manager, so it must be declared after the Rig
        // and must not outlive it. The input is plugged here, before the first learn can start.
        explicit Pedal (Rig& r) : rig (r), midi (r.engine.getMidiManager())
        {
            rig.plugHostInput (pedal, "Stomp Box");
        }

        // The learn a menu started takes controller cc; the action it bound.
        int learnedAction (int cc)
        {
            // The menu choice must already have started the learning, since nothing is pumped
            // between the choice and this check.
            EXPECT_TRUE (midi.isLearning());
            EXPECT_TRUE (rig.midiPorts->send (pedal, juce::MidiMessage::controllerEvent (1, cc, 127)));
            // The sent message is not handled within send, so the message loop runs until the
            // manager has left learning, for 10 seconds at most.
            EXPECT_TRUE (pumpUntil ([&] { return ! midi.isLearning(); }, 10000));
            // Lets the control go once learning is over. A later press of the same controller then
            // rises from 0 to 127 again, which the JAM check on controller 20 needs.
            rig.midiPorts->send (pedal, juce::MidiMessage::controllerEvent (1, cc, 0));

            // The mapping is found by controller number alone, so each call needs a number that no
            // earlier mapping uses. Without a mapping the result is -1, which the caller's
            // comparison reports.
            for (const auto& m : midi.getMappings())
                if (m.number == cc)
                    return m.command.action;
            return -1;
        }

        Rig& rig;
        MidiManager& midi;
    };
}

// Reads the engine's gains straight after each knob moves, but waits for the modified mark and the
// saved session, which follow later.
TEST_F (MainCommandsGui, TheGainKnobsPlayAtOnceAndMarkAPresetsRigModified)
{
    // Decibels to a linear factor, 20 dB for each factor of ten: -6 dB gives about 0.501, 6 dB
    // about 1.995 and -12 dB about 0.251.
    auto gainOf = [] (double db) { return (float) std::pow (10.0, db / 20.0); };

    // Without a library preset nothing is marked.
    {
        Rig rig;
        // The synchronous notification runs the slider's callback before setValue returns, so the
        // engine's gain can be read on the next line without pumping.
        I::outputGain (*rig).setValue (-6.0, juce::sendNotificationSync);
        EXPECT_NEAR (rig.engine.getOutputGain(), gainOf (-6.0), 1.0e-4f);
        // A mark that should not come can only be shown by waiting: these 200 ms give a wrongly
        // set one the time to appear.
        pump (200);
        EXPECT_FALSE (rig->isRigModified());
    }

    Rig rig;
    auto& m = *rig;
    m.getPresets().loadPreset (rig.addPreset (gainPreset ("Stage", {}, { 0.4f })));
    ASSERT_TRUE (rig.settle());
    // The preset's own load must have settled before a knob moves. Otherwise the mark seen later
    // could not be put down to the knob.
    ASSERT_TRUE (pumpUntil ([&] { return m.getSceneEngine().settleTicks <= 0; }, 5000));
    ASSERT_FALSE (m.isRigModified());

    I::inputGain (m).setValue (6.0, juce::sendNotificationSync);
    EXPECT_NEAR (rig.engine.getInputGain(), gainOf (6.0), 1.0e-4f);
    EXPECT_TRUE (pumpUntil ([&] { return m.isRigModified(); }, 5000));

    // The instrument level plays at once and is saved with the session once it rests.
    auto* level = findByTooltip (m.getChainPanel(), "Instrument level");
    ASSERT_NE (level, nullptr);
    level->setValue (-12.0, juce::sendNotificationSync);
    EXPECT_NEAR (rig.engine.getKeysGain(), gainOf (-12.0), 1.0e-4f);
    // Reads the session file again on each try, into fresh variables, so nothing is carried over
    // from an earlier read. A read that fails counts as not saved yet. Both the keys level and the
    // input gain set before it must be there.
    EXPECT_TRUE (pumpUntil ([&]
    {
        Preset session;
        bool muted = false;
        juce::String selected;
        return PresetLibrary::readLastSession (profile(), session, muted, selected)
            && std::abs (session.keysGainDb + 12.0f) < 0.01f && std::abs (session.inputGainDb - 6.0f) < 0.01f;
    }, 10000));
}

// Compares the menus' contents first, which needs no rig. Then it passes the chosen ids straight
// to the handler as if a menu had returned them, and last sends real right-clicks to see that they
// open a menu.
TEST_F (MainCommandsGui, TheModeButtonsOfferTheirManagerAndLearning)
{
    EXPECT_EQ (itemTexts (MainContextMenus::buildModeMenu (0)),
               juce::StringArray ({ "3 Open Preset Manager", "4 Open Setlist Manager", "--",
                                    "1 Learn keyboard shortcut...", "2 Learn MIDI control..." }));
    EXPECT_EQ (itemTexts (MainContextMenus::buildModeMenu (1)),
               juce::StringArray ({ "3 Open Practice Manager", "--", "1 Learn keyboard shortcut...", "2 Learn MIDI control..." }));
    EXPECT_EQ (itemTexts (MainContextMenus::buildModeMenu (2)),
               juce::StringArray ({ "3 Open Jam Manager", "--", "1 Learn keyboard shortcut...", "2 Learn MIDI control..." }));
    EXPECT_EQ (itemTexts (MainContextMenus::buildLearnMenu (SM::toggleTuner)),
               juce::StringArray ({ "0 Tuner", "1 Learn keyboard shortcut...", "2 Learn MIDI control..." }));

    // The Jam Manager comes with Jam mode, open in the Jam view.
    Rig rig;
    auto& menus = rig->getContextMenus();
    menus.onModeMenuChosen (MainContextMenus::jamButton, MainContextMenus::openManagerId);
    EXPECT_EQ (rig->getMode(), MainViewModes::jam);
    EXPECT_NE (JamManagerAttachment::find (I::jamView (*rig)), nullptr);
    EXPECT_TRUE (I::jamView (*rig).isJamManagerOpen());
    // Closed again so that the next manager is opened from a view without one.
    I::jamView (*rig).setJamManagerVisible (false);
    // The Practice Manager is the Practice window with the song editor open.
    menus.onModeMenuChosen (MainContextMenus::practiceButton, MainContextMenus::openManagerId);
    // Fetched only after the choice, because the choice is what brings up the Practice window. The
    // assertion stops the test before the pointer is used.
    auto* practice = rig->getPracticeHost().getPracticeComponent();
    ASSERT_NE (practice, nullptr);
    EXPECT_TRUE (rig->getPracticeHost().isInPracticeWindow());
    EXPECT_TRUE (practice->isManagerVisible());
    // Takes the component back out of the Practice window, so the setlist step and the later mode
    // checks start from the docked state.
    rig->getPracticeHost().dockPracticeComponent();
    menus.onModeMenuChosen (MainContextMenus::playButton, MainContextMenus::openSetlistManagerId);
    EXPECT_TRUE (pumpUntil ([&] { return rig->getWindows().isShowing (UtilityWindows::libraryManager); }, 5000));
    rig->getWindows().get (UtilityWindows::libraryManager)->setVisible (false);

    // A right-click on a mode button or a tool button opens its menu and clicks nothing.
    rig->setMode (MainViewModes::play);
    // The mode was set to PLAY just before, and JAM is the button clicked: if the right-click also
    // counted as a click, the mode checked below would be JAM.
    EXPECT_TRUE (opensMenu (*rig, [&] { rightClick (I::modeButton (*rig, 2)); }));
    EXPECT_TRUE (opensMenu (*rig, [&] { rightClick (I::tunerButton (*rig)); }));
    // Gives a wrongly delivered click time to take effect before the mode and the tuner are read.
    pump (100);
    EXPECT_EQ (rig->getMode(), MainViewModes::play);
    EXPECT_FALSE (I::tunerShown (*rig));

    // A control that runs no action opens nothing.
    juce::TextButton plain;
    // The button has no parent and is tied to no action, so the handler turns the click down by
    // returning false.
    EXPECT_FALSE (menus.handleRightClick (plain));
}

// Each route starts a learn in its own way, the pedal then sends a new controller, and the mapping
// made must carry the route's action. Afterwards the same bindings are looked for in the settings
// file and one of them is played.
TEST_F (MainCommandsGui, EveryLearnItemBindsTheNextMidiControlToItsAction)
{
    Rig rig;
    auto& m = *rig;
    // Scenes A and B are named because one route uses the scene menu of B. The two empty names
    // leave C and D out.
    m.getPresets().loadPreset (rig.addPreset (gainPreset ("Stage", { "A", "B", "", "" }, { 0.4f, 0.8f })));
    ASSERT_TRUE (rig.settle());
    Pedal stomp (rig);
    auto& menus = m.getContextMenus();

    auto* metronomePlay = findById (I::metronomePanel (m), "metronomePlay");
    ASSERT_NE (metronomePlay, nullptr);

    // The lambdas only run in the loop below, one learn at a time. For a scene the inspector takes
    // the scene's index and then the item's id: 1 is B, and 2 is the MIDI learn item.
    const struct { const char* route; std::function<void()> choose; int action; } routes[] = {
        { "mode menu of JAM", [&] { menus.onModeMenuChosen (MainContextMenus::jamButton, MainContextMenus::learnMidiId); }, SM::toggleJam },
        { "mode menu of PLAY", [&] { menus.onModeMenuChosen (MainContextMenus::playButton, MainContextMenus::learnMidiId); }, SM::showPlay },
        { "tuner button", [&] { menus.onLearnMenuChosen (KeyHints::actionForComponent (&I::tunerButton (m)), MainContextMenus::learnMidiId); }, SM::toggleTuner },
        { "metronome panel", [&] { menus.onLearnMenuChosen (KeyHints::actionForComponent (metronomePlay), MainContextMenus::learnMidiId); }, SM::metronomeClick },
        { "scene menu of B", [&] { SceneCommandsInspector::chooseSceneMenuItem (m, 1, 2); }, SM::sceneB },
        { "preset options", [&] { m.getPresets().onPresetOptionsChosen (PresetOptionsMenu::learnMidiId, "Stage"); }, SM::presetBrowser },
    };

    // The six routes take controllers 20 to 25, one each, since learnedAction tells mappings apart
    // by number only. Number 20 therefore stays with JAM, the first route.
    int cc = 20;

    for (const auto& r : routes)
    {
        r.choose();
        EXPECT_EQ (stomp.learnedAction (cc++), r.action) << r.route;
    }

    // The bindings are kept in the MIDI settings, and the learned JAM control runs Jam mode.
    const auto settings = profile().getChildFile ("midi_settings.xml");
    for (auto* id : { "toggleJam", "showPlay", "toggleTuner", "metronomeClick", "sceneB", "presetBrowser" })
        EXPECT_TRUE (pumpUntil ([&] { return settings.loadFileAsString().contains ("action=\"" + juce::String (id) + "\""); }, 5000))
            << id << "\n" << settings.loadFileAsString();

    // Controller 20 was bound to JAM by the first route and let go after its learn, so this press
    // runs the action and learns nothing.
    ASSERT_TRUE (rig.midiPorts->send (pedal, juce::MidiMessage::controllerEvent (1, 20, 127)));
    EXPECT_TRUE (pumpUntil ([&] { return m.getMode() == MainViewModes::jam; }, 10000));

    // A right-click on the metronome's play button inside its panel opens the learn menu.
    EXPECT_TRUE (opensMenu (m, [&] { EXPECT_TRUE (menus.handleRightClick (*metronomePlay)); }));
}

// Each choice must open the controls window waiting for a key. The key is then handed to that
// window's peer, and the binding is checked both in memory and in the shortcut file.
TEST_F (MainCommandsGui, LearnKeyboardShortcutBindsTheNextKeyPressed)
{
    Rig rig;
    auto& m = *rig;
    auto& menus = m.getContextMenus();
    // The shortcuts are static and shared by every test in the process, so they are reset here and
    // again at the end.
    SM::resetToDefaults (true);

    // 'k' belongs to PRACTICE by default, and JUCE compares letter keys without regard to case.
    // The first route therefore also shows that a learned key moves to its new action.
    const struct { const char* route; std::function<void()> choose; int action; int key; } routes[] = {
        { "mode menu of JAM", [&] { menus.onModeMenuChosen (MainContextMenus::jamButton, MainContextMenus::learnKeyId); }, SM::toggleJam, 'k' },
        { "tuner button", [&] { menus.onLearnMenuChosen (KeyHints::actionForComponent (&I::tunerButton (m)), MainContextMenus::learnKeyId); }, SM::toggleTuner, 'y' },
        { "scene menu of C", [&] { SceneCommandsInspector::chooseSceneMenuItem (m, 2, 1); }, SM::sceneC, 'u' },
    };

    for (const auto& r : routes)
    {
        r.choose();
        ASSERT_TRUE (pumpUntil ([&] { return m.getWindows().isShowing (UtilityWindows::controls); }, 5000)) << r.route;

        // The key goes where the window sends what the keyboard types.
        auto* window = m.getWindows().get (UtilityWindows::controls);
        ASSERT_NE (window->getPeer(), nullptr);
        EXPECT_TRUE (window->getPeer()->handleKeyPress (juce::KeyPress (r.key))) << r.route;
        // Nothing is pumped after the key press: the binding must be in force, and in the file, by
        // the time handleKeyPress returns.
        EXPECT_EQ (SM::actionForKey (juce::KeyPress (r.key)), r.action) << r.route;
        EXPECT_TRUE (SM::getFile().loadFileAsString().contains ("action=\"" + SM::getActionId (r.action) + "\" key=\""
                                                                + juce::KeyPress (r.key).getTextDescription() + "\""))
            << r.route << "\n" << SM::getFile().loadFileAsString();
    }

    SM::resetToDefaults (true);
}

// Drives the device check by hand around the plugging. Each change waits until the MIDI manager
// lists it before the ticks run, because the check can only compare what the manager already
// knows.
TEST_F (MainCommandsGui, AControllerPluggedInWhileRunningIsOfferedSetUpOnce)
{
    Rig rig;
    auto& midi = rig.engine.getMidiManager();
    auto& duties = rig->getTimerDuties();
    // Makes deviceTicks calls in a row without any waiting, so a check that comes round once in
    // that many ticks is reached wherever the count stood.
    auto twoSeconds = [&] { for (int i = 0; i < MainTimerDuties::deviceTicks; ++i) duties.tickDevices(); };

    // Inputs there at the first check are never new.
    rig.midiPorts->plug ("alsa:Old Keys:0", "Old Keys");
    midi.start();
    // The old input must be listed before the first check. If it turned up after that, it would
    // count as newly plugged in and bring the prompt.
    ASSERT_TRUE (pumpUntil ([&] { return midi.getDevices().size() == 1; }, 10000));
    twoSeconds();
    pump (100);
    EXPECT_EQ (topAlert(), nullptr);

    rig.midiPorts->plug (pedal, "Stomp Box");
    ASSERT_TRUE (pumpUntil ([&] { return midi.getDevices().size() == 2; }, 10000));
    twoSeconds();
    auto* prompt = waitForAlert ("Controller detected");
    ASSERT_NE (prompt, nullptr);
    EXPECT_EQ (messageOf (*prompt), ControllerWatch::promptText ("Stomp Box"));
    EXPECT_EQ (buttonsOf (*prompt), juce::StringArray ({ "Set up", "Not now" }));

    // Marked as offered in the MIDI settings at once.
    auto offered = [] (const juce::String& id)
    {
        // Parsed anew on each call. A file that is missing or cannot be parsed gives null and
        // counts as not offered, so the pumpUntil below simply tries again.
        const auto xml = juce::parseXML (profile().getChildFile ("midi_settings.xml"));
        if (xml != nullptr)
            for (auto* d : xml->getChildWithTagNameIterator ("DEVICE"))
                if (d->getStringAttribute ("id") == id)
                    return d->getBoolAttribute ("setupOffered");
        return false;
    };
    EXPECT_TRUE (pumpUntil ([&] { return offered (pedal); }, 5000));
    // Inputs present from the start are known without being marked as offered. One read is enough
    // here, as the pedal's mark shows that the file has been written.
    EXPECT_FALSE (offered ("alsa:Old Keys:0"));

    clickButton (prompt, "Set up");
    EXPECT_TRUE (pumpUntil ([&] { return rig->getWindows().isShowing (UtilityWindows::controllerSetup); }, 5000));
    rig->getWindows().get (UtilityWindows::controllerSetup)->setVisible (false);

    // Never again, also after it is plugged in once more.
    rig.midiPorts->unplug (pedal);
    // A device missing from the list counts as unplugged here, while the wait after plugging in
    // again needs it listed and connected. The ticks between the two let the check see it gone.
    ASSERT_TRUE (pumpUntil ([&] { for (auto& d : midi.getDevices()) if (d.id == pedal) return ! d.connected; return true; }, 10000));
    twoSeconds();
    rig.midiPorts->plug (pedal, "Stomp Box");
    ASSERT_TRUE (pumpUntil ([&] { for (auto& d : midi.getDevices()) if (d.id == pedal) return d.connected; return false; }, 10000));
    twoSeconds();
    pump (200);
    EXPECT_EQ (topAlert(), nullptr);
}

// One prompt is opened again and again, each time with another answer. The stub openers record
// what would have gone to the browser, so an empty record proves that nothing was opened.
TEST_F (MainCommandsGui, TheUpdateLinkAsksAndEachAnswerDoesWhatItSays)
{
    // Declared before the rig and so destroyed after it: the stubs stand in for the real openers
    // during the whole life of the component.
    StubOpeners openers;
    Rig rig;
    auto& checker = rig->getUpdateChecker();
    auto& update = I::updateButton (*rig);
    EXPECT_FALSE (update.isVisible());

    checker.announce ({ "1.2.0", "https://tonmarr.app/download/1.2.0", "Faster scene changes.\nA new drum kit." });
    ASSERT_TRUE (pumpUntil ([&] { return update.isVisible(); }, 5000));
    EXPECT_EQ (update.getButtonText(), "UPDATE 1.2.0");
    EXPECT_EQ (update.getTooltip(), "Tonmarr 1.2.0 is available. Click for details.");

    // The link asks first: nothing opens before Download.
    update.triggerClick();
    auto* prompt = waitForAlert ("Tonmarr 1.2.0 is available");
    ASSERT_NE (prompt, nullptr);
    EXPECT_EQ (buttonsOf (*prompt), juce::StringArray ({ "Download", "Skip This Version", "Later" }));
    EXPECT_TRUE (messageOf (*prompt).startsWith ("You have version 1.1.2. Download the new version from tonmarr.app"));
    EXPECT_EQ (prompt->getWidth(), 480);
    auto* notes = findDialogTextPanel (*prompt);
    ASSERT_NE (notes, nullptr);
    // The notes are split at the line break, so the first paragraph is the first line alone.
    EXPECT_EQ (notes->getParagraphs().front().text, "Faster scene changes.");
    EXPECT_EQ (notes->getX(), 20);
    // The prompt is 480 wide, and 480 less the margin of 20 puts the right edge at 460.
    EXPECT_EQ (notes->getRight(), 460) << "the notes as wide as the prompt's text";
    EXPECT_TRUE (openers.recorded().isEmpty());

    // Later: the link stays, and the next start checks again whatever the last check was.
    UiSettings::setLastUpdateCheck (juce::Time::currentTimeMillis());
    answer (prompt, juce::KeyPress::escapeKey);
    EXPECT_TRUE (update.isVisible());
    EXPECT_EQ (UiSettings::getLastUpdateCheck(), 0);

    // Download opens the page in the browser.
    update.triggerClick();
    clickButton (waitForAlert ("Tonmarr 1.2.0 is available"), "Download");
    // A single opening leaves three entries in the record. Waiting for all three avoids comparing
    // a record that is still being written.
    ASSERT_TRUE (pumpUntil ([&] { return openers.recorded().size() >= 3; }, 10000));
    EXPECT_EQ (openers.recorded(), juce::StringArray ({ "xdg-open", "1", "https://tonmarr.app/download/1.2.0" }));

    // With no browser, an alert gives the address to open by hand.
    {
        // The variable is set only inside this block, so the openings after it end normally again.
        testsupport::ScopedEnv failing ("STUB_EXIT", "3");
        update.triggerClick();
        clickButton (waitForAlert ("Tonmarr 1.2.0 is available"), "Download");
        auto* failed = waitForAlert ("Could not open the download page");
        ASSERT_NE (failed, nullptr);
        EXPECT_EQ (messageOf (*failed), "Open this page in your browser: https://tonmarr.app/download/1.2.0");
        answer (failed, juce::KeyPress::returnKey);
    }

    // A feed that names another host, or plain http, opens nothing.
    for (auto* address : { "http://tonmarr.app/download", "https://tonmarr.app.evil.example/setup" })
    {
        // The earlier download is still on record and would make the check for an empty record
        // fail.
        openers.record.deleteFile();
        // The first address has the right host but not https. The second has https, but its host
        // only begins with tonmarr.app, so comparing the start of the address would not be enough.
        checker.announce ({ "1.2.1", address, "" });
        pump (50);
        update.triggerClick();
        auto* plain = waitForAlert ("Tonmarr 1.2.1 is available");
        ASSERT_NE (plain, nullptr);
        EXPECT_EQ (findDialogTextPanel (*plain), nullptr) << "no notes, no panel";
        clickButton (plain, "Download");
        pump (300);
        EXPECT_TRUE (openers.recorded().isEmpty()) << address;
        EXPECT_TRUE (logged ("Update page not opened: The update's page is not an https page of tonmarr.app")) << address;
        // The refused download may leave an alert open. Closing it makes sure that the next wait
        // finds the new prompt.
        closeAlerts();
    }

    // Skip This Version: remembered, and the link goes.
    update.triggerClick();
    clickButton (waitForAlert ("Tonmarr 1.2.1 is available"), "Skip This Version");
    EXPECT_EQ (UiSettings::getSkippedUpdate(), "1.2.1");
    // The checker forgets the version at once, while the link is hidden later, which is why only
    // the link is waited for.
    EXPECT_FALSE (checker.hasUpdate());
    ASSERT_TRUE (pumpUntil ([&] { return ! update.isVisible(); }, 5000));
}

TEST_F (MainCommandsGui, ChangedKeysReachTheTooltipsAndTheBadgesOfEveryWindow)
{
    SM::resetToDefaults (true);
    SM::setKeyHintsShown (false);
    Rig rig;
    // The Practice component is created here if needed, since its repaints are counted below. The
    // Jam view is a member of the main component and needs no such step.
    auto& practice = rig->getPracticeHost().ensurePracticeComponent();
    auto& jam = I::jamView (*rig);

    EXPECT_EQ (I::modeButton (*rig, 1).getTooltip(), "Practice songs, backing tracks, section loops and scenes (K)");
    EXPECT_EQ (I::modeButton (*rig, 2).getTooltip(), "Jam: looper, drums, and riff library (J)");
    EXPECT_EQ (I::settingsButton (*rig).getTooltip(), "Settings (F5)");
    // PLAY has no key by default, so its tooltip ends without brackets.
    EXPECT_EQ (I::modeButton (*rig, 0).getTooltip(), "Play: presets and signal chain");

    // A rebound key names itself in the tooltips within a third of a second, hints on or off.
    ASSERT_TRUE (SM::setKey (SM::togglePractice, juce::KeyPress ('Y')));
    EXPECT_TRUE (pumpUntil ([&] { return I::modeButton (*rig, 1).getTooltip().endsWith ("(Y)"); }, 2000));

    // With the hints on, the Practice and Jam views repaint whole for it, as the main view does.
    struct RepaintCounter : juce::CachedComponentImage
    {
        int& count;
        explicit RepaintCounter (int& c) : count (c) {}
        void paint (juce::Graphics&) override {}
        // JUCE calls this when a component repaints as a whole, and invalidate when only a part
        // does, so partial repaints are not counted. Returning false ends the repaint here.
        bool invalidateAll() override                          { ++count; return false; }
        bool invalidate (const juce::Rectangle<int>&) override { return false; }
        void releaseResources() override {}
    };

    int practiceRepaints = 0, jamRepaints = 0;
    // JUCE drops the repaint of a component that is not visible before it reaches the cached
    // image, so both views must be visible to be counted.
    practice.setVisible (true);
    jam.setVisible (true);
    // The component owns the image and deletes it when another one, or null, is set.
    practice.setCachedComponentImage (new RepaintCounter (practiceRepaints));
    jam.setCachedComponentImage (new RepaintCounter (jamRepaints));
    SM::setKeyHintsShown (true);
    pump (500);
    // Turning the hints on may repaint the views too. Those repaints are pumped through first, and
    // the counts start again at zero so that only the new key is measured.
    practiceRepaints = jamRepaints = 0;
    ASSERT_TRUE (SM::setKey (SM::play, juce::KeyPress ('V')));
    EXPECT_TRUE (pumpUntil ([&] { return practiceRepaints > 0 && jamRepaints > 0; }, 2000));

    // The images refer to the two local counters, which are destroyed before the rig. They must go
    // while the counters still exist.
    practice.setCachedComponentImage (nullptr);
    jam.setCachedComponentImage (nullptr);
    SM::setKeyHintsShown (false);
    SM::resetToDefaults (true);
}

// Nothing is pumped between the tick calls, so the component's own timer cannot run and the reload
// depends only on the ticks made here.
TEST_F (MainCommandsGui, TheLibraryChangedOnDiskWaitsWhileThePresetManagerShows)
{
    Rig rig;
    auto& presets = rig->getPresets();

    // Another program adds a preset.
    PresetLibrary other (profile());
    other.savePreset (gainPreset ("From FX", {}, { 0.5f }));
    ASSERT_TRUE (rig->getPresetLibrary().hasChangedOnDisk());

    for (int tick = 0; tick < 90; ++tick)
        presets.tick (true);

    // Ninety ticks with the manager showing must load nothing. Thirty without it are then enough,
    // so the reload was held back and not lost.
    EXPECT_EQ (rig->getPresetLibrary().getNumPresets(), 0);

    for (int tick = 0; tick < 30; ++tick)
        presets.tick (false);

    EXPECT_EQ (rig->getPresetLibrary().getNumPresets(), 1);
    EXPECT_TRUE (logged ("Preset library changed on disk; reloaded"));
}
