// The Jam view's loop display over a real looper driven block by block: the
// state each part shows through a take, its hints, the count-in number, the
// waveform and bar grid as painted, and the waveform's scale across a take.

#include "jam/JamLoopSurface.h"
#include "jam/JamPartDisplay.h"
#include "sources/JamRig.h"
#include "support/BareDisplay.h"
#include "look/Palette.h"

#include <gtest/gtest.h>

namespace
{
    // Setting rate also fixes barSamples, which is written out as a number: four beats of 0.5 s
    // last 2 s, and 2 s at 8000 samples a second make 16000. Change one and the other has to
    // follow.
    constexpr double rate = 8000.0;
    constexpr int barSamples = 16000;   // 120 BPM in 4/4

    struct Shown
    {
        juce::String word;
        juce::Colour colour;
    };

    // Reads the looper afresh on each call, so it can be asked again after every step. The accent
    // is handed in as the part's own colour; a state with a colour of its own, such as recording
    // or overdubbing, shows that one instead.
    Shown shown (const RiffRecorder& looper, int part)
    {
        const auto d = JamPartDisplay::of (looper, part);
        return { d.stateWord(), d.stateColour (Palette::accent) };
    }

    // Puts a finished loop into a part without recording a take. Length and bars are separate, so
    // a loop may be shorter than the bars it claims. A failed ASSERT here leaves only this helper;
    // the calling test carries on.
    void giveLoop (RiffRecorder& looper, int part, int length, int bars, float level = 0.5f)
    {
        juce::AudioBuffer<float> audio (2, length);
        // A square wave: samples 0 to 39 stand at +level, 40 to 79 at -level, and so on, which is
        // 100 Hz at 8000 samples a second. Both channels are equal and the peak is exactly level.
        for (int i = 0; i < length; ++i)
            for (int ch = 0; ch < 2; ++ch)
                audio.setSample (ch, i, level * ((i / 40) % 2 == 0 ? 1.0f : -1.0f));
        ASSERT_TRUE (looper.replacePartAudio (part, audio.getReadPointer (0), audio.getReadPointer (1), length, bars));
    }
}

TEST (JamLoopSurfaceGui, EachPartShowsTheLoopersStateThroughATake)
{
    jamtest::Rig rig (rate, 128);
    auto& jam = rig.jam;
    // With a count-in bar set, record() leads to COUNT-IN first, and the take starts only once
    // that bar has passed.
    jam.setCountInBars (1);

    // Each act moves the same looper on from the state the step before left it in, so the rows
    // depend on their order. An ASSERT inside an act ends only that lambda, and the checks after
    // it still run.
    struct Step { const char* what; std::function<void()> act; const char* wordA; juce::Colour colourA; };
    const auto none = juce::Colours::transparentBlack;
    const Step steps[] = {
        { "empty", [] {}, "NO AUDIO YET", none },
        { "record", [&] { ASSERT_TRUE (jam.record()); }, "COUNT-IN", Palette::recordRed },
        { "count-in over", [&] { ASSERT_TRUE (rig.runUntilState (JamState::recording, 10)); }, "RECORDING", Palette::recordRed },
        { "take over", [&] { ASSERT_TRUE (rig.runUntilState (JamState::playing, 20)); }, "PLAYING", Palette::accent },
        { "stopped", [&] { ASSERT_TRUE (jam.stop()); }, "STOPPED", none },
    };

    for (const auto& s : steps)
    {
        s.act();
        const auto a = shown (jam, 0);
        EXPECT_EQ (a.word, s.wordA) << s.what;
        EXPECT_EQ (a.colour, s.colourA) << s.what;
        // Part B is never recorded, so it must go on reading as empty whatever A is doing.
        EXPECT_EQ (shown (jam, 1).word, "NO AUDIO YET") << s.what;
    }

    // Playing, the frame takes the part's colour; stopped, none.
    EXPECT_TRUE (JamPartDisplay::frameColour (jam, 0, Palette::accent).isTransparent());
    ASSERT_TRUE (jam.play());
    rig.run (256);
    // Another colour than the accent is passed here, to show that the frame returns the caller's
    // colour and not a fixed one.
    EXPECT_EQ (JamPartDisplay::frameColour (jam, 0, Palette::sceneB), Palette::sceneB);
    // The looper is playing, but B holds no loop, so its frame stays clear.
    EXPECT_TRUE (JamPartDisplay::frameColour (jam, 1, Palette::sceneB).isTransparent());

    // An overdub from playback.
    ASSERT_TRUE (jam.dub());
    // The state is waited for while the rig runs, because the overdub need not begin at the moment
    // dub() returns.
    ASSERT_TRUE (rig.runUntilState (JamState::overdubbing, 20));
    EXPECT_EQ (shown (jam, 0).word, "OVERDUB");
    EXPECT_EQ (shown (jam, 0).colour, Palette::orange);
    EXPECT_EQ (JamPartDisplay::frameColour (jam, 0, Palette::accent), Palette::orange);

    // LOOPER mode plays in green.
    ASSERT_TRUE (jam.stop());
    ASSERT_TRUE (jam.setLooperMode (true, 120.0));
    // 12000 samples are 1.5 s, shorter than the 2 s bar at 120 BPM.
    giveLoop (jam, 0, 12000, 1);
    ASSERT_TRUE (jam.play());
    rig.run (256);
    EXPECT_EQ (shown (jam, 0).word, "PLAYING");
    // shown() still passes the accent, so the green comes from looper mode and replaces the part's
    // colour.
    EXPECT_EQ (shown (jam, 0).colour, Palette::green);
}

