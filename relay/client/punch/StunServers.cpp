#include "relay/client/punch/StunServers.h"

#include <arpa/inet.h>

#include <mutex>

namespace RelayKit::Transport::Punchthrough {

namespace {

std::mutex& serversMutex() {
    static std::mutex* m = new std::mutex;
    return *m;
}

StunServers& servers() {
    static StunServers* list = new StunServers(defaultStunServers());
    return *list;
}

}  // namespace

sockaddr_in stunEndpoint(const char* ip, unsigned short port) {
    sockaddr_in out{};
    if (!ip || ::inet_pton(AF_INET, ip, &out.sin_addr) != 1) return sockaddr_in{};
    out.sin_family = AF_INET;
    out.sin_port = htons(port);
    return out;
}

StunServers defaultStunServers() {
    const sockaddr_in local = stunEndpoint("127.0.0.1", 3478);
    return {local, local, local};
}

void setStunServers(const StunServers& list) {
    std::lock_guard<std::mutex> lock(serversMutex());
    servers() = list;
}

StunServers getStunServers() {
    std::lock_guard<std::mutex> lock(serversMutex());
    return servers();
}

}  // namespace RelayKit::Transport::Punchthrough
