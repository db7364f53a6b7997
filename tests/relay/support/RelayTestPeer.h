#pragma once
// Relay connections to our relay server for its tests: a client `Peer`
// whose listener records every response, event and status, with bounded
// waits (open, keys, request -> answer, next event) and the whole hop
// (name server, then the region's master, then the game server).
// RelayTestNet services the server (on the test's thread unless it runs
// its own) and every peer of the test at each turn of a wait.

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "relay/client/Peer.h"
#include "relay/client/Requests.h"
#include "relay/common/UTF8String.h"
#include "relay/common/ValueObject.h"
#include "relay/server/RelayServer.h"

class RelayTestPeer;

class RelayTestNet {
public:
    explicit RelayTestNet(RelayKit::Server::RelayServer& server, bool serverThreaded = false)
        : server(server), threaded_(serverThreaded) {}

    // One turn: the server's step, then every peer's.
    void pump();
    // Pumps until `done` or `ms` of real time; whether it came.
    bool until(const std::function<bool()>& done, int ms = 5000) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            pump();
        }
        return true;
    }
    void add(RelayTestPeer* peer) { peers_.push_back(peer); }
    void remove(RelayTestPeer* peer) { peers_.erase(std::remove(peers_.begin(), peers_.end(), peer), peers_.end()); }
    std::string address(int endpoint, bool tcp = false) const { return server.endpointAddress(endpoint, tcp); }
    std::string nameServer(bool tcp = false) const { return address(0, tcp); }

    RelayKit::Server::RelayServer& server;

private:
    bool threaded_;
    std::vector<RelayTestPeer*> peers_;
};

class RelayTestPeer : public RelayKit::Transport::TransportListener {
public:
    using Response = RelayKit::Common::OperationResponse;
    using Event = RelayKit::Common::EventData;
    using Request = RelayKit::Common::OperationRequest;

    explicit RelayTestPeer(RelayTestNet& net, RelayKit::Common::nByte protocol = 0,
                           std::string appId = "skarnveld", std::string version = "1.0")
        : net_(net), peer_(this, protocol), tcp_(protocol == 1), appId_(std::move(appId)), version_(std::move(version)) {
        net_.add(this);
    }
    ~RelayTestPeer() override {
        net_.remove(this);
    }

    void debugOutput(int, const RelayKit::Common::RelayString&) override {}
    void onOperationResponse(const Response& response) override { responses.push_back(response); }
    void onStatusChanged(int status) override { statuses.push_back(status); }
    void onEvent(const Event& event) override {
        if (eventHook)
            eventHook(event);
        else
            events.push_back(event);
    }

    RelayKit::LoadBalancing::Peer& peer() { return peer_; }
    void service() {
        if (serviced) peer_.service();
    }

    bool hasStatus(int status) const { return std::find(statuses.begin(), statuses.end(), status) != statuses.end(); }
    // Connects and waits for the init answer.
    bool open(const std::string& address) {
        statuses.clear();
        if (!peer_.connect(RelayKit::Common::RelayString(address.c_str()), RelayKit::Common::RelayString(appId_.c_str())))
            return false;
        return net_.until([&] { return hasStatus(1024) || hasStatus(1023); }) && hasStatus(1024);
    }
    // The status the key exchange ended with (1048 or 1049; 0 when none).
    int keys() {
        if (!peer_.establishEncryption()) return 0;
        net_.until([&] { return hasStatus(1048) || hasStatus(1049); });
        return hasStatus(1048) ? 1048 : hasStatus(1049) ? 1049 : 0;
    }
    void close() {
        peer_.disconnect();
        net_.until([&] { return peer_.getPeerState() == 0; }, 1000);
    }
    // Sends and waits for the answer of the same code.
    std::optional<Response> request(const Request& request, bool encrypt = false, bool reliable = true,
                                    RelayKit::Common::nByte channel = 0) {
        if (!peer_.opCustom(request, reliable, channel, encrypt)) return std::nullopt;
        return answer(request.operationCode());
    }
    std::optional<Response> answer(RelayKit::Common::nByte code, int ms = 5000) {
        std::optional<Response> out;
        net_.until(
            [&] {
                for (auto it = responses.begin(); it != responses.end(); ++it) {
                    if (it->operationCode() != code) continue;
                    out = *it;
                    responses.erase(it);
                    return true;
                }
                return false;
            },
            ms);
        return out;
    }
    // The next event of `code` (any code: -1), taken from the record.
    std::optional<Event> nextEvent(int code = -1, int ms = 5000) {
        std::optional<Event> out;
        net_.until(
            [&] {
                for (auto it = events.begin(); it != events.end(); ++it) {
                    if (code >= 0 && it->code() != code) continue;
                    out = *it;
                    events.erase(it);
                    return true;
                }
                return false;
            },
            ms);
        return out;
    }
    size_t count(int code) const {
        return static_cast<size_t>(std::count_if(events.begin(), events.end(), [&](const Event& e) { return e.code() == code; }));
    }

    // Name server (keys, authentication in `region`), then its master with
    // the token. False at the first step that fails.
    bool toMaster(const std::string& region = "us", const std::string& userId = "") {
        if (!open(net_.nameServer(tcp_))) return false;
        if (keys() != 1048) return false;
        RelayKit::LoadBalancing::AuthenticationValues values;
        if (!userId.empty()) values.setUserID(RelayKit::Common::RelayString(userId.c_str()));
        const auto auth = request(RelayKit::LoadBalancing::buildAuthenticate(
                                      text(appId_), text(version_), values, false, text(region)),
                                  true);
        if (!auth || auth->returnCode() != 0) return false;
        token = utf8(auth->findParameter(221));
        userIdGiven = utf8(auth->findParameter(225));
        const std::string master = utf8(auth->findParameter(230));
        close();
        return authenticateAt(master);
    }
    // From the master to the game server, there authenticated.
    bool toGame(const std::string& address) {
        close();
        return authenticateAt(address);
    }
    bool authenticateAt(const std::string& address) {
        if (!open(address)) return false;
        RelayKit::LoadBalancing::AuthenticationValues values;
        values.setToken(text(token));
        const auto auth = request(RelayKit::LoadBalancing::buildAuthenticate(text(appId_), text(version_), values,
                                                                             false, RelayKit::Common::RelayString()));
        return auth && auth->returnCode() == 0;
    }

    static RelayKit::Common::RelayString text(const std::string& s) { return RelayKit::Common::RelayString(s.c_str()); }
    static std::string utf8(const RelayKit::Common::Object& value) {
        const RelayKit::Common::UTF8String u(RelayKit::Common::ValueObject<RelayKit::Common::RelayString>(value).getValueCopy());
        return std::string(u.data(), u.byteSize());
    }
    static int intOf(const RelayKit::Common::Object& value) {
        return RelayKit::Common::ValueObject<int>(value).getValueCopy();
    }

    std::vector<Response> responses;
    std::vector<Event> events;
    std::vector<int> statuses;
    std::string token;
    std::string userIdGiven;
    // False: the peer is left alone (a silent player).
    bool serviced = true;
    // When set, events go here instead of the record.
    std::function<void(const Event&)> eventHook;

private:
    RelayTestNet& net_;
    RelayKit::LoadBalancing::Peer peer_;
    bool tcp_;
    std::string appId_;
    std::string version_;
};

inline void RelayTestNet::pump() {
    if (threaded_)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    else
        server.serviceOnce(0);
    for (RelayTestPeer* peer : peers_) peer->service();
}
