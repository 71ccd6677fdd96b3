/*
 * A row keeps only its number and looks its song up through the list at each use, so it has no
 * song until refresh() has given it a row. A right click acts on press and opens the menu. Other
 * clicks act on release, either setting a star on the selected song or selecting the row.
 */
#include "practice/PracticeSongRow.h"
#include "practice/PracticeSongList.h"
#include "look/Palette.h"

PracticeComponent::SongRow::SongRow (PracticeViewModel& m, SongList& l) : model (m), list (l)
{
    editButton.setComponentID ("toolSettings");
    editButton.setTooltip ("Edit this practice song");
    editButton.setTitle ("Edit this practice song");
    addChildComponent (editButton);

    editButton.onClick = [this]
    {
        selectThisRow();
        list.editSong();
    };
}

const PracticeSong* PracticeComponent::SongRow::song() const
{
    const auto index = list.songAtRow (row);
    return index >= 0 ? &model.getSongs()[(size_t) index] : nullptr;
}

void PracticeComponent::SongRow::refresh (int newRow, bool selected)
{
    row = newRow;
    rowSelected = selected;
    // A reused row can land under a resting pointer, so hover is worked out afresh here instead of
    // waiting for an enter or exit.
    hovered = isShowing() && isMouseOver (true) && ! isCurrentlyBlockedByAnotherModalComponent();
    editButton.setVisible (hovered || rowSelected);
    repaint();
}

int PracticeComponent::SongRow::starAt (int x, int y, int width)
{
    const int left = width - 104;

    if (x < left || x > width - 41 || y < 21 || y > 40)
        return 0;

    // In a row 300 wide the stars span x 196 to 259: x 208 gives 60 / 64 + 1 = 1, and x 209 gives
    // 65 / 64 + 1 = 2.
    return juce::jlimit (1, 5, ((x - left) * 5) / 64 + 1);
}

void PracticeComponent::SongRow::resized()
{
    editButton.setBounds (getWidth() - 34, (getHeight() - 28) / 2, 28, 28);
}

void PracticeComponent::SongRow::paint (juce::Graphics& g)
{
    if (! hovered)
        return;

    g.setColour (Palette::accent.withAlpha (rowSelected ? 0.1f : 0.14f));
    g.fillRoundedRectangle (3.0f, 2.0f, (float) getWidth() - 6.0f, (float) getHeight() - 4.0f, 6.0f);
}

void PracticeComponent::SongRow::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    editButton.setVisible (true);
    repaint();
}

void PracticeComponent::SongRow::mouseExit (const juce::MouseEvent&)
{
    // Moving onto the edit button also leaves the row itself; counting children as hovered keeps
    // the button from vanishing under the pointer.
    if (isMouseOver (true))
        return;

    hovered = false;
    editButton.setVisible (rowSelected);
    repaint();
}

void PracticeComponent::SongRow::selectThisRow()
{
    if (const auto* s = song())
    {
        const auto id = s->id;

        for (size_t i = 0; i < model.getSongs().size(); ++i)
            if (model.getSongs()[i].id == id && (int) i != model.getSelectedIndex())
                list.selectSong ((int) i);
    }
}

void PracticeComponent::SongRow::mouseDown (const juce::MouseEvent& e)
{
    if (! e.mods.isPopupMenu())
        return;

    if (const auto* s = song())
    {
        // Copied first, so the menu does not depend on a song pointer taken before the selection
        // changed.
        const auto id = s->id;
        list.listBox().selectRow (row);
        list.showSongMenu (id, *this);
    }
}

void PracticeComponent::SongRow::mouseUp (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
        return;

    auto* selected = model.getSelectedSong();
    const auto* s = song();

    if (s == nullptr)
        return;

    // Stars react only on a row that was already selected; the first click on another row just
    // selects it. Clicking the current rating passes 0, which clears it.
    if (selected == s)
    {
        const auto star = starAt (e.x, e.y, getWidth());

        if (star > 0)
        {
            list.setSelectedRating (star == selected->rating ? 0 : star);
            repaint();
            list.listBox().repaintRow (row);
            return;
        }
    }

    list.hideJournal();
    selectThisRow();
}
