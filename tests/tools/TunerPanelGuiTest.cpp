// The tuner panel over a real engine whose callback the test drives block by
// block: what it shows for tones at the input, the reference tone it sounds,
// its tunings, calibration fields and notice, and what deactivating and
// collapsing switch off.

#include "tools/TunerComponent.h"
#include "audio/AudioEngine.h"
#include "support/BareDisplay.h"
#include "support/FakeAudioDevice.h"
#include "support/TestSupport.h"
#include "tools/TunerTestSupport.h"
#include "look/Palette.h"
#include <gtest/gtest.h>

using namespace testsupport;
using namespace tunertest;

namespace
{
    // An engine on a fake device of one input and two outputs at 48 kHz.
    struct DrivenEngine
    {
        DrivenEngine()
        {
            engine.audioDeviceAboutToStart (&device);
            engine.setOutputMuted (false);
        }
        ~DrivenEngine() { engine.audioDeviceStopped(); }

        // Plays a sine into the input for a while; the outputs of the last block stay in 'out'.
        void play (double hz, int samples, float amplitude = 0.4f)
        {
            for (int done = 0; done < samples; done += block)
            {
                for (int i = 0; i < block; ++i)
                    in.setSample (0, i, amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * hz
                                                                      * (double) (phase + i) / 48000.0));
                phase += block;
                run();
            }
        }

        void run()
        {
            out.clear();
            engine.audioDeviceIOCallbackWithContext (in.getArrayOfReadPointers(), 1, out.getArrayOfWritePointers(), 2,
                                                     block, {});
        }

        // The outputs of a stretch of blocks, channel 0.
        std::vector<float> record (int samples)
        {
            in.clear();
            std::vector<float> got;
            for (int done = 0; done < samples; done += block)
            {
                run();
                got.insert (got.end(), out.getReadPointer (0), out.getReadPointer (0) + block);
            }
            return got;
        }

        static constexpr int block = 128;
        TempFolder profile;
        AudioEngine engine { profile.get() };
        FakeAudioDevice device { 1, 2, block };
        juce::AudioBuffer<float> in { 1, block }, out { 2, block };
        juce::int64 phase = 0;
    };

    class TunerPanelGui : public testing::Test
    {
    protected:
        static void SetUpTestSuite() { prepareBareDisplay(); }

        TunerPanelGui() { panel.setBounds (0, 0, 560, panel.getPreferredHeight()); }

        // Tunes in to a tone: the input runs while the panel ticks, as its timer would.
        void listenTo (double hz)
        {
            for (int tick = 0; tick < 40; ++tick)
            {
                driven.play (hz, 1200);
                panel.timerCallback();
            }
        }

        DrivenEngine driven;
        TunerComponent panel { driven.engine };
        using P = TunerComponentInspector;
    };
}

TEST_F (TunerPanelGui, ShowsNoteOctaveCentsAndStatusOfATone)
{
    panel.setActive (true);

    struct Case { int note; double cents; const char* letter; const char* octave; const char* status; juce::Colour colour; };
    const Case cases[] = {
        { 45, -12.0, "A", "2", "TUNE UP",   Palette::yellow },
        { 45,  12.0, "A", "2", "TUNE DOWN", Palette::yellow },
        { 40,   2.0, "E", "2", "IN TUNE",   Palette::green },
        { 51,   0.0, "E", "3", "IN TUNE",   Palette::green },   // E flat: the letter and a drawn flat
        { 62,  -3.0, "D", "4", "IN TUNE",   Palette::green },
    };

    for (const auto& c : cases)
    {
        listenTo (noteHz (c.note, c.cents));
        SCOPED_TRACE (c.note);
        EXPECT_EQ (P::label (panel, "note"), c.letter);
        EXPECT_EQ (P::label (panel, "octave"), c.octave);
        EXPECT_EQ (P::label (panel, "status"), c.status);
        EXPECT_EQ (P::statusColour (panel), c.colour);

        const auto cents = P::label (panel, "cents");
        EXPECT_TRUE (cents.endsWith (" cents")) << cents;
        EXPECT_NEAR (cents.getFloatValue(), c.cents, 1.5) << cents;
        if (c.cents >= 6.0)
            EXPECT_TRUE (cents.startsWith ("+")) << cents;
    }

    // The octave sits 15 px further right after a flat than after a natural.
    listenTo (noteHz (52, 0.0));   // E3
    const int naturalX = P::octaveX (panel);
    listenTo (noteHz (51, 0.0));   // E flat 3
    EXPECT_TRUE (P::showsFlat (panel));
    EXPECT_EQ (P::octaveX (panel) - naturalX, 15);

    // Silence: the note holds for a few misses, then the panel listens again.
    for (int tick = 0; tick < 40; ++tick)
    {
        driven.play (100.0, 1200, 0.0f);
        panel.timerCallback();
    }
    EXPECT_EQ (P::label (panel, "note"), "-");
    EXPECT_EQ (P::label (panel, "cents"), "--");
    EXPECT_EQ (P::label (panel, "status"), "LISTENING");
    EXPECT_EQ (P::statusColour (panel), Palette::textSecondary);
}

