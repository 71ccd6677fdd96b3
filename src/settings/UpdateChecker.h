#pragma once

#include "settings/ServiceRequest.h"
#include <juce_events/juce_events.h>
#include <functional>
#include <memory>
#include <optional>

// Asks the maker's web service whether a newer version of the program exists:
// the update feed is fetched on a worker thread ("Tonmarr update check"),
// checked strictly, compared with the running version and remembered; a
// change message follows every valid answer, and a check the player asked
// for is answered through its callback. Automatic checks run at most once a
// day and only while they are switched on. Message thread only, but for the
// fetch.
class UpdateChecker : public juce::ChangeBroadcaster
{
public:
    struct UpdateInfo
    {
        juce::String version, url, notes;
    };

    struct FetchResult
    {
        bool ok = false;        // a reply arrived
        int statusCode = 0;
        juce::String body;
    };

    enum Outcome { upToDate = 0, updateAvailable = 1, checkFailed = 2 };

    using Fetch = std::function<FetchResult()>;
    using Callback = std::function<void (Outcome, const juce::String& message)>;

    // An empty fetch asks the web service; tests hand their own.
    UpdateChecker (Fetch fetchOverride, const juce::String& currentVersion);
    ~UpdateChecker() override;

    // Starts an automatic check when one is due: switched on, none running,
    // and the last valid answer more than 24 hours ago (or never, or in the future).
    void checkIfDue (juce::Time now);
    // A check the player asked for; dropped (the callback never called) while one runs.
    void checkNow (Callback callback);
    // The player does not want to hear of this version again.
    void skipVersion (const juce::String& version);
    // The player will decide later: the next start's automatic check runs
    // whenever the last one was, so the update is told of again.
    void remindAtNextStart();

    bool isBusy() const noexcept                                         { return busy; }
    const juce::String& getCurrentVersion() const noexcept               { return currentVersion; }
    bool hasUpdate() const noexcept                                      { return pendingUpdate.has_value(); }
    // The newer version to announce: not the one the player skipped.
    const std::optional<UpdateInfo>& getPendingUpdate() const noexcept   { return pendingUpdate; }
    // The newer version the last valid answer named, skipped or not.
    const std::optional<UpdateInfo>& getLatestUpdate() const noexcept    { return latestUpdate; }

    // Takes a found update as a finished check would; broadcasts.
    void announce (const UpdateInfo& update);

    static bool isAutoCheckEnabled();
    static void setAutoCheckEnabled (bool enabled);

    //==============================================================================
    // The feed's rules, public for the tests.
    static std::optional<UpdateInfo> parseFeed (const juce::String& body);
    static bool isValidUpdateVersion (const juce::String& version);
    // -1, 0 or 1: numbers piece by piece, then pre-release tags (a release is higher).
    static int compareVersions (const juce::String& a, const juce::String& b);

private:
    void startCheck (juce::Time at, Callback callback);
    void complete (juce::Time at, const Callback& callback, const FetchResult& result);
    FetchResult fetchFeed();

    Fetch fetchOverride;
    juce::String currentVersion;
    std::optional<UpdateInfo> pendingUpdate, latestUpdate;
    bool busy = false;
    juce::ThreadPool pool { 1 };
    std::shared_ptr<std::atomic<bool>> alive;
    ServiceRequest request;

    JUCE_DECLARE_NON_COPYABLE (UpdateChecker)
};
