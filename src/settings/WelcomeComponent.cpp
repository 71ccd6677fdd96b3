/*
 * Walks a new player through four pages held by one component: introduction, audio setup, plugin
 * scan and closing page. goToStep decides which children show, then refills the audio or scan page
 * from the device manager or the known plugin list. A choice in an audio box is written to the
 * device manager and the page is read back from it, so it shows what took effect rather than what
 * was asked for. A scan runs on a worker thread that the timer polls; the message thread collects
 * the result once the finished flag is set, then destroys the job.
 */
#include "settings/WelcomeComponent.h"
#include "app/UiSettings.h"
#include "audio/PluginManager.h"
#include "controls/ShortcutManager.h"
#include "platform/Launcher.h"
#include "settings/AudioSetupHelpers.h"
#include "settings/ServiceAddresses.h"
#include "settings/UserGuide.h"
#include "ui/LogoAndBadges.h"
#include "look/Palette.h"
#include "ui/StrumhallLookAndFeel.h"
#include "look/UiFonts.h"
#include <mutex>

using namespace AudioSetupHelpers;

// The startup option counts only after completion is recorded: until then the welcome shows even
// with the option off.
bool shouldShowWelcome()
{
    return ! UiSettings::getWelcomeCompleted() || UiSettings::getShowWelcomeAtStartup();
}

// Leaves the startup option alone, so a player who wants the welcome at every start still gets it
// after finishing.
void markWelcomeCompleted()
{
    UiSettings::setWelcomeCompleted (true);
}

//==============================================================================
// One scan of the VST3 folders on a worker thread. The known list's scanner
// reads each file in a child process; the thread only walks the files.
class WelcomeComponent::ScanJob : public juce::Thread
{
public:
    // Keeps references to the list and the format through the scanner, so both must outlive the
    // job. The first flag searches the folders recursively. The crash file is where JUCE notes the
    // file being read, so that one which brings the process down can be blacklisted later.
    ScanJob (juce::KnownPluginList& list, juce::AudioPluginFormat& format, const juce::FileSearchPath& folders,
             const juce::File& crashFile)
        : juce::Thread ("Tonmarr welcome scan"),
          scanner (std::make_unique<juce::PluginDirectoryScanner> (list, format, folders, true, crashFile, false))
    {
    }

    // The worker uses the members below, so it has to end before they go. It looks at the exit
    // flag only between files, hence the long wait: a file being read has up to 15 seconds to
    // finish before JUCE kills the thread.
    ~ScanJob() override
    {
        stopThread (15000);
    }

    void run() override
    {
        for (;;)
        {
            if (threadShouldExit())
                break;

            // Published before the read starts, since one file can take long and the page should
            // name the file being read, not the last one done.
            juce::String name = scanner->getNextPluginFileThatWillBeScanned();
            setCurrent (name);

            // The true flag skips files whose entry in the list is still up to date, so a rescan
            // reads new or changed files. The last file returns false and leaves before progress
            // is stored; onScanFinished fills the bar instead.
            if (! scanner->scanNextFile (true, name))
                break;

            progress = (double) scanner->getProgress();
        }

        // Reached at the normal end and on an exit request alike. The failed files are copied out
        // before the scanner that holds them is destroyed, and finished is set last, so whoever
        // sees it true finds the failed list complete.
        std::lock_guard<std::mutex> lock (mutex);
        failed = scanner->getFailedFiles();
        scanner.reset();
        current.clear();
        finished = true;
    }

    // The worker writes this text while the timer reads it, so both sides take the lock.
    void setCurrent (const juce::String& file)
    {
        std::lock_guard<std::mutex> lock (mutex);
        current = file;
    }

    // Returns a copy made under the lock, so the caller can keep it while the worker moves on.
    juce::String getCurrent()
    {
        std::lock_guard<std::mutex> lock (mutex);
        return current;
    }

    // Empty until run() reaches its end, so ask after finished is true.
    juce::StringArray getFailed()
    {
        std::lock_guard<std::mutex> lock (mutex);
        return failed;
    }

    // Atomic, so the timer can poll these two without the lock. Progress runs from 0 to 1.
    std::atomic<double> progress { 0.0 };
    std::atomic<bool> finished { false };

private:
    // Built on the creating thread, then used and released by run(); other threads must not touch
    // it while the worker runs.
    std::unique_ptr<juce::PluginDirectoryScanner> scanner;
    // Guards current and failed.
    std::mutex mutex;
    juce::String current;
    juce::StringArray failed;
};

//==============================================================================
namespace
{
    // Indexed by step, as are the subtitles. Both need one entry for each step that the clamp in
    // goToStep allows, 0 to 3.
    const char* const titles[] = { "Welcome to Tonmarr", "Check your audio", "Find your plugins", "You're ready to play." };
    const char* const subtitles[] = {
        "Your instruments, plugins, practice tools and jam ideas, ready to go without opening a DAW.",
        "Pick your audio interface, then play a note. The meter should move. Until you pick one, the output stays muted "
        "so your speakers cannot feed back.",
        "Tonmarr hosts the VST3 effects and instruments you already have.",
        "Add a plugin to your rig and start playing. Practice and Jam are one click away at the top of the main window.",
    };

