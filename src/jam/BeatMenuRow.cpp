/*
 * Keeps the star's state in the row itself, so a press updates it without rebuilding the menu.
 */
#include "jam/BeatMenuRow.h"

BeatMenuRow::BeatMenuRow (const juce::String& name, bool isFavourite, bool current, std::function<void()> onStar)
    : StarMenuItem (name, current, nullptr), favourite (isFavourite), onStarClicked (std::move (onStar))
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void BeatMenuRow::getIdealSize (int& idealWidth, int& idealHeight)
{
    idealWidth = 370;
    idealHeight = 30;
}

void BeatMenuRow::toggleFavourite()
{
    // Runs before the flip, so the callback still sees the old state and must not delete the row.
    if (onStarClicked != nullptr)
        onStarClicked();

    favourite = ! favourite;
}
