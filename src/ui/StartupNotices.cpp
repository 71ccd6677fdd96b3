/*
 * Decides which notice to show at start-up, builds its text and opens it as an alert once the
 * owner is on screen. Each prompt or notice goes through WhenShowing, so its text, button list and
 * callbacks are copied and may be used long after the calling function has returned. A start-up
 * crash prompt can carry a follow-up function that opens the unreadable-data notice once the
 * prompt is answered. The recorder and plug-in fault notices take their news from stored state and
 * clear or consume it as they read, so the same event is not told again.
 */
#include "ui/StartupNotices.h"
#include "app/AlertLayout.h"
#include "app/Diagnostics.h"
#include "app/LaunchGuard.h"
#include "app/ProfileBackups.h"
#include "app/ProfileStore.h"
#include "app/UiSettings.h"
#include "audio/PluginChain.h"
#include "platform/Launcher.h"

namespace
{
    // Runs show once the owner is on screen, or after about 10 s anyway (a
    // minimised window); nothing when the owner goes first.
    class WhenShowing : private juce::Timer
    {
    public:
        // With the owner already showing, show runs inside this call. Otherwise the new object
        // belongs to nobody: it lives on its timer and deletes itself in timerCallback, so the
        // caller keeps no pointer to it.
        static void run (juce::Component& owner, std::function<void (juce::Component&)> show)
        {
            if (owner.isShowing())
                show (owner);
            else
                new WhenShowing (owner, std::move (show));
        }

    private:
        WhenShowing (juce::Component& o, std::function<void (juce::Component&)> s)
            : owner (&o), show (std::move (s)), deadline (juce::Time::getMillisecondCounterHiRes() + maximumWaitMs)
        {
            startTimer (100);
        }

        // Checks ten times a second and ends in one of two ways, both deleting the object: the
        // owner is gone and show is dropped, or the owner is showing or the deadline has passed
        // and show runs.
        void timerCallback() override
        {
            if (owner == nullptr)
            {
                delete this;
                return;
            }

            if (owner->isShowing() || juce::Time::getMillisecondCounterHiRes() >= deadline)
            {
                stopTimer();
                // The owner and the function are taken into locals first because delete this
                // destroys the members. Calling s last means that nothing of this object is
                // touched once the alert opens, and the stopped timer cannot fire a second one.
                auto* o = owner.getComponent();
                auto s = std::move (show);
                delete this;
                s (*o);
            }
        }

        static constexpr double maximumWaitMs = 10000.0;
        // Turns null when the component is deleted, which is how the timer learns that the owner
        // went first.
        juce::Component::SafePointer<juce::Component> owner;
        std::function<void (juce::Component&)> show;
        double deadline;
    };

    // Runs the button's action only while the owner is still there.
    void showPromptNow (juce::Component& owner, const juce::String& title, const juce::String& text,
                     const std::vector<std::pair<juce::String, int>>& buttons, int returnResult, int escapeResult,
                     std::function<void (int)> onResult)
    {
        auto* alert = new juce::AlertWindow (title, text, juce::MessageBoxIconType::NoIcon, &owner);

        for (auto& [name, result] : buttons)
        {
            // A default KeyPress is invalid and means no shortcut. Return takes the first slot,
            // and Escape takes the second only if Return is already there, so one button can hold
            // both. In the scan prompt, result 4 gets Return, result 0 gets Escape and Email
            // Report gets neither.
            juce::KeyPress first, second;
            if (result == returnResult)
                first = juce::KeyPress (juce::KeyPress::returnKey);
            if (result == escapeResult)
                (first.isValid() ? second : first) = juce::KeyPress (juce::KeyPress::escapeKey);
            alert->addButton (name, result, first, second);
        }

        // Laid out after the loop, when all the buttons exist, and before the alert is shown.
        layoutAlertWindow (*alert);

        juce::Component::SafePointer<juce::Component> safeOwner (&owner);
        // The call returns at once and the answer arrives later in the callback. The final true
        // hands the alert to the modal manager, which deletes it when it is dismissed, so it is
        // not deleted here.
        alert->enterModalState (true, juce::ModalCallbackFunction::create ([safeOwner, onResult] (int result)
        {
            if (safeOwner != nullptr && onResult)
                onResult (result);
        }), true);
    }

    void showPrompt (juce::Component& owner, const juce::String& title, const juce::String& text,
                     const std::vector<std::pair<juce::String, int>>& buttons, int returnResult, int escapeResult,
                     std::function<void (int)> onResult)
    {
        // Captured by value: the lambda may run up to about 10 s later, when the references passed
        // in may no longer be valid.
        WhenShowing::run (owner, [=] (juce::Component& shownOwner)
        {
            showPromptNow (shownOwner, title, text, buttons, returnResult, escapeResult, onResult);
        });
    }

