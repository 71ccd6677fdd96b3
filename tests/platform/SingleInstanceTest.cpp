/*
 * Checks how starts that share a folder settle which one runs: the first holds a lock and listens
 * on a socket there, and a later one sends its command line to it. Most later starts run in forked
 * children, which report by exit code because nothing else they change reaches the parent. A start
 * ends as first, as handed over, or as neither, and the error text explains the last case.
 * Received lines come through the message loop, so the parent has to pump before it looks at them.
 */
#include "platform/SingleInstance.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <filesystem>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using testsupport::TempFolder;

namespace
{
    // Exit codes of a later start run in a child process.
    enum ChildResult { handedOver = 10, ranAsFirst = 11, notHandedOver = 12 };

    // Returns at once in the parent. The pid has to go to exitCodeOf, which waits for the child
    // and collects it.
    pid_t startLater (const juce::File& folder, const juce::String& commandLine)
    {
        const pid_t pid = fork();

        if (pid == 0)
        {
            SingleInstance instance (folder);
            const auto result = instance.start (commandLine, [] (const juce::String&) {});
            // The child is a copy of the whole test process, so it must not return into the test
            // or run the parent's exit handlers; _exit prevents both. It also skips the destructor
            // of instance, so no orderly shutdown takes place.
            _exit (result.isFirst ? ranAsFirst : result.handedOver ? handedOver : notHandedOver);
        }

        return pid;
    }

    int exitCodeOf (pid_t pid)
    {
        int status = 0;
        waitpid (pid, &status, 0);
        // A child ended by a signal has no exit code. The -1 matches none of the expected results,
        // so a crash fails the comparison.
        return WIFEXITED (status) ? WEXITSTATUS (status) : -1;
    }

    int modeOf (const juce::File& f)
    {
        struct stat info {};
        return ::stat (f.getFullPathName().toRawUTF8(), &info) == 0 ? (int) (info.st_mode & 0777) : -1;
    }
}

TEST (SingleInstanceTest, ALaterStartHandsItsCommandLineToTheFirstAndQuits)
{
    TempFolder temp;
    const auto folder = temp / "runtime/tonmarr";
    juce::StringArray received;

    SingleInstance first (folder);
    const auto result = first.start ("", [&] (const juce::String& line)
    {
        EXPECT_TRUE (juce::MessageManager::getInstance()->isThisTheMessageThread());
        received.add (line);
    });
    ASSERT_TRUE (result.isFirst);
    EXPECT_EQ (result.error, "");
    // The folder mode keeps other users from reaching the socket, and the socket's own mode is a
    // second barrier. Both levels of the path had to be created by start.
    EXPECT_EQ (modeOf (folder), 0700);
    EXPECT_EQ (modeOf (folder.getChildFile ("instance.socket")), 0600);

    const auto link = juce::String::fromUTF8 ("tonmarr://open?x=$(touch /tmp/no) \"quoted\" `tick` \xe2\x82\xac");
    const juce::String longest = juce::String::repeatedString ("a", SingleInstance::maxCommandLineLength);

    // The parent blocks in waitpid during these starts and pumps nothing. A hand-over therefore
    // has to be accepted away from the message thread, and the lines wait until the pumping below.
    EXPECT_EQ (exitCodeOf (startLater (folder, link)), handedOver);
    EXPECT_EQ (exitCodeOf (startLater (folder, "")), handedOver);
    EXPECT_EQ (exitCodeOf (startLater (folder, longest)), handedOver);
    // One character over the limit. The lock is still held, so this start is neither first nor
    // handed over.
    EXPECT_EQ (exitCodeOf (startLater (folder, longest + "a")), notHandedOver) << "too long to send";

    ASSERT_TRUE (testsupport::pumpUntil ([&] { return received.size() >= 3; }, 10000));
    // Gives a fourth line the chance to arrive, so that the count of three also proves the
    // overlong one was not delivered.
    testsupport::pump (100);

    ASSERT_EQ (received.size(), 3);
    EXPECT_EQ (received[0], link);
    EXPECT_EQ (received[1], "");
    EXPECT_EQ (received[2], longest);
}

TEST (SingleInstanceTest, TheNextStartAfterTheFirstEndedRunsAsFirst)
{
    TempFolder temp;
    const auto folder = temp / "tonmarr";

    {
        SingleInstance first (folder);
        // The instance ends with this block and has to give up its lock there, or the child below
        // could not become first.
        ASSERT_TRUE (first.start ("", [] (const juce::String&) {}).isFirst);
    }

    // A socket file left behind by a run that crashed does not get in the way.
    EXPECT_EQ (exitCodeOf (startLater (folder, "")), ranAsFirst);
    // Makes sure that something stands at the socket's path. Binding a Unix socket to an existing
    // path fails, so start has to clear it away before it can listen.
    folder.getChildFile ("instance.socket").create();
    SingleInstance again (folder);
    const auto result = again.start ("", [] (const juce::String&) {});
    EXPECT_TRUE (result.isFirst);
    EXPECT_EQ (result.error, "");
}

TEST (SingleInstanceTest, AFolderOfAnotherUserIsNotUsedForHandOvers)
{
    if (::getuid() != 0)
        GTEST_SKIP() << "needs root to create another user's folder";

    TempFolder temp;
    const auto folder = temp / "tonmarr";
    folder.createDirectory();
    ASSERT_EQ (::chown (folder.getFullPathName().toRawUTF8(), 65534, 65534), 0);

    SingleInstance instance (folder);
    const auto result = instance.start ("", [] (const juce::String&) {});
    // Another user's folder costs the hand-overs, not the start: the program runs as first,
    // reports an error and opens no socket there.
    EXPECT_TRUE (result.isFirst) << "still starts";
    EXPECT_NE (result.error, "");
    EXPECT_FALSE (folder.getChildFile ("instance.socket").exists());
}

