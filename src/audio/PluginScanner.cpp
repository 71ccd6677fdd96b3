/*
 * Scans plug-in files in a separate child process, so that a crash or hang there costs one file
 * and not the application. findPluginTypesFor sends a request through a Coordinator, which keeps
 * its child for the following files, and waits for a reply naming the same file. The connection's
 * callbacks fill a queue under a mutex, and the scanning thread polls it along with the stop
 * request, the child's exit and the time limit. If a child cannot be started or reached,
 * inProcessMode is set and scanning continues inside the application from then on.
 */
#include "audio/PluginScanner.h"
#include "audio/PluginScanWorker.h"
#include "platform/SafeXml.h"

#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#include <set>
#include <sys/wait.h>

// PluginScanWorker::scanRequest reads the two strings back in this order, so both sides must
// change together.
juce::MemoryBlock makeScanRequest (const juce::String& formatName, const juce::String& fileOrIdentifier)
{
    juce::MemoryOutputStream out;
    out.writeString (formatName);
    out.writeString (fileOrIdentifier);
    return out.getMemoryBlock();
}

juce::MemoryBlock makeScanReply (const juce::String& fileOrIdentifier,
                                 const juce::OwnedArray<juce::PluginDescription>& found)
{
    juce::XmlElement scan ("SCAN");
    // The file name is echoed so that parseScanReply can tell which request this answers.
    scan.setAttribute ("file", fileOrIdentifier);

    // addChildElement takes ownership of the released element.
    for (auto* description : found)
        scan.addChildElement (description->createXml().release());

    const auto text = scan.toString();
    return { text.toRawUTF8(), text.getNumBytesAsUTF8() };
}

namespace
{
    // A bundle can hold many plug-ins; none describes itself in more than a few kilobytes.
    constexpr juce::int64 maxScanReplyBytes = 16 * 1024 * 1024;
}

bool parseScanReply (const juce::MemoryBlock& reply, const juce::String& fileOrIdentifier,
                     juce::OwnedArray<juce::PluginDescription>& out)
{
    // The child has run a plug-in's code: its reply is outside input.
    auto xml = SafeXml::parse (reply.getData(), reply.getSize(), maxScanReplyBytes);

    // A reply naming another file is refused, so a late answer to an earlier request cannot be
    // credited to this one.
    if (xml == nullptr || ! xml->hasTagName ("SCAN") || xml->getStringAttribute ("file") != fileOrIdentifier)
        return false;

    for (auto* child : xml->getChildIterator())
    {
        auto description = std::make_unique<juce::PluginDescription>();

        // An element that is not a valid description is skipped without failing the reply. A
        // result of true with nothing added means that the file holds no usable plug-in.
        if (description->loadFromXml (*child))
            out.add (description.release());
    }

    return true;
}

//==============================================================================
namespace
{
    // The scan children this process has started and not yet reaped. JUCE's
    // child process does not tell its id, so the new child is found by its
    // command line among our children.
    // /proc files report no size, so they are read to their end.
    std::string readProcFile (const juce::File& file)
    {
        std::string text;
        const auto fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC);

        // A process can end between the directory listing and this read; the empty text then makes
        // findScanChildren pass over it.
        if (fd < 0)
            return text;

        char buffer[4096];

        for (ssize_t n; (n = ::read (fd, buffer, sizeof (buffer))) > 0 && text.size() < 65536;)
            text.append (buffer, (size_t) n);

        ::close (fd);
        return text;
    }

    std::set<int> findScanChildren()
    {
        std::set<int> pids;
        const auto self = (int) getpid();
        const auto prefix = "--" + std::string (pluginScannerProcessId) + ":";

        for (const auto& entry : juce::RangedDirectoryIterator (juce::File ("/proc"), false, "*",
                                                                juce::File::findDirectories))
        {
            const auto name = entry.getFile().getFileName();

            if (! name.containsOnly ("0123456789"))
                continue;

            // The parent id is the second field after the command name in parentheses.
            const auto stat = readProcFile (entry.getFile().getChildFile ("stat"));
            // The command name may itself contain spaces and parentheses, so the split starts
            // after the last ")". From "4242 (my app) S 4100 4242" the fields are "S", "4100" and
            // "4242", and fields[1] is the parent id 4100.
            const auto fields = juce::StringArray::fromTokens (juce::String (stat).fromLastOccurrenceOf (")", false, false).trim(),
                                                               " ", "");

            if (fields.size() < 2 || fields[1].getIntValue() != self)
                continue;

            // The arguments are separated by zero bytes: the second must be the scanner's.
            const auto cmdline = readProcFile (entry.getFile().getChildFile ("cmdline"));
            const auto firstEnd = cmdline.find ('\0');

            // For "prog", a zero byte and then the scanner argument, firstEnd is 4 and the
            // comparison starts at 5.
            if (firstEnd != std::string::npos && cmdline.compare (firstEnd + 1, prefix.size(), prefix) == 0)
                pids.insert (name.getIntValue());
        }

        return pids;
    }

    juce::String nameForLog (const juce::String& fileOrIdentifier)
    {
        // Identifiers that are not absolute paths are logged unchanged, since juce::File expects
        // an absolute path.
        return juce::File::isAbsolutePath (fileOrIdentifier) ? juce::File (fileOrIdentifier).getFileName()
                                                             : fileOrIdentifier;
    }
}