    void showNotice (juce::Component& owner, const juce::String& title, const juce::String& text)
    {
        // Copies the title and text for the same reason as showPrompt.
        WhenShowing::run (owner, [=] (juce::Component& shownOwner)
        {
            showOkAlert (juce::MessageBoxIconType::WarningIcon, title, text, &shownOwner, nullptr);
        });
    }
}

//==============================================================================
StartupNotices::StartupNotice StartupNotices::chooseStartupNotice (const juce::StringArray& scanCrashNames,
                                                                   const juce::File& report,
                                                                   const juce::StringArray& unreadableFiles)
{
    // A scan crash comes first even when a report exists, because its prompt offers to email that
    // report as well. With a crashed scan, a report and one unreadable file, the result is
    // scanCrash.
    if (! scanCrashNames.isEmpty())
        return StartupNotice::scanCrash;

    if (report.existsAsFile())
        return StartupNotice::crashReport;

    if (! unreadableFiles.isEmpty())
        return StartupNotice::unreadableData;

    return StartupNotice::none;
}

void StartupNotices::showStartupNotice (juce::Component& owner, const juce::StringArray& scanCrashNames,
                                        const juce::File& report, const juce::StringArray& unreadableFiles,
                                        juce::AudioPluginFormatManager& formats, const Actions& actions)
{
    // Only one notice is chosen, and anything still to be told goes into afterwards.
    const auto notice = chooseStartupNotice (scanCrashNames, report, unreadableFiles);

    // Files that could not be read are told after a crash prompt too: the
    // player would otherwise find empty lists with no reason given.
    std::function<void()> afterwards;

    // This holds only for the two crash prompts, since a non-empty list never gives none. The list
    // is copied because the prompt is answered after this function has returned.
    if (notice != StartupNotice::unreadableData && ! unreadableFiles.isEmpty())
        afterwards = [safeOwner = juce::Component::SafePointer<juce::Component> (&owner), unreadableFiles]
        {
            // Checked again here because the button's action runs before this and could have
            // removed the owner.
            if (safeOwner != nullptr)
                showUnreadableDataNotice (*safeOwner, unreadableFiles);
        };

    switch (notice)
    {
        case StartupNotice::scanCrash:
        {
            juce::StringArray names;
            // Names are looked up now, while formats is at hand, so the prompt keeps plain strings
            // and no reference to it.
            for (auto& entry : scanCrashNames)
                names.add (scanEntryName (entry, formats));

            showScanCrashPrompt (owner, names, report, actions, afterwards);
            break;
        }

        case StartupNotice::crashReport:     showCrashReportPrompt (owner, report, actions, afterwards); break;
        case StartupNotice::unreadableData:  showUnreadableDataNotice (owner, unreadableFiles); break;
        case StartupNotice::none:            break;
    }
}

void StartupNotices::showScanCrashPrompt (juce::Component& owner, const juce::StringArray& names,
                                          const juce::File& report, const Actions& actions,
                                          std::function<void()> afterwards)
{
    // Logged at once, so the record exists even if the owner goes before the prompt can show.
    Diagnostics::log ("Plugin scan stopped by a crash; now skipped: " + names.joinIntoString (", "));

    // The email button is offered only with a report on disk. It goes between the other two, so
    // Later stays last.
    const bool withReport = report.existsAsFile();
    std::vector<std::pair<juce::String, int>> buttons { { "Continue Scan", continueScanButton } };
    if (withReport)
        buttons.push_back ({ "Email Report", emailButton });
    buttons.push_back ({ "Later", closeButton });

    // The hook is copied out because actions is only a reference, and the answer comes after this
    // call has ended.
    auto continueScan = actions.continueScan;
    showPrompt (owner, "Plugin Scan", scanCrashText (names, report), buttons, continueScanButton, closeButton,
                [continueScan, report, afterwards] (int result)
                {
                    // An unset hook makes Continue Scan do nothing but close the prompt.
                    if (result == continueScanButton && continueScan)
                        continueScan();
                    else if (result == emailButton)
                        Diagnostics::emailReport (report);

                    // Runs after every answer, Later included, so the follow-up notice does not
                    // depend on the button chosen.
                    if (afterwards)
                        afterwards();
                });
}

void StartupNotices::showCrashReportPrompt (juce::Component& owner, const juce::File& report, const Actions& actions,
                                            std::function<void()> afterwards)
{
    // Copied for the same reason as continueScan in the scan prompt.
    auto tellUs = actions.tellUsWhatHappened;
    showPrompt (owner, "Crash Report", crashReportText (report),
                { { "Tell Us What Happened", tellUsButton }, { "Email Report", emailButton },
                  { "Show Report", showButton }, { "Close", closeButton } },
                tellUsButton, closeButton,
                [tellUs, report, afterwards] (int result)
                {
                    // Close matches none of these branches and goes straight on to the follow-up.
                    if (result == tellUsButton && tellUs)
                        tellUs (report);
                    else if (result == emailButton)
                        Diagnostics::emailReport (report);
                    else if (result == showButton)
                        Launcher::reveal (report);

                    if (afterwards)
                        afterwards();
                });
}

