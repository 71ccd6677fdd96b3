/*
 * Creates, shows, hides and deletes the secondary windows, which live in an array with one slot
 * for each kind. Most openers go through ensure, which keeps an existing window and its content,
 * while the controller wizard, the feedback form and a new Welcome go through replace;
 * bringToFront then shows the result. Pages reach the other openers through callbacks that capture
 * this object. A page or window that ends itself is deleted by a posted message, and the shared
 * alive flag stops such messages from touching this object after its destruction.
 */
#include "ui/UtilityWindows.h"
#include "controls/ControllerSetupComponent.h"
#include "controls/ControlsComponent.h"
#include "controls/MidiManager.h"
#include "controls/MidiSettingsComponent.h"
#include "controls/ShortcutManager.h"
#include "settings/AboutComponent.h"
#include "settings/FeedbackComponent.h"
#include "settings/SettingsComponent.h"
#include "settings/WelcomeComponent.h"
#include "platform/WindowManager.h"
#include "ui/AudioSettingsPanel.h"
#include "ui/PluginListPanel.h"

namespace
{
    // The page of a window whose content comes later: the window's background at its size.
    std::unique_ptr<juce::Component> emptyPage (int width, int height)
    {
        auto page = std::make_unique<juce::Component>();
        page->setSize (width, height);
        return page;
    }

    constexpr int settingsWidth = 480;
}

UtilityWindows::UtilityWindows (juce::AudioDeviceManager& devices, PluginManager& plugins)
    : deviceManager (devices), pluginManager (plugins)
{
}

// The flag is cleared before the windows go, so a posted call that still finds it does nothing.
// The windows are reset here by hand, while the other members still exist.
UtilityWindows::~UtilityWindows()
{
    *alive = false;

    // The contents go before the services they show.
    for (auto& window : windows)
        window.reset();
}

// A kind outside the array, numKinds included, gives null instead of reading past its end.
UtilityWindow* UtilityWindows::get (Kind kind) const noexcept
{
    return juce::isPositiveAndBelow (kind, numKinds) ? windows[kind].get() : nullptr;
}

bool UtilityWindows::isShowing (Kind kind) const
{
    auto* window = get (kind);
    return window != nullptr && window->isShowing();
}

// The new window is complete, sized to its content and centred before it takes the slot, and the
// assignment then deletes the old window of the kind. References to that old window or its page
// are dead afterwards. The new window is still hidden, so the caller sets its hooks and then calls
// bringToFront.
UtilityWindow& UtilityWindows::replace (Kind kind, const juce::String& title, std::unique_ptr<juce::Component> content)
{
    auto window = std::make_unique<UtilityWindow> (title);
    window->setContentOwned (content.release(), true);
    window->centreWithSize (window->getWidth(), window->getHeight());

    // The kinds left out here must match those in setPinned, or a window would start with one pin
    // state and be switched by another rule later.
    if (kind != about && kind != feedback && kind != welcome)
        WindowManager::setAlwaysOnTop (*window, isMainWindowPinned != nullptr && isMainWindowPinned());

    windows[kind] = std::move (window);
    return *windows[kind];
}

// The title and makeContent are used just when the slot is empty. A window that was merely hidden
// comes back with the page it had, so anything that must be fresh at each showing has to be set by
// the opener after this call.
UtilityWindow& UtilityWindows::ensure (Kind kind, const juce::String& title,
                                       const std::function<std::unique_ptr<juce::Component>()>& makeContent)
{
    if (windows[kind] == nullptr)
        return replace (kind, title, makeContent());

    return *windows[kind];
}

void UtilityWindows::bringToFront (UtilityWindow& window)
{
    window.setVisible (true);
    window.toFront (true);
}

// The window pointer is captured to be compared, not dereferenced. If Feedback asks to go and a
// new form replaces it before the message runs, the slot holds another pointer and the new form
// stays.
void UtilityWindows::removeLater (Kind kind)
{
    // Only the window that asked: a newer one of the kind may be open by then.
    juce::MessageManager::callAsync ([this, kind, window = windows[kind].get(), alive = std::weak_ptr<bool> (alive)]
    {
        if (auto stillAlive = alive.lock(); stillAlive != nullptr && *stillAlive && windows[kind].get() == window)
            windows[kind].reset();
    });
}

