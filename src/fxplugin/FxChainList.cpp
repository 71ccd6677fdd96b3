/*
 * Draws the plug-in chain as a column of rows and turns clicks and drags on them into calls on the
 * processor. rebuild() makes the rows, refresh() copies each slot's status into its row, and
 * layout() places them, so new rows have no bounds until layout() has run. During a drag the row
 * moves itself, layout() leaves it alone, and the list's dropLineY carries the landing place from
 * the row to the list's painting. Releasing the row asks the processor for the move and does not
 * reorder the rows here.
 */
#include "fxplugin/FxChainList.h"
#include "look/Palette.h"
#include "look/ToolIcons.h"
#include "look/UiFonts.h"

namespace
{
    constexpr int rowHeight = TonmarrFxEditor::rowHeight;
    constexpr int dragThreshold = 5;

    juce::Colour sceneColourOf (int index)
    {
        static const juce::Colour colours[] = { Palette::sceneA, Palette::sceneB, Palette::sceneC, Palette::sceneD };
        // Clamped, so an index above 3 takes the last colour instead of reading past the array.
        return colours[juce::jlimit (0, 3, index)];
    }

    // The button that opens the plug-in's own window: a pedal.
    class EditPedalButton : public juce::TextButton
    {
    public:
        void paintButton (juce::Graphics& g, bool highlighted, bool down) override
        {
            TonmarrFxLookAndFeel::paintButtonBody (g, *this, highlighted, down);
            g.setColour (! isEnabled() ? Palette::textSecondary
                                       : Palette::textPrimary.withAlpha (highlighted ? 1.0f : 0.85f));
            paintToolIcon (g, 4, juce::Rectangle<float> (18.0f, 18.0f).withCentre (getLocalBounds().toFloat().getCentre()));
        }
    };

    // One scene's letter on a row, in the scene's colour.
    class SceneLetter : public juce::Button
    {
    public:
        explicit SceneLetter (int sceneIndex) : juce::Button ("Scene"), scene (sceneIndex) {}

        void paintButton (juce::Graphics& g, bool highlighted, bool) override
        {
            const auto text = getButtonText();
            // Labels longer than one character get a smaller font to fit the same 30 px strip.
            g.setFont (uiFont (text.length() > 1 ? 10.0f : 11.0f, juce::Font::bold));
            // The active scene is opaque, a hovered one is at 0.7 and the rest are at 0.4.
            g.setColour (sceneColourOf (scene).withAlpha (getToggleState() ? 1.0f : highlighted ? 0.7f : 0.4f));
            g.drawText (text, getLocalBounds(), juce::Justification::centred);
        }

        const int scene;
    };
}

//==============================================================================
TonmarrFxEditor::ChainList::ChainList (TonmarrFxEditor& owner) : editor (owner) {}
TonmarrFxEditor::ChainList::~ChainList() = default;

void TonmarrFxEditor::ChainList::rebuild (int numRows)
{
    // Deletes the old rows, including one being dragged, so the marker is reset with them. A row's
    // index is fixed for its lifetime, which is why a changed order needs new rows.
    rows.clear();
    dropLineY = -1;

    for (int i = 0; i < numRows; ++i)
        addAndMakeVisible (rows.add (new SlotRow (editor, i)));
}

void TonmarrFxEditor::ChainList::layout (int width, juce::Component& addButton)
{
    const auto n = rows.size();
    // One extra row height makes room for the add button: three rows of 42 px give a height of
    // 168, with the button from 130 to 162.
    setSize (width, rowHeight * n + rowHeight);

    for (int i = 0; i < n; ++i)
        if (! rows[i]->dragging)
            rows[i]->setBounds (0, rowHeight * i, width, rowHeight);

    addButton.setBounds (0, rowHeight * n + 4, width, 32);
}

void TonmarrFxEditor::ChainList::refreshRows()
{
    for (auto* row : rows)
        row->refresh();
}

bool TonmarrFxEditor::ChainList::isDragging() const
{
    for (auto* row : rows)
        if (row->dragging)
            return true;

    return false;
}

