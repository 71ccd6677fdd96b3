#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <memory>

#include "jam/LoopFolderScan.h"
#include "platform/Hook.h"

// The LOOPS tab of the Jam sidebar: a tree of the loop folder with the
// folders that hold audio, the audio files, and the saved jams' recordings
// under the jam and part names. Folders are listed off the message thread
// (LoopFolderScanner) when they are opened; file rows are dragged onto a
// part (the drag's description is the file's full path). The sidebar holds
// it in its LOOPS slot. Message thread only.
class JamLoopsBrowser : public juce::Component,
                        public juce::DragAndDropContainer
{
public:
    JamLoopsBrowser();
    ~JamLoopsBrowser() override;

    // Hooks, skipped (or answering empty) when unset.
    Hook<juce::String()> getSearch;                     // trimmed, empty unless the LOOPS tab shows
    Hook<juce::File()> getJamsRoot;                     // none without a jam library
    Hook<std::vector<LoopFolderScan::Jam>()> getJams;   // the library's jams in library order
    Hook<void (const juce::String& tooltip)> setFolderTooltip;
    Hook<void()> layoutChanged;                         // rows were opened or closed

    // The loop folder: the jamLoopFolder setting when it names an existing
    // folder, else the media folder.
    static juce::File chooseLoopFolder();
    const juce::File& getLoopFolder() const noexcept    { return loopFolder; }

    // Rebuilds the tree (keeping its openness, or the one from before a search).
    void rebuild();
    // The folder chooser of the folder button.
    void askForLoopFolder();

    juce::TreeView& getTree() noexcept                  { return tree; }
    bool isListing() const                              { return ! scanner.isIdle(); }

    void resized() override;
    // Shown (the LOOPS tab): the tree is read again.
    void visibilityChanged() override;

private:
    class Item;
    class FileRow;

    LoopFolderScan::Request requestFor (const Item& item) const;

    juce::TreeView tree;
    std::unique_ptr<Item> root;
    LoopFolderScanner scanner;
    juce::File loopFolder;
    std::unique_ptr<juce::XmlElement> stateBeforeSearch;
    bool searching = false, rebuilding = false;
    std::unique_ptr<juce::FileChooser> chooser;

    JUCE_DECLARE_WEAK_REFERENCEABLE (JamLoopsBrowser)
    JUCE_DECLARE_NON_COPYABLE (JamLoopsBrowser)
};
