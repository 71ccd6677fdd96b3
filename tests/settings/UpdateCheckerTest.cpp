// The update checker against a feed server of the test's own on 127.0.0.1:
// valid and invalid feeds, the daily limit, AUTO and skipped versions, and
// the rules for versions and download links.

#include "settings/UpdateChecker.h"
#include "settings/LocalHttpServer.h"
#include "app/UiSettings.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using testsupport::LocalHttpServer;
using testsupport::pumpUntil;

namespace
{
    // Joins the pieces without escaping, so a caller can pass a JSON escape through to the parser,
    // and a bare quote in an argument would break the body.
    juce::String feed (const juce::String& version, const juce::String& url = "https://tonmarr.app/download",
                       const juce::String& notes = "Fixes")
    {
        return "{\"version\":\"" + version + "\",\"url\":\"" + url + "\",\"notes\":\"" + notes + "\"}";
    }

    struct Answer
    {
        bool called = false;
        // Starts as a failure, so an answer that never came cannot pass for a success.
        UpdateChecker::Outcome outcome = UpdateChecker::checkFailed;
        juce::String message;
    };

    // Makes the asynchronous check look synchronous by pumping messages until the callback has
    // filled the answer, for at most 20 seconds. It uses EXPECT because gtest's ASSERT macros need
    // a function that returns void.
    Answer checkNow (UpdateChecker& checker)
    {
        Answer answer;
        checker.checkNow ([&answer] (UpdateChecker::Outcome o, const juce::String& m) { answer = { true, o, m }; });
        EXPECT_TRUE (pumpUntil ([&] { return answer.called; }, 20000));
        return answer;
    }

    class UpdateCheckerTest : public testing::Test
    {
    protected:
        // UiSettings is reached through static calls, so its values outlive a single test. Without
        // this reset, a version skipped or a check time stored by one test would change what the
        // next one sees.
        void SetUp() override
        {
            UiSettings::setLastUpdateCheck (0);
            UiSettings::setSkippedUpdate ({});
            UpdateChecker::setAutoCheckEnabled (true);
        }

        // Must stay declared before base, whose initialiser asks the server for its address.
        LocalHttpServer server;
        testsupport::ScopedEnv base { "TONMARR_SERVICE_BASE", server.getBase() };
    };
}

TEST_F (UpdateCheckerTest, TheFeedIsFetchedAndComparedWithTheRunningVersion)
{
    // The empty first argument leaves the checker to its own HTTP fetch, which is how the request
    // reaches the local server. The second argument is the version taken as running.
    UpdateChecker checker ({}, "1.1.2");

    server.reply (200, feed ("1.1.2"));
    auto answer = checkNow (checker);
    EXPECT_EQ (answer.outcome, UpdateChecker::upToDate);
    EXPECT_EQ (answer.message, "Tonmarr 1.1.2 is up to date.");
    EXPECT_FALSE (checker.hasUpdate());
    // ASSERT, because the lines below index the first request.
    ASSERT_EQ (server.requests().size(), 1u);
    EXPECT_EQ (server.requests()[0].method, "GET");
    EXPECT_EQ (server.requests()[0].path, "/updates/linux.json");
    EXPECT_TRUE (server.requests()[0].headers.contains ("User-Agent: Tonmarr/1.1.2 (Linux)"));

    // Parts compare as numbers: 10 is greater than 2, so 1.1.10 is newer than 1.1.2, although
    // plain text order would put it first.
    server.reply (200, feed ("1.1.10"));
    answer = checkNow (checker);
    EXPECT_EQ (answer.outcome, UpdateChecker::updateAvailable);
    EXPECT_EQ (answer.message, "Tonmarr 1.1.10 is available.");
    ASSERT_TRUE (checker.getPendingUpdate().has_value());
    EXPECT_EQ (checker.getPendingUpdate()->url, "https://tonmarr.app/download");
    // SetUp stored 0, so a positive value shows that a successful check records its time.
    EXPECT_GT (UiSettings::getLastUpdateCheck(), 0);

    // Skipping clears the announcement but not what was found; the same
    // version again stays quiet, a later one is announced.
    checker.skipVersion ("1.1.10");
    EXPECT_FALSE (checker.hasUpdate());
    EXPECT_TRUE (checker.getLatestUpdate().has_value());
    checkNow (checker);
    EXPECT_FALSE (checker.hasUpdate());
    server.reply (200, feed ("1.2.0"));
    checkNow (checker);
    ASSERT_TRUE (checker.hasUpdate());
    EXPECT_EQ (checker.getPendingUpdate()->version, "1.2.0");
}

