/*
 * Runs one of three lives, chosen in initialise: a scan child, a second start that hands its
 * command line over and quits, or the full application. In the full one, initialise builds the
 * services and the window, and the window's start-up callback leads to becomeReady, which drains
 * the queued command lines and sets the delayed launch confirmation and backup check. Later
 * command lines go straight to handleCommandLine. shutdown takes the parts down in a fixed order,
 * and the two short lives skip it, leaving their members to the destructor.
 */
#include "app/StrumhallApplication.h"
#include "app/StartupTimes.h"
#include "app/AlertLayout.h"
#include "app/Diagnostics.h"
#include "app/LaunchGuard.h"
#include "app/ProfileBackups.h"
#include "app/ProfileStore.h"
#include "app/ShutdownLog.h"
#include "app/UiSettings.h"
#include "audio/PluginScanWorker.h"
#include "look/SystemFontNames.h"
#include "platform/KeyboardState.h"
#include "platform/SingleInstance.h"
#include "platform/TerminationSignal.h"
#include "platform/X11EventQueue.h"
#include "practice/LaunchRequest.h"
#include "rig/PresetLibrary.h"
#include "ui/MainComponent.h"
#include "ui/LogoAndBadges.h"
#include "ui/MainWindow.h"
#include "ui/StrumhallLookAndFeel.h"

#include <cstdio>

namespace
{
    const char* const versionText = TONMARR_VERSION;

    void showOkMessage (juce::MessageBoxIconType icon, const juce::String& title,
                        const juce::String& message, juce::Component* associated)
    {
        showOkAlert (icon, title, message, associated, nullptr);
    }

    // Needs the window's content to be alive. Without it the list is empty, which reads the same
    // as every library having loaded.
    juce::StringArray unreadableLibraryFiles (MainWindow* window)
    {
        auto* content = window != nullptr ? window->getMainComponent() : nullptr;
        return content != nullptr ? content->getUnreadableFileNames() : juce::StringArray();
    }

    juce::String keptBackupNote (const juce::StringArray& unreadable)
    {
        return "Automatic backup: " + unreadable.joinIntoString (", ")
             + " could not be read, so the earlier backups are kept as they are";
    }
}

StrumhallApplication::StrumhallApplication() = default;

// After a full shutdown most of these are null already and the resets do nothing. The two short
// lives return early from shutdown, so their scan worker or other members end here. The window
// goes before the look and feel that it draws with.
StrumhallApplication::~StrumhallApplication()
{
    ShutdownLog::step ("application object destroyed");

    tooltipWindow.reset();
    mainWindow.reset();
    lookAndFeel.reset();
    x11Events.reset();
    queuedCommandLines.takeAll();
    scanWorker.reset();
    singleInstance.reset();
}

const juce::String StrumhallApplication::getApplicationName()    { return "TONMARR"; }
const juce::String StrumhallApplication::getApplicationVersion() { return versionText; }

bool StrumhallApplication::moreThanOneInstanceAllowed()
{
    // JUCE's own detection is shared by all users and hands nothing over on
    // Linux: initialise does it per user. Scan children never hand themselves over.
    return true;
}