TEST (JamLoopSurfaceGui, HintsCountInAndDropTextsFollowTheParts)
{
    jamtest::Rig rig (rate, 128);
    JamLoopSurface display (rig.jam, rig.transport);
    // This is a copy: edits to it reach the display only through setParts, which is why each
    // change below is followed by that call.
    auto parts = display.getParts();
    // An empty key leaves out the brackets, so A's hint names its key and B's does not.
    parts.recordKeys = { "Q", "" };
    display.setParts (parts);

    EXPECT_EQ (display.hintLine (0), "Press REC (Q) to record the Verse");
    EXPECT_EQ (display.hintLine (1), "Press REC to record the Chorus");
    // Once A holds a loop, B's hint adds that the Verse plays first. That addition goes away again
    // when leadIn is turned off below.
    giveLoop (rig.jam, 0, barSamples, 1);
    EXPECT_EQ (display.hintLine (1), "Press REC to record the Chorus (the Verse plays first)");
    parts.leadIn = false;
    // An empty name falls back to the default, so B remains the Chorus while A becomes the Intro.
    // The drop text also depends on content: A has a loop to replace, B is still empty.
    parts.names = { "Intro", "" };
    display.setParts (parts);
    EXPECT_EQ (display.hintLine (1), "Press REC to record the Chorus");
    EXPECT_EQ (display.dropText (0), "DROP TO REPLACE THE INTRO");
    EXPECT_EQ (display.dropText (1), "DROP TO USE AS THE CHORUS");

    // In looper mode the hint and the drop text speak of loop B and no longer of the Chorus.
    ASSERT_TRUE (rig.jam.setLooperMode (true, 120.0));
    EXPECT_EQ (display.hintLine (1), "Press REC to record loop B");
    EXPECT_EQ (display.dropText (1), "DROP TO USE AS LOOP B");

    // 3/4: one count-in bar runs 1, 2, 3; two run 1, 2, 3, 1, 2, 3 (the
    // beats remaining after the one that sounds).
    juce::StringArray one, two;
    // The arguments are beats per bar, count-in bars and beats remaining. With one bar, 2
    // remaining gives 1 and 0 gives 3; with two bars, 5 gives 1, 3 gives 3, and 2 starts again at
    // 1.
    for (int remaining = 2; remaining >= 0; --remaining)
        one.add (juce::String (JamLoopSurface::countInNumber (3, 1, remaining)));
    for (int remaining = 5; remaining >= 0; --remaining)
        two.add (juce::String (JamLoopSurface::countInNumber (3, 2, remaining)));
    EXPECT_EQ (one.joinIntoString (","), "1,2,3");
    EXPECT_EQ (two.joinIntoString (","), "1,2,3,1,2,3");

    // Small fractions are raised to 0.05 and one just short of the whole becomes exactly 1; a
    // value between, such as 0.5, passes unchanged.
    EXPECT_FLOAT_EQ (JamLoopSurface::drawnFraction (0.03f), 0.05f);
    EXPECT_FLOAT_EQ (JamLoopSurface::drawnFraction (0.5f), 0.5f);
    EXPECT_FLOAT_EQ (JamLoopSurface::drawnFraction (0.9995f), 1.0f);
}

