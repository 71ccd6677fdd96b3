/*
 * Places, shows and draws the jam panel by cutting strips off one rectangle. layOut sets the
 * bounds and returns the areas that have no component of their own; paint later draws captions,
 * dividers and loop cells into those areas. showFor decides what is visible and must get the same
 * looper, twoLoops and sceneRows flags as layOut, because layOut leaves some unused controls at
 * their old bounds. No state is kept here: the caller stores the areas and has to lay out again
 * when the size or a flag changes.
 */
#include "jam/JamManagerLayout.h"

#include "ui/LogoAndBadges.h"
#include "look/Palette.h"
#include "look/UiFonts.h"

namespace
{
    // The open button, hint and file labels and CLEAR button inside one cell.
    void layoutLoopCell (JamManagerControls& c, juce::Rectangle<int> cell, int part)
    {
        // A full cell is 56 px high, which leaves 36 px inside; the 28 px button is centred in
        // that, 14 px below the cell's top.
        auto inner = cell.reduced (8, 10);
        const auto left = inner.removeFromLeft (juce::jmin (inner.getWidth(), 28));
        const auto open = juce::Rectangle<int> (28, 28).withCentre (left.getCentre());
        c.openLoopButton (part).setBounds (open);

        inner.removeFromLeft (8);
        const auto right = inner.removeFromRight (juce::jmin (inner.getWidth(), 56));
        // CLEAR takes the open button's y, so the two stay level however the cell is cut. It keeps
        // its 56 by 28 size even when the slot is narrower.
        c.clearLoopButton (part).setBounds (juce::Rectangle<int> (56, 28).withCentre (right.getCentre()).withY (open.getY()));

        inner.removeFromRight (6);
        // Hint and file name share the same space, so only one of them should be visible at a
        // time.
        c.loopHintLabel (part).setBounds (inner);
        c.loopFileLabel (part).setBounds (inner);
    }

    // Works downwards and returns the audio cell for paint. A song column with scenes needs 30 + 6
    // + 54 + 54 + 54 + 16 + 56 = 270 px, a looper column without scenes 108. In a lower column the
    // cut strips shrink, down to zero, starting from the audio cell.
    juce::Rectangle<int> layoutLoopColumn (JamManagerControls& c, juce::Rectangle<int> column, int part,
                                           bool looper, bool sceneRows)
    {
        juce::Label* sceneCaption = part == 0 ? &c.sceneCaptionA : &c.sceneCaptionB;
        juce::Label* barsCaption = part == 0 ? &c.barsCaptionA : &c.barsCaptionB;
        juce::Label* patternCaption = part == 0 ? &c.patternCaptionA : &c.patternCaptionB;
        juce::Label* audioCaption = part == 0 ? &c.audioCaptionA : &c.audioCaptionB;

        c.partNameBox (part).setBounds (column.removeFromTop (30));
        column.removeFromTop (6);

        if (sceneRows)
        {
            sceneCaption->setBounds (column.removeFromTop (16));
            c.sceneBox (part).setBounds (column.removeFromTop (30));
            column.removeFromTop (8);
        }
        else
        {
            // Empty bounds clear what an earlier layout with scene rows left behind.
            sceneCaption->setBounds ({});
            c.sceneBox (part).setBounds ({});
        }

        // In LOOPER mode the bars and pattern controls take no space and keep their last bounds;
        // showFor hides them.
        if (! looper)
        {
            barsCaption->setBounds (column.removeFromTop (16));
            c.barsBox (part).setBounds (column.removeFromTop (30));
            column.removeFromTop (8);
            patternCaption->setBounds (column.removeFromTop (16));
            c.patternBox (part).setBounds (column.removeFromTop (30));
            column.removeFromTop (8);
        }

        audioCaption->setBounds (column.removeFromTop (16));
        const auto cell = column.removeFromTop (56);
        layoutLoopCell (c, cell, part);
        return cell;
    }

