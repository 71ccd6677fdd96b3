#include "ui/MainWindow.h"

MainWindow::MainWindow()
    : juce::DocumentWindow ("Tonmarr", juce::Colour (0xff0a0e14), juce::DocumentWindow::allButtons)
{
    setUsingNativeTitleBar (false);
    setResizable (false, false);
    setSize (700, 640 + getTitleBarHeight());
    centreWithSize (getWidth(), getHeight());
}

MainWindow::~MainWindow() = default;

void MainWindow::closeButtonPressed()
{
    juce::JUCEApplication::getInstance()->systemRequestedQuit();
}
