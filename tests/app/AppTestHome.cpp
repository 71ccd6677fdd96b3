#include "AppTestHome.h"

#include <gtest/gtest.h>
#include <cstdlib>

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
            // Taken atomically: test processes run in parallel.
            auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                               .getChildFile ("tonmarr-app-home-XXXXXX").getFullPathName().toStdString();
            if (::mkdtemp (pattern.data()) != nullptr)
                homeFolder() = juce::File (pattern);
            ::setenv ("HOME", homeFolder().getFullPathName().toRawUTF8(), 1);
            ::setenv ("XDG_CONFIG_HOME", homeFolder().getChildFile (".config").getFullPathName().toRawUTF8(), 1);
        }

        void TearDown() override
        {
            homeFolder().deleteRecursively();
        }
    };

    [[maybe_unused]] auto* const environment = testing::AddGlobalTestEnvironment (new PrivateHome);
}

namespace apptest
{
    juce::File home()            { return homeFolder(); }
    juce::File dataRoot()        { return home().getChildFile (".config/Tonmarr"); }
    juce::File documentsRoot()   { return home().getChildFile ("Documents/Tonmarr"); }
}
