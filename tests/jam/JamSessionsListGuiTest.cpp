// The Jam view's sessions list over a real jam library: its rows under the
// search and the group filter, and renaming, copying, grouping and deleting
// through its menu's dialogs, checked in jams.xml and the jam folders.

#include "jam/JamSessionsList.h"
#include "sources/JamTestFiles.h"
#include "support/BareDisplay.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace jamtest;

namespace
{
    // Index 0 is the frontmost modal component. The result is null when nothing is modal or when
    // it is not an alert.
    juce::AlertWindow* topAlert()
    {
        return dynamic_cast<juce::AlertWindow*> (juce::ModalComponentManager::getInstance()->getModalComponent (0));
    }

    // Runs the message loop until an alert of that title is in front, for at most five seconds.
    // The title is checked again afterwards, so a timeout or another dialog gives null, which
    // callers must test for.
    juce::AlertWindow* waitForAlert (const juce::String& title)
    {
        testsupport::pumpUntil ([&] { return topAlert() != nullptr && topAlert()->getName() == title; }, 5000);
        auto* alert = topAlert();
        return alert != nullptr && alert->getName() == title ? alert : nullptr;
    }

    // Answers the alert with its button of that result and waits for it to go.
    void answer (juce::AlertWindow* alert, int result)
    {
        // Stops a dialog that never came from being used as a null pointer; the failure ends this
        // helper, not the calling test.
        ASSERT_NE (alert, nullptr);
        // Turns null when the alert is deleted. exitModalState only starts the closing: the
        // result's callback and the deletion follow from the message loop, so the caller may check
        // their effects only after this wait.
        juce::Component::SafePointer<juce::Component> gone (alert);
        alert->exitModalState (result);
        ASSERT_TRUE (testsupport::pumpUntil ([&] { return gone == nullptr; }, 5000));
    }

    // A list over four saved jams, indices 0 to 3, with the owner's side played by a few members:
    // which jam is current, and counts of the callbacks received.
    struct JamSessionsListGui : public ::testing::Test
    {
        testsupport::TempFolder temp;
        juce::File root = temp / "library";
        std::unique_ptr<RiffManager> library;
        // Declared before the list that is given it, so it is destroyed after the list.
        juce::ComboBox groupFilter;   // the sidebar's
        std::unique_ptr<JamSessionsList> sessions;
        // A current of -1 stands for a take not saved yet, which gives the list its New jam row.
        int current = -1, changes = 0, currentDeleted = 0;

        void SetUp() override
        {
            prepareBareDisplay();

            {
                RiffManager setup (root);
                // "Practice" here and "practice" below differ only in case, for the tests that
                // treat them as one group.
                ASSERT_EQ (setup.addJam ("Sunday Blues", "Practice"), 0);
                ASSERT_EQ (setup.addJam ("Funk riff", ""), 1);
                ASSERT_EQ (setup.addJam ("Slow one", "practice"), 2);
                ASSERT_EQ (setup.addJam ("Gig opener", "Band"), 3);
                // getJam's result is copied, changed and handed back through updateJam. Only this
                // jam has a setup, so only its row can tell a tempo and a metre.
                auto jam = *setup.getJam (0);
                jam.hasSetup = true;
                jam.bpm = 96.5;
                jam.numerator = 3;
                jam.barsB = 8;
                ASSERT_TRUE (setup.updateJam (0, jam));
                // Plain text is enough, as the tests only follow the file through renaming and
                // copying.
                writeFile (setup.jamAudioFile ("Sunday Blues", 0), "blues A");
            }

            library = std::make_unique<RiffManager> (root);
            sessions = std::make_unique<JamSessionsList> (*library, groupFilter);
            groupFilter.onChange = [this] { sessions->rebuild(); };
            sessions->currentJamIndex = [this] { return current; };
            sessions->onLibraryChanged = [this] { ++changes; };
            sessions->onCurrentJamDeleted = [this] { ++currentDeleted; current = -1; };
            sessions->setSize (224, 400);
            // Comes after the callbacks are set, because the rows depend on currentJamIndex.
            sessions->refreshRows();
        }