    // A minimum scale of 1 forbids squeezing the letters: text that is too long wraps if the label
    // is tall enough, or is cut short.
    void styleLabel (juce::Label& label, const juce::Font& font, juce::Colour colour, juce::Justification justification)
    {
        label.setFont (font);
        label.setColour (juce::Label::textColourId, colour);
        label.setJustificationType (justification);
        label.setMinimumHorizontalScale (1.0f);
    }

    void styleCaption (juce::Label& label, const juce::String& text)
    {
        label.setText (text, juce::dontSendNotification);
        styleLabel (label, headingFont (10.5f, juce::Font::bold), Palette::textSecondary, juce::Justification::centredLeft);
    }

    // Zero takes the plural: "0 plugins", "1 plugin", "2 plugins".
    juce::String plural (int n, const char* one, const char* many)
    {
        return n == 1 ? one : many;
    }
}

WelcomeComponent::ModeCard::ModeCard (const juce::String& k, const juce::String& t, const juce::String& d)
    : kind (k), title (t), description (d)
{
    // The card is a picture, not a button, so clicks pass through to whatever lies behind it.
    setInterceptsMouseClicks (false, false);
}

void WelcomeComponent::ModeCard::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    g.setColour (Palette::panel);
    g.fillRoundedRectangle (bounds, 8.0f);
    g.setColour (Palette::outline);
    // Half a pixel inward keeps the one pixel outline wholly inside the component instead of
    // clipping its outer half.
    g.drawRoundedRectangle (bounds.reduced (0.5f), 8.0f, 1.0f);

    // The area is used up from the top, each part taking its slice. At the full card height of
    // 184, the padding, icon, title and gaps take 92 and leave 92 for the description.
    auto area = getLocalBounds().withTrimmedLeft (14).withTrimmedRight (14).withTrimmedTop (16);
    const auto icon = area.removeFromTop (40).withSizeKeepingCentre (48, 40);
    drawModeIcon (g, kind, icon.toFloat(), Palette::accent);

    area.removeFromTop (10);
    g.setColour (Palette::textPrimary);
    g.setFont (semiBoldFont (14.0f).withExtraKerningFactor (0.1f));
    g.drawText (title, area.removeFromTop (20), juce::Justification::centred, false);

    area.removeFromTop (6);
    g.setColour (Palette::textSecondary);
    g.setFont (uiFont (12.5f));
    g.drawFittedText (description, area, juce::Justification::centredTop, 4, 1.0f);
}

