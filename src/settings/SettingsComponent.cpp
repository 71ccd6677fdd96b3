/*
 * Builds the scrolling settings panel, lays it out by hand and answers its buttons. Many clicks go
 * straight to hooks set by the owner; backup, restore, media folder, guide and report actions are
 * handled here and end in one shared status line. Dialogs, desktop launches and the media move
 * finish later through callbacks, which hold a SafePointer because the panel may be gone by then.
 * A timer samples the audio load twice a second into a short history for the peak figure.
 */
#include "settings/SettingsComponent.h"
#include "app/AlertLayout.h"
#include "app/Diagnostics.h"
#include "app/ProfileBackups.h"
#include "app/ProfileStore.h"
#include "app/StorageXml.h"
#include "controls/ShortcutManager.h"
#include "platform/Launcher.h"
#include "settings/ServiceAddresses.h"
#include "settings/UpdateChecker.h"
#include "settings/UserGuide.h"
#include "ui/DialogHelpers.h"
#include "look/Palette.h"
#include "look/UiFonts.h"

namespace
{
    constexpr int panelWidth = 480;
    constexpr int statusHeight = 34, updatesHeight = 44;
    // Doubles as the marker for a failed action: isStatusError() compares the status label's
    // colour with it, so setStatus() must go on using this same value.
    const juce::Colour errorRed { 0xffe25555 };
    const char* const fileManager = "file manager";

    void styleHeading (juce::Label& label, const juce::String& text)
    {
        label.setText (text, juce::dontSendNotification);
        label.setFont (headingFont (10.5f, juce::Font::bold));
        label.setColour (juce::Label::textColourId, Palette::textSecondary);
        label.setJustificationType (juce::Justification::centredLeft);
    }

    void styleBox (juce::Label& label, const juce::Font& font, juce::Colour text)
    {
        label.setFont (font);
        label.setColour (juce::Label::textColourId, text);
        label.setColour (juce::Label::backgroundColourId, Palette::panel);
        label.setColour (juce::Label::outlineColourId, Palette::outline);
        label.setBorderSize ({ 1, 10, 1, 10 });
        label.setJustificationType (juce::Justification::centredLeft);
    }

    // Two parts with 8 px between them, the left one half of what is left.
    std::pair<juce::Rectangle<int>, juce::Rectangle<int>> halves (int y, int inner)
    {
        const auto left = juce::jmin (inner, (inner - 8) / 2);
        const auto right = juce::jmax (0, inner - left - 8);
        return { { 16, y, juce::jmax (0, left), 32 }, { 16 + left + 8, y, right, 32 } };
    }

    // Margins of 16 px at both ends and two gaps of 8 px make up the 48 taken off. At width 480 a
    // third is 432 / 3 = 144, and the boxes start at 16, 168 and 320. The last box takes what
    // remains, so the pixels lost in the division end up there: at width 482 it is 146 wide beside
    // two of 144. When space runs out, widths shrink to 0 from the right instead of going
    // negative.
    void placeThirds (int y, int width, int inner, juce::Component& a, juce::Component& b, juce::Component& c)
    {
        const auto third = (width - 48) / 3;
        const auto first = juce::jmax (0, juce::jmin (inner, third));
        auto rest = juce::jmax (0, inner - first - 8);
        const auto second = juce::jmax (0, juce::jmin (third, rest));
        rest = juce::jmax (0, rest - second - 8);
        a.setBounds (16, y, first, 32);
        b.setBounds (16 + first + 8, y, second, 32);
        c.setBounds (16 + first + 8 + second + 8, y, rest, 32);
    }

    // Plain decimals without an exponent, padded to the given number of places: 48.0 with one
    // decimal gives "48.0".
    juce::String fixed (double value, int decimals)
    {
        return juce::String (value, decimals, false);
    }

    // The path as the player knows it: below the home folder without it.
    juce::String describeFolder (const juce::File& folder)
    {
        const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
        // The home folder is not a child of itself, so choosing it shows its full path rather than
        // a relative one.
        return folder.isAChildOf (home) ? folder.getRelativePathFrom (home) : folder.getFullPathName();
    }
}

//==============================================================================
SettingsComponent::SettingsComponent()
{
    setWantsKeyboardFocus (true);
    // The controls must have their texts and parents before the first layout and the first status
    // refresh, which both work on them.
    buildControls();

    // The content is a member of this component, so the viewport is told not to delete it.
    viewport.setViewedComponent (&content, false);
    viewport.setScrollBarsShown (true, false);
    addAndMakeVisible (viewport);

    // The panel opens as tall as its content, so the resized() that setSize() triggers finds room
    // for everything and leaves no strip for a scroll bar.
    const auto height = layoutContent (panelWidth);
    content.setSize (panelWidth, height);
    setSize (panelWidth, height);
    refreshStatus();
    // Called by hand once so the load display has text at once instead of after the first half
    // second.
    timerCallback();
    startTimer (500);
}