void StrumhallApplication::initialise (const juce::String& commandLine)
{
    // Comes before the single-instance step, so that a scan child neither claims that role nor
    // sends its command line to the running application.
    if (isPluginScannerCommandLine (commandLine))
    {
        scanWorker = std::make_unique<PluginScanWorker>();
        if (! scanWorker->startFromCommandLine (commandLine))
        {
            setApplicationReturnValue (1);
            quit();
        }
        return;
    }

    // The callback can come before the window is ready, and anotherInstanceStarted then queues the
    // line.
    singleInstance = std::make_unique<SingleInstance>();
    const auto instance = singleInstance->start (commandLine, [this] (const juce::String& line)
    {
        anotherInstanceStarted (line);
    });

    if (! instance.isFirst)
    {
        // The running instance has the command line now (or could not take it).
        if (instance.error.isNotEmpty())
            std::fprintf (stderr, "%s\n", instance.error.toRawUTF8());

        singleInstance.reset();
        // The exit code tells the caller whether the line arrived: 0 when it was handed over, 1
        // when it was not.
        setApplicationReturnValue (instance.handedOver ? 0 : 1);
        quit();
        return;
    }

    // A logout or shutdown quits as the close button does.
    terminationSignal = std::make_unique<TerminationSignal> ([this]
    {
        Diagnostics::log ("Asked to quit by the system (SIGTERM)");
        systemRequestedQuit();
    });

    // The system's fonts and the logo get ready while the profile, the log and the window do.
    SystemFontNames::listAhead();
    decodeLogoAhead();

    juce::String migrationError;
    // The profile is settled before the log opens. What there is to say about it until then is
    // collected as bootstrap notes and logged once Diagnostics has started.
    const bool migrationSucceeded = ProfileStore::migrateActiveProfileToDefault (migrationError);
    PresetLibrary::setActiveFolderProvider ([] { return ProfileStore::getActiveProfileFolder(); });

    LaunchGuard::installCrashMarker();
    Diagnostics::start ("Tonmarr", versionText);
    for (const auto& line : ProfileStore::takeBootstrapNotes())
        Diagnostics::log (line);
    recordAppLocation (juce::File ("/proc/self/exe").getLinkedTarget());

    if (instance.error.isNotEmpty())
        Diagnostics::log ("Later starts cannot hand over their command line: " + instance.error);

    const int launchCount = LaunchGuard::beginLaunch();
    const int reason = LaunchGuard::decideSafeMode (KeyboardState::isShiftDown(), commandLine, launchCount);

    // The reason is stored before the main window is built, so that whatever the window sets up
    // can already ask for it.
    if (reason != LaunchGuard::noSafeMode)
    {
        LaunchGuard::setSafeModeReason (reason);
        Diagnostics::log (reason == LaunchGuard::safeModeAfterFailedLaunches
                              ? "Safe mode after " + juce::String (launchCount) + " failed launches"
                              : juce::String ("Safe mode requested"));
    }

    // Becomes the default before the first component exists, and has to outlive the components
    // that use it.
    lookAndFeel = std::make_unique<StrumhallLookAndFeel>();
    juce::LookAndFeel::setDefaultLookAndFeel (lookAndFeel.get());
    juce::Desktop::getInstance().setGlobalScaleFactor (1.0f);
    x11Events = std::make_unique<X11EventQueue>();

    // The program's own command line is always the first queued line, even when empty.
    queuedCommandLines.add (commandLine);

    StartupTimes::log ("log opened, building the main window");
    mainWindow = std::make_unique<MainWindow>();
    StartupTimes::log ("main window built");

    juce::Component::SafePointer<MainWindow> window (mainWindow.get());
    // Command lines keep queuing until the window calls back. The outcome of the migration travels
    // along because the backup check depends on it.
    mainWindow->beginStartup ([this, window, migrationSucceeded]
    {
        juce::ignoreUnused (window);
        becomeReady (migrationSucceeded);
    });

    // With no parent component it serves the whole application, and a tip appears after the
    // pointer has rested for 1000 ms.
    tooltipWindow = std::make_unique<juce::TooltipWindow> (nullptr, 1000);

    // The failure is known much earlier but shown only now, when there is a window to attach the
    // message to.
    if (! migrationSucceeded)
        showOkMessage (juce::MessageBoxIconType::WarningIcon, "Could not switch to Default",
                       migrationError.isNotEmpty() ? migrationError
                                                   : juce::String ("Your existing profile remains unchanged."),
                       mainWindow.get());
}

void StrumhallApplication::becomeReady (bool migrationSucceeded)
{
    // Set before the queue is emptied, so that a line arriving from here on is handled at once and
    // cannot be left behind in the queue.
    ready = true;
    StartupTimes::log ("ready");

    for (const auto& line : queuedCommandLines.takeAll())
        handleCommandLine (line);

    // A process that dies within these 15 seconds leaves its launch pending, unless a first
    // plug-in scan or an orderly quit has cleared it sooner.
    juce::Timer::callAfterDelay (launchConfirmDelayMs, [] { LaunchGuard::clearLaunchPending(); });

    // The timer may fire after the window has closed. The safe pointer is null by then, and the
    // check is static so that it needs nothing from this object.
    juce::Component::SafePointer<MainWindow> window (mainWindow.get());
    juce::Timer::callAfterDelay (backupCheckDelayMs, [window, migrationSucceeded]
    {
        runDailyBackupCheck (window, migrationSucceeded);
    });
}

