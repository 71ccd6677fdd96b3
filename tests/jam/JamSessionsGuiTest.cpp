// The saved jams in the real Jam view: the sessions list and the loop display
// sit in the view's slots, the view's tick saves a take by itself, a picked
// jam loads into the looper, and the Delete key acts only on SESSIONS.

#include "jam/JamLoopSurface.h"
#include "jam/JamManagerAttachment.h"
#include "jam/JamSessions.h"
#include "jam/JamSessionsList.h"
#include "ui/StrumhallLookAndFeel.h"
#include "jam/RiffEditorComponent.h"
#include "jam/RiffRecorderComponent.h"
#include "sources/JamTestFiles.h"
#include "sources/Metronome.h"
#include "sources/RiffRecorder.h"
#include "audio/Transport.h"
#include "support/BareDisplay.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace jamtest;

namespace
{
    // Each test gets a looper, view and sessions over a temporary library that holds one jam,
    // "Sunday", at index 0. Tests hand the view's tick its times themselves, so a save can be
    // timed without waiting for it.
    struct JamSessionsGui : public ::testing::Test
    {
        // Declared first and so destroyed last: the folder outlives the library and the view that
        // work in it.
        testsupport::TempFolder temp;
        juce::File root = temp / "library";
        RiffRecorder looper;
        Transport transport;
        Metronome metronome;
        std::unique_ptr<RiffManager> library;
        std::unique_ptr<RiffRecorderComponent> view;
        std::unique_ptr<JamSessions> sessions;

        void SetUp() override
        {
            prepareBareDisplay();
            transport.prepare (8000.0);
            looper.prepare (8000.0, 128, 2);

            {
                // The jam is written by a manager that is gone before the fixture's own one opens,
                // so the library under test finds "Sunday" on disk.
                RiffManager setup (root);
                ASSERT_EQ (setup.addJam ("Sunday", ""), 0);
            }

            library = std::make_unique<RiffManager> (root);
            view = std::make_unique<RiffRecorderComponent> (looper, transport, metronome);
            view->setRiffManager (*library);
            view->setSize (1400, 700);
            sessions = std::make_unique<JamSessions> (*view, *library, looper, transport, metronome);
            // Answered here, so a save doesn't depend on the folders of the machine that runs the
            // tests.
            sessions->getAutosave().getTakeSave().isMediaFolderMissing = [] { return false; };
        }

        void TearDown() override
        {
            // The sessions were built on the view and must go before it.
            sessions.reset();
            view.reset();
        }

        // Puts one bar of a sawtooth into the part, the same in both channels. It repeats every 40
        // samples and runs from -0.5 (i = 0) through 0 (i = 20) to 0.475 (i = 39), so the loop is
        // never silent throughout.
        void giveLoop (int part)
        {
            juce::AudioBuffer<float> audio (2, 16000);
            for (int i = 0; i < 16000; ++i)
                for (int ch = 0; ch < 2; ++ch)
                    audio.setSample (ch, i, (float) ((i % 40) - 20) / 40.0f);
            ASSERT_TRUE (looper.replacePartAudio (part, audio.getReadPointer (0), audio.getReadPointer (1), 16000, 1));
        }

        // Reads the rows through the list's model, as a screen reader would. A row is not a
        // library index: while the New jam row is there, "Sunday" is row 1 but jam 0.
        juce::StringArray rowNames()
        {
            juce::StringArray names;
            auto& model = *sessions->getSessionsList().getListBox().getModel();
            for (int r = 0; r < model.getNumRows(); ++r)
                names.add (model.getNameForRow (r));
            return names;
        }
    };
}

TEST_F (JamSessionsGui, TheViewsTickSavesATakeAndAPickedJamLoadsBack)
{
    EXPECT_EQ (&view->getSidebar().getSessionsList(), &sessions->getSessionsList());
    // Cast to the display type first, so both sides compare as the same base class pointer.
    EXPECT_EQ (&view->getLoopDisplay(), static_cast<JamLoopDisplay*> (&sessions->getLoopSurface()));

    sessions->enterJam ("Clean");
    EXPECT_FALSE (looper.isDormant());
    EXPECT_EQ (rowNames().joinIntoString ("|"), "New jam, not saved yet|Sunday");

    giveLoop (0);
    ASSERT_NE (view->onTick, nullptr);
    // The times are invented milliseconds. The first tick meets the new loop, the one 400 ms later
    // must still save nothing, and the one at 500 ms saves.
    view->onTick (10000);
    view->onTick (10400);
    EXPECT_EQ (RiffManager (root).getNumJams(), 1);
    view->onTick (10500);

    // A new manager reads the folder again, so these checks see what reached the disk and not what
    // the library holds in memory.
    RiffManager saved (root);
    ASSERT_EQ (saved.getNumJams(), 2);
    EXPECT_EQ (saved.getJamName (1), "Jam 1");
    EXPECT_TRUE (saved.jamAudioFile ("Jam 1", 0).existsAsFile());
    EXPECT_EQ (rowNames().joinIntoString ("|"), "Sunday|Jam 1") << "the row replaced the New jam row";
    EXPECT_EQ (view->currentJamName(), "Jam 1");

    // Another jam picked: Sunday (no audio) loads, then Jam 1 again with its loop.
    EXPECT_TRUE (sessions->loadJam (0));
    // Loading a jam without audio has to empty the part, or Jam 1's loop would sound under
    // Sunday's name.
    EXPECT_FALSE (looper.partHasLoop (0));
    EXPECT_EQ (view->currentJamName(), "Sunday");
    EXPECT_TRUE (sessions->loadJam (1));
    EXPECT_TRUE (looper.partHasLoop (0));
    EXPECT_EQ (looper.getPartLoopLength (0), 16000);
    EXPECT_EQ (library->getSelectedJam(), 1);

    // Leaving and entering with another preset: a New jam, the saved one stays.
    sessions->leaveJam ("Clean");
    sessions->enterJam ("Lead");
    // The loop is gone from the looper and the count stays at 2, so entering again made no third
    // jam on disk.
    EXPECT_FALSE (looper.partHasLoop (0));
    EXPECT_TRUE (view->currentJamName().isEmpty());
    EXPECT_EQ (RiffManager (root).getNumJams(), 2);
}

