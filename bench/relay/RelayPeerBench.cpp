// A 1,000-byte relay operation framed and encrypted by the peer base against
// one EVP AES-256-CBC pass (context made, run and freed) over the same plain
// body: the ratio is what framing and the body copy add to the cipher.

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <vector>

#include "relay/common/ValueObject.h"
#include "relay/peer/PeerData.h"
#include "tests/relay/support/RecordingEngine.h"

namespace {

namespace RC = RelayKit::Common;

// Body: code, count, key, 0x78, 4-byte length and 991 bytes.
constexpr int kRelayPeerBenchBlob = 991;

struct RelayPeerBenchListener : RelayKit::Transport::TransportListener {
    void debugOutput(int, const RC::RelayString&) override {}
    void onOperationResponse(const RC::OperationResponse&) override {}
    void onStatusChanged(int) override {}
    void onEvent(const RC::EventData&) override {}
};

struct RelayPeerBenchSetup {
    RelayPeerBenchListener listener;
    RelayKit::Transport::Internal::PeerData data{&listener, 0};
    RC::Logger logger{RC::DebugLevel::WARNINGS};
    RecordingEngine engine{data, logger, 0};
    std::vector<RC::nByte> blob;
    RC::nByte key[32];

    RelayPeerBenchSetup() : blob(kRelayPeerBenchBlob) {
        for (int i = 0; i < kRelayPeerBenchBlob; ++i) blob[static_cast<size_t>(i)] = static_cast<RC::nByte>(i * 13);
        for (int i = 0; i < 32; ++i) key[i] = static_cast<RC::nByte>(i);
        data.setKey(key, false);
        data.setEncryptionAvailable(true);
    }
    RC::OperationRequest request() const {
        RC::OperationRequest::Parameters parameters;
        parameters.put(1, RC::ValueObject<const RC::nByte*>(blob.data(), kRelayPeerBenchBlob));
        return RC::OperationRequest(253, parameters);
    }
};

void BM_EncryptedOperation(benchmark::State& state) {
    RelayPeerBenchSetup setup;
    const RC::OperationRequest request = setup.request();
    std::vector<RC::nByte> message;
    for (auto _ : state) {
        setup.engine.serializeOperation(request, message, true, 2);
        benchmark::DoNotOptimize(message.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 1000);
}
BENCHMARK(BM_EncryptedOperation);

void BM_EvpEncryptOnly(benchmark::State& state) {
    RelayPeerBenchSetup setup;
    // The same plain body the peer encrypts.
    std::vector<RC::nByte> plain = {253, 0, 1, 1, 0x78, 0, 0, 0x03, 0xDF};
    plain.insert(plain.end(), setup.blob.begin(), setup.blob.end());
    std::vector<RC::nByte> out(plain.size() + 16);
    const unsigned char iv[16] = {};
    for (auto _ : state) {
        EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
        int n = 0;
        int last = 0;
        EVP_EncryptInit_ex(context, EVP_aes_256_cbc(), nullptr, setup.key, iv);
        EVP_EncryptUpdate(context, out.data(), &n, plain.data(), static_cast<int>(plain.size()));
        EVP_EncryptFinal_ex(context, out.data() + n, &last);
        EVP_CIPHER_CTX_free(context);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 1000);
}
BENCHMARK(BM_EvpEncryptOnly);

}  // namespace
