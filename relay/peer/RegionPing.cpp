#include "relay/peer/RegionPing.h"

#include <chrono>
#include <cstdint>
#include <thread>

#include "relay/common/DetachedThread.h"
#include "relay/common/RelayTime.h"

namespace RelayKit::Transport::Internal {

std::mutex& pingLock() {
    // Never destroyed: a ping thread may still take it while the process exits.
    static auto* lock = new std::mutex;
    return *lock;
}

void PingResults::append(const Common::RelayString& address, int time) {
    std::lock_guard<std::mutex> guard(pingLock());
    results_.push_back(PingResult{address, time});
}

std::vector<PingResult> PingResults::takeAll() {
    std::vector<PingResult> out;
    std::lock_guard<std::mutex> guard(pingLock());
    out.swap(results_);
    return out;
}

size_t PingResults::size() const {
    std::lock_guard<std::mutex> guard(pingLock());
    return results_.size();
}

namespace {

struct PingRequest {
    std::shared_ptr<PingResults> results;
    Common::RelayString address;
    int attempts;
    std::vector<Common::nByte> pingBytes;
    TransportConnect* connection;
    PingListener* listener;
};

uint32_t pingElapsedSince(uint32_t start) { return Common::getTimeMs() - start; }

void runPing(void* argument) {
    auto* request = static_cast<PingRequest*>(argument);
    TransportConnect* connection = request->connection;
    PingListener* listener = request->listener;
    // Every path of a start ends in a connect report: success, a refused
    // address, a failed resolution or a thread that never started.
    connection->startConnection(request->address);
    while (listener->getConnectReports() == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        connection->service();
    }
    const int length = static_cast<int>(request->pingBytes.size());
    for (int attempt = 1; attempt <= request->attempts; ++attempt) {
        const uint32_t start = Common::getTimeMs();
        int result = PING_TIMEOUT_MS;
        if (connection->send(request->pingBytes.data(), length) == 0) {
            // The send report comes from the next poll of an open connection;
            // one that closed meanwhile cannot hold the thread.
            while (listener->getSendReports() < attempt && connection->getState() == ConnectState::CONNECTED)
                connection->service();
            while (listener->getReceiveReports() < attempt && pingElapsedSince(start) < PING_TIMEOUT_MS) {
                connection->service();
                // Waits in poll(2) rather than spinning; an answer wakes it.
                if (listener->getReceiveReports() < attempt) connection->waitForData(1);
            }
            result = static_cast<int>(pingElapsedSince(start));
        }
        request->results->append(request->address, result);
    }
    connection->stopConnection();
    connection->release();
    delete listener;
    delete request;
}

}  // namespace

bool startPingThread(std::shared_ptr<PingResults> results, const Common::RelayString& address, int attempts,
                     const Common::nByte* pingBytes, int pingLength, TransportConnect* connection,
                     PingListener* listener) {
    auto* request = new PingRequest{std::move(results), address, attempts,
                                    std::vector<Common::nByte>(pingBytes, pingBytes + (pingLength > 0 ? pingLength : 0)),
                                    connection, listener};
    if (Common::startDetachedThread(&runPing, request)) return true;
    connection->release();
    delete listener;
    delete request;
    return false;
}

}  // namespace RelayKit::Transport::Internal
