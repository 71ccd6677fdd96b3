/*
 * Runs one update check at a time and keeps what it found. checkIfDue and checkNow both go through
 * startCheck, which fetches on the pool's thread and posts the answer back to the message thread,
 * where complete parses it, compares it with the running version and sets latestUpdate and
 * pendingUpdate. The busy flag and both updates belong to the message thread and so need no lock,
 * while the posted answer asks the shared alive token before it touches the object. The last
 * check's time, the skipped version and the automatic switch are kept through UiSettings.
 */
#include "settings/UpdateChecker.h"
#include "settings/ServiceAddresses.h"
#include "settings/UpdateLink.h"
#include "app/UiSettings.h"

namespace
{
    // 24 * 60 * 60 * 1000: a day in milliseconds, the unit of the times checkIfDue subtracts.
    constexpr juce::int64 checkInterval = 86400000;
    constexpr int maxNotesLength = 600;

    // containsOnly alone accepts empty text, so the first test is what keeps an empty piece from
    // passing as a number.
    bool isDigits (const juce::String& s)
    {
        return s.isNotEmpty() && s.containsOnly ("0123456789");
    }

    // No tag ranks highest, so 1.2 beats 1.2-beta. Otherwise the first differing piece decides:
    // "beta.2" comes before "beta.10" because 2 and 10 are compared as numbers.
    int comparePreRelease (const juce::String& a, const juce::String& b)
    {
        if (a == b)      return 0;
        if (a.isEmpty()) return 1;
        if (b.isEmpty()) return -1;

        const auto pa = juce::StringArray::fromTokens (a, ".", {});
        const auto pb = juce::StringArray::fromTokens (b, ".", {});

        for (int i = 0; i < juce::jmin (pa.size(), pb.size()); ++i)
        {
            const bool da = isDigits (pa[i]), db = isDigits (pb[i]);
            int c = 0;

            // A number ranks below a word; two words compare naturally, cut to -1, 0 or 1.
            if (da && db)
                c = pa[i].getLargeIntValue() < pb[i].getLargeIntValue() ? -1 : pa[i].getLargeIntValue() > pb[i].getLargeIntValue() ? 1 : 0;
            else if (da != db)
                c = da ? -1 : 1;
            else
                c = juce::jlimit (-1, 1, pa[i].compareNatural (pb[i]));

            if (c != 0)
                return c;
        }

        // The shared pieces are equal, so the longer tag is higher: "beta" is below "beta.1".
        return pa.size() < pb.size() ? -1 : pa.size() > pb.size() ? 1 : 0;
    }
}

UpdateChecker::UpdateChecker (Fetch fetch, const juce::String& version)
    : fetchOverride (std::move (fetch)), currentVersion (version),
      alive (std::make_shared<std::atomic<bool>> (true))
{
}

UpdateChecker::~UpdateChecker()
{
    // Stops an answer that is already posted from reaching complete. The wait for the pool comes
    // last, because a running job uses this object's members until it has its result.
    alive->store (false);
    request.cancel();
    pool.removeAllJobs (true, 5000);
}

bool UpdateChecker::isAutoCheckEnabled()               { return UiSettings::getUpdateAutoCheck(); }
void UpdateChecker::setAutoCheckEnabled (bool enabled) { UiSettings::setUpdateAutoCheck (enabled); }

void UpdateChecker::checkIfDue (juce::Time now)
{
    if (! isAutoCheckEnabled() || busy)
        return;

    const auto last = UiSettings::getLastUpdateCheck();
    const auto at = now.toMilliseconds();

    // A saved time ahead of now means the clock was set back; without that test no check would be
    // due until the clock had caught up.
    if (last <= 0 || at < last || at - last >= checkInterval)
        startCheck (now, {});
}

void UpdateChecker::checkNow (Callback callback)
{
    if (busy)
        return;

    startCheck (juce::Time::getCurrentTime(), std::move (callback));
}

void UpdateChecker::remindAtNextStart()
{
    UiSettings::setLastUpdateCheck (0);
}

void UpdateChecker::skipVersion (const juce::String& version)
{
    // latestUpdate keeps the skipped version; only the one to announce is dropped below.
    UiSettings::setSkippedUpdate (version);

    if (pendingUpdate.has_value() && pendingUpdate->version == version)
    {
        pendingUpdate.reset();
        sendChangeMessage();
    }
}

void UpdateChecker::announce (const UpdateInfo& update)
{
    pendingUpdate = update;
    sendChangeMessage();
}

//==============================================================================
void UpdateChecker::startCheck (juce::Time at, Callback callback)
{
    busy = true;
    // The job carries its own share of the token, since this object may be gone when the posted
    // lambda runs. One look at it there is enough: the destructor runs on the same thread, so it
    // can't come between the test and complete.
    auto token = alive;

    pool.addJob ([this, at, callback = std::move (callback), token]
    {
        const auto result = fetchOverride != nullptr ? fetchOverride() : fetchFeed();

        juce::MessageManager::callAsync ([this, at, callback, token, result]
        {
            if (token->load())
                complete (at, callback, result);
        });
    });
}

