#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <memory>

#include "sources/BeatProject.h"
#include "platform/Hook.h"

class RiffRecorder;
class Transport;
class DialogHost;

// How beats reach My Beats and a Jam part: a beat offered from a beat link
// or an imported file is saved after the player agrees (under a new name and
// identity when a matching beat is there already), a My Beats beat is put on
// a part, and the beat menu's rename and delete dialogs. Outcomes go to the
// view's status line; errors of the menu dialogs to a "My Beats" warning.
//
// Every dialog's answer does nothing once the view is gone or the active
// profile folder has changed since the dialog opened. The Jam view owns it
// and sets the hooks once. Message thread only.
class MyBeatsFlows
{
public:
    MyBeatsFlows (juce::Component& view, RiffRecorder& engine, Transport& transport);
    ~MyBeatsFlows();

    // Hooks, skipped (or answering false) when unset.
    Hook<void (const juce::String& text)> showStatus;
    Hook<bool()> isCapturing;
    Hook<void()> refreshControls;
    // The active profile folder; ProfileStore's unless replaced.
    Hook<juce::File()> getProfileFolder;

    // The beat import chooser ("Import beat to My Beats").
    void importBeatFile();
    // A beat file chosen or dropped: read and offered.
    void importBeatFrom (const juce::File& file);
    // Offers the beat for My Beats; ignored while an offer is open.
    void saveBeatToMyBeats (const BeatProject& beat);
    // Puts a beat on part 0 (A) or 1 (B): SONG mode and 4/4 only.
    void useBeat (int part, const BeatProject& beat);

    void showRenameBeatDialog (const BeatProject& beat, const juce::File& profileFolder);
    void confirmDeleteBeat (const BeatProject& beat, const juce::File& profileFolder);

    bool isOfferOpen() const noexcept    { return beatOfferOpen; }

    static const char* const savedMessage;

private:
    juce::File profile() const;
    juce::File beatsFolder() const;
    void status (const juce::String& text);
    bool isDuplicate (const BeatProject& beat) const;
    void saveRenamedCopy (const BeatProject& beat, const juce::String& name);
    void warn (const juce::String& error);

    juce::Component& view;
    RiffRecorder& engine;
    Transport& transport;
    std::unique_ptr<DialogHost> dialogs;
    std::unique_ptr<juce::FileChooser> chooser;
    bool beatOfferOpen = false;

    JUCE_DECLARE_NON_COPYABLE (MyBeatsFlows)
};
