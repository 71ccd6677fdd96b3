/*
 * Starts desktop helper programs with posix_spawn and reports in two stages: the returned text
 * tells of a refusal or a failed start, and the completion later tells how the process ended.
 * Links, mail and files pass through openWith, which vets the text and words the errors, then
 * through run to spawn; startExecutable goes to spawn directly. A detached thread waits for the
 * child and hands its result to deliver, which moves it to the message thread. When a non-empty
 * text is returned, the completion is not called.
 */
#include "platform/Launcher.h"
#include "platform/PosixIo.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <utility>
#include <vector>

extern char** environ;

namespace
{
    // The waiting thread calls this, so a completion is queued for the message thread while a
    // MessageManager exists; without one it runs right here, on the waiting thread.
    void deliver (Launcher::Completion done, const juce::String& error)
    {
        if (done == nullptr)
            return;

        if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
            juce::MessageManager::callAsync ([done = std::move (done), error] { done (error); });
        else
            done (error);
    }

    // Empty stands for success here, so exit code 0 gives no text, while code 3 from xdg-open
    // gives "xdg-open ended with code 3".
    juce::String describeEnd (const juce::String& program, int status)
    {
        if (WIFEXITED (status))
            return WEXITSTATUS (status) == 0 ? juce::String()
                                             : program + " ended with code " + juce::String (WEXITSTATUS (status));

        if (WIFSIGNALED (status))
            return program + " was ended by signal " + juce::String (WTERMSIG (status));

        return program + " ended abnormally";
    }

    juce::String refusal (const juce::String& text)
    {
        // Keeps printable ASCII alone, so control characters that may have caused the refusal do
        // not reach the message.
        return "Refused to open \"" + text.retainCharacters (" !\"#$%&'()*+,-./0123456789:;<=>?@"
                                                          "ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~")
             + "\": it is not a usable link or path";
    }

    juce::String openWith (const juce::String& program, const juce::String& target, Launcher::Completion done)
    {
        if (! Launcher::isAcceptableText (target))
            return refusal (target);

        auto onEnd = [program, target, done = std::move (done)] (const juce::String& error) mutable
        {
            // An empty error is passed on as it is, since adding the prefix would turn success
            // into a failure.
            if (done != nullptr)
                done (error.isEmpty() ? error : "Could not open " + target + ": " + error);
        };

        return Launcher::run (program, { target }, std::move (onEnd));
    }
}

bool Launcher::isAcceptableText (const juce::String& text)
{
    if (text.isEmpty() || text.startsWithChar ('-'))
        return false;

    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;

        // Refuses the C0 controls, DEL with the C1 controls, and the Unicode line and paragraph
        // separators. The loop steps over whole characters, not UTF-8 bytes, so 0x80 to 0x9f
        // cannot match the middle of a longer sequence.
        if (c < 0x20 || (c >= 0x7f && c <= 0x9f) || c == 0x2028 || c == 0x2029)
            return false;
    }

    return true;
}

namespace
{
    bool isLoaderVariable (const char* entry)
    {
        // The names carry their '=', so a variable that merely begins with one of them, such as
        // LD_PRELOAD_X, is kept.
        for (auto* name : { "LD_PRELOAD=", "LD_LIBRARY_PATH=", "LD_AUDIT=" })
            if (std::strncmp (entry, name, std::strlen (name)) == 0)
                return true;

        return false;
    }