void UtilityWindows::setPinned (bool pinned)
{
    for (int kind = 0; kind < numKinds; ++kind)
        if (kind != about && kind != feedback && kind != welcome && windows[kind] != nullptr)
            WindowManager::setAlwaysOnTop (*windows[kind], pinned);
}

//==============================================================================
void UtilityWindows::showAbout()
{
    bringToFront (ensure (about, "About Tonmarr", [this]
    {
        auto page = std::make_unique<AboutComponent>();
        page->onSendFeedback = [this] { showFeedback (generalFeedback); };
        return std::unique_ptr<juce::Component> (std::move (page));
    }));
}

void UtilityWindows::showAudioSettings()
{
    // The panel takes the height its device selector lays itself out to.
    bringToFront (ensure (audioSettings, "Audio Settings", [this]
    {
        // The panel gets its final size before it is handed over, so replace centres the window at
        // that size.
        auto panel = std::make_unique<AudioSettingsPanel> (deviceManager);
        panel->setSize (500, 560);
        panel->fitToSelector();
        return std::unique_ptr<juce::Component> (std::move (panel));
    }));
}

void UtilityWindows::showPluginsWindow (bool startScan)
{
    auto& window = ensure (plugins, "Plugins", [this]
    {
        auto panel = std::make_unique<PluginListPanel> (pluginManager);
        panel->setSize (600, 540);
        return std::unique_ptr<juce::Component> (std::move (panel));
    });

    bringToFront (window);

    // This works on the window's current panel, so a scan can also be asked of a Plugins window
    // that was already open.
    if (startScan)
        if (auto* panel = dynamic_cast<PluginListPanel*> (window.getContentComponent()))
            panel->scanForPlugins();
}

ControlsComponent& UtilityWindows::showControlsWindow()
{
    auto& window = ensure (controls, "Controls", [this]
    {
        // The page is built from controlServices as they stand at the first opening, so they
        // should be filled in before that.
        auto page = std::make_unique<ControlsComponent> (controlServices.midi, controlServices.presets, controlServices.guitarChain);
        page->onOpenMidiDevices = [this] { showMidiDevices(); };
        page->setSize (620, 720);
        return std::unique_ptr<juce::Component> (std::move (page));
    });

    bringToFront (window);
    // The cast needs no check because this method is the one place that fills the Controls slot,
    // and it does so with a ControlsComponent.
    auto& page = *static_cast<ControlsComponent*> (window.getContentComponent());

    if (page.isShowing())
        page.grabKeyboardFocus();

    return page;
}

void UtilityWindows::learnKeyForAction (int action)
{
    showControlsWindow().learnKey (action);
}

void UtilityWindows::showControlsPage (int action)
{
    // A number outside the actions, a negative one included, has no control to learn and leads to
    // the MIDI Devices window.
    if (juce::isPositiveAndBelow (action, (int) ShortcutManager::numActions))
        showControlsWindow().learnMidi (action);
    else
        showMidiDevices();
}

void UtilityWindows::showMidiDevices()
{
    bringToFront (ensure (midiDevices, "MIDI Devices", [this]
    {
        // The page needs both the MIDI manager and the guitar chain as references, so an empty
        // page stands in when either is null. That page then stays for the life of the window,
        // since ensure does not build content twice.
        if (controlServices.midi == nullptr || controlServices.guitarChain == nullptr)
            return emptyPage (640, 580);

        auto page = std::make_unique<MidiSettingsComponent> (*controlServices.midi, *controlServices.guitarChain,
                                                             controlServices.keysChain);
        page->onRoutingChanged = [this]
        {
            if (onMidiRoutingChanged != nullptr)
                onMidiRoutingChanged();
        };
        page->onOpenKeyboardAndMidi = [this] { showControlsWindow(); };
        page->onSetUpDevice = [this] (const juce::String& id, const juce::String& name) { showControllerSetup (id, name); };
        page->setSize (640, 580);
        // The explicit conversion gives this return the same type as the emptyPage return above,
        // which a lambda with a deduced return type requires.
        return std::unique_ptr<juce::Component> (std::move (page));
    }));
}