SettingsComponent::~SettingsComponent()
{
    // Stopped first so that no tick can arrive while the panel is being taken down. A file chooser
    // still open is then released while the rest of the component is whole.
    stopTimer();
    chooser.reset();
}

// Creates no layout: controls get their text, colours and click actions and are added to the
// scrolled content, and layoutContent() places them later. The constructor calls it once.
void SettingsComponent::buildControls()
{
    auto add = [this] (juce::Component& c) { content.addAndMakeVisible (c); };

    auto button = [&] (juce::TextButton& b, const juce::String& tooltip, std::function<void()> click)
    {
        b.setColour (juce::TextButton::buttonColourId, Palette::panel);
        b.setColour (juce::TextButton::textColourOffId, Palette::textPrimary);
        b.setTooltip (tooltip);
        b.onClick = std::move (click);
        add (b);
    };

    // Captures the hook member by reference and looks at it when the button is clicked. The owner
    // can therefore set or replace a hook after the panel is built, and a click with no hook set
    // does nothing. The reference must be to a member, as a temporary would be gone by the time of
    // the click.
    auto hook = [] (const Hook<void()>& h) { return [&h] { if (h != nullptr) h(); }; };

    // AUDIO.
    styleHeading (audioHeading, "AUDIO");
    add (audioHeading);
    button (audioSettingsButton, {}, hook (onAudioSettings));
    loadCaption.setText ("ENGINE LOAD", juce::dontSendNotification);
    loadCaption.setFont (headingFont (10.5f, juce::Font::bold));
    loadCaption.setColour (juce::Label::textColourId, Palette::textPrimary);
    loadCaption.setJustificationType (juce::Justification::centredLeft);
    loadCaption.setTooltip ("Share of each audio buffer's available processing time in use");
    add (loadCaption);
    loadBar.setPercentageDisplay (false);
    loadBar.setColour (juce::ProgressBar::backgroundColourId, Palette::panel);
    loadBar.setColour (juce::ProgressBar::foregroundColourId, Palette::accent);
    add (loadBar);
    loadValue.setText ("--", juce::dontSendNotification);
    loadValue.setFont (headingFont (14.0f, juce::Font::bold));
    loadValue.setColour (juce::Label::textColourId, Palette::textPrimary);
    loadValue.setJustificationType (juce::Justification::centred);
    // The percentage is a read-out, so mouse events pass through it to whatever lies beneath.
    loadValue.setInterceptsMouseClicks (false, false);
    add (loadValue);
    loadDetail.setFont (uiFont (11.0f));
    loadDetail.setColour (juce::Label::textColourId, Palette::textSecondary);
    loadDetail.setJustificationType (juce::Justification::topLeft);
    loadDetail.setMinimumHorizontalScale (0.85f);
    add (loadDetail);

    // RIG & CONTROLS.
    styleHeading (rigHeading, "RIG & CONTROLS");
    add (rigHeading);
    // The button flips its own state before onClick runs, so the handler below reads the new state
    // and not the one before the click.
    keysRigButton.setClickingTogglesState (true);
    keysRigButton.setColour (juce::TextButton::textColourOnId, Palette::accent);
    keysRigButton.setColour (juce::TextButton::buttonOnColourId, Palette::panel);
    button (keysRigButton, "Add a keys (instrument) rig: shows the GUITAR / KEYS switch above the signal chain and runs the keys chain",
            [this]
            {
                refreshKeysRigCaption();

                if (onKeysRigChanged != nullptr)
                    onKeysRigChanged (keysRigButton.getToggleState());
            });
    button (keyboardMidiButton, {}, hook (onKeyboardAndMidi));
    button (midiDevicesButton, {}, hook (onMidiDevices));

    // MANAGERS.
    styleHeading (managersHeading, "MANAGERS");
    add (managersHeading);
    button (presetsButton, {}, hook (onPresetManager));
    button (setlistsButton, {}, hook (onSetlistManager));
    button (pluginsButton, {}, hook (onPluginManager));
    button (practiceButton, "Open Practice Manager", hook (onPracticeManager));
    button (jamButton, "Open Jam Manager", hook (onJamManager));

    // FILES & BACKUP.
    styleHeading (filesHeading, "FILES & BACKUP");
    add (filesHeading);
    styleBox (mediaFolderLabel, uiFont (12.0f), Palette::textSecondary);
    // A scale of 1 keeps a long path from being squeezed into narrow letters. Text that doesn't
    // fit is cut short, and refreshMediaFolderLabel() puts the full path in the tooltip.
    mediaFolderLabel.setMinimumHorizontalScale (1.0f);
    add (mediaFolderLabel);
    button (openMediaButton, juce::String ("Show the folder in ") + fileManager, [this]
            {
                // Asked for at the click and not when the button is built, since the folder can
                // change while the panel lives.
                const auto folder = ProfileStore::getMediaFolder();
                openOnDesktop ([folder] (auto done) { return Launcher::reveal (folder, done); },
                               "Could not open your file manager. Your recordings and jams are in " + folder.getFullPathName());
            });
    button (changeMediaButton, "Save recordings, jams, riffs and loops in another folder (the ones you have move with them)",
            [this] { chooseMediaFolder(); });
    button (backupButton, {}, [this] { chooseBackupFile(); });
    button (restoreButton, {}, [this] { chooseRestoreFile(); });
    button (openBackupsButton, juce::String ("Show your backups in ") + fileManager, [this]
            {
                const auto folder = ProfileBackups::getBackupsFolder();

                // With no backups folder there is nothing to show, and the click does nothing.
                if (folder.isDirectory())
                    openOnDesktop ([folder] (auto done) { return Launcher::openFolder (folder, done); },
                                   "Could not open your file manager. Your backups are in " + folder.getFullPathName());
            });

    // HELP & FEEDBACK.
    styleHeading (helpHeading, "HELP & FEEDBACK");
    add (helpHeading);
    button (userGuideButton, ShortcutManager::withKeyHint ("Open the user guide in your browser", ShortcutManager::openUserGuide),
            [this] { openUserGuide(); });
    button (gettingStartedButton, "The Welcome: modes, audio check and plugin scan", hook (onGettingStarted));
    button (feedbackButton, "Tell the developer what you think. Every message gets read.", hook (onSendFeedback));
    button (reportButton, "Save a report of your setup and recent actions to send to support", [this] { showReportProblem(); });
    statusLabel.setFont (uiFont (12.0f));
    statusLabel.setColour (juce::Label::textColourId, Palette::textSecondary);
    statusLabel.setMinimumHorizontalScale (1.0f);
    add (statusLabel);

    // TONMARR.
    styleHeading (productHeading, "TONMARR");
    add (productHeading);
    button (aboutButton, "Version and third-party notices", hook (onAbout));
    styleBox (updatesLabel, uiFont (13.0f, juce::Font::bold), Palette::textPrimary);
    updatesLabel.setMinimumHorizontalScale (1.0f);
    updatesLabel.setText ("UPDATES   Tonmarr " + ServiceAddresses::getVersionText(), juce::dontSendNotification);
    add (updatesLabel);
    autoButton.setClickingTogglesState (true);
    autoButton.setColour (juce::TextButton::textColourOnId, Palette::accent);
    autoButton.setColour (juce::TextButton::buttonOnColourId, Palette::panel);
    // Shows the stored choice without a notification, so loading it can't run the click handler
    // and write it back.
    autoButton.setToggleState (UpdateChecker::isAutoCheckEnabled(), juce::dontSendNotification);
    button (autoButton, "Check for a newer version once a day when Tonmarr starts (sends only the app version and operating system)",
            [this]
            {
                UpdateChecker::setAutoCheckEnabled (autoButton.getToggleState());
                refreshAutoCaption();
            });
    button (checkNowButton, juce::String ("Check ") + ServiceAddresses::websiteHostName + " for a newer version of Tonmarr",
            hook (onCheckForUpdates));

    // Both captions are derived from the toggle states, so they are filled in once those states
    // are set.
    refreshKeysRigCaption();
    refreshAutoCaption();
}

