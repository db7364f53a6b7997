#pragma once
// The world of the web service client's tests: a documents folder of the
// test's own, the web service settings pointing at a loopback server that
// checks every signature, this machine's networking with its links recorded,
// a save store that keeps nothing, the built-in labels when asked, and both
// cross-promotion thresholds off. The test's fake clock must be installed
// first. Everything is undone when the world goes.

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/app/Networking.h"
#include "engine/app/NetworkingRequest.h"
#include "engine/app/WebServiceSettings.h"
#include "engine/core/object/Object.h"
#include "engine/data/DataManager.h"
#include "engine/files/File.h"
#include "engine/files/FileLocations.h"
#include "engine/localisation/Languages.h"
#include "engine/localisation/LocalisationHooks.h"
#include "framework/online/RKServer.h"
#include "framework/online/RKServerCrossPromo.h"
#include "platform/linux/online/LinuxNetworking.h"
#include "support/LoopbackHttpServer.h"
#include "support/ServiceDoubles.h"
#include "support/TestFolder.h"

namespace keld::test {

// Links are recorded instead of opened.
class PromoNetworking : public linux_platform::LinuxNetworking {
public:
    std::vector<std::string> opened;
    void openUrl(const std::string& url) override { opened.push_back(url); }
};

// Counts what a dispatcher fired, by type.
class PromoEventCount : public ReferenceObject {
public:
    void listen(EventDispatcher& dispatcher, int type) {
        dispatcher.addEventListener(type, SpecificFunctor<PromoEventCount, Event*>(this, &PromoEventCount::hear));
    }
    int of(int type) const {
        auto found = counts.find(type);
        return found == counts.end() ? 0 : found->second;
    }
    std::map<int, int> counts;

private:
    void hear(Event* event) { ++counts[event->type]; }
};

class PromoWorld {
public:
    static constexpr const char* kBootUpPath = "/tools/bootup.php";
    static constexpr const char* kTimePath = "/tools/get_time.php";
    static constexpr const char* kClickPath = "/tools/log_cross_promo_click.php";

    PromoWorld() {
        previousDocuments_ = File::documentsDirectory();
        documents = keld::testing::freshTestFolder("promo_docs").string() + "/";
        File::setDocumentsDirectory(documents);
        const std::string settings =
            R"({"site": ")" + server.url("") + R"(", "salt": "0123456789abcdefgh", "appUrl": ")" +
            server.url("/v1/generic/action") + R"("})";
        EXPECT_TRUE(WebServiceSettings::loadFromText(settings));
        net = new PromoNetworking();
        INetworking::setInstance(net);
        net->setGameId("sv2");
        DataManager::setIO(std::make_unique<CountingSaveIO>(&storeWrites));
        DataManager::setBackgroundSave(false);
        RKServerCrossPromo::setResumeThreshold(-1);
        RKServerCrossPromo::setSessionThreshold(-1);
        server.script(kBootUpPath, reply("{}"));
        server.script(kTimePath, reply("{}"));
        server.script(kClickPath, reply("{}"));
    }
    ~PromoWorld() {
        while (NetworkingRequest* request = NetworkingRequest::firstLiveRequest()) delete request;
        deleteDeferredObjects();
        INetworking::resetInstance();
        WebServiceSettings::clear();
        RKServerCrossPromo::setResumeThreshold(-1);
        RKServerCrossPromo::setSessionThreshold(-1);
        if (labels_) {
            resetLocalization();
            resetLocalisationHooks();
        }
        DataManager::eraseAll();
        DataManager::resetIO();
        DataManager::setBackgroundSave(true);
        File::setDocumentsDirectory(previousDocuments_);
        server.stop();
    }
    PromoWorld(const PromoWorld&) = delete;
    PromoWorld& operator=(const PromoWorld&) = delete;

    // The built-in labels in English (their set-up is slow under the
    // sanitizers, so only the tests that read labels ask for them).
    void useLabels() {
        labels_ = true;
        resetLocalization();
        resetLocalisationHooks();
        LocalisationHooks& hooks = localisationHooks();
        hooks.readBundleFile = [](const std::string&, std::string&) { return false; };
        hooks.isBundleResource = [](const std::string&) { return false; };
        hooks.isLanguageSupported = [](int) { return true; };
        hooks.preferredLanguage = [] { return 0; };
        initLocalization(nullptr);
    }

    static keld::testing::LoopbackHttpServer::Reply reply(const std::string& body, int status = 200) {
        keld::testing::LoopbackHttpServer::Reply out;
        out.status = status;
        out.reason = status == 200 ? "OK" : "Failed";
        out.body = body;
        return out;
    }

    // One main-thread tick and the game thread's update, until the condition
    // holds or 10 s of real time passed.
    template <class Condition>
    bool tickUntil(Condition condition) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            net->mainThreadTick();
            net->update();
            if (condition()) return true;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return condition();
    }
    // Until every request in the process has finished and been delivered.
    bool settle() {
        return tickUntil([] {
            for (NetworkingRequest* r = NetworkingRequest::firstLiveRequest(); r; r = r->nextLiveRequest()) {
                if (!r->isFinished() || r->hasWaitingReports()) return false;
            }
            return true;
        });
    }
    // The requests the server saw for a path.
    std::vector<keld::testing::LoopbackHttpServer::Request> seen(const std::string& path) const {
        std::vector<keld::testing::LoopbackHttpServer::Request> out;
        for (auto& request : server.requests()) {
            if (request.path == path) out.push_back(request);
        }
        return out;
    }
    // The file's bytes as they are on disk now.
    std::string fileOnDisk() const {
        const FileBuffer bytes = File::readAll(RKServerCrossPromo::kFileName, kLocationDocuments);
        return std::string(bytes.view());
    }
    void writeFile(const std::string& bytes) const {
        ASSERT_TRUE(File::writeFileSynced(documents + RKServerCrossPromo::kFileName, bytes));
    }

    keld::testing::LoopbackHttpServer server;
    PromoNetworking* net = nullptr;
    std::string documents;
    int storeWrites = 0;

private:
    std::string previousDocuments_;
    bool labels_ = false;
};

}  // namespace keld::test
