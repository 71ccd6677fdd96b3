#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <memory>

#include "jam/JamExportFolder.h"
#include "platform/Hook.h"

class RiffRecorder;
class Transport;
class DialogHost;

// The FILE menu's exports of the Jam view: each loop as a WAV (Export
// loops), the jam with its drums bounced to the bar line (Export mix), and
// that mix handed to Practice as a new song (Send mix to Practice). All go
// into the jam's folder of the export root (JamExportFolder); outcomes go to
// the view's status line.
//
// The view owns it and sets the hooks once; dialogs and choosers are
// asynchronous and their results do nothing once the view is gone. Message
// thread only.
class JamExports
{
public:
    JamExports (juce::Component& view, RiffRecorder& engine, Transport& transport, juce::File exportsRoot);
    ~JamExports();

    //==============================================================================
    // Hooks, each skipped (or answering empty or false) when unset.
    Hook<juce::String()> getSavedJamName;   // the loaded saved jam's name, empty when none
    Hook<bool()> isCapturing;
    Hook<juce::String (int part)> getPartLabel;
    Hook<void (const juce::String& text, juce::Colour colour)> showStatus;
    Hook<void()> refreshControls;
    Hook<void()> refreshSidebar;
    Hook<void()> clearAllLoops;             // the clear-all confirmation
    Hook<bool (const juce::File& file, const juce::String& title, const juce::String& presetName)> sendToPractice;
    Hook<juce::String()> currentPresetName;

    // The save chooser: title, proposed file and what to do with the choice
    // (an empty File when cancelled). The native chooser unless replaced.
    using ChooseFile = std::function<void (const juce::String& title, const juce::File& proposal,
                                           std::function<void (const juce::File&)> chosen)>;
    ChooseFile chooseSaveFile;

    //==============================================================================
    void showFileMenu (juce::Component& fileButton);

    void withJamExportFolder (std::function<void (const juce::File& folder)> then);
    void exportLoops (const juce::File& folder);
    void exportLoop (const juce::File& folder, int part, std::function<void()> then);
    void exportMix (const juce::File& folder);
    void sendMixToPractice (const juce::File& folder);
    void discardEmptyExportFolder (const juce::File& folder)   { exportFolder.discardIfEmpty (folder); }

    // A New jam or a loaded jam begins: an unsaved jam's name is asked again.
    void resetJamName()                                         { exportFolder.resetJamName(); }
    JamExportFolder& getExportFolder() noexcept                 { return exportFolder; }

    // Menu ids.
    enum { exportLoopsId = 1, clearAllId = 2, exportMixId = 3, sendToPracticeId = 4 };
    bool canExportLoops() const;
    bool canExportMix() const;
    void runMenuResult (int id);

    static const juce::Colour successColour, failureColour;

private:
    bool capturing() const                       { return isCapturing != nullptr && isCapturing(); }
    void status (const juce::String& text, juce::Colour colour);
    void openFolderNamed (const juce::String& name, std::function<void (const juce::File&)> then);
    bool bounceMix (const juce::File& file);

    juce::Component& view;
    RiffRecorder& engine;
    Transport& transport;
    JamExportFolder exportFolder;
    std::unique_ptr<DialogHost> dialogs;
    std::unique_ptr<juce::FileChooser> chooser;

    JUCE_DECLARE_NON_COPYABLE (JamExports)
};
