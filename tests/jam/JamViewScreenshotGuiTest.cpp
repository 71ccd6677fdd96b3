// Both pages of the Jam view drawn as the player sees them, with two loops
// and the sidebar, written to build/screenshots/ and checked at a few
// pixels: the background, the cards, the red of the REC buttons and the
// controls each page shows.

#include "JamScreenshots.h"
#include "JamViewRig.h"
#include "look/Palette.h"
#include <gtest/gtest.h>

using namespace jamtest;

namespace
{
    // The returned image is read with the view's own coordinates below, which needs one image
    // pixel per unit of the view.
    juce::Image shoot (RiffRecorderComponent& view, const juce::String& name)
    {
        return writeScreenshot (view, name);
    }

    // Whether the area holds the record red (the REC dot).
    bool holdsRed (const juce::Image& image, juce::Rectangle<int> area)
    {
        // Scans row by row and stops at the first match, so a single pixel is enough. Bottom and
        // right are exclusive, and an empty area gives false.
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto c = image.getPixelAt (x, y);
                // Asking for low green and blue as well keeps white and grey text out: a grey of
                // 200, 200, 200 passes the first test and fails the second.
                if (c.getRed() > 180 && c.getGreen() < 120 && c.getBlue() < 120)
                    return true;
            }

        return false;
    }
}

TEST (JamViewScreenshotGui, BothPagesShowTheirControls)
{
    JamViewRig rig;
    // createTempFile picks an unused name in the temp folder, so the library does not touch one
    // the player has.
    RiffManager library (juce::File::createTempFile ("jamlib"));
    auto& view = *rig.view;
    view.setRiffManager (library);
    // The rig starts with one loop. Loops and page are chosen before the size is set, because the
    // preferred width depends on both.
    view.setTwoLoops (true);
    view.setLoopMode (false);
    view.setSize (view.getPreferredWidth(), view.getBaseHeight());
    view.refreshControls();

    auto& t = view.getTransportBar();
    const auto song = shoot (view, "jam-song-page.png");
    const auto& g = view.getGeometry();

    // Four pixels in from the top right corner lies the bare background, beside the controls.
    EXPECT_EQ (song.getPixelAt (view.getWidth() - 4, 4), Palette::darkest);
    // With an empty card the pixel read at its centre would say nothing about the card, so the
    // test ends here instead.
    ASSERT_FALSE (g.waveformCard.isEmpty());
    EXPECT_EQ (song.getPixelAt (g.waveformCard.getCentreX(), g.waveformCard.getCentreY()), Palette::window);
    // Just inside the left edge of the second card, where its fill shows and not a control.
    EXPECT_EQ (song.getPixelAt (g.partCard[1].getX() + 4, g.partCard[1].getCentreY()), Palette::window);
    EXPECT_TRUE (holdsRed (song, t.songRec.getBounds()));
    EXPECT_TRUE (holdsRed (song, view.getPart (1).loopRec.getBounds()));

    // The list type is spelled out because the pointers are to different classes and have no
    // common type to deduce.
    for (auto* c : std::initializer_list<juce::Component*> { &t.play, &t.stop, &t.undo, &t.songRec, &t.countIn, &t.loopSwitch,
                                                             &t.loopLevel, &t.drums, &t.tempo, &t.tapButton, &t.timeSignature,
                                                             &t.file, &view.getPart (0).partName, &view.getPart (0).bars,
                                                             &view.getPart (0).getBeatBox(), &view.getPart (1).bars,
                                                             &view.getPart (1).loopPlay, &view.getHeader().songTab,
                                                             &view.getHeader().looperTab, &view.getHeader().twoLoops,
                                                             &view.getSidebar() })
    {
        // isVisible reads the component's own flag and not its size, so a control the layout
        // forgot would pass it; the bounds check catches that one. Title and ID name the control
        // that failed.
        EXPECT_TRUE (c->isVisible()) << c->getTitle() << c->getComponentID();
        EXPECT_FALSE (c->getBounds().isEmpty()) << c->getTitle() << c->getComponentID();
    }

    // The icon buttons are named by their tooltips.
    EXPECT_TRUE (t.undo.getTitle().startsWith ("Undo the last recording or edit"));
    EXPECT_EQ (view.getSidebar().addButton.getTitle(), "Add jam session");

    // The Jam Manager takes the surface's place and gives it back as it was.
    view.setJamManager (std::make_unique<juce::Component>());
    // A blank component will do as the manager, since what is checked is who is visible and not
    // what is drawn.
    view.setJamManagerVisible (true);
    EXPECT_FALSE (t.play.isVisible());
    EXPECT_TRUE (view.getSidebar().isVisible());
    EXPECT_TRUE (view.getJamManager()->isVisible());
    view.setJamManagerVisible (false);
    EXPECT_TRUE (t.play.isVisible());
    EXPECT_TRUE (view.getHeader().statusLabel.isVisible());
    EXPECT_TRUE (view.getPart (1).loopRec.isVisible());
    // The drum fills control is hidden on this page. Giving the surface back must therefore
    // restore what belongs to the page; showing every child again would fail here.
    EXPECT_FALSE (view.getDrumControls().fills.isVisible());
    EXPECT_FALSE (view.getJamManager()->isVisible());

    // The other page has its own preferred width, so the size is set again and the controls
    // refreshed before the second picture is drawn.
    view.setLoopMode (true);
    view.setSize (view.getPreferredWidth(), view.getBaseHeight());
    view.refreshControls();
    const auto looper = shoot (view, "jam-looper-page.png");

    // This page lays the loops out as rows, so the second loop is looked for at the centre of its
    // row and not in a card.
    EXPECT_EQ (looper.getPixelAt (g.partRow[1].getCentreX(), g.partRow[1].getCentreY()), Palette::window);
    EXPECT_TRUE (holdsRed (looper, view.getPart (0).loopRec.getBounds()));
    EXPECT_FALSE (t.songRec.isVisible());
    EXPECT_FALSE (t.tempo.isVisible());
    // The page switch works both ways: the song's REC and tempo go, and a control of the looper
    // page comes with a real size.
    EXPECT_TRUE (view.getHeader().recEnds.isVisible());
    EXPECT_FALSE (view.getHeader().recEnds.getBounds().isEmpty());
    EXPECT_FALSE (view.getPart (1).loopPlay.getBounds().isEmpty());
}
