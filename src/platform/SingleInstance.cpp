/*
 * An flock decides whether this process is the first, and a Unix-domain socket carries a later
 * process's command line to it. start() either keeps the lock and spawns the listener thread, or
 * connects, sends a length-prefixed line and waits for one answer byte. On the listening side
 * run() accepts clients one at a time, and serve() checks and decodes the message, posts it to the
 * message thread and then answers. Only the process holding the lock replaces or removes the
 * socket file.
 */
#include "platform/SingleInstance.h"
#include "platform/PosixIo.h"
#include "platform/DataRoot.h"
#include "platform/Utf8.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace
{
    constexpr int answerTimeoutMs = 2000;
    constexpr int connectTimeoutMs = 2000;
    constexpr char answerByte = 'k';
    // UTF-8 needs at most four bytes per character, so 12064 characters fit in 48256 bytes.
    constexpr size_t maxMessageBytes = (size_t) SingleInstance::maxCommandLineLength * 4;

    // Makes sure the folder exists, is ours, is no symbolic link and is
    // private. Empty on success.
    juce::String securePrivateFolder (const juce::File& folder)
    {
        const auto path = folder.getFullPathName();

        if (! folder.getParentDirectory().isDirectory())
            folder.getParentDirectory().createDirectory();

        // EEXIST is no failure here, since the checks below judge whatever already has that name;
        // the mode given to mkdir applies only to a new folder.
        if (::mkdir (path.toRawUTF8(), 0700) != 0 && errno != EEXIST)
            return "Could not create the folder " + path + ": " + PosixIo::describe (errno);

        struct stat info {};

        // lstat does not follow a symbolic link, so a link fails the S_ISDIR test even when it
        // points to a folder.
        if (::lstat (path.toRawUTF8(), &info) != 0)
            return "Could not read the folder " + path + ": " + PosixIo::describe (errno);

        if (! S_ISDIR (info.st_mode) || info.st_uid != ::getuid())
            return "The folder " + path + " does not belong to this user";

        // 077 selects the group and other bits: 0755 leaves 055 and is tightened, 0700 leaves 0
        // and is kept.
        if ((info.st_mode & 077) != 0 && ::chmod (path.toRawUTF8(), 0700) != 0)
            return "Could not make the folder " + path + " private: " + PosixIo::describe (errno);

        return {};
    }

    bool fillAddress (const juce::File& file, sockaddr_un& address)
    {
        const auto path = file.getFullPathName().toStdString();
        std::memset (&address, 0, sizeof (address));
        address.sun_family = AF_UNIX;

        // With >= a path that exactly fills sun_path is refused too, because the terminating zero
        // needs a place. That zero comes from the memset, as the memcpy copies only the path's own
        // bytes.
        if (path.size() >= sizeof (address.sun_path))
            return false;

        std::memcpy (address.sun_path, path.c_str(), path.size());
        return true;
    }

    bool waitFor (int fd, short events, int timeoutMs)
    {
        pollfd p { fd, events, 0 };

        for (;;)
        {
            const int n = ::poll (&p, 1, timeoutMs);

            if (n < 0 && errno == EINTR)
                continue;

            return n > 0 && (p.revents & events) != 0;
        }
    }

    bool readExactly (int fd, void* dest, size_t size, int timeoutMs)
    {
        auto* bytes = static_cast<char*> (dest);

        while (size > 0)
        {
            if (! waitFor (fd, POLLIN, timeoutMs))
                return false;

            // A stream may deliver fewer bytes than asked for, so the loop advances by what came.
            // Zero means the peer closed early and counts as failure.
            const auto n = ::recv (fd, bytes, size, 0);

            if (n < 0 && errno == EINTR)
                continue;

            if (n <= 0)
                return false;

            bytes += n;
            size -= (size_t) n;
        }

        return true;
    }

}

//==============================================================================
// Accepts later starts on a thread of its own and posts their lines to the
// message thread.
struct SingleInstance::Listener
{
    // Held by shared_ptr because a call already posted to the message thread can run after the
    // Listener is gone; it then finds alive false and drops the line.
    struct Target
    {
        Handler handler;
        std::atomic<bool> alive { true };
    };

    // -1 marks a descriptor that was never opened, so the destructor can also clean up a Listener
    // whose setup stopped halfway.
    int socketFd = -1;
    int wakeFds[2] = { -1, -1 };
    std::shared_ptr<Target> target = std::make_shared<Target>();
    std::thread thread;