UpdateChecker::FetchResult UpdateChecker::fetchFeed()
{
    const auto headers = "Accept: application/json\r\nCache-Control: no-cache\r\nUser-Agent: Tonmarr/" + currentVersion + " (Linux)";
    const auto response = request.perform (juce::URL (ServiceAddresses::getUpdateFeedAddress()), headers, 10000);
    return { response.connected, response.statusCode, response.body };
}

void UpdateChecker::complete (juce::Time at, const Callback& callback, const FetchResult& result)
{
    // Cleared before anything else, so that a callback may start the next check.
    busy = false;
    const auto info = result.ok && result.statusCode == 200 ? parseFeed (result.body) : std::nullopt;

    // A failed check saves no time, so it doesn't put off the next automatic one, and updates
    // found earlier stay. A reply with status 404 is reported as unreadable, no reply at all as a
    // connection problem.
    if (! info.has_value())
    {
        if (callback != nullptr)
            callback (checkFailed, result.ok ? "Could not read the update information. Try again later."
                                             : "Could not check for updates. Check your internet connection and try again.");
        return;
    }

    UiSettings::setLastUpdateCheck (at.toMilliseconds());
    const bool newer = compareVersions (info->version, currentVersion) > 0;
    latestUpdate = newer ? info : std::nullopt;
    // A skipped version stays out of pendingUpdate but still counts as newer below, so a check
    // with a callback tells of it all the same.
    pendingUpdate = newer && info->version != UiSettings::getSkippedUpdate() ? info : std::nullopt;
    sendChangeMessage();

    if (callback != nullptr)
    {
        if (newer)
            callback (updateAvailable, "Tonmarr " + info->version + " is available.");
        else
            callback (upToDate, "Tonmarr " + currentVersion + " is up to date.");
    }
}

//==============================================================================
std::optional<UpdateChecker::UpdateInfo> UpdateChecker::parseFeed (const juce::String& body)
{
    if (body.getNumBytesAsUTF8() > (size_t) ServiceRequest::maxReplyBytes)
        return std::nullopt;

    juce::var parsed;

    if (juce::JSON::parse (body, parsed).failed() || ! parsed.isObject())
        return std::nullopt;

    // Texts from the service are shown: control characters never reach the screen.
    const auto text = [&parsed] (const char* key)
    {
        // A missing or non-text value becomes empty, which the checks below refuse for version and
        // url but allow for notes.
        const auto value = parsed.getProperty (key, {});
        return value.isString() ? value.toString().trim() : juce::String();
    };

    UpdateInfo info { text ("version"), text ("url"), text ("notes") };

    if (! isValidUpdateVersion (info.version) || ! UpdateLink::isAcceptable (info.url))
        return std::nullopt;

    info.notes = ServiceRequest::printableText (info.notes);

    if (info.notes.length() > maxNotesLength)
        info.notes = info.notes.substring (0, maxNotesLength).trimEnd() + "...";

    return info;
}

bool UpdateChecker::isValidUpdateVersion (const juce::String& version)
{
    if (version.isEmpty() || version.length() > 40)
        return false;

    const auto core = version.upToFirstOccurrenceOf ("-", false, false);
    juce::StringArray pieces;
    pieces.addTokens (core, ".", {});

    if (pieces.size() < 1 || pieces.size() > 4)
        return false;

    // Neighbouring or trailing dots give an empty piece, so "1..2" and "1.2." are refused here.
    for (const auto& piece : pieces)
        if (piece.length() < 1 || piece.length() > 6 || ! isDigits (piece))
            return false;

    if (version.containsChar ('-'))
    {
        const auto tag = version.fromFirstOccurrenceOf ("-", false, false);

        if (tag.isEmpty() || ! tag.containsOnly ("0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.-"))
            return false;
    }

    return true;
}

int UpdateChecker::compareVersions (const juce::String& a, const juce::String& b)
{
    juce::StringArray pa, pb;
    pa.addTokens (a.upToFirstOccurrenceOf ("-", false, false), ".", {});
    pb.addTokens (b.upToFirstOccurrenceOf ("-", false, false), ".", {});

    // A missing piece reads as empty text and so as 0: 1.2 equals 1.2.0, while 1.10 is above 1.9.
    for (int i = 0; i < juce::jmax (pa.size(), pb.size()); ++i)
    {
        const auto x = pa[i].getLargeIntValue(), y = pb[i].getLargeIntValue();

        if (x != y)
            return x < y ? -1 : 1;
    }

    const auto tag = [] (const juce::String& v) { return v.containsChar ('-') ? v.fromFirstOccurrenceOf ("-", false, false) : juce::String(); };
    return comparePreRelease (tag (a), tag (b));
}
