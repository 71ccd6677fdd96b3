/*
 * Works out a goal's progress from the library afresh on each call and stores nothing. For a song
 * goal, reached and target are stars; for a setlist goal they are counts of songs, so the two
 * numbers mean something only together with the goal's kind. A text goal keeps 0 of 0, which
 * isReached reports as not reached.
 */
#include "journal/JournalGoalProgress.h"
#include "practice/PracticeLibrary.h"

namespace
{
    juce::String starsText (int count)
    {
        return juce::String (count) + (count == 1 ? " star" : " stars");
    }
}

JournalGoalProgress JournalGoalProgress::of (const JournalGoal& goal, const PracticeLibrary* library)
{
    JournalGoalProgress progress;

    if (goal.kind == JournalGoal::Kind::song)
    {
        progress.target = goal.stars;
        const auto* song = library != nullptr ? library->findSong (goal.songId) : nullptr;

        if (song == nullptr)
        {
            progress.text = "This song is no longer in the practice library";
            // The target is already set and reached is still 0, so the stars the goal asks for can
            // still be drawn.
            return progress;
        }

        progress.reached = song->rating;
        progress.text = song->title + juce::String::fromUTF8 ("  \xc2\xb7  ") + juce::String (song->rating)
                        + " of " + starsText (progress.target);
    }
    else if (goal.kind == JournalGoal::Kind::setlist)
    {
        if (library != nullptr)
            for (const auto& s : library->songs)
                if (s.setlists.contains (goal.setlist))
                {
                    ++progress.target;

                    // With a goal of 3 stars and songs rated 5, 3 and 2, this gives "2 of 3 songs
                    // at 3 stars".
                    if (s.rating >= goal.stars)
                        ++progress.reached;
                }

        progress.text = progress.target > 0
                          ? juce::String (progress.reached) + " of " + juce::String (progress.target)
                                + (progress.target == 1 ? " song at " : " songs at ") + starsText (goal.stars)
                          : "No songs in " + goal.setlist;
    }

    return progress;
}
