/*
 * Listens on a background thread, so a test can run a real HTTP client against it while pumping
 * its own messages. Each accepted connection is read until one request is complete, the request is
 * recorded, and the reply is written before the next client is accepted. The test and the server
 * thread share the reply settings and the recorded requests, both under one mutex. A request takes
 * the settings in force when it has been read in full, so reply() has to come before the request
 * it is meant for.
 */
#pragma once

// A small HTTP server on 127.0.0.1 for the service tests: it answers every
// request with the reply set last (status and body, optionally after a
// delay) and keeps what it was sent. One connection at a time.

#include "support/TestSupport.h"
#include <juce_core/juce_core.h>
#include <atomic>
#include <csignal>
#include <mutex>

namespace testsupport
{
    class LocalHttpServer : private juce::Thread
    {
    public:
        struct Request
        {
            juce::String method, path, headers, body;
        };

        LocalHttpServer() : juce::Thread ("Local HTTP server")
        {
            // A client that gave up must not end the test process with its reply.
            ::signal (SIGPIPE, SIG_IGN);
            // Port 0 lets the system pick a free port, which getPort() then reports. The socket
            // must be listening before the thread starts to wait on it.
            listener.createListener (0, "127.0.0.1");
            startThread();
        }

        // The flag is set first so that the loop ends when closing the listener wakes its wait. A
        // connection being served notices within about 2 seconds, the longest single wait for
        // data, which fits in the 5 seconds allowed.
        ~LocalHttpServer() override
        {
            signalThreadShouldExit();
            listener.close();
            stopThread (5000);
        }

        int getPort() const              { return listener.getBoundPort(); }
        juce::String getBase() const     { return "http://127.0.0.1:" + juce::String (getPort()); }

        // The three values change together under the lock, so no request gets the status of one
        // reply with the body of another. They stay in force until the next call.
        void reply (int status, const juce::String& body, int delayMs = 0)
        {
            const std::lock_guard<std::mutex> sl (lock);
            replyStatus = status;
            replyBody = body;
            replyDelayMs = delayMs;
        }

        // Returns a copy, which the caller can read while the server goes on adding requests.
        std::vector<Request> requests() const
        {
            const std::lock_guard<std::mutex> sl (lock);
            return received;
        }

    private:
        void run() override
        {
            while (! threadShouldExit())
            {
                std::unique_ptr<juce::StreamingSocket> client (listener.waitForNextConnection());

                // A closed listener or a failed accept gives null; the loop condition then decides
                // whether to go on.
                if (client == nullptr)
                    continue;

                serve (*client);
            }
        }

        void serve (juce::StreamingSocket& client)
        {
            juce::MemoryBlock data;
            char buffer[4096];
            int headerEnd = -1;
            int contentLength = 0;

            while (! threadShouldExit())
            {
                // A client silent for 2 seconds is dropped, and its unfinished request is not
                // recorded.
                if (client.waitUntilReady (true, 2000) != 1)
                    return;

                const int got = client.read (buffer, sizeof (buffer), false);

                if (got <= 0)
                    return;

                data.append (buffer, (size_t) got);
                const auto text = data.toString();

                if (headerEnd < 0 && (headerEnd = text.indexOf ("\r\n\r\n")) >= 0)
                {
                    for (const auto& line : juce::StringArray::fromLines (text.substring (0, headerEnd)))
                        if (line.startsWithIgnoreCase ("Content-Length:"))
                            contentLength = line.fromFirstOccurrenceOf (":", false, false).trim().getIntValue();
                }

                // The 4 is the blank line's own length. With the headers ending at 200 and a
                // Content-Length of 36, the request is complete at 240 bytes; without that header
                // it is complete at the blank line.
                if (headerEnd >= 0 && (int) data.getSize() >= headerEnd + 4 + contentLength)
                    break;
            }

            const auto text = juce::String::fromUTF8 (static_cast<const char*> (data.getData()), (int) data.getSize());
            Request request;
            const auto firstLine = text.upToFirstOccurrenceOf ("\r\n", false, false);
            request.method = firstLine.upToFirstOccurrenceOf (" ", false, false);
            request.path = firstLine.fromFirstOccurrenceOf (" ", false, false).upToFirstOccurrenceOf (" ", false, false);
            request.headers = text.substring (0, headerEnd);
            request.body = text.substring (headerEnd + 4);

            int status, delayMs;
            juce::String body;
            {
                const std::lock_guard<std::mutex> sl (lock);
                // Recorded before the delay, so a test can see that a request has arrived while
                // its reply is still held back.
                received.push_back (request);
                status = replyStatus;
                body = replyBody;
                delayMs = replyDelayMs;
            }

            // Sleeps in short steps so that a long delay does not hold up the destructor.
            for (int waited = 0; waited < delayMs && ! threadShouldExit(); waited += 20)
                juce::Thread::sleep (20);

            // Content-Length counts bytes, so the size is taken from the UTF-8 form, not from the
            // number of characters.
            const auto bytes = body.toStdString();
            const auto head = "HTTP/1.1 " + juce::String (status) + " Reply\r\nContent-Type: application/json\r\nContent-Length: "
                              + juce::String ((int) bytes.size()) + "\r\nConnection: close\r\n\r\n";
            client.write (head.toRawUTF8(), (int) head.getNumBytesAsUTF8());
            client.write (bytes.data(), (int) bytes.size());
        }

        juce::StreamingSocket listener;
        mutable std::mutex lock;
        int replyStatus = 200, replyDelayMs = 0;
        juce::String replyBody { "{}" };
        std::vector<Request> received;
    };
}
