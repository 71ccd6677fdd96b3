/*
 * Checks which folder holds the program's data while HOME stays fixed and XDG_CONFIG_HOME changes
 * from scope to scope.
 */
#include "platform/DataRoot.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using testsupport::ScopedEnv;

TEST (DataRootTest, FollowsXdgConfigHomeWhenAbsoluteElseHomeConfig)
{
    ScopedEnv home ("HOME", "/home/ann");

    {
        ScopedEnv config ("XDG_CONFIG_HOME", "/srv/cfg");
        EXPECT_EQ (DataRoot::get().getFullPathName(), "/srv/cfg/Tonmarr");
    }

    {
        ScopedEnv relative ("XDG_CONFIG_HOME", "cfg");
        EXPECT_EQ (DataRoot::get().getFullPathName(), "/home/ann/.config/Tonmarr");
    }

    {
        // Set but empty counts as not set, so the fallback below HOME applies.
        ScopedEnv empty ("XDG_CONFIG_HOME", "");
        EXPECT_EQ (DataRoot::get().getFullPathName(), "/home/ann/.config/Tonmarr");
    }
}
