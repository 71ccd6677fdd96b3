#include "app/StrumhallApplication.h"
#include "ui/MainWindow.h"
#include "audio/PluginScanWorker.h"

StrumhallApplication::StrumhallApplication() = default;
StrumhallApplication::~StrumhallApplication() = default;

const juce::String StrumhallApplication::getApplicationName()    { return "TONMARR"; }
const juce::String StrumhallApplication::getApplicationVersion() { return "1.1.2"; }
bool StrumhallApplication::moreThanOneInstanceAllowed()          { return true; }

void StrumhallApplication::initialise (const juce::String& commandLine)
{
    // A plug-in scan child builds nothing but its worker.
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

    mainWindow = std::make_unique<MainWindow>();
    mainWindow->setVisible (true);
}

void StrumhallApplication::shutdown()
{
    if (scanWorker != nullptr)
        return;

    mainWindow.reset();
}

void StrumhallApplication::anotherInstanceStarted (const juce::String&)
{
}
