#pragma once
// This machine's stand-in for the platform's game network: a GameNetwork
// with no nearby sessions and no game service yet. Without a game service
// the player's log-in is reported as cancelled, so the network below makes
// a guest and online matches still work on one machine. A derived network
// takes matchmaking requests over in servePlatformRequests, which runs on
// the game thread at the start of every update.

#include <string>

#include "engine/network/GameNetwork.h"

namespace keld {

class IOSPluginGameNetwork : public GameNetwork {
public:
    IOSPluginGameNetwork();
    ~IOSPluginGameNetwork() override;

    std::string getLocalUnavailableText() override;
    std::string getPlatformName(const std::string& text) override { return text; }
    bool isInMatch() override { return isConnected() && matchStarted_; }
    bool isStartRequested() override { return isConnected() && startRequested_; }
    void update() override;
    void platformAuthenticatePlayer() override;
    void setUpLocalPlayer() override {}
    void cancelMatchmaking() override {}

protected:
    // Serves the platform's own pending requests (none on this machine).
    virtual void servePlatformRequests() {}
};

}  // namespace keld