//==============================================================================
WelcomeComponent::WelcomeComponent (juce::AudioDeviceManager& devices, PluginManager& plugins, std::function<float()> level)
    : deviceManager (devices), pluginManager (plugins), inputLevel (std::move (level)),
      playCard ("play", "PLAY", "Your amps, effects and instruments in one rig. Switch sounds with presets and scenes."),
      practiceCard ("practice", "PRACTICE",
                    "Play along with songs. Loop the hard parts, slow them down, and the right rig loads with each song."),
      jamCard ("jam", "JAM", "Loop riffs over real drums, layer overdubs and turn ideas into songs.")
{
    styleLabel (title, headingFont (24.0f, juce::Font::bold), Palette::textPrimary, juce::Justification::centredLeft);
    styleLabel (subtitle, uiFont (14.0f), Palette::textSecondary, juce::Justification::topLeft);
    addAndMakeVisible (title);
    addAndMakeVisible (subtitle);

    // Added hidden, like nearly everything below: goToStep makes each child visible on its own
    // step.
    for (auto* card : { &playCard, &practiceCard, &jamCard })
        addChildComponent (*card);

    // Sets up a button and adds it hidden. An empty tooltip text means no tooltip.
    auto button = [this] (juce::TextButton& b, const juce::String& tooltip, bool glow, std::function<void()> click)
    {
        b.setTooltip (tooltip);
        b.getProperties().set (StyleProperty::glow, glow);
        b.onClick = std::move (click);
        addChildComponent (b);
    };
    // Captures the hook by reference and looks at it on each click, so a callback assigned after
    // construction still works and an unset one is ignored. It must be given a member, not a
    // temporary.
    auto hook = [] (const Hook<void()>& h) { return [&h] { if (h != nullptr) h(); }; };

    button (backButton, {}, false, [this] { goToStep (step - 1); });
    button (skipButton, {}, false, hook (onSkip));
    // The same button moves on from steps 0 to 2 and finishes on step 3. Finishing only calls the
    // hook; completion is not recorded here.
    button (continueButton, {}, true, [this]
    {
        if (step < 3)
            goToStep (step + 1);
        else if (onFinish != nullptr)
            onFinish();
    });

    styleCaption (driverCaption, "DRIVER");
    styleCaption (deviceCaption, "DEVICE");
    styleCaption (outputDeviceCaption, "OUTPUT DEVICE");
    styleCaption (inputCaption, "INPUT");
    styleCaption (outputCaption, "OUTPUT");
    styleLabel (driverHint, uiFont (12.0f), Palette::textSecondary, juce::Justification::topLeft);

    for (auto* label : { &driverCaption, &deviceCaption, &outputDeviceCaption, &inputCaption, &outputCaption, &driverHint })
        addChildComponent (*label);

    for (auto* box : { &driverBox, &deviceBox, &outputDeviceBox, &inputBox, &outputBox })
    {
        box->getProperties().set (StyleProperty::nameDropdown, true);
        addChildComponent (*box);
    }

    driverBox.onChange = [this] { applyDriverType(); };
    deviceBox.onChange = [this] { applyDevices(); };
    // Both device boxes share one handler because a single device setup carries the input and the
    // output name.
    outputDeviceBox.onChange = [this] { applyDevices(); };
    inputBox.onChange = [this] { applyChannels(); };
    outputBox.onChange = [this] { applyChannels(); };

    button (audioSettingsButton, "Sample rate, buffer size and every channel", false, hook (onAudioSettings));
    button (driverPanelButton, "Open the audio driver's control panel", false, [this] { openDriverPanel(); });
    button (scanButton, {}, true, [this] { scanForPlugins(); });
    button (pluginManagerButton, "Plugin folders, the full list, and plugins that failed", false, hook (onPluginManager));
    styleLabel (scanStatus, semiBoldFont (16.0f), Palette::textSecondary, juce::Justification::centredLeft);
    styleLabel (scanDetail, uiFont (12.5f), Palette::textSecondary, juce::Justification::centredLeft);
    addChildComponent (scanStatus);
    addChildComponent (scanDetail);

    button (userGuideButton, ShortcutManager::withKeyHint ("Open the user guide in your browser", ShortcutManager::openUserGuide),
            false, [this]
            {
                // The answer may come after the welcome was closed, so the component is held
                // weakly and a late answer is dropped.
                juce::Component::SafePointer<WelcomeComponent> safe (this);
                UserGuide::showUserGuide ([safe] (const juce::String& failure)
                {
                    if (safe != nullptr && failure.isNotEmpty())
                        safe->showClosingFailure (UserGuide::describeFailure (failure));
                });
            });
    button (websiteButton, ServiceAddresses::websiteHostName, false, [this]
    {
        const juce::String address (ServiceAddresses::websiteAddress);

        if (address.isEmpty())
            return;

        juce::Component::SafePointer<WelcomeComponent> safe (this);
        // The address is captured by value, as the answer can come after this click handler has
        // returned. On failure it is shown, so the player can type it in.
        Launcher::openLinkWhenSettled (address,
                                       [safe, address] (const juce::String& error)
                                       {
                                           if (safe != nullptr && error.isNotEmpty())
                                               safe->showClosingFailure ("Could not open your browser. The web site is " + address);
                                       });
    });
    startupSwitch.setComponentID ("toggleSwitch");
    startupSwitch.setTitle ("Show Welcome at startup");
    // Set without notification, so loading the stored value does not count as a click and write it
    // back.
    startupSwitch.setToggleState (UiSettings::getShowWelcomeAtStartup(), juce::dontSendNotification);
    startupSwitch.onClick = [this] { UiSettings::setShowWelcomeAtStartup (startupSwitch.getToggleState()); };
    addChildComponent (startupSwitch);
    startupLabel.setText ("Show Welcome at startup", juce::dontSendNotification);
    styleLabel (startupLabel, uiFont (13.0f), Palette::textSecondary, juce::Justification::centredLeft);
    styleLabel (closingNote, uiFont (13.0f), Palette::textSecondary, juce::Justification::topLeft);
    addChildComponent (startupLabel);
    addChildComponent (closingNote);

    deviceManager.addChangeListener (this);
    setSize (600, 500);
    goToStep (0);
    // Twenty ticks a second drive both the level meter and the scan polling. The timer runs on
    // every step, so a scan is also completed after the player has moved to another page.
    startTimerHz (20);
}

// Callbacks are cut off first. Dropping the job waits for its worker, which can block here for up
// to 15 seconds, and the worker fills the plugin manager's list, so the plugin manager must still
// exist at this point.
WelcomeComponent::~WelcomeComponent()
{
    stopTimer();
    deviceManager.removeChangeListener (this);
    scanJob.reset();
}

//==============================================================================
juce::Array<juce::Component*> WelcomeComponent::audioChildren()
{
    // The driver panel button is left out on purpose: it depends on the open device as well as the
    // step, so refreshAudio shows it.
    return { &driverCaption, &driverBox, &driverHint, &deviceCaption, &deviceBox, &outputDeviceCaption, &outputDeviceBox,
             &inputCaption, &inputBox, &outputCaption, &outputBox, &audioSettingsButton };
}

