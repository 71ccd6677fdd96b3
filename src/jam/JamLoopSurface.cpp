/*
 * Draws the loops in two stages. A tick, or the view after an action, leads to refresh, which
 * copies the part details and both overviews of each part into members, feeds the scale and marks
 * areas for repainting. paint then draws from those members but asks the looper directly for
 * state, progress and bar counts. The rectangles arrive separately, through geometryChanged and
 * completeLayout, and an empty one drops what belongs in it. Later drawing steps cover earlier
 * ones, so their order matters.
 */
#include "jam/JamLoopSurface.h"
#include "audio/Transport.h"
#include "jam/JamPartDisplay.h"
#include "sources/RiffRecorder.h"
#include "look/Palette.h"
#include "ui/StrumhallLookAndFeel.h"
#include "look/UiFonts.h"
#include <cmath>

namespace
{
    // The stored loop fades from waveTop to waveBottom; live takes use other colours, red for a
    // recording and orange for an overdub.
    const juce::Colour waveTop { 0xff29d3fb }, waveBottom { 0xff02b2fb };

    float largest (const std::array<float, JamLoopSurface::bins>& peaks)
    {
        float m = 0.0f;
        for (auto v : peaks)
            m = juce::jmax (m, v);
        return m;
    }

    // Overdubbing is left out, so paint then selects the bar grid of the playing part and not that
    // of the record target.
    bool capturingState (int state)
    {
        return JamState::isAnyOf (state, { JamState::countingIn, JamState::waitingForSignal, JamState::recording });
    }

    // Each flag rounds both corners of its side, so two grids next to each other can look like one
    // bar with a square joint.
    juce::Path roundedRect (juce::Rectangle<float> r, float radius, bool left, bool right)
    {
        juce::Path p;
        p.addRoundedRectangle (r.getX(), r.getY(), r.getWidth(), r.getHeight(), radius, radius, left, right, left, right);
        return p;
    }
}

// Keeps references only, so the looper and the transport must outlive this component. Both hooks
// may stay unset; each is tested before its call.
JamLoopSurface::JamLoopSurface (const RiffRecorder& r, const Transport& t)
    : looper (r), transport (t)
{
}

void JamLoopSurface::geometryChanged (const JamPartGeometry& g)
{
    JamLoopDisplay::geometryChanged (g);

    // Starts from an empty layout: headerLead and statusLabel stay empty unless completeLayout
    // fills them. The header text then takes its default start and the status dot is not drawn.
    Layout l;

    for (size_t p = 0; p < 2; ++p)
    {
        l.row[p] = g.partRow[p];
        l.strip[p] = g.strip[p];
        l.grid[p] = g.barGrid[p];
        l.card[p] = g.partCard[p];
    }

    l.waveformCard = g.waveformCard;

    for (size_t s = 0; s < 3; ++s)
        l.separators[s] = g.separator[s];

    if (completeLayout != nullptr)
        completeLayout (l);

    setLayout (l);
}

void JamLoopSurface::setLayout (const Layout& newLayout)
{
    layout = newLayout;
    repaint();
}

// With readParts set, this lasts only until the next refresh, which replaces the whole struct,
// drop target included.
void JamLoopSurface::setParts (const Parts& newParts)
{
    parts = newParts;
    repaint();
}

juce::String JamLoopSurface::partDisplayName (int part) const
{
    // Any part other than 0 counts as the second, which keeps the index inside the array.
    const auto& name = parts.names[(size_t) (part != 0 ? 1 : 0)];
    return name.isNotEmpty() ? name : juce::String (part != 0 ? "Chorus" : "Verse");
}

juce::Colour JamLoopSurface::partColour (int part) const
{
    const int scene = parts.scene[(size_t) (part != 0 ? 1 : 0)];
    // A scene outside 0 to 3, such as the default -1, gives the accent colour, so sceneColour is
    // asked for valid indexes only.
    return parts.scenesShown && juce::isPositiveAndBelow (scene, 4) ? sceneColour (scene) : Palette::accent;
}

