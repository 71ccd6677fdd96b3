/*
 * Turns JUCE's two drag interfaces, files from outside and items inside the program, into the same
 * calls on one JamPartDrops object. Both report positions through dragMoved, leave through
 * dragExited and end in filesDropped. Each method checks partDrops for null, since the pointer is
 * set after the view is built and can be taken back while the view lives on.
 */
#include "jam/JamViewDropTarget.h"
#include "jam/JamPartDrops.h"

int JamViewDropTarget::getDropHoverPart() const noexcept
{
    return partDrops != nullptr ? partDrops->getDropHoverPart() : -1;
}

bool JamViewDropTarget::isInterestedInFileDrag (const juce::StringArray& files)
{
    return partDrops != nullptr && partDrops->isInterestedInFiles (files);
}

void JamViewDropTarget::fileDragEnter (const juce::StringArray&, int x, int y)  { if (partDrops != nullptr) partDrops->dragMoved ({ x, y }); }
void JamViewDropTarget::fileDragMove (const juce::StringArray&, int x, int y)   { if (partDrops != nullptr) partDrops->dragMoved ({ x, y }); }
void JamViewDropTarget::fileDragExit (const juce::StringArray&)                 { if (partDrops != nullptr) partDrops->dragExited(); }

void JamViewDropTarget::filesDropped (const juce::StringArray& files, int x, int y)
{
    if (partDrops != nullptr)
        partDrops->filesDropped (files, { x, y });
}

bool JamViewDropTarget::isInterestedInDragSource (const SourceDetails& details)
{
    return partDrops != nullptr && JamPartDrops::isLoopDescription (details.description);
}

void JamViewDropTarget::itemDragEnter (const SourceDetails& d)  { if (partDrops != nullptr) partDrops->dragMoved (d.localPosition.toInt()); }
void JamViewDropTarget::itemDragMove (const SourceDetails& d)   { if (partDrops != nullptr) partDrops->dragMoved (d.localPosition.toInt()); }
void JamViewDropTarget::itemDragExit (const SourceDetails&)     { if (partDrops != nullptr) partDrops->dragExited(); }

void JamViewDropTarget::itemDropped (const SourceDetails& d)
{
    // The item's description serves as the file name, in a list of one, so a loop from the tree
    // lands the same way as a file from outside.
    if (partDrops != nullptr)
        partDrops->filesDropped ({ d.description.toString() }, d.localPosition.toInt());
}
