/*
 * Computes pixel bounds for the header, the parts and the transport bar by cutting fixed sizes off
 * the given rectangles and sharing out what is left. Controls get their bounds directly, while
 * areas without a control of their own go into the JamPartGeometry that layoutParts returns. A
 * control that has no place on the current page gets an empty rectangle. Most sizes are clamped to
 * the room left, so a small window shrinks things to nothing step by step. Only the status area
 * and the dividers are remembered between calls.
 */
#include "jam/JamViewLayout.h"
#include "jam/JamHeaderControls.h"
#include "jam/JamPartControls.h"
#include "jam/JamTransportControls.h"
#include "look/UiFonts.h"

using R = juce::Rectangle<int>;

namespace
{
    // Cuts a piece off the left of the area and moves the area on. Asking for 70 px of 50 gives 50
    // and leaves 0, so what follows in the row gets no width; a negative width cuts nothing.
    R take (R& area, int width)
    {
        return area.removeFromLeft (juce::jlimit (0, area.getWidth(), width));
    }

    int textWidth (const juce::Font& font, const juce::String& text)
    {
        // Rounded up, so that a fraction of a pixel does not cut off the last letter.
        return juce::roundToInt (std::ceil (font.getStringWidthFloat (text)));
    }
}

JamViewLayout::JamViewLayout (JamHeaderControls& h, JamTransportControls& t, JamPartControls& a, JamPartControls& b)
    : header (h), transport (t), partA (a), partB (b)
{
}

//==============================================================================
void JamViewLayout::layoutHeader (R row, const Options& o)
{
    // Controls are 28 px high and start 15 px above the row's centre, one pixel higher than exact
    // centring. The slot lambda uses only x and width of its argument, which is why zeros can
    // stand for the rest.
    const auto controlY = row.getCentreY() - 14 - 1;
    auto slot = [controlY] (R r) { return R (r.getX(), controlY, r.getWidth(), 28); };

    auto right = row.getRight();

    if (o.looper)
    {
        const auto w = juce::jmin (104, row.getWidth());
        header.recEnds.setBounds (slot ({ right - w, 0, w, 0 }));
        right -= w + 8;
    }
    else
    {
        header.recEnds.setBounds ({});
    }

    // In a very narrow row the REC-ends control and its gap can pass the left edge, hence the
    // lower bound of 0.
    auto rest = R (row.getX(), row.getY(), juce::jmax (0, right - row.getX()), row.getHeight());

    // The title goes only when the row has no room for it: a short name
    // ("Jam 1") still shows.
    const auto titleRoom = juce::jmin (280, rest.getWidth() - 518);
    // Of the 518 px held back above, 366 are the fixed tabs, buttons, captions and gaps after the
    // title, and 152 stay for the status. With 700 px the title may take 182; with 577 only 59
    // would be left, below the limit of 60, so it goes.
    const auto titleWidth = juce::jmin (textWidth (header.jamTitle.getFont(), header.jamTitle.getText()) + 4, titleRoom);

    dividers[0] = dividers[1] = {};

    if (titleRoom < 60)
    {
        header.jamTitle.setBounds ({});
    }
    else
    {
        header.jamTitle.setBounds (slot (take (rest, titleWidth)));
        take (rest, 12);
        dividers[0] = R (rest.getX(), row.getCentreY() - 11, 1, 22);
        take (rest, 1 + 12);
    }

    header.songTab.setBounds (slot (take (rest, 70)));
    take (rest, 4);
    header.looperTab.setBounds (slot (take (rest, 94)));
    take (rest, 12);
    // The divider loses its width once the row is used up, so no line is left at the end.
    dividers[1] = R (rest.getX(), row.getCentreY() - 11, rest.getWidth() > 0 ? 1 : 0, 22);
    take (rest, 1 + 12);
    header.loopsCaption.setBounds (slot (take (rest, 44)));
    take (rest, 6);
    header.oneLoop.setBounds (slot (take (rest, 42)));
    take (rest, 4);
    header.twoLoops.setBounds (slot (take (rest, 42)));
    take (rest, 10);
    // Kept in a member so that placeStatusLabel can run alone when the text changes, without a new
    // header layout.
    statusArea = rest;
    placeStatusLabel();
}

