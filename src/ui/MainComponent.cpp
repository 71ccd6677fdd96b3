#include "ui/MainComponent.h"
#include "app/Diagnostics.h"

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
}

void MainComponent::paint (juce::Graphics& g)
{
    g.fillAll (findColour (juce::ResizableWindow::backgroundColourId));
}