void JamLoopSurface::refresh (juce::uint32 now)
{
    if (readParts != nullptr)
        parts = readParts();

    std::array<JamWaveformScale::PartInput, 2> inputs;
    const int state = looper.getState();

    for (int p = 0; p < 2; ++p)
    {
        const auto i = (size_t) p;
        // The returned flags decide whether an array is measured or drawn. An absent overview goes
        // into the scale with peak 0, whatever its array still holds.
        waveformPresent[i] = looper.getWaveform (p, waveform[i].data(), bins);
        livePresent[i] = looper.getRecordingOverview (p, live[i].data(), bins);

        // True for the part that a new take goes to, from the count-in on. Waiting to overdub does
        // not count, and in SYNC mode neither does a take that is still pending as the next one;
        // LOOPER mode ignores that pending flag.
        inputs[i].capturing = capturingState (state) && looper.getRecordTargetPart() == p && ! looper.isWaitingToDub()
                              && (looper.isLooperMode() || ! looper.isRecordNextPending());
        inputs[i].livePresent = livePresent[i];
        inputs[i].livePeak = livePresent[i] ? largest (live[i]) : 0.0f;
        inputs[i].waveformPresent = waveformPresent[i];
        inputs[i].waveformPeak = waveformPresent[i] ? largest (waveform[i]) : 0.0f;
        inputs[i].recordedSeconds = looper.getPartRecordedSeconds (p);
    }

    // Runs once for both parts, after all inputs are filled and before the next paint asks for
    // normaliser or liveScale.
    scale.update (now, inputs);

    // Only what can change: the parts with their frames, the grids, the dot.
    for (size_t p = 0; p < 2; ++p)
    {
        for (const auto& r : { layout.row[p], layout.card[p], layout.grid[p] })
            if (! r.isEmpty())
                repaint (r.expanded (2));
    }

    if (! layout.waveformCard.isEmpty())
        repaint (layout.waveformCard.expanded (2));

    // The dot's shapes end within 14 px of the label's left edge, so a strip 20 px wide covers
    // them without redrawing the whole label area.
    if (! layout.statusLabel.isEmpty())
        repaint (layout.statusLabel.withWidth (20).expanded (2));
}

//==============================================================================
float JamLoopSurface::drawnFraction (float fillFraction)
{
    // From 0.999 up the wave takes the full width, so rounding leaves no gap at its end. Below
    // that at least 5 percent is drawn: 0.01 becomes 0.05, and a very short fill stays visible.
    if (fillFraction >= 0.999f)
        return 1.0f;

    return juce::jmax (0.05f, fillFraction);
}

int JamLoopSurface::countInNumber (int beatsPerBar, int countInBars, int beatsRemaining)
{
    // At least one beat and one bar, so the remainder below never divides by zero.
    const int beats = juce::jmax (1, beatsPerBar);
    const int length = beats * juce::jmax (countInBars, 1);
    // With 4 beats and 2 bars the length is 8. When 3 beats remain, 5 have elapsed and the result
    // is (4 % 4) + 1 = 1, the first beat of the second bar; with 0 remaining it is 4. The limit
    // also keeps a remainder equal to the length at 1.
    const int elapsed = juce::jlimit (1, length, length - beatsRemaining);
    return ((elapsed - 1) % beats) + 1;
}

juce::String JamLoopSurface::hintLine (int part) const
{
    juce::String text ("Press REC");
    const auto& key = parts.recordKeys[(size_t) (part != 0 ? 1 : 0)];

    if (key.isNotEmpty())
        text << " (" << key << ")";

    if (looper.isLooperMode())
        return text + " to record loop " + (part != 0 ? "B" : "A");

    text << " to record the " << partDisplayName (part);

    // Only the second part can get this note, and only once the first has a loop. With key R and
    // the default names the line reads "Press REC (R) to record the Chorus (the Verse plays
    // first)".
    if (part == 1 && looper.partHasLoop (0) && parts.leadIn)
        text << " (the " << partDisplayName (0) << " plays first)";

    return text;
}

