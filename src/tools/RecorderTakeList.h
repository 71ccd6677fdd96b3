#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include "platform/Hook.h"

class AudioRecorder;
class RecorderTakeFiles;

// The recorder panel's list of take files: row 0 closes the take, the others
// are the song's files with their lengths. A click plays or loads a file,
// Delete moves the selected ones to the trash, the right button offers play,
// rename, show and delete. The owner sets closeTake, togglePlayback and
// refreshList (read the files again). Message thread only.
class RecorderTakeList : private juce::ListBoxModel
{
public:
    RecorderTakeList (AudioRecorder& recorder, RecorderTakeFiles& files);
    ~RecorderTakeList() override;

    Hook<void()> closeTake, togglePlayback, refreshList;

    juce::ListBox& getListBox() noexcept   { return list; }

    // Shows the files read last, the take's own one selected.
    void showFiles();

private:
    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;
    void returnKeyPressed (int lastRowSelected) override;
    void deleteKeyPressed (int lastRowSelected) override;
    juce::String getTooltipForRow (int row) override;
    void showRowMenu (int row, const juce::File& file);
    const juce::Array<juce::File>& takeFiles() const;

    AudioRecorder& recorder;
    RecorderTakeFiles& files;
    juce::ListBox list { "Takes", this };

    friend class RecorderComponentInspector;   // tests click rows in place

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RecorderTakeList)
};