PluginScanner::Coordinator::~Coordinator()
{
    killWorkerProcess();

    if (childPid <= 0)
        return;

    // A healthy child leaves by itself on the kill message; a hung one is ended.
    for (int i = 0; i < 100 && ! childHasExited(); ++i)
        juce::Thread::sleep (10);

    forceEnd();
}

bool PluginScanner::Coordinator::launch (const juce::File& executable)
{
    // Spares the library's wait for a child that cannot run at all.
    if (! executable.existsAsFile() || ! executable.hasReadAccess())
        return false;

    const auto before = findScanChildren();

    if (! launchWorkerProcess (executable, pluginScannerProcessId, 0, 0))
        return false;

    // The new child is the id missing from the earlier set: with 501 before and 501 and 502 after,
    // childPid becomes 502.
    for (auto pid : findScanChildren())
        if (before.count (pid) == 0)
            childPid = pid;

    // The library reports a launch even when the program could not be run.
    if (childPid <= 0)
    {
        killWorkerProcess();
        return false;
    }

    return true;
}

void PluginScanner::Coordinator::forceEnd()
{
    if (childPid > 0 && ! childHasExited())
    {
        ::kill (childPid, SIGKILL);
        // A killed child stays a zombie until it is waited for. Clearing childPid afterwards makes
        // a second call do nothing and keeps a reused id from being signalled.
        waitpid (childPid, nullptr, 0);
        childPid = -1;
    }
}

bool PluginScanner::Coordinator::childHasExited()
{
    if (childPid <= 0)
        return true;

    // WNOHANG returns 0 at once while the child runs. Its exit can be collected a single time, so
    // childPid is cleared here and later calls answer true from the check above.
    if (waitpid (childPid, nullptr, WNOHANG) == childPid)
    {
        childPid = -1;
        return true;
    }

    return false;
}

void PluginScanner::Coordinator::handleMessageFromWorker (const juce::MemoryBlock& message)
{
    {
        std::lock_guard<std::mutex> lock (mutex);
        replies.push_back (message);
    }

    condition.notify_all();
}

void PluginScanner::Coordinator::handleConnectionLost()
{
    {
        std::lock_guard<std::mutex> lock (mutex);
        connectionLost = true;
    }

    condition.notify_all();
}

PluginScanner::Coordinator::Wait PluginScanner::Coordinator::waitForReply (juce::MemoryBlock& reply, int milliseconds)
{
    {
        std::unique_lock<std::mutex> lock (mutex);
        condition.wait_for (lock, std::chrono::milliseconds (milliseconds),
                            [this] { return ! replies.empty() || connectionLost; });

        // Replies are checked before the lost connection, so an answer that arrived just before
        // the child went away is still delivered.
        if (! replies.empty())
        {
            reply = std::move (replies.front());
            replies.pop_front();
            return Wait::reply;
        }

        if (connectionLost)
            return Wait::lost;
    }

    // The pipes do not report a dead child at once; its exit does.
    return childHasExited() ? Wait::lost : Wait::nothing;
}

//==============================================================================
PluginScanner::PluginScanner() : PluginScanner (Options()) {}

PluginScanner::PluginScanner (Options o) : options (std::move (o)) {}

PluginScanner::~PluginScanner() = default;

void PluginScanner::writeLog (const juce::String& line) const
{
    if (options.log != nullptr)
        options.log (line);
    else
        juce::Logger::writeToLog (line);
}

