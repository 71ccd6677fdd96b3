#pragma once

#include "ui/StarMenuItem.h"

// A beat's row in the beat menu: its name, ticked when it is the part's
// beat, with a favourite star whose press toggles the favourite and keeps
// the menu open.
class BeatMenuRow : public StarMenuItem
{
public:
    BeatMenuRow (const juce::String& name, bool favourite, bool current, std::function<void()> onStarClicked);

    void getIdealSize (int& idealWidth, int& idealHeight) override;
    bool isFavouriteShown() const noexcept     { return favourite; }

protected:
    bool isFavourite() const override          { return favourite; }
    void toggleFavourite() override;

private:
    bool favourite;
    std::function<void()> onStarClicked;
};