// The step is clamped, so callers may pass step - 1 or step + 1 without checking the ends.
// Visibility is set first, then the page is refilled, then laid out, as each depends on the one
// before.
void WelcomeComponent::goToStep (int n)
{
    step = juce::jlimit (0, 3, n);

    for (auto* card : { &playCard, &practiceCard, &jamCard })
        card->setVisible (step == 0);

    for (auto* c : audioChildren())
        c->setVisible (step == 1);

    // Hidden on every change of step; refreshAudio shows it again if the open device has a control
    // panel.
    driverPanelButton.setVisible (false);

    for (auto* c : std::initializer_list<juce::Component*> { &scanButton, &pluginManagerButton, &scanStatus, &scanDetail })
        c->setVisible (step == 2);

    for (auto* c : std::initializer_list<juce::Component*> { &userGuideButton, &websiteButton, &startupSwitch, &startupLabel, &closingNote })
        c->setVisible (step == 3);

    backButton.setVisible (step >= 1);
    skipButton.setVisible (step == 0);
    continueButton.setVisible (true);
    title.setText (titles[step], juce::dontSendNotification);
    subtitle.setText (subtitles[step], juce::dontSendNotification);
    continueButton.setButtonText (step == 3 ? "START PLAYING" : "CONTINUE");

    // Has to follow the visibility loops: refreshAudio hides the output device row again when the
    // driver has one common device list.
    if (step == 1)
        refreshAudio();
    else if (step == 2)
        refreshScan();

    // Set anew on each change of step, which also clears a failure text left by
    // showClosingFailure.
    closingNote.setText ("The starter presets are empty: add your amp and effect plugins, then press SAVE.",
                         juce::dontSendNotification);
    closingNote.setColour (juce::Label::textColourId, Palette::textSecondary);
    // The layout differs by step while the size stays the same, so no resize would trigger it.
    resized();
    repaint();
}

// Takes the place of the closing hint, in red, until the next goToStep restores it.
void WelcomeComponent::showClosingFailure (const juce::String& text)
{
    closingNote.setText (text, juce::dontSendNotification);
    closingNote.setColour (juce::Label::textColourId, Palette::recordRed);
}

//==============================================================================
bool WelcomeComponent::hasSeparateInputsAndOutputs() const
{
    // With no current driver type this is false, and the page falls back to a single device box.
    auto* type = deviceManager.getCurrentDeviceTypeObject();
    return type != nullptr && type->hasSeparateInputsAndOutputs();
}

