// The program on the JACK server: a take recorded in JAM is saved by itself,
// and after the program is killed and started again the jam is still there
// with its audio.

#include "AppProcess.h"
#include "sources/RiffRecorder.h"
#include "support/TestSupport.h"
#include "support/Xdotool.h"
#include <gtest/gtest.h>
#include <signal.h>

using namespace testsupport;
using namespace apptest;

namespace
{
    class JamSessionsAudio : public testing::Test
    {
    protected:
        void SetUp() override
        {
            display = openTestDisplay();
            ASSERT_NE (display, nullptr) << "no X display";
        }

        void TearDown() override   { closeTestDisplay (display); }

        // Starts the program and waits until it is ready.
        XWindow startAndWait (AppRun& run)
        {
            const auto window = run.waitForWindow (display);
            EXPECT_NE (window, 0u);
            EXPECT_TRUE (pumpUntil ([&] { return run.logText().contains ("Daily backup checked in "); }, 30000)) << run.logText();
            return window;
        }

        void press (XWindow window, const char* key)
        {
            ASSERT_TRUE (xdotool::run ({ "key", "--window", juce::String ((juce::int64) window), key }));
        }

        // The jam "Jam 1" of the profile's jams.xml (the starter profile brings others).
        static std::unique_ptr<juce::XmlElement> firstJam (const AppRun& run)
        {
            auto xml = juce::XmlDocument::parse (run.profile().getChildFile ("jams.xml"));

            if (xml != nullptr)
                for (auto* jam : xml->getChildWithTagNameIterator ("JAM"))
                    if (jam->getStringAttribute ("name") == "Jam 1")
                        return std::make_unique<juce::XmlElement> (*jam);

            return nullptr;
        }

        static juce::File partFile (const juce::File& home, const juce::String& storageId)
        {
            for (const auto& entry : juce::RangedDirectoryIterator (home, true, "A.wav", juce::File::findFiles))
                if (entry.getFile().getParentDirectory().getFileName() == storageId)
                    return entry.getFile();

            return {};
        }

        // The ports the JACK server has, as jack_lsp lists them.
        static juce::String jackPorts()
        {
            juce::ChildProcess lsp;
            return lsp.start ("jack_lsp") ? lsp.readAllProcessOutput() : juce::String();
        }

        XDisplay* display = nullptr;
    };
}

TEST_F (JamSessionsAudio, ATakeSavesItselfAndComesBackAfterTheProgramIsKilled)
{
    TempFolder home;
    juce::String storageId;
    juce::int64 savedBytes = 0;

    {
        AppRun run (home.get(), {});
        const auto window = startAndWait (run);
        ASSERT_NE (window, 0u);
        ASSERT_TRUE (pumpUntil ([] { return jackPorts().contains ("Tonmarr:"); }, 10000))
            << "the program runs on the JACK server: " << jackPorts();

        // The first run's welcome steps aside.
        if (const auto welcome = waitForNamedWindow (display, "Welcome to Tonmarr", run.pid, 5000))
        {
            sendClose (display, welcome);
            ASSERT_TRUE (pumpUntil ([&] { return findWindow (display, "Welcome to Tonmarr", run.pid) == 0; }, 10000));
        }

        // JAM, then loop A's REC key: a count-in bar and a take of four bars
        // over the drums. A click on the view's title gives it the keys.
        press (window, "j");
        const auto jamWindow = waitForNamedWindow (display, "Jam", run.pid, 10000);
        ASSERT_NE (jamWindow, 0u);
        ASSERT_TRUE (pumpUntil ([&] { return run.logText().contains ("Mode: Jam"); }, 10000));
        juce::Thread::sleep (500);
        ASSERT_TRUE (xdotool::run ({ "mousemove", "--window", juce::String ((juce::int64) jamWindow), "300", "55", "click", "1" }));
        press (jamWindow, "q");

        // Saved by itself about half a second after the take ends.
        std::unique_ptr<juce::XmlElement> jam;
        ASSERT_TRUE (pumpUntil ([&]
        {
            jam = firstJam (run);
            return jam != nullptr && jam->getIntAttribute ("hasA") == 1
                   && partFile (home.get(), jam->getStringAttribute ("storageId")).existsAsFile();
        }, 60000)) << run.logText();

        EXPECT_EQ (jam->getStringAttribute ("name"), "Jam 1");
        storageId = jam->getStringAttribute ("storageId");
        savedBytes = partFile (home.get(), storageId).getSize();
        EXPECT_GT (savedBytes, 48000 * 4 * 2) << "at least a second of stereo float audio";

        // No orderly quit: the program is killed.
        ::kill (run.pid, SIGKILL);
        ASSERT_TRUE (run.waitForExit());
    }

    AppRun again (home.get(), {});
    const auto window = startAndWait (again);
    ASSERT_NE (window, 0u);

    const auto jam = firstJam (again);
    ASSERT_NE (jam, nullptr);
    EXPECT_EQ (jam->getStringAttribute ("name"), "Jam 1");
    EXPECT_EQ (jam->getStringAttribute ("storageId"), storageId);
    EXPECT_EQ (jam->getIntAttribute ("hasA"), 1);

    const auto file = partFile (home.get(), storageId);
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_EQ (file.getSize(), savedBytes);

    // The audio reads back as a whole loop of its bars.
    RiffRecorder looper;
    looper.prepare (48000.0, 128, 2);
    ASSERT_TRUE (looper.loadJamAudio (file, {}, true, false, 120.0, 4, 4));
    EXPECT_EQ (looper.getPartLoopLength (0), looper.barsToSamples (looper.getPartBars (0)));

    ASSERT_TRUE (again.closeAndWaitForExit (display, window));
    EXPECT_TRUE (again.exitedCleanly());
}
