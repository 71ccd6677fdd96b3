/*
 * Gives the whole test program one home folder before its tests run, and hands out the paths below
 * it. The environment object takes the folder named in TONMARR_TEST_HOME or makes a temporary one,
 * then points HOME and XDG_CONFIG_HOME at it. Until that has happened, home returns an empty File.
 */
#include "AppTestHome.h"

#include <gtest/gtest.h>
#include <cstdlib>
#include <stdlib.h>

namespace
{
    juce::File& homeFolder()
    {
        static juce::File folder;
        return folder;
    }

    class PrivateHome : public testing::Environment
    {
    public:
        void SetUp() override
        {
            // A child process started by a test works in the home its parent chose.
            if (const char* given = std::getenv ("TONMARR_TEST_HOME"); given != nullptr && given[0] == '/')
            {
                // The parent may still be using this folder, so TearDown must leave it.
                ownsHome = false;
                homeFolder() = juce::File (juce::CharPointer_UTF8 (given));
                homeFolder().createDirectory();
            }
            else
            {
                // Taken atomically: test processes run in parallel.
                auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                   .getChildFile ("tonmarr-app-home-XXXXXX").getFullPathName().toStdString();
                // mkdtemp writes the chosen name over the X's in pattern, which is why the string
                // is read afterwards.
                if (::mkdtemp (pattern.data()) != nullptr)
                    homeFolder() = juce::File (pattern);
            }

            ::setenv ("HOME", homeFolder().getFullPathName().toRawUTF8(), 1);
            ::setenv ("XDG_CONFIG_HOME", homeFolder().getChildFile (".config").getFullPathName().toRawUTF8(), 1);
        }

        void TearDown() override
        {
            if (ownsHome)
                homeFolder().deleteRecursively();
        }

    private:
        bool ownsHome = true;
    };

    // Registered during static initialisation, before the tests are run; GoogleTest takes
    // ownership and deletes the object.
    [[maybe_unused]] auto* const environment = testing::AddGlobalTestEnvironment (new PrivateHome);
}

namespace apptest
{
    juce::File home()            { return homeFolder(); }
    juce::File dataRoot()        { return home().getChildFile (".config/Tonmarr"); }
    juce::File documentsRoot()   { return home().getChildFile ("Documents/Tonmarr"); }
}
