// Scanning plug-ins in child processes of the real Tonmarr executable: healthy
// plug-ins are listed, a plug-in that crashes or hangs its child is skipped
// and the scan goes on, and without a child the scan runs inside the process.

#include "audio/PluginScanner.h"
#include "audio/PluginScanWorker.h"
#include "support/TestSupport.h"
#include <gtest/gtest.h>
#include <atomic>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>

using namespace testsupport;

namespace
{
const char* const faultyFixture = "TonmarrTestCreateFault";

// A folder holding a copy of every bundle of the test kit.
void copyFixtureKit (const juce::File& destination)
{
    // Bundles are directories, so the search asks for directories, without recursing. The parent
    // folder of one known fixture gives the whole kit.
    for (const auto& entry : juce::RangedDirectoryIterator (fixture ("TonmarrTestGain").getParentDirectory(),
                                                            false, "*.vst3", juce::File::findDirectories))
        ASSERT_TRUE (entry.getFile().copyDirectoryTo (destination.getChildFile (entry.getFile().getFileName())));
}

struct LogLines
{
    std::mutex mutex;
    juce::StringArray lines;

    // The returned function captures this object, so it has to outlive the scanner holding the
    // function; the tests declare it before the list that owns the scanner. The lock lets the scan
    // thread add lines while another thread reads.
    std::function<void (const juce::String&)> sink()
    {
        return [this] (const juce::String& line) { std::lock_guard<std::mutex> l (mutex); lines.add (line); };
    }

    juce::StringArray get() { std::lock_guard<std::mutex> l (mutex); return lines; }
};

// Scans a folder the way the Plugins window does: on a thread of its own,
// with the dead-man's-pedal file, while the message thread keeps running.
void scanFolder (juce::KnownPluginList& list, const juce::File& folder, const juce::File& pedal)
{
    std::atomic<bool> done { false };

    std::thread worker ([&]
    {
        juce::VST3PluginFormat format;
        {
            // The inner scope matters: destroying the directory scanner tells the list that the
            // scan has finished, and this happens before done is set, while the message thread is
            // still being pumped.
            juce::PluginDirectoryScanner scanner (list, format, juce::FileSearchPath (folder.getFullPathName()),
                                                  true, pedal);
            juce::String name;

            while (scanner.scanNextFile (true, name)) {}
        }
        done = true;
    });

    // An expectation, not an assertion, because returning here would destroy a joinable
    // std::thread and terminate the process. The join also keeps the captured references valid
    // until the worker ends.
    EXPECT_TRUE (pumpUntil ([&] { return done.load(); }, 300000));
    worker.join();
}

// The file is streamed to its end because files in /proc report a size of zero. cmdline separates
// arguments with zero bytes, which become spaces so that a text search covers them all. A file
// that cannot be opened gives an empty string.
juce::String readProcFile (const juce::File& file)
{
    std::ifstream in (file.getFullPathName().toStdString(), std::ios::binary);
    std::string text { std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>() };
    std::replace (text.begin(), text.end(), '\0', ' ');
    return text;
}

// Scan children of this process that are still running or not yet reaped.
int countScanChildren()
{
    int count = 0;

    for (const auto& entry : juce::RangedDirectoryIterator (juce::File ("/proc"), false, "*", juce::File::findDirectories))
    {
        if (! entry.getFile().getFileName().containsOnly ("0123456789"))
            continue;

        const auto stat = readProcFile (entry.getFile().getChildFile ("stat"));
        // The process name stands in parentheses and may itself contain spaces or ")", so parsing
        // starts after the last one. "4242 (Tonmarr) S 4100 ..." becomes "S 4100 ...", where field
        // 0 is the state and field 1 the parent's id.
        const auto fields = juce::StringArray::fromTokens (stat.fromLastOccurrenceOf (")", false, false).trim(), " ", "");

        // The size check covers a process that ended after it was listed. The parent id leaves out
        // scanners started by other processes, and the command line leaves out other children of
        // this one.
        if (fields.size() > 1 && fields[1].getIntValue() == (int) getpid()
             && readProcFile (entry.getFile().getChildFile ("cmdline")).contains (pluginScannerProcessId))
            ++count;
    }

    return count;
}

// The pointer leads into the given array, so it is valid only while the caller keeps that array
// unchanged. It is null when no name matches.
const juce::PluginDescription* findByName (const juce::Array<juce::PluginDescription>& types, const juce::String& name)
{
    for (auto& d : types)
        if (d.name == name)
            return &d;

    return nullptr;
}
}

// The mode is both the value of the environment variable and the suffix of the test name, so it
// has to stay alphanumeric; logTail is the expected end of the log line.
struct FaultCase
{
    const char* mode;
    const char* logTail;
};

class PluginScannerKit : public ::testing::TestWithParam<FaultCase> {};

