#pragma once
// Records a connection's reports in order, and polls a connection until a
// condition holds (bounded by real time: a broken connection fails the
// test instead of hanging it).

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "relay/peer/SocketConnect.h"

struct ConnectReport {
    enum Kind { CONNECT, RECEIVE, SEND } kind;
    int error;
    std::vector<unsigned char> bytes;
};

class RecordingConnectListener : public RelayKit::Transport::Internal::TransportConnectListener {
public:
    void onConnect(int error) override { reports.push_back({ConnectReport::CONNECT, error, {}}); }
    void onReceiveData(unsigned char* bytes, int length, int error) override {
        reports.push_back({ConnectReport::RECEIVE, error, std::vector<unsigned char>(bytes, bytes + (length > 0 ? length : 0))});
    }
    void onSendCompleted(int error) override { reports.push_back({ConnectReport::SEND, error, {}}); }

    int count(ConnectReport::Kind kind) const {
        int n = 0;
        for (const auto& r : reports) n += r.kind == kind;
        return n;
    }
    const ConnectReport* last(ConnectReport::Kind kind) const {
        for (auto it = reports.rbegin(); it != reports.rend(); ++it)
            if (it->kind == kind) return &*it;
        return nullptr;
    }

    std::vector<ConnectReport> reports;
};

// Polls until `done` holds or `limitMs` of real time passed; whether it held.
inline bool serviceUntil(RelayKit::Transport::Internal::TransportConnect& connection, const std::function<bool()>& done,
                         int limitMs = 3000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        connection.service();
        if (done()) break;
        // Waits on the socket once connected; while resolving, only yields.
        if (connection.getState() == RelayKit::Transport::Internal::ConnectState::CONNECTED)
            connection.waitForData(1);
        else
            std::this_thread::yield();
    }
    return true;
}
