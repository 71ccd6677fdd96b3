// A beat link handed to the program: offered for My Beats in the Jam view,
// saved there as a file of the active profile, then chosen from a part's
// beat picker and played on that part by the looper.

#include "ui/MenuRows.h"
#include "MainViewHarness.h"
#include "jam/DrumPatternBox.h"
#include "jam/MyBeatsStore.h"
#include "support/BeatJson.h"
#include "support/ModalAlert.h"
#include "support/TestSupport.h"
#include "support/WebLoopSamples.h"
#include <gtest/gtest.h>

using testsupport::modalAlert;
using testsupport::pumpUntil;


TEST (JamBeatLinkGui, ALinkedBeatLandsInMyBeatsAndPlaysOnAPart)
{
    const auto folder = MyBeatsStore::folder();
    folder.deleteRecursively();

    MainViewHarness harness (false);
    auto& m = *harness.component;
    auto& jam = harness.engine.getRiffRecorder();

    auto kick = testsupport::silentGrid();
    kick[0][0] = 110;
    const auto text = testsupport::beatJson (kick, kick, 0.0, 4, "Linked groove")
                          .replace ("\"id\":\"test\"", "\"id\":\"link-1\"").toStdString();
    m.handleExternalLink ("tonmarr://beats/import?data=" + testsupport::base64Url (text.data(), text.size()));
    EXPECT_EQ (m.getViewModes().getMode(), MainViewModes::jam);

    ASSERT_TRUE (pumpUntil ([] { return modalAlert() != nullptr && modalAlert()->getName() == "Save to My Beats"; }, 10000));
    juce::Component::SafePointer<juce::AlertWindow> alert (modalAlert());
    for (auto* child : alert->getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getButtonText() == "Save")
            button->triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return alert == nullptr; }, 10000));

    const auto beats = MyBeatsStore::list (folder);
    ASSERT_EQ (beats.size(), 1u);
    EXPECT_EQ (beats[0].title, "Linked groove");
    EXPECT_EQ (MyBeatsStore::idOf (beats[0]), "link-1");

    // Part B's picker lists it under My Beats; choosing it puts it on B.
    auto& box = m.getJamFiles().getBeatBox (1);
    const auto menu = box.buildMenu();
    const auto* myBeats = findMenuItem (menu, "My Beats");
    ASSERT_NE (myBeats, nullptr);
    ASSERT_NE (myBeats->subMenu, nullptr);
    const auto* row = findMenuItem (*myBeats->subMenu, "Linked groove");
    ASSERT_NE (row, nullptr);
    ASSERT_TRUE (row->action != nullptr);
    row->action();

    EXPECT_EQ (jam.getPartBeatJson (1), beats[0].json);
    EXPECT_EQ (jam.getPartBeatTitle (1), "Linked groove");
    EXPECT_TRUE (jam.isPartDrumsOn (1));
    ASSERT_TRUE (jam.setActivePart (1));
    EXPECT_TRUE (jam.play());
    EXPECT_TRUE (jam.isPlaying());
    jam.stop();
    folder.deleteRecursively();
}