// Rebuilds the whole audio page from the device manager. Each apply method ends here, so a choice
// that was refused snaps back to the real state.
void WelcomeComponent::refreshAudio()
{
    // While this is set the apply methods and changeListenerCallback return at once, so
    // half-filled boxes cannot be written back as choices. It is restored on leaving the method.
    const juce::ScopedValueSetter<bool> refilling (updating, true);
    const auto& types = deviceManager.getAvailableDeviceTypes();
    juce::Array<DeviceTypeSummary> summaries;

    for (auto* type : types)
    {
        // JUCE requires a scan before device names are asked for; it also picks up devices plugged
        // in since the last refresh. Output names are what is counted here.
        type->scanForDevices();
        summaries.add (DeviceTypeSummary { type->getTypeName(), type->getDeviceNames (false).size() });
    }

    auto* device = deviceManager.getCurrentAudioDevice();
    const auto typeName = deviceManager.getCurrentAudioDeviceType();
    driverHint.setText (describeDriverChoice (typeName, device != nullptr ? device->getName() : juce::String(), summaries),
                        juce::dontSendNotification);

    driverBox.clear (juce::dontSendNotification);
    // A recommendation makes sense only between at least two drivers; with fewer, the text stays
    // empty and no entry is marked.
    const auto preferred = summaries.size() >= 2 ? choosePreferredDeviceType (summaries) : juce::String();

    for (int i = 0; i < types.size(); ++i)
    {
        const auto name = types[i]->getTypeName();
        // A combo box uses id 0 for "nothing selected", so ids start at 1 and applyDriverType
        // subtracts 1 again.
        driverBox.addItem (name + (name == preferred ? "  (recommended)" : ""), i + 1);

        if (name == typeName)
            driverBox.setSelectedId (i + 1, juce::dontSendNotification);
    }

    auto* type = deviceManager.getCurrentDeviceTypeObject();
    const auto separate = hasSeparateInputsAndOutputs();
    const auto setup = deviceManager.getAudioDeviceSetup();
    deviceBox.clear (juce::dontSendNotification);
    outputDeviceBox.clear (juce::dontSendNotification);

    if (type != nullptr)
    {
        // A name missing from the list gives index -1, so id 0: the box then shows no selection
        // instead of a wrong one.
        auto fill = [] (juce::ComboBox& box, const juce::StringArray& names, const juce::String& selected)
        {
            box.addItemList (names, 1);
            box.setSelectedId (names.indexOf (selected) + 1, juce::dontSendNotification);
        };

        // With separate lists this box holds the inputs. Otherwise it stands for the whole device
        // and follows the output name.
        fill (deviceBox, type->getDeviceNames (separate), separate ? setup.inputDeviceName : setup.outputDeviceName);
        fill (outputDeviceBox, type->getDeviceNames (false), setup.outputDeviceName);
    }

    deviceCaption.setText (separate ? "INPUT DEVICE" : "DEVICE", juce::dontSendNotification);
    // The test for the step keeps this row hidden if a refresh happens while another page is
    // showing.
    outputDeviceCaption.setVisible (step == 1 && separate);
    outputDeviceBox.setVisible (step == 1 && separate);

    inputBox.clear (juce::dontSendNotification);
    outputBox.clear (juce::dontSendNotification);

    if (device != nullptr)
    {
        fillInputChannelCombo (inputBox, *device);
        const auto outputs = device->getOutputChannelNames();

        // Outputs are offered in pairs, and an odd last one stands alone. With five outputs, w =
        // 0, 2, 4 gives "1 + 2", "3 + 4" and "5" with ids 1, 2 and 3. applyChannels relies on this
        // numbering.
        for (int w = 0; w < outputs.size(); w += 2)
            outputBox.addItem (w + 1 < outputs.size() ? juce::String (w + 1) + " + " + juce::String (w + 2) + ": " + outputs[w]
                                                      : juce::String (w + 1) + ": " + outputs[w],
                               w / 2 + 1);

        // The first active output picks the pair: index 2 gives 2 / 2 + 1 = id 2, "3 + 4". With
        // none active the search returns -1 and nothing is selected.
        const auto firstOutput = device->getActiveOutputChannels().findNextSetBit (0);
        outputBox.setSelectedId (firstOutput >= 0 ? firstOutput / 2 + 1 : 0, juce::dontSendNotification);
    }

    for (auto* c : std::initializer_list<juce::Component*> { &inputBox, &outputBox, &inputCaption, &outputCaption })
        c->setEnabled (device != nullptr);

    // A device can exist without being open, so both are tested.
    const auto open = device != nullptr && device->isOpen();
    int problem = 0;

    if (open)
    {
        problem = checkActiveChannels (device->getActiveInputChannels().countNumberOfSetBits(),
                                       device->getActiveOutputChannels().countNumberOfSetBits());
        // Only a missing output counts against the status dot; a missing input is told in the text
        // alone.
        audioOk = problem != noOutput;
    }
    else
    {
        audioOk = false;
    }

    // The gravest case comes first, so the microphone warning appears only when a device is open
    // and no channel problem was reported.
    if (! open)
        statusText = "No audio device is open. Choose your interface below, or carry on and fix it later in Audio Settings.";
    else if (problem == noOutput || problem == noInput)
        statusText = describeChannelProblem (problem, typeName);
    else if (setup.inputDeviceName.containsIgnoreCase ("microphone"))
        statusText = "Your input is a microphone, which can feed back through speakers. Choose your interface as the INPUT DEVICE.";
    else
        statusText = "Audio ready: " + device->getName() + " (" + typeName + ")";

    // Rows and buttons may just have appeared or gone, so the page is laid out again after the
    // last visibility change.
    driverPanelButton.setVisible (step == 1 && open && device->hasControlPanel());
    resized();
    repaint();
}

void WelcomeComponent::applyDriverType()
{
    if (updating)
        return;

    const auto& types = deviceManager.getAvailableDeviceTypes();
    // With nothing selected the index is -1 and the range check below rejects it; the refresh then
    // restores the box.
    const auto index = driverBox.getSelectedId() - 1;

    if (juce::isPositiveAndBelow (index, types.size()))
        deviceManager.setCurrentAudioDeviceType (types[index]->getTypeName(), true);

    refreshAudio();
}

void WelcomeComponent::applyDevices()
{
    if (updating)
        return;

    auto setup = deviceManager.getAudioDeviceSetup();
    const auto separate = hasSeparateInputsAndOutputs();
    const auto previousOutput = setup.outputDeviceName;
    // Drivers without separate lists get the same name for both sides.
    setup.inputDeviceName = deviceBox.getText();
    setup.outputDeviceName = separate ? outputDeviceBox.getText() : deviceBox.getText();
    // The old channel masks belonged to the previous device, so the manager picks default channels
    // for the new one.
    setup.useDefaultInputChannels = true;
    setup.useDefaultOutputChannels = true;

    // Pairing runs only when the output name really changed, so picking another input leaves that
    // input as chosen.
    if (auto* type = deviceManager.getCurrentDeviceTypeObject(); separate && type != nullptr && setup.outputDeviceName != previousOutput)
        pairInputWithOutputDevice (setup, *type);

    // The status line shows what really opened.
    deviceManager.setAudioDeviceSetup (setup, true);
    refreshAudio();
}