TEST_F (JamSessionsGui, AJamLoadedInTheJamManagerIsTheOneTheAutosaveKeeps)
{
    auto& manager = JamManagerAttachment::attach (*view, *library, looper);
    sessions->linkJamManager (manager);
    sessions->enterJam ("Clean");
    giveLoop (0);

    // The New jam's take is kept first, through the autosave, as "Jam 1".
    manager.selectAndLoadJam (library->findJam ("Sunday"));
    // Lets messages posted by the load run before disk and looper are checked.
    testsupport::pump (50);
    {
        RiffManager saved (root);
        ASSERT_EQ (saved.getNumJams(), 2);
        EXPECT_TRUE (saved.jamAudioFile ("Jam 1", 0).existsAsFile());
    }
    EXPECT_FALSE (looper.partHasLoop (0));
    EXPECT_EQ (view->currentJamName(), "Sunday");
    // The autosave has to point at the jam the manager loaded, since the next change is saved
    // there.
    EXPECT_EQ (sessions->getAutosave().getTakeSave().findLoadedJam(), library->findJam ("Sunday"));

    // A change now saves into Sunday, not into another new jam.
    giveLoop (1);
    // The ticks are 600 ms apart, beyond the 500 ms after which the first test sees a save.
    view->onTick (20000);
    view->onTick (20600);
    RiffManager saved (root);
    EXPECT_EQ (saved.getNumJams(), 2);
    EXPECT_TRUE (saved.jamAudioFile ("Sunday", 1).existsAsFile());

    // A row's button opens the manager on its jam and, pressed again, closes it.
    auto& listBox = sessions->getSessionsList().getListBox();
    // The row is looked up by name because the list's order includes rows that are no library
    // index.
    const int sundayRow = rowNames().indexOf ("Sunday");
    ASSERT_GE (sundayRow, 0);
    listBox.selectRow (sundayRow);
    auto* row = listBox.getComponentForRowNumber (sundayRow);
    ASSERT_NE (row, nullptr);
    auto* edit = dynamic_cast<juce::TextButton*> (row->findChildWithID ("toolSettings"));
    ASSERT_NE (edit, nullptr);
    EXPECT_TRUE (edit->isVisible()) << "shown on the selected row";
    EXPECT_EQ (edit->getTooltip(), "Edit this saved jam");
    // Calls the handler directly, so no mouse or window on the desktop is needed.
    edit->onClick();
    EXPECT_TRUE (view->isJamManagerOpen());
    EXPECT_EQ (manager.getSelectedJamIndex(), library->findJam ("Sunday"));
    // Fetched again, because the list may have renewed its row components when the manager opened.
    row = listBox.getComponentForRowNumber (sundayRow);
    edit = dynamic_cast<juce::TextButton*> (row->findChildWithID ("toolSettings"));
    ASSERT_NE (edit, nullptr);
    EXPECT_EQ (edit->getTooltip(), "Close Jam Manager");

    // With the manager open, a picked row selects the jam there and loads nothing.
    ASSERT_NE (sessions->getSessionsList().pickJam, nullptr);
    // Takes a library index, not a row number. Sunday's loop in part 1 must survive the pick.
    sessions->getSessionsList().pickJam (library->findJam ("Jam 1"));
    EXPECT_EQ (manager.getSelectedJamIndex(), library->findJam ("Jam 1"));
    EXPECT_EQ (view->currentJamName(), "Sunday");
    EXPECT_TRUE (looper.partHasLoop (1));
    edit->onClick();
    EXPECT_FALSE (view->isJamManagerOpen());
}