juce::String JamLoopSurface::dropText (int part) const
{
    juce::String text (looper.partHasLoop (part) ? "DROP TO REPLACE " : "DROP TO USE AS ");

    if (looper.isLooperMode())
        return text + (part != 0 ? "LOOP B" : "LOOP A");

    return text + "THE " + partDisplayName (part).toUpperCase();
}

//==============================================================================
void JamLoopSurface::drawWaveform (juce::Graphics& g, juce::Rectangle<float> area, const float* peaks, int count,
                                   juce::Colour top, float normaliser, juce::Colour bottom)
{
    if (peaks == nullptr || count <= 0 || area.getWidth() <= 1.0f)
        return;

    float n = normaliser;

    // A normaliser near zero means the caller has none, so the loudest bin sets the scale. If the
    // overview is silent too, 1 avoids a division by zero below.
    if (n <= 1.0e-4f)
    {
        n = 0.0f;
        for (int i = 0; i < count; ++i)
            n = juce::jmax (n, peaks[i]);
        n = n > 1.0e-4f ? n : 1.0f;
    }

    // An area 300 px wide gets 33 bars with a pitch of about 9.1 px, of which 5/9 is bar and the
    // rest gap. There are never more bars than bins, so in a very wide area the bars grow wider
    // instead.
    const int barCount = juce::jlimit (1, count, (int) (area.getWidth() / 9.0f));
    const float pitch = area.getWidth() / (float) barCount;
    const float w = pitch * 5.0f / 9.0f;
    const float middle = area.getCentreY();
    juce::Path path;

    for (int j = 0; j < barCount; ++j)
    {
        const int from = count * j / barCount;
        // The end is rounded up so that no bin is lost between bars. With 128 bins and 33 bars,
        // bar 0 reads bins 0 to 3 and bar 1 starts at 3 again; a shared bin does no harm to a
        // maximum.
        const int to = juce::jmin (count, (count * (j + 1) + barCount - 1) / barCount);
        float r = 0.0f;

        for (int i = from; i < to; ++i)
            r = juce::jmax (r, peaks[i]);

        // A silent stretch stays blank; without this test the minimum height below would draw a
        // dot for it.
        if (r <= 0.0f)
            continue;

        const float t = juce::jlimit (0.0f, 1.0f, r / n);
        // Squaring the level widens the contrast: in an area 100 px high, half level gives 0.25 *
        // 50 * 0.92 = 11.5 px on each side of the middle. Quiet bars keep at least half their
        // width, which makes them round dots.
        const float half = juce::jmax (t * t * (area.getHeight() / 2.0f) * 0.92f, w / 2.0f);
        const float x = area.getX() + pitch * ((float) j + 0.5f) - w / 2.0f;
        path.addRoundedRectangle (x, middle - half, w, half * 2.0f, w / 2.0f);
    }

    // A transparent bottom colour, as the live takes pass, stands for a slightly darker top. The
    // gradient spans the whole area, so low bars show only its middle tones.
    const auto bottomColour = bottom.isTransparent() ? top.darker (0.15f) : bottom;
    g.setGradientFill (juce::ColourGradient (top, 0.0f, area.getY(), bottomColour, 0.0f, area.getBottom(), false));
    g.fillPath (path);
}

