#include "app/StrumhallApplication.h"
#include "ui/MainWindow.h"

StrumhallApplication::StrumhallApplication() = default;
StrumhallApplication::~StrumhallApplication() = default;

const juce::String StrumhallApplication::getApplicationName()    { return "TONMARR"; }
const juce::String StrumhallApplication::getApplicationVersion() { return "1.1.2"; }
bool StrumhallApplication::moreThanOneInstanceAllowed()          { return true; }

void StrumhallApplication::initialise (const juce::String&)
{
    mainWindow = std::make_unique<MainWindow>();
    mainWindow->setVisible (true);
}

void StrumhallApplication::shutdown()
{
    mainWindow.reset();
}

void StrumhallApplication::anotherInstanceStarted (const juce::String&)
{
}