//==============================================================================
int SettingsComponent::layoutContent (int width)
{
    // Places the controls in the content's coordinates, with 16 px margins, and returns the height
    // they need. The vertical positions are constants that don't depend on the width, a fact
    // resized() relies on. A new row means moving the ones below it by hand. Widths are clamped at
    // 0, so a very narrow or empty panel gives no negative sizes.
    const auto inner = juce::jmax (0, width - 32);
    auto full = [inner] (juce::Component& c, int y, int height) { c.setBounds (16, y, inner, height); };
    auto half = [inner] (int y, juce::Component& left, juce::Component& right)
    {
        const auto [l, r] = halves (y, inner);
        left.setBounds (l);
        right.setBounds (r);
    };
    // A row whose right end holds fixed-width buttons and whose label takes the rest.
    auto endRow = [width, inner] (int y, juce::Label& label, juce::Component& middle, int middleMax, juce::Component& last, int lastMax)
    {
        // Works from the right edge inwards. At width 480 with maxima of 72 and 96, the last
        // button starts at 480 - 16 - 96 = 368, the middle one at 368 - 8 - 72 = 288, and the
        // label gets 288 - 24 = 264 px from x = 16. When space is short the label gives way first,
        // then the middle button.
        const auto lastWidth = juce::jmin (inner, lastMax);
        const auto lastX = width - 16 - lastWidth;
        last.setBounds (lastX, y, lastWidth, 32);
        const auto middleWidth = juce::jmax (0, juce::jmin (middleMax, lastX - 8 - 16));
        const auto middleX = lastX - 8 - middleWidth;
        middle.setBounds (middleX, y, middleWidth, 32);
        label.setBounds (16, y, juce::jmax (0, middleX - 8 - 16), 32);
    };

    full (audioHeading, 16, 18);
    full (audioSettingsButton, 40, 32);

    // The box is no component but a rectangle that Content::paint() draws behind the load
    // controls, so they have to be placed inside it by hand: 26 is its left edge plus 10 px of
    // padding. At width 480 the box has 428 px inside, the caption takes 142, the value 52
    // starting at 402, and the bar the 226 px from 168 with 8 px left before the value.
    content.loadBox = { 16, 80, inner, 96 };
    const auto boxInner = juce::jmax (0, inner - 20);
    const auto captionWidth = juce::jmin (boxInner, 142);
    loadCaption.setBounds (26, 88, captionWidth, 26);
    const auto valueWidth = juce::jmin (boxInner - captionWidth, 52);
    const auto valueX = 26 + boxInner - valueWidth;
    loadValue.setBounds (valueX, 88, valueWidth, 26);
    loadBar.setBounds (26 + captionWidth, 91, juce::jmax (0, valueX - 8 - (26 + captionWidth)), 20);
    loadDetail.setBounds (26, 119, boxInner, 48);

    full (rigHeading, 190, 18);
    full (keysRigButton, 214, 32);
    half (254, keyboardMidiButton, midiDevicesButton);

    full (managersHeading, 300, 18);
    placeThirds (324, width, inner, presetsButton, setlistsButton, pluginsButton);
    half (364, practiceButton, jamButton);

    full (filesHeading, 410, 18);
    endRow (434, mediaFolderLabel, openMediaButton, 72, changeMediaButton, 96);
    placeThirds (474, width, inner, backupButton, restoreButton, openBackupsButton);

    full (helpHeading, 520, 18);
    half (544, userGuideButton, gettingStartedButton);
    half (584, feedbackButton, reportButton);
    // Two lines: a failure says what to do instead, often with a path.
    full (statusLabel, 620, statusHeight);

    // The last section hangs on the height of the status line: 620 + 34 + 10 puts its heading at
    // 664. Changing statusHeight or updatesHeight moves what follows by itself.
    auto y = 620 + statusHeight + 10;
    full (productHeading, y, 18);
    full (aboutButton, y + 24, 32);
    // The checker's messages are whole sentences: the label has a row of its own.
    full (updatesLabel, y + 64, updatesHeight);
    half (y + 64 + updatesHeight + 8, autoButton, checkNowButton);

    // The bottom edge of the last row plus a 16 px margin: 664 + 64 + 44 + 8 + 32 + 16 = 828.
    return y + 64 + updatesHeight + 8 + 32 + 16;
}