TEST (SingleInstanceTest, AnotherUserIsRefusedAndRunsItsOwnInstance)
{
    if (::getuid() != 0)
        GTEST_SKIP() << "needs root to act as a second user";

    TempFolder temp;
    // Both folders lie in temp, which is opened to everyone below: the second user has to pass
    // through it to reach ours and has to create theirs in it.
    const auto ours = temp / "ours";
    const auto theirs = temp / "theirs";
    ::chmod (temp.get().getFullPathName().toRawUTF8(), 0777);
    juce::StringArray received;

    SingleInstance first (ours);
    ASSERT_TRUE (first.start ("", [&] (const juce::String& line) { received.add (line); }).isFirst);

    // Open our folder and socket to everyone, so that only the peer check stands in the way.
    ::chmod (ours.getFullPathName().toRawUTF8(), 0777);
    ::chmod (ours.getChildFile ("instance.socket").getFullPathName().toRawUTF8(), 0777);

    const pid_t pid = fork();

    if (pid == 0)
    {
        // The group has to change first, because after setuid the process no longer has the right
        // to change it. Failures in the child are told by distinct exit codes, since a failed
        // expectation there would not reach the parent.
        if (setgid (65534) != 0 || setuid (65534) != 0)
            _exit (1);

        // Straight at our socket: no answer.
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        std::strncpy (address.sun_path, ours.getChildFile ("instance.socket").getFullPathName().toRawUTF8(),
                      sizeof (address.sun_path) - 1);
        const int fd = socket (AF_UNIX, SOCK_STREAM, 0);

        // Code 2 means that the connection itself failed, in which case the peer check was not
        // reached.
        if (connect (fd, (const sockaddr*) &address, sizeof (address)) != 0)
            _exit (2);

        // A four-byte length with the highest byte first, here 4, followed by that many
        // characters.
        const unsigned char message[] = { 0, 0, 0, 4, 'e', 'v', 'i', 'l' };
        // The other side may have closed the connection already. Without MSG_NOSIGNAL the write
        // could then raise SIGPIPE and end the child before it reports.
        [[maybe_unused]] auto sent = send (fd, message, sizeof (message), MSG_NOSIGNAL);
        char answer = 0;
        // A closed connection gives 0 and a reset gives -1, so just a byte that really arrives
        // counts as an answer.
        const bool answered = recv (fd, &answer, 1, 0) == 1;
        close (fd);

        // With a folder of its own, the second user's start is a first start.
        SingleInstance own (theirs);
        const bool ownIsFirst = own.start ("", [] (const juce::String&) {}).isFirst;
        // 0 needs both results: no answer from our socket and a first start in the own folder. An
        // answer gives 3, a failed own start gives 4.
        _exit (answered ? 3 : ownIsFirst ? 0 : 4);
    }

    EXPECT_EQ (exitCodeOf (pid), 0);
    // Time for a wrongly accepted line to reach the callback before the list is checked.
    testsupport::pump (300);
    EXPECT_TRUE (received.isEmpty());

    // The child left its socket behind, which JUCE's recursive delete does not remove.
    std::filesystem::remove_all (theirs.getFullPathName().toStdString());
}

TEST (SingleInstanceTest, ARunningInstanceThatDoesNotAnswerIsReported)
{
    TempFolder temp;
    const auto folder = temp / "tonmarr";
    folder.createDirectory();
    ::chmod (folder.getFullPathName().toRawUTF8(), 0700);

    // Someone holds the instance lock but listens nowhere.
    const int lockFd = ::open (folder.getChildFile ("instance.lock").getFullPathName().toRawUTF8(), O_RDWR | O_CREAT, 0600);
    // An flock lock belongs to the open file, not to the process, so it also shuts out the
    // instance below, which opens the same file again in this process.
    ASSERT_EQ (::flock (lockFd, LOCK_EX), 0);

    SingleInstance unreachable (folder);
    auto result = unreachable.start ("--safe-mode", [] (const juce::String&) {});
    EXPECT_FALSE (result.isFirst);
    EXPECT_FALSE (result.handedOver);
    EXPECT_NE (result.error, "");

    // Now it listens but never answers.
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::strncpy (address.sun_path, folder.getChildFile ("instance.socket").getFullPathName().toRawUTF8(),
                  sizeof (address.sun_path) - 1);
    const int mute = ::socket (AF_UNIX, SOCK_STREAM, 0);
    ASSERT_EQ (::bind (mute, (const sockaddr*) &address, sizeof (address)), 0);
    // Listening is enough for connections to succeed: the system completes them up to the backlog
    // without an accept. The start therefore gets through and fails only while waiting for an
    // answer, which gives a different error from the case above.
    ASSERT_EQ (::listen (mute, 4), 0);

    SingleInstance silent (folder);
    result = silent.start ("--safe-mode", [] (const juce::String&) {});
    EXPECT_FALSE (result.isFirst);
    EXPECT_FALSE (result.handedOver);
    EXPECT_TRUE (result.error.contains ("did not answer")) << result.error;

    ::close (mute);
    ::unlink (address.sun_path);
    ::close (lockFd);
}
