// Services between the main thread and the game thread: the cloud's automatic
// options set on the game thread while the main thread opens the document; a
// request whose progress callback cancels it while the main thread drives the
// transfers; services made and destroyed on the game thread while the main
// thread ticks them.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/app/Networking.h"
#include "engine/app/NetworkingRequest.h"
#include "engine/app/WebServiceSettings.h"
#include "engine/core/object/Functor.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/core/object/Object.h"
#include "engine/core/object/Reference.h"
#include "engine/data/DataManager.h"
#include "platform/linux/cloud/LocalCloud.h"
#include "platform/linux/online/LinuxNetworking.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestFolder.h"

namespace keld::linux_platform {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The main thread's loop: runs `tick` until stopped.
class MainThread {
public:
    template <class Tick>
    explicit MainThread(Tick tick)
        : thread_([this, tick] {
              while (!stop_.load()) {
                  tick();
                  ticks.fetch_add(1);
                  // Rests between ticks as the program's main thread does,
                  // so a thread waiting on a tick's end gets its turn.
                  std::this_thread::sleep_for(std::chrono::microseconds(50));
              }
          }) {}
    ~MainThread() {
        stop_ = true;
        thread_.join();
    }
    std::atomic<int> ticks{0};

private:
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// Ends the process when its scope has not been left within the limit: a
// deadlock fails the run (also where ThreadSanitizer does not see the lock
// order) instead of hanging it.
class Watchdog {
public:
    Watchdog(std::chrono::seconds limit, const char* what)
        : thread_([this, limit, what] {
              std::unique_lock<std::mutex> hold(lock_);
              if (!ended_.wait_for(hold, limit, [this] { return left_; })) {
                  std::fprintf(stderr, "%s: still running after %d s, deadlocked\n", what, int(limit.count()));
                  std::abort();
              }
          }) {}
    ~Watchdog() {
        {
            std::lock_guard<std::mutex> hold(lock_);
            left_ = true;
        }
        ended_.notify_all();
        thread_.join();
    }

private:
    std::mutex lock_;
    std::condition_variable ended_;
    bool left_ = false;
    std::thread thread_;
};

TEST(ServiceThreadsStressTest, CloudOptionsChangeOnTheGameThreadWhileTheMainThreadOpens) {
    const fs::path root = keld::testing::freshTestFolder("keld_cloud_options_tsan");
    fs::create_directories(root / "documents");
    fs::create_directories(root / "account" / "cloud" / "Documents");
    DataManager::setBackgroundSave(false);
    DataManager::installFileStorage((root / "documents").string());
    std::ofstream(root / "account" / "cloud" / "Documents" / "rk.data") << "older";

    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        auto cloud = std::make_unique<LocalCloud>((root / "account").string(), (root / "documents").string());
        LocalCloud* shared = cloud.get();
        {
            MainThread main([shared] { shared->onMainThreadUpdate(); });
            cloud->init();
            const auto deadline = Clock::now() + std::chrono::seconds(20);
            bool on = false;
            while (!cloud->documentOpened.load() && Clock::now() < deadline) {
                on = !on;
                cloud->setAutoDownload(on);
                cloud->setAutoUpload(!on);
                cloud->onUpdate();
                std::this_thread::yield();
            }
            EXPECT_TRUE(cloud->documentOpened.load());
        }
        cloud.reset();
    }
    DataManager::eraseAll();
    DataManager::resetIO();
    DataManager::setBackgroundSave(true);
    fs::remove_all(root);
}

struct Canceller : ReferenceObject {
    INetworking* service = nullptr;
    std::atomic<int> cancelled{0};
};

TEST(ServiceThreadsStressTest, AProgressCallbackCancelsWhileTheMainThreadDrivesTheTransfer) {
    keld::testing::LoopbackHttpServer server;
    keld::testing::LoopbackHttpServer::Reply drip;
    // Pieces a few milliseconds apart: the game thread hears of each.
    drip.body = std::string(16 * 1024, 'd');
    drip.pieces = 16;
    drip.pieceDelay = 0.005;
    server.script("/drip", drip);
    ASSERT_TRUE(WebServiceSettings::loadFromText(R"({"site":")" + server.url("") +
                                                 R"(","salt":"0123456789abcdefgh"})"));
    auto* net = new LinuxNetworking();
    constexpr int kRequests = 12;
    // Counted by the callbacks, which run on the game thread.
    int completed = 0;
    int succeeded = 0;
    int cancels = 0;
    std::vector<TypedReference<NetworkingRequest>> requests;
    for (int i = 0; i < kRequests; ++i) {
        NetworkingRequest* request = net->sendUrlRequest(server.url("/drip"));
        const int32_t id = request->requestId;
        // Every other one cancels itself at its first piece: the callback
        // runs on the game thread while the transport appends the next.
        if (i % 2 == 0) {
            request->onProgress = [net, id, &cancels] {
                ++cancels;
                net->cancelRequest(id);
            };
        }
        request->onSuccess = [&succeeded] { ++succeeded; };
        request->onComplete = [&completed] { ++completed; };
        requests.emplace_back(request);
    }
    int mainTicks = 0;
    {
        // Past the loop's own deadline: only a run stuck inside a call ends here.
        Watchdog watchdog(std::chrono::seconds(30), "a progress callback that cancels");
        MainThread main([net] { net->mainThreadTick(); });
        const auto deadline = Clock::now() + std::chrono::seconds(20);
        while (completed < kRequests && Clock::now() < deadline) {
            net->update();
            std::this_thread::yield();
        }
        mainTicks = main.ticks.load();
    }
    EXPECT_EQ(completed, kRequests);
    EXPECT_EQ(cancels, kRequests / 2);
    EXPECT_EQ(succeeded, kRequests / 2) << "the cancelled ones fail, the others get their whole reply";
    EXPECT_GT(mainTicks, 0);
    for (const auto& held : requests) {
        if (NetworkingRequest* request = held.get(); request && !request->isReleased()) delete request;
    }
    deleteDeferredObjects();
    delete net;
    WebServiceSettings::clear();
    server.stop();
}