void JamLoopSurface::paintBarGrid (juce::Graphics& g, juce::Rectangle<int> area, int bars, int beatsPerBar, float playhead,
                                   bool active, bool roundLeft, bool roundRight, juce::uint32 ms)
{
    // The inset of 3 px on each side would leave almost nothing of a narrower area.
    if (area.getWidth() < 8)
        return;

    bars = juce::jlimit (1, 12, bars);
    beatsPerBar = juce::jmax (1, beatsPerBar);
    playhead = juce::jlimit (0.0f, (float) bars, playhead);
    // At the end of the last bar no beat is current and all cells are filled, instead of the last
    // one being highlighted.
    const bool complete = playhead >= (float) bars - 0.001f;

    const auto background = roundedRect (area.toFloat(), 2.0f, roundLeft, roundRight);
    g.setColour (Palette::panel);
    g.fillPath (background);
    g.setColour (Palette::outline.withAlpha (0.85f));
    g.strokePath (background, juce::PathStrokeType (1.0f));

    const auto inner = area.toFloat().reduced (3.0f);
    // There is one gap of 4 px fewer than there are bars: 4 bars in 212 px get (212 - 12) / 4 = 50
    // px each.
    const float barWidth = (inner.getWidth() - 4.0f * (float) (bars - 1)) / (float) bars;
    int currentBeat = -1, currentBar = -1;

    if (active && ! complete)
    {
        // With 4 beats and a playhead at 1.3 bars, 5.2 rounds down to beat 5, the second beat of
        // bar index 1. Both indexes count from 0, and -1 matches no cell.
        currentBeat = juce::jlimit (0, bars * beatsPerBar - 1, (int) std::floor ((float) beatsPerBar * playhead));
        currentBar = currentBeat / beatsPerBar;
    }

    // Swings between 0.64 and 1 about every 0.4 seconds; it dims the current beat's colour, not
    // its alpha.
    const float pulse = active ? 0.82f + 0.18f * std::sin ((float) ms * 0.016f) : 1.0f;
    const float labelHeight = juce::jmin (inner.getHeight(), 11.0f);
    const float cellWidth = juce::jmax (2.0f, (barWidth - 1.5f * (float) (beatsPerBar - 1)) / (float) beatsPerBar);

    for (int b = 0; b < bars; ++b)
    {
        const float x = inner.getX() + (float) b * (barWidth + 4.0f);
        // The small margin keeps a bar from counting as passed while the playhead stands exactly
        // on its start.
        const bool passed = complete || playhead > (float) b + 0.001f;
        auto label = active ? (b == currentBar ? Palette::accent : Palette::textPrimary.withAlpha (passed ? 0.75f : 0.45f))
                            : Palette::textPrimary.withAlpha (0.45f);
        g.setColour (label);
        g.setFont (uiFont (10.0f / 1.15f, juce::Font::bold));
        g.drawText (juce::String (b + 1), juce::Rectangle<float> (x, inner.getY(), barWidth, labelHeight),
                    juce::Justification::centred, false);

        for (int k = 0; k < beatsPerBar; ++k)
        {
            const int beat = b * beatsPerBar + k;
            const juce::Rectangle<float> cell (x + (float) k * (cellWidth + 1.5f), inner.getY() + labelHeight,
                                               cellWidth, inner.getHeight() - labelHeight);
            const bool first = k == 0;

            if (beat == currentBeat)
            {
                const auto glow = Palette::accent.withMultipliedBrightness (pulse);
                g.setColour (glow.withAlpha (0.35f));
                g.fillRoundedRectangle (cell.expanded (1.2f), 2.0f);
                g.setColour (glow);
                g.fillRoundedRectangle (cell, 1.5f);
                g.setColour (Palette::textPrimary);
                g.drawRoundedRectangle (cell.reduced (0.5f), 1.5f, 1.4f);
            }
            else if (complete || (float) beatsPerBar * playhead > (float) beat + 0.001f)
            {
                // Cells up to the playhead, in beats. On a grid that is not active the cell under
                // the playhead lands here too, since it has no current beat.
                g.setColour (Palette::accent.withAlpha (! active ? 0.4f : (first ? 0.75f : 0.55f)));
                g.fillRoundedRectangle (cell, 1.5f);
            }
            else
            {
                g.setColour (Palette::textPrimary.withAlpha (active ? (first ? 0.28f : 0.18f) : (first ? 0.22f : 0.14f)));
                g.fillRoundedRectangle (cell, 1.5f);
                g.setColour (Palette::textPrimary.withAlpha (first ? 0.55f : 0.35f));
                g.drawRoundedRectangle (cell.reduced (0.5f), 1.5f, 1.0f);
            }
        }
    }
}