void JamViewLayout::placeStatusLabel()
{
    if (statusArea.isEmpty())
    {
        header.statusLabel.setBounds ({});
        return;
    }

    auto& label = header.statusLabel;
    const auto areaWidth = statusArea.getWidth();
    // An area under 52 px is used whole, because jlimit needs a lower limit that is not above the
    // upper one. In an area of 152 px a text of 100 px gives a label of 124 px, set against the
    // right end.
    const auto wanted = textWidth (label.getFont(), label.getText()) + 24;
    // A long message takes the whole area; what still does not fit is in the label's tooltip.
    const auto width = areaWidth < 52 ? areaWidth : juce::jlimit (52, areaWidth, wanted);
    label.setBounds (statusArea.getRight() - width, statusArea.getCentreY() - 11, width, 22);
}

//==============================================================================
JamPartGeometry JamViewLayout::layoutParts (R area, int widthA, int widthB, const Options& o)
{
    JamPartGeometry g;
    g.looperPage = o.looper;
    g.twoParts = o.two;

    // The transport bar is served first. Of a height of 400 it takes 64, and after a gap of 10 the
    // parts get 326; an area of 64 or less goes to the bar alone.
    const auto barHeight = juce::jmin (area.getHeight(), 64);
    layoutTransport (area.withTop (area.getBottom() - barHeight), ! o.looper, o.keyHintsOn, g);
    auto parts = area.withTrimmedBottom (barHeight);
    parts = parts.withHeight (juce::jmax (0, parts.getHeight() - 10));

    if (o.looper)
        layoutLooperParts (parts, widthA, widthB, o, g);
    else
        layoutSyncParts (parts, widthA, widthB, o, g);

    return g;
}

// Splits the SONG page into a waveform card on top and a block of part cards at the bottom. The
// block gets its height first, so a low window costs the waveforms room before the controls.
void JamViewLayout::layoutSyncParts (R area, int widthA, int widthB, const Options& o, JamPartGeometry& g)
{
    const auto X = area.getX(), Y = area.getY(), W = area.getWidth(), H = area.getHeight();
    const auto w = juce::jmax (0, W - 20);
    auto split = X + w + 10;
    auto narrow = false;

    if (o.two && widthA + widthB > 0)
    {
        // The width inside the 10 px margins is shared in the ratio of widthA to widthB. With W at
        // 820 and equal widths, a is 400 and split lies at X + 410. One side below 335 px makes
        // both cards narrow, so that they keep the same height.
        const auto a = juce::roundToInt ((double) w * widthA / (double) (widthA + widthB));
        split = X + a + 10;
        narrow = juce::jmin (split - X, X + W - split) < 335;
    }

    // 122 is 20 px of padding, three rows of 28, 28 and 34, and two gaps of 6. A narrow card
    // stacks its two loop buttons, which adds a gap of 6 and a row of 34.
    const auto blockHeight = juce::jmin (H, narrow ? 162 : 122);
    const auto blockTop = Y + H - blockHeight;
    const auto cardHeight = juce::jmax (0, H - blockHeight - 10);
    g.waveformCard = R (X, Y, W, cardHeight);

    const auto inner = juce::jmax (0, cardHeight - 20);
    const auto headerHeight = juce::jmin (inner, 24);
    auto rest = inner - headerHeight;
    rest -= juce::jmin (rest, 6);
    const auto gridHeight = juce::jmin (rest, 36);
    const auto gridTop = Y + 10 + inner - gridHeight;
    // Header, bar grid and strip are served in that order, so the strip is the first to vanish.
    // With H at 326 the card is 194 high and inner is 174; the header takes 24, the grid 36 and
    // the two gaps 12, which leaves 102 for the strip.
    const auto stripHeight = rest - gridHeight - juce::jmin (rest - gridHeight, 6);
    const auto stripTop = Y + 10 + headerHeight + juce::jmin (inner - headerHeight, 6);

    g.strip[0] = R (X + 10, stripTop, juce::jmax (0, split - X - 10), juce::jmax (0, stripHeight));
    g.strip[1] = o.two ? R (split, stripTop, juce::jmax (0, X + W - 10 - split), juce::jmax (0, stripHeight)) : R();
    // The strips meet at split, but each grid keeps 3 px away from it, so 6 px separate the bars
    // of A and B.
    g.barGrid[0] = R (X + 10, gridTop, juce::jmax (0, split - X - 10 - (o.two ? 3 : 0)), gridHeight);
    g.barGrid[1] = o.two ? R (split + 3, gridTop, juce::jmax (0, X + W - 10 - split - 3), gridHeight) : R();

    // When there is no room below the header, the row covers just the header's height.
    const auto rowHeight = (rest <= 0 || W <= 20) ? headerHeight : inner;

    for (int p = 0; p < 2; ++p)
        if (p == 0 || o.two)
            g.partRow[p] = R (g.strip[p].getX(), Y + 10, g.strip[p].getWidth(), rowHeight);

    layoutPartHeader (R (X + 10, Y + 10, g.strip[0].getWidth(), headerHeight), 0, o);
    layoutPartHeader (o.two ? R (split, Y + 10, g.strip[1].getWidth(), headerHeight) : R(), 1, o);

    if (! o.two)
    {
        // One part takes the full width. The call with an empty area takes the size from B's card
        // controls, but it also stores that area, so the geometry is cleared again below.
        layoutPartCard (R (X, blockTop, W, blockHeight), 0, narrow, g);
        layoutPartCard ({}, 1, narrow, g);
        g.partCard[1] = {};
        return;
    }

    auto c = split;

    // Narrow cards may leave the split line to keep usable widths: with W at 500 and split at X +
    // 110, c becomes X + 190 and card A is 185 px wide. The limits are written out because they
    // cross when W is below 380, which jlimit does not allow.
    if (narrow)
        c = split < X + 190 ? X + 190 : juce::jmin (split, X + W - 190);

    layoutPartCard (R (X, blockTop, juce::jmax (0, c - 5 - X), blockHeight), 0, narrow, g);
    layoutPartCard (R (c + 5, blockTop, juce::jmax (0, X + W - c - 5), blockHeight), 1, narrow, g);
}