void StartupNotices::showUnreadableDataNotice (juce::Component& owner, const juce::StringArray& fileNames)
{
    if (! fileNames.isEmpty())
        showNotice (owner, "Some saved data could not be read", unreadableDataText (fileNames));
}

void StartupNotices::showSafeModeNotice (juce::Component& owner, const juce::String& text)
{
    showNotice (owner, "Safe Mode", text);
}

void StartupNotices::showRecorderQuitNotice (juce::Component& owner)
{
    // Both strings can be set at once: a take that could not go to its usual folder but was kept
    // elsewhere has a path and an error.
    const juce::String saved = UiSettings::getRecorderQuitTake(), error = UiSettings::getRecorderQuitError();

    if (saved.isEmpty() && error.isEmpty())
        return;

    // Cleared before the notice opens, so a second call finds nothing and returns early. The local
    // copies still hold the text.
    UiSettings::setRecorderQuitTake ({});
    UiSettings::setRecorderQuitError ({});

    // A juce::File must be built from an absolute path, so any other text counts as no file and
    // gives the "not saved" title. A path with an error still gets "Recording saved", and the text
    // explains where the take went.
    const auto file = juce::File::isAbsolutePath (saved) ? juce::File (saved) : juce::File();
    showNotice (owner, file != juce::File() ? "Recording saved" : "Recording not saved", recorderQuitText (file, error));
}

void StartupNotices::showPluginFaultNotices (juce::Component& owner, PluginChain& guitarChain, PluginChain& keysChain,
                                             std::function<void (PluginChain&, bool crashed)> chainFaulted)
{
    PluginChain* chains[] { &guitarChain, &keysChain };

    // Two passes, invalid audio first and crashes second, so that each kind gets one notice naming
    // the plug-ins of both chains. If the guitar chain has a new invalid-audio fault and the keys
    // chain a new crash, two notices open, each with its own name.
    for (const bool crashed : { false, true })
    {
        juce::StringArray names;

        for (auto* chain : chains)
        {
            // A fresh list for each chain, so an empty one shows that this chain has nothing new
            // and chainFaulted is not called for it.
            juce::StringArray chainNames;
            const bool any = crashed ? chain->takeNewlyCrashedNames (chainNames)
                                     : chain->takeNewlyFaultyNames (chainNames);
            if (! any || chainNames.isEmpty())
                continue;

            // Names gather across the chains, while chainFaulted runs right here for each, ahead
            // of the log line and the notice.
            names.addArray (chainNames);
            if (chainFaulted)
                chainFaulted (*chain, crashed);
        }

        // Nothing new of this kind: no log line and no alert, so the function can be called
        // repeatedly.
        if (names.isEmpty())
            continue;

        if (crashed)
        {
            Diagnostics::log ("Plugin crashed while processing and was switched off: " + names.joinIntoString (", "));
            showNotice (owner, "Plugin crashed", crashedText (names));
        }
        else
        {
            Diagnostics::log ("Plugin produced invalid audio (NaN/Inf) and is being skipped: " + names.joinIntoString (", "));
            showNotice (owner, "Plugin output muted", invalidAudioText (names));
        }
    }
}

//==============================================================================
juce::String StartupNotices::safeModeText (int safeModeReason)
{
    const juce::String common ("No plugins were loaded and the signal chain is empty.\n\n"
                               "Load a preset when you are ready. If a plugin is causing the problem, remove it from "
                               "that preset. Your presets and last session are unchanged: start Tonmarr normally to "
                               "get your last session back.");

    // Any other reason gets the neutral opening, and both openings share the same advice.
    if (safeModeReason == LaunchGuard::safeModeAfterFailedLaunches)
        return "Tonmarr closed during startup more than once, so it has started in safe mode. " + common;

    return "Tonmarr started in safe mode. " + common;
}

juce::String StartupNotices::crashReportText (const juce::File& report)
{
    return "Tonmarr closed unexpectedly last time. Tell us what happened: a few words help the developer track it down.\n\n"
           "A crash report was also saved (" + report.getFileName() + "). It lists your plugins, audio device and the last "
           "actions before the crash, with paths in your user folder hidden. The .dmp file holds only where Tonmarr stopped, "
           "not your recordings or documents. EMAIL REPORT opens your mail app to send it; nothing is sent until you send "
           "the email yourself.";
}