void StrumhallApplication::runDailyBackupCheck (juce::Component::SafePointer<MainWindow> window,
                                                bool migrationSucceeded)
{
    // After a failed migration no daily backup is made, whatever the state of the window.
    if (window == nullptr || ! migrationSucceeded)
        return;

    const auto started = juce::Time::getMillisecondCounterHiRes();
    const auto unreadable = unreadableLibraryFiles (window.getComponent());
    juce::String error;

    // An error is shown to the user. The note about kept backups is logged only when the run
    // itself succeeded.
    if (! ProfileBackups::runAutomaticBackup (error, false, unreadable))
        showOkMessage (juce::MessageBoxIconType::NoIcon, "Automatic backup failed", error, window.getComponent());
    else if (! unreadable.isEmpty())
        Diagnostics::log (keptBackupNote (unreadable));

    Diagnostics::log ("Daily backup checked in "
                      + juce::String (juce::Time::getMillisecondCounterHiRes() - started) + " ms");
}

void StrumhallApplication::anotherInstanceStarted (const juce::String& commandLine)
{
    if (ready)
        handleCommandLine (commandLine);
    else
        queuedCommandLines.add (commandLine);
}

void StrumhallApplication::handleCommandLine (const juce::String& commandLine)
{
    // The window is gone during and after shutdown, and a late command line is dropped then.
    if (mainWindow == nullptr)
        return;

    const auto request = parseLaunchCommandLine (commandLine);
    // An invalid line does not even raise the window. A valid one of a kind other than url or file
    // stops at bringing it to the front.
    if (request.kind == LaunchRequest::invalid)
        return;

    mainWindow->bringToFront();

    if (request.kind == LaunchRequest::url || request.kind == LaunchRequest::file)
        if (auto* content = mainWindow->getMainComponent())
            content->handleExternalLink (request.text);
}

void StrumhallApplication::shutdown()
{
    // Only the full application goes on. A second start has already dropped singleInstance, so it
    // cannot overwrite the shutdown.log of the running one, nor save a scale or make a backup.
    if (scanWorker != nullptr || singleInstance == nullptr)
        return;

    ShutdownLog::begin (Diagnostics::getLogsFolder().getChildFile ("shutdown.log"));
    ShutdownLog::step ("shutdown started");

    // The scale is read from the living window, so this has to come before the window is closed.
    if (mainWindow != nullptr)
        UiSettings::setScale (mainWindow->getUiScale());

    tooltipWindow.reset();

    // Asked before the main window goes: the libraries that failed to load
    // keep the earlier automatic backups as they are.
    const auto unreadable = unreadableLibraryFiles (mainWindow.get());

    Diagnostics::log ("Shutdown: closing the main window");
    mainWindow.reset();
    ShutdownLog::step ("main window closed (audio device and plugins released)");

    // Comes after the window has closed: a crash while devices and plug-ins are released leaves
    // the launch pending if nothing cleared it before.
    LaunchGuard::clearLaunchPending();

    // From here on messages have to go to ShutdownLog, as the backup results below do.
    Diagnostics::stop();
    ShutdownLog::step ("app log closed");

    // The log is closed by now: a failed backup at quit is recorded here.
    juce::String backupError;
    if (! ProfileBackups::runAutomaticBackup (backupError, true, unreadable))
        ShutdownLog::step (("Automatic backup failed: " + backupError).toRawUTF8());
    else if (! unreadable.isEmpty())
        ShutdownLog::step (keptBackupNote (unreadable).toRawUTF8());

    // JUCE keeps a reference to the default look and feel, so it is taken back before the object
    // is destroyed.
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    lookAndFeel.reset();
    singleInstance.reset();
    ShutdownLog::step ("shutdown finished; JUCE closes the message loop next");
}
