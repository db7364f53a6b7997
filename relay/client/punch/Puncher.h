#pragma once
// UDP hole punching with one peer at a time per player: learn our external
// address from the first STUN server, trade OFFER and ANSWER (our local and
// external addresses) through the relay, then ping the peer's internal and
// later its external address until a pong comes back. Binding responses
// count only from the STUN server with our request's transaction id; a pong
// only from the address pinged; once a peer's addresses are known, a ping
// is answered only from one of them.

#include <netinet/in.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "relay/client/punch/PunchConn.h"
#include "relay/client/punch/PunchListener.h"
#include "relay/client/punch/RelayClient.h"
#include "relay/client/punch/SocketImplementation.h"
#include "relay/client/punch/StunMessage.h"
#include "relay/common/Logger.h"
#include "relay/common/RelayVector.h"

namespace RelayKit::Transport::Punchthrough {

class Puncher {
public:
    static constexpr int MAX_DATAGRAMS_PER_SERVICE = 1000;
    static constexpr uint32_t BINDING_REQUEST_INTERVAL_MS = 100;
    static constexpr uint32_t INTERNAL_PING_INTERVAL_MS = 50;
    static constexpr uint32_t EXTERNAL_PING_INTERVAL_MS = 1000;

    // Neither is owned; the logger is copied.
    Puncher(RelayClient* relayClient, const Common::Logger& logger);
    virtual ~Puncher();
    Puncher(const Puncher&) = delete;
    Puncher& operator=(const Puncher&) = delete;

    // Makes the socket; false (and no socket) when it cannot.
    bool init(PunchListener* listener);
    // False while the player's punch runs (state 0 to 3).
    bool startPunch(int player);
    void service();
    // `source` is absent for relayed bytes; `sender` is the relay's player
    // number (ignored for datagrams, which are matched to connections).
    bool processPackage(const std::vector<uint8_t>& bytes, bool relayed, const std::optional<sockaddr_in>& source,
                        int sender);

    // Read-only views for callers and tests.
    const Common::RelayVector<Internal::Punchthrough::PunchConn>& connections() const { return connections_; }
    const Internal::Punchthrough::PunchConn* findConnection(int player) const;
    bool externalKnown() const { return externalKnown_; }
    const std::optional<sockaddr_in>& externalAddress() const { return externalAddress_; }
    const Internal::Punchthrough::SocketImplementation* socket() const { return socket_.get(); }

    // The process-wide time of the last binding request, forgotten (the
    // next attempt only sets it again).
    static void resetBindingRequestTime();

protected:
    // The socket `init` makes; tests may hand in another.
    virtual std::unique_ptr<Internal::Punchthrough::SocketImplementation> makeSocket();

private:
    using PunchConn = Internal::Punchthrough::PunchConn;

    void aquireExternalEndpoint();
    // relaySender: the number the relay stamped on a relayed package; it
    // must be the player an offer or answer names.
    void processPunchPackage(const Stun::Message& message, const std::optional<sockaddr_in>& source,
                             int relaySender);
    bool namesItsSender(const Stun::Message& message, const std::optional<sockaddr_in>& source, int relaySender);
    void handlerOffer(const Stun::Message& message);
    void handlerAnswer(const Stun::Message& message);
    void handlerPing(const Stun::Message& message, const std::optional<sockaddr_in>& source);
    void handlerPong(const Stun::Message& message, const std::optional<sockaddr_in>& source);
    void setConnectionState(PunchConn& connection, int state);
    void adjustSwitch(PunchConn& connection);
    // OFFER or ANSWER with our addresses, through the relay.
    bool sendAddresses(const PunchConn& connection, uint16_t type);
    bool sendRelay(const std::vector<uint8_t>& message, int player);
    std::vector<uint8_t> message(uint16_t type, const Stun::TransactionId& id, bool withAddresses);
    PunchConn* find(int player);
    PunchConn& findOrAppend(int player);

    std::unique_ptr<Internal::Punchthrough::SocketImplementation> socket_;
    RelayClient* relayClient_;
    PunchListener* listener_ = nullptr;
    Common::Logger logger_;
    std::optional<sockaddr_in> externalAddress_;
    bool externalKnown_ = false;
    Common::RelayVector<PunchConn> connections_;
};

}  // namespace RelayKit::Transport::Punchthrough