TEST_F (TunerPanelGui, NeedleStopsAtTheEndsOfTheScale)
{
    panel.setActive (true);
    listenTo (noteHz (45, 0.0));
    const auto meter = P::meter (panel);
    ASSERT_FALSE (meter.isEmpty());
    EXPECT_NEAR (P::needleCentre (panel), meter.getX() + 5 + (meter.getWidth() - 10) * 0.5f, 3.0f);

    P::setSmoothedCents (panel, -80.0f);
    EXPECT_FLOAT_EQ (P::needleCentre (panel), (float) meter.getX() + 5.0f);
    P::setSmoothedCents (panel, 75.0f);
    EXPECT_FLOAT_EQ (P::needleCentre (panel), (float) (meter.getRight() - 5));
}

TEST_F (TunerPanelGui, ReferenceToneSoundsTheChosenNoteThroughTheMute)
{
    panel.setMute (true);
    panel.setActive (true);
    EXPECT_TRUE (driven.engine.isTunerMuted());
    panel.setExpanded (true);

    // A2 of Standard, at A4 = 440 Hz, then at 432 Hz with +10 cents.
    panel.stepDroneNote (1);
    EXPECT_EQ (P::label (panel, "drone"), "A2");
    P::click (panel, "tone");
    EXPECT_TRUE (driven.engine.getTuner().isDroneOn());
    EXPECT_TRUE ((bool) P::toneButton (panel).getProperties()["glow"]);
    driven.record (9600);   // the fade-in
    EXPECT_NEAR (measuredHz (driven.record (48000), 48000.0), 110.0, 0.11);

    P::typeInto (panel, "offset", "10");
    P::typeInto (panel, "reference", "432 Hz");
    driven.record (4800);
    const double expected = 432.0 / 4.0 * std::pow (2.0, 10.0 / 1200.0);
    EXPECT_NEAR (measuredHz (driven.record (48000), 48000.0), expected, expected * 0.001);

    // Deactivating stops the drone and releases the mute; reactivating leaves it off.
    panel.setActive (false);
    EXPECT_FALSE (driven.engine.getTuner().isDroneOn());
    EXPECT_FALSE (driven.engine.isTunerMuted());
    EXPECT_FALSE (P::toneButton (panel).getToggleState());
    panel.setActive (true);
    EXPECT_FALSE (driven.engine.getTuner().isDroneOn());

    // Collapsing with the drone on stops it and darkens the button.
    P::click (panel, "tone");
    ASSERT_TRUE (driven.engine.getTuner().isDroneOn());
    panel.setExpanded (false);
    EXPECT_FALSE (driven.engine.getTuner().isDroneOn());
    EXPECT_FALSE (P::toneButton (panel).getToggleState());
    EXPECT_FALSE ((bool) P::toneButton (panel).getProperties()["glow"]);
    EXPECT_EQ (panel.getPreferredHeight(), 96);

    // Without the mute the rig is heard while tuning.
    panel.setMute (false);
    EXPECT_FALSE (driven.engine.isTunerMuted());
}

