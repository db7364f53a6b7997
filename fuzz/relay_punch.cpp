// Any bytes as punch packages into a puncher that holds two connections
// (player 2 punching, player 3 established) on a fake socket and a fake
// clock: records of a head byte (bit 0 relayed; bits 1-2 the source:
// player 2's address, player 3's, a stranger's or the STUN server's; bit 3
// a service step 60 ms later), a length byte and that many bytes. Checks:
// no sanitizer report, at most 256 connections, every state 0 to 5.
#include <netinet/in.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

#include "fuzz/FuzzTarget.h"
#include "relay/client/punch/Puncher.h"
#include "relay/client/punch/StunServers.h"
#include "relay/common/RelayTime.h"

namespace {

namespace P = RelayKit::Transport::Punchthrough;
namespace PI = RelayKit::Transport::Internal::Punchthrough;
namespace Stun = P::Stun;

class PunchFuzzClock : public RelayKit::Common::TimeSource {
public:
    uint32_t nowMs() const override { return now.load(); }
    std::atomic<uint32_t> now{1000};
};

// No system socket: sends succeed, nothing is received.
class PunchFuzzSocket : public PI::SocketImplementation {
public:
    explicit PunchFuzzSocket(const RelayKit::Common::Logger& logger) : SocketImplementation(logger) {
        local_ = P::stunEndpoint("10.0.0.1", 40000);
    }
    bool create() override { return true; }
    const sockaddr_in& getLocalAddress() const override { return local_; }
    bool send(const sockaddr_in&, const std::vector<uint8_t>& bytes) override { return !bytes.empty(); }
    std::vector<uint8_t> recv(sockaddr_in&) override { return {}; }

private:
    sockaddr_in local_{};
};

class PunchFuzzPuncher : public P::Puncher {
public:
    using Puncher::Puncher;

protected:
    std::unique_ptr<PI::SocketImplementation> makeSocket() override {
        return std::make_unique<PunchFuzzSocket>(RelayKit::Common::defaultLogger());
    }
};

struct PunchFuzzPeer : P::RelayClient, P::PunchListener {
    int getLocalID() override { return 1; }
    bool sendRelay(const std::vector<uint8_t>& message, const RelayKit::Common::RelayVector<int>&) override {
        return !message.empty();
    }
    void onReceive(const std::vector<uint8_t>&, int, bool) override {}
};

std::vector<uint8_t> punchFuzzAnswer(int player, const sockaddr_in& internal, const sockaddr_in& external) {
    return Stun::Writer(Stun::MessageType::ANSWER, Stun::ANSWER_ID)
        .address(Stun::Attribute::LOCAL_ADDRESS, Stun::Address::fromIpv4(internal))
        .address(Stun::Attribute::MAPPED_ADDRESS, Stun::Address::fromIpv4(external))
        .player(player)
        .bytes();
}

}  // namespace

KELD_FUZZ_TARGET(relay_punch)(const uint8_t* data, size_t size) {
    if (size > 1 << 16) return 0;
    static PunchFuzzClock clock;
    clock.now = 1000;
    RelayKit::Common::setTimeSource(&clock);
    P::Puncher::resetBindingRequestTime();
    const sockaddr_in stunServer = P::getStunServers()[0];
    const sockaddr_in sources[4] = {P::stunEndpoint("10.0.0.2", 41000), P::stunEndpoint("10.0.0.3", 42000),
                                    P::stunEndpoint("192.0.2.1", 9999), stunServer};
    PunchFuzzPeer peer;
    RelayKit::Common::Logger logger(RelayKit::Common::DebugLevel::ALL);
    PunchFuzzPuncher puncher(&peer, logger);
    if (!puncher.init(&peer)) std::abort();
    // Our external address, two offers answered, player 3 established.
    puncher.processPackage(Stun::Writer(Stun::MessageType::BINDING_RESPONSE, Stun::REQUEST_ID)
                               .address(Stun::Attribute::XOR_MAPPED_ADDRESS,
                                        Stun::Address::fromIpv4(P::stunEndpoint("198.51.100.1", 50000)), true)
                               .bytes(),
                           false, stunServer, 0);
    puncher.startPunch(2);
    puncher.startPunch(3);
    clock.now += 60;
    puncher.service();
    puncher.processPackage(punchFuzzAnswer(2, sources[0], sources[2]), true, std::nullopt, 2);
    puncher.processPackage(punchFuzzAnswer(3, sources[1], sources[2]), true, std::nullopt, 3);
    puncher.processPackage(Stun::Writer(Stun::MessageType::PONG, Stun::FORWARD_ID).player(3).bytes(), false,
                           sources[1], 0);
    if (puncher.findConnection(3) == nullptr || puncher.findConnection(3)->state != PI::PunchState::ESTABLISHED)
        std::abort();

    size_t at = 0;
    while (at + 2 <= size) {
        const uint8_t head = data[at];
        const size_t length = data[at + 1];
        at += 2;
        const size_t take = length < size - at ? length : size - at;
        const std::vector<uint8_t> bytes(data + at, data + at + take);
        at += take;
        const bool relayed = head & 1;
        puncher.processPackage(bytes, relayed, relayed ? std::nullopt : std::optional(sources[(head >> 1) & 3]),
                               head >> 4);
        if (head & 8) {
            clock.now += 60;
            puncher.service();
        }
        const auto& list = puncher.connections();
        if (list.getSize() > 256) std::abort();
        for (unsigned int i = 0; i < list.getSize(); ++i)
            if (list[i].state < 0 || list[i].state > 5) std::abort();
    }
    RelayKit::Common::setTimeSource(nullptr);
    return 0;
}