// Measuring is done by laying out, so this call moves the controls as a side effect. A panel that
// already has a size is laid out again through resized(), which takes the scroll bar into account;
// without that the controls could stay under the bar. Before the panel has a width, the standard
// one is used.
int SettingsComponent::getHeightForWidth()
{
    const auto height = layoutContent (getWidth() > 0 ? getWidth() : panelWidth);

    if (! getLocalBounds().isEmpty())
        resized();

    return height;
}

// Lays out at full width first. If the panel is lower than the content, the vertical scroll bar
// will appear, so a second pass gives up its thickness. For example, a 480 by 600 panel can't hold
// 828 px and is laid out again narrower. The height is the same at both widths, so the second pass
// can't undo the decision made by the first.
void SettingsComponent::resized()
{
    viewport.setBounds (getLocalBounds());
    auto width = getWidth();
    auto height = layoutContent (width);

    if (getHeight() < height)
    {
        width = juce::jmax (0, width - viewport.getScrollBarThickness());
        height = layoutContent (width);
    }

    content.setSize (width, height);
}

void SettingsComponent::paint (juce::Graphics& g)
{
    g.fillAll (Palette::window);
}

void SettingsComponent::Content::paint (juce::Graphics& g)
{
    const auto box = loadBox.toFloat();
    g.setColour (Palette::panel);
    g.fillRoundedRectangle (box, 7.0f);
    g.setColour (Palette::outline);
    // Drawn half a pixel inwards so the 1 px line lies wholly inside the box instead of straddling
    // its edge.
    g.drawRoundedRectangle (box.reduced (0.5f), 7.0f, 1.0f);
}

// Returning false lets the key travel on to the parent components. The matching shortcut counts as
// used even when no hook is set, so it isn't handled a second time further up.
bool SettingsComponent::keyPressed (const juce::KeyPress& key)
{
    if (! ShortcutManager::matches (ShortcutManager::openSettings, key))
        return false;

    if (onSettingsShortcut != nullptr)
        onSettingsShortcut();

    return true;
}

void SettingsComponent::visibilityChanged()
{
    // The media folder may have come or gone while the panel was hidden, so its label is checked
    // again on showing. A status message already there survives, as refreshStatus() writes the
    // hint just into an empty line.
    if (isVisible())
        refreshStatus();
}