// Painted over the children because the rows would otherwise cover the marker. The pill is 22 px
// high and centred on the line, so a line at 84 puts it from 73 to 95, and the clamp keeps it
// whole at the list's top and bottom edges.
void TonmarrFxEditor::ChainList::paintOverChildren (juce::Graphics& g)
{
    if (dropLineY < 0)
        return;

    const auto y = juce::jlimit (0, juce::jmax (getHeight() - 22, 0), dropLineY - 11);
    const juce::Rectangle<int> pill (getWidth() / 2 - 84, y, 168, 22);

    g.setColour (Palette::accent);
    g.fillRoundedRectangle (pill.toFloat(), 6.0f);
    g.setColour (Palette::textPrimary);
    g.setFont (uiFont (11.0f, juce::Font::bold));
    g.drawText ("MOVE PLUGIN HERE", pill, juce::Justification::centred);
}

//==============================================================================
TonmarrFxEditor::SlotRow::SlotRow (TonmarrFxEditor& owner, int slotIndex)
    : editor (owner), processor (owner.getProcessor()), index (slotIndex),
      editButton (std::make_unique<EditPedalButton>())
{
    // A click must not flip the button by itself: it asks the processor for the opposite of the
    // bypass state last read, and refresh() then sets the toggle from what the processor reports.
    powerButton.setClickingTogglesState (false);
    powerButton.onClick = [this] { processor.setSlotBypassed (index, ! bypassed); };
    editButton->onClick = [this] { processor.openPluginEditor (index); };
    addAndMakeVisible (powerButton);
    addAndMakeVisible (*editButton);

    for (int i = 0; i < TonmarrFxProcessor::numScenes; ++i)
    {
        auto* letter = sceneLetters.add (new SceneLetter (i));
        // Switches the processor's scene as a whole, not only this row's plug-in.
        letter->onClick = [this, i] { processor.switchScene (i); };
        // Added hidden; refresh() decides which letters show.
        addChildComponent (letter);
    }

    setMouseCursor (juce::MouseCursor::DraggingHandCursor);
    refresh();
}

TonmarrFxEditor::SlotRow::~SlotRow() = default;

TonmarrFxEditor::ChainList& TonmarrFxEditor::SlotRow::list() const
{
    return *editor.chainList;
}

// Copies the status into members so that painting and the power button's click work from one
// consistent reading. It has to be called again after a change in the processor, since the row
// does not watch for one itself.
void TonmarrFxEditor::SlotRow::refresh()
{
    const auto s = processor.getSlotStatusText (index);
    title = s.title;
    pluginName = s.pluginName;
    shortStatus = s.shortStatus;
    message = s.message;
    bypassed = s.bypassed;
    loaded = s.loaded;

    powerButton.setToggleState (! bypassed, juce::dontSendNotification);
    // Any short status, such as a missing or crashed plug-in, disables the power button; the edit
    // button depends on loaded instead.
    powerButton.setEnabled (shortStatus.isEmpty());
    powerButton.setTooltip ("Switch " + title + (bypassed ? " on" : " off"));

    editButton->setEnabled (loaded);
    editButton->setTooltip (loaded ? "Edit: open " + pluginName + "'s own window" : message);

    setTooltip (message.isNotEmpty() ? message : juce::String ("Drag to change the order"));

    const auto flagged = processor.slotHasSceneMarker (index);
    bool changed = false;

    for (int i = 0; i < sceneLetters.size(); ++i)
    {
        auto* letter = sceneLetters[i];
        // A letter needs both: the slot is marked for scenes and that scene has a name.
        const auto visible = flagged && processor.isSceneNamed (i);
        const auto label = processor.getSceneLabel (i);

        changed = changed || letter->isVisible() != visible;
        letter->setVisible (visible);
        letter->setButtonText (label);
        letter->setToggleState (i == processor.getActiveScene(), juce::dontSendNotification);
        letter->setTooltip ("Scene " + label + ": this plugin has its own settings here");
    }

    // Hidden letters take no room, so a change in visibility alters the text width and needs a new
    // layout even though the row's size stayed the same.
    if (changed)
        resized();

    repaint();
}

