#pragma once
// The online tests' world: a fake process clock, a documents folder of the
// test's own, the web service settings pointing at a loopback server, a
// recording launcher in place of the desktop's programs and a current
// LinuxNetworking that records what it delivers. The test ticks the service
// as the main thread would and delivers its events as the game thread would.

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/app/Networking.h"
#include "engine/app/NetworkingRequest.h"
#include "engine/app/WebServiceSettings.h"
#include "engine/core/object/Functor.h"
#include "engine/core/object/Object.h"
#include "engine/files/FileLocations.h"
#include "platform/linux/online/DesktopLauncher.h"
#include "platform/linux/online/LinuxNetworking.h"
#include "support/BoundedWait.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestClock.h"
#include "support/TestFolder.h"

namespace keld::testing {

class RecordingLauncher : public linux_platform::DesktopLauncher {
public:
    std::vector<std::vector<std::string>> launched;
    std::set<std::string> programs = {"xdg-open", "xdg-email"};
    bool launch(const std::vector<std::string>& argv) override {
        launched.push_back(argv);
        return true;
    }
    bool hasProgram(const std::string& program) override { return programs.count(program) != 0; }
    void reap() override {}
};

struct OnlineEvent {
    int type = 0;
    int32_t requestId = 0;
    std::string data;
    size_t dataSize = 0;
};

class RecordingLinuxNetworking : public linux_platform::LinuxNetworking {
public:
    RecordingLinuxNetworking() {
        addEventListenerForAll(SpecificFunctor<RecordingLinuxNetworking, Event*>(this, &RecordingLinuxNetworking::record));
    }
    std::vector<OnlineEvent> delivered;
    std::vector<int> typesOf(int32_t requestId) const {
        std::vector<int> out;
        for (const OnlineEvent& e : delivered) {
            if (e.requestId == requestId) out.push_back(e.type);
        }
        return out;
    }
    int countOf(int32_t requestId, int type) const {
        int count = 0;
        for (const OnlineEvent& e : delivered) count += e.requestId == requestId && e.type == type;
        return count;
    }
    const OnlineEvent* last(int type) const {
        for (auto e = delivered.rbegin(); e != delivered.rend(); ++e) {
            if (e->type == type) return &*e;
        }
        return nullptr;
    }

private:
    void record(Event* event) {
        OnlineEvent e;
        e.type = event->type;
        if (auto* data = dynamic_cast<DataEvent*>(event)) {
            e.requestId = data->getInt("requestId");
            // Large replies are kept only by their size.
            const auto found = data->strings.find("data");
            if (found != data->strings.end()) {
                e.dataSize = found->second.size();
                if (e.dataSize <= 4096) e.data = found->second;
            }
        }
        delivered.push_back(e);
    }
};

class OnlineTest : public ::testing::Test {
protected:
    void SetUp() override {
        previousDocuments = File::documentsDirectory();
        documents = freshTestFolder("online_docs").string() + "/";
        File::setDocumentsDirectory(documents);
        const std::string settings = R"({"site": ")" + server.url("") + R"(", "salt": "0123456789abcdefgh",
            "appUrl": ")" + server.url("/v1/generic/action") + R"(", "supportEmail": "help@svc.test",
            "developerPage": "http://svc.test/developer", "tweetPage": "http://tweets.test",
            "mapSearch": "http://maps.test", "storeSearch": "http://store.test"})";
        ASSERT_TRUE(WebServiceSettings::loadFromText(settings));
        linux_platform::DesktopLauncher::install(&launcher);
        net = new RecordingLinuxNetworking();
        INetworking::setInstance(net);
    }
    void TearDown() override {
        while (NetworkingRequest* request = NetworkingRequest::firstLiveRequest()) delete request;
        deleteDeferredObjects();
        INetworking::resetInstance();
        linux_platform::DesktopLauncher::install(nullptr);
        WebServiceSettings::clear();
        File::setDocumentsDirectory(previousDocuments);
        server.stop();
    }

    // One main-thread tick, then the game thread's update.
    void tick() {
        net->mainThreadTick();
        net->update();
    }
    // Ticks until the condition holds or 10 s of real time passed.
    template <class Condition>
    bool tickUntil(Condition condition) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            tick();
            if (condition()) return true;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return condition();
    }
    bool finishedEvent(int32_t id) {
        return net->countOf(id, NetworkingRequest::COMPLETE) + net->countOf(id, NetworkingRequest::ERROR) > 0;
    }
    bool waitFinished(NetworkingRequest* request) {
        const int32_t id = request->requestId;
        return tickUntil([&] { return finishedEvent(id); });
    }
    // A request for a path of the server, registered as a caller would.
    NetworkingRequest* post(const std::string& path, const INetworking::Parameters& params = {}) {
        return net->sendRequest(server.url(path), params);
    }

    FakeClockScope clock;
    LoopbackHttpServer server;
    RecordingLauncher launcher;
    RecordingLinuxNetworking* net = nullptr;
    std::string documents;
    std::string previousDocuments;
};

}  // namespace keld::testing