        void TearDown() override
        {
            // An alert left open by a failed test would otherwise be in front when the next test
            // looks for its own.
            while (auto* alert = topAlert())
                answer (alert, 0);
        }

        // The rows' jam names, "New jam" for the New jam's row.
        juce::StringArray rowNames()
        {
            juce::StringArray names;

            // The rows hold library indices, with a negative one for the New jam.
            for (const int index : sessions->getRows())
                names.add (index < 0 ? juce::String ("New jam") : library->getJamName (index));

            return names;
        }

        // What a screen reader says for each row.
        juce::StringArray accessibleNames()
        {
            juce::StringArray names;
            auto& model = *sessions->getListBox().getModel();

            for (int r = 0; r < model.getNumRows(); ++r)
                names.add (model.getNameForRow (r));

            return names;
        }

        // Reads the library afresh and writes each jam as "name@group", or just its name when
        // ungrouped, so one string shows order, names and groups as saved.
        juce::StringArray namesOnDisk() const
        {
            RiffManager again (root);
            juce::StringArray names;

            for (int i = 0; i < again.getNumJams(); ++i)
                names.add (again.getJamName (i) + (again.getJam (i)->group.isNotEmpty() ? "@" + again.getJam (i)->group : juce::String()));

            return names;
        }
    };
}

TEST_F (JamSessionsListGui, TheSearchAndTheGroupFilterChooseTheRows)
{
    EXPECT_EQ (rowNames().joinIntoString ("|"), "New jam|Sunday Blues|Funk riff|Slow one|Gig opener");
    EXPECT_EQ (accessibleNames()[0], "New jam, not saved yet");
    EXPECT_EQ (accessibleNames()[1], "Sunday Blues, group " + library->getJam (0)->group);
    EXPECT_EQ (accessibleNames()[2], "Funk riff");

    // Groups differing only in case are one; the filter lists them sorted.
    auto& filter = sessions->getGroupFilter();
    // The ids carry meaning: 1 is all, 2 is ungrouped, and the groups follow from 3 in sorted
    // order.
    juce::StringArray items;
    for (int i = 0; i < filter.getNumItems(); ++i)
        items.add (filter.getItemText (i) + "=" + juce::String (filter.getItemId (i)));
    EXPECT_EQ (items.joinIntoString ("|"), "All sessions=1|Ungrouped=2|Band=3|Practice=4");

    struct Case { int filter; const char* search; const char* rows; };
    const Case cases[] = {
        { 1, "new", "New jam" },                       // the New jam row answers to its name
        { 1, "BLUES", "Sunday Blues" },                // ignoring case
        { 1, "practice", "" },                         // only names are searched
        { 1, "  riff ", "Funk riff" },                 // trimmed
        { 2, "", "New jam|Funk riff" },
        { 4, "", "Sunday Blues|Slow one" },            // a group shows no New jam row
        { 4, "slow", "Slow one" },
        { 3, "", "Gig opener" },
    };

    for (const auto& c : cases)
    {
        // Both the filter and the search are set for each case, so none depends on what the one
        // before left.
        sessions->setFilterId (c.filter);
        sessions->setSearchText (c.search);
        EXPECT_EQ (rowNames().joinIntoString ("|"), c.rows) << c.filter << " '" << c.search << "'";
    }

    // With a saved jam current, no New jam row.
    sessions->setFilterId (1);
    sessions->setSearchText ({});
    current = 1;
    // The list isn't told when the current jam changes; it asks again on a refresh.
    sessions->refreshRows();
    EXPECT_EQ (rowNames()[0], "Sunday Blues");

    // A group the filter shows keeps showing under its new id.
    sessions->setFilterId (4);
    // "Acoustic" sorts first and takes id 3, which moves Band to 4 and Practice to 5. A filter
    // that stayed on 4 would now show Band's jam.
    ASSERT_TRUE (library->setJamGroup (1, "Acoustic"));
    sessions->refreshRows();
    EXPECT_EQ (sessions->getFilterId(), 5);
    EXPECT_EQ (rowNames().joinIntoString ("|"), "Sunday Blues|Slow one");
}

