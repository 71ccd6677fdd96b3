// The feedback sender against a service of the test's own on 127.0.0.1: the
// request it posts, each kind of reply, one send at a time, and a send cut
// short by the sender's end.

#include "settings/FeedbackSender.h"
#include "settings/LocalHttpServer.h"
#include "settings/ServiceAddresses.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using testsupport::LocalHttpServer;
using testsupport::pumpUntil;

namespace
{
    // What the callback delivered. The flag is separate because a result left at its defaults
    // could not be told from one that never came.
    struct Sent
    {
        bool done = false;
        FeedbackPrompt::Result result;
    };
}

TEST (FeedbackSender, PostsTheFeedbackAndReadsEachReply)
{
    LocalHttpServer server;
    // Set before the sender is made, so the address is in place whenever it is read.
    testsupport::ScopedEnv base ("TONMARR_SERVICE_BASE", server.getBase());
    FeedbackPrompt::Sender sender;

    // Turns the asynchronous send into a plain call by pumping messages until the callback has
    // run. The sender must be busy as soon as send() returns and free once the result is in, which
    // also lets the next call start.
    const auto send = [&] (const FeedbackPrompt::Submission& s)
    {
        Sent sent;
        sender.send (s, [&sent] (const FeedbackPrompt::Result& r) { sent = { true, r }; });
        EXPECT_TRUE (sender.isBusy());
        EXPECT_TRUE (pumpUntil ([&] { return sent.done; }, 20000));
        EXPECT_FALSE (sender.isBusy());
        return sent.result;
    };

    server.reply (200, "{\"ok\":true}");
    EXPECT_TRUE (send ({ "bug", "It clicks", {}, {} }).ok);
    ASSERT_EQ (server.requests().size(), 1u);
    const auto request = server.requests()[0];
    EXPECT_EQ (request.method, "POST");
    EXPECT_EQ (request.path, "/api/app-feedback");
    // The empty e-mail and details are left out of the body altogether, not sent as empty strings.
    EXPECT_EQ (request.body, "{\"kind\":\"bug\",\"message\":\"It clicks\"}");
    EXPECT_TRUE (request.headers.contains ("Content-Type: application/json"));
    EXPECT_TRUE (request.headers.contains ("User-Agent: " + ServiceAddresses::getUserAgent()));

    server.reply (400, "{\"error\":\"Please say a little more.\"}");
    EXPECT_EQ (send ({ "idea", "x", "a@b.cd", {} }).error, "Please say a little more.");
    // A success body does not rescue a status other than 200: this 302 counts as not sent, and the
    // player gets the general text since the reply carries no error of its own.
    server.reply (302, "{\"ok\":true}");
    EXPECT_EQ (send ({ "idea", "x", {}, {} }).error, FeedbackPrompt::notSentText);

    // A second send while one runs is ignored.
    server.reply (200, "{\"ok\":true}", 500);
    // The 500 ms delay keeps the first send running while the second is tried. After the first is
    // done, another 200 ms of pumping gives a wrongly accepted second callback time to show up.
    Sent first, second;
    sender.send ({ "bug", "one", {}, {} }, [&first] (const FeedbackPrompt::Result& r) { first = { true, r }; });
    sender.send ({ "bug", "two", {}, {} }, [&second] (const FeedbackPrompt::Result& r) { second = { true, r }; });
    EXPECT_TRUE (pumpUntil ([&] { return first.done; }, 20000));
    testsupport::pump (200);
    EXPECT_FALSE (second.done);
}

TEST (FeedbackSender, OfflineAndCancelledSends)
{
    {
        // A port nobody listens on.
        int port = 0;
        {
            // Binding a server and letting it go yields a port number that was free a moment ago,
            // so the connection is refused.
            LocalHttpServer gone;
            port = gone.getPort();
        }

        testsupport::ScopedEnv base ("TONMARR_SERVICE_BASE", "http://127.0.0.1:" + juce::String (port));
        FeedbackPrompt::Sender sender;
        Sent sent;
        sender.send ({ "bug", "x", {}, {} }, [&sent] (const FeedbackPrompt::Result& r) { sent = { true, r }; });
        ASSERT_TRUE (pumpUntil ([&] { return sent.done; }, 30000));
        EXPECT_EQ (sent.result.error, FeedbackPrompt::offlineText);
    }

    LocalHttpServer slow;
    testsupport::ScopedEnv base ("TONMARR_SERVICE_BASE", slow.getBase());
    slow.reply (200, "{\"ok\":true}", 3000);
    bool called = false;
    // Held by pointer so that the test can destroy it in the middle of a send.
    auto sender = std::make_unique<FeedbackPrompt::Sender>();
    sender->send ({ "bug", "x", {}, {} }, [&called] (const FeedbackPrompt::Result&) { called = true; });
    // The server records a request before it starts the 3000 ms delay, so once the request shows
    // here the sender is waiting for its reply.
    ASSERT_TRUE (pumpUntil ([&] { return ! slow.requests().empty(); }, 10000));

    // The sender goes while the reply is still on its way.
    const auto started = juce::Time::getMillisecondCounter();
    sender.reset();
    // The destructor may wait for work under way, but not beyond 5.5 seconds. The unsigned
    // subtraction stays right even if the millisecond counter wraps.
    EXPECT_LT (juce::Time::getMillisecondCounter() - started, 5500u);
    // A callback already queued when the sender went would be delivered during this pumping.
    testsupport::pump (500);
    EXPECT_FALSE (called);
}
