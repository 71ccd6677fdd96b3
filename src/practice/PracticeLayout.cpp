/*
 * Places the view's controls and paints what lies behind and over them. A layout pass chooses the
 * compact or the full arrangement, and the full one shows either the player or the song editor in
 * its main panel; the link cards come last because they sit inside the waveform's new bounds. Rows
 * are cut from a shrinking rectangle, so the order of the cuts decides who keeps space in a narrow
 * window. Painting takes its caption positions from the bounds of the controls, so it relies on a
 * finished layout pass, and it shares the panel geometry with the layout through frame().
 */
#include "practice/PracticeLayout.h"
#include "practice/PracticeBackingTrack.h"
#include "practice/PracticeGlyphs.h"
#include "practice/PracticeSongEditor.h"
#include "practice/PracticeSongList.h"
#include "practice/PracticeTransport.h"
#include "practice/PracticeWaveform.h"
#include "ui/LogoAndBadges.h"
#include "look/Palette.h"
#include "look/ToolIcons.h"
#include "look/UiFonts.h"

namespace
{
    // Gives hidden parts the empty rectangle at 0, 0.
    void nothing (juce::Component& c)
    {
        // Only the bounds are cleared. Visibility is left alone because the layout reads it to
        // decide whether an optional button gets a place.
        c.setBounds ({});
    }

    int textWidth (const juce::Font& font, const juce::String& text)
    {
        // Rounded up, so that a fraction of a pixel does not shorten the text.
        return juce::roundToInt (std::ceil (font.getStringWidthFloat (text)));
    }

    // Takes w off the right of the row (at most what it has) for the component.
    void fromRight (juce::Rectangle<int>& row, int w, juce::Component& c)
    {
        c.setBounds (row.removeFromRight (w));
    }

    void gapFromRight (juce::Rectangle<int>& row, int gap)
    {
        row.removeFromRight (gap);
    }

    constexpr int documentIcon = 21;
}

// The parts reached through these arguments have to outlive the layout; the view declares its
// layout after them, so it is destroyed first.
PracticeComponent::Layout::Layout (PracticeComponent& o, PracticeViewModel& m, Player p, Songs s, Panes viewPanes)
    : owner (o), model (m), player (p), songs (s.list), editor (s.editor), panes (viewPanes)
{
}

// Returns whether the inset changed and lays nothing out itself, which leaves the new layout pass
// to the caller.
bool PracticeComponent::Layout::setTopInset (int inset) noexcept
{
    if (inset == topInset)
        return false;

    topInset = inset;
    return true;
}

int PracticeComponent::Layout::sidebarPixelWidth() const
{
    // The scale applies to the open song list only: at 1.25 it is 280 wide, while the collapsed
    // rail stays 48.
    return model.isSongListCollapsed() ? 48 : juce::roundToInt (224.0f * model.getSidebarScale());
}

// Used by both layOutFull and paint, so the painted panels and the controls in them agree.
PracticeComponent::Layout::Frame PracticeComponent::Layout::frame() const
{
    const int w = owner.getWidth(), h = owner.getHeight();
    const int innerWidth = juce::jmax (0, w - 32);
    // The inset moves the top edge but not the bottom one. In a view 700 high, an inset of 16
    // gives a height of 668 and an inset of 40 gives 644; both end at 684, 16 above the view's
    // edge.
    const int panelHeight = juce::jmax (0, (h > 32 ? h - 32 : 0) + 16 - topInset);
    const int sidebarWidth = juce::jmin (innerWidth, sidebarPixelWidth());
    // The sidebar is served first. In a view 1000 wide with a sidebar of 224, the main panel
    // starts at 252 and is 732 wide; when the sidebar uses up the inner width, the gap and the
    // main panel shrink to 0 instead of going negative.
    const int gap = juce::jmin (12, innerWidth - sidebarWidth);

    return { { 16, topInset, sidebarWidth, panelHeight },
             { 16 + sidebarWidth + gap, topInset, innerWidth - sidebarWidth - gap, panelHeight } };
}

int PracticeComponent::Layout::editorContentWidth() const
{
    // Equals the inner width of the main panel: 76 is the sum of the outer margins (16 and 16),
    // the gap (12) and the panel's margins (16 and 16), and 124 adds the rail's 48. Change it
    // together with frame() and the margins in layOutFull.
    const int w = owner.getWidth();
    return model.isSongListCollapsed() ? juce::jmax (1, w - 124)
                                   : juce::jmax (1, w - juce::roundToInt (224.0f * model.getSidebarScale()) - 76);
}

