#include "relay/client/punch/Puncher.h"

#include <string>

#include "relay/client/punch/StunServers.h"
#include "relay/common/RelayString.h"
#include "relay/common/RelayTime.h"

namespace RelayKit::Transport::Punchthrough {

using Common::DebugLevel::ALL;
using Common::DebugLevel::ERRORS;
using Common::DebugLevel::INFO;
using Internal::Punchthrough::ipText;
using Internal::Punchthrough::sameEndpoint;
namespace State = Internal::Punchthrough::PunchState;

namespace {

// Binding requests are paced process-wide.
struct BindingClock {
    bool set = false;
    uint32_t last = 0;
};

BindingClock& bindingClock() {
    static BindingClock clock;
    return clock;
}

Common::RelayString ipOf(const std::optional<sockaddr_in>& address) {
    return address ? ipText(*address) : Common::RelayString();
}

unsigned short portOf(const std::optional<sockaddr_in>& address) { return address ? ntohs(address->sin_port) : 0; }

// The first bytes as hex, for log lines.
Common::RelayString hexOf(const std::vector<uint8_t>& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (size_t i = 0; i < bytes.size() && i < 32; ++i) {
        if (i) text += ' ';
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    if (bytes.size() > 32) text += " ...";
    return Common::RelayString(text.c_str());
}

std::optional<sockaddr_in> ipv4Of(const std::optional<Stun::Address>& address) {
    return address ? address->toIpv4() : std::nullopt;
}

}  // namespace

Puncher::Puncher(RelayClient* relayClient, const Common::Logger& logger)
    : relayClient_(relayClient), logger_(logger), connections_(0, 1) {}

Puncher::~Puncher() = default;

void Puncher::resetBindingRequestTime() { bindingClock() = BindingClock(); }

std::unique_ptr<Internal::Punchthrough::SocketImplementation> Puncher::makeSocket() {
    return std::make_unique<Internal::Punchthrough::SocketImplementation>(logger_);
}

bool Puncher::init(PunchListener* listener) {
    socket_ = makeSocket();
    if (!socket_ || !socket_->create()) {
        socket_.reset();
        RELAY_LOG(logger_, ERRORS, L"Failed to create socket");
        return false;
    }
    listener_ = listener;
    return true;
}

Internal::Punchthrough::PunchConn* Puncher::find(int player) {
    for (unsigned int i = 0; i < connections_.getSize(); ++i)
        if (connections_[i].player == player) return &connections_[i];
    return nullptr;
}

const Internal::Punchthrough::PunchConn* Puncher::findConnection(int player) const {
    return const_cast<Puncher*>(this)->find(player);
}

Internal::Punchthrough::PunchConn& Puncher::findOrAppend(int player) {
    if (PunchConn* connection = find(player)) return *connection;
    connections_.append(PunchConn(player));
    return connections_[connections_.getSize() - 1];
}

bool Puncher::startPunch(int player) {
    PunchConn* connection = find(player);
    if (connection && connection->state != State::UNREACHABLE && connection->state != State::FAILED) {
        RELAY_LOG(logger_, ERRORS, L" player %d connection is in wrong state %d", player, connection->state);
        return false;
    }
    if (!connection) connection = &findOrAppend(player);
    setConnectionState(*connection, State::NEW);
    connection->offerPending = true;
    RELAY_LOG(logger_, INFO, L"sending offer to player %d pending external address receival", player);
    return true;
}

void Puncher::service() {
    for (int i = 0; socket_ && i < MAX_DATAGRAMS_PER_SERVICE; ++i) {
        sockaddr_in from{};
        const std::vector<uint8_t> bytes = socket_->recv(from);
        if (bytes.empty()) break;
        processPackage(bytes, false, from, 0);
    }
    if (!externalKnown_ || !externalAddress_) {
        aquireExternalEndpoint();
        return;
    }
    const uint32_t now = Common::getTimeMs();
    for (unsigned int i = 0; i < connections_.getSize(); ++i) {
        PunchConn& c = connections_[i];
        if (c.answerPending) {
            adjustSwitch(c);
            const bool sent = sendAddresses(c, Stun::MessageType::ANSWER);
            setConnectionState(c, sent ? State::PUNCHING : State::FAILED);
            if (sent)
                RELAY_LOG(logger_, INFO, L"answer sent to player %d", c.player);
            else
                RELAY_LOG(logger_, INFO, L"answer send to player %d failed", c.player);
            c.answerPending = false;
            c.offerPending = false;
        } else if (c.offerPending) {
            c.offerPending = false;
            if (c.state == State::NEW) {
                const bool sent = sendAddresses(c, Stun::MessageType::OFFER);
                setConnectionState(c, sent ? State::OFFER_SENT : State::FAILED);
                if (sent)
                    RELAY_LOG(logger_, INFO, L"offer sent to player %d", c.player);
                else
                    RELAY_LOG(logger_, INFO, L"offer send to player %d failed", c.player);
            }
        }
        const uint32_t interval = c.useExternal ? EXTERNAL_PING_INTERVAL_MS : INTERNAL_PING_INTERVAL_MS;
        if (c.state != State::PUNCHING || now - c.lastSendTime <= interval) continue;
        if (c.maxPings - c.pingCount < 0) {
            setConnectionState(c, State::UNREACHABLE);
            continue;
        }
        const std::optional<sockaddr_in>& target = c.targetAddress();
        RELAY_LOG(logger_, INFO, L"Sending PING to player %d %ls:%hu", c.player, ipOf(target).data(), portOf(target));
        if (!socket_ || !target ||
            !socket_->send(*target, message(Stun::MessageType::PING, Stun::FORWARD_ID, false)))
            continue;
        c.lastPingTime = c.lastSendTime = now;
        ++c.pingCount;
        if (c.pingCount >= c.switchAfter) c.useExternal = true;
    }
}

void Puncher::aquireExternalEndpoint() {
    if (!socket_) return;
    BindingClock& clock = bindingClock();
    const uint32_t now = Common::getTimeMs();
    if (!clock.set) {
        clock.set = true;
        clock.last = now;
        return;
    }
    if (now - clock.last < BINDING_REQUEST_INTERVAL_MS) return;
    RELAY_LOG(logger_, INFO, L"Request external endpoint...");
    const bool sent = socket_->send(getStunServers()[0], Stun::Writer(Stun::MessageType::BINDING_REQUEST,
                                                                      Stun::REQUEST_ID).bytes());
    if (sent)
        RELAY_LOG(logger_, INFO, L"External endpoint requested");
    else
        RELAY_LOG(logger_, INFO, L"Failed to request external endpoint");
    clock.last = now;
}

bool Puncher::processPackage(const std::vector<uint8_t>& bytes, bool relayed,
                             const std::optional<sockaddr_in>& source, int sender) {
    if (bytes.empty()) return false;
    const wchar_t* way = relayed ? L"relay" : L"direct";
    if (!relayed) {
        sender = 0;
        for (unsigned int i = 0; source && i < connections_.getSize(); ++i) {
            const PunchConn& c = connections_[i];
            if (c.state == State::ESTABLISHED && c.targetAddress() && sameEndpoint(*c.targetAddress(), *source)) {
                sender = c.player;
                break;
            }
        }
    }
    if (bytes[0] == 3) {
        RELAY_LOG(logger_, ALL, L"Received (%ls) User data from %d %ls:%hu", way, sender, ipOf(source).data(),
                  portOf(source));
        if (listener_) listener_->onReceive(std::vector<uint8_t>(bytes.begin() + 1, bytes.end()), sender, relayed);
        return true;
    }
    if (Stun::isValid(bytes.data(), bytes.size())) {
        // The hex text only where the line is kept.
        if (logger_.getDebugLevel() >= ALL && logger_.getListener())
            RELAY_LOG(logger_, ALL, L"Received (%ls) Puncher data from %d %ls:%hu %ls", way, sender,
                      ipOf(source).data(), portOf(source), hexOf(bytes).data());
        Stun::Message m;
        Stun::read(bytes.data(), bytes.size(), m);
        processPunchPackage(m, relayed ? std::nullopt : source, relayed ? sender : -1);
        return true;
    }
    RELAY_LOG(logger_, ERRORS, L"Received (%ls) Puncher from %d data %ls:%hu %ls: Unknown message first byte %d", way,
              sender, ipOf(source).data(), portOf(source), hexOf(bytes).data(), bytes[0]);
    return false;
}

void Puncher::processPunchPackage(const Stun::Message& m, const std::optional<sockaddr_in>& source,
                                  int relaySender) {
    const int sender = m.player;
    if (const PunchConn* c = find(sender); c && c->state == State::UNREACHABLE) {
        RELAY_LOG(logger_, INFO, L"player %d UNREACHABLE", sender);
        return;
    }
    switch (m.type) {
    case Stun::MessageType::BINDING_REQUEST: RELAY_LOG(logger_, INFO, L"Binding request"); break;
    case Stun::MessageType::BINDING_RESPONSE: {
        RELAY_LOG(logger_, INFO, L"Binding response");
        // Only our STUN server's answer to our request may move the
        // address every offer carries.
        if (!source || !sameEndpoint(*source, getStunServers()[0]) || m.id != Stun::REQUEST_ID) {
            RELAY_LOG(logger_, INFO, L"Binding response from %ls:%hu dropped: not our STUN server's answer",
                      ipOf(source).data(), portOf(source));
            break;
        }
        if (const std::optional<sockaddr_in> mapped = ipv4Of(m.mappedAddress)) {
            externalAddress_ = mapped;
            RELAY_LOG(logger_, INFO, L"External Address: %ls:%hu", ipText(*mapped).data(), ntohs(mapped->sin_port));
        }
        externalKnown_ = true;
        break;
    }
    case Stun::MessageType::OFFER:
        RELAY_LOG(logger_, INFO, L"OFFER from player %d", sender);
        if (!namesItsSender(m, source, relaySender)) break;
        handlerOffer(m);
        break;
    case Stun::MessageType::ANSWER:
        RELAY_LOG(logger_, INFO, L"ANSWER from player %d", sender);
        if (!namesItsSender(m, source, relaySender)) break;
        handlerAnswer(m);
        break;
    case Stun::MessageType::PING:
        RELAY_LOG(logger_, INFO, L"PING from player %d", sender);
        handlerPing(m, source);
        break;
    case Stun::MessageType::PONG:
        RELAY_LOG(logger_, INFO, L"PONG from player %d", sender);
        handlerPong(m, source);
        break;
    default: RELAY_LOG(logger_, INFO, L"OTHER MSG from player %d", sender); break;
    }
}

// Offers and answers travel through the relay only, which stamps who sent
// them: one that came straight to the socket, or names another player than
// its sender, would let anyone steer a player's punch to their own address.
bool Puncher::namesItsSender(const Stun::Message& m, const std::optional<sockaddr_in>& source, int relaySender) {
    if (!source && m.player == relaySender) return true;
    const wchar_t* kind = m.type == Stun::MessageType::OFFER ? L"OFFER" : L"ANSWER";
    if (source)
        RELAY_LOG(logger_, ERRORS, L"%ls naming player %d dropped: it came directly from %ls:%hu", kind, m.player,
                  ipOf(source).data(), portOf(source));
    else
        RELAY_LOG(logger_, ERRORS, L"%ls naming player %d dropped: the relay's sender is player %d", kind, m.player,
                  relaySender);
    return false;
}

void Puncher::handlerOffer(const Stun::Message& m) {
    const std::optional<sockaddr_in> internal = ipv4Of(m.localAddress);
    const std::optional<sockaddr_in> external = ipv4Of(m.externalAddress);
    RELAY_LOG(logger_, INFO, L"Incoming OFFER from player %d, with internal address %ls:%hu and external address %ls:%hu",
              m.player, ipOf(internal).data(), portOf(internal), ipOf(external).data(), portOf(external));
    // Connections are keyed by the one-byte player number, and a punch
    // needs both addresses.
    if (m.player < 0 || !internal || !external) {
        RELAY_LOG(logger_, ERRORS, L"OFFER without a player or an IPv4 address pair dropped");
        return;
    }
    PunchConn& c = findOrAppend(m.player);
    if (c.state != State::NEW && c.state != State::OFFER_SENT) return;
    RELAY_LOG(logger_, INFO, L"Setting player %d connection addresses %ls:%hu %ls:%hu", c.player,
              ipOf(internal).data(), portOf(internal), ipOf(external).data(), portOf(external));
    c.internalAddress = internal;
    c.externalAddress = external;
    if (c.state == State::OFFER_SENT) {
        adjustSwitch(c);
        setConnectionState(c, State::PUNCHING);
    } else {
        c.answerPending = true;
    }
}

void Puncher::handlerAnswer(const Stun::Message& m) {
    const std::optional<sockaddr_in> internal = ipv4Of(m.localAddress);
    const std::optional<sockaddr_in> external = ipv4Of(m.externalAddress);
    RELAY_LOG(logger_, INFO,
              L"Incoming ANSWER from player %d, with internal address %ls:%hu and external address %ls:%hu", m.player,
              ipOf(internal).data(), portOf(internal), ipOf(external).data(), portOf(external));
    PunchConn* c = find(m.player);
    if (!c) {
        RELAY_LOG(logger_, ERRORS, L"Player %d connection not found", m.player);
        return;
    }
    if (c->state != State::OFFER_SENT) return;
    if (!internal || !external) {
        RELAY_LOG(logger_, ERRORS, L"ANSWER without an IPv4 address pair dropped");
        return;
    }
    RELAY_LOG(logger_, INFO, L"Setting player %d connection addresses %ls:%hu %ls:%hu", c->player,
              ipOf(internal).data(), portOf(internal), ipOf(external).data(), portOf(external));
    c->internalAddress = internal;
    c->externalAddress = external;
    setConnectionState(*c, State::PUNCHING);
}

void Puncher::handlerPing(const Stun::Message& m, const std::optional<sockaddr_in>& source) {
    PunchConn* c = find(m.player);
    if (!c) {
        RELAY_LOG(logger_, ERRORS, L"Player %d connection not found", m.player);
        return;
    }
    if (c->state != State::OFFER_SENT && c->state != State::PUNCHING && c->state != State::ESTABLISHED) return;
    // A pong goes where the ping came from: once the peer's addresses are
    // known, only to one of them.
    const bool known = c->state != State::OFFER_SENT;
    if (!source || (known && !(c->internalAddress && sameEndpoint(*source, *c->internalAddress)) &&
                    !(c->externalAddress && sameEndpoint(*source, *c->externalAddress)))) {
        RELAY_LOG(logger_, INFO, L"PING for player %d from %ls:%hu dropped: none of its addresses", m.player,
                  ipOf(source).data(), portOf(source));
        return;
    }
    RELAY_LOG(logger_, INFO, L"Sending PONG to player %d %ls:%hu", c->player, ipText(*source).data(),
              ntohs(source->sin_port));
    if (socket_) socket_->send(*source, message(Stun::MessageType::PONG, Stun::FORWARD_ID, false));
}

void Puncher::handlerPong(const Stun::Message& m, const std::optional<sockaddr_in>& source) {
    PunchConn* c = find(m.player);
    if (!c) {
        RELAY_LOG(logger_, ERRORS, L"Player %d connection not found", m.player);
        return;
    }
    const std::optional<sockaddr_in>& target = c->targetAddress();
    if (!source || !target || !sameEndpoint(*source, *target)) {
        RELAY_LOG(logger_, INFO, L"PONG for player %d from %ls:%hu dropped: not the address pinged", m.player,
                  ipOf(source).data(), portOf(source));
        return;
    }
    if (c->state == State::PUNCHING) {
        RELAY_LOG(logger_, INFO, L"player %d connection ESTABLISHED %ls:%hu", c->player, ipText(*target).data(),
                  ntohs(target->sin_port));
        setConnectionState(*c, State::ESTABLISHED);
    }
    RELAY_LOG(logger_, INFO, L"Player %d Direct rtt: %dms", c->player,
              static_cast<int>(Common::getTimeMs() - c->lastPingTime));
}

void Puncher::setConnectionState(PunchConn& connection, int state) {
    RELAY_LOG(logger_, INFO, L"Player %d connection state %d -> %d", connection.player, connection.state, state);
    connection.state = state;
}

void Puncher::adjustSwitch(PunchConn& c) {
    const bool weArePublic = socket_ && externalAddress_ &&
                             socket_->getLocalAddress().sin_addr.s_addr == externalAddress_->sin_addr.s_addr;
    const bool peerIsPublic =
        c.internalAddress && c.externalAddress && c.internalAddress->sin_addr.s_addr == c.externalAddress->sin_addr.s_addr;
    if (weArePublic || peerIsPublic) c.switchAfter = 0;
}

std::vector<uint8_t> Puncher::message(uint16_t type, const Stun::TransactionId& id, bool withAddresses) {
    Stun::Writer writer(type, id);
    if (withAddresses) {
        writer.address(Stun::Attribute::LOCAL_ADDRESS,
                       Stun::Address::fromIpv4(socket_ ? socket_->getLocalAddress() : sockaddr_in{}));
        writer.address(Stun::Attribute::MAPPED_ADDRESS,
                       Stun::Address::fromIpv4(externalAddress_ ? *externalAddress_ : sockaddr_in{}));
    }
    writer.player(relayClient_ ? relayClient_->getLocalID() : 0);
    return writer.bytes();
}

bool Puncher::sendAddresses(const PunchConn& c, uint16_t type) {
    return sendRelay(message(type, type == Stun::MessageType::ANSWER ? Stun::ANSWER_ID : Stun::FORWARD_ID, true),
                     c.player);
}

bool Puncher::sendRelay(const std::vector<uint8_t>& bytes, int player) {
    Common::RelayVector<int> players;
    players.append(player);
    RELAY_LOG(logger_, ALL, L"Send (relay) %u bytes to %u players", static_cast<unsigned int>(bytes.size()),
              players.getSize());
    return relayClient_ && relayClient_->sendRelay(bytes, players);
}

}  // namespace RelayKit::Transport::Punchthrough
