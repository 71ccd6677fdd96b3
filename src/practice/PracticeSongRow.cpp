#include "practice/PracticeSongRow.h"
#include "practice/PracticeSongMenus.h"
#include "look/Palette.h"

PracticeComponent::SongRow::SongRow (PracticeComponent& o) : owner (o)
{
    editButton.setComponentID ("toolSettings");
    editButton.setTooltip ("Edit this practice song");
    editButton.setTitle ("Edit this practice song");
    addChildComponent (editButton);

    editButton.onClick = [this]
    {
        selectThisRow();
        owner.setManagerVisible (true);
    };
}

const PracticeSong* PracticeComponent::SongRow::song() const
{
    if (! juce::isPositiveAndBelow (row, (int) owner.visibleSongs.size()))
        return nullptr;

    return &owner.library.songs[(size_t) owner.visibleSongs[(size_t) row]];
}

void PracticeComponent::SongRow::refresh (int newRow, bool selected)
{
    row = newRow;
    rowSelected = selected;
    hovered = isShowing() && isMouseOver (true) && ! isCurrentlyBlockedByAnotherModalComponent();
    editButton.setVisible (hovered || rowSelected);
    repaint();
}

int PracticeComponent::SongRow::starAt (int x, int y, int width)
{
    const int left = width - 104;

    if (x < left || x > width - 41 || y < 21 || y > 40)
        return 0;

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

        for (size_t i = 0; i < owner.library.songs.size(); ++i)
            if (owner.library.songs[i].id == id && (int) i != owner.selectedSong)
                owner.selectSong ((int) i);
    }
}

void PracticeComponent::SongRow::mouseDown (const juce::MouseEvent& e)
{
    if (! e.mods.isPopupMenu())
        return;

    if (const auto* s = song())
    {
        const auto id = s->id;
        owner.songList.selectRow (row);
        owner.songMenus->showSongContextMenu (id, *this);
    }
}

void PracticeComponent::SongRow::mouseUp (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
        return;

    auto* selected = owner.getSelectedSongPtr();
    const auto* s = song();

    if (s == nullptr)
        return;

    if (selected == s)
    {
        const auto star = starAt (e.x, e.y, getWidth());

        if (star > 0)
        {
            selected->rating = star == selected->rating ? 0 : star;
            owner.ratingStars.setRating (selected->rating, false);
            owner.dirty = true;
            repaint();
            owner.songList.repaintRow (row);
            return;
        }
    }

    if (owner.journalVisible)
        owner.setJournalVisible (false);

    selectThisRow();
}
