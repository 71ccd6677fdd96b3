// The Jam view's status line as the player reads it: a message stays long
// enough to read and whole in its tooltip, a failure takes the width it needs,
// the status dot sits beside the text wherever the text moves, and the jam's
// name in the header draws in the player's script. The header with a failure
// and a Japanese jam name is written to build/screenshots/.

#include "JamScreenshots.h"
#include "jam/JamHeaderControls.h"
#include "jam/JamLoopSurface.h"
#include "jam/JamSessions.h"
#include "jam/RiffRecorderComponent.h"
#include "look/FallbackTypeface.h"
#include "look/Palette.h"
#include "sources/Metronome.h"
#include "sources/RiffRecorder.h"
#include "audio/Transport.h"
#include "ui/StrumhallLookAndFeel.h"
#include "support/BareDisplay.h"
#include "support/TestSupport.h"
#include <gtest/gtest.h>

namespace
{
    const auto cjkName = juce::String::fromUTF8 ("\xe5\xa4\x9c\xe3\x81\xae\xe3\x82\xb8\xe3\x83\xa3\xe3\x83\xa0");   // a night jam
    const juce::String failure ("Automatic save failed; your take is kept in memory. Free some space on the media drive, "
                                "then save the jam again.");

    struct JamStatusLineGui : public ::testing::Test
    {
        void SetUp() override
        {
            prepareBareDisplay();
            juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
            transport.prepare (8000.0);
            looper.prepare (8000.0, 128, 2);

            {
                RiffManager setup (root);
                ASSERT_EQ (setup.addJam (cjkName, ""), 0);
            }

            library = std::make_unique<RiffManager> (root);
            view = std::make_unique<RiffRecorderComponent> (looper, transport, metronome);
            view->setRiffManager (*library);
            view->setSize (view->getPreferredWidth(), view->getBaseHeight());
            sessions = std::make_unique<JamSessions> (*view, *library, looper, transport, metronome);
            sessions->getAutosave().getTakeSave().isMediaFolderMissing = [] { return false; };
        }

        void TearDown() override
        {
            sessions.reset();
            view.reset();
            juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        }

        juce::Image shoot (const juce::String& name)     { return jamtest::writeScreenshot (*view, name); }

        StrumhallLookAndFeel lookAndFeel;
        testsupport::TempFolder temp;
        juce::File root = temp / "library";
        RiffRecorder looper;
        Transport transport;
        Metronome metronome;
        std::unique_ptr<RiffManager> library;
        std::unique_ptr<RiffRecorderComponent> view;
        std::unique_ptr<JamSessions> sessions;
    };
}

TEST (JamStatusLine, AMessageIsHeldLongEnoughToReadAndWholeInTheTooltip)
{
    JamHeaderControls header;
    EXPECT_EQ (JamHeaderControls::holdFor ("Saved"), JamHeaderControls::messageHoldMs);
    EXPECT_GT (JamHeaderControls::holdFor (failure), JamHeaderControls::messageHoldMs);
    EXPECT_LE (JamHeaderControls::holdFor (failure + failure + failure), JamHeaderControls::maximumHoldMs);

    header.setNotice ("This jam is linked to Lead.");
    EXPECT_EQ (header.statusLabel.getTooltip(), "This jam is linked to Lead.");

    // The state word waits while the message is held, the notice comes back after.
    const juce::uint32 t0 = 100000;
    header.showMessage (failure, Palette::recordRed, t0);
    EXPECT_EQ (header.statusLabel.getTooltip(), failure);
    const auto held = JamHeaderControls::holdFor (failure);
    EXPECT_FALSE (header.showState ("IDLE", Palette::textSecondary, t0 + held - 1));
    EXPECT_EQ (header.statusLabel.getText(), failure);
    EXPECT_TRUE (header.showState ("IDLE", Palette::textSecondary, t0 + held));
    EXPECT_EQ (header.statusLabel.getText(), "IDLE");
    EXPECT_EQ (header.statusLabel.getTooltip(), "This jam is linked to Lead.");

    // A change of the looper's state ends a message, but not before it could be read.
    header.showMessage ("Imported  Riff", {}, t0);
    header.stateChanged (t0 + 200);
    EXPECT_FALSE (header.showState ("PLAYING", Palette::accent, t0 + JamHeaderControls::minimumHoldMs - 1));
    EXPECT_TRUE (header.showState ("PLAYING", Palette::accent, t0 + JamHeaderControls::minimumHoldMs));
    header.showMessage ("Imported  Riff", {}, t0);
    header.stateChanged (t0 + JamHeaderControls::minimumHoldMs + 1);
    EXPECT_TRUE (header.showState ("DRUMS", Palette::accent, t0 + JamHeaderControls::minimumHoldMs + 1));
}

TEST_F (JamStatusLineGui, AFailureShowsWholeBesideTheJamsNameAndTheDotStaysBesideTheText)
{
    ASSERT_TRUE (sessions->loadJam (0));
    view->refreshControls();
    auto& header = view->getHeader();
    EXPECT_EQ (header.jamTitle.getText(), cjkName);
    EXPECT_FALSE (header.jamTitle.getBounds().isEmpty()) << "the name is in the header";

    // Each character of the name draws from a face that has it.
    auto* face = dynamic_cast<FallbackTypeface*> (header.jamTitle.getFont().getTypefacePtr().get());
    ASSERT_NE (face, nullptr);
    for (auto t = cjkName.getCharPointer(); ! t.isEmpty(); ++t)
        EXPECT_GT (face->faceFor (*t), 0) << (int) *t;

    // A failure takes the status area it needs, and the label is as wide as its text.
    view->showStatus (failure, Palette::recordRed);
    view->refreshControls();
    auto& label = header.statusLabel;
    EXPECT_EQ (label.getText(), failure);
    EXPECT_EQ (label.getTooltip(), failure);
    EXPECT_GT (label.getWidth(), 152);
    const auto needed = label.getFont().getStringWidth (failure) + 24;
    EXPECT_GE (label.getWidth(), needed) << "the whole failure fits its line";

    const auto shot = shoot ("jam-status-failure-cjk.png");
    const auto& surface = sessions->getLoopSurface();
    EXPECT_EQ (surface.getLayout().statusLabel, label.getBounds()) << "the dot is drawn beside the label where it is";

    // The dot's pixels lie in the label's left border, left of the text.
    const auto dot = juce::Point<int> (label.getX() + 8, label.getBounds().getCentreY());
    EXPECT_NE (shot.getPixelAt (dot.x, dot.y), Palette::window);

    // A short state word moves the label; the dot moves with it.
    view->showStatus ("OK");
    header.stateChanged (juce::Time::getMillisecondCounter() + 100000);
    header.showState ("IDLE", Palette::textSecondary, juce::Time::getMillisecondCounter() + 100000);
    view->refreshControls();
    const auto moved = label.getBounds();
    EXPECT_NE (moved.getX(), dot.x - 8);
    view->createComponentSnapshot (view->getLocalBounds());
    EXPECT_EQ (surface.getLayout().statusLabel, moved);
}
