#pragma once

#include <juce_events/juce_events.h>
#include <functional>
#include <memory>

// Keeps one running Tonmarr per user and hands a later start's command line
// over to it.
//
// The first start holds an flock on "instance.lock" in a private folder
// (mode 0700) and listens on the Unix-domain socket "instance.socket" beside
// it (mode 0600; a peer of another user is refused). A later start finds the
// lock taken, sends its command line through the socket, waits briefly for
// the answer and then quits. Lines longer than maxCommandLineLength are not
// sent. A plug-in scan child must not call start().
//
// Create, start and destroy it on the message thread.
class SingleInstance
{
public:
    using Handler = std::function<void (const juce::String& commandLine)>;

    static constexpr int maxCommandLineLength = 12064;

    // $XDG_RUNTIME_DIR/tonmarr, or the data root's "Instance" folder when
    // there is no runtime folder.
    static juce::File defaultFolder();

    explicit SingleInstance (const juce::File& folder = defaultFolder());
    ~SingleInstance();

    struct Result
    {
        bool isFirst = false;     // go on starting; later command lines reach the handler
        bool handedOver = false;  // another instance runs and took the line: quit
        juce::String error;       // what went wrong, empty when nothing did
    };

    // When no other instance of this user runs, starts listening and returns
    // isFirst (with an error text when hand-overs cannot be received, e.g. the
    // folder is not private). Otherwise sends the command line to the running
    // instance and returns isFirst false: the caller quits. The handler is
    // called on the message thread for each command line handed over.
    Result start (const juce::String& commandLine, Handler handler);

    //==============================================================================
    // The hand-over message: a 4-byte big-endian length, then the command
    // line in UTF-8. The length the header gives, or -1 when it is too long.
    static int messageLength (const unsigned char header[4]);

    // The command line of a message's body; false when it is not UTF-8,
    // holds a NUL or is longer than maxCommandLineLength characters.
    static bool decodeMessage (const char* bytes, size_t size, juce::String& line);

private:
    struct Listener;

    juce::File folder;
    int lockFd = -1;
    std::unique_ptr<Listener> listener;

    JUCE_DECLARE_NON_COPYABLE (SingleInstance)
};