//==============================================================================
void PracticeComponent::Layout::layOut()
{
    player.waveform.updateScrollBar();

    if (model.isCompact())
        layOutCompact();
    else
        layOutFull();

    // Needs the waveform's bounds from the pass above.
    updateLinkCards();

    // Comes last because the explorer and the cards may just have been brought to the front; false
    // leaves the keyboard focus where it is.
    if (model.isJournalVisible())
        panes.journalPage.toFront (false);
}

void PracticeComponent::Layout::layoutStepperColumns (juce::Rectangle<int>& row, int captionHeight, int controlHeight, int gap,
                                                      std::initializer_list<Column> columns)
{
    // The columns are right-aligned as a block. In the full layout 112 + 100 + 128 and two gaps of
    // 10 make 360, so a row of 700 keeps 340 on its left for the buttons.
    int total = gap * ((int) columns.size() - 1);

    for (const auto& c : columns)
        total += c.width;

    const int used = juce::jmin (row.getWidth(), total);
    int x = row.getRight() - used;
    // The width still to give out. When it runs short the last columns suffer first: with a row of
    // 150 in the compact layout, tempo gets 84, the gap 6, key 60 and level 0.
    int left = used;

    for (const auto& c : columns)
    {
        const int w = juce::jmin (c.width, left);
        c.caption->setBounds (x, row.getY(), w, juce::jmin (captionHeight, row.getHeight()));
        // The caption hangs from the top of the row and the control stands on its bottom, so the
        // control gives way when the row is too low for both.
        const int h = juce::jmax (0, juce::jmin (controlHeight, row.getHeight() - captionHeight));
        c.control->setBounds (x, row.getBottom() - h, w, h);
        x += w;
        left -= w;
        const int g = juce::jmin (gap, left);
        x += g;
        left -= g;
    }

    // Hands the unused left part back to the caller, which puts the transport buttons there.
    row.setWidth (row.getWidth() - used);
}

// The subtitle's font, text and justification have to be set before this call: the font and text
// give its width, and the status text copies its vertical alignment.
void PracticeComponent::Layout::layOutHeaderStatus (juce::Rectangle<int> row)
{
    auto& subtitle = editor.getHeaderSubtitleLabel();
    const int w = juce::jmin (row.getWidth(), textWidth (subtitle.getFont(), subtitle.getText()) + 12);
    subtitle.setBounds (row.removeFromLeft (w));
    row.removeFromLeft (juce::jmin (12, row.getWidth()));
    panes.statusLabel.setBounds (row);
    panes.statusLabel.setJustificationType (juce::Justification (subtitle.getJustificationType().getOnlyVerticalFlags()
                                                                 | juce::Justification::right));
}

// Call it after the waveform has its bounds. The button ends 6 from the waveform's right edge and
// 14 above its bottom, and goes to the front because it overlaps the waveform.
void PracticeComponent::Layout::placeFitButton()
{
    const auto wave = player.waveform.getBounds();
    auto& fit = player.waveform.getFitButton();
    fit.setBounds (wave.getRight() - 34, wave.getBottom() - 42, 28, 28);
    fit.toFront (false);
}

// The controls that make sense only with a backing track. A new control for that row belongs in
// this list, or it keeps its old bounds when the song has no track.
std::vector<juce::Component*> PracticeComponent::Layout::playerRow() const
{
    auto& track = player.backingTrack;
    auto row = player.transport.buttons();
    row.insert (row.end(), { &player.waveform.getFitButton(), &track.tempoStepper(), &track.keyStepper(), &track.levelStepper(),
                             &track.tempoCaption(), &track.keyCaption(), &track.levelCaption() });
    return row;
}

void PracticeComponent::Layout::hidePlayerRow()
{
    for (auto* c : playerRow())
        nothing (*c);
}