void UtilityWindows::showControllerSetup (const juce::String& deviceId, const juce::String& deviceName)
{
    if (controlServices.midi == nullptr)
    {
        bringToFront (replace (controllerSetup, "Set Up Controller", emptyPage (460, 656)));
        return;
    }

    controlServices.midi->markSetupOffered (deviceId);

    // The old wizard puts back what it changed before the new one looks.
    windows[controllerSetup].reset();

    auto wizard = std::make_unique<ControllerSetupComponent> (*controlServices.midi, deviceId, deviceName);
    // The wizard calls this from its own code, so the work is posted and runs after that call has
    // returned. The weak pointer is locked first because this object may be gone by then.
    wizard->onDone = [this, alive = std::weak_ptr<bool> (alive)]
    {
        juce::MessageManager::callAsync ([this, alive]
        {
            if (auto stillAlive = alive.lock(); stillAlive != nullptr && *stillAlive)
                finishControllerSetup();
        });
    };

    auto& window = replace (controllerSetup, "Set Up Controller", std::move (wizard));
    // This covers the close button and Escape. The hook is set after replace, as it belongs to the
    // new window.
    window.onClose = [this] { removeLater (controllerSetup); };
    bringToFront (window);
}

// Hiding the window directly does not run its onClose, so the finished wizard stays in its slot,
// hidden, until the next set-up replaces it or this object goes.
void UtilityWindows::finishControllerSetup()
{
    if (auto* window = get (controllerSetup))
        window->setVisible (false);

    rebuildMidiDevices();
}

void UtilityWindows::rebuildMidiDevices()
{
    // The cast yields null for the empty page, which has no rows to rebuild.
    if (auto* window = get (midiDevices))
        if (auto* page = dynamic_cast<MidiSettingsComponent*> (window->getContentComponent()))
            page->rebuildRows();
}

// Both managers share one window and one content. Asking for the other one while it is open
// changes the name and the page and creates nothing.
UtilityWindow& UtilityWindows::showLibraryManager (bool setlistPage)
{
    auto& window = ensure (libraryManager, setlistPage ? "Setlist Manager" : "Preset Manager", [this]
    {
        if (makeLibraryManager == nullptr)
            return emptyPage (680, 560);

        // The hook must return a component, as the result is used at once without a null check.
        auto content = makeLibraryManager();
        content->setSize (680, 560);
        return content;
    });

    // Needed for a window that already exists, because ensure applies the title just at creation.
    window.setName (setlistPage ? "Setlist Manager" : "Preset Manager");

    if (auto* content = window.getContentComponent(); content != nullptr && prepareLibraryManager != nullptr)
        prepareLibraryManager (*content, setlistPage);

    bringToFront (window);
    return window;
}

void UtilityWindows::toggleSettingsWindow()
{
    if (auto* window = get (settings); window != nullptr && window->isVisible())
    {
        window->setVisible (false);
        return;
    }

    auto& window = ensure (settings, "Settings", [this] { return makeSettings(); });

    if (auto* panel = dynamic_cast<SettingsComponent*> (window.getContentComponent()))
    {
        // The keys rig state goes in before the height is asked for, so any change it makes to the
        // layout is counted.
        if (isKeysRigEnabled != nullptr)
            panel->setKeysRigEnabled (isKeysRigEnabled());

        fitSettingsIntoDisplay (window, panel->getHeightForWidth());
    }

    bringToFront (window);

    if (auto* content = window.getContentComponent())
        if (content->getWantsKeyboardFocus())
            content->grabKeyboardFocus();
}

std::unique_ptr<juce::Component> UtilityWindows::makeSettings()
{
    auto panel = std::make_unique<SettingsComponent>();
    panel->onAudioSettings = [this] { showAudioSettings(); };
    panel->onKeyboardAndMidi = [this] { showControlsWindow(); };
    panel->onMidiDevices = [this] { showMidiDevices(); };
    panel->onPresetManager = [this] { showLibraryManager (false); };
    panel->onSetlistManager = [this] { showLibraryManager (true); };
    panel->onPluginManager = [this] { showPluginsWindow (false); };
    panel->onAbout = [this] { showAbout(); };
    panel->onSendFeedback = [this] { showFeedback (generalFeedback); };
    panel->onGettingStarted = [this] { showWelcome(); };
    panel->onSettingsShortcut = [this] { toggleSettingsWindow(); };

    // The hook runs after the callbacks above are set, so it can add to or replace them, and
    // before the height is taken, so what it changes in the panel is measured too.
    if (prepareSettings != nullptr)
        prepareSettings (*panel);

    panel->setSize (settingsWidth, panel->getHeightForWidth());
    return panel;
}

