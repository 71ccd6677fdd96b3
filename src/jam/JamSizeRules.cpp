/*
 * Works out the window sizes from plain inputs. Bar width comes first, content width follows from
 * it, and the sidebar and margins are added last.
 */
#include "jam/JamSizeRules.h"
#include <juce_core/juce_core.h>

int JamSizeRules::bars (int part) const
{
    if (looper)
        return 4;

    return juce::jmax (1, part == 0 ? barsA : barsB);
}

int JamSizeRules::sidebarWidth() const
{
    if (! library)
        return 0;

    return sidebarCollapsed ? 48 + 12 : juce::roundToInt (224.0f * sidebarScale) + 12;
}

int JamSizeRules::getBarWidth() const
{
    const auto total = bars (0) + (two ? bars (1) : 0);
    auto room = 564;

    if (displayUserWidth > 0)
        room = juce::jmax (564, displayUserWidth - sidebarWidth() - 112);

    // Bars shrink only when they do not fit: without a display width, four bars need 672 of 564,
    // so each gets 141. Below 72 they stop shrinking and the content outgrows the room.
    return 168 * total <= room ? 168 : juce::jmax (72, room / total);
}

int JamSizeRules::getBaseHeight() const
{
    return jamManagerOpen ? 640 : scenesShown ? 672 : 644;
}

int JamSizeRules::contentWidth() const
{
    const auto barWidth = getBarWidth();
    return barWidth * bars (0) + (two ? barWidth * bars (1) : 0);
}

int JamSizeRules::getPreferredWidth() const
{
    // Each case equals 584 plus sidebarWidth().
    if (jamManagerOpen)
        return ! library ? 584 : sidebarCollapsed ? 644 : juce::roundToInt (224.0f * sidebarScale) + 596;

    auto content = juce::jmax (564, contentWidth());

    if (! looper)
        content = juce::jmax (1288, content);

    return content + 64 + sidebarWidth();
}

int JamSizeRules::getMinimumWidth() const
{
    if (jamManagerOpen)
        return getPreferredWidth();

    const auto floor = ! looper ? 1288 : two ? 564 : 509;
    const auto half = (contentWidth() + 1) / 2;
    return juce::jmax (floor, half) + 64 + sidebarWidth();
}

int JamSizeRules::getMaximumHeight() const
{
    const auto base = getBaseHeight();
    auto extra = 0;

    // Only rows that do not fit add height: with base 644 the tree has 498, so 20 rows of 30 add
    // 102.
    if (library && ! sidebarCollapsed && sidebarShowsLoops)
        extra = juce::jmax (0, 30 * loopsTreeRows - juce::jmax (0, base - 146));

    return base + extra;
}