bool PluginScanner::stopRequested() const
{
    // The scan may run as a thread pool job or on a plain thread; either can ask it to stop.
    return shouldExit() || juce::Thread::currentThreadShouldExit();
}

bool PluginScanner::findPluginTypesFor (juce::AudioPluginFormat& format,
                                        juce::OwnedArray<juce::PluginDescription>& result,
                                        const juce::String& fileOrIdentifier)
{
    if (! firstCallDone)
    {
        firstCallDone = true;

        if (options.onFirstScan != nullptr)
            options.onFirstScan();
    }

    struct ActivityScope
    {
        const Options& o;
        ActivityScope (const Options& opts, const juce::String& text) : o (opts) { if (o.setActivity) o.setActivity (text); }
        // Clearing the text in the destructor covers each way out of the function, including the
        // early return below.
        ~ActivityScope()                                                           { if (o.setActivity) o.setActivity ({}); }
    } activity (options, "Scanning plugin " + fileOrIdentifier);

    if (! inProcessMode)
    {
        const auto outcome = scanOutOfProcess (format, result, fileOrIdentifier);

        // False makes JUCE's known list put the file on its blacklist, so it is returned for a
        // crash or timeout but not for a file without plug-ins.
        if (outcome != scanInProcess)
            return outcome == scanned;
    }

    format.findAllTypesForFile (result, fileOrIdentifier);
    return true;
}

void PluginScanner::scanFinished()
{
    // Ends the child between scans; the next scan starts a new one on demand.
    coordinator.reset();
}

PluginScanner::ScanResult PluginScanner::scanOutOfProcess (juce::AudioPluginFormat& format,
                                                           juce::OwnedArray<juce::PluginDescription>& result,
                                                           const juce::String& fileOrIdentifier)
{
    const auto request = makeScanRequest (format.getName(), fileOrIdentifier);
    bool sent = false;

    // A kept child may have died since the last file. The first failed send drops it, and the
    // second attempt starts a fresh one before giving up on the separate process.
    for (int attempt = 0; attempt < 2 && ! sent; ++attempt)
    {
        if (coordinator == nullptr)
        {
            auto fresh = std::make_unique<Coordinator>();

            if (! fresh->launch (options.executable))
            {
                inProcessMode = true;
                writeLog ("The plugin scanner process did not start; scanning inside Tonmarr");
                return scanInProcess;
            }

            coordinator = std::move (fresh);
        }

        sent = coordinator->sendMessageToWorker (request);

        if (! sent)
            coordinator.reset();
    }

    if (! sent)
    {
        inProcessMode = true;
        writeLog ("The plugin scanner process stopped answering; scanning inside Tonmarr");
        return scanInProcess;
    }

    const auto name = nameForLog (fileOrIdentifier);
    const auto startTime = juce::Time::getMillisecondCounter();

    for (;;)
    {
        // Checked before each wait of up to 50 ms, so a stop is noticed quickly. It returns
        // scanned with nothing added, because failed would blacklist a file that did nothing
        // wrong.
        if (stopRequested())
        {
            coordinator.reset();
            return scanned;
        }

        juce::MemoryBlock reply;
        const auto outcome = coordinator->waitForReply (reply, 50);

        if (outcome == Coordinator::Wait::reply)
        {
            if (parseScanReply (reply, fileOrIdentifier, result))
                return scanned;

            // A reply that does not fit is discarded and the wait goes on; startTime is not reset,
            // so stray replies cannot extend the limit.
            continue;
        }

        if (outcome == Coordinator::Wait::lost)
        {
            // The next file finds no coordinator and launches a new child.
            coordinator.reset();
            writeLog ("Plugin scan: " + name + " closed the plugin scanner and is skipped");
            return failed;
        }

        // Unsigned subtraction survives the counter's wrap: from 4294967290 to 10 is 16 ms. A
        // limit of 30000 ends the wait at 30000 ms, as that exceeds 29999. A limit of 0 wraps to
        // 4294967295, which no elapsed time exceeds, so the wait has no limit.
        if (juce::Time::getMillisecondCounter() - startTime > (juce::uint32) (options.answerTimeoutMs - 1))
        {
            // Killing the hung child first clears childPid, which spares the destructor its
            // one-second wait for a voluntary exit.
            coordinator->forceEnd();
            coordinator.reset();
            writeLog ("Plugin scan: " + name + " did not answer within "
                      + juce::String (juce::roundToInt (options.answerTimeoutMs / 1000.0)) + " s and is skipped");
            return failed;
        }
    }
}