//==============================================================================
void JamLoopSurface::paint (juce::Graphics& g)
{
    // The status label moves with its text between layouts: the dot goes beside it as it is now.
    if (completeLayout != nullptr)
        completeLayout (layout);

    // One time for the whole paint, so the scale and the pulsing elements of both parts agree.
    const auto now = juce::Time::getMillisecondCounter();
    const bool sync = ! looper.isLooperMode();
    const bool two = looper.hasTwoParts();

    g.setColour (Palette::outline.withAlpha (0.65f));

    for (const auto& s : layout.separators)
        if (! s.isEmpty())
            g.fillRect (s);

    if (sync)
    {
        for (const auto& card : { layout.waveformCard, layout.card[0], layout.card[1] })
        {
            if (card.isEmpty())
                continue;

            const auto r = card.toFloat().reduced (0.75f);
            g.setColour (Palette::panel.withAlpha (0.45f));
            g.fillRoundedRectangle (r, 10.0f);
            g.setColour (Palette::outline);
            g.drawRoundedRectangle (r, 10.0f, 1.0f);
        }

        // One background under both strips, so no gap shows between them. JUCE's union ignores an
        // empty rectangle, so a single strip works as well.
        const auto strips = layout.strip[0].getUnion (layout.strip[1]);

        if (! strips.isEmpty())
        {
            g.setColour (Palette::darkest.withAlpha (0.55f));
            g.fillRoundedRectangle (strips.toFloat(), 6.0f);
        }
    }

    paintStrip (g, 0, now);

    if (two)
        paintStrip (g, 1, now);

    // The divider comes after both strips, or their waves and drop tints could cover it.
    if (sync && ! layout.strip[1].isEmpty())
    {
        g.setColour (Palette::outline.brighter (0.2f));
        g.fillRect (layout.strip[1].getX(), layout.row[0].getY(), 1, layout.row[0].getHeight());
    }

    if (sync)
        paintFrames (g);

    if (looper.getState() == JamState::countingIn)
        paintCountIn (g);

    if (sync)
    {
        const int state = looper.getState();
        int selected = -1;

        // An upcoming or running take selects the part it records into. While that take is still
        // pending as the next one, the playing part stays selected, so its grid keeps the
        // highlighted beat. When idle, no grid is active and the playheads are set to 0.
        if (state != JamState::idle)
            selected = capturingState (state) && ! looper.isRecordNextPending() ? looper.getRecordTargetPart()
                                                                                  : looper.getPlayingPart();

        const int beats = juce::jmax (1, transport.getNumerator());

        for (int p = 0; p < (two ? 2 : 1); ++p)
        {
            const float playhead = state == JamState::idle ? 0.0f : looper.getPlayheadBars (p);
            // The outer ends are rounded: the first grid on the left, the second on the right, and
            // a lone grid on both sides.
            paintBarGrid (g, layout.grid[(size_t) p], looper.getPartBars (p), beats, playhead, selected == p,
                          p == 0, p == 1 || ! two, now);
        }
    }

    paintStatusDot (g, now);
}

