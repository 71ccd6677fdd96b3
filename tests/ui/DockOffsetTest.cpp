// Where a docked window's content starts beside the main window's header.

#include "ui/DetachedWindows.h"

#include <gtest/gtest.h>

TEST (DockOffset, TheInsetLinesTheContentUpWithTheHeaderWithinItsLimit)
{
    struct Case { int targetY, windowTop; float scale; int limit, inset, y; };
    const Case cases[] = {
        { 337, 299, 1.0f, 16, 16, 321 },    // 38 px below: the Practice window's inset stops at 16
        { 337, 299, 1.0f, 8, 8, 329 },      // the Jam window's at 8
        { 309, 299, 1.0f, 16, 10, 299 },    // within the limit: the window's top stays
        { 314, 299, 1.5f, 16, 10, 299 },    // unscaled inset: 15 px at 1.5 are 10
        { 290, 299, 1.0f, 16, 0, 290 },     // a header above the window's top: no inset
        { 337, 299, 0.0f, 16, 16, 321 },    // no scale counts as 1
    };

    for (const auto& c : cases)
    {
        const auto offset = computeDockOffset (c.targetY, c.windowTop, c.scale, c.limit);
        EXPECT_EQ (offset.inset, c.inset) << c.targetY << " " << c.scale << " " << c.limit;
        EXPECT_EQ (offset.y, c.y) << c.targetY << " " << c.scale << " " << c.limit;
    }
}
