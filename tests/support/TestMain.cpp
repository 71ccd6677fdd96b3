// Main of every test executable: each test process gets a private home (so
// parallel tests never share a data root, its locks or its files), then JUCE
// is initialised once on the main thread, which becomes the message thread.
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <cstdlib>
#include <stdlib.h>

namespace
{
    // A child process started by a test (a death test, a crash child) inherits
    // TONMARR_TEST_HOME and works in its parent's home. Returns the folder this
    // process made, or an empty string.
    std::string makePrivateHome()
    {
        if (const char* given = std::getenv ("TONMARR_TEST_HOME"); given != nullptr && given[0] == '/')
            return {};

        const char* tmp = std::getenv ("TMPDIR");
        std::string pattern = std::string (tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp") + "/tonmarr-home-XXXXXX";

        if (::mkdtemp (pattern.data()) == nullptr)
            return {};

        ::setenv ("TONMARR_TEST_HOME", pattern.c_str(), 1);
        ::setenv ("HOME", pattern.c_str(), 1);
        ::setenv ("XDG_CONFIG_HOME", (pattern + "/.config").c_str(), 1);
        ::setenv ("XDG_DATA_HOME", (pattern + "/.local/share").c_str(), 1);
        return pattern;
    }
}

int main (int argc, char** argv)
{
    const auto ownHome = makePrivateHome();
    testing::InitGoogleTest (&argc, argv);
    int result = 0;

    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }

    if (! ownHome.empty())
        juce::File (ownHome).deleteRecursively();

    return result;
}