void JamLoopSurface::paintStrip (juce::Graphics& g, int p, juce::uint32 now)
{
    const auto i = (size_t) p;
    const auto row = layout.row[i];
    const auto strip = layout.strip[i];

    if (row.isEmpty())
        return;

    const bool sync = ! looper.isLooperMode();
    // One snapshot of the part's state, so the pill, the frame colour and the choice of waveform
    // below agree. A transparent state colour means the state has none, and each use picks its own
    // substitute.
    const auto d = JamPartDisplay::of (looper, p);
    const auto colour = d.stateColour (partColour (p));
    const auto word = d.stateWord();

    // The header's text space.
    juce::Rectangle<int> header;

    if (sync)
    {
        // In SYNC mode the header is the top 24 px of the row at most, starting after the part's
        // own control if there is one.
        header = row.withHeight (juce::jmin (row.getHeight(), 24));
        const int start = layout.headerLead[i].isEmpty() ? row.getX() : layout.headerLead[i].getRight() + 4;
        header.setLeft (start);
        header.setRight (row.getRight() - 8);
    }
    else
    {
        const auto card = row.toFloat().reduced (0.75f);
        g.setColour (Palette::panel.withAlpha (0.45f));
        g.fillRoundedRectangle (card, 10.0f);
        g.setColour (colour.isTransparent() ? Palette::outline : colour);
        g.drawRoundedRectangle (card, 10.0f, colour.isTransparent() ? 1.0f : 1.5f);

        const juce::String title (p != 0 ? "LOOP B" : "LOOP A");
        const auto titleFont = headingFont (13.0f, juce::Font::bold);
        // Capped to the row, so a narrow card cuts the title instead of letting it run over the
        // edge.
        const int titleWidth = juce::jmin (row.getWidth() - 20, titleFont.getStringWidth (title) + 4);
        const juce::Rectangle<int> titleArea (row.getX() + 10, row.getY() + 10, titleWidth, juce::jmin (row.getHeight() - 20, 24));
        g.setFont (titleFont);
        g.setColour (looper.getPlayMode() == p ? Palette::accent : Palette::textPrimary);
        g.drawText (title, titleArea, juce::Justification::centredLeft, false);

        header = titleArea;
        header.setLeft ((layout.headerLead[i].isEmpty() ? titleArea.getRight() : layout.headerLead[i].getRight()) + 8);
        header.setRight (row.getRight() - 10);
    }

    // The state pill.
    const auto pillFont = headingFont (10.5f, juce::Font::bold);
    const int pillWidth = pillFont.getStringWidth (word) + 16;
    juce::Rectangle<int> pill;
    bool pillInStrip = false;

    // The pill goes to the right end of the header if it fits. Otherwise LOOPER mode centres it
    // over the header, while SYNC mode moves it into the strip's top left corner, shrunk to the
    // strip. With no strip either, it stays empty and is not drawn.
    if (header.getWidth() >= pillWidth)
        pill = juce::Rectangle<int> (header.getRight() - pillWidth, header.getCentreY() - 9, pillWidth, 18);
    else if (! sync)
        pill = juce::Rectangle<int> (header.getCentreX() - pillWidth / 2, header.getCentreY() - 9, pillWidth, 18);
    else if (! strip.isEmpty())
    {
        pill = juce::Rectangle<int> (strip.getX() + 6, strip.getY() + 4, juce::jmin (strip.getWidth() - 12, pillWidth),
                                     juce::jmin (strip.getHeight() - 8, 18));
        pillInStrip = true;
    }

    auto drawPill = [&]
    {
        const auto c = colour.isTransparent() ? Palette::textSecondary : colour;
        g.setColour (c.withAlpha (0.2f));
        g.fillRoundedRectangle (pill.toFloat(), 4.0f);
        g.setColour (c);
        g.setFont (pillFont);
        g.drawText (word, pill, juce::Justification::centred, false);
    };

    // A pill inside the strip has to wait until the waveform is drawn, or the wave would cover it.
    if (! pillInStrip && ! pill.isEmpty())
        drawPill();

    if (! sync && d.hasLoop && ! d.recording)
    {
        g.setColour (Palette::textSecondary);
        g.setFont (uiFont (12.0f));
        // The length ends 10 px left of the pill, so it depends on the pill's place being settled
        // first.
        g.drawText (juce::String (looper.getPartRecordedSeconds (p), 1) + " s",
                    header.withRight (pill.getX() - 10), juce::Justification::centredRight, false);
    }

    // The header is complete by now, so a part without a strip still shows its title and state.
    if (strip.isEmpty())
        return;

    // In SYNC mode paint has already laid one background under both strips; a second one here
    // would darken it.
    if (! sync)
    {
        g.setColour (Palette::darkest.withAlpha (0.55f));
        g.fillRoundedRectangle (strip.toFloat(), 6.0f);
    }

    const float margin = sync ? 1.0f : 6.0f;
    const juce::Rectangle<float> wave (strip.getX() + margin, strip.getY() + 8.0f,
                                       strip.getWidth() - 2.0f * margin, strip.getHeight() - 16.0f);

    if (d.hasLoop || d.recording)
    {
        g.setColour (Palette::textSecondary.withAlpha (0.1f));
        g.fillRect (wave.withHeight (1.0f).withY (wave.getCentreY()));
    }

    // Negative means that no playhead is drawn.
    float progress = -1.0f;

    // During a count-in or a pending take the strip keeps showing the stored loop; only a take
    // that is really running replaces it with the live overview.
    if (! d.recording || d.countIn || d.recNext)
    {
        if (waveformPresent[i])
        {
            const float drawn = wave.getWidth() * drawnFraction (looper.getPartFillFraction (p));
            // The overdub drawn on top uses the same scale and width as the loop, so levels and
            // positions of both can be compared.
            const float n = scale.normaliser (p, largest (waveform[i]), now);
            const float alpha = d.playing || d.overdub ? 1.0f : 0.9f;
            const auto area = wave.withWidth (drawn);
            drawWaveform (g, area, waveform[i].data(), bins, waveTop.withAlpha (alpha), n, waveBottom.withAlpha (alpha));

            if (d.overdub && livePresent[i])
                drawWaveform (g, area, live[i].data(), bins, Palette::orange.withAlpha (0.9f), n, {});

            // The playhead moves along the whole wave area, not the drawn width: progress 0.5 lies
            // at its middle even if the waveform ends earlier.
            if (d.playing || d.overdub)
                progress = looper.getLoopProgress (p);
        }
        else if (! d.recording && parts.dropHoverPart != p)
        {
            // The hint's two lines meet at the middle of the strip. They give way to the drop
            // text, which is centred in the same place.
            const int middle = strip.getCentreY();
            g.setColour (Palette::textSecondary);
            g.setFont (uiFont (14.5f));
            g.drawText (hintLine (p), strip.getX(), middle - 22, strip.getWidth(), 22, juce::Justification::centred, true);
            g.setColour (Palette::textSecondary.withAlpha (0.7f));
            g.setFont (uiFont (13.0f));
            g.drawText ("or drop an audio file or loop here", strip.getX(), middle, strip.getWidth(), 22,
                        juce::Justification::centred, true);
        }

        if (d.countIn && d.waiting && parts.dropHoverPart != p)
        {
            g.setColour (Palette::textPrimary.withAlpha (0.92f));
            g.setFont (uiFont (14.5f, juce::Font::bold));
            g.drawText (looper.isWaitingToDub() ? "Overdub starts when you play" : "Recording starts when you play",
                        strip, juce::Justification::centred, true);
        }
    }
    else
    {
        // A running take fills the full width and uses its own live scale, not the normaliser of
        // the stored loop.
        if (livePresent[i])
            drawWaveform (g, wave, live[i].data(), bins, Palette::recordRed.withAlpha (0.85f), scale.liveScale (p), {});

        progress = looper.getRecordProgress (p);
    }

    if (progress >= 0.0f)
    {
        g.setColour (colour.isTransparent() ? Palette::textPrimary : colour);
        // Limited to 1, so a progress beyond the end stays at the right edge. The line reaches 4
        // px past the wave area above and below.
        g.fillRect (juce::Rectangle<float> (wave.getX() + wave.getWidth() * juce::jmin (progress, 1.0f), wave.getY() - 4.0f,
                                            1.5f, wave.getHeight() + 8.0f));
    }

    if (pillInStrip)
        drawPill();

    // Comes last, so the tint and its text lie over the wave, the playhead and the pill.
    if (parts.dropHoverPart == p)
    {
        g.setColour (Palette::accent.withAlpha (0.18f));
        g.fillRoundedRectangle (strip.toFloat(), 6.0f);
        g.setColour (Palette::accent);
        g.setFont (headingFont (10.5f, juce::Font::bold));
        g.drawText (dropText (p), strip, juce::Justification::centred, true);
    }
}