void WelcomeComponent::applyChannels()
{
    if (updating)
        return;

    auto setup = deviceManager.getAudioDeviceSetup();
    setup.inputChannels = channelMaskForComboId (inputBox.getSelectedId());
    // Cleared first, so the new pair replaces the old one instead of joining it.
    setup.outputChannels.clear();

    // Undoes the numbering of refreshAudio: id 2 sets two bits from index 2, which are outputs 3
    // and 4. Id 0 leaves the mask empty.
    if (const auto id = outputBox.getSelectedId(); id > 0)
        setup.outputChannels.setRange ((id - 1) * 2, 2, true);

    // With the defaults still on, the manager would ignore the masks and choose channels itself.
    setup.useDefaultInputChannels = false;
    setup.useDefaultOutputChannels = false;
    deviceManager.setAudioDeviceSetup (setup, true);
    refreshAudio();
}

void WelcomeComponent::openDriverPanel()
{
    // showControlPanel returns true when the device must be restarted to take up the new settings.
    // The restart may replace the device, so the pointer is not used afterwards.
    if (auto* device = deviceManager.getCurrentAudioDevice(); device != nullptr && device->hasControlPanel() && device->showControlPanel())
        deviceManager.restartLastAudioDevice();

    refreshAudio();
}

void WelcomeComponent::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // Devices can also change outside this page. Other steps need no refresh, since goToStep does
    // one when the audio page is entered.
    if (step == 1 && ! updating)
        refreshAudio();
}

//==============================================================================
void WelcomeComponent::scanForPlugins()
{
    auto& formats = pluginManager.getFormatManager();

    for (auto* format : formats.getFormats())
    {
        if (format->getName() != "VST3")
            continue;

        // Saved folders take precedence; the format's standard locations are used only when no
        // path is stored.
        juce::FileSearchPath folders (pluginManager.getScanSettings().getValue ("lastPluginScanPath_VST3"));

        if (folders.getNumPaths() == 0)
            folders = format->getDefaultLocationsToSearch();

        startScan (folders);
        return;
    }
}

void WelcomeComponent::startScan (const juce::FileSearchPath& folders)
{
    // One scan at a time: a call during a scan is ignored.
    if (scanJob != nullptr)
        return;

    for (auto* format : pluginManager.getFormatManager().getFormats())
    {
        if (format->getName() != "VST3")
            continue;

        auto& list = pluginManager.getKnownPluginList();
        // Lets refreshScan tell "Not scanned yet" from a scan that found nothing.
        scanned = true;
        currentFile.clear();
        failedFiles.clear();
        // Taken before the worker starts, so onScanFinished can tell files blacklisted by this
        // scan from older ones.
        blacklistBefore = list.getBlacklistedFiles();
        progress = 0.0;
        scanJob = std::make_unique<ScanJob> (list, *format, folders, pluginManager.getScanCrashFile());
        scanJob->startThread();
        refreshScan();
        return;
    }
}

void WelcomeComponent::onScanFinished()
{
    // The list must be fetched before the next line destroys the job that holds it.
    failedFiles.addArray (scanJob->getFailed());
    scanJob.reset();
    currentFile.clear();

    // The manager saves the list when told it changed.
    auto& list = pluginManager.getKnownPluginList();
    list.sendChangeMessage();

    auto failed = failedFiles;
    // A file that takes its scanner down may show up only in the blacklist, so new entries there
    // count as failures too.
    for (const auto& file : list.getBlacklistedFiles())
        if (! blacklistBefore.contains (file))
            failed.add (file);

    // One file can be in both lists. Failed A and B with newly blacklisted B and C makes three
    // files, not four.
    failed.removeDuplicates (false);
    const auto n = failed.size();
    scanDetail.setText (n == 0 ? juce::String()
                               : juce::String (n) + " " + plural (n, "file", "files") + " could not be read and "
                                     + plural (n, "was", "were") + " skipped. Plugin Manager lists them.",
                        juce::dontSendNotification);
    progress = 1.0;
    // Runs after the job is gone, so it takes the idle branch, which leaves the failure text just
    // set in place.
    refreshScan();
}

void WelcomeComponent::refreshScan()
{
    const auto count = pluginManager.getKnownPluginList().getNumTypes();
    const auto idle = scanJob == nullptr;
    scanButton.setEnabled (idle);
    scanButton.setButtonText (count <= 0 ? "SCAN FOR PLUGINS" : "RESCAN");
    scanButton.setTooltip (count <= 0 ? "Scan the standard VST3 folders" : "Look for plugins added since the last scan");

    if (idle)
    {
        if (count <= 0)
        {
            scanStatus.setText (scanned ? "No VST3 plugins were found. You can add plugin locations later from Plugin Manager."
                                        : "Not scanned yet.",
                                juce::dontSendNotification);
            // Yellow marks a scan that found nothing; before any scan the text stays neutral.
            scanStatus.setColour (juce::Label::textColourId, scanned ? Palette::yellow : Palette::textSecondary);
        }
        else
        {
            scanStatus.setText (juce::String (count) + " " + plural (count, "plugin found", "plugins found"), juce::dontSendNotification);
            scanStatus.setColour (juce::Label::textColourId, Palette::green);
        }
    }
    else
    {
        scanStatus.setText ("Scanning... " + juce::String (count) + " " + plural (count, "plugin", "plugins") + " so far",
                            juce::dontSendNotification);
        scanStatus.setColour (juce::Label::textColourId, Palette::textPrimary);
        // While scanning, this line names the file in hand and replaces the failure text of an
        // earlier scan.
        scanDetail.setText (currentFile.isEmpty() ? juce::String() : juce::File (currentFile).getFileName(),
                            juce::dontSendNotification);
    }

    repaint (progressArea);
}