// Cuts strips off both ends and leaves the rest to the text. In a row 400 px wide the text starts
// at 28 and is 294 px wide, less 30 for each visible letter.
void TonmarrFxEditor::SlotRow::resized()
{
    auto content = getLocalBounds().reduced (4, 2);
    gripArea = content.removeFromLeft (14);
    content.removeFromLeft (10);

    editButton->setBounds (juce::Rectangle<int> (30, 26).withCentre (content.removeFromRight (30).getCentre()));
    content.removeFromRight (6);
    powerButton.setBounds (juce::Rectangle<int> (30, 26).withCentre (content.removeFromRight (30).getCentre()));
    content.removeFromRight (8);

    // Runs backwards because strips come off the right end; the letters then read in scene order
    // from left to right.
    for (int i = sceneLetters.size(); --i >= 0;)
        if (sceneLetters[i]->isVisible())
            sceneLetters[i]->setBounds (content.removeFromRight (30));

    textArea = content;
}

void TonmarrFxEditor::SlotRow::paint (juce::Graphics& g)
{
    const auto body = getLocalBounds().toFloat().withTrimmedTop (2.0f).withTrimmedBottom (2.0f);
    g.setColour (dragging ? Palette::panel.brighter (0.06f) : Palette::panel);
    g.fillRoundedRectangle (body, 6.0f);

    g.setColour (dragging ? Palette::accent : shortStatus.isNotEmpty() ? Palette::yellow.withAlpha (0.45f) : Palette::outline);
    g.drawRoundedRectangle (body.reduced (0.5f), 6.0f, 1.0f);

    g.setColour (Palette::textSecondary);
    const auto grip = gripArea.toFloat().getCentre();

    for (const auto dx : { -2.5f, 2.5f })
        for (const auto dy : { -5.0f, 0.0f, 5.0f })
            g.fillRect (juce::Rectangle<float> (3.0f, 3.0f).withCentre ({ grip.x + dx, grip.y + dy }));

    const auto dimmed = bypassed || shortStatus.isNotEmpty();
    g.setColour (Palette::textPrimary.withAlpha (dimmed ? 0.55f : 1.0f));
    g.setFont (uiFont (13.5f, juce::Font::bold));

    // Without a status the title is centred over the full height and nothing more is drawn.
    if (shortStatus.isEmpty())
    {
        g.drawText (title, textArea, juce::Justification::centredLeft, true);
        return;
    }

    auto text = textArea;
    // removeFromTop also shrinks text, so what remains is the status line's area: of 38 px, 21 go
    // to the title and 17 to the status.
    g.drawText (title, text.removeFromTop (juce::roundToInt ((float) text.getHeight() * 0.55f)),
                juce::Justification::bottomLeft, true);

    auto status = shortStatus.toUpperCase();

    // Compared with shortStatus, not the upper-case copy. These comparisons depend on the
    // processor's exact wording. The plug-in's name is added only when the title does not already
    // show it.
    if (shortStatus == "Missing Plugin" && pluginName != title)
        status << "  " << pluginName;

    g.setColour (shortStatus == "Crashed" ? Palette::red : Palette::yellow);
    g.setFont (headingFont (9.5f, juce::Font::bold));
    g.drawText (status, text, juce::Justification::topLeft, true);
}

//==============================================================================
int TonmarrFxEditor::SlotRow::targetFor (int y) const
{
    return juce::jlimit (0, juce::jmax (0, list().getNumRows() - 1), (y + rowHeight / 2) / rowHeight);
}

void TonmarrFxEditor::SlotRow::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
        editor.getMenus().showSlotMenu (index);
}

