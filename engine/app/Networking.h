#pragma once
// The networking service: creates HTTP requests, keeps the registered ones in
// a table by request id, delivers their events on the game thread, runs the
// redeem-code flow against the maker's web service and keeps its reply tree,
// writes bug-report and support mails and opens links. The default instance
// does the bookkeeping, URLs, redeem and mail texts; its platform operations
// (mail composer, links, request transport) do nothing, so its requests stay
// queued. The platform installs its own instance and calls update every
// frame.

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <string>

#include "engine/app/NetworkingRequest.h"
#include "engine/core/object/EventDispatcher.h"
#include "engine/core/os/Mutex.h"
#include "engine/data/Data.h"

namespace keld {

// The addresses of the maker's web service (WebServiceSettings): the site's
// "/redeem", and the application's action address. Empty while the settings
// are unusable.
std::string redeemBaseUrl();
std::string genericActionUrl();

class INetworking : public EventDispatcher {
public:
    // Dispatched on the service once the reply is stored in data().
    static constexpr int REDEEM_SUCCESS = 4325;
    static constexpr int REDEEM_FAILED = 4326;
    static constexpr int kLabelServerDisabled = 1381;
    static constexpr int kLabelUnknownOnlineError = 1449;
    static constexpr int kLabelDescribeBug = 1245;
    static constexpr const char* kBugReportAttachment = "bug_report.txt";

    using Parameters = std::map<std::string, std::string>;

    INetworking();
    ~INetworking() override;

    // The installed instance, or the default one (made on first use and
    // never destroyed).
    static INetworking* getInstance();
    // Resets to the default, then installs the instance (owned from now on;
    // null or the default leave the default current).
    static void setInstance(INetworking* networking);
    // Deletes the installed instance unless it is the default; the default
    // becomes current.
    static void resetInstance();

    // The reply data: "redeem" -> "data" holds the rewards by key,
    // "redeem" -> "message" the text of a refusal.
    Data& data() { return data_; }
    const Data& data() const { return data_; }

    // --- Operations, in slot order --------------------------------------
    // Any thread; the event is owned from now on and dispatched by update.
    virtual void queueEvent(Event* event);
    virtual bool canSendMail() { return false; }
    virtual void composeMail(const std::string& recipient, const std::string& subject, const std::string& body,
                             const std::string& attachment) {}
    // composeMail to the maker's support address.
    virtual void sendSupportMail(const std::string& subject, const std::string& body, const std::string& attachment);
    virtual void sendBugReport(const std::string& text);
    virtual void openAppStorePage(const std::string& appId) {}
    virtual void openDeveloperPage() {}
    // Opens the platform store's rating page of the app.
    virtual void openRatePage(int appId) {}
    virtual void searchAppStore(const std::string& term) {}
    virtual void openSocialPage() {}
    virtual void openSocialLink() {}
    virtual void openCommunityPage() {}
    virtual void openMailLink(const std::string& address) {}
    virtual void openSmsLink(const std::string& number) {}
    virtual void openMapSearch(const std::string& query) {}
    virtual void openUrl(const std::string& url) {}
    // Game thread. 4325 or 4326 follows in a later update.
    virtual void redeemCode(const std::string& code);
    virtual void setGameId(const std::string& id) { gameId = id; }
    // genericActionUrl without a game id; else redeemBaseUrl/gameId/path, the
    // path (lastRedeemCode when empty) escaped as escapeRedeemCode does.
    virtual std::string buildUrl(const std::string& path);
    virtual bool isCouponFromCrossPromo();
    // A new request for the escaped URL: tag 1, this service's time-out.
    virtual NetworkingRequest* createRequest(const std::string& url, int signMode);
    virtual NetworkingRequest* sendRequest(const std::string& url, const Parameters& params);
    virtual NetworkingRequest* sendRawRequest(const std::string& url, const std::string& body);
    virtual NetworkingRequest* sendUrlRequest(const std::string& url);
    // Builds and registers a request whose body is not built yet; a built
    // one is left alone.
    virtual void sendPreparedRequest(NetworkingRequest* request);
    virtual NetworkingRequest* findRequest(int32_t requestId);
    virtual void cancelRequest(int32_t requestId) {}
    virtual std::string proxyUrl(const std::string& url) { return url; }
    virtual std::string proxyAddress() { return {}; }
    virtual bool isUsingProxy() { return false; }
    virtual bool shouldUseProxy() { return false; }
    virtual void setProxyForced(bool enabled);
    virtual void clearProxy();
    virtual void setProxyDetected(bool enabled);
    virtual void loadProxySettings();
    // Game thread: delivers every live request's reports, then the queued
    // events, those queued meanwhile included. Drops table entries whose
    // request died.
    virtual void update();
    virtual std::string escapeUrl(const std::string& url);
    virtual void registerRequest(NetworkingRequest* request);
    virtual void failRequest(NetworkingRequest* request);
    virtual void onAppConfigLoaded(Event* event);

    // The sync-error report's address on the maker's site; empty while the
    // web service is off.
    virtual std::string syncErrorReportUrl() const;

    // True when the web service is switched off: by configuration
    // ("disableRkServer") or for want of usable settings.
    static bool isWebServiceOff();
    // The code as one path segment: every byte but letters, digits, "-", "_"
    // and "~" as %XX.
    static std::string escapeRedeemCode(const std::string& code);
    // True when the URL is the current redeem request's (never for an empty one).
    bool isRedeemUrl(const std::string& url);

    // The table under its lock, for the transport.
    Mutex& requestTableLock() { return requestLock; }
    // Registered entries, live or not yet pruned.
    size_t registeredCount();

protected:
    // The table by request id, for a transport that walks it; hold
    // requestTableLock(). An entry whose request died reads null.
    const std::map<int32_t, TypedReference<NetworkingRequest>>& requestTable() const { return requests; }

public:

    // --- Members, in order ----------------------------------------------
    std::string gameId;
    std::string lastRedeemCode;

private:
    Data data_;

public:
    bool proxyForced = false;
    bool proxyEnabled = false;
    double proxyDetectMinutes = 0.0;

private:
    friend class NetworkingRequest;
    // Lets go of a dying request's entry (its destructor, game thread).
    void releaseEntry(NetworkingRequest* request);

    Mutex eventLock;
    std::deque<Event*> events;
    // events' length, read without the lock by an idle update.
    std::atomic<int> queuedCount_{0};
    Mutex requestLock;
    std::map<int32_t, TypedReference<NetworkingRequest>> requests;
    // Entries whose request died since the last prune.
    std::atomic<int> deadEntries_{0};
    // The request reports' count at the last walk (game thread only).
    uint64_t reportsWalked_ = ~uint64_t{0};
    bool listeningForConfig_ = false;

public:
    float requestTimeout = 15.0f;
};

}  // namespace keld
