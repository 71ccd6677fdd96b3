#pragma once

#include "journal/LearningSong.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

// The Song Explorer pane of the Practice view: the catalog of songs to learn.
// For now it shows its caption, its BACK control and the status text the
// Practice view gives it; the catalog itself is yet to come.
//
// Hooks the view sets: onBack (BACK was pressed) and onAddToSetlist (a
// catalog song is to go to a setlist). Message thread only.
class LearningPathsComponent : public juce::Component
{
public:
    LearningPathsComponent();
    ~LearningPathsComponent() override;

    // A line such as "Added to Gig", shown under the caption.
    void setStatusText (const juce::String& text);
    juce::String getStatusText() const   { return statusText; }

    std::function<void()> onBack;
    std::function<void (const LearningSong&)> onAddToSetlist;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    juce::TextButton backButton { "BACK" };
    juce::String statusText;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LearningPathsComponent)
};
