#pragma once
// The return codes the relay server answers beyond the client's own, and
// the reasons it drops what arrives, with their short English texts.

#include <cstddef>

namespace RelayKit::Server {

namespace ServerError {
enum : short {
    OK = 0,
    KEY_EXCHANGE_FAILED = -1,
    ROOM_FULL = 3001,
    ROOM_CLOSED = 3002,
    ROOM_NOT_FOUND = 3003,
    NAME_TAKEN = 3004,
    NOT_ALLOWED_HERE = 3005,
    MALFORMED = 3006,
    NOT_PERMITTED = 3007,
    COMPARE_MISMATCH = 3008,
    NOT_AVAILABLE = 3009,
    NO_RANDOM_ROOM = 32760,
    AUTHENTICATION_REFUSED = 32767,
};
// The English text of a code; "" for 0.
const char* message(short code);
}  // namespace ServerError

enum class DropReason : int {
    TooShort,
    BadFlags,
    EncryptedDatagram,
    BadCrc,
    UnknownPeer,
    AddressMismatch,
    BadChallenge,
    CommandOverrun,
    BadCommand,
    BadChannel,
    BadFragment,
    OutOfWindow,
    BadMessage,
    NoKey,
    DecryptFailed,
    Malformed,
    SessionLimit,
    Backlog,
    Count
};
inline constexpr size_t kDropReasonCount = static_cast<size_t>(DropReason::Count);
const char* dropReasonName(DropReason reason);
// Reasons that judge a whole datagram (the rest judge a message in it).
bool dropsDatagram(DropReason reason);

}  // namespace RelayKit::Server