//==============================================================================
void PracticeComponent::Layout::layOutCompact()
{
    auto& v = owner;
    auto r = v.getLocalBounds();

    // Filled from the right: manager, window mode, then PDF, tab and lesson. A hidden link button
    // takes no slot, so the others close up.
    auto top = r.removeFromTop (26);
    fromRight (top, 26, panes.managerButton);
    gapFromRight (top, 6);
    fromRight (top, 26, panes.windowModeButton);

    for (auto* b : { &editor.getOpenPdfButton(), &editor.getOpenTabButton(), &editor.getOpenLessonButton() })
    {
        if (b->isVisible())
        {
            gapFromRight (top, 6);
            fromRight (top, 26, *b);
        }
        else
        {
            nothing (*b);
        }
    }

    // The full layout gives the same labels other fonts and alignments, so both layouts set them
    // on each pass, and before the title is measured.
    editor.getHeaderTitleLabel().setFont (semiBoldFont (15.0f));
    editor.getHeaderSubtitleLabel().setFont (uiFont (12.0f));
    editor.getHeaderTitleLabel().setJustificationType (juce::Justification::bottomLeft);
    editor.getHeaderSubtitleLabel().setJustificationType (juce::Justification::bottomLeft);

    auto titleRow = r.removeFromTop (20);
    // The title takes at most two thirds of the row, so in a row of 300 the subtitle and status
    // keep at least 100 however long the title is.
    const int titleWidth = juce::jmin (textWidth (editor.getHeaderTitleLabel().getFont(), editor.getHeaderTitleLabel().getText()) + 12,
                                       titleRow.getWidth() * 2 / 3, titleRow.getWidth());
    editor.getHeaderTitleLabel().setBounds (titleRow.removeFromLeft (titleWidth));
    // One pixel less height lifts the bottom-aligned small text slightly above the bottom of the
    // title.
    layOutHeaderStatus (titleRow.withHeight (juce::jmax (0, titleRow.getHeight() - 1)));

    r.removeFromTop (4);

    // Without a track the waveform's area takes all that is left and serves as the place for the
    // link cards.
    if (! v.hasBackingTrack())
    {
        player.waveform.setBounds (r);
        hidePlayerRow();
        return;
    }

    auto row = r.removeFromBottom (46);
    r.removeFromBottom (4);
    player.waveform.setBounds (r);

    auto& track = player.backingTrack;
    // The steppers take their width before the buttons, so a narrow panel squeezes the buttons.
    layoutStepperColumns (row, 12, 32, 6, { { &track.tempoCaption(), &track.tempoStepper(), 84 },
                                            { &track.keyCaption(), &track.keyStepper(), 80 },
                                            { &track.levelCaption(), &track.levelStepper(), 64 } });
    placeFitButton();

    for (auto* c : player.transport.buttons())
    {
        if (! c->isVisible())
        {
            nothing (*c);
            continue;
        }

        // Each button uses 32 and a gap of 4. With 100 left, two fit in full and the third gets
        // 28; later ones get a width of 0.
        const int w = juce::jmin (32, row.getWidth());
        c->setBounds (row.getX(), row.getBottom() - juce::jmin (32, row.getHeight()), w, juce::jmin (32, row.getHeight()));
        row.removeFromLeft (w);
        row.removeFromLeft (juce::jmin (4, row.getWidth()));
    }
}

//==============================================================================
void PracticeComponent::Layout::layOutFull()
{
    auto& v = owner;
    const auto f = frame();

    // The panes get their bounds whether or not they are shown, so showing one finds it in place.
    panes.songExplorer.setBounds (f.mainPanel);
    panes.songExplorer.toFront (false);
    panes.journalPage.setBounds (f.mainPanel);

    const float s = model.isSongListCollapsed() ? 1.0f : model.getSidebarScale();
    panes.sidebar.setTransform ({});
    // The sidebar is laid out at its unscaled width, and the transform enlarges it with its
    // contents. Its height is therefore divided by the scale: a panel of 668 at 1.25 becomes 534
    // in the sidebar's own units.
    panes.sidebar.setBounds (16, topInset, model.isSongListCollapsed() ? 48 : 224, juce::roundToInt ((float) f.sidebarPanel.getHeight() / s));
    panes.sidebar.setTransform (juce::AffineTransform::scale (s));

    // Sits in the bottom right corner of the panel: with a width of 224 it runs from 212 to 240,
    // and the panel ends at 16 + 224.
    panes.sidebarResizer.setBounds (f.sidebarPanel.getWidth() - 12, topInset + f.sidebarPanel.getHeight() - 28, 28, 28);
    panes.sidebarResizer.toFront (false);

    // Reads the sidebar's width and height, so it has to follow setBounds.
    layOutSidebar();
    nothing (panes.statusLabel);

    const auto& main = f.mainPanel;
    const juce::Rectangle<int> inner (main.getX() + 16, topInset + 16, juce::jmax (0, main.getWidth() - 32),
                                      juce::jmax (0, f.mainPanel.getHeight() - 32));
    const int headerHeight = juce::jmin (32, inner.getHeight());

    editor.getHeaderTitleLabel().setFont (semiBoldFont (22.0f));
    editor.getHeaderSubtitleLabel().setFont (uiFont (12.0f));
    editor.getHeaderTitleLabel().setJustificationType (juce::Justification::centredLeft);
    editor.getHeaderSubtitleLabel().setJustificationType (juce::Justification::centredLeft);

    if (model.isManagerVisible())
        layOutEditor (inner, headerHeight, f);
    else
        layOutPlayer (inner, headerHeight);
}