TEST_F (JamSessionsGui, TheSceneBoxesFollowTheRigsScenesInTheirColours)
{
    // Blank captions get no entry, so these four give a box of two items. The lambda holds the
    // array by reference and so sees the later change.
    juce::StringArray captions { "Clean", "Lead", "", "" };
    view->getSceneLabels = [&captions] { return captions; };
    // Scenes count from 0, so 1 is "Lead". It is set before the box is filled, and the refresh has
    // to show it.
    view->setSceneForPart (0, 1);
    sessions->refreshSceneChoices();

    auto& box = view->getPart (0).scene;
    EXPECT_EQ (box.getNumItems(), 2);
    EXPECT_EQ (box.getText(), "Lead");
    EXPECT_EQ (box.findColour (juce::ComboBox::textColourId), sceneColour (1));

    // The rig's scenes change: the boxes are filled again.
    captions = { "Clean", "Lead", "Solo", "" };
    sessions->refreshSceneChoices();
    EXPECT_EQ (box.getNumItems(), 3);
    // Refilling must not lose the part's choice.
    EXPECT_EQ (box.getText(), "Lead");
}

TEST_F (JamSessionsGui, TheDeleteKeyActsOnTheSelectedJamOnlyOnTheSessionsTab)
{
    // Key presses arrive through a window's peer, which the view gets only once it is on the
    // desktop.
    view->addToDesktop (0);
    view->setVisible (true);
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return view->isShowing() && view->getPeer() != nullptr; }, 5000));

    auto& list = sessions->getSessionsList();
    auto& sidebar = view->getSidebar();
    auto modals = [] { return juce::ModalComponentManager::getInstance()->getNumModalComponents(); };

    // As the key travels: from the focused view through its key listeners.
    auto pressDelete = [&]
    {
        // The peer passes a key to the focused component, so the view needs the focus before each
        // press.
        view->grabKeyboardFocus();
        return view->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::deleteKey));
    };

    // False shows SESSIONS and true shows LOOPS. The jam is selected before the switch, so Delete
    // on LOOPS is tried with a selection in place.
    sidebar.setTab (false);
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return list.isShowing(); }, 5000));
    list.getListBox().selectRow (rowNames().indexOf ("Sunday"));

    sidebar.setTab (true);
    ASSERT_FALSE (list.isShowing());
    // The result is ignored, as something else in the view may use the key; what counts is that no
    // dialog opens.
    pressDelete();
    EXPECT_EQ (modals(), 0) << "LOOPS: Delete means nothing to the sessions";

    sidebar.setTab (false);
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return list.isShowing(); }, 5000));
    EXPECT_TRUE (pressDelete());
    auto* confirm = dynamic_cast<juce::AlertWindow*> (juce::ModalComponentManager::getInstance()->getModalComponent (0));
    ASSERT_NE (confirm, nullptr);
    EXPECT_EQ (confirm->getName(), "Delete Jam");
    EXPECT_TRUE (confirm->getDescription().contains ("\"Sunday\""));
    // Result 0 cancels. The dialog closes later, from the message loop, so the test waits before
    // it counts the jams.
    confirm->exitModalState (0);
    testsupport::pumpUntil ([&] { return modals() == 0; }, 5000);
    EXPECT_EQ (RiffManager (root).getNumJams(), 1);
    view->removeFromDesktop();
}

// Checks after each step of building the view that the looper holds no buffers, so a step that
// allocates is named by its message.
TEST (JamSessionsLazyGui, TheLooperStaysUnallocatedUntilJamOpens)
{
    prepareBareDisplay();
    testsupport::TempFolder temp;
    RiffRecorder looper;
    // Set before prepare, which would otherwise be free to allocate at once.
    looper.setAllocateOnDemand (true);
    looper.prepare (8000.0, 128, 2);
    Transport transport;
    transport.prepare (8000.0);
    Metronome metronome;
    RiffManager library (temp / "library");

    RiffRecorderComponent view (looper, transport, metronome);
    EXPECT_TRUE (looper.isDormant()) << "view built";
    view.setRiffManager (library);
    EXPECT_TRUE (looper.isDormant()) << "library attached";
    view.setSize (1400, 700);
    EXPECT_TRUE (looper.isDormant()) << "laid out";
    JamSessions sessions (view, library, looper, transport, metronome);
    EXPECT_TRUE (looper.isDormant()) << "sessions built";

    // The view's timer and its refreshes run; nobody jams.
    const auto until = juce::Time::getMillisecondCounter() + 400;
    // The condition is only the clock: messages and timers run for 400 ms, and 2000 ms is the
    // upper limit.
    testsupport::pumpUntil ([&] { return juce::Time::getMillisecondCounter() >= until; }, 2000);
    EXPECT_TRUE (looper.isDormant());
    EXPECT_EQ (looper.getCapacity(), 0);

    sessions.enterJam ("Clean");
    EXPECT_FALSE (looper.isDormant());
    // Sixty seconds at 8000 Hz, 480000 samples.
    EXPECT_EQ (looper.getCapacity(), 8000 * 60);
}