TEST_F (UpdateCheckerTest, BadAnswersFailWithoutStoringAnything)
{
    UpdateChecker checker ({}, "1.1.2");
    const juce::String readText ("Could not read the update information. Try again later.");

    // Each reply breaks one rule: the status, the JSON, an object at the top, the version's form,
    // the scheme, or the host. In eviltonmarr.app the dot before the name is missing; a # or ?
    // ends the host early, leaving evil.example. The last reply has an acceptable version and
    // link, so it is refused for its size, since notes that are merely long get shortened.
    const std::pair<int, juce::String> replies[] = {
        { 404, feed ("9.0") },
        { 200, "not json" },
        { 200, "[1, 2]" },
        { 200, feed ("1.2.3.4.5") },
        { 200, feed ("v2.0") },
        { 200, feed ("2.0", "http://tonmarr.app/download") },
        { 200, feed ("2.0", "https://evil.example/tonmarr.app") },
        { 200, feed ("2.0", "https://eviltonmarr.app/") },
        { 200, feed ("2.0", "https://evil.example#.tonmarr.app") },
        { 200, feed ("2.0", "https://evil.example?.tonmarr.app") },
        { 200, feed ("2.0", "https://a@tonmarr.app/") },
        { 200, "{\"version\":\"2.0\",\"url\":\"https://tonmarr.app/\",\"notes\":\"" + juce::String::repeatedString ("x", 17000) + "\"}" },
    };

    for (const auto& [status, body] : replies)
    {
        server.reply (status, body);
        const auto answer = checkNow (checker);
        // The body is cut to 80 characters in the failure text, or the oversized reply would flood
        // the log.
        EXPECT_EQ (answer.outcome, UpdateChecker::checkFailed) << body.substring (0, 80);
        EXPECT_EQ (answer.message, readText) << body.substring (0, 80);
    }

    // The same checker took every reply above, so these two lines cover the whole run. The stored
    // time is still the 0 from SetUp: a failed check does not use up the day's check.
    EXPECT_FALSE (checker.hasUpdate());
    EXPECT_EQ (UiSettings::getLastUpdateCheck(), 0);

    // Nobody listening: the internet-connection text.
    UpdateChecker offline ([] { return UpdateChecker::FetchResult {}; }, "1.1.2");
    // A default FetchResult means no reply was received, which gets another message than a reply
    // that could not be read.
    const auto answer = checkNow (offline);
    EXPECT_EQ (answer.message, "Could not check for updates. Check your internet connection and try again.");
}

