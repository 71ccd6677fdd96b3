// An audio file dragged from the desktop onto a part of the Jam view in its
// window, by a real XDND drag source: the part takes the file and plays it.

#include "MainViewHarness.h"
#include "sources/SourcesTestAudio.h"
#include "support/TestSupport.h"
#include "support/XdndSource.h"
#include <gtest/gtest.h>

using testsupport::pump;
using testsupport::pumpUntil;

// Walks the whole path of a drop: shows the detached Jam window, sends it a real drag from a
// separate source, waits for the import, then compares the part's samples with the file's.
TEST (JamViewDropsGui, AWavDroppedOntoLoopAOfTheJamWindowPlaysInIt)
{
    MainViewHarness harness (false);
    auto& m = *harness.component;
    auto& jam = harness.engine.getRiffRecorder();
    // No device runs here: the looper is prepared as a device start would.
    if (jam.getCapacity() <= 0)
        jam.prepare (48000.0, 128, 2);

    m.getViewModes().setMode (MainViewModes::jam);

    auto* window = m.getDetachedWindows().getWindow (DetachedWindows::jam);
    ASSERT_NE (window, nullptr);
    window->showFadingIn();
    auto* view = window->getViewComponent();
    ASSERT_NE (view, nullptr);
    // The drop below is addressed to the window's native handle, so the peer must exist and the
    // view be on screen first.
    ASSERT_TRUE (pumpUntil ([&] { return view->isShowing() && window->getPeer() != nullptr; }, 10000));
    pump (300);

    // A cast to a reference throws std::bad_cast on a wrong type, so no null check follows.
    auto& jamView = dynamic_cast<RiffRecorderComponent&> (*view);
    const auto strip = jamView.getGeometry().strip[0];
    ASSERT_FALSE (strip.isEmpty());

    testsupport::TempFolder temp;
    const auto file = temp / "Desk Loop.wav";
    const auto audio = sourcestest::stereoToneBuffer (2, 96000 * 2, 48000.0);
    ASSERT_TRUE (sourcestest::writeWav (file, audio, 48000.0));

    // The strip is in the view's own coordinates, while the drag source is given a screen
    // position.
    const auto at = jamView.localPointToGlobal (strip.getCentre());
    testsupport::XdndSource source;
    const auto started = juce::Time::getMillisecondCounter();
    const auto outcome = source.drop ((unsigned long) (juce::pointer_sized_uint) window->getPeer()->getNativeHandle(),
                                      at.x, at.y, "text/uri-list", testsupport::XdndSource::uriList ({ file.getFullPathName() }));
    EXPECT_TRUE (outcome.accepted);
    EXPECT_TRUE (outcome.finished) << juce::Time::getMillisecondCounter() - started;
    // The end of the drag does not prove the import is done, so both the loop and the status text
    // are awaited.
    ASSERT_TRUE (pumpUntil ([&] { return jam.partHasLoop (0) && jamView.getHeader().statusLabel.getText().startsWith ("Imported  Desk Loop"); },
                            10000))
        << jamView.getHeader().statusLabel.getText();
    EXPECT_EQ (jamView.getDropHoverPart(), -1);
    EXPECT_EQ (jam.getActivePart(), 0);

    // Compares every 101st frame of the first 48000, indices 0 to 47975, which makes 476 checks
    // per channel.
    for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 48000; i += 101)
                ASSERT_NEAR (jam.getPartSamples (0, c)[i], audio.getSample (c, i), 1.0e-6f) << c << " " << i;

    EXPECT_TRUE (jam.play());
    EXPECT_TRUE (jam.isPlaying());
    jam.stop();
}
