/*
 * Lets a test reach a recorder panel's widgets and call its handlers directly, with no real mouse
 * and no wait for the timer. MediaAndTrash puts storage.xml in place for as long as it lives, so a
 * test keeps one in scope while it looks at recordings or trash. The alert helpers work as a pair:
 * waitForAlert runs the message loop until the titled window is on top, and answer presses one of
 * its buttons.
 */
#pragma once

// What the recorder panel's tests use of it in place, and a media folder and
// trash of their own.

#include "app/ProfileStore.h"
#include "support/DesktopFolders.h"
#include "support/TestSupport.h"
#include "tools/RecorderComponent.h"
#include "app/AlertLayout.h"

class RecorderComponentInspector
{
public:
    using R = RecorderComponent;

    static juce::Label& timeDisplay (R& r)            { return r.timeDisplay; }
    static juce::Label& takesCaption (R& r)           { return r.takesCaption; }
    static juce::TextButton& recButton (R& r)         { return r.recButton; }
    static juce::TextButton& playButton (R& r)        { return r.playButton; }
    static juce::TextButton& countInButton (R& r)     { return r.countInButton; }
    static juce::TextButton& trashButton (R& r)       { return r.trashButton; }
    static juce::TextButton& loadButton (R& r)        { return r.loadButton; }
    static juce::ListBox& takeList (R& r)             { return r.takeList.list; }
    static void tick (R& r)                           { r.timerCallback(); }
    static void saveToFile (R& r, const juce::File& f, int kind) { r.takes.saveToFile (f, kind); }
    static void rename (R& r, const juce::File& f)    { r.takes.showRenameDialog (f); }
    static void deleteTakes (R& r, const juce::Array<juce::File>& files) { r.takes.deleteTakes (files); }
    // Calls the list's model with a hand-made single left click, without Shift or Ctrl. The
    // handler has run by the time this returns.
    static void clickRow (R& r, int row)
    {
        const auto now = juce::Time::getCurrentTime();
        const juce::MouseEvent e (juce::Desktop::getInstance().getMainMouseSource(), {}, juce::ModifierKeys::leftButtonModifier,
                                  0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &r.takeList.list, &r.takeList.list, now, {}, now, 1, false);
        r.takeList.listBoxItemClicked (row, e);
    }

    static void click (juce::Button& b)
    {
        b.triggerClick();
        testsupport::pump (30);   // the click arrives as a message
    }
};

namespace recorderpanel
{
    // A media folder named in storage.xml, and the freedesktop folders (the trash among them), while the test runs.
    struct MediaAndTrash
    {
        // Members initialise in this order: the desktop folders stand before getDataRoot is asked,
        // and media takes its path from temp.
        testsupport::DesktopFolders desktop;
        testsupport::TempFolder temp;
        juce::File media = temp / "Media";
        juce::File storage = ProfileStore::getDataRoot().getChildFile ("storage.xml");

        MediaAndTrash()
        {
            media.createDirectory();
            storage.getParentDirectory().createDirectory();
            storage.replaceWithText ("<Storage mediaFolder=\"" + media.getFullPathName() + "\"/>");
        }

        // Runs before the members are destroyed, so the desktop folders still stand when the file
        // is deleted.
        ~MediaAndTrash()   { storage.deleteFile(); }

        // An empty path gives the Recordings folder itself. Nothing is created here.
        juce::File recordings (const juce::String& path = {}) const
        {
            const auto r = media.getChildFile ("Recordings");
            return path.isEmpty() ? r : r.getChildFile (path);
        }

        juce::File trashed (const juce::String& name) const
        {
            // The variable is read at each call, so this has to be asked while the desktop folders
            // are in force.
            return juce::File (juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {})).getChildFile ("Trash/files/" + name);
        }
    };

    // Index 0 is the frontmost modal component; the cast gives null when that is no alert window.
    inline juce::AlertWindow* topAlert()
    {
        return dynamic_cast<juce::AlertWindow*> (juce::ModalComponentManager::getInstance()->getModalComponent (0));
    }

    // The alert of that title once it shows; null when none came.
    inline juce::AlertWindow* waitForAlert (const juce::String& title)
    {
        testsupport::pumpUntil ([&] { return topAlert() != nullptr && topAlert()->getName() == title; }, 5000);
        // The wait may have timed out with another alert on top, so the title is checked again.
        auto* alert = topAlert();
        return alert != nullptr && alert->getName() == title ? alert : nullptr;
    }

    // Presses the first button with exactly this text; without a match nothing is pressed.
    inline void answer (juce::AlertWindow& alert, const juce::String& button)
    {
        for (auto* b : getAlertButtons (alert))
            if (b->getButtonText() == button)
            {
                b->triggerClick();
                break;
            }

        testsupport::pump (60);
    }
}
