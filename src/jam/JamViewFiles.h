#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

#include "jam/JamExports.h"
#include "jam/JamPartDrops.h"
#include "jam/JamSidebar.h"
#include "jam/MyBeatsFlows.h"
#include "sources/RiffManager.h"

class DrumPatternBox;
class JamLoopsBrowser;
class RiffRecorder;
class RiffRecorderComponent;
class Transport;

// The Jam view's file side, put into the view's slots: the FILE menu's
// exports, the beat pickers of both parts with My Beats, the beat import and
// offer flows, audio files dropped onto the parts, and the LOOPS tree with
// its search. The main component
// owns it beside the view and builds it after the view. Message thread only.
class JamViewFiles : private JamSidebar::SearchListener,
                     private RiffManager::Listener
{
public:
    JamViewFiles (RiffRecorderComponent& view, RiffRecorder& engine, Transport& transport);
    ~JamViewFiles();

    // A beat handed to the program (a beat link): offered for My Beats.
    void saveBeatToMyBeats (const BeatProject& beat)    { beats.saveBeatToMyBeats (beat); }

    JamExports& getExports() noexcept                   { return exports; }
    MyBeatsFlows& getBeats() noexcept                   { return beats; }
    JamPartDrops& getDrops() noexcept                   { return drops; }
    DrumPatternBox& getBeatBox (int part) noexcept      { return *beatBoxes[part == 1 ? 1 : 0]; }
    JamLoopsBrowser& getLoopsBrowser() noexcept         { return *loopsBrowser; }

    // A beat chooser elsewhere (the Jam Manager's) renames and deletes My
    // Beats beats through the same flows as the parts' choosers.
    void shareMyBeats (DrumPatternBox& box);

    // The view got its jam library: the LOOPS tree shows the saved jams'
    // recordings as they change. Once; the library outlives this.
    void libraryAttached (RiffManager& library);

private:
    void sidebarSearchChanged() override;
    void jamsChanged() override                         { sidebarSearchChanged(); }
    void installBeatBox (int part);
    void installLoopsBrowser();

    RiffRecorderComponent& view;
    RiffRecorder& engine;
    JamExports exports;
    MyBeatsFlows beats;
    JamPartDrops drops;
    DrumPatternBox* beatBoxes[2] {};
    JamLoopsBrowser* loopsBrowser = nullptr;
    RiffManager* jamLibrary = nullptr;

    JUCE_DECLARE_NON_COPYABLE (JamViewFiles)
};