// Gives the window the height its content wants, then shrinks and shifts it with its frame into
// the display's usable area. For example, take a usable area of 1920 by 1040 from 0, 0, a window
// 480 wide at 100, 300, an inner height of 930 and the default frame. The outer box is 496 by 970
// at 92, 268 and would end at 1238, so it moves up to y 70. Without its frame the window lands at
// 100, 102 and stays 930 high.
void UtilityWindows::fitSettingsIntoDisplay (UtilityWindow& window, int contentHeight)
{
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (window.getScreenBounds());

    // The display found may just be the nearest one, so the overlap is checked as well. A window
    // that lies on no display keeps its bounds.
    if (display == nullptr || ! display->totalArea.intersects (window.getScreenBounds()))
        return;

    // The window manager's frame around ours, when it draws one.
    juce::BorderSize<int> frame (32, 8, 8, 8);

    // The values above are an estimate for a window without a peer. With a peer, its reported
    // frame counts, or no frame at all when it reports none.
    if (auto* peer = window.getPeer())
    {
        const auto present = peer->getFrameSizeIfPresent();
        frame = present ? *present : juce::BorderSize<int>();
    }

    const auto user = display->userArea;
    const auto innerHeight = window.getContentComponentBorder().getTopAndBottom() + juce::jmax (contentHeight, 0);
    juce::Rectangle<int> outer (window.getX() - frame.getLeft(), window.getY() - frame.getTop(),
                                window.getWidth() + frame.getLeftAndRight(), innerHeight + frame.getTopAndBottom());
    // The size is cut down before the position is limited, so the box fits and the upper limit of
    // each range cannot fall below the lower one.
    outer.setSize (juce::jmin (outer.getWidth(), user.getWidth()), juce::jmin (outer.getHeight(), user.getHeight()));
    outer.setPosition (juce::jlimit (user.getX(), user.getX() + juce::jmax (0, user.getWidth() - outer.getWidth()), outer.getX()),
                       juce::jlimit (user.getY(), user.getY() + juce::jmax (0, user.getHeight() - outer.getHeight()), outer.getY()));

    window.setBounds (frame.subtractedFrom (outer));
}

void UtilityWindows::showFeedback (int formKind)
{
    // All three conditions matter: a crash form on screen is replaced when the general one is
    // asked for, and a general form that was closed by its title bar, and so is merely hidden, is
    // built anew.
    if (formKind == generalFeedback && feedbackKind == generalFeedback && isShowing (feedback))
    {
        windows[feedback]->toFront (true);
        return;
    }

    feedbackKind = formKind;
    auto form = std::make_unique<FeedbackComponent> (formKind == crashFeedback ? FeedbackComponent::Opening::crashReport
                                                                                : FeedbackComponent::Opening::settings,
                                                     setupDetails);
    // The form's own close request deletes the window through a message, because the form is still
    // running this callback.
    form->onClose = [this] { removeLater (feedback); };
    bringToFront (replace (feedback, "Feedback", std::move (form)));
}

void UtilityWindows::showWelcome()
{
    if (auto* window = get (welcome))
    {
        bringToFront (*window);
        return;
    }

    // The page asks for the level through this object at each call, so the hook may be set later;
    // until then the level reads 0.
    auto page = std::make_unique<WelcomeComponent> (deviceManager, pluginManager, [this]
    {
        return inputLevel != nullptr ? inputLevel() : 0.0f;
    });
    page->onAudioSettings = [this] { showAudioSettings(); };
    page->onPluginManager = [this] { showPluginsWindow (false); };
    page->onSkip = [this] { endWelcome (false); };
    page->onFinish = [this] { endWelcome (true); };
    auto& window = replace (welcome, "Welcome to Tonmarr", std::move (page));

    // Closed by its title bar, the Welcome counts as done; the next showing builds a fresh one.
    window.onClose = [this] { endWelcome (false); };
    bringToFront (window);
}

// The window is hidden before the hooks run, so whatever they open is not covered by it. The
// completed hook runs for either ending and comes before the finished one. Deletion is posted
// because the call comes from the page or the window itself.
void UtilityWindows::endWelcome (bool finished)
{
    if (auto* window = get (welcome))
        window->setVisible (false);

    if (onWelcomeCompleted != nullptr)
        onWelcomeCompleted();

    if (finished && onWelcomeFinished != nullptr)
        onWelcomeFinished();

    removeLater (welcome);
}