    void drawSectionCaption (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& heading,
                             const juce::String& description)
    {
        if (area.getWidth() <= 0 || area.getHeight() <= 0)
            return;

        const auto font = headingFont (12.0f, juce::Font::bold);
        // Rounded up with 4 px to spare, so that the heading is not shortened to an ellipsis by a
        // fraction of a pixel. The description gets what remains after a 12 px gap.
        const int headingWidth = juce::jmin (area.getWidth(), (int) std::ceil (font.getStringWidthFloat (heading)) + 4);
        g.setColour (Palette::textSecondary);
        g.setFont (font);
        g.drawText (heading, area.removeFromLeft (headingWidth), juce::Justification::centredLeft, true);
        area.removeFromLeft (juce::jmin (area.getWidth(), 12));
        g.setFont (uiFont (11.5f));
        g.drawText (description, area, juce::Justification::centredLeft, true);
    }

    void drawLoopCell (juce::Graphics& g, juce::Rectangle<int> cell, bool highlighted, bool hasAudio)
    {
        // Also covers the missing second loop, whose cell is empty.
        if (cell.getWidth() <= 0 || cell.getHeight() <= 0)
            return;

        const auto area = cell.toFloat();
        g.setColour (Palette::panel);
        g.fillRoundedRectangle (area, 6.0f);

        // Moved in by half a pixel so that a 1 px line falls on whole pixels inside the cell. The
        // 1.8 px highlight line reaches 0.4 px beyond the cell's edge.
        const juce::Rectangle<float> outline (area.getX() + 0.5f, area.getY() + 0.5f,
                                              juce::jmax (0.0f, area.getWidth() - 1.0f),
                                              juce::jmax (0.0f, area.getHeight() - 1.0f));
        g.setColour (highlighted ? Palette::accent : Palette::outline.withAlpha (0.85f));
        g.drawRoundedRectangle (outline, 6.0f, highlighted ? 1.8f : 1.0f);

        if (hasAudio)
        {
            // The left slot of layoutLoopCell made 3 px smaller on each side: a 56 px high cell
            // gives a mark of 22 by 30 px at 11, 13. The 16, 20 and 28 here repeat the margins and
            // slot width used there and must change with them.
            const int w = juce::jmax (0, juce::jmin (juce::jmax (cell.getWidth() - 16, 0), 28) - 6);
            const int h = juce::jmax (0, juce::jmax (cell.getHeight() - 20, 0) - 6);
            drawLogoMark (g, juce::Rectangle<int> (cell.getX() + 11, cell.getY() + 13, w, h).toFloat());
        }
    }
}