void TonmarrFxEditor::SlotRow::mouseDrag (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
        return;

    // Screen positions: the row itself moves under the mouse.
    const auto moved = e.getScreenPosition() - e.getMouseDownScreenPosition();

    if (! dragging)
    {
        // Small movements during a click do not start a drag. Once started, the drag goes on even
        // if the mouse returns to its starting point.
        if (moved.getDistanceFromOrigin() < dragThreshold)
            return;

        dragging = true;
        // Remembers the row's top before it moves; each later position is this plus the mouse's
        // total travel, so no rounding or clamping error builds up.
        editor.dragStartY = getY();
        // Puts the row above its neighbours without taking the keyboard focus. This changes only
        // the drawing order, not the index.
        toFront (false);
    }

    const auto n = list().getNumRows();
    const auto y = juce::jlimit (0, rowHeight * juce::jmax (0, n - 1), editor.dragStartY + moved.y);
    setTopLeftPosition (0, y);

    const auto target = targetFor (y);
    // Moving down, the rows between close up, so the marker belongs below the target row: from 0
    // to 2 it is at 126. Moving up it belongs above the target, so from 2 to 0 it is at 0. On its
    // own slot there is no marker.
    const auto line = target == index ? -1 : target > index ? rowHeight * (target + 1) : rowHeight * target;

    if (line != list().dropLineY)
    {
        list().dropLineY = line;
        list().repaint();
    }

    repaint();
}

void TonmarrFxEditor::SlotRow::mouseUp (const juce::MouseEvent&)
{
    if (! dragging)
        return;

    // Cleared before anything else, because layout() skips a row that is still dragging and could
    // not put it back.
    dragging = false;

    if (index >= list().getNumRows())
        return;

    list().dropLineY = -1;
    list().repaint();

    // Uses the row's clamped position rather than the mouse's, so the drop lands where the last
    // marker pointed.
    const auto target = targetFor (getY());

    // A real move leaves the row where it was dropped until the list is rebuilt; an unchanged slot
    // only needs the layout to snap it back. The repaint below still uses this row, so moveSlot
    // must not delete it before returning.
    if (target != index)
        processor.moveSlot (index, target);
    else
        editor.layoutRows();

    repaint();
}

//==============================================================================
void TonmarrFxEditor::SlotRow::PowerButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto body = getLocalBounds().toFloat().reduced (0.5f);
    g.setColour (down ? Palette::panel.brighter (0.06f) : highlighted ? Palette::panel.brighter (0.03f) : Palette::panel);
    g.fillRoundedRectangle (body, 6.0f);
    g.setColour (Palette::outline);
    g.drawRoundedRectangle (body, 6.0f, 1.0f);

    // A disabled button never looks lit, even when its toggle is on.
    const auto on = getToggleState() && isEnabled();
    auto colour = on ? Palette::accent : Palette::textSecondary;

    if (! isEnabled())
        colour = colour.withAlpha (0.5f);
    else if (down || (highlighted && ! on))
        colour = on ? Palette::accent.brighter (0.12f) : Palette::textPrimary.withAlpha (0.7f);

    // All sizes follow from the shorter inner side: a 30 by 26 button gives s = 13, a stroke of
    // 1.2 (the lower limit, as 0.09 * 13 is 1.17) and a radius of 4.68.
    const auto inner = body.reduced (6.0f);
    const auto s = juce::jmin (inner.getWidth(), inner.getHeight());
    const auto stroke = juce::jmax (0.09f * s, 1.2f);
    const auto centre = inner.getCentre().translated (0.0f, 0.03f * s);
    const auto radius = 0.36f * s;

    juce::Path symbol;
    // Angles run clockwise from the top, so 28 to 332 degrees leaves a gap of 56 degrees there,
    // and the line from the centre passes through it to just above the ring.
    symbol.addCentredArc (centre.x, centre.y, radius, radius, 0.0f,
                          juce::degreesToRadians (28.0f), juce::degreesToRadians (332.0f), true);
    symbol.startNewSubPath (centre);
    symbol.lineTo (centre.x, centre.y - radius - 0.55f * stroke);

    g.setColour (colour);
    g.strokePath (symbol, juce::PathStrokeType (stroke, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}
