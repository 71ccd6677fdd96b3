// Main of every test executable: each test process gets a private home (so
// parallel tests never share a data root, its locks or its files), then JUCE
// is initialised once on the main thread, which becomes the message thread.
#include "platform/Hook.h"
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <cstdlib>
#include <cxxabi.h>
#define UNW_LOCAL_ONLY
#include <libunwind.h>
#include <stdlib.h>
#include <string>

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

    std::string demangled (const char* name)
    {
        int status = 0;
        char* text = abi::__cxa_demangle (name, nullptr, nullptr, &status);
        std::string result = status == 0 && text != nullptr ? text : name;
        std::free (text);
        return result;
    }

    // The functions on the calling thread's stack, innermost first.
    std::string stackText()
    {
        unw_context_t context;
        unw_cursor_t cursor;
        std::string text;
        unw_getcontext (&context);
        unw_init_local (&cursor, &context);

        for (int frame = 0; frame < 16 && unw_step (&cursor) > 0; ++frame)
        {
            char name[1024];
            unw_word_t offset = 0;

            if (unw_get_proc_name (&cursor, name, sizeof (name), &offset) == 0)
                text += "  " + demangled (name).substr (0, 200) + "\n";
        }

        return text;
    }

    // A hook set over another party's: the test that did it fails, with the place.
    void hookSetTwice (const std::type_info& signature)
    {
        ADD_FAILURE() << "a hook of type " << demangled (signature.name())
                      << " that was set was set again, replacing another party's callback, at:\n" << stackText();
    }
}

int main (int argc, char** argv)
{
    const auto ownHome = makePrivateHome();
    HookClash::setHandler (hookSetTwice);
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
