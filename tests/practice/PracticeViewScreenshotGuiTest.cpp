// The Practice view as a player sees it: the compact panel inside the main
// window and the full Practice window, each with a loaded song, drawn by the
// application's look-and-feel, checked at a few pixels and written into the
// build folder for a person to look at.

#include "PracticeRig.h"
#include "support/BareDisplay.h"
#include "look/Palette.h"
#include "ui/StrumhallLookAndFeel.h"

using namespace practicetest;
using testsupport::pumpUntil;

namespace
{
    juce::File screenshotFolder()
    {
        return juce::File (TONMARR_FIXTURES_DIR).getParentDirectory().getChildFile ("screenshots");
    }

    void writePng (const juce::Image& image, const juce::String& name)
    {
        screenshotFolder().createDirectory();
        const auto file = screenshotFolder().getChildFile (name);
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (image, out);
    }

    bool near (juce::Colour a, juce::Colour b, int tolerance = 8)
    {
        return std::abs ((int) a.getRed() - (int) b.getRed()) <= tolerance
            && std::abs ((int) a.getGreen() - (int) b.getGreen()) <= tolerance
            && std::abs ((int) a.getBlue() - (int) b.getBlue()) <= tolerance;
    }

    // The main window's panel behind the compact view.
    struct PanelHost : juce::Component
    {
        void paint (juce::Graphics& g) override
        {
            g.fillAll (Palette::darkest);
            g.setColour (Palette::window);
            g.fillRoundedRectangle (getLocalBounds().toFloat().reduced (4.0f), 10.0f);
        }
    };

    class PracticeViewScreenshotGui : public testing::Test
    {
    protected:
        void SetUp() override
        {
            prepareBareDisplay();
            juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
        }

        void TearDown() override   { juce::LookAndFeel::setDefaultLookAndFeel (nullptr); }

        StrumhallLookAndFeel lookAndFeel;
    };
}

TEST_F (PracticeViewScreenshotGui, CompactPanelAndFullWindowWithALoadedSong)
{
    PracticeRig rig;
    auto& view = rig.make();
    const auto track = writeTrack (rig.folder / "Backing.wav", 24.0);
    const int index = rig.addSong ("Little Wing", track);
    auto& song = view.getLibrary().songs[(size_t) index];
    song.artist = "Jimi Hendrix";
    song.sections = { { "Intro", 0.0, -1 }, { "Verse", 6.0, 0 }, { "Solo", 14.0, 1 } };
    song.loopA = 6.0;
    song.loopB = 14.0;
    song.looping = true;
    view.getSelectedSong();
    view.getSceneNames = [] { return juce::StringArray { "Clean", "Lead", "", "" }; };
    view.getActiveScene = [] { return 1; };
    view.restoreSavedState();
    ASSERT_TRUE (rig.waitLoaded());
    ASSERT_TRUE (pumpUntil ([&] { rig.in().tick(); return rig.in().thumbnail().isFullyLoaded(); }, 30000));

    // The compact panel: 580 wide in the main window's panel.
    view.setCompactMode (true);
    PanelHost host;
    host.setBounds (0, 0, 548, 190);
    host.addAndMakeVisible (view);
    view.setBounds (16, 12, 516, 166);
    auto compact = host.createComponentSnapshot (host.getLocalBounds(), true, 1.0f);
    writePng (compact, "practice-compact.png");

    auto& wave = rig.in().waveform();
    ASSERT_GT (wave.getHeight(), 40);
    const auto waveInHost = wave.getBounds() + view.getPosition();
    // The envelope in the accent colour across the middle of the waveform.
    int accentColumns = 0;

    for (int x = waveInHost.getX() + 4; x < waveInHost.getRight() - 4; x += 8)
        for (int y = waveInHost.getY() + 14; y < waveInHost.getBottom() - 24; ++y)
            if (near (compact.getPixelAt (x, y), Palette::accent, 40))
            {
                ++accentColumns;
                break;
            }

    EXPECT_GT (accentColumns, (waveInHost.getWidth() - 8) / 8 * 3 / 4);
    // The section bands in the top strip: Verse in scene A's colour, tinted over the panel.
    const auto verseX = waveInHost.getX() + juce::roundToInt (wave.xOf (10.0));
    EXPECT_GT (compact.getPixelAt (verseX, waveInHost.getY() + 4).getBlue(), 150);

    // The full window: 1040 x 580 with the sidebar and the player.
    host.removeChildComponent (&view);
    view.setCompactMode (false);
    view.setBounds (0, 0, 1040, 580);
    const auto full = view.createComponentSnapshot (view.getLocalBounds(), true, 1.0f);
    writePng (full, "practice-full.png");

    EXPECT_TRUE (near (full.getPixelAt (4, 4), Palette::darkest));
    EXPECT_TRUE (near (full.getPixelAt (120, 300), Palette::window) || near (full.getPixelAt (120, 300), Palette::panel));
    const auto loopX = juce::roundToInt (wave.xOf (10.0)) + wave.getX();
    const auto loopY = wave.getY() + wave.getHeight() - 40;
    // Inside the A/B range the loop's yellow tint lies over the panel.
    EXPECT_GT (full.getPixelAt (loopX, loopY).getRed(), Palette::panel.getRed() + 10);
}