TEST_F (UpdateCheckerTest, AutomaticChecksRunOnceADayWhileSwitchedOn)
{
    // Counts calls of the fetch function that stands in for the network. It is read only after
    // waitIdle, when no fetch is under way.
    int fetches = 0;
    UpdateChecker checker ([&fetches] { ++fetches; return UpdateChecker::FetchResult { true, 200, feed ("2.0.0") }; }, "1.1.2");
    const auto now = juce::Time::getCurrentTime();
    const auto waitIdle = [&] { EXPECT_TRUE (pumpUntil ([&] { return ! checker.isBusy(); }, 10000)); };

    UpdateChecker::setAutoCheckEnabled (false);
    checker.checkIfDue (now);
    // Asked straight after the call, without pumping: a check that had begun would show as busy
    // here.
    EXPECT_FALSE (checker.isBusy());

    UpdateChecker::setAutoCheckEnabled (true);
    checker.checkIfDue (now);
    waitIdle();
    EXPECT_EQ (fetches, 1);
    EXPECT_TRUE (checker.hasUpdate());

    // The limit is a full day after the first check: 23 hours later the count stays at 1, and at
    // 24 hours exactly it goes to 2.
    checker.checkIfDue (now + juce::RelativeTime::hours (23));
    waitIdle();
    EXPECT_EQ (fetches, 1);
    checker.checkIfDue (now + juce::RelativeTime::hours (24));
    waitIdle();
    EXPECT_EQ (fetches, 2);

    // A stored time in the future is not trusted.
    UiSettings::setLastUpdateCheck ((now + juce::RelativeTime::days (3)).toMilliseconds());
    // The stored time is now three days ahead, so the time since the last check comes out as minus
    // three days. Simply asking whether a day has passed would block checks for four days; instead
    // the check runs at once.
    checker.checkIfDue (now);
    waitIdle();
    EXPECT_EQ (fetches, 3);
}

TEST (UpdateCheckerRules, VersionsCompareAndValidate)
{
    // Two to four numeric parts pass, with an optional suffix after a hyphen. Refused are a fifth
    // part, a seven-digit part, an empty part, a leading v, an empty suffix, an underscore in the
    // suffix and an overlong suffix.
    const std::pair<const char*, bool> versions[] = {
        { "1.2", true }, { "1.2.3.4", true }, { "2.0.0-rc.1", true }, { "1.2.3.4.5", false }, { "1.1234567", false },
        { "1..2", false }, { "v1.2", false }, { "1.2-", false }, { "1.2-beta_1", false },
        { "1.2.3-aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false },
    };

    for (const auto& [v, valid] : versions)
        EXPECT_EQ (UpdateChecker::isValidUpdateVersion (v), valid) << v;

    // A missing part counts as 0, so 1.2 equals 1.2.0. A suffix ranks below the plain release.
    // Suffix pieces compare one by one: numbers by value (beta.2 before beta.11), a number before
    // a word, and a shorter suffix before a longer one that starts the same way.
    const std::tuple<const char*, const char*, int> comparisons[] = {
        { "1.2", "1.2.0", 0 }, { "1.10", "1.9", 1 }, { "1.1.10", "1.1.2", 1 }, { "2.0.0-rc.1", "1.1.2", 1 },
        { "2.0.0-rc.1", "2.0.0", -1 }, { "1.2.0-beta.2", "1.2.0-beta.11", -1 }, { "1.2.0-beta.11", "1.2.0-rc.1", -1 },
        { "1.2.0-1", "1.2.0-alpha", -1 }, { "1.2.0-rc", "1.2.0-rc.1", -1 },
    };

    for (const auto& [a, b, expected] : comparisons)
    {
        EXPECT_EQ (UpdateChecker::compareVersions (a, b), expected) << a << " " << b;
        // Swapping the arguments must flip the sign, so an order that holds in one direction only
        // is caught; equal versions stay at 0.
        EXPECT_EQ (UpdateChecker::compareVersions (b, a), -expected) << b << " " << a;
    }

    // Notes are cut at 600 characters, blanks before the cut dropped; control characters go.
    const auto notes = juce::String::repeatedString ("n", 598) + "  " + "tail";
    // The escape turns into a control character only when the JSON is parsed. The cut at 600 keeps
    // 598 letters and two blanks, the blanks go, and the three dots come on top, so the result is
    // 601 characters long.
    const auto info = UpdateChecker::parseFeed (feed ("2.0", "https://downloads.tonmarr.app/x", notes + "\\u0007"));
    ASSERT_TRUE (info.has_value());
    EXPECT_EQ (info->notes, juce::String::repeatedString ("n", 598) + "...");
}