TEST_F (TunerPanelGui, TuningsStepWrapAndChromaticLists41Notes)
{
    EXPECT_EQ (driven.engine.getTuner().getDroneNote(), 40);
    EXPECT_EQ (panel.getTuning(), 1);

    panel.stepDroneNote (-1);
    EXPECT_EQ (P::label (panel, "drone"), "E4");
    EXPECT_EQ (panel.getDroneIndex(), 5);

    panel.selectTuning (7);
    for (int i = 0; i < 3; ++i)
        panel.stepDroneNote (1);
    EXPECT_EQ (P::label (panel, "drone"), "G2");
    panel.stepDroneNote (1);
    EXPECT_EQ (P::label (panel, "drone"), "E1");
    EXPECT_EQ (driven.engine.getTuner().getDroneNote(), 28);

    panel.selectTuning (2);
    panel.stepDroneNote (1);
    EXPECT_EQ (P::label (panel, "drone"), juce::String (juce::CharPointer_UTF8 ("A\xe2\x99\xad" "2")));

    panel.selectTuning (8);
    EXPECT_EQ (P::label (panel, "drone"), "C2");
    EXPECT_EQ (TunerComponent::getTuningNoteCount (8), 41);
    EXPECT_EQ (TunerComponent::noteWithOctave (TunerComponent::getTuningNote (8, 40)), "E5");
    EXPECT_EQ (TunerComponent::getTuningNote (8, 99), 76);
    EXPECT_EQ (TunerComponent::getTuningNote (42, 3), 69);
    EXPECT_EQ (TunerComponent::getTuningNoteCount (42), 1);
}

TEST_F (TunerPanelGui, CalibrationFieldsPresetsAndNotice)
{
    int changes = 0;
    panel.onCalibrationChanged = [&] { ++changes; };
    EXPECT_FALSE (P::notice (panel).isVisible());

    struct Case { const char* typed; const char* shown; const char* preset; const char* notice; };
    const Case cases[] = {
        { "500",      "466 Hz", "Chorton", "A4 466 Hz" },
        { "441",      "441 Hz", "Custom",  "A4 441 Hz" },
        { "410 Hz",   "415 Hz", "Baroque", "A4 415 Hz" },
        { "442.4",    "442 Hz", "Europe",  "A4 442 Hz" },
        { "sharp",    "442 Hz", "Europe",  "A4 442 Hz" },   // no number: nothing changes
    };

    for (const auto& c : cases)
    {
        P::typeInto (panel, "reference", c.typed);
        EXPECT_EQ (P::label (panel, "reference"), c.shown) << c.typed;
        EXPECT_EQ (P::referenceTooltip (panel), juce::String ("Reference pitch presets: ") + c.preset) << c.typed;
        EXPECT_EQ (P::notice (panel).getText(), c.notice) << c.typed;
        EXPECT_TRUE (P::notice (panel).isVisible()) << c.typed;
    }
    EXPECT_EQ (changes, 4);

    P::click (panel, "reset");
    EXPECT_EQ (P::label (panel, "reference"), "440 Hz");
    EXPECT_FALSE (P::notice (panel).isVisible());

    P::typeInto (panel, "offset", "-3");
    EXPECT_EQ (P::label (panel, "offset"), "-3 cents");
    EXPECT_EQ (P::notice (panel).getText(), "A4 440 Hz / -3 cents");
    EXPECT_TRUE (P::notice (panel).isVisible());
    P::typeInto (panel, "offset", "80");
    EXPECT_EQ (P::label (panel, "offset"), "+50 cents");
    EXPECT_FLOAT_EQ (driven.engine.getTuner().getCentOffset(), 50.0f);

    // Expanded, the notice gives way to the fields themselves.
    panel.setExpanded (true);
    EXPECT_FALSE (P::notice (panel).isVisible());
    EXPECT_EQ (panel.getPreferredHeight(), 232);
}