void WelcomeComponent::timerCallback()
{
    if (step == 1 && inputLevel != nullptr)
    {
        const auto level = inputLevel();
        // Rises at once and falls by 15 percent a tick, about 1.4 dB, so a short note stays
        // visible: from full level it drops some 28 dB in a second.
        shownLevel = juce::jmax (shownLevel * 0.85f, level);

        // Uses the raw level, not the slowly falling one. The threshold of -48 dB is a level of
        // about 0.004, and the test for zero comes first to keep it out of the logarithm. Once
        // set, the flag stays set.
        if (level > 0.0f && juce::jmax (-100.0f, 20.0f * std::log10 (level)) > -48.0f)
            signalSeen = true;

        // Enlarged upwards to take in the captions, which paint draws 18 pixels above the meter.
        repaint (meterArea.expanded (4, 20));
    }

    if (scanJob != nullptr)
    {
        // Not tied to the step, so a scan that ends while another page shows is still completed.
        if (scanJob->finished)
        {
            onScanFinished();
        }
        else
        {
            currentFile = scanJob->getCurrent();
            // Held below 1 while the worker runs; onScanFinished sets the full bar.
            progress = juce::jmin ((double) scanJob->progress, 0.99);

            if (step == 2)
                refreshScan();
        }
    }
}

//==============================================================================
void WelcomeComponent::resized()
{
    const auto width = getWidth(), height = getHeight();
    const auto x = 28, w = juce::jmax (0, width - 56);

    // The buttons, centred in the bottom strip.
    const auto buttonY = height - 64 + (64 - 36) / 2;
    const auto continueWidth = juce::jmin (w, step == 3 ? 170 : 130);
    continueButton.setBounds (width - 28 - continueWidth, buttonY, continueWidth, 36);
    // Shares its place with the skip button; goToStep shows one or the other.
    backButton.setBounds (x, buttonY, juce::jmax (0, juce::jmin (w - continueWidth, 100)), 36);
    skipButton.setBounds (x, buttonY, 120, 36);

    title.setBounds (24, 40, w + 4, 36);
    subtitle.setBounds (26, 76, w + 2, 44);
    auto y = 134;

    if (step == 0)
    {
        // At the initial size of 600 by 500, w is 544 and each card is (544 - 24) / 3 = 173 wide,
        // with gaps of 12.
        const auto cardWidth = (w - 24) / 3;
        const auto cardHeight = juce::jmin (184, height - 64 - 16 - y);
        int cx = x;

        for (auto* card : { &playCard, &practiceCard, &jamCard })
        {
            card->setBounds (cx, y, cardWidth, juce::jmax (0, cardHeight));
            cx += cardWidth + 12;
        }
    }
    else if (step == 1)
    {
        statusRow = { x, y, w, 34 };
        y += 34 + 10;

        auto row = [&] (juce::Label& caption, juce::ComboBox& box)
        {
            // A hidden box takes no space and the rows below move up, so visibility must be
            // settled before the layout runs.
            if (! box.isVisible())
                return;

            caption.setBounds (x, y, 130, 30);
            box.setBounds (x + 130, y, juce::jmax (0, w - 130), 30);
            y += 30 + 8;
        };

        row (driverCaption, driverBox);
        // The advice on a driver is a whole sentence: a second line when it needs one.
        const auto hintWidth = juce::jmax (0, w - 130);
        const auto textWidth = hintWidth - driverHint.getBorderSize().getLeftAndRight();
        // Measured against the label's inner width, without its border, because that is where the
        // text is drawn.
        const auto hintHeight = driverHint.getFont().getStringWidthFloat (driverHint.getText()) > (float) textWidth ? 30 : 16;
        driverHint.setBounds (x + 130, y - 6, hintWidth, hintHeight);
        y += hintHeight + 4;
        row (deviceCaption, deviceBox);
        row (outputDeviceCaption, outputDeviceBox);

        const auto half = (w - 12) / 2;
        const auto inputCaptionWidth = juce::jmin (64, half);
        inputCaption.setBounds (x, y, inputCaptionWidth, 30);
        inputBox.setBounds (x + inputCaptionWidth, y, juce::jmax (0, half - inputCaptionWidth), 30);
        const auto outputX = x + half + 12;
        const auto outputCaptionWidth = juce::jmin (66, half);
        outputCaption.setBounds (outputX, y, outputCaptionWidth, 30);
        outputBox.setBounds (outputX + outputCaptionWidth, y, juce::jmax (0, half - outputCaptionWidth), 30);
        y += 30 + 26;

        // Kept for paint and the timer. The gap of 26 above it leaves room for the captions.
        meterArea = { x, y, w, 12 };
        y += 12 + 10;
        audioSettingsButton.setBounds (x, y, juce::jmin (w, 180), 32);
        driverPanelButton.setBounds (x + juce::jmin (w, 180) + 10, y, juce::jmin (170, juce::jmax (0, w - 190)), 32);
    }
    else if (step == 2)
    {
        scanButton.setBounds (x, y, juce::jmin (w, 200), 36);
        const auto managerWidth = juce::jmin (w, 170);
        pluginManagerButton.setBounds (x + w - managerWidth, y, managerWidth, 36);
        y += 36 + 20;
        progressArea = { x, y, w, 6 };
        y += 6 + 12;
        scanStatus.setBounds (x, y, w, 44);
        y += 44;
        // Takes what is left above the button strip, at most 40 high, and shrinks to nothing in a
        // low window.
        scanDetail.setBounds (x, y, w, juce::jlimit (0, 40, height - 64 - y));
    }
    else
    {
        userGuideButton.setBounds (x, y, juce::jmin (w, 150), 34);
        websiteButton.setBounds (x + juce::jmin (w, 150) + 10, y, juce::jmin (180, juce::jmax (0, w - 160)), 34);
        y += 34 + 26;
        startupSwitch.setBounds (x + 2, y + 2, 40, 22);
        startupLabel.setBounds (x + 44 + 8, y, juce::jmax (0, w - 52), 26);
        y += 26 + 22;
        closingNote.setBounds (x, y, w, juce::jlimit (0, 90, height - 64 - y));
    }
}

