#include "relay/peer/AddressSplit.h"

namespace RelayKit::Transport {

namespace {

// Leading decimal digits only; 0 when there are none. Stops counting once
// past the largest port so a long run of digits cannot overflow.
uint32_t readPortNumber(const Common::RelayString& text, unsigned int from) {
    uint32_t value = 0;
    for (unsigned int i = from; i < text.length(); ++i) {
        const wchar_t c = text.charAt(i);
        if (c < L'0' || c > L'9') break;
        value = value * 10 + static_cast<uint32_t>(c - L'0');
        if (value > 65535) return 65536;
    }
    return value;
}

unsigned int countOf(const Common::RelayString& text, wchar_t c) {
    unsigned int n = 0;
    for (unsigned int i = 0; i < text.length(); ++i) n += text.charAt(i) == c;
    return n;
}

}  // namespace

SplitAddress splitAddress(const Common::RelayString& text, uint16_t defaultPort) {
    SplitAddress out;
    if (text.length() == 0) {
        out.error = 14;
        return out;
    }
    uint32_t port = defaultPort;
    const bool hasBracket = text.indexOf(L'[') >= 0;
    // An IPv6 literal holds at least two colons (or brackets); a dotless name
    // with a single colon is a host and a port.
    const bool ipv6Literal = text.indexOf(L'.') < 0 && text.indexOf(Common::RelayString(L"localhost")) < 0 &&
                             (hasBracket || countOf(text, L':') != 1);
    if (ipv6Literal) {
        const int close = text.indexOf(L']');
        const int colon = close >= 0 ? text.indexOf(L':', static_cast<unsigned int>(close)) : -1;
        if (colon >= 0) {
            const int open = text.indexOf(L'[');
            const unsigned int start = open >= 0 && open < close ? static_cast<unsigned int>(open) + 1 : 0;
            out.host = text.substring(start, static_cast<unsigned int>(close));
            port = readPortNumber(text, static_cast<unsigned int>(colon) + 1);
        } else {
            out.host = text;
        }
    } else {
        const int colon = text.indexOf(L':');
        if (colon >= 0) {
            out.host = text.substring(0, static_cast<unsigned int>(colon));
            port = readPortNumber(text, static_cast<unsigned int>(colon) + 1);
        } else {
            out.host = text;
        }
    }
    if (port == 0 || port > 65535) {
        out.error = 14;
        out.port = 0;
        return out;
    }
    out.port = static_cast<uint16_t>(port);
    return out;
}

}  // namespace RelayKit::Transport
