#include "relay/server/ServerCodes.h"

namespace RelayKit::Server {

const char* ServerError::message(short code) {
    switch (code) {
    case OK: return "";
    case KEY_EXCHANGE_FAILED: return "key exchange failed";
    case ROOM_FULL: return "room full";
    case ROOM_CLOSED: return "room closed";
    case ROOM_NOT_FOUND: return "room not found";
    case NAME_TAKEN: return "room name taken";
    case NOT_ALLOWED_HERE: return "not allowed here";
    case MALFORMED: return "malformed request";
    case NOT_PERMITTED: return "not permitted";
    case COMPARE_MISMATCH: return "expected values differ";
    case NOT_AVAILABLE: return "not available on this server";
    case NO_RANDOM_ROOM: return "no match found";
    case AUTHENTICATION_REFUSED: return "authentication refused";
    default: return "error";
    }
}

const char* dropReasonName(DropReason reason) {
    static const char* const names[kDropReasonCount] = {
        "TooShort",   "BadFlags",    "EncryptedDatagram", "BadCrc",     "UnknownPeer",   "AddressMismatch",
        "BadChallenge", "CommandOverrun", "BadCommand",   "BadChannel", "BadFragment",   "OutOfWindow",
        "BadMessage", "NoKey",       "DecryptFailed",     "Malformed",  "SessionLimit",  "Backlog"};
    const auto index = static_cast<size_t>(reason);
    return index < kDropReasonCount ? names[index] : "?";
}

bool dropsDatagram(DropReason reason) {
    switch (reason) {
    case DropReason::BadMessage:
    case DropReason::NoKey:
    case DropReason::DecryptFailed:
    case DropReason::Malformed:
    case DropReason::Backlog:
        return false;
    default:
        return true;
    }
}

}  // namespace RelayKit::Server