//==============================================================================
void SettingsComponent::setAudioPerformanceSource (std::function<AudioPerformanceInfo()> source)
{
    // The history is emptied with the change of source so that a peak from the previous one can't
    // linger in the ten-second figure. The call at the end shows the new source without waiting
    // for the timer. A null source is allowed and switches the display to its idle text.
    performanceSource = std::move (source);
    std::fill (std::begin (loadHistory), std::end (loadHistory), 0.0);
    loadHistoryIndex = 0;
    loadHistoryCount = 0;
    timerCallback();
}

// Takes one reading and rewrites the load display from it. Besides the timer, the constructor and
// setAudioPerformanceSource() call it, so it must cope with having no source.
void SettingsComponent::timerCallback()
{
    if (performanceSource == nullptr)
    {
        engineLoad = 0.0;
        loadValue.setText ("--", juce::dontSendNotification);
        loadDetail.setText ("No active audio device", juce::dontSendNotification);
        loadBar.repaint();
        return;
    }

    const auto info = performanceSource();
    // Held within 0 to 1 before anything uses it: a reported load of 1.3 shows as 100% and enters
    // the history as 1.0.
    engineLoad = juce::jlimit (0.0, 1.0, info.cpuLoad);
    loadValue.setText (juce::String (juce::roundToInt (engineLoad * 100.0)) + "%", juce::dontSendNotification);

    // A ring of 20 slots: at one reading per 500 ms it spans 10 seconds, and the oldest value is
    // overwritten next. The interval, the ring size and the words "10 s peak" below belong
    // together and have to change together. Filling starts at slot 0, so until the ring is full
    // the first loadHistoryCount slots are exactly the ones in use.
    loadHistory[loadHistoryIndex] = engineLoad;
    loadHistoryIndex = (loadHistoryIndex + 1) % 20;
    loadHistoryCount = juce::jmin (20, loadHistoryCount + 1);
    double peak = 0.0;

    for (int i = 0; i < loadHistoryCount; ++i)
        peak = juce::jmax (peak, loadHistory[i]);

    // The time one buffer lasts is the time available to process it. 256 samples at 48000 Hz give
    // 256 * 1000 / 48000 = 5.33 ms, and a load of 0.25 makes 1.33 ms of that. A rate of 0 gives 0
    // ms instead of a division by zero.
    const auto bufferMs = info.sampleRate > 0.0 ? info.bufferSize * 1000.0 / info.sampleRate : 0.0;
    const auto processingMs = bufferMs * engineLoad;

    auto device = (info.deviceTypeName.isNotEmpty() ? info.deviceTypeName : juce::String ("Audio")) + " | "
                + (info.deviceName.isNotEmpty() ? info.deviceName : juce::String ("No device")) + " | "
                + juce::String (info.bufferSize) + " @ " + fixed (info.sampleRate / 1000.0, 1) + " kHz";

    // Left out unless both numbers are positive. 480 samples at 48000 Hz read "10.0 ms round
    // trip".
    if (info.roundTripSamples > 0 && info.sampleRate > 0.0)
        device << " | " << fixed (info.roundTripSamples * 1000.0 / info.sampleRate, 1) << " ms round trip";

    // A negative count means the driver reports none, which must not be mistaken for 0, a real
    // count with no dropouts. Callback overruns are counted separately and shown either way.
    const auto xruns = (info.driverXRuns < 0 ? juce::String ("Driver xruns unavailable")
                                             : "Driver xruns " + juce::String (info.driverXRuns))
                     + " | callback overruns " + juce::String (info.callbackOverruns);

    loadDetail.setText ("Processing time " + fixed (processingMs, 2) + " / " + fixed (bufferMs, 2) + " ms | 10 s peak "
                            + juce::String (juce::roundToInt (peak * 100.0)) + "%\n" + device + "\n" + xruns,
                        juce::dontSendNotification);
    loadBar.repaint();
}

// For the owner to set the state from outside. No notification is sent, so onKeysRigChanged
// doesn't fire back at the caller; the click handler doesn't run either, and the caption has to be
// refreshed here.
void SettingsComponent::setKeysRigEnabled (bool enabled)
{
    keysRigButton.setToggleState (enabled, juce::dontSendNotification);
    refreshKeysRigCaption();
}

// The check button stays disabled after a busy status until a later call passes false, so a check
// that ends in failure has to report here too.
void SettingsComponent::setUpdateStatus (const juce::String& text, bool busy)
{
    updatesLabel.setText ("UPDATES   " + text, juce::dontSendNotification);
    checkNowButton.setEnabled (! busy);
}

void SettingsComponent::refreshKeysRigCaption()
{
    keysRigButton.setButtonText (keysRigButton.getToggleState() ? "KEYS RIG: ON" : "KEYS RIG: OFF");
}

