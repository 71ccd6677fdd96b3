#pragma once

#include "jam/JamAutosave.h"
#include "jam/JamSidebar.h"
#include <juce_gui_basics/juce_gui_basics.h>

class JamLoopSurface;
class JamSessionsList;
class RiffEditorComponent;
class Metronome;
class RiffRecorderComponent;
class Transport;

// The Jam view's saved jams: builds the sessions list and the loop display
// into the view's slots, runs the automatic save on the view's tick, starts
// a New jam when JAM opens (first entry, another preset), saves when JAM
// closes and at quit (a rescue copy when that fails), and loads the jam a
// row of the list picks; the view's Delete key deletes the selected jam
// only while the SESSIONS list shows. A hub: the saving is JamAutosave's and
// JamTakeSave's, the rows JamSessionsList's, the painting JamLoopSurface's.
//
// The owner (the main component) builds it after the view got the library
// and destroys it before the view. Message thread only.
class JamSessions : private juce::KeyListener,
                    private JamSidebar::SearchListener
{
public:
    JamSessions (RiffRecorderComponent& view, RiffManager& library, RiffRecorder& looper,
                 Transport& transport, Metronome& metronome);
    ~JamSessions();

    // JAM opens and closes, with the name of the preset that plays.
    void enterJam (const juce::String& presetName);
    void leaveJam (const juce::String& presetName);
    // The program ends: the take is saved, or kept in a rescue copy (logged).
    void saveAtQuit();

    // Fills both parts' scene boxes from the rig's scene captions and shows
    // or hides the scene row (the main component calls it when the scenes change).
    void refreshSceneChoices();
    // The Jam Manager's linked-preset box lists the presets of the library now.
    void refreshPresetChoices();

    // A saved jam into the looper, after the take in it was saved; false
    // when the save or the load failed (the status line says which).
    bool loadJam (int index);

    // The Jam Manager shares the autosave's take: one identity of the jam in
    // the looper, and the take it keeps before a load goes through the
    // autosave's forced save. It opens on the library's selected jam after
    // the take was saved, its edits of the jam in the looper reach the
    // looper and the view at once (so the next automatic save keeps them),
    // DONE loads its jam, and it closes when its jam is deleted.
    void linkJamManager (RiffEditorComponent& manager);

    JamAutosave& getAutosave() noexcept                     { return autosave; }
    JamSessionsList& getSessionsList() noexcept             { return *sessionsList; }
    JamLoopSurface& getLoopSurface() noexcept               { return *loopSurface; }

private:
    void wireAutosave();
    void wireSessionsList();
    void wireView();
    void startedNewJam();
    void jamManagerOpening();
    void jamManagerEdited();
    void sidebarSearchChanged() override;
    void status (const juce::String& text, bool failure);
    bool keyPressed (const juce::KeyPress& key, juce::Component* origin) override;

    RiffRecorderComponent& view;
    RiffManager& library;
    RiffRecorder& looper;
    Metronome& metronome;
    JamAutosave autosave;
    JamSessionsList* sessionsList = nullptr;   // owned by the view's sidebar
    JamLoopSurface* loopSurface = nullptr;     // owned by the view

    RiffEditorComponent* linkedManager = nullptr;
    bool managerEditPending = false;   // a Jam Manager edit made during a take

    JUCE_DECLARE_NON_COPYABLE (JamSessions)
};
