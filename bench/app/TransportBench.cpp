// A 4 MiB reply from the loopback server through LinuxNetworking (its tick
// run back to back, never sleeping, and the game thread's update) against the
// same reply fetched by libcurl's own curl_easy_perform.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <string>
#include <vector>

#include "engine/app/NetworkingRequest.h"
#include "engine/app/WebServiceSettings.h"
#include "engine/core/object/Object.h"
#include "platform/linux/online/LinuxNetworking.h"
#include "tests/support/LoopbackHttpServer.h"

namespace {

constexpr size_t kTransportBytes = 4u * 1024u * 1024u;

keld::testing::LoopbackHttpServer& transportServer() {
    static auto* server = [] {
        auto* made = new keld::testing::LoopbackHttpServer();
        keld::testing::LoopbackHttpServer::Reply reply;
        reply.hugeBytes = kTransportBytes;
        made->script("/big", reply);
        return made;
    }();
    return *server;
}

void BM_Transport_Keld(benchmark::State& state) {
    const std::string url = transportServer().url("/big");
    keld::WebServiceSettings::loadFromText(R"({"site":"http://127.0.0.1","salt":"0123456789abcdefgh"})");
    keld::linux_platform::LinuxNetworking service;
    for (auto _ : state) {
        keld::NetworkingRequest* request = service.sendUrlRequest(url);
        request->isSigned = false;
        while (!request->isFinished()) service.mainThreadTick();
        service.update();
        if (!request->isSucceeded() || request->receivedSize() != kTransportBytes) {
            state.SkipWithError("the reply did not arrive whole");
            break;
        }
        delete request;
        keld::deleteDeferredObjects();
        service.mainThreadTick();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kTransportBytes));
    keld::WebServiceSettings::clear();
}
BENCHMARK(BM_Transport_Keld)->Unit(benchmark::kMillisecond);

size_t transportCollect(char* bytes, size_t size, size_t count, void* target) {
    auto* body = static_cast<std::vector<uint8_t>*>(target);
    body->insert(body->end(), bytes, bytes + size * count);
    return size * count;
}

void BM_Transport_CurlEasy(benchmark::State& state) {
    const std::string url = transportServer().url("/big");
    for (auto _ : state) {
        std::vector<uint8_t> body;
        CURL* easy = curl_easy_init();
        curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, "");
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &transportCollect);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
        const CURLcode result = curl_easy_perform(easy);
        curl_easy_cleanup(easy);
        if (result != CURLE_OK || body.size() != kTransportBytes) {
            state.SkipWithError("the reply did not arrive whole");
            break;
        }
        benchmark::DoNotOptimize(body.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kTransportBytes));
}
BENCHMARK(BM_Transport_CurlEasy)->Unit(benchmark::kMillisecond);

}  // namespace