void SettingsComponent::refreshAutoCaption()
{
    autoButton.setButtonText (autoButton.getToggleState() ? "AUTO: ON" : "AUTO: OFF");
}

void SettingsComponent::openUserGuide()
{
    // The answer can arrive after the panel is closed, and then there is no status line to write
    // to. An empty failure text means the guide opened.
    juce::Component::SafePointer<SettingsComponent> safe (this);
    UserGuide::showUserGuide ([safe] (const juce::String& failure)
    {
        if (safe != nullptr && failure.isNotEmpty())
            safe->setStatus (UserGuide::describeFailure (failure), true);
    });
}

// Takes two texts with different readers: the technical error from the launcher goes to the log,
// while the given failure text goes to the player. That text should say what to do by hand,
// usually with the path. Success leaves the status line as it was.
void SettingsComponent::openOnDesktop (const Launcher::OpenCall& open, const juce::String& failure)
{
    juce::Component::SafePointer<SettingsComponent> safe (this);
    Launcher::whenSettled (open, [safe, failure] (const juce::String& error)
    {
        if (error.isEmpty())
            return;

        // Logged before the panel is looked for, so the error is kept even if the panel has closed
        // meanwhile.
        Diagnostics::log (error);

        if (safe != nullptr)
            safe->setStatus (failure, true);
    });
}

// The colour is part of the message, as isStatusError() reads it back. Text and colour are set
// together so that an earlier error's red can't stay on a later success.
void SettingsComponent::setStatus (const juce::String& text, bool isError)
{
    statusLabel.setText (text, juce::dontSendNotification);
    statusLabel.setColour (juce::Label::textColourId, isError ? errorRed : Palette::textSecondary);
}

bool SettingsComponent::isStatusError() const
{
    return statusLabel.findColour (juce::Label::textColourId) == errorRed;
}

//==============================================================================
void SettingsComponent::refreshStatus()
{
    refreshMediaFolderLabel();

    // The hint about the backups folder is just a default for an empty line, so refreshing can't
    // wipe out the result of an action.
    if (statusLabel.getText().isEmpty())
        setStatus ("Backups are saved in " + ProfileStore::getDocumentsFolder().getFileName()
                       + juce::File::getSeparatorString() + "Tonmarr" + juce::File::getSeparatorString() + "Backups",
                   false);
}

void SettingsComponent::refreshMediaFolderLabel()
{
    const auto folder = ProfileStore::getMediaFolder();
    const auto path = folder.getFullPathName();
    mediaFolderLabel.setText ("Recordings & jams: " + describeFolder (folder), juce::dontSendNotification);

    // Both branches set colour and tooltip, so the label turns normal again once the drive is back
    // or another folder is chosen.
    if (isMediaFolderMissing())
    {
        mediaFolderLabel.setColour (juce::Label::textColourId, errorRed);
        mediaFolderLabel.setTooltip (path + " isn't available (a drive unplugged?). Jams and riffs are not saved until "
                                            "it's back or you choose another folder.");
    }
    else
    {
        mediaFolderLabel.setColour (juce::Label::textColourId, Palette::textSecondary);
        mediaFolderLabel.setTooltip (path);
    }

    changeMediaButton.setEnabled (! isDemoProfile());
}

//==============================================================================
void SettingsComponent::chooseBackupFile()
{
    // The owner may hold unsaved changes, so it is asked to save before a backup is started. This
    // happens as the dialog opens, even if the player then cancels it.
    if (onSaveAll != nullptr)
        onSaveAll();

    // launchAsync() returns at once while the dialog stays open, so the chooser is kept in a
    // member; a local one would be destroyed on return and take the dialog with it. The same holds
    // for the two choosers further down.
    chooser = std::make_unique<juce::FileChooser> ("Back up " + ProfileStore::getActiveProfileName() + " profile",
                                                   ProfileBackups::getDefaultBackupFile(), "*.zip");
    juce::Component::SafePointer<SettingsComponent> safe (this);
    chooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                              | juce::FileBrowserComponent::warnAboutOverwriting,
                          [safe] (const juce::FileChooser& c)
                          {
                              const auto file = c.getResult();

                              // A cancelled dialog gives an empty File, which must not be taken
                              // for a target.
                              if (safe != nullptr && file != juce::File())
                                  safe->backupTo (file);
                          });
}

void SettingsComponent::backupTo (const juce::File& target)
{
    juce::String error;

    if (ProfileBackups::backupActiveProfile (target, error))
        setStatus ("Backup saved", false);
    else
        setStatus (error.isNotEmpty() ? error : juce::String ("Backup failed"), true);
}

