// A signed request's body (20 parameters; and a 64 KB file part) built by
// NetworkingRequest against the same bytes by a flat loop of appends and the
// same md5Hex; and the service's update over 200 live requests with nothing
// to deliver against a flat loop testing two flags of each.
#include <benchmark/benchmark.h>

#include <atomic>
#include <string>
#include <utility>
#include <vector>

#include "engine/app/Networking.h"
#include "engine/app/NetworkingRequest.h"
#include "engine/app/WebServiceSettings.h"
#include "engine/core/string/Md5.h"
#include "engine/core/string/PathNames.h"

namespace {

constexpr const char* kBenchSalt = "0123456789abcdefgh";

void loadBenchSettings() {
    keld::WebServiceSettings::loadFromText(R"({"site":"http://svc.test","salt":"0123456789abcdefgh"})");
}

std::vector<std::pair<std::string, std::string>> networkingBenchParameters() {
    std::vector<std::pair<std::string, std::string>> params;
    for (int i = 0; i < 20; ++i)
        params.emplace_back("key" + std::to_string(10 + i), "value " + std::to_string(i * 7919) + "&x=y/z");
    return params;
}

std::vector<uint8_t> networkingBenchFile(size_t bytes) {
    std::vector<uint8_t> data(bytes);
    for (size_t i = 0; i < bytes; ++i) data[i] = uint8_t(i * 31 + 7);
    return data;
}

// Arg 0: the form body; arg 1: with a 64 KB file part (multipart).
void BM_BuildBody_Keld(benchmark::State& state) {
    loadBenchSettings();
    keld::NetworkingRequest request;
    request.url = "http://svc.test/bench";
    for (const auto& [key, value] : networkingBenchParameters()) request.params[key] = value;
    if (state.range(0) == 1) {
        const std::vector<uint8_t> file = networkingBenchFile(64 * 1024);
        request.addFileData("upload", file.data(), file.size()) = "upload.bin";
    }
    size_t bytes = 0;
    for (auto _ : state) {
        request.createdClock.restart();
        if (!request.buildBody()) state.SkipWithError("not built");
        size_t length = 0;
        request.getMultipartBody(&length);
        bytes = request.builtFormBody().size() + length;
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(int64_t(state.iterations() * bytes));
}
BENCHMARK(BM_BuildBody_Keld)->Arg(0)->Arg(1);

void BM_BuildBody_Flat(benchmark::State& state) {
    const auto params = networkingBenchParameters();
    const std::vector<uint8_t> file = networkingBenchFile(64 * 1024);
    const bool multipart = state.range(0) == 1;
    const std::string boundary = keld::NetworkingRequest::kBoundary;
    std::string text;
    std::string form;
    std::vector<uint8_t> body;
    size_t bytes = 0;
    for (auto _ : state) {
        text.assign(kBenchSalt);
        for (const auto& [key, value] : params) {
            text += key;
            text += value;
        }
        text += kBenchSalt;
        const std::string signature = keld::md5Hex(text);
        if (!multipart) {
            form.clear();
            for (const auto& [key, value] : params) {
                if (!form.empty()) form += '&';
                form += key;
                form += '=';
                form += keld::urlEncode(value);
            }
            form += "&ruskellKey=";
            form += signature;
            bytes = form.size();
        } else {
            body.clear();
            auto put = [&](std::string_view piece) { body.insert(body.end(), piece.begin(), piece.end()); };
            put("--" + boundary + "\r\n");
            auto field = [&](const std::string& name, const std::string& value) {
                put("Content-Disposition: form-data; name=\"");
                put(name);
                put("\"\r\n\r\n");
                put(value);
                put("\r\n--" + boundary + "\r\n");
            };
            for (const auto& [key, value] : params) field(key, value);
            field("ruskellKey", signature);
            put("Content-Disposition: form-data; name=\"upload\"; filename=\"upload.bin\"\r\n");
            put("Content-Type: application/octet-stream\r\n\r\n");
            body.insert(body.end(), file.begin(), file.end());
            put("\r\n--" + boundary + "--\r\n");
            bytes = body.size();
        }
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(int64_t(state.iterations() * bytes));
}
BENCHMARK(BM_BuildBody_Flat)->Arg(0)->Arg(1);

void BM_NetworkingUpdate_Idle(benchmark::State& state) {
    keld::INetworking service;
    std::vector<keld::NetworkingRequest*> requests;
    for (int i = 0; i < 200; ++i) requests.push_back(service.sendUrlRequest("http://svc.test/r"));
    for (auto _ : state) service.update();
    for (keld::NetworkingRequest* request : requests) delete request;
    state.SetItemsProcessed(state.iterations() * 200);
}
BENCHMARK(BM_NetworkingUpdate_Idle);

void BM_NetworkingUpdate_IdleFlat(benchmark::State& state) {
    struct Flags {
        std::atomic<bool> dataArrived{false};
        std::atomic<bool> eventsWaiting{false};
        char rest[56];
    };
    std::vector<Flags> flags(200);
    int64_t busy = 0;
    for (auto _ : state) {
        for (const Flags& f : flags)
            if (f.dataArrived.load(std::memory_order_acquire) || f.eventsWaiting.load(std::memory_order_acquire))
                ++busy;
        benchmark::DoNotOptimize(busy);
    }
    state.SetItemsProcessed(state.iterations() * 200);
}
BENCHMARK(BM_NetworkingUpdate_IdleFlat);

}  // namespace
