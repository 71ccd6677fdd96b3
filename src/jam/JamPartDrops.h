#pragma once

#include "sources/JamImportJob.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <memory>
#include "platform/Hook.h"

class RiffRecorder;

// Audio files brought onto the Jam view's parts: dropped from outside (file
// drags), dragged from the LOOPS tree (a text description holding the path),
// or chosen with "Add audio..." of a part's waveform menu. It finds the part
// under the pointer from the view's drop areas (each part's row and strip),
// keeps the part under a drag for the strips' highlight, decodes the file on
// a thread of its own (JamImportJob) into the part and tells the outcome in
// the status line, with the part's bars and whether the file was longer than
// a part holds.
//
// The Jam view owns it, forwards its drag-and-drop operations and sets the
// hooks once. Message thread only.
class JamPartDrops
{
public:
    explicit JamPartDrops (RiffRecorder& engine);
    ~JamPartDrops();

    // Hooks, skipped (or answering empty or false) when unset.
    Hook<juce::Rectangle<int> (int part)> getPartRow, getPartStrip;
    Hook<bool()> isJamManagerOpen;
    Hook<bool()> isCapturing;
    Hook<juce::String (int part)> getPartName;   // the jam's name of the part, may be empty
    Hook<void (const juce::String& text, juce::Colour colour)> showStatus;
    Hook<void()> refreshControls;
    Hook<void (juce::Rectangle<int> area)> repaintArea;
    Hook<juce::File()> getLoopFolder;           // where "Add audio..." starts
    // The chooser of "Add audio...": title, start folder, and the choice
    // (an empty File when cancelled). The native chooser unless replaced.
    Hook<void (const juce::String& title, const juce::File& start, std::function<void (const juce::File&)> chosen)> chooseAudioFile;

    // The part (0 A, 1 B) at a point of the view, or -1.
    int partAt (juce::Point<int> point) const;
    int getDropHoverPart() const noexcept                 { return dropHoverPart; }

    // Outside drags.
    bool isInterestedInFiles (const juce::StringArray& files) const;
    void dragMoved (juce::Point<int> point);              // drag enter and move
    void dragExited();
    void filesDropped (const juce::StringArray& files, juce::Point<int> point);

    // Drags from the LOOPS tree: the description is the file's full path.
    static bool isLoopDescription (const juce::var& description);

    // A part's name, or "Verse" for A and "Chorus" for B when it has none.
    juce::String partDisplayName (int part) const;

    // The file into the part through the import thread; the outcome in the status line.
    void importAudio (const juce::File& file, int part, juce::Colour failure);
    bool isImporting() const noexcept                     { return importJob.isRunning(); }
    juce::String importedText (const juce::File& file, int part, bool truncated) const;
    // "Add audio...": the chooser starts in the loop folder, else the music folder.
    void addAudioToPart (int part);

    static const juce::Colour accentColour, failureColour, addFailureColour;

private:
    void repaintParts();
    void followImportedPart (int part);

    RiffRecorder& engine;
    int dropHoverPart = -1;
    std::unique_ptr<juce::FileChooser> chooser;
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);
    JamImportJob importJob;

    JUCE_DECLARE_NON_COPYABLE (JamPartDrops)
};
