#include "relay/client/ServerAddress.h"

namespace RelayKit::LoadBalancing {

using Common::RelayString;

unsigned short defaultPort(int serverType, unsigned char protocol, bool alternativePorts) {
    // Columns: master, game, name server.
    static const unsigned short kPorts[3][3] = {
        {5055, 5056, 5058},
        {27001, 27002, 27000},
        {4530, 4531, 4533},
    };
    const int row = protocol == 1 ? 2 : (alternativePorts ? 1 : 0);
    const int column = serverType == ServerType::NameServer ? 2 : (serverType == ServerType::GameServer ? 1 : 0);
    return kPorts[row][column];
}

RelayString buildServerAddress(const RelayString& address, int serverType, unsigned char protocol,
                               bool alternativePorts) {
    const unsigned short port = defaultPort(serverType, protocol, alternativePorts);
    if (address.charAt(0) == L'[') {
        const int close = address.indexOf(L']');
        if (close >= 0 && address.indexOf(L':', static_cast<unsigned int>(close)) >= 0) return address;
        return address + L":" + port;
    }
    const int first = address.indexOf(L':');
    // Two or more colons only in an IPv6 literal; a dotless host name
    // ("relayhost", "relayhost:6000") is a host like any other.
    if (first >= 0 && address.indexOf(L':', static_cast<unsigned int>(first) + 1) >= 0)
        return RelayString(L"[") + address + L"]:" + port;
    if (first >= 0) return address;
    return address + L":" + port;
}

RelayString receivedServerAddress(const RelayString& address, int serverType, unsigned char protocol,
                                  bool alternativePorts) {
    if (protocol == 1 || !alternativePorts) return address;
    RelayString from(L":");
    from += defaultPort(serverType, 0, false);
    RelayString to(L":");
    to += defaultPort(serverType, 0, true);
    return address.replace(from, to);
}

}  // namespace RelayKit::LoadBalancing
