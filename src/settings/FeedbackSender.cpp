/*
 * Takes a submission from the message thread to a worker and brings the result back. The worker
 * blocks in post, then queues a callback that clears busy and passes on the interpreted reply.
 * busy is touched on the message thread only, so it needs no lock.
 */
#include "settings/FeedbackSender.h"
#include "settings/ServiceAddresses.h"

FeedbackPrompt::Sender::Sender() : alive (std::make_shared<std::atomic<bool>> (true)) {}

FeedbackPrompt::Sender::~Sender()
{
    alive->store (false);
    request.cancel();
    pool.removeAllJobs (true, 5000);
}

void FeedbackPrompt::Sender::send (const Submission& submission, std::function<void (const Result&)> onDone)
{
    if (busy)
        return;

    busy = true;
    const auto body = toJson (submission);
    auto token = alive;

    pool.addJob ([this, body, onDone = std::move (onDone), token]
    {
        const auto reply = post (body);

        juce::MessageManager::callAsync ([this, onDone, token, reply]
        {
            // The token is held by shared pointer and outlives the sender, so it must be checked
            // before any member is used.
            if (! token->load())
                return;

            // Cleared before onDone runs, so that onDone may start another send.
            busy = false;

            if (onDone != nullptr)
                onDone (interpretReply (reply));
        });
    });
}

FeedbackPrompt::Reply FeedbackPrompt::Sender::post (const juce::String& body)
{
    const auto headers = "Content-Type: application/json\r\nAccept: application/json\r\nUser-Agent: "
                         + ServiceAddresses::getUserAgent();
    const auto response = request.perform (juce::URL (ServiceAddresses::getFeedbackEndpoint()), headers, 15000, &body);
    return { response.connected, response.statusCode, response.body };
}
