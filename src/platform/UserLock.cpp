/*
 * Entering takes two locks in a fixed order: this process's timed mutex for the name, then an
 * flock on the file under the data root. One deadline covers both waits, and a failure at the
 * second stage gives back the first, so a failed enter() holds nothing. The descriptor is stored
 * last and alone decides whether the lock counts as entered.
 */
#include "platform/UserLock.h"
#include "platform/PosixIo.h"
#include "platform/DataRoot.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

// One timed mutex per lock name, shared by every UserLock of this process.
struct UserLock::Gate
{
    std::timed_mutex mutex;

    // The registry keeps weak references: a gate lives while some UserLock holds or waits for it,
    // and a later caller makes a new one. registryLock covers lookup and insertion together, so
    // two threads asking at once get the same mutex.
    static std::shared_ptr<Gate> forName (const juce::String& name)
    {
        static std::mutex registryLock;
        static std::map<juce::String, std::weak_ptr<Gate>> registry;

        std::lock_guard<std::mutex> lock (registryLock);
        auto& slot = registry[name];

        if (auto existing = slot.lock())
            return existing;

        auto created = std::make_shared<Gate>();
        slot = created;
        return created;
    }
};

namespace
{
    bool isUsableName (const juce::String& name)
    {
        // The name becomes a file name: without a slash or a leading dot it cannot lead out of the
        // Locks folder.
        return name.isNotEmpty() && name.length() <= 100
            && name.containsOnly ("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-.")
            && ! name.startsWithChar ('.');
    }
}

UserLock::UserLock (const juce::String& lockName)
    : UserLock (lockName, DataRoot::get())
{
}

UserLock::UserLock (const juce::String& lockName, const juce::File& root)
    : name (lockName), dataRoot (root)
{
}

UserLock::~UserLock()
{
    exit();
}

juce::File UserLock::getLockFile() const
{
    return dataRoot.getChildFile ("Locks").getChildFile (name + ".lock");
}

juce::String UserLock::enter (int timeoutMs)
{
    if (isEntered())
        return {};

    if (! isUsableName (name))
        return "The lock name \"" + name + "\" cannot be used";

    using Clock = std::chrono::steady_clock;
    // A negative timeout counts as zero, which still allows one attempt at each lock.
    const auto deadline = Clock::now() + std::chrono::milliseconds (juce::jmax (0, timeoutMs));

    gate = Gate::forName (name);

    if (! gate->mutex.try_lock_until (deadline))
    {
        gate.reset();
        return "The lock " + name + " is held by another part of Tonmarr";
    }

    auto giveUp = [this] (const juce::String& reason)
    {
        gate->mutex.unlock();
        gate.reset();
        return reason;
    };

    const auto folder = getLockFile().getParentDirectory();

    if (! dataRoot.isDirectory())
    {
        const auto created = dataRoot.createDirectory();

        if (created.failed())
            return giveUp ("Could not create the folder " + dataRoot.getFullPathName() + ": " + created.getErrorMessage());
    }

    if (::mkdir (folder.getFullPathName().toRawUTF8(), 0700) != 0 && errno != EEXIST)
        return giveUp ("Could not create the folder " + folder.getFullPathName() + ": " + PosixIo::describe (errno));

    const auto path = getLockFile().getFullPathName();
    const int file = ::open (path.toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);

    if (file < 0)
        return giveUp ("Could not open the lock file " + path + ": " + PosixIo::describe (errno));

    for (;;)
    {
        if (::flock (file, LOCK_EX | LOCK_NB) == 0)
        {
            fd = file;
            return {};
        }

        const int error = errno;

        if (error != EWOULDBLOCK && error != EINTR)
        {
            ::close (file);
            return giveUp ("Could not lock " + path + ": " + PosixIo::describe (error));
        }

        if (Clock::now() >= deadline)
        {
            ::close (file);
            return giveUp ("The lock " + name + " is held by another program");
        }

        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }
}

// Leaves the lock file on disk: if it were deleted, one process could hold the old inode while
// another locks a new file of the same name.
void UserLock::exit()
{
    if (fd < 0)
        return;

    ::flock (fd, LOCK_UN);
    ::close (fd);
    fd = -1;

    // The flock is gone by now, so the next thread through the gate does not meet it. Unlocking
    // comes before reset(), which may destroy the mutex.
    gate->mutex.unlock();
    gate.reset();
}
