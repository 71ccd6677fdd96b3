// Tonmarr FX's editor as a player meets it in a DAW: the bundle hosted
// through JUCE's VST3 hosting, its editor embedded in a window of the host on
// the test display, and driven with real mouse input.

#include "FxTestKit.h"
#include "support/ScreenInput.h"
#include "fxplugin/FxProjectState.h"
#include "fxplugin/RigLibrary.h"
#include "rig/PresetLibrary.h"
#include "support/BareDisplay.h"

#include <gtest/gtest.h>

using namespace fxtest;

namespace
{
    // Three gain plug-ins; the first has its own settings in the two scenes.
    Preset songRig()
    {
        auto first = sceneGainSlot ({ 0.5f, 1.5f });
        auto second = slotOf ("TonmarrTestGain", gainFixtureState (kit(), 0.8f));
        second.displayName = "Boost";
        auto third = slotOf ("TonmarrTestGain", gainFixtureState (kit(), 1.0f));

        auto rig = presetOf ("Song", { first, second, third });
        rig.sceneNames = { "VS", "CH" };
        return rig;
    }

    FxProjectState::ReadResult stateOf (HostedFx& fx)
    {
        const auto block = fx.ownState();
        return FxProjectState::read (block.getData(), block.getSize());
    }

    juce::File screenshotFolder()
    {
        return juce::File (TONMARR_FIXTURES_DIR).getParentDirectory().getChildFile ("screenshots");
    }

    bool near (juce::Colour a, juce::Colour b)
    {
        return std::abs ((int) a.getRed() - (int) b.getRed()) <= 6 && std::abs ((int) a.getGreen() - (int) b.getGreen()) <= 6
            && std::abs ((int) a.getBlue() - (int) b.getBlue()) <= 6;
    }

    class FxEditorBundleScreen : public testing::Test
    {
    protected:
        void SetUp() override   { prepareBareDisplay(); }
    };
}

TEST_F (FxEditorBundleScreen, ShowsTheRigAndItsControlsChangeThePlugin)
{
    FxProfile p;
    p.writeLibrary ({ songRig() });

    HostedFx fx;
    fx.setOwnState (fxStateOf (songRig(), "Song", RigLibrary::hashOf (songRig())));
    ASSERT_TRUE (fx.processUntilLeftIs (0.5f * 0.5f * 0.8f));

    // The host's window holding the plug-in's editor.
    std::unique_ptr<juce::AudioProcessorEditor> editor (fx->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    juce::Component window;
    window.setOpaque (true);
    window.addAndMakeVisible (*editor);
    window.setBounds (100, 80, 460, 600);
    window.addToDesktop (0);
    window.setVisible (true);
    ASSERT_TRUE (pumpUntil ([&] { return editor->getWidth() == 460 && editor->getHeight() >= 400; }, 20000));

    const auto origin = editor->getScreenPosition();
    const auto at = [&] (int x, int y) { return origin + juce::Point<int> (x, y); };
    const auto shot = [&] (const char* name)
    {
        const auto image = screeninput::capture (editor->getScreenBounds());
        screenshotFolder().createDirectory();
        juce::FileOutputStream out (screenshotFolder().getChildFile (name));
        out.setPosition (0);
        out.truncate();
        juce::PNGImageFormat().writeImageToStream (image, out);
        return image;
    };

    // Drawn by the plug-in: its background, the header's divider, the chain's
    // panel, and the playing scene's outline in its colour.
    juce::Image image;
    ASSERT_TRUE (pumpUntil ([&] { image = screeninput::capture (editor->getScreenBounds());
                                  return near (image.getPixelAt (4, 100), juce::Colour (0xff0a0e14)); }, 20000));
    pump (500);
    image = shot ("fx-editor-rig.png");
    EXPECT_TRUE (near (image.getPixelAt (200, 48), juce::Colour (0xff212a36)));
    EXPECT_TRUE (near (image.getPixelAt (18, 183), juce::Colour (0xff121821)));
    EXPECT_TRUE (near (image.getPixelAt (80, 136), juce::Colour (0xff3d9be9)));   // VS, playing

    // Scene CH: the first plug-in's other settings are heard.
    ASSERT_TRUE (screeninput::click (at (182, 136)));
    ASSERT_TRUE (fx.processUntilLeftIs (0.5f * 1.5f * 0.8f));

    // The first row's power button switches it off.
    ASSERT_TRUE (screeninput::click (at (22 + 361, 187 + 21)));
    ASSERT_TRUE (fx.processUntilLeftIs (0.5f * 0.8f));

    // The first row dragged below the last becomes the last.
    ASSERT_TRUE (screeninput::drag (at (33, 187 + 21), at (33, 187 + 2 * 42 + 30)));
    ASSERT_TRUE (pumpUntil ([&] { const auto s = stateOf (fx);
                                  return s.preset.guitarSlots.size() == 3 && s.preset.guitarSlots[2].bypassed
                                      && s.preset.guitarSlots[0].displayName == "Boost"; }, 20000));

    shot ("fx-editor-edited.png");

    // SAVE writes the rig to its library preset, which the application reads.
    const auto height = editor->getHeight();
    ASSERT_TRUE (screeninput::click (at (228 + 50, height - 24)));
    ASSERT_TRUE (pumpUntil ([&] { PresetLibrary app (p.profile());
                                  const auto i = app.indexOfPreset ("Song");
                                  return i >= 0 && app.getPreset (i)->guitarSlots.size() == 3
                                      && app.getPreset (i)->guitarSlots[0].displayName == "Boost"; }, 20000));
    PresetLibrary app (p.profile());
    EXPECT_TRUE (app.isWritable());
    EXPECT_EQ (app.getNumPresets(), 1);

    window.removeChildComponent (editor.get());
    editor.reset();
}