TEST_P (PluginScannerKit, ListsHealthyPluginsAndSkipsTheFaultyOne)
{
    // This has to be set before a child starts, because a child process inherits the environment
    // at launch.
    ScopedEnv fault ("TONMARR_FIXTURE_CREATE_FAULT", GetParam().mode);
    TempFolder temp;
    const auto kit = temp / "kit";
    copyFixtureKit (kit);

    LogLines log;
    // A plain int is enough, as it is read only after scanFolder has joined the scan thread.
    int firstScans = 0;
    PluginScanner::Options options;
    options.executable = appExecutable();
    // The "3 s" in the expected log line of the hang case matches this value.
    options.answerTimeoutMs = 3000;
    options.log = log.sink();
    options.onFirstScan = [&] { ++firstScans; };

    juce::KnownPluginList list;
    auto scannerOwned = std::make_unique<PluginScanner> (options);
    // The list takes ownership below, so this pointer is usable only while the list keeps that
    // scanner.
    auto* scanner = scannerOwned.get();
    list.setCustomScanner (std::move (scannerOwned));

    scanFolder (list, kit, temp / "plugin_scan_crash.tmp");

    EXPECT_EQ (firstScans, 1);
    EXPECT_FALSE (scanner->isScanningInProcess());

    const auto faultyBundle = kit.getChildFile (juce::String (faultyFixture) + ".vst3").getFullPathName();
    EXPECT_TRUE (list.getBlacklistedFiles().contains (faultyBundle));
    // Whole lines are compared, for example "Plugin scan: TonmarrTestCreateFault.vst3 closed the
    // plugin scanner and is skipped".
    EXPECT_TRUE (log.get().contains ("Plugin scan: " + juce::String (faultyFixture) + ".vst3" + GetParam().logTail))
        << log.get().joinIntoString ("\n");

    // Every other bundle is listed with the description an ordinary scan gives.
    const auto types = list.getTypes();
    int healthy = 0;

    for (const auto& entry : juce::RangedDirectoryIterator (kit, false, "*.vst3", juce::File::findDirectories))
    {
        const auto name = entry.getFile().getFileNameWithoutExtension();

        if (name == faultyFixture)
        {
            EXPECT_EQ (findByName (types, name), nullptr);
            continue;
        }

        ++healthy;
        auto expected = scan (entry.getFile());
        ASSERT_EQ (expected.size(), 1) << name;
        const auto* listed = findByName (types, name);
        ASSERT_NE (listed, nullptr) << name;
        EXPECT_EQ (listed->createIdentifierString(), expected[0]->createIdentifierString());
        EXPECT_EQ (listed->isInstrument, expected[0]->isInstrument);
        EXPECT_EQ (listed->numInputChannels, expected[0]->numInputChannels);
        EXPECT_EQ (listed->manufacturerName, expected[0]->manufacturerName);
    }

    // Each healthy bundle was found by name above, so equal counts rule out extra entries. The
    // floor of 9 keeps an incomplete kit from passing.
    EXPECT_EQ (types.size(), healthy);
    EXPECT_GE (healthy, 9);

    // The run is over: no child is left behind, not even the hung one.
    EXPECT_TRUE (pumpUntil ([] { return countScanChildren() == 0; }, 10000));
}

INSTANTIATE_TEST_SUITE_P (Faults, PluginScannerKit,
                          ::testing::Values (FaultCase { "crash", " closed the plugin scanner and is skipped" },
                                             FaultCase { "hang", " did not answer within 3 s and is skipped" }),
                          [] (const ::testing::TestParamInfo<FaultCase>& info) { return std::string (info.param.mode); });

TEST (PluginScanner, ScansInsideTheProcessWhenTheChildCannotStart)
{
    TempFolder temp;
    const auto kit = temp / "kit";
    ASSERT_TRUE (fixture ("TonmarrTestGain").copyDirectoryTo (kit.getChildFile ("TonmarrTestGain.vst3")));
    ASSERT_TRUE (fixture ("TonmarrTestSynth").copyDirectoryTo (kit.getChildFile ("TonmarrTestSynth.vst3")));
    const auto pedal = temp / "plugin_scan_crash.tmp";

    LogLines log;
    juce::StringArray markedWhileScanning;
    PluginScanner::Options options;
    // Starting a child from this path fails, which forces the fallback.
    options.executable = temp / "no-such-executable";
    options.log = log.sink();
    options.setActivity = [&] (const juce::String& activity)
    {
        // The pedal is read at the moment of the call, because it is empty again once the scan is
        // over. Calls with an empty activity are ignored.
        if (activity.isNotEmpty())
            markedWhileScanning.add (pedal.loadFileAsString().trim());
    };

    juce::KnownPluginList list;
    auto scannerOwned = std::make_unique<PluginScanner> (options);
    auto* scanner = scannerOwned.get();
    list.setCustomScanner (std::move (scannerOwned));

    scanFolder (list, kit, pedal);

    EXPECT_TRUE (scanner->isScanningInProcess());
    // Comparing the whole log shows that the message appears once although two bundles are
    // scanned.
    EXPECT_EQ (log.get(), juce::StringArray ("The plugin scanner process did not start; scanning inside Tonmarr"));
    EXPECT_EQ (list.getNumTypes(), 2);
    EXPECT_TRUE (list.getBlacklistedFiles().isEmpty());

    // The pedal named each plug-in while it was scanned, and nothing after.
    ASSERT_EQ (markedWhileScanning.size(), 2);
    for (auto& marked : markedWhileScanning)
        EXPECT_TRUE (marked.startsWith (kit.getFullPathName())) << marked;
    EXPECT_TRUE (pedal.loadFileAsString().trim().isEmpty());
}