void JamLoopSurface::paintFrames (juce::Graphics& g)
{
    const auto& card = layout.waveformCard;

    for (int p = 0; p < (looper.hasTwoParts() ? 2 : 1); ++p)
    {
        const auto colour = JamPartDisplay::frameColour (looper, p, partColour (p));

        if (colour.isTransparent() || layout.row[(size_t) p].isEmpty())
            continue;

        // The waveform card is split where the second strip begins; without a second strip the
        // first part gets all of it. Joined with the part's own card, this makes one frame around
        // both.
        auto share = card;

        if (! layout.strip[1].isEmpty())
            share = p == 0 ? card.withRight (layout.strip[1].getX()) : card.withLeft (layout.strip[1].getX());

        const auto frame = layout.card[(size_t) p].isEmpty() ? share : layout.card[(size_t) p].getUnion (share);
        g.setColour (colour);
        g.drawRoundedRectangle (frame.toFloat().reduced (1.5f), 9.0f, 2.0f);
    }
}

void JamLoopSurface::paintCountIn (juce::Graphics& g)
{
    // Any target other than 1 uses the first strip, so the index stays in range.
    const auto strip = layout.strip[looper.getRecordTargetPart() == 1 ? 1 : 0];

    if (strip.isEmpty())
        return;

    const int number = countInNumber (transport.getNumerator(), looper.getCountInBars(), looper.getCountInRemaining());
    g.setColour (Palette::recordRed);
    // The size follows the strip within limits: 150 px of height give 90, while a low strip still
    // gets 48 before the division.
    g.setFont (uiFont (juce::jlimit (48.0f, 120.0f, (float) strip.getHeight() * 0.6f) / 1.15f, juce::Font::bold));
    g.drawText (juce::String (number), strip.reduced (4), juce::Justification::centred, false);
}