void PracticeComponent::Layout::layOutSidebar()
{
    auto& v = owner;
    const int sw = panes.sidebar.getWidth(), sh = panes.sidebar.getHeight();
    const bool collapsed = model.isSongListCollapsed();

    // The same two buttons serve the open list and the rail, so their ids are set again on each
    // pass.
    panes.explorerButton.setComponentID (collapsed ? "practiceExplorer" : "");
    panes.journalButton.setComponentID (collapsed ? "practiceJournal" : "");
    panes.journalButton.setTitle ("Journal");
    panes.explorerButton.setTooltip ("Song Explorer");

    // The rail's 48 less two margins of 8 leaves 32, the fixed button size used below; the open
    // list's 224 less two of 12 leaves 200.
    const int contentWidth = juce::jmax (0, sw - (collapsed ? 16 : 24));
    const int contentHeight = juce::jmax (0, sh - 24);
    const int left = collapsed ? 8 : 12;
    const int top = 12;
    const int bottom = top + contentHeight;

    if (! collapsed)
    {
        const juce::Rectangle<int> row1 (left, top, contentWidth, 32);
        songs.toggleButton().setBounds (row1.withWidth (juce::jmin (32, contentWidth)));
        songs.addButton().setBounds (row1.withTrimmedLeft (juce::jmax (0, contentWidth - 32)));
        // The heading fills the space between the two buttons, so they are placed first. The jmax
        // keeps its right edge from falling left of its left edge.
        songs.headingLabel().setBounds (juce::Rectangle<int>::leftTopRightBottom (songs.toggleButton().getRight() + 4, top,
                                                                        juce::jmax (songs.toggleButton().getRight() + 4,
                                                                                    songs.addButton().getX() - 4),
                                                                        top + 32));
        int y = row1.getBottom();

        const auto place = [&] (juce::Component& c, int gap, int height)
        {
            y += gap;
            // Heights are cut at the bottom margin. That is why the list box can ask for the whole
            // content height and still get just what remains under the filter.
            const int h = juce::jmax (0, juce::jmin (height, bottom - y));
            c.setBounds (left, y, contentWidth, h);
            y += h;
        };

        place (panes.explorerButton, 8, 28);
        place (panes.journalButton, 8, 28);
        place (songs.searchField(), 10, 28);
        place (songs.filterBox(), 10, 28);
        place (songs.listBox(), 12, contentHeight);
        // In the full layout this button has a place on the collapsed rail only.
        nothing (panes.managerButton);
        return;
    }

    int y = top;
    const auto place = [&] (juce::Component& c, int gap, int height)
    {
        y += gap;
        c.setBounds (left, y, 32, height);
        y += height;
    };

    place (songs.toggleButton(), 0, 32);
    place (songs.headingLabel(), 8, 24);
    place (songs.addButton(), 8, 32);
    place (panes.explorerButton, 8, 32);
    place (panes.journalButton, 8, 32);
    place (panes.managerButton, 8, 32);
    nothing (songs.searchField());
    nothing (songs.filterBox());
    nothing (songs.listBox());
}

