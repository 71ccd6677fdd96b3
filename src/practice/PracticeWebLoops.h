#pragma once

#include "practice/PracticeComponent.h"
#include "platform/Hook.h"

// Web loops in the Practice view: a loop arriving as a tonmarr:// link or a
// .tonmarr-practice file is filed under a song the player picks in the import
// dialog; a song's "Web loops" menu imports pasted links and files, opens
// the song or one of its loops on the web looper page, and renames or removes
// a saved loop.
//
// At most one import dialog or web-loop message is open; a request arriving
// meanwhile raises that window and is dropped with a note in the status line.
// Dialogs are asynchronous and their callbacks do nothing once the view is
// gone. Pages go out through the view's openUrl hook only. Message thread only.
class PracticeComponent::WebLoops
{
public:
    // What the view does for an import; WebLoops calls only the ones that are set.
    struct Actions
    {
        // Loads the selected song's track when another song or track was chosen meanwhile.
        Hook<void()> reloadIfChanged;
        // Fills the song editor from the selected song again.
        Hook<void()> refreshEditor;
        Hook<void()> saveChanges;
        // Opens the song editor.
        Hook<void()> showManager;
        // Counts the time from now as practice away from the view.
        Hook<void()> startLinkTiming;
    };

    using OpenUrl = std::function<bool (const juce::URL&)>;

    // Dialogs open over the view; openUrl is the view's hook, read at each use.
    WebLoops (juce::Component& view, PracticeViewModel& model, const OpenUrl& openUrl, Actions actions);

    void importFile (const juce::File& file);
    void importLink (const juce::String& link);
    void showImportDialog (const WebLoop& loop);
    void showMessage (const juce::String& text);

    void addMenu (juce::PopupMenu& menu, const juce::String& songId) const;
    bool handleMenuResult (int result, const juce::String& songId);

    // Opens the selected song's only saved loop on the web looper, or offers
    // a menu of them at the target; false when the song has none.
    bool openSelectedSongsLoop (juce::Component& menuTarget);

    // The import dialog's preselected destination: 0 for a new entry, else
    // 1 + the library index of the unique best-matching song.
    int preselectedDestination (const WebLoop& loop) const;

    static constexpr const char* droppedRequestText = "A web loop arrived while another import was open; send it again.";

private:
    struct ImportChoice
    {
        WebLoop loop;
        juce::StringArray songIds;   // behind the destinations; first empty, a new entry
    };

    void import (const std::function<bool (WebLoop&, juce::String&)>& decode);
    // Raises the open web-loop window; true when there is one.
    bool raiseOpenDialog();
    void commitImport (int result, juce::AlertWindow& dialog, const ImportChoice& choice);
    void showPasteDialog();
    void showFileDialog();
    void openSongPage (const juce::String& songId);
    void openSavedLoop (const juce::String& songId, int index);
    void showRenameDialog (const juce::String& songId, int index);
    void removeSavedLoop (const juce::String& songId, int index);
    void openSelectedSongsLoopAt (int index);
    void saveChanges();

    juce::Component& view;
    PracticeViewModel& model;
    const OpenUrl& openUrl;
    const Actions actions;
    juce::Component::SafePointer<juce::AlertWindow> openDialog;
    std::unique_ptr<juce::FileChooser> fileChooser;

    JUCE_DECLARE_WEAK_REFERENCEABLE (WebLoops)
};

// "mm:ss.mmm" of seconds to the nearest millisecond; minutes grow past two
// digits when needed (75.5 gives 01:15.500).
juce::String formatLoopTime (double seconds);
