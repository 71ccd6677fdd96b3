#pragma once

#include "ui/StrumhallLookAndFeel.h"

#include <gtest/gtest.h>

// GUI tests run on a bare X server: no window manager has made the atoms JUCE
// looks up, and JUCE's tolerant X error handler is only installed in a real
// application. Call once per test suite.
void prepareBareDisplay();

// A GUI test on the bare display with the application's look-and-feel as the default.
class LookAndFeelGuiTest : public testing::Test
{
protected:
    static void SetUpTestSuite() { prepareBareDisplay(); }
    void SetUp() override        { juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel); }
    void TearDown() override     { juce::LookAndFeel::setDefaultLookAndFeel (nullptr); }

    StrumhallLookAndFeel lookAndFeel;
};