// The width follows the chosen text within 104 to 132 px, with 44 px added to the text: 70 px of
// text gives 114, and 100 px gives the limit of 132.
int JamViewLayout::sceneBoxWidth (int p) const
{
    auto& box = p == 0 ? partA.scene : partB.scene;
    const auto font = semiBoldFont (14.0f);
    const auto text = textWidth (font, box.getText());
    return text >= 60 ? juce::jmin (text + 44, 132) : 104;
}

void JamViewLayout::layoutPartHeader (R area, int p, const Options& o)
{
    auto& controls = part (p);

    // B's header starts at the split line, so it is moved in by 10 px to keep its name clear of
    // A's header.
    if (p == 1)
        area.removeFromLeft (juce::jmin (area.getWidth(), 10));

    // The name may take at most half of the header, so that a long one leaves room for the scene
    // box.
    const auto nameWidth = juce::jmin (textWidth (headingFont (15.0f, juce::Font::bold), controls.partName.getButtonText()) + 28,
                                       area.getWidth() / 2);
    controls.partName.setBounds (take (area, nameWidth));
    take (area, 6);
    const auto sceneWidth = juce::jmin (area.getWidth() - 8, sceneBoxWidth (p));
    // Under 64 px the scene box is left out rather than squeezed. After a name of 100 px in a
    // header of 200, 86 px remain for it, which is enough.
    controls.scene.setBounds (o.scenesShown && sceneWidth >= 64 ? area.withWidth (sceneWidth) : R());
}

void JamViewLayout::layoutPartCard (R area, int p, bool narrow, JamPartGeometry& g)
{
    auto& controls = part (p);
    g.partCard[p] = area;

    auto inner = area.reduced (10);
    inner.setWidth (juce::jmax (0, area.getWidth() - 20));

    // Each row is cut off the top and limited to what is left, so in a low card the bottom rows
    // shrink to nothing first.
    auto takeRow = [&inner] (int height) { return inner.removeFromTop (juce::jmin (height, inner.getHeight())); };

    controls.bars.setBounds (takeRow (28));
    takeRow (6);
    controls.getBeatBox().setBounds (takeRow (28));
    takeRow (6);

    const auto iw = inner.getWidth();

    if (narrow)
    {
        controls.loopPlay.setBounds (takeRow (34));
        takeRow (6);
        controls.loopRec.setBounds (takeRow (34));
        return;
    }

    auto row = takeRow (34);
    // REC takes whatever PLAY and the gap leave, so an odd pixel is not lost: an inner width of
    // 301 gives 147, 6 and 148.
    const auto m = juce::jmin ((iw - 6) / 2, iw);
    controls.loopPlay.setBounds (take (row, m));
    take (row, juce::jmin (6, iw - m));
    controls.loopRec.setBounds (row);
}