    ~Listener()
    {
        // The order matters: posted calls are disarmed, the byte wakes the thread out of its
        // endless poll, and the descriptors are closed only after the join, so the thread never
        // polls a closed one.
        target->alive = false;

        if (wakeFds[1] >= 0)
        {
            [[maybe_unused]] auto n = ::write (wakeFds[1], "x", 1);
        }

        if (thread.joinable())
            thread.join();

        for (int fd : { socketFd, wakeFds[0], wakeFds[1] })
            if (fd >= 0)
                ::close (fd);
    }

    void run()
    {
        for (;;)
        {
            pollfd fds[2] = { { socketFd, POLLIN, 0 }, { wakeFds[0], POLLIN, 0 } };

            if (::poll (fds, 2, -1) < 0)
            {
                if (errno == EINTR)
                    continue;

                return;
            }

            // Tested before the socket, so a stop request wins over clients still waiting.
            if (fds[1].revents != 0)
                return;

            if ((fds[0].revents & POLLIN) == 0)
                continue;

            const int client = ::accept4 (socketFd, nullptr, nullptr, SOCK_CLOEXEC);

            if (client >= 0)
            {
                serve (client);
                ::close (client);
            }
        }
    }

    void serve (int client)
    {
        // Only a process of this very user may hand a command line over.
        ucred peer {};
        socklen_t size = sizeof (peer);

        if (::getsockopt (client, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.uid != ::getuid())
            return;

        unsigned char header[4];

        if (! readExactly (client, header, sizeof (header), answerTimeoutMs))
            return;

        const auto length = SingleInstance::messageLength (header);

        if (length < 0)
            return;

        std::string bytes ((size_t) length, '\0');

        // A length of zero is valid: an empty command line is still decoded, posted and answered.
        if (length > 0 && ! readExactly (client, bytes.data(), (size_t) length, answerTimeoutMs))
            return;

        juce::String line;

        if (! SingleInstance::decodeMessage (bytes.data(), bytes.size(), line))
            return;

        // The lambda holds its own reference to the Target and not this, which may be destroyed
        // before the call runs.
        auto receiver = target;
        juce::MessageManager::callAsync ([receiver, line]
        {
            if (receiver->alive && receiver->handler != nullptr)
                receiver->handler (line);
        });

        // Sent after the line passed every check and was posted, without waiting for the handler.
        // Each earlier return closes the connection unanswered, which the sender reports as an
        // error.
        PosixIo::writeAll (client, &answerByte, 1, true);
    }
};

//==============================================================================
int SingleInstance::messageLength (const unsigned char header[4])
{
    // The first byte is the highest: 00 00 01 02 gives 256 + 2 = 258. The casts come before the
    // shifts so that a high first byte cannot overflow an int.
    const size_t length = ((size_t) header[0] << 24) | ((size_t) header[1] << 16)
                        | ((size_t) header[2] << 8) | (size_t) header[3];

    return length <= maxMessageBytes ? (int) length : -1;
}

bool SingleInstance::decodeMessage (const char* bytes, size_t size, juce::String& line)
{
    if (size > maxMessageBytes
         || ! Utf8::isValid (bytes, size)
         || std::memchr (bytes, 0, size) != nullptr)
        return false;

    auto text = juce::String::fromUTF8 (bytes, (int) size);

    // The byte limit alone is not enough: 20000 ASCII characters are within 48256 bytes but exceed
    // 12064 characters.
    if (text.length() > maxCommandLineLength)
        return false;

    line = std::move (text);
    return true;
}

juce::File SingleInstance::defaultFolder()
{
    // A relative path or a folder that does not exist counts as no runtime folder.
    if (const char* runtime = std::getenv ("XDG_RUNTIME_DIR"))
        if (runtime[0] == '/' && juce::File (juce::CharPointer_UTF8 (runtime)).isDirectory())
            return juce::File (juce::CharPointer_UTF8 (runtime)).getChildFile ("tonmarr");

    return DataRoot::get().getChildFile ("Instance");
}

SingleInstance::SingleInstance (const juce::File& f) : folder (f) {}

SingleInstance::~SingleInstance()
{
    listener.reset();

    // lockFd is set only in the first instance, so a later start never deletes the running one's
    // socket. The socket file goes while the lock is still held; after the close, a new first
    // instance may already have bound its own.
    if (lockFd >= 0)
    {
        ::unlink (folder.getChildFile ("instance.socket").getFullPathName().toRawUTF8());
        ::close (lockFd);
    }
}

SingleInstance::Result SingleInstance::start (const juce::String& commandLine, Handler handler)
{
    Result result;

    // A repeated call changes nothing: the first handler stays and the new one is ignored.
    if (lockFd >= 0)
    {
        result.isFirst = true;
        return result;
    }

    if (auto error = securePrivateFolder (folder); error.isNotEmpty())
    {
        // Without a private folder no hand-over is safe; run on our own.
        result.isFirst = true;
        result.error = error;
        return result;
    }

    const auto lockPath = folder.getChildFile ("instance.lock").getFullPathName();
    const auto socketFile = folder.getChildFile ("instance.socket");
    // An flock lasts until every copy of its descriptor is closed, so O_CLOEXEC keeps an executed
    // child program from holding it on. The file itself is never deleted, since two processes
    // could otherwise lock different files of the same name.
    const int fd = ::open (lockPath.toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);

    if (fd < 0)
    {
        result.isFirst = true;
        result.error = "Could not open " + lockPath + ": " + PosixIo::describe (errno);
        return result;
    }

    sockaddr_un address {};
    const bool addressFits = fillAddress (socketFile, address);

    if (::flock (fd, LOCK_EX | LOCK_NB) == 0)
    {
        // Kept from here on even if listening fails below, so this process remains the first and
        // the destructor releases the lock.
        lockFd = fd;
        result.isFirst = true;

        if (! addressFits)
        {
            result.error = "The path " + socketFile.getFullPathName() + " is too long for a socket";
            return result;
        }

        auto l = std::make_unique<Listener>();
        l->target->handler = std::move (handler);

        // We hold the lock, so a socket file left here belongs to a run that ended.
        ::unlink (address.sun_path);
        l->socketFd = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);

        // chmod comes before listen because connections are refused until then, so no client gets
        // in under the wider mode bind may have left. On failure the Listener's destructor closes
        // whatever was opened.
        if (l->socketFd < 0
             || ::bind (l->socketFd, (const sockaddr*) &address, sizeof (address)) != 0
             || ::chmod (address.sun_path, 0600) != 0
             || ::listen (l->socketFd, 8) != 0
             || ::pipe2 (l->wakeFds, O_CLOEXEC) != 0)
        {
            result.error = "Could not listen on " + socketFile.getFullPathName() + ": " + PosixIo::describe (errno);
            return result;
        }

        // Moving the unique_ptr leaves the Listener at the same address, and its destructor joins
        // the thread, so the raw pointer stays valid while run() uses it.
        auto* raw = l.get();
        l->thread = std::thread ([raw] { raw->run(); });
        listener = std::move (l);
        return result;
    }

