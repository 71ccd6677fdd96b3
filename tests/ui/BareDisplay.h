#pragma once

#include "ui/StrumhallLookAndFeel.h"
#include "support/BareDisplay.h"

#include <gtest/gtest.h>

// A GUI test on the bare display with the application's look-and-feel as the default.
class LookAndFeelGuiTest : public testing::Test
{
protected:
    static void SetUpTestSuite() { prepareBareDisplay(); }
    void SetUp() override        { juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel); }
    void TearDown() override     { juce::LookAndFeel::setDefaultLookAndFeel (nullptr); }

    StrumhallLookAndFeel lookAndFeel;
};