// Fixed strips are taken from the top (165 px) and from the bottom (99 px), and the loop grid gets
// the rest, so a panel 600 px high leaves 336 px for the loops. The bottom strips have to be cut
// before the grid, which uses whatever is left.
JamManagerLayout::Areas JamManagerLayout::layOut (JamManagerControls& c, juce::Rectangle<int> area, bool looper,
                                                  bool twoLoops, bool sceneRows)
{
    Areas areas;
    const int width = area.getWidth();

    // Header; its right 104 px stay free for the Jam view's DONE button.
    auto header = area.removeFromTop (32);
    header.removeFromRight (104);
    c.deleteButton.setBounds (header.removeFromRight (30));
    header.removeFromRight (8);
    c.titleLabel.setBounds (header);

    c.subtitleLabel.setBounds (area.removeFromTop (24));
    area.removeFromTop (8);

    // NAME, GROUP and PRESET.
    auto captions = area.removeFromTop (18);
    auto fields = area.removeFromTop (30);
    // Three columns with two gaps of 12 px: a width of 626 gives 200 each, and PRESET, which takes
    // the remainder, gets 202.
    const int column = (width - 24) / 3;

    // Captions and fields are captured by reference, so the same helper serves the setup row once
    // both variables are given new rectangles below.
    auto place = [&] (juce::Label& caption, juce::Component& field, int w)
    {
        caption.setBounds (captions.removeFromLeft (w));
        field.setBounds (fields.removeFromLeft (w));
    };
    auto gap = [] (juce::Rectangle<int>& top, juce::Rectangle<int>& bottom, int w)
    {
        top.removeFromLeft (w);
        bottom.removeFromLeft (w);
    };

    place (c.nameCaption, c.nameEditor, juce::jmax (0, juce::jmin (width, column)));
    gap (captions, fields, 12);
    place (c.groupCaption, c.groupBox, juce::jmax (0, column));
    gap (captions, fields, 12);
    place (c.presetCaption, c.presetBox, fields.getWidth());

    area.removeFromTop (14);
    areas.headerDivider = area.removeFromTop (1);
    area.removeFromTop (8);
    areas.loopsCaptionArea = area.removeFromTop (22);
    area.removeFromTop (8);

    // The setup row.
    auto setup = area.removeFromBottom (48);
    // The fields lie at the bottom with the captions right above; 30 + 16 of the 48 px are used
    // and 2 stay free on top.
    fields = setup.removeFromBottom (30);
    captions = setup.removeFromBottom (16);

    place (c.modeCaption, c.modeBox, 92);
    gap (captions, fields, 8);
    // One caption spans both buttons: 32 + 4 + 32 = 68. Caption and field strips must lose the
    // same width, or later pairs would no longer line up.
    c.loopsCaption.setBounds (captions.removeFromLeft (68));
    c.oneLoopButton.setBounds (fields.removeFromLeft (32));
    fields.removeFromLeft (4);
    c.twoLoopsButton.setBounds (fields.removeFromLeft (32));
    gap (captions, fields, 24);

    if (looper)
    {
        c.recToDubButton.setBounds (fields.removeFromLeft (140));

        for (auto* comp : std::initializer_list<juce::Component*> { &c.tempoCaption, &c.tempoLabel, &c.timeCaption,
                                                                     &c.timeBox, &c.kitCaption, &c.kitBox })
            comp->setBounds ({});
    }
    else
    {
        // The SONG row needs 538 px in all. On a narrower panel the controls at the right end are
        // squeezed first.
        c.recToDubButton.setBounds ({});
        place (c.tempoCaption, c.tempoLabel, 72);
        gap (captions, fields, 12);
        place (c.timeCaption, c.timeBox, 80);
        gap (captions, fields, 12);
        place (c.kitCaption, c.kitBox, 170);
    }

    area.removeFromBottom (8);
    areas.setupCaptionArea = area.removeFromBottom (22);
    area.removeFromBottom (8);
    areas.setupDivider = area.removeFromBottom (1);
    area.removeFromBottom (12);

    // The loop grid.
    juce::Rectangle<int> columnB;

    if (twoLoops)
    {
        const int w = area.getWidth();
        // Half of what is left after the gap, at least 1 px and never more than there is. A width
        // of 625 gives 306 for A, and B takes the remaining 307.
        auto columnA = area.removeFromLeft (juce::jmin (w, juce::jmax ((w - 12) / 2, 1)));
        area.removeFromLeft (12);
        columnB = area;
        areas.audioCellA = layoutLoopColumn (c, columnA, 0, looper, sceneRows);
        areas.audioCellB = layoutLoopColumn (c, columnB, 1, looper, sceneRows);
    }
    else
    {
        // Loop B's controls keep their old bounds here and rely on showFor to hide them, while the
        // empty cell keeps paint from drawing B.
        areas.audioCellA = layoutLoopColumn (c, area, 0, looper, sceneRows);
        areas.audioCellB = {};
    }

    return areas;
}

