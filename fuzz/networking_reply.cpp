// A reply arriving in pieces: the input cut at chosen points into
// appendReceivedData, then a success or a failure, then the delivery on the
// redeem URL, which reads the reply as the service's tree. The reply cap must
// hold and the tree stay within the JSON reader's depth.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/app/Networking.h"
#include "engine/app/NetworkingRequest.h"
#include "engine/app/WebServiceSettings.h"
#include "engine/data/Data.h"
#include "engine/data/JsonParser.h"
#include "fuzz/ByteReader.h"
#include "fuzz/FuzzTarget.h"

namespace {

int replyTreeDepth(const keld::Data& node, int depth) {
    int deepest = depth;
    for (int i = 0, n = std::max(1, node.count()); i < n; ++i) {
        const keld::Data& element = node.element(i);
        for (const auto& [name, child] : element.children()) {
            deepest = std::max(deepest, replyTreeDepth(child, depth + 1));
            if (deepest > keld::JsonParser::kMaxDepth + 2) return deepest;
        }
    }
    return deepest;
}

bool replyFuzzSettings() {
    return keld::WebServiceSettings::loadFromText(
        R"({"site":"http://svc.test","salt":"0123456789abcdefgh","appUrl":"http://app.test/v1/generic/action"})");
}

}  // namespace

// Input: a flags byte (bit 0: the transport reports a failure), a count of
// cuts (low 4 bits), that many 16-bit cut lengths, then the reply.
KELD_FUZZ_TARGET(networking_reply)(const uint8_t* data, size_t size) {
    static const bool settingsLoaded = replyFuzzSettings();
    if (!settingsLoaded) std::abort();
    keld::fuzz::ByteReader in{data, size};
    const uint8_t flags = in.take<uint8_t>();
    const int cuts = in.take<uint8_t>() & 15;
    std::vector<size_t> lengths;
    for (int i = 0; i < cuts; ++i) lengths.push_back(in.take<uint16_t>());
    const uint8_t* reply = data ? data + in.at : nullptr;
    size_t left = in.at < size ? size - in.at : 0;

    keld::INetworking* service = keld::INetworking::getInstance();
    service->setGameId("sv2");
    service->lastRedeemCode = "CODE";
    auto* request = new keld::NetworkingRequest();
    request->url = service->buildUrl("");
    for (size_t length : lengths) {
        const size_t piece = std::min(length, left);
        request->appendReceivedData(reply, piece);
        reply += piece;
        left -= piece;
    }
    if (left > 0) request->appendReceivedData(reply, left);
    request->notify((flags & 1) ? keld::NetworkingRequest::ERROR : keld::NetworkingRequest::COMPLETE);
    if (request->receivedSize() > keld::NetworkingRequest::kMaxReplyBytes) std::abort();
    if (!request->isFinished()) std::abort();
    request->handleResponse();
    service->update();
    if (replyTreeDepth(service->data(), 0) > keld::JsonParser::kMaxDepth + 1) std::abort();
    delete request;
    service->update();
    service->data().clear();
    return 0;
}
