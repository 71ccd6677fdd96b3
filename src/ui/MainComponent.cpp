#include "ui/MainComponent.h"
#include "app/Diagnostics.h"
#include "platform/Launcher.h"

MainComponent::MainComponent (bool deferred)
    : deferredStart (deferred)
{
    setSize (580, 640);
    setOpaque (true);

    if (! deferredStart)
        finishStartup();
}

MainComponent::~MainComponent() = default;

void MainComponent::beginSessionRestore (std::function<void()> continuation)
{
    if (restoreBegun)
        return;

    restoreBegun = true;
    startupContinuation = std::move (continuation);

    // No rig exists to restore yet, in safe mode or not.
    finishStartup();
}

void MainComponent::finishStartup()
{
    deferredStart = false;
    Diagnostics::log ("Startup ready");

    if (auto continuation = std::exchange (startupContinuation, nullptr))
        continuation();
}

void MainComponent::handleExternalLink (const juce::String& text)
{
    // The Practice and Jam views that open links and files are not part of
    // this version: say so rather than drop the request unseen.
    Diagnostics::log ("Link or file handed over, but nothing here opens it yet: " + text);
}

void MainComponent::showJamWindowAtStartup()
{
}

void MainComponent::showStartupPrompts()
{
    const auto report = Diagnostics::takePendingCrashReport();
    if (report.existsAsFile())
        showCrashReportPrompt (report);
}

void MainComponent::showCrashReportPrompt (const juce::File& report)
{
    enum { closeButton = 0, emailButton = 1, showButton = 2 };

    auto* alert = new juce::AlertWindow ("Crash Report",
        "Tonmarr closed unexpectedly last time. Tell us what happened: a few words help the developer track it down.\n\n"
        "A crash report was also saved (" + report.getFileName() + "). It lists your plugins, audio device and the last "
        "actions before the crash, with paths in your user folder hidden. The .dmp file holds only where Tonmarr stopped, "
        "not your recordings or documents. EMAIL REPORT opens your mail app to send it; nothing is sent until you send "
        "the email yourself.",
        juce::MessageBoxIconType::NoIcon, this);

    alert->addButton ("Email Report", emailButton, juce::KeyPress (juce::KeyPress::returnKey));
    alert->addButton ("Show Report", showButton);
    alert->addButton ("Close", closeButton, juce::KeyPress (juce::KeyPress::escapeKey));

    juce::Component::SafePointer<MainComponent> owner (this);
    alert->enterModalState (true, juce::ModalCallbackFunction::create ([owner, report] (int result)
    {
        if (owner == nullptr)
            return;

        if (result == emailButton)
            Diagnostics::emailReport (report);
        else if (result == showButton)
            Launcher::reveal (report);
    }), true);
}

void MainComponent::paint (juce::Graphics& g)
{
    g.fillAll (findColour (juce::ResizableWindow::backgroundColourId));
}
