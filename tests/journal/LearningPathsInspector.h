#pragma once

// The Song Explorer's controls in place, for the tests.

#include "journal/LearningPathsComponent.h"

class LearningPathsInspector
{
public:
    explicit LearningPathsInspector (LearningPathsComponent& view) : v (view) {}

    using Row = LearningPathsComponent::Row;

    auto& titleLabel()      { return v.titleLabel; }
    auto& subtitleLabel()   { return v.subtitleLabel; }
    auto& countsLabel()     { return v.countsLabel; }
    auto& pageLabel()       { return v.pageLabel; }
    auto& heading (int p)   { return v.headings[p]; }
    auto& backButton()      { return v.backButton; }
    auto& previousButton()  { return v.previousButton; }
    auto& nextButton()      { return v.nextButton; }
    auto& searchEditor()    { return v.searchEditor; }
    auto& levelBox()        { return v.levelBox; }
    auto& list()            { return v.list; }

    // The row component of that row of the current page, or null.
    Row* row (int r)   { return dynamic_cast<Row*> (v.list.getComponentForRowNumber (r)); }

private:
    LearningPathsComponent& v;
};