//==============================================================================
void JamViewLayout::layoutLooperParts (R area, int widthA, int widthB, const Options& o, JamPartGeometry& g)
{
    const auto W = area.getWidth();
    // With two parts the border between them lies in the middle of a 10 px gap, so A gives up 5
    // px. Row B is then what remains: with W at 810 and widthA at 405 both rows are 400 wide.
    const auto rowAWidth = juce::jmin (W, o.two ? widthA - 5 : widthA);
    const R rowA (area.getX(), area.getY(), juce::jmax (0, rowAWidth), area.getHeight());
    g.partRow[0] = rowA;
    layoutLooperRow (rowA, 0, o, g);

    if (o.two)
    {
        const auto gap = juce::jmin (10, W - rowA.getWidth());
        const R rowB (rowA.getRight() + gap, area.getY(), juce::jmax (0, area.getRight() - rowA.getRight() - gap),
                      area.getHeight());
        g.partRow[1] = rowB;
        layoutLooperRow (rowB, 1, o, g);
    }
    else
    {
        // An empty row takes the early exit of layoutLooperRow, which clears B's strip and the
        // bounds of its loop buttons and scene box.
        layoutLooperRow ({}, 1, o, g);
        g.partRow[1] = {};
    }
}

void JamViewLayout::layoutLooperRow (R row, int p, const Options& o, JamPartGeometry& g)
{
    auto& controls = part (p);
    const auto x = row.getX(), y = row.getY(), w = row.getWidth(), h = row.getHeight();

    // The 10 px margins on both sides use up 20 px, so a row this narrow has no room for content.
    if (w <= 20)
    {
        g.strip[p] = {};
        controls.loopPlay.setBounds ({});
        controls.loopRec.setBounds ({});
        controls.scene.setBounds ({});
        return;
    }

    const auto iw = w - 20;
    const auto ih = juce::jmax (0, h - 20);
    const auto titleLine = juce::jmin (ih, 24);
    auto rest = ih - titleLine;
    const auto gap = juce::jmin (rest, 6);
    rest -= gap;
    // The title has no control here; its width is only kept free so that the scene box starts
    // after it.
    const auto titleWidth = juce::jmin (iw, textWidth (headingFont (13.0f, juce::Font::bold), p == 0 ? "LOOP A" : "LOOP B") + 12);

    const auto sceneRest = iw - titleWidth;
    const auto sceneWidth = juce::jmin (sceneRest / 2, sceneBoxWidth (p), sceneRest);
    // The box may use half of the room beside the title and needs at least 64 px, so it appears
    // only from 128 px of free room on.
    controls.scene.setBounds (o.scenesShown && juce::jmin (sceneRest / 2, sceneBoxWidth (p)) >= 64
                                  ? R (x + 10 + titleWidth, y + 10, sceneWidth, titleLine) : R());

    // The buttons are set against the bottom and the strip gets what lies between. In a row 200
    // high they start at y + 156 and the strip at y + 40; less a gap of 8 the strip is 108 high.
    const auto buttonHeight = juce::jmin (rest, 34);
    const auto buttonTop = y + 10 + ih - buttonHeight;
    const auto playWidth = juce::jmin ((w - 28) / 2, iw);
    controls.loopPlay.setBounds (x + 10, buttonTop, playWidth, buttonHeight);
    const auto recGap = juce::jmin (8, iw - playWidth);
    controls.loopRec.setBounds (x + 10 + playWidth + recGap, buttonTop, iw - playWidth - recGap, buttonHeight);

    const auto stripTop = y + 10 + titleLine + gap;
    g.strip[p] = R (x + 10, stripTop, iw, juce::jmax (0, buttonTop - stripTop - 8));
}

