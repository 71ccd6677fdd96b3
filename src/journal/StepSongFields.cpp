/*
 * Offers the library's songs in a box and turns the choice into the song part of a step. The
 * selected item id drives everything: chosenSong maps it to an entry of songs, updateVisibility
 * picks the speed or the metronome fields from it, and getSongPart builds its result from it. The
 * step given at the start is kept as a copy, so that whatever the choice does not touch comes back
 * unchanged.
 */
#include "journal/StepSongFields.h"
#include "practice/PracticeLibrary.h"
#include "look/Palette.h"
#include "look/UiFonts.h"

#include <algorithm>

StepSongFields::StepSongFields (const JournalRoutine::Step& step, const PracticeLibrary* library)
    : click (step), original (step)
{
    song.getProperties().set ("nameDropdown", true);
    song.setTitle ("Song");
    song.setTooltip ("A Practice song this exercise opens, with its preset");
    song.addItem ("No song", noSongId);

    // The pointers into the library serve only for sorting here; what is needed later is copied
    // into songs.
    std::vector<const PracticeSong*> sorted;

    if (library != nullptr)
        for (const auto& s : library->songs)
            sorted.push_back (&s);

    // Natural order puts "Song 2" before "Song 10", and the stable sort leaves equal titles in
    // library order.
    std::stable_sort (sorted.begin(), sorted.end(),
                      [] (const PracticeSong* a, const PracticeSong* b) { return a->title.compareNatural (b->title) < 0; });

    int selected = noSongId;

    for (auto* s : sorted)
    {
        // Taken before the push, so the first song, at index 0, gets id 2, just after noSongId.
        const auto id = (int) songs.size() + 2;
        songs.push_back ({ s->id, s->speed });
        song.addItem ((s->title.isNotEmpty() ? s->title : juce::String ("Untitled song"))
                          + (s->artist.isNotEmpty() ? juce::String::fromUTF8 (" \xc2\xb7 ") + s->artist : juce::String()),
                      id);

        if (s->id == step.songId && step.songId.isNotEmpty())
            selected = id;
    }

    if (step.songId.isNotEmpty() && selected == noSongId)
    {
        song.addItem ("(this song is no longer in the library)", missingSongId);
        selected = missingSongId;
    }

    song.setSelectedId (selected, juce::dontSendNotification);
    // Attached after the selection is set, and the selection sends no message, so opening the
    // dialog keeps the step's own speed instead of taking the library's.
    song.onChange = [this] { songChosen(); };

    speed.setInputRestrictions (3, "0123456789");
    speed.setJustification (juce::Justification::centred);
    speed.setTitle ("Speed percent");
    speed.setTooltip ("The song's speed for this exercise, 50 to 150%");
    speed.setText (juce::String (juce::roundToInt (step.speed * 100.0)), false);
    speedLabel.setColour (juce::Label::textColourId, Palette::textSecondary);

    addAndMakeVisible (song);
    addChildComponent (speed);
    addChildComponent (speedLabel);
    addChildComponent (click);
    setSize (380, 90);
    updateVisibility();
}

const StepSongFields::Choice* StepSongFields::chosenSong() const
{
    const int index = song.getSelectedId() - 2;
    // "No song" gives index -1 and an empty selection -2; both fail the range test and return
    // null, as does the missing song's id, which has to lie beyond those of the listed songs.
    return juce::isPositiveAndBelow (index, (int) songs.size()) ? &songs[(size_t) index] : nullptr;
}

bool StepSongFields::hasSong() const
{
    return chosenSong() != nullptr || song.getSelectedId() == missingSongId;
}

void StepSongFields::songChosen()
{
    const auto* chosen = chosenSong();
    // A new choice replaces any typed speed with the song's own, so 0.75 shows as 75.
    speed.setText (juce::String (chosen != nullptr ? juce::roundToInt (chosen->speed * 100.0) : 100), false);
    updateVisibility();
}

void StepSongFields::updateVisibility()
{
    const int id = song.getSelectedId();
    const bool librarySong = chosenSong() != nullptr;
    speed.setVisible (librarySong);
    speedLabel.setVisible (librarySong);
    // The metronome row and the speed row overlap in resized, so they must not show together. A
    // missing song shows neither.
    click.setVisible (id == noSongId || id == 0);
    // The "Speed" caption is painted, not a child component, so it needs a repaint to follow the
    // field.
    repaint();
}

JournalRoutine::Step StepSongFields::getSongPart() const
{
    auto part = original;

    if (song.getSelectedId() == missingSongId)
        return part;

    if (const auto* chosen = chosenSong())
    {
        if (chosen->id != original.songId)
        {
            // A part and its range belong to the song they were set in, so they are dropped when
            // another is chosen and kept when the song is the same.
            part.part.clear();
            part.from = part.to = 0.0;
        }

        part.songId = chosen->id;
        const int percent = speed.getText().getIntValue();
        // 75 gives 0.75 and 20 is raised to 0.5; an empty or zero field falls back on the song's
        // own speed.
        part.speed = percent > 0 ? juce::jlimit (0.5, 1.5, percent / 100.0) : chosen->speed;
        return part;
    }

    part.songId.clear();
    part.part.clear();
    part.from = part.to = 0.0;
    part.speed = 1.0;
    return part;
}

void StepSongFields::paint (juce::Graphics& g)
{
    g.setColour (findColour (juce::AlertWindow::textColourId));
    g.setFont (uiFont (12.0f));
    g.drawText ("Song", 0, 0, getWidth(), 14, juce::Justification::centredLeft, false);

    if (speed.isVisible())
        g.drawText ("Speed", 0, 54, getWidth(), 14, juce::Justification::centredLeft, false);
}

void StepSongFields::resized()
{
    // The boxes start 18 and 14 pixels below their captions' tops, which paint sets at 0 and 54.
    song.setBounds (0, 18, getWidth(), 22);
    speed.setBounds (0, 68, 64, 22);
    speedLabel.setBounds (70, 68, juce::jmax (0, getWidth() - 70), 22);
    click.setBounds (0, 52, getWidth(), 30);
}