TEST_F (JamSessionsListGui, RowsTellTempoMetreAndBars)
{
    const auto dot = JamSessionRows::separator;
    EXPECT_EQ (JamSessionRows::describe (*library->getJam (0), true), "Practice" + dot + "96.5 BPM" + dot + "3/4" + dot + "A 4" + dot + "B 8 bars");
    EXPECT_EQ (JamSessionRows::describe (*library->getJam (0), false), "96.5 BPM" + dot + "3/4" + dot + "A 4" + dot + "B 8 bars");
    // Without a setup there is no tempo or metre, and without a group the first part reads "Saved
    // session".
    EXPECT_EQ (JamSessionRows::describe (*library->getJam (1), true), "Saved session" + dot + "A 4" + dot + "B 4 bars");

    auto jam = *library->getJam (1);
    jam.hasSetup = true;
    // Tempos are rounded to three decimals, 123.4567 to 123.457, and trailing zeros are dropped,
    // as 120 shows.
    jam.bpm = 123.4567;
    EXPECT_TRUE (JamSessionRows::describe (jam, false).startsWith ("123.457 BPM"));
    jam.bpm = 120.0;
    EXPECT_TRUE (JamSessionRows::describe (jam, false).startsWith ("120 BPM"));
}

// The menu results used here are 1 for rename, 2 for copy and 3 for delete. Jams are named rather
// than indexed, and each step works on the library the step before left.
TEST_F (JamSessionsListGui, RenameCopyAndDeleteGoThroughTheirDialogsIntoTheLibrary)
{
    // Rename: the dialog holds the old name; the new one is trimmed.
    sessions->handleMenuResult ("Sunday Blues", library->getGroups(), 1);
    auto* rename = waitForAlert ("Rename Jam");
    ASSERT_NE (rename, nullptr);
    EXPECT_EQ (rename->getTextEditorContents ("name"), "Sunday Blues");
    rename->getTextEditor ("name")->setText ("  Monday Blues ");
    answer (rename, 1);

    EXPECT_EQ (namesOnDisk().joinIntoString ("|"), "Monday Blues@Practice|Funk riff|Slow one@practice|Gig opener@Band");
    // The audio is found under the new name, so the rename moved the folder as well as the entry.
    EXPECT_EQ (contents (library->jamAudioFile ("Monday Blues", 0)), "blues A");
    EXPECT_EQ (rowNames()[1], "Monday Blues");
    EXPECT_EQ (changes, 1);

    // To a name that is taken: refused, said, nothing changed.
    EXPECT_FALSE (sessions->renameJam ("Monday Blues", "funk RIFF"));
    auto* refused = waitForAlert ("Rename failed");
    ASSERT_NE (refused, nullptr);
    EXPECT_TRUE (refused->getDescription().contains ("A jam named \"funk RIFF\" already exists, or the name can't be used."));
    answer (refused, 0);
    EXPECT_FALSE (sessions->renameJam ("Monday Blues", "Monday Blues")) << "the same name does nothing";
    EXPECT_EQ (topAlert(), nullptr);

    // Copy: the copy has the audio.
    sessions->handleMenuResult ("Monday Blues", library->getGroups(), 2);
    // The copy is added at the end, index 4, and keeps the group.
    EXPECT_EQ (namesOnDisk()[4], "Monday Blues copy@Practice");
    EXPECT_EQ (contents (library->jamAudioFile ("Monday Blues copy", 0)), "blues A");

    // Delete after the confirmation; the folder goes too.
    const auto folder = library->jamFolder ("Monday Blues");
    ASSERT_TRUE (folder.isDirectory());
    // Makes the jam about to be deleted the current one, so its deletion must also fire
    // onCurrentJamDeleted, which sets current back to -1.
    current = library->findJam ("Monday Blues");
    sessions->handleMenuResult ("Monday Blues", library->getGroups(), 3);
    auto* confirm = waitForAlert ("Delete Jam");
    ASSERT_NE (confirm, nullptr);
    EXPECT_TRUE (confirm->getDescription().contains ("Delete \"Monday Blues\" and its audio? This cannot be undone."));
    answer (confirm, 1);

    EXPECT_EQ (namesOnDisk().joinIntoString ("|"), "Funk riff|Slow one@practice|Gig opener@Band|Monday Blues copy@Practice");
    EXPECT_FALSE (folder.exists());
    EXPECT_EQ (currentDeleted, 1) << "the take is a New jam's now";
    EXPECT_EQ (rowNames()[0], "New jam");

    // Cancel deletes nothing.
    sessions->confirmDeleteJam (0);
    answer (waitForAlert ("Delete Jam"), 0);
    EXPECT_EQ (namesOnDisk().size(), 4);
}

