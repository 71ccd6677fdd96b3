#pragma once

#include "ui/ReportContext.h"
#include "ui/StatusBanner.h"
#include <juce_gui_basics/juce_gui_basics.h>

class AudioEngine;
class HeaderView;
class MainViewModes;
class OutputMutePolicy;
class PresetController;
class RigSession;
class SceneCommands;
class SceneEngine;
class SetlistController;

// What the main window reports of its state: the status banner of the
// header (the most urgent audio problem), and the session, audio and plug-in
// texts of crash and hang reports and of the feedback form's set-up
// details. The main component owns it and calls it from its timer duties.
// Message thread only.
class MainStatusReports
{
public:
    struct Sources
    {
        AudioEngine& engine;
        OutputMutePolicy& mutePolicy;
        HeaderView& header;
        MainViewModes& viewModes;
        PresetController& presets;
        SceneEngine& sceneEngine;
        SceneCommands& sceneCommands;
        SetlistController& setlists;
        RigSession& rigSession;
    };

    explicit MainStatusReports (Sources);

    // The status banner names the most urgent audio problem; force looks
    // at the media folder on disk again and rewrites the banner.
    void updateStatusBanner (bool force);
    // The session, audio and plug-in texts of crash and hang reports.
    void updateWatchdogContext();
    ReportContext::Session describeSession() const;
    // The set-up description the feedback form offers to send.
    juce::String buildSetupDetails() const;

private:
    Sources sources;
    StatusBanner::State bannerState;
    bool mediaFolderMissing = false;    // as the last forced banner update found it
    juce::String lastAudioDescription;

    JUCE_DECLARE_NON_COPYABLE (MainStatusReports)
};