    juce::String spawn (const juce::String& program, const juce::StringArray& arguments, bool searchPath,
                        bool dropLoaderVariables, Launcher::Completion done)
    {
        std::vector<std::string> storage;
        storage.push_back (program.toStdString());

        for (auto& a : arguments)
            storage.push_back (a.toStdString());

        std::vector<char*> argv;

        // Pointers are taken once storage has stopped growing: a later push_back could move the
        // strings and leave argv dangling.
        for (auto& s : storage)
            argv.push_back (s.data());

        argv.push_back (nullptr);

        std::vector<char*> envp;

        for (auto** e = environ; e != nullptr && *e != nullptr; ++e)
            if (! dropLoaderVariables || ! isLoaderVariable (*e))
                envp.push_back (*e);

        envp.push_back (nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawnattr_t attributes;
        posix_spawn_file_actions_init (&actions);
        posix_spawnattr_init (&attributes);

        // Input from nowhere, nothing of ours inherited beyond stdout and stderr.
        posix_spawn_file_actions_addopen (&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addclosefrom_np (&actions, 3);

        // Detached from our session, with a clean signal state.
        sigset_t none, all;
        sigemptyset (&none);
        sigfillset (&all);
        posix_spawnattr_setsigmask (&attributes, &none);
        posix_spawnattr_setsigdefault (&attributes, &all);
        // The mask and the default set are ignored unless their flags are given. Without them the
        // child would inherit our blocked and ignored signals.
        posix_spawnattr_setflags (&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

        pid_t pid = 0;
        const int error = searchPath ? posix_spawnp (&pid, argv[0], &actions, &attributes, argv.data(), envp.data())
                                     : posix_spawn (&pid, argv[0], &actions, &attributes, argv.data(), envp.data());

        posix_spawn_file_actions_destroy (&actions);
        posix_spawnattr_destroy (&attributes);

        // posix_spawn returns the error number instead of setting errno. No thread is started
        // then, so done is not called and the returned text is the sole report.
        if (error != 0)
            return "Could not start " + program + ": " + PosixIo::describe (error);

        // Reap it without holding up the caller.
        std::thread ([pid, program, done = std::move (done)]() mutable
        {
            int status = 0;
            pid_t ended;

            do
                ended = ::waitpid (pid, &status, 0);
            while (ended < 0 && errno == EINTR);

            // Someone else reaped it (SIGCHLD ignored): its end is unknown, so it started fine.
            deliver (std::move (done), ended == pid ? describeEnd (program, status) : juce::String());
        }).detach();

        return {};
    }
}

void Launcher::whenSettled (const OpenCall& open, Completion done, int milliseconds)
{
    // The first of the opener's end, its start error and the settle time answers.
    struct Once
    {
        Completion done;

        void answer (const juce::String& error)
        {
            // Clears done before calling it, so a later or nested answer finds nothing to call.
            // There is no lock: this relies on the answers coming on the message thread.
            if (auto d = std::exchange (done, nullptr))
                d (error);
        }
    };

    auto once = std::make_shared<Once>();
    once->done = std::move (done);

    if (const auto error = open ([once] (const juce::String& e) { once->answer (e); }); error.isNotEmpty())
    {
        once->answer (error);
        return;
    }

    // An opener that ends with code 3 after one second has already answered with its error, and
    // this call then does nothing. One still running at the default 4000 ms is answered as opened.
    juce::Timer::callAfterDelay (milliseconds, [once] { once->answer ({}); });
}

void Launcher::openLinkWhenSettled (const juce::String& link, Completion done)
{
    whenSettled ([link] (auto opened) { return openLink (link, opened); }, std::move (done));
}

juce::String Launcher::run (const juce::String& program, const juce::StringArray& arguments, Completion done)
{
    return spawn (program, arguments, true, false, std::move (done));
}

juce::String Launcher::startExecutable (const juce::File& executable, Completion done)
{
    const auto path = executable.getFullPathName();

    // A default File has an empty path and is refused here. The leading slash matters because
    // posix_spawn would take a relative path from the current folder.
    if (! path.startsWithChar ('/') || ! isAcceptableText (path))
        return refusal (path);

    return spawn (path, {}, false, true, std::move (done));
}

juce::String Launcher::openLink (const juce::String& link, Completion done)
{
    return openWith ("xdg-open", link, std::move (done));
}

juce::String Launcher::openMail (const juce::String& mailtoLink, Completion done)
{
    if (! mailtoLink.startsWithIgnoreCase ("mailto:"))
        return refusal (mailtoLink);

    return openWith ("xdg-email", mailtoLink, std::move (done));
}

juce::String Launcher::openFile (const juce::File& file, Completion done)
{
    if (! file.exists())
        return "Could not open " + file.getFullPathName() + ": it does not exist";

    return openWith ("xdg-open", file.getFullPathName(), std::move (done));
}

juce::String Launcher::openFolder (const juce::File& folder, Completion done)
{
    if (! folder.isDirectory())
        return "Could not open " + folder.getFullPathName() + ": it is not a folder";

    return openWith ("xdg-open", folder.getFullPathName(), std::move (done));
}

juce::String Launcher::reveal (const juce::File& item, Completion done)
{
    if (! item.exists())
        return "Could not show " + item.getFullPathName() + ": it does not exist";

    return openFolder (item.getParentDirectory(), std::move (done));
}