void PracticeComponent::Layout::layOutPlayer (juce::Rectangle<int> inner, int headerHeight)
{
    auto& v = owner;
    // The box belongs to the editor; clearing it leaves no stale area behind when the player is
    // shown.
    resourcesArea = {};

    // These controls have no place in the player layout, and without this they would keep the
    // bounds from the editor.
    for (auto* c : std::initializer_list<juce::Component*> { &editor.getFindLessonButton(), &editor.getFindTabButton(), &editor.getRemoveLessonButton(),
                                                             &editor.getRemoveTabButton(), &editor.getRemovePdfButton(), &editor.getChooseAudioButton(),
                                                             &editor.getOpenPdfButton() })
        nothing (*c);

    auto header = inner.removeFromTop (headerHeight);
    fromRight (header, 32, panes.windowModeButton);

    // The open buttons for tab and lesson also serve the editor's link rows, so each layout places
    // them anew.
    for (auto* b : { &editor.getOpenTabButton(), &editor.getOpenLessonButton() })
    {
        if (b->isVisible())
        {
            gapFromRight (header, 8);
            fromRight (header, 32, *b);
        }
        else
        {
            nothing (*b);
        }
    }

    editor.getHeaderTitleLabel().setBounds (header);
    layOutHeaderStatus (inner.removeFromTop (24));
    inner.removeFromTop (8);

    if (! v.hasBackingTrack())
    {
        player.waveform.setBounds (inner);
        hidePlayerRow();
        return;
    }

    auto row = inner.removeFromBottom (52);
    inner.removeFromBottom (8);
    player.waveform.setBounds (inner);
    placeFitButton();

    auto& track = player.backingTrack;
    layoutStepperColumns (row, 14, 36, 10, { { &track.tempoCaption(), &track.tempoStepper(), 112 },
                                             { &track.keyCaption(), &track.keyStepper(), 100 },
                                             { &track.levelCaption(), &track.levelStepper(), 128 } });
    // Keeps 12 free between the last button and the tempo stepper.
    row.setWidth (juce::jmax (0, row.getWidth() - 12));

    auto& t = player.transport;
    // The grouping matches the captions that paint draws over these buttons. Keep the first and
    // last button of a group the same in both places.
    const std::vector<std::vector<juce::Component*>> groups {
        { &t.playButton(), &t.stopButton() },
        { &t.loopStartButton(), &t.loopEndButton(), &t.loopButton(), &t.clearLoopButton() },
        { &t.addMarkerButton() } };

    for (const auto& group : groups)
    {
        for (size_t i = 0; i < group.size(); ++i)
        {
            auto* c = group[i];

            if (! c->isVisible())
            {
                nothing (*c);
                continue;
            }

            const int w = juce::jmin (36, row.getWidth());
            const int h = juce::jmin (36, row.getHeight());
            c->setBounds (row.getX(), row.getBottom() - h, w, h);
            row.removeFromLeft (w);
            // A gap of 8 inside a group and 16 after its last button: play starts at 0, stop at 44
            // and the loop's start button at 96.
            row.removeFromLeft (juce::jmin (i + 1 == group.size() ? 16 : 8, row.getWidth()));
        }
    }
}

void PracticeComponent::Layout::layOutEditor (juce::Rectangle<int> inner, int headerHeight, const Frame& f)
{
    auto& v = owner;
    const auto& main = f.mainPanel;
    nothing (panes.windowModeButton);

    auto header = inner.removeFromTop (headerHeight);
    fromRight (header, 96, editor.getDoneButton());
    gapFromRight (header, 8);
    fromRight (header, 30, editor.getRemoveSongButton());
    // Leaves 8 before the remove button as long as the title keeps 80: 300 becomes 292, 85 becomes
    // 80, and 60 stays 60.
    editor.getHeaderTitleLabel().setBounds (header.withWidth (juce::jmin (header.getWidth(), juce::jmax (80, header.getWidth() - 8))));

    layOutHeaderStatus (inner.removeFromTop (24));

    // Two columns 30 apart inside the panel's margins on both sides, so the
    // right one ends where the notes do, clear of the panel's edge.
    const int col = juce::jmax (0, (main.getWidth() - 62) / 2);
    const int leftX = inner.getX();
    // In a main panel 732 wide, col is 335: measured from the panel's left edge, the left column
    // runs from 16 to 351 and the right one from 381 to 716.
    const int rightX = main.getX() + 46 + col;
    const int rightCol = juce::jmax (0, inner.getRight() - rightX);
    // The 18 is the room for the caption that drawFieldCaption puts above a field. The steps of 26
    // between the rows below contain the same 18.
    int y = inner.getY() + 8 + 18;

    // Row 1: title, and the setlist controls with the move buttons.
    editor.getTitleEditor().setBounds (leftX, y, col, 30);
    juce::Rectangle<int> right (rightX, y, rightCol, 30);
    fromRight (right, 30, editor.getMoveDownButton());
    gapFromRight (right, 6);
    fromRight (right, 30, editor.getMoveUpButton());
    gapFromRight (right, 6);

    // Without a setlist store the setlist is typed as text beside a button of 124; with one, the
    // button fills the space and the text field is put away.
    if (model.getSetlistStore() == nullptr)
    {
        fromRight (right, 124, editor.getAddToSetlistButton());
        gapFromRight (right, 6);
        editor.getSetlistEditor().setBounds (right);
    }
    else
    {
        editor.getAddToSetlistButton().setBounds (right);
        nothing (editor.getSetlistEditor());
    }

    y += 30 + 26;
    editor.getArtistEditor().setBounds (leftX, y, col, 30);
    editor.getTuningEditor().setBounds (rightX, y, rightCol, 30);

    y += 30 + 26;
    editor.getLinkedPresetBox().setBounds (leftX, y, juce::jmax (0, col), 30);
    editor.getRatingStars().setBounds (rightX, y, 170, 30);

    // The extra 12 makes room for the dividing line and the headings, which paint places 30 and 27
    // above the resources box.
    y += 30 + 12 + 26;
    // The resources and the notes share the remaining height, which is 0 in a low window rather
    // than negative.
    const int rest = juce::jmax (0, inner.getBottom() - y);
    resourcesArea = { leftX, y, juce::jmax (0, col), rest };
    editor.getNotesEditor().setBounds (rightX, y, rightCol, rest);

    auto box = resourcesArea.reduced (10, 8);
    // A row needs 16 for its caption and 28 for its field, so 48 leaves 4 between rows. A box 200
    // high gives 50; one of 358 would give 89 and is held at 60.
    const int pitch = juce::jlimit (48, 60, box.getHeight() / 4);
    layOutLinkRow (box, pitch, editor.getLessonUrlEditor(), &editor.getRemoveLessonButton(), &editor.getOpenLessonButton(), editor.getFindLessonButton());
    layOutLinkRow (box, pitch, editor.getTabUrlEditor(), &editor.getRemoveTabButton(), &editor.getOpenTabButton(), editor.getFindTabButton());
    layOutLinkRow (box, pitch, editor.getPdfLabel(), &editor.getRemovePdfButton(), &editor.getOpenPdfButton(), editor.getChoosePdfButton());
    layOutLinkRow (box, pitch, player.transport.trackLabel(), nullptr, nullptr, editor.getChooseAudioButton());
}

