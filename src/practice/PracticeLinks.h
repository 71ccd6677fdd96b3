#pragma once

#include "practice/PracticeComponent.h"
#include "platform/Hook.h"

// Opening the selected song's links: its lesson or tab link (or a search for
// one when none is saved, the lesson search with the web looper beside it),
// its local tab or PDF after the file checks, and the right-click menu of the
// link controls. Links go out through the view's openUrl and
// openUrlInNewWindow hooks and files through openFile, each of which reaches
// the platform launcher only; every failure is one line in the status line.
// Message thread only; menu results find the song again by id.
class PracticeComponent::Links
{
public:
    // The view's hooks, read at each use; any may be unset.
    struct Hooks
    {
        const std::function<bool (const juce::URL&)>& openUrl;
        const std::function<bool (const juce::URL&)>& openUrlInNewWindow;
        const std::function<bool (const juce::File&)>& openFile;
    };

    // What the view does for a link; Links calls only the ones that are set.
    struct Actions
    {
        // Counts the time from now as practice away from the view.
        Hook<void()> startLinkTiming;
        // Removes the selected song's lesson (true) or tab (false) link.
        Hook<void (bool lesson)> removeWebLink;
        Hook<void()> removeLocalPdf;
        // The control the tab-or-PDF menu opens at.
        Hook<juce::Component*()> tabMenuTarget;
        // The song's "Web loops" submenu and its results (above 5000).
        Hook<void (juce::PopupMenu&, const juce::String& songId)> addWebLoopMenu;
        Hook<void (int result, const juce::String& songId)> handleWebLoopMenuResult;
    };

    Links (PracticeViewModel& model, Hooks hooks, Actions actions);

    // Opens a web page address (http or https); false when it could not.
    bool openWebLink (const juce::String& text);

    void openSongLink (bool isLesson);
    bool openLocalPdf();
    // kind 0 lesson, 1 tab, 2 local file.
    void showLinkMenu (int kind, juce::Component& target);
    juce::PopupMenu buildLinkMenu (int kind) const;

    // The local tab or PDF the song names, when it may be handed to another
    // program: a regular file (not reached through a link) on a local file
    // system, ending in .pdf and starting with "%PDF-".
    static bool isOpenablePdf (const juce::File& file);

    static constexpr const char* pdfFailedText = "PDF could not be opened. Link it again in the Practice Manager.";

private:
    bool openLink (const juce::String& link, const juce::String& name, bool isLessonSearch);
    void startLinkTiming();

    PracticeViewModel& model;
    const Hooks hooks;
    const Actions actions;

    JUCE_DECLARE_WEAK_REFERENCEABLE (Links)
};