void JamLoopSurface::paintStatusDot (juce::Graphics& g, juce::uint32 ms)
{
    const auto& label = layout.statusLabel;

    if (label.isEmpty())
        return;

    const float x = (float) label.getX(), cy = (float) label.getY() + (float) label.getHeight() / 2.0f;
    // Stays between 0.1 and 1, a valid alpha, and repeats about every 0.6 seconds.
    const float pulse = 0.55f + 0.45f * std::sin ((float) ms * 0.01f);

    switch (looper.getState())
    {
        case JamState::countingIn:
        case JamState::recording:
            g.setColour (Palette::recordRed.withAlpha (pulse));
            g.fillEllipse (x + 6.0f, cy - 2.5f, 5.0f, 5.0f);
            break;
        // A ring with a small centre tells waiting apart from the filled dot of a running take.
        case JamState::waitingForSignal:
            g.setColour (Palette::recordRed.withAlpha (pulse * 0.35f));
            g.drawEllipse (x + 5.5f, cy - 3.5f, 7.0f, 7.0f, 1.4f);
            g.setColour (Palette::recordRed.withAlpha (pulse));
            g.fillEllipse (x + 7.5f, cy - 1.5f, 3.0f, 3.0f);
            break;
        case JamState::overdubbing:
            g.setColour (Palette::recordRed.withAlpha (pulse * 0.55f));
            g.fillEllipse (x + 5.0f, cy - 3.5f, 7.0f, 7.0f);
            g.setColour (Palette::recordRed.withAlpha (pulse));
            g.fillEllipse (x + 6.5f, cy - 3.0f, 6.0f, 6.0f);
            break;
        case JamState::playing:
            g.setColour (Palette::accent);
            g.fillEllipse (x + 5.5f, cy - 3.0f, 6.0f, 6.0f);
            break;
        default:
            // In the remaining states the dot does not pulse; its colour tells whether there is
            // unsaved audio.
            g.setColour (looper.hasUnsavedAudio() ? Palette::accent : Palette::textSecondary.withAlpha (0.7f));
            g.fillEllipse (x + 5.5f, cy - 3.0f, 6.0f, 6.0f);
            break;
    }
}