// Sets visibility only. Each control it names is set to shown or hidden in each call, so the
// result does not depend on the mode before. The open and CLEAR buttons and the hint and file
// labels are not touched; their visibility is left to the caller.
void JamManagerLayout::showFor (JamManagerControls& c, bool looper, bool twoLoops, bool sceneRows)
{
    const bool song = ! looper;

    for (auto* comp : std::initializer_list<juce::Component*> {
             &c.titleLabel, &c.subtitleLabel, &c.deleteButton, &c.nameCaption, &c.nameEditor, &c.groupCaption,
             &c.groupBox, &c.presetCaption, &c.presetBox, &c.modeCaption, &c.modeBox, &c.loopsCaption,
             &c.oneLoopButton, &c.twoLoopsButton, &c.partNameBoxA, &c.audioCaptionA })
        comp->setVisible (true);

    c.partNameBoxB.setVisible (twoLoops);
    c.audioCaptionB.setVisible (twoLoops);

    for (auto* comp : std::initializer_list<juce::Component*> { &c.barsCaptionA, &c.barsBoxA, &c.patternCaptionA, &c.patternBoxA })
        comp->setVisible (song);

    for (auto* comp : std::initializer_list<juce::Component*> { &c.barsCaptionB, &c.barsBoxB, &c.patternCaptionB, &c.patternBoxB })
        comp->setVisible (song && twoLoops);

    for (auto* comp : std::initializer_list<juce::Component*> { &c.tempoCaption, &c.tempoLabel, &c.timeCaption,
                                                                 &c.timeBox, &c.kitCaption, &c.kitBox })
        comp->setVisible (song);

    c.recToDubButton.setVisible (looper);
    c.sceneCaptionA.setVisible (sceneRows);
    c.sceneBoxA.setVisible (sceneRows);
    c.sceneCaptionB.setVisible (sceneRows && twoLoops);
    c.sceneBoxB.setVisible (sceneRows && twoLoops);

    // Hidden in both modes; layOut gives these no bounds either.
    for (auto* comp : std::initializer_list<juce::Component*> { &c.drumsButtonA, &c.drumsButtonB, &c.countInButton,
                                                                 &c.fillsButton, &c.loopButton, &c.loopLevelSlider,
                                                                 &c.drumLevelSlider })
        comp->setVisible (false);
}

// Copies each toggle state into properties, so it has to be called again after a state changes.
// Setting a property does not redraw a component, hence the repaint. The one and two loop buttons
// are not covered.
void JamManagerLayout::styleToggles (JamManagerControls& c)
{
    for (auto* button : { &c.recToDubButton, &c.countInButton, &c.fillsButton, &c.loopButton })
    {
        const bool on = button->getToggleState();
        button->getProperties().set ("glow", on);
        button->getProperties().set ("stateFill", on);
        button->setColour (juce::TextButton::buttonOnColourId, Palette::accent.withAlpha (0.16f));
        button->repaint();
    }
}

// Expects the areas of the latest layOut. A dropHighlight of 0 marks loop A and 1 marks loop B;
// any other value marks neither.
void JamManagerLayout::paint (juce::Graphics& g, const Areas& areas, bool looper, int dropHighlight, bool audioA, bool audioB)
{
    drawSectionCaption (g, areas.loopsCaptionArea, "LOOPS",
                        looper ? "Loop names, scenes and audio" : "Name, scene, bars, drum pattern and audio for each loop");
    drawSectionCaption (g, areas.setupCaptionArea, "SETUP",
                        looper ? "Looper setup" : "Mode, tempo and drum kit for the whole jam");

    g.setColour (Palette::outline.withAlpha (0.65f));
    g.fillRect (areas.headerDivider);
    g.fillRect (areas.setupDivider);

    drawLoopCell (g, areas.audioCellA, dropHighlight == 0, audioA);
    drawLoopCell (g, areas.audioCellB, dropHighlight == 1, audioB);
}

// Gives one rectangle around both cells, or around the one that exists.
juce::Rectangle<int> JamManagerLayout::cellsArea (juce::Rectangle<int> a, juce::Rectangle<int> b)
{
    const auto both = a.isEmpty() ? b : (b.isEmpty() ? a : a.getUnion (b));
    // The 2 px margin takes in the highlight line, which reaches slightly outside the cell. Two
    // empty cells at the origin therefore give a 4 by 4 rectangle and not an empty one.
    return both.expanded (2);
}