void PracticeComponent::Layout::layOutLinkRow (juce::Rectangle<int>& box, int pitch, juce::Component& field,
                                               juce::Component* remove, juce::Component* open, juce::Component& action)
{
    auto row = box.removeFromTop (pitch);
    // The caption strip matches drawResourceCaption, which starts 16 above the field.
    row.removeFromTop (juce::jmin (16, row.getHeight()));
    row.setHeight (juce::jmin (28, row.getHeight()));

    fromRight (row, 56, action);
    gapFromRight (row, 6);

    // A missing button still uses up its width, so the fields of the four rows end at the same x:
    // a box of 315 leaves each field 157.
    if (open != nullptr)
        fromRight (row, 56, *open);
    else
        row.removeFromRight (56);

    gapFromRight (row, 6);

    if (remove != nullptr)
        fromRight (row, 28, *remove);
    else
        row.removeFromRight (28);

    gapFromRight (row, 6);
    field.setBounds (row);
}

void PracticeComponent::Layout::updateLinkCards()
{
    auto& v = owner;
    // The cards stand in for the waveform while a selected song has no track and no other pane
    // covers the player.
    const bool show = ! model.isManagerVisible() && ! model.isExplorerVisible() && ! model.isJournalVisible()
                      && model.getSelectedSong() != nullptr && ! v.hasBackingTrack() && player.waveform.getHeight() > 0;

    if (! show)
    {
        for (auto* card : { &editor.getLessonCard(), &editor.getTabCard() })
        {
            // The cards are the exception here: their visibility is set by the layout itself, so
            // both branches have to set it.
            card->setVisible (false);
            nothing (*card);
        }

        return;
    }

    // The hint area is in the waveform's own coordinates; adding the waveform's position moves it
    // into the view's.
    const auto area = linkHintLayout (player.waveform.getLocalBounds(), model.isCompact()).cards + player.waveform.getPosition();
    const int gap = model.isCompact() ? 8 : 16;
    // In a full-layout area of 600, each card is held at 280, the pair with its gap takes 576, and
    // 12 stay free on either side.
    const int cardWidth = juce::jmin ((area.getWidth() - gap) / 2, model.isCompact() ? 220 : 280);
    const int x = area.getX() + (area.getWidth() - (2 * cardWidth + gap)) / 2;

    editor.getLessonCard().setBounds (x, area.getY(), cardWidth, area.getHeight());
    editor.getTabCard().setBounds (x + cardWidth + gap, area.getY(), cardWidth, area.getHeight());

    for (auto* card : { &editor.getLessonCard(), &editor.getTabCard() })
    {
        card->setVisible (true);
        card->toFront (false);
    }
}