// A service that ticks on the main thread and frees what its tick writes.
struct TickedService : ReferenceObject {
    // Long enough that a removal often lands while the tick runs.
    std::vector<int> state = std::vector<int>(1 << 12, 0);
    TickedService() {
        GlobalEvents::addEventListener(GlobalEvents::MAIN_THREAD_UPDATE, SpecificFunctor(this, &TickedService::tick));
    }
    ~TickedService() override {
        GlobalEvents::removeEventListener(GlobalEvents::MAIN_THREAD_UPDATE,
                                          SpecificFunctor(this, &TickedService::tick));
        // Nothing of the tick may run from here on.
        state.assign(state.size(), -1);
    }
    void tick() {
        for (int& value : state) {
            EXPECT_GE(value, 0);
            ++value;
        }
    }
};

TEST(ServiceThreadsStressTest, ServicesLeaveTheMainTickFromTheGameThread) {
    ASSERT_TRUE(WebServiceSettings::loadFromText(R"({"site":"http://127.0.0.1:9","salt":"0123456789abcdefgh"})"));
    MainThread main([] { GlobalEvents::dispatchEvent(GlobalEvents::MAIN_THREAD_UPDATE); });
    for (int round = 0; round < 100; ++round) {
        const int seen = main.ticks.load();
        auto* service = new TickedService();
        auto* net = new LinuxNetworking();
        // The main thread ticks both at least once before they go.
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        while (main.ticks.load() < seen + 2 && Clock::now() < deadline) std::this_thread::yield();
        delete net;
        delete service;
    }
    WebServiceSettings::clear();
}

}  // namespace
}  // namespace keld::linux_platform
