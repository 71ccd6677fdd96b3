#pragma once

#include <functional>

// SIGTERM, which a logout, a shutdown or `kill` sends, reaches the message
// thread as a quit request, so the program quits as its close button makes
// it quit and saves what the player did. A second SIGTERM before that quit
// finished ends the process at once, as the signal does by default.
//
// One at a time; create and destroy it on the message thread.
class TerminationSignal
{
public:
    explicit TerminationSignal (std::function<void()> onRequest);
    ~TerminationSignal();

private:
    void readRequests (int fd);

    std::function<void()> onRequest;
    int readEnd = -1, writeEnd = -1;
};
