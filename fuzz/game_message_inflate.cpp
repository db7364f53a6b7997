// The bytes as a compressed message arriving over the platform network's
// nearby-session link. What reaches the game is exactly what the bytes
// inflate to, and only when that is at most the largest message; nothing
// reaches it from a link that is not the current one.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/string/Compression.h"
#include "engine/network/IGameService.h"
#include "engine/network/IOSPluginGameNetwork.h"
#include "fuzz/FuzzTarget.h"

namespace {

// A service with one link and nothing else.
class InflateFuzzService : public keld::IGameService {
public:
    void setListener(keld::IGameServiceListener*) override {}
    bool isPresent() override { return true; }
    void authenticate() override {}
    bool isAuthenticated() override { return false; }
    keld::GameServicePlayer localPlayer() override { return {}; }
    void loadFriendIds() override {}
    uint32_t loadPlayers(const std::vector<std::string>&) override { return 0; }
    keld::GameServiceHandle createLink(const std::string&, const std::string&, keld::GameServiceLinkMode) override {
        return 1;
    }
    void reportScore(const std::string&, int64_t) override {}
    void reportAchievement(const std::string&, float) override {}
    void loadAchievementDescriptions() override {}
    void loadAchievementProgress() override {}
    bool presentView(keld::GameServiceView, const std::string&, int32_t) override { return false; }
    bool isPresenting() override { return false; }
    void dismissView() override {}
};

class InflateFuzzNetwork : public keld::IOSPluginGameNetwork {
public:
    InflateFuzzNetwork() {
        setCompressMessages(true);
        startLocalHostSession("fuzz", "fuzz");
    }
    void receiveMessage(const std::string&, const uint8_t* bytes, int32_t length) override {
        received.assign(bytes, bytes + length);
        ++deliveries;
    }
    std::vector<uint8_t> received;
    int deliveries = 0;
};

}  // namespace

KELD_FUZZ_TARGET(game_message_inflate)(const uint8_t* data, size_t size) {
    if (size > (1u << 16)) return 0;
    static InflateFuzzService* service = [] {
        auto* made = new InflateFuzzService();  // never destroyed
        keld::setCurrentGameService(made);
        return made;
    }();
    static InflateFuzzNetwork* network = new InflateFuzzNetwork();  // never destroyed
    (void)service;
    network->deliveries = 0;
    network->received.clear();
    const auto length = static_cast<int32_t>(size);
    // A link that is not the current one delivers nothing.
    network->onLinkData(2, "peer", data, length);
    if (network->deliveries != 0) std::abort();
    network->onLinkData(network->currentLink(), "peer", data, length);
    // The reference inflate, allowed well past the cap.
    constexpr size_t kReferenceCap = 1u << 20;
    std::vector<uint8_t> reference;
    const bool inflates = keld::zlibUncompress(data, size, reference, kReferenceCap);
    const bool fits = inflates && size > 0 &&
                      reference.size() <= static_cast<size_t>(keld::IOSPluginGameNetwork::kMaxInflatedMessage);
    if (fits) {
        if (network->deliveries != 1 || network->received != reference) std::abort();
    } else if (network->deliveries != 0) {
        std::abort();
    }
    network->received.clear();
    network->received.shrink_to_fit();
    return 0;
}
