#pragma once

// The sizes the Jam view asks its window for, from its page, its loops and
// its sidebar: bar width, base height, preferred and minimum width and the
// maximum height. Pure; the view fills the inputs from the engine and its
// state.
struct JamSizeRules
{
    bool looper = false, two = false;
    int barsA = 4, barsB = 4;
    bool library = false, sidebarCollapsed = false;
    float sidebarScale = 1.0f;
    bool jamManagerOpen = false, scenesShown = false;
    int displayUserWidth = 0;       // 0 without a main display
    int loopsTreeRows = 0;          // rows the LOOPS tree shows (expanded, on LOOPS)
    bool sidebarShowsLoops = false;

    int bars (int part) const;
    int sidebarWidth() const;
    int getBarWidth() const;
    int getBaseHeight() const;
    int getPreferredWidth() const;
    int getMinimumWidth() const;
    int getMaximumHeight() const;
    bool needsExtraHeight() const    { return getMaximumHeight() > getBaseHeight(); }

private:
    int contentWidth() const;
};