TEST (PluginScanner, RepliesAreAcceptedOnlyForTheFileAsked)
{
    auto found = scan (fixture ("TonmarrTestGain"));
    ASSERT_EQ (found.size(), 1);
    const juce::String file = "/plugins/Gain.vst3";

    // Acceptance is separate from finding something: a file without plug-ins gives a valid reply
    // with 0 descriptions, and an unknown child element is passed over. A path differing only in
    // letter case, another root tag and text that is not XML are refused.
    struct Case { juce::String text; bool accepted; int descriptions; };
    const Case cases[] = {
        { makeScanReply (file, found).toString(), true, 1 },
        { makeScanReply (file, {}).toString(), true, 0 },
        { makeScanReply ("/plugins/gain.vst3", found).toString(), false, 0 },
        { makeScanReply (file, found).toString().replace ("<SCAN", "<SCANNED").replace ("</SCAN>", "</SCANNED>"), false, 0 },
        { "<SCAN file=\"" + file + "\"><NOTHING/></SCAN>", true, 0 },
        { "not xml", false, 0 },
    };

    for (auto& c : cases)
    {
        juce::OwnedArray<juce::PluginDescription> out;
        // The byte count leaves out the terminating zero, as in a real reply. A new array for each
        // case means a refused reply has to leave it empty.
        EXPECT_EQ (parseScanReply ({ c.text.toRawUTF8(), c.text.getNumBytesAsUTF8() }, file, out), c.accepted) << c.text;
        EXPECT_EQ (out.size(), c.descriptions) << c.text;
    }

    // The reply carries the XML header and no terminating zero.
    const auto reply = makeScanReply (file, found);
    EXPECT_TRUE (reply.toString().startsWith ("<?xml"));
    EXPECT_NE (static_cast<const char*> (reply.getData())[reply.getSize() - 1], 0);
}

TEST (PluginScanner, WorkerAnswersARequestWithTheDescriptionsOfTheFile)
{
    PluginScanWorker worker;
    const auto bundle = fixture ("TonmarrTestSynth").getFullPathName();

    // A request is two strings, the format and then the file, with nothing after them. The stream
    // below reads without copying (false), so the request has to outlive it.
    const auto request = makeScanRequest ("VST3", bundle);
    juce::MemoryInputStream in (request, false);
    EXPECT_EQ (in.readString(), "VST3");
    EXPECT_EQ (in.readString(), bundle);
    EXPECT_TRUE (in.isExhausted());

    juce::OwnedArray<juce::PluginDescription> out;
    ASSERT_TRUE (parseScanReply (worker.scanRequest (request), bundle, out));
    ASSERT_EQ (out.size(), 1);
    EXPECT_EQ (out[0]->name, "TonmarrTestSynth");
    EXPECT_TRUE (out[0]->isInstrument);

    // A format that does not fit the bundle still gets a valid reply naming the file, so the
    // caller sees "no plug-ins" and not a failed exchange.
    juce::OwnedArray<juce::PluginDescription> none;
    EXPECT_TRUE (parseScanReply (worker.scanRequest (makeScanRequest ("AudioUnit", bundle)), bundle, none));
    EXPECT_TRUE (none.isEmpty());
}

TEST (PluginScanner, RecognisesTheScanChildCommandLine)
{
    // The argument needs the leading dashes, the id and a colon before the pipe name; the third
    // case lacks the colon and the last one the dashes.
    EXPECT_TRUE (isPluginScannerCommandLine ("--TonmarrPluginScanner:p1234abcd"));
    EXPECT_FALSE (isPluginScannerCommandLine ("--safe-mode"));
    EXPECT_FALSE (isPluginScannerCommandLine ("--TonmarrPluginScanner"));
    EXPECT_FALSE (isPluginScannerCommandLine ("TonmarrPluginScanner:p1"));

    PluginScanWorker worker;
    EXPECT_FALSE (worker.startFromCommandLine ("--safe-mode"));
}

TEST (PluginScanner, ChildWithAPipeThatDoesNotExistEndsWithCodeOne)
{
    juce::ChildProcess child;
    // Arguments passed as an array keep a path with spaces whole, and flags of 0 leave the child's
    // output uncaptured.
    ASSERT_TRUE (child.start (juce::StringArray { appExecutable().getFullPathName(),
                                                  "--TonmarrPluginScanner:no-such-pipe-here" }, 0));
    // The exit code is meaningful only once the child has ended, so the wait comes first.
    EXPECT_TRUE (child.waitForProcessToFinish (30000));
    EXPECT_EQ (child.getExitCode(), 1u);
}