void SettingsComponent::chooseRestoreFile()
{
    // Choosing a file changes nothing yet. The path runs on through confirmRestore() to
    // restoreFrom(), and saving waits until the player has agreed there.
    chooser = std::make_unique<juce::FileChooser> ("Restore Default profile backup", ProfileBackups::getBackupsFolder(), "*.zip");
    juce::Component::SafePointer<SettingsComponent> safe (this);
    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                          [safe] (const juce::FileChooser& c)
                          {
                              const auto file = c.getResult();

                              if (safe != nullptr && file != juce::File())
                                  safe->confirmRestore (file);
                          });
}

void SettingsComponent::confirmRestore (const juce::File& zip)
{
    // The archive is captured by value below, because the reference passed in is no longer valid
    // when the player answers. A result of 1 is agreement; other results leave the settings alone.
    juce::Component::SafePointer<SettingsComponent> safe (this);
    showConfirmation (juce::MessageBoxIconType::WarningIcon, "Restore Default profile",
                      "Replace the current Default settings with this backup? A safety backup of the current settings will "
                      "be saved first.",
                      this, [safe, zip] (int result)
                      {
                          if (safe != nullptr && result == 1)
                              safe->restoreFrom (zip);
                      });
}

void SettingsComponent::restoreFrom (const juce::File& zip)
{
    // Saved before the restore: a save of pending changes afterwards could write the old settings
    // over the restored ones.
    if (onSaveAll != nullptr)
        onSaveAll();

    juce::String error;
    juce::StringArray restored, kept;

    // On failure the error is shown and the function ends, so onProfileRestored isn't called and
    // the owner doesn't reload for nothing.
    if (! ProfileBackups::restoreBackup (zip, error, &restored, &kept))
    {
        setStatus (error.isNotEmpty() ? error : juce::String ("Restore failed"), true);
        return;
    }

    if (onProfileRestored != nullptr)
        onProfileRestored();

    // The restored settings may name another media folder, so its label is refreshed after the
    // owner has been told. The outcome is written last and replaces whatever the status line
    // holds.
    refreshStatus();
    setStatus (ProfileBackups::describeRestore (restored, kept), false);
}

//==============================================================================
void SettingsComponent::chooseMediaFolder()
{
    // The owner can refuse the change by returning a reason, which is shown as the error. An empty
    // text, or no hook at all, lets the chooser open.
    if (getMediaChangeBlocker != nullptr)
        if (const auto blocker = getMediaChangeBlocker(); blocker.isNotEmpty())
        {
            setStatus (blocker, true);
            return;
        }

    chooser = std::make_unique<juce::FileChooser> ("Save recordings and jams in", ProfileStore::getMediaFolder());
    juce::Component::SafePointer<SettingsComponent> safe (this);
    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories,
                          [safe] (const juce::FileChooser& c)
                          {
                              const auto folder = c.getResult();

                              if (safe != nullptr && folder != juce::File())
                                  safe->confirmMediaFolderChange (MediaFolderMover::resolveMediaRoot (folder));
                          });
}

void SettingsComponent::confirmMediaFolderChange (const juce::File& newRoot)
{
    // Read once and carried through the question into the move, so the folder the player was asked
    // about is the one the files are taken from.
    const auto current = ProfileStore::getMediaFolder();

    if (const auto problem = MediaFolderMover::checkTarget (current, newRoot); problem.isNotEmpty())
    {
        showOkAlert (juce::MessageBoxIconType::NoIcon, "Recordings Folder", problem, this, {});
        return;
    }

    // Decides the wording alone. With no media to move, agreeing still goes through
    // moveMediaFolder(), as that is where the new folder setting gets written.
    const auto move = MediaFolderMover::hasMedia (current);
    const juce::String title = move ? "Move Files" : "Change Folder";
    const auto message = move ? "Move your recordings, jams, riffs and loops to\n" + newRoot.getFullPathName()
                                    + "?\n\nAnything else in " + current.getFullPathName() + " stays where it is."
                              : "Save new recordings, jams, riffs and loops in\n" + newRoot.getFullPathName() + "?";

    juce::Component::SafePointer<SettingsComponent> safe (this);
    showConfirmation (title, message, this, [safe, current, newRoot] (int result)
    {
        if (safe != nullptr && result == 1)
            safe->moveMediaFolder (current, newRoot);
    });
}

void SettingsComponent::moveMediaFolder (const juce::File& oldRoot, const juce::File& newRoot)
{
    // Pending changes are saved while the old folder is still in use, before copying starts.
    if (onSaveAll != nullptr)
        onSaveAll();

    juce::Component::SafePointer<SettingsComponent> safe (this);
    MediaFolderMover::moveInBackground (oldRoot, newRoot, [safe, oldRoot, newRoot] (const MediaFolderMover::Result& r)
    {
        // The files are put in order even when the panel is gone.
        auto result = r;
        // Works on a copy of the result, because the callback receives it as const.
        // describeMediaMove() must be given this same copy, after the clean-up has worked on it,
        // for its message to match what happened.
        const auto saved = completeMediaMove (oldRoot, newRoot, result);

        if (safe == nullptr)
            return;

        // The owner hears of the new folder just when the setting was saved; after a failed move
        // the old one is still in use.
        if (saved && safe->onMediaFolderChanged != nullptr)
            safe->onMediaFolderChanged (oldRoot, newRoot);

        safe->refreshMediaFolderLabel();
        bool isError = false;
        const auto text = describeMediaMove (result, saved, isError);
        safe->setStatus (text, isError);
    });
}