void WelcomeComponent::paint (juce::Graphics& g)
{
    g.fillAll (Palette::window);

    for (int i = 0; i < 4; ++i)
    {
        // The current step is bright, steps already passed are faded, and those to come are
        // outline coloured.
        g.setColour (i == step ? Palette::accent : i < step ? Palette::accent.withAlpha (0.45f) : Palette::outline);
        g.fillRoundedRectangle (juce::Rectangle<float> (28.0f + 34.0f * (float) i, 20.0f, 28.0f, 4.0f), 2.0f);
    }

    g.setColour (Palette::outline);
    g.fillRect (0, getHeight() - 64, getWidth(), 1);

    if (step == 1)
    {
        const auto dot = juce::Rectangle<float> (8.0f, 8.0f).withCentre ({ (float) statusRow.getX() + 4.0f, (float) statusRow.getCentreY() });
        g.setColour (audioOk ? Palette::green : Palette::yellow);
        g.fillEllipse (dot);
        g.setColour (Palette::textPrimary);
        g.setFont (uiFont (13.5f, juce::Font::bold));
        g.drawFittedText (statusText, statusRow.withTrimmedLeft (16), juce::Justification::centredLeft, 2);

        const auto captions = meterArea.withY (meterArea.getY() - 18).withHeight (14);
        g.setFont (headingFont (10.5f, juce::Font::bold));
        g.setColour (Palette::textSecondary);
        g.drawText ("INPUT LEVEL", captions, juce::Justification::centredLeft, false);
        g.setColour (signalSeen ? Palette::green : Palette::textSecondary);
        g.drawText (signalSeen ? "Signal received" : "Play a note", captions, juce::Justification::centredRight, false);

        g.setColour (Palette::panel);
        g.fillRoundedRectangle (meterArea.toFloat(), 4.0f);
        // Maps -60 to 0 dB onto an empty to full bar: a level of 0.1 is -20 dB, so (-20 + 60) / 60
        // fills two thirds. Silence is set to -60 directly, as zero has no logarithm, and levels
        // above 0 dB stop at full width.
        const auto db = shownLevel > 0.0f ? juce::jmax (-60.0f, 20.0f * std::log10 (shownLevel)) : -60.0f;
        const auto fraction = juce::jmin (1.0f, (db + 60.0f) / 60.0f);

        if (fraction > 0.0f)
        {
            // Yellow above -3 dB, a level of about 0.71, warns that the input is close to full
            // scale.
            g.setColour (db > -3.0f ? Palette::yellow : Palette::accent);
            g.fillRoundedRectangle (meterArea.toFloat().withWidth ((float) meterArea.getWidth() * fraction), 4.0f);
        }
    }
    else if (step == 2 && (scanJob != nullptr || progress > 0.0))
    {
        // The bar stays after a scan because progress is then 1; before the first scan it is not
        // drawn.
        g.setColour (Palette::panel);
        g.fillRoundedRectangle (progressArea.toFloat(), 3.0f);
        g.setColour (Palette::accent);
        g.fillRoundedRectangle (progressArea.toFloat().withWidth ((float) (progressArea.getWidth() * progress)), 3.0f);
    }
}
