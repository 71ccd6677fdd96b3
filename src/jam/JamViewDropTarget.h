#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class JamPartDrops;

// The Jam view's drop handling: audio files dragged from outside and loops
// dragged from the LOOPS tree go to the part drops once they are attached
// (setPartDrops); before that the view takes no drags. The view derives from
// it, so that it stays the target of its drags. Message thread only.
class JamViewDropTarget : public juce::FileDragAndDropTarget,
                          public juce::DragAndDropTarget
{
public:
    // Audio files dropped onto the parts (from outside and from the LOOPS tree); not owned.
    void setPartDrops (JamPartDrops* drops) noexcept        { partDrops = drops; }
    JamPartDrops* getPartDrops() const noexcept             { return partDrops; }
    // The part under a drag in progress (0 A, 1 B), or -1.
    int getDropHoverPart() const noexcept;

    bool isInterestedInFileDrag (const juce::StringArray&) override;
    void fileDragEnter (const juce::StringArray&, int x, int y) override;
    void fileDragMove (const juce::StringArray&, int x, int y) override;
    void fileDragExit (const juce::StringArray&) override;
    void filesDropped (const juce::StringArray&, int x, int y) override;
    bool isInterestedInDragSource (const SourceDetails&) override;
    void itemDragEnter (const SourceDetails&) override;
    void itemDragMove (const SourceDetails&) override;
    void itemDragExit (const SourceDetails&) override;
    void itemDropped (const SourceDetails&) override;

private:
    JamPartDrops* partDrops = nullptr;
};