juce::String StartupNotices::scanCrashText (const juce::StringArray& names, const juce::File& report)
{
    // Picks the grammar: one name gives "That plugin is skipped" and "lists it", two give "Those
    // plugins are skipped" and "lists them".
    const bool one = names.size() == 1;

    auto text = "Tonmarr closed while scanning plugins last time, reading " + names.joinIntoString (", ") + ". "
              + (one ? "That plugin is" : "Those plugins are")
              + " skipped from now on (Plugin Manager lists " + (one ? "it" : "them")
              + "), and the plugins found so far are kept.\n\nContinue the scan to find the rest.";

    // The same test as the one for the Email Report button in showScanCrashPrompt, so the
    // paragraph and the button appear together.
    if (report.existsAsFile())
        text << "\n\nA crash report was saved (" << report.getFileName()
             << "). Sending it helps fix the problem. Nothing is sent until you send the email yourself.";

    return text;
}

juce::String StartupNotices::recorderQuitText (const juce::File& savedTake, const juce::String& error)
{
    const juce::String start ("Tonmarr was closed while the recorder held an unsaved take. ");
    // Used only in the two cases that have a file; for an empty one the function returns before
    // reading it.
    const auto where = savedTake.getFileName() + " in " + savedTake.getParentDirectory().getFullPathName();

    // Three outcomes, tested in this order: no file means the take was not saved, a file with an
    // error means it was kept elsewhere, and a file alone means an ordinary save.
    if (savedTake == juce::File())
        return start + "It could not be saved: " + error;

    if (error.isNotEmpty())
        return start + "It could not be saved in Recordings: " + error + " It was kept as " + where + " instead.";

    return start + "It was saved as " + where + ".";
}

juce::String StartupNotices::unreadableDataText (const juce::StringArray& fileNames)
{
    return "Tonmarr could not read " + fileNames.joinIntoString (", ")
         + ". It may be damaged or from a newer version of Tonmarr.\n\n"
           "The file has not been changed, and changes to that library will not be saved until it can be read. "
           "The daily automatic backups are not replaced meanwhile: to restore the file, quit Tonmarr and copy it "
           "out of a backup in " + ProfileBackups::getBackupsFolder().getChildFile ("Automatic").getFullPathName()
         + " into " + ProfileStore::getActiveProfileFolder().getFullPathName()
         + ". Or move it out of the profile folder to start that library again.";
}

juce::String StartupNotices::invalidAudioText (const juce::StringArray& names)
{
    return names.joinIntoString (", ")
         + " produced invalid audio, so Tonmarr is skipping it to protect your sound and recordings. "
           "Its settings are kept.\n\nCheck its settings, then switch its bypass off and on to try it again.";
}

juce::String StartupNotices::crashedText (const juce::StringArray& names)
{
    return names.joinIntoString (", ")
         + " crashed while processing audio and has been switched off so you can keep playing. Its settings are "
           "kept and will be saved with your preset.\n\nSave any recordings you want to keep, then restart Tonmarr "
           "to use it again.";
}

juce::String StartupNotices::scanEntryName (const juce::String& entry, juce::AudioPluginFormatManager& formats)
{
    // Entries come in two kinds. A path is cut to its bare name, so one ending in Reverb.vst3 is
    // shown as "Reverb"; anything else is treated as an identifier and put to the formats in turn.
    if (juce::File::isAbsolutePath (entry))
        return juce::File (entry).getFileNameWithoutExtension();

    for (auto* format : formats.getFormats())
    {
        const auto name = format->getNameOfPluginFromIdentifier (entry);
        // A format that returns nothing, or just the entry itself, has not named it, so the next
        // one is asked.
        if (name.isNotEmpty() && name != entry)
            return name;
    }

    // No format knew it, so the raw identifier is shown rather than an empty name.
    return entry;
}

juce::StringArray StartupNotices::unreadableFileNames (const juce::File& presetLibraryIfReadOnly,
                                                       const juce::Array<juce::File>& jamLibraryFiles,
                                                       const juce::File& setlistsIfFailed,
                                                       const juce::File& midiSettingsIfFailed,
                                                       const juce::File& pluginPrefsIfReadOnly)
{
    // An empty juce::File stands for a library that loaded, so callers can pass all their
    // arguments each time. The order here is the order in the notice: presets, jam files,
    // setlists, MIDI settings, plug-in preferences.
    juce::Array<juce::File> files { presetLibraryIfReadOnly };
    files.addArray (jamLibraryFiles);
    files.add (setlistsIfFailed);
    files.add (midiSettingsIfFailed);
    files.add (pluginPrefsIfReadOnly);

    juce::StringArray names;
    // If only the setlists file is set, the result holds that single name; if none is set it is
    // empty, and no notice is shown.
    for (auto& f : files)
        if (f != juce::File())
            names.add (f.getFileName());

    return names;
}