//==============================================================================
void PracticeComponent::Layout::paint (juce::Graphics& g)
{
    auto& v = owner;

    // The compact view paints only this heading and fills no background.
    if (model.isCompact())
    {
        g.setFont (headingFont (12.0f, juce::Font::bold));
        g.setColour (Palette::textSecondary);
        g.drawText ("PRACTICE", juce::Rectangle<int> (5, 0, 120, 26), juce::Justification::centredLeft, true);
        return;
    }

    g.fillAll (Palette::darkest);

    const auto f = frame();

    for (const auto& panel : { f.sidebarPanel, f.mainPanel })
    {
        g.setColour (Palette::window);
        g.fillRoundedRectangle (panel.toFloat(), 10.0f);
        g.setColour (Palette::outline);
        // The half-pixel inset centres the one-pixel line on whole pixels, which keeps it sharp;
        // jmax guards panels of no size.
        g.drawRoundedRectangle (juce::Rectangle<float> ((float) panel.getX() + 0.5f, (float) panel.getY() + 0.5f,
                                                        juce::jmax (0.0f, (float) panel.getWidth() - 1.0f),
                                                        juce::jmax (0.0f, (float) panel.getHeight() - 1.0f)),
                                10.0f, 1.0f);
    }

    if (! model.isManagerVisible())
    {
        g.setFont (headingFont (9.5f, juce::Font::bold));
        g.setColour (Palette::textSecondary);
        auto& t = player.transport;
        drawGroupCaption (g, "TRANSPORT", t.playButton(), t.stopButton(), 0);
        drawGroupCaption (g, "A/B LOOP", t.loopStartButton(), t.clearLoopButton(), 0);
        drawGroupCaption (g, "MARKERS", t.addMarkerButton(), t.addMarkerButton(), 10);
    }
    else
    {
        g.setFont (headingFont (10.5f, juce::Font::bold));
        g.setColour (Palette::textSecondary);
        drawFieldCaption (g, "SONG", editor.getTitleEditor());
        drawFieldCaption (g, "ARTIST", editor.getArtistEditor());
        // The caption goes over whichever control layOutEditor placed there. The cast gives both
        // branches the same type.
        drawFieldCaption (g, "SETLIST", model.getSetlistStore() != nullptr ? static_cast<juce::Component&> (editor.getAddToSetlistButton())
                                                                    : editor.getSetlistEditor());
        drawFieldCaption (g, "TUNING", editor.getTuningEditor());
        drawFieldCaption (g, "PROGRESS", editor.getRatingStars());
        drawFieldCaption (g, "LINKED PRESET", editor.getLinkedPresetBox());

        const int w = v.getWidth();
        const int s = model.isSongListCollapsed() ? 48 : juce::roundToInt (224.0f * model.getSidebarScale());
        const int lineY = resourcesArea.getY() - 30;
        // The line spans the editor's content, from s + 44 to w - 32, and shrinks to a single
        // pixel when that content is narrower than 2.
        const int lineEnd = w - s - 76 < 2 ? s + 45 : w - 32;
        g.setColour (Palette::outline);
        g.fillRect (s + 44, lineY, juce::jmax (0, lineEnd - (s + 44)), 1);
        g.drawRoundedRectangle (resourcesArea.toFloat().reduced (0.5f), 7.0f, 1.0f);

        const auto captionFont = headingFont (12.0f, juce::Font::bold);
        const int captionWidth = textWidth (captionFont, "PRACTICE RESOURCES");
        const int captionY = resourcesArea.getY() - 27;
        g.setFont (captionFont);
        g.setColour (Palette::textSecondary);
        g.drawText ("PRACTICE RESOURCES", s + 44, captionY, captionWidth + 4, 22, juce::Justification::centredLeft, false);
        g.drawText ("NOTES", editor.getNotesEditor().getX(), captionY, editor.getNotesEditor().getWidth(), 22, juce::Justification::centredLeft, false);

        const int hintX = s + 44 + captionWidth + 16;
        g.setFont (uiFont (11.5f));
        // The hint is cut at the right edge of the resources box, so it does not run into the
        // notes heading.
        g.drawText ("Links and files for this song", hintX, captionY, juce::jmax (0, resourcesArea.getRight() - hintX), 22,
                    juce::Justification::centredLeft, false);

        drawResourceCaption (g, "YOUTUBE URL", editor.getLessonUrlEditor(), 0);
        drawResourceCaption (g, "TAB / SHEET URL", editor.getTabUrlEditor(), 1);
        drawResourceCaption (g, "LOCAL TAB / PDF", editor.getPdfLabel(), 1);
        drawResourceCaption (g, "BACKING TRACK", player.transport.trackLabel(), 2);
    }

    if (! model.isSongListCollapsed() && model.getSongs().empty())
    {
        g.setFont (headingFont (14.0f, juce::Font::bold));
        g.setColour (Palette::textSecondary);
        g.drawFittedText ("Your song library\n\nAdd songs in the manager\nor drag in audio or PDF.",
                          juce::Rectangle<int> (28, 205, juce::roundToInt (224.0f * model.getSidebarScale()) - 24, 160),
                          juce::Justification::centred, 6, 1.0f);
    }
}