TEST (JamLoopSurfaceGui, AShortLoopIsDrawnFromTheLeftOverItsShareOfTheStrip)
{
    prepareBareDisplay();
    jamtest::Rig rig (rate, 128);
    giveLoop (rig.jam, 0, barSamples / 2, 1);   // half of its bar
    const float fill = rig.jam.getPartFillFraction (0);
    // The pixel probes below need a clear stretch of strip on both sides of the loop's end, so the
    // test stops if the fill lies too near either edge.
    ASSERT_GT (fill, 0.3f);
    ASSERT_LT (fill, 0.7f);

    JamLoopSurface display (rig.jam, rig.transport);
    display.setBounds (0, 0, 600, 200);
    // The layout is set by hand so that the pixel positions probed below are known: the strip
    // covers x 20 to 579 and y 50 to 149.
    JamLoopSurface::Layout layout;
    layout.row[0] = { 20, 20, 560, 160 };
    layout.strip[0] = { 20, 50, 560, 100 };
    layout.grid[0] = { 20, 155, 560, 24 };
    display.setLayout (layout);
    display.refresh (1000);

    const auto image = display.createComponentSnapshot (display.getLocalBounds(), false);
    // A waveform bar within 5 px of x (bars stand 9 px apart).
    auto drawnAt = [&] (int x)
    {
        // The search covers 11 px, more than the 9 px from one bar to the next, so a probe inside
        // the waveform cannot fall between two bars and miss both.
        for (int dx = -5; dx <= 5; ++dx)
        {
            for (int y = 58; y < 142; ++y)
            {
                const auto c = image.getPixelAt (x + dx, y);
                // Only pixels strong in blue and green and weak in red count as waveform, so a lit
                // pixel of another colour is not taken for a bar.
                if (c.getBlue() > 200 && c.getGreen() > 150 && c.getRed() < 120)
                    return true;
            }
        }
        return false;
    };

    // The strip's 560 px less one at each side.
    const int waveLeft = 21, waveWidth = 558;
    EXPECT_TRUE (drawnAt (waveLeft + 10));
    // With a fill of 0.5 the wave ends at 21 + 279 = 300. This probe is centred on 288 and looks
    // at 283 to 293; the next is centred on 314 and starts at 309, a full bar spacing past the
    // end.
    EXPECT_TRUE (drawnAt (waveLeft + (int) (waveWidth * fill) - 12));
    EXPECT_FALSE (drawnAt (waveLeft + (int) (waveWidth * fill) + 14)) << "beyond the loop's share";

    // The bar grid draws its bar number; one narrower than 8 px draws nothing.
    juce::Image narrow (juce::Image::ARGB, 40, 40, true);
    {
        // The inner block ends the Graphics before the pixels are read, so that all drawing has
        // reached the image.
        juce::Graphics g (narrow);
        JamLoopSurface::paintBarGrid (g, { 2, 2, 7, 30 }, 4, 4, 1.0f, true, true, true, 0);
    }
    // The image starts fully transparent, so zero alpha everywhere means that the 7 px wide bar
    // painted nothing, inside its bounds or outside them.
    for (int x = 0; x < 40; ++x)
        for (int y = 0; y < 40; ++y)
            ASSERT_EQ (narrow.getPixelAt (x, y).getAlpha(), 0) << x << "," << y;
}

TEST (JamLoopSurfaceGui, ATakeWithinThreeDecibelsKeepsItsScaleOtherwiseItEases)
{
    struct Case { float finalPeak; bool held; };
    // Three decibels are a factor of about 1.41. From a live scale of 0.7, a final peak of 0.9 is
    // 2.2 dB up and is held; 0.45 is 3.8 dB down and 0.3 is 7.4 dB down, so both ease.
    const Case cases[] = { { 0.7f, true }, { 0.9f, true }, { 0.3f, false }, { 0.45f, false } };

    for (const auto& c : cases)
    {
        JamWaveformScale scale;
        std::array<JamWaveformScale::PartInput, 2> in {};
        in[0].capturing = true;
        in[0].livePresent = true;
        in[0].livePeak = 0.7f;   // above the first scale (0.4) by more than 3 dB

        juce::uint32 now = 1000;
        // Sixty ticks of 33 ms simulate about two seconds, time enough for the scale to grow to
        // the peak. The clock is passed in, so nothing here waits.
        for (int tick = 0; tick < 60; ++tick, now += 33)
            scale.update (now, in);

        const float live = scale.liveScale (0);
        EXPECT_NEAR (live, 0.7f, 0.01f) << "the live scale grew to the take's peak";

        // One update sees neither a capture nor a finished waveform. The scale has to carry the
        // live value across this gap, or there would be nothing to compare the final peak with.
        in[0] = {};
        scale.update (now += 33, in);   // the take ended
        in[0].waveformPresent = true;
        in[0].waveformPeak = c.finalPeak;
        in[0].recordedSeconds = 2.0;
        scale.update (now += 33, in);

        EXPECT_EQ (scale.isHeld (0), c.held) << c.finalPeak;
        EXPECT_EQ (scale.isAnimating (0), ! c.held) << c.finalPeak;

        if (c.held)
            EXPECT_FLOAT_EQ (scale.normaliser (0, c.finalPeak, now), live);
        else
        {
            // The same scale is asked at two times: at now it still gives the live value, so the
            // picture does not jump, and 200 ms later it gives the final peak exactly.
            EXPECT_FLOAT_EQ (scale.normaliser (0, c.finalPeak, now), live) << "the ease starts at the old scale";
            EXPECT_FLOAT_EQ (scale.normaliser (0, c.finalPeak, now + 200), c.finalPeak);
            // isAnimating is read after an update that lies past the end of the ease.
            scale.update (now + 250, in);
            EXPECT_FALSE (scale.isAnimating (0));
        }
    }
}