TEST_F (JamSessionsListGui, AFailedDeleteIsShownAndChangesNothing)
{
    const auto before = namesOnDisk();

    {
        // Writes fail only inside these braces, so the alert and the checks below run under normal
        // conditions.
        ScopedWritesFail failing;
        EXPECT_FALSE (sessions->deleteJam ("Funk riff"));
    }

    auto* shown = waitForAlert ("Delete failed");
    ASSERT_NE (shown, nullptr);
    EXPECT_TRUE (shown->getDescription().contains ("\"Funk riff\" could not be deleted"));
    answer (shown, 0);
    EXPECT_EQ (namesOnDisk(), before);
    // The jam keeps its index in memory too, so list and disk still agree.
    EXPECT_EQ (library->findJam ("Funk riff"), 1);
}

TEST_F (JamSessionsListGui, JamsMoveBetweenGroupsAndReservedNamesAreRefused)
{
    // Result 5 asks for a new group. "all SESSIONS" is refused since it matches the filter's own
    // "All sessions" entry, ignoring case.
    sessions->handleMenuResult ("Funk riff", library->getGroups(), 5);
    auto* ask = waitForAlert ("New Jam Group");
    ASSERT_NE (ask, nullptr);
    ask->getTextEditor ("group")->setText ("all SESSIONS");
    answer (ask, 1);
    answer (waitForAlert ("Choose a group name"), 0);
    EXPECT_EQ (namesOnDisk()[1], "Funk riff");

    sessions->askNewGroup ("Funk riff");
    ask = waitForAlert ("New Jam Group");
    ASSERT_NE (ask, nullptr);
    ask->getTextEditor ("group")->setText (" band ");
    answer (ask, 1);
    EXPECT_EQ (namesOnDisk()[1], "Funk riff@Band") << "an existing group's spelling is kept";

    // The menu's group entries: 10 + the group's place, 4 ungroups.
    sessions->handleMenuResult ("Funk riff", library->getGroups(), 11);
    EXPECT_EQ (namesOnDisk()[1], "Funk riff@Practice");
    sessions->handleMenuResult ("Funk riff", library->getGroups(), 4);
    EXPECT_EQ (namesOnDisk()[1], "Funk riff");

    // A jam that went while the menu was open: nothing happens.
    sessions->handleMenuResult ("Gone", library->getGroups(), 3);
    EXPECT_EQ (topAlert(), nullptr);
}

TEST_F (JamSessionsListGui, TheWindowsDeleteKeyActsOnlyWhileTheListShows)
{
    // Row 2 is "Funk riff", as the New jam is row 0 and "Sunday Blues" row 1. Having a selection
    // isn't enough while the list is off screen.
    sessions->getListBox().selectRow (2);
    EXPECT_FALSE (sessions->deleteSelectedJam()) << "not on screen: the LOOPS tab or another view";

    sessions->addToDesktop (0);
    sessions->setVisible (true);
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return sessions->isShowing(); }, 5000));
    sessions->getListBox().selectRow (2);
    // True tells the caller the key was used; the jam itself goes only after the dialog is
    // confirmed.
    EXPECT_TRUE (sessions->deleteSelectedJam());
    auto* confirm = waitForAlert ("Delete Jam");
    ASSERT_NE (confirm, nullptr);
    EXPECT_TRUE (confirm->getDescription().contains ("\"Funk riff\""));
    answer (confirm, 0);

    sessions->setVisible (false);
    EXPECT_FALSE (sessions->deleteSelectedJam());
    sessions->removeFromDesktop();
}
