/*
 * Runs one blocking HTTP exchange that another thread can break off. perform() publishes its
 * stack-allocated stream through a mutex-guarded pointer, which cancel() uses to stop a connect or
 * read, while the atomic flag covers the times when no stream is published.
 */
#include "settings/ServiceRequest.h"

ServiceRequest::Response ServiceRequest::perform (const juce::URL& address, const juce::String& headers, int timeoutMs,
                                                  const juce::String* postBody)
{
    Response response;

    if (cancelled.load())
        return response;

    const auto url = postBody != nullptr ? address.withPOSTData (*postBody) : address;
    juce::WebInputStream stream (url, postBody != nullptr);
    stream.withExtraHeaders (headers).withConnectionTimeout (timeoutMs).withNumRedirectsToFollow (0);

    {
        const std::lock_guard<std::mutex> sl (lock);
        active = &stream;
    }

    // Tested again after publishing: a cancel() that came before the pointer was set found no
    // stream to stop and left just the flag.
    if (! cancelled.load() && stream.connect (nullptr) && ! stream.isError())
    {
        response.connected = true;
        response.statusCode = stream.getStatusCode();

        juce::MemoryOutputStream block (256);
        char piece[4096];

        while (! stream.isExhausted() && block.getDataSize() < (size_t) maxReplyBytes && ! cancelled.load())
        {
            const auto got = stream.read (piece, (int) sizeof (piece));

            if (got <= 0)
                break;

            block.write (piece, (size_t) got);
        }

        response.body = juce::String::fromUTF8 (static_cast<const char*> (block.getData()), (int) block.getDataSize());
    }

    {
        // Withdrawn under the lock before the stream goes out of scope, so cancel() can't reach a
        // destroyed object.
        const std::lock_guard<std::mutex> sl (lock);
        active = nullptr;
    }

    // A cancel during the read can leave a partial body, which must not pass for a reply.
    if (cancelled.load())
        response.connected = false;

    return response;
}

void ServiceRequest::cancel()
{
    cancelled = true;
    const std::lock_guard<std::mutex> sl (lock);

    if (active != nullptr)
        active->cancel();
}

juce::String ServiceRequest::printableText (const juce::String& text)
{
    juce::String result;

    for (auto c : text)
        if (c == '\n' || (c >= 0x20 && c != 0x7f && ! (c >= 0x80 && c < 0xa0)))
            result << juce::String::charToString (c);

    return result;
}
