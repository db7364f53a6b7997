#pragma once
// The client of the maker's web service for everything but redeem codes: the
// boot-up request (which game and platform starts, with the cross-promotion
// state; its reply brings the server's time, the messages and the current
// campaign) and the time request. One per process, made on first use; it
// owns the cross-promotion service and answers Profile::serverNow once a
// time arrived. Game thread only: the replies come through
// INetworking::update.

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "engine/core/object/EventDispatcher.h"
#include "engine/core/object/Reference.h"
#include "engine/core/os/Clock.h"

namespace keld {

class Data2;
class NetworkingRequest;
class RKServerCrossPromo;

class RKServer : public EventDispatcher {
public:
    // Events on the client itself, without data.
    static constexpr int TIME_RECEIVED = 0;
    static constexpr int TIME_FAILED = 1;
    static constexpr int BOOT_UP_READ = 2;

    // Tests and the singleton make their own; the singleton is never deleted.
    RKServer();
    ~RKServer() override;

    static RKServer* getInstance();
    static RKServerCrossPromo* getCrossPromo();

    // Addresses on the maker's site; empty while the web service settings
    // are unusable.
    static std::string bootUpUrl();
    static std::string timeUrl();
    static std::string crossPromoClickUrl();

    // A reply's number as seconds: a decimal text, an integer, or a double
    // truncated toward zero, held within the int32 range; anything else 0.
    static int32_t readSeconds(const Data2& value);

    // --- Operations, in slot order --------------------------------------
    // minutes > 0: at most once per that many minutes; otherwise at once.
    virtual void requestBootUp(float minutes);
    virtual void requestTime();
    virtual void setServerTime(int32_t seconds);
    // The messages of tree[key] by id; see the source for the rules.
    virtual std::map<int32_t, std::string> parseMessages(const Data2& tree, const std::string& key);
    virtual void onBootUp(Event* event);
    virtual void onBootUpFailed(Event* event);
    virtual void onTimeReply(Event* event);
    virtual void onTimeFailed(Event* event);

    // The server's present time in seconds: the wall clock less timeOffset,
    // or -1 while no time arrived.
    int64_t serverSeconds() const;
    RKServerCrossPromo* crossPromoService() const { return crossPromo; }

    // --- Members, in order ----------------------------------------------
    int32_t serverTime = -1;
    int32_t timeOffset = 0;
    std::map<int32_t, std::string> messages;
    std::map<int32_t, std::string> globalMessages;
    RKServerCrossPromo* crossPromo = nullptr;
    TypedReference<NetworkingRequest> bootUpRequest;
    TypedReference<NetworkingRequest> timeRequest;

    // Kept per client rather than per process: there is one client in the
    // program, and tests make fresh ones.
    bool bootUpSent = false;
    Stopwatch bootUpClock;

private:
    class TimeSource;
    // Reads a finished request's reply as JSON into the tree.
    static void readReply(NetworkingRequest* request, Data2& tree);
    void listen(NetworkingRequest* request, void (RKServer::*done)(Event*), void (RKServer::*failed)(Event*));

    std::unique_ptr<TimeSource> timeSource_;
};

}  // namespace keld