void PracticeComponent::Layout::drawGroupCaption (juce::Graphics& g, const juce::String& text, const juce::Component& first,
                                                  const juce::Component& last, int extra) const
{
    // Controls put away by the layout have no width, so their caption disappears with them, as
    // when the song has no track.
    if (first.getWidth() <= 0 || last.getWidth() <= 0)
        return;

    // The caption is 12 high and ends 3 above the buttons. The extra widens it on both sides: a
    // marker button of 36 gets 56 for its text.
    const auto area = juce::Rectangle<int>::leftTopRightBottom (first.getX() - extra, first.getY() - 15,
                                                                last.getRight() + extra, first.getY() - 3);
    g.drawFittedText (text, area, juce::Justification::centred, 1, 1.0f);
}

void PracticeComponent::Layout::drawFieldCaption (juce::Graphics& g, const juce::String& text, const juce::Component& field) const
{
    g.drawText (text, field.getX(), field.getY() - 18, field.getWidth(), 16, juce::Justification::centredLeft, true);
}

void PracticeComponent::Layout::drawResourceCaption (juce::Graphics& g, const juce::String& text, const juce::Component& field,
                                                     int icon) const
{
    const float x = (float) field.getX(), y = (float) field.getY() - 16.0f;

    // 0 draws the play badge, 1 the document icon, and any other value the beamed notes.
    if (icon == 0)
    {
        drawPlayBadge (g, { x + 0.5f, y + 0.5f, 13.0f, 13.0f }, Palette::red);
    }
    else if (icon == 1)
    {
        g.setColour (Palette::accent);
        paintToolIcon (g, documentIcon, { x - 1.0f, y - 1.0f, 16.0f, 16.0f });
    }
    else
    {
        PracticeGlyphs::drawBeamedNotes (g, { x + 1.0f, y + 1.0f, 12.0f, 12.0f }, Palette::accent);
    }

    g.setFont (headingFont (10.5f, juce::Font::bold));
    g.setColour (Palette::textSecondary);
    // The text starts 20 to the right to clear the icon and loses the same 20 in width, so it
    // still ends with the field.
    g.drawText (text, juce::roundToInt (x) + 20, juce::roundToInt (y), field.getWidth() - 20, 14,
                juce::Justification::centredLeft, true);
}

void PracticeComponent::Layout::paintOverChildren (juce::Graphics& g)
{
    auto& v = owner;

    if (! model.isDropHovering())
        return;

    // In the editor the frame covers the content area: 92 is the rail's 48 plus the 44 up to the
    // content's left edge, and a height of h - 108 from 76 ends 32 above the view's bottom.
    const auto area = model.isManagerVisible()
                        ? juce::Rectangle<int> (model.isSongListCollapsed() ? 92 : juce::roundToInt (224.0f * model.getSidebarScale()) + 44, 76,
                                                editorContentWidth(), v.getHeight() - 108)
                        : player.waveform.getBounds();
    const auto r = area.toFloat();

    // Mostly transparent, because this is painted over the controls and they should stay readable.
    g.setColour (Palette::accent.withAlpha (0.13f));
    g.fillRoundedRectangle (r, 6.0f);
    g.setColour (Palette::accent);
    g.drawRoundedRectangle (r.getX() + 1.0f, r.getY() + 1.0f, juce::jmax (0.0f, r.getWidth() - 2.0f),
                            juce::jmax (0.0f, r.getHeight() - 2.0f), 6.0f, 2.0f);

    // The prompt is left out when a track's waveform lies under the frame; it appears in the
    // editor and over the area of a song without a track.
    if (! (! model.isManagerVisible() && v.hasBackingTrack()))
    {
        g.setFont (juce::Font (18.0f));
        g.drawText ("Drop audio, PDF, or URL", area, juce::Justification::centred, true);
    }
}