//==============================================================================
void JamViewLayout::layoutTransport (R area, bool sync, bool keyHintsOn, JamPartGeometry& g)
{
    // Separators are set again only on the SONG page, so they are cleared first for both pages.
    for (auto& s : g.separator)
        s = {};

    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    const auto buttonTop = y + h - 44;
    // Buttons hold their place at the bottom and captions use the height above them. At 64 px the
    // captions get 12 px, starting at y + 3; at 49 px or less they have no height.
    const auto c = juce::jlimit (0, 15, h - 46);
    const auto captionY = y + h - 46 - c;
    const auto captionHeight = juce::jmax (0, c - 3);
    auto button = [buttonTop] (int bx, int bw) { return R (bx, buttonTop, bw, 42); };
    auto captionOver = [captionY, captionHeight] (int cx, int cw) { return R (cx, captionY, cw, captionHeight); };

    auto& t = transport;
    auto left = x;
    auto place = [&] (juce::Component& comp, int width)
    {
        comp.setBounds (button (left, width));
        left += width + 6;
    };

    // Both widths are the sums of what is placed below: three buttons of 50 with their gaps of 6
    // make 168, then 150, 6 and 80 reach 404 on the SONG page, and the loop switch of 42 reaches
    // 210 on the LOOPER page. Changing a button width means changing these too.
    const auto blockWidth = juce::jmin (w, sync ? 404 : 210);
    place (t.play, 50);
    place (t.stop, 50);
    place (t.undo, 50);

    if (sync)
    {
        place (t.songRec, 150);
        t.countIn.setBounds (button (left, 80));
        // Here left is already the start of the count-in, so the caption ends 6 px before it and
        // spans PLAY to SONG REC.
        t.transportCaption.setBounds (captionOver (x, juce::jmax (0, left - 6 - x)));
        t.countInCaption.setBounds (captionOver (left, 80));
    }
    else
    {
        t.loopSwitch.setBounds (button (left, 42));
        t.songRec.setBounds ({});
        t.countIn.setBounds ({});
        t.countInCaption.setBounds ({});
        t.transportCaption.setBounds (captionOver (x, blockWidth));
    }

    auto r = x + blockWidth + 12;
    const auto rightEnd = x + w;
    const auto bandTop = y + h - 46;
    auto separatorAt = [&] (int sx) { return R (sx, bandTop + 8, 1, juce::jmax (0, 46 - 16)); };

    t.file.setBounds (button (rightEnd - 42, 42));
    t.fileCaption.setBounds (captionOver (rightEnd - 42, 42));

    if (! sync)
    {
        // The knob of 34 px is set in by 3 so that it sits centred under its caption of 40 px.
        t.loopLevel.setBounds (R (r + 3, bandTop + 6, 34, 34));
        t.loopCaption.setBounds (captionOver (r, 40));
        for (auto* hidden : std::initializer_list<juce::Component*> { &t.drums, &t.drumsCaption, &t.tempoCaption, &t.tempo,
                                                                      &t.tapButton, &t.timeSignature })
            hidden->setBounds ({});
        return;
    }

    g.separator[0] = separatorAt (r);
    r += 1 + 12;
    t.loopSwitch.setBounds (button (r, 42));
    // The switch, a gap of 6 and the knob's space share one column of 96 px under a single
    // caption. Near the right end the column shrinks, and the knob's space shrinks with it.
    const auto column = juce::jmin (rightEnd - r, 96);
    const auto knobSpace = R (r + 42 + 6, bandTop, juce::jmax (0, column - 48), 46);
    t.loopLevel.setBounds (knobSpace.withSizeKeepingCentre (34, 34));
    t.loopCaption.setBounds (captionOver (r, column));
    r += column + 12;
    // From left to right the separators have the indexes 0, 2 and 1; index 1 is the one before
    // FILE.
    g.separator[2] = separatorAt (r);
    r += 1 + 12;

    const auto widthLeft = rightEnd - 42 - 12 - r;
    const auto threshold = keyHintsOn ? 659 : 619;

    // Half of the room beyond the threshold goes in front of the drums, which moves drums and
    // tempo to the right together. With the hints off and 679 px left they move by 30; with the
    // hints on this starts 40 px later.
    if (widthLeft > threshold)
        r += (widthLeft - threshold) / 2;

    r += 12;
    t.drums.setBounds (button (r, 208));
    t.drumsCaption.setBounds (captionOver (r, 208));
    r += 208 + 12;

    // 282 is the sum of the tempo controls: 126, 6, 60, 6 and 84, which also gives the offsets 132
    // and 198 below. The caption is cut so that it ends 12 px before FILE.
    const auto group = R (r, 0, juce::jmin (282, juce::jmax (0, rightEnd - 54 - r)), 0);
    t.tempoCaption.setBounds (captionOver (group.getX(), group.getWidth()));
    t.tempo.setBounds (button (r, 126));
    t.tapButton.setBounds (button (r + 132, 60));
    t.timeSignature.setBounds (button (r + 198, 84));
    g.separator[1] = separatorAt (rightEnd - 42 - 7);
}