    const int lockError = errno;
    ::close (fd);

    // Only EWOULDBLOCK proves that another process holds the lock. Any other failure says nothing
    // about one, so the program goes on as first.
    if (lockError != EWOULDBLOCK)
    {
        result.isFirst = true;
        result.error = "Could not lock " + lockPath + ": " + PosixIo::describe (lockError);
        return result;
    }

    // Another instance of this user runs.
    if (commandLine.length() > maxCommandLineLength)
    {
        result.error = "The command line is too long to hand over";
        return result;
    }

    if (! addressFits)
    {
        result.error = "The path " + socketFile.getFullPathName() + " is too long for a socket";
        return result;
    }

    // The running instance may still be setting up its socket: try for a while.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (connectTimeoutMs);
    int client = -1;

    // Each try uses a fresh socket. The deadline is tested after the attempt, so at least one is
    // made, and the 50 ms pauses allow about 40 within 2000 ms.
    for (;;)
    {
        client = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);

        if (client >= 0 && ::connect (client, (const sockaddr*) &address, sizeof (address)) == 0)
            break;

        if (client >= 0)
            ::close (client);

        client = -1;

        if (std::chrono::steady_clock::now() >= deadline)
            break;

        std::this_thread::sleep_for (std::chrono::milliseconds (50));
    }

    if (client < 0)
    {
        result.error = "Tonmarr is already running but could not be reached";
        return result;
    }

    const char* utf8 = commandLine.toRawUTF8();
    const auto length = std::strlen (utf8);
    const unsigned char header[4] = { (unsigned char) (length >> 24), (unsigned char) (length >> 16),
                                      (unsigned char) (length >> 8), (unsigned char) length };
    char answer = 0;

    if (PosixIo::writeAll (client, header, sizeof (header), true) && PosixIo::writeAll (client, utf8, length, true)
         && readExactly (client, &answer, 1, answerTimeoutMs) && answer == answerByte)
        result.handedOver = true;
    else
        result.error = "Tonmarr is already running but did not answer";

    ::close (client);
    return result;
}
