// The program on the JACK server, quit while its recorder records: the take
// is stopped and saved as the take it would have been, and the next start
// finds it in Recordings and says so.

#include "AppProcess.h"
#include "audio/JackProbe.h"
#include "support/TestSupport.h"
#include "support/Xdotool.h"
#include <gtest/gtest.h>

using namespace testsupport;
using namespace apptest;

namespace
{
    juce::Array<juce::File> recordings (const juce::File& home)
    {
        juce::Array<juce::File> found;

        for (const auto& entry : juce::RangedDirectoryIterator (home, true, "*.wav", juce::File::findFiles))
            if (entry.getFile().getFullPathName().contains ("/Recordings/"))
                found.add (entry.getFile());

        return found;
    }

    // The ports the JACK server has, as jack_lsp lists them.
    juce::String jackPorts()
    {
        juce::ChildProcess lsp;
        return lsp.start ("jack_lsp") ? lsp.readAllProcessOutput() : juce::String();
    }
}

TEST (RecorderQuitAudio, ATakeRecordingAtQuitIsSavedAndToldAtTheNextStart)
{
    auto* display = openTestDisplay();
    ASSERT_NE (display, nullptr) << "no X display";

    TempFolder home;
    ASSERT_TRUE (markWelcomeCompleted (home.get()));

    {
        AppRun app (home.get(), {});
        const auto window = app.waitForWindow (display);
        ASSERT_NE (window, 0u);
        ASSERT_TRUE (pumpUntil ([&] { return app.logText().contains ("Daily backup checked in "); }, 30000)) << app.logText();
        ASSERT_TRUE (pumpUntil ([] { return jackPorts().contains ("Tonmarr:in_1"); }, 10000)) << jackPorts();

        // The guitar plays; R records from its first loud sample.
        Probe probe ("tonmarr-recorder-quit");
        ASSERT_TRUE (probe.isOpen());
        ASSERT_TRUE (probe.feed (appPort (true, 1)));
        probe.playSine (0.4f, 440.0);
        pump (300);
        ASSERT_TRUE (xdotool::run ({ "key", "--window", juce::String ((juce::int64) window), "r" }));
        pump (2500);
        EXPECT_TRUE (recordings (home.get()).isEmpty()) << "nothing is written before the take ends";

        // Quit by the close button while it records.
        ASSERT_TRUE (app.closeAndWaitForExit (display, window));
        EXPECT_TRUE (app.exitedCleanly()) << "status " << app.rawStatus();
        EXPECT_TRUE (app.logText().contains ("Recorder take saved at quit: ")) << app.logText();
    }

    const auto saved = recordings (home.get());
    ASSERT_EQ (saved.size(), 1);
    EXPECT_EQ (saved[0].getFileName(), "Take 1.wav");

    // A whole take of about two seconds of the tone.
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (saved[0]));
        ASSERT_NE (reader, nullptr);
        EXPECT_GT (reader->lengthInSamples, (juce::int64) (reader->sampleRate * 1.5));
        juce::AudioBuffer<float> audio (1, (int) reader->lengthInSamples);
        reader->read (&audio, 0, audio.getNumSamples(), 0, true, false);
        EXPECT_NEAR (audio.getMagnitude (0, 0, audio.getNumSamples()), 0.4f, 0.05f);
    }

    // The next start tells where it went, once.
    AppRun again (home.get(), {});
    const auto window = again.waitForWindow (display);
    ASSERT_NE (window, 0u);
    const auto notice = waitForNamedWindow (display, "Recording saved", again.pid, 20000);
    EXPECT_NE (notice, 0u) << again.logText();
    EXPECT_EQ (recordings (home.get()), saved);

    if (notice != 0)
    {
        sendClose (display, notice);
        EXPECT_TRUE (pumpUntil ([&] { return findWindow (display, "Recording saved", again.pid) == 0; }, 10000));
    }

    ASSERT_TRUE (again.closeAndWaitForExit (display, window));
    const auto settings = juce::XmlDocument::parse (home.get().getChildFile (".config/Tonmarr/Profiles/Default/ui_settings.xml"));
    ASSERT_NE (settings, nullptr);
    EXPECT_FALSE (settings->hasAttribute ("recorderQuitTake"));
    closeTestDisplay (display);
}
