#pragma once

#include <juce_core/juce_core.h>
#include <atomic>
#include <mutex>

// One exchange with the maker's web service, run on a worker thread and
// cancellable from any other: cancel() ends a connect or read in flight and
// makes every later perform() answer "not connected". At most 16 KB of the
// reply are read.
class ServiceRequest
{
public:
    static constexpr int maxReplyBytes = 16384;

    struct Response
    {
        bool connected = false;   // a reply arrived and nothing cancelled it
        int statusCode = 0;
        juce::String body;
    };

    // Blocks. With postBody set, POSTs it; otherwise GETs. Redirects are not followed.
    Response perform (const juce::URL& address, const juce::String& headers, int timeoutMs,
                      const juce::String* postBody = nullptr);

    void cancel();

    // Text from the service as it may be shown: control characters other
    // than line ends removed.
    static juce::String printableText (const juce::String& text);
    bool isCancelled() const noexcept   { return cancelled.load(); }

private:
    std::mutex lock;
    juce::WebInputStream* active = nullptr;
    std::atomic<bool> cancelled { false };
};