// Takes no panel state, since it can run after the panel is destroyed. Originals are removed after
// the new setting is written and not before, so an interruption between the two steps leaves extra
// copies instead of lost recordings.
bool SettingsComponent::completeMediaMove (const juce::File& oldRoot, const juce::File& newRoot, MediaFolderMover::Result& result)
{
    // The order matters: writing the setting comes last in the chain and is skipped when a file
    // could not be copied or was already there. One failed file is thus enough to keep the old
    // folder.
    const auto saved = result.failed.isEmpty() && result.alreadyThere.isEmpty() && StorageXml::writeStorageXml (newRoot);

    // Anything short of a saved setting leaves the old folder in use and takes the copies back.
    if (saved)
        MediaFolderMover::removeOldCopies (oldRoot, newRoot, result);
    else
        MediaFolderMover::discardNewCopies (newRoot, result);

    return saved;
}

// Tests the causes in order, and the first that applies gives the text. A file name clash comes
// before a failed copy, and both come before an unsaved setting, since saved is false in those
// cases too and would hide the real reason.
juce::String SettingsComponent::describeMediaMove (const MediaFolderMover::Result& result, bool saved, bool& isError)
{
    // Counts as an error until the end is reached, so an early return needs no flag of its own.
    isError = true;

    // With one clash the text names that file; with two or more it names the first and adds "and
    // other files".
    if (! result.alreadyThere.isEmpty())
        return "Nothing moved: the new folder already has " + result.alreadyThere[0]
             + (result.alreadyThere.size() >= 2 ? " and other files" : "") + ". Choose an empty folder.";

    if (! result.failed.isEmpty())
        return "Nothing moved: could not copy " + result.failed[0] + ". Your recordings and jams are still in the old folder.";

    if (! saved)
        return "Could not save the new folder setting; nothing was moved.";

    // The folder has changed here, yet it is reported as an error because files remain for the
    // player to clear away. One leftover reads "1 original", three read "3 originals".
    if (result.notRemoved > 0)
        return "Moved; " + juce::String (result.notRemoved) + (result.notRemoved == 1 ? " original" : " originals")
             + " could not be removed from the old folder.";

    // Zero removed files means there was nothing to move, so the text speaks of the folder instead
    // of "Moved 0 files".
    isError = false;
    return result.removed == 0 ? juce::String ("Recordings folder changed")
                               : "Moved " + juce::String (result.removed) + (result.removed == 1 ? " file" : " files");
}

//==============================================================================
void SettingsComponent::showReportProblem()
{
    const auto report = Diagnostics::writeDiagnosticReport();

    if (! report.existsAsFile())
    {
        setStatus ("Could not save the report.", true);
        return;
    }

    // Set before the dialog opens, so the file name is still on the panel after the player closes
    // it.
    setStatus ("Report saved: " + report.getFileName(), false);

    // Allocated here and not deleted by hand: the final true given to enterModalState() has the
    // window delete itself when it is dismissed.
    auto* alert = new juce::AlertWindow ("Report a Problem",
                                         "A report of your setup (plugins, audio device, recent actions and log) was saved, "
                                         "with paths in your user folder hidden. Email it to support, and say what went wrong.",
                                         juce::MessageBoxIconType::NoIcon, this);
    // These numbers come back as the result in the callback below. Close and Escape give 0, which
    // matches no branch, so the report simply stays on disk.
    alert->addButton ("Email Report", 2);
    alert->addButton ("Show Report", 1);
    alert->addButton ("Close", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    // The window is laid out once its buttons are in, as they are part of what has to fit.
    layoutAlertWindow (*alert);
    keepAlertAbovePinnedWindows (*alert);
    juce::Component::SafePointer<SettingsComponent> safe (this);
    alert->enterModalState (true, juce::ModalCallbackFunction::create ([safe, report] (int result)
    {
        if (safe == nullptr)
            return;

        const auto path = report.getFullPathName();

        // Both actions go through openOnDesktop(), and their failure texts include the full path,
        // so the player can still find the report and send it by hand.
        if (result == 2)
            safe->openOnDesktop ([report] (auto done) { return Diagnostics::emailReport (report, done); },
                                 juce::String ("Could not open your mail app. Email the report to ")
                                     + ServiceAddresses::supportEmailAddress + ": " + path);
        else if (result == 1)
            safe->openOnDesktop ([report] (auto done) { return Launcher::reveal (report, done); },
                                 "Could not open your file manager. The report is " + path);
    }), true);
}
