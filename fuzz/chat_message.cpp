// A peer's chat record read by the action controller, and the same bytes
// sent as a local line. Byte 0 is the sender's number (signed); the rest is
// the body. Whatever the bytes: at most one line is shown for the record,
// the sender's name (or "Player N"), ": " and a text of at most 63 bytes that is strict UTF-8 and holds
// no '[' or ']' (no markup or input token can open); the local line is a
// prefix of the bytes of at most 63 bytes and is shown as "You: ...".
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/core/object/TopLayerForwarders.h"
#include "framework/app/GameActionController.h"
#include "fuzz/FuzzTarget.h"
#include "fuzz/StrictUtf8.h"
#include "tests/support/ServiceDoubles.h"

namespace keld {
namespace {

// The shown text after the prefix; aborts when the line is not "prefix text 65 5.0".
std::string chatFuzzShownText(const std::string& call, const std::string& prefix) {
    const std::string head = "message " + prefix;
    const std::string tail = " 65 5.0";
    if (call.size() < head.size() + tail.size() || call.compare(0, head.size(), head) != 0 ||
        call.compare(call.size() - tail.size(), tail.size(), tail) != 0) {
        std::abort();
    }
    return call.substr(head.size(), call.size() - head.size() - tail.size());
}

void chatFuzzCheckText(const std::string& text) {
    if (text.size() > 63 || !fuzzStrictUtf8(text)) std::abort();
    if (text.find('[') != std::string::npos || text.find(']') != std::string::npos) std::abort();
}

}  // namespace
}  // namespace keld

KELD_FUZZ_TARGET(chat_message)(const uint8_t* data, size_t size) {
    using namespace keld;
    if (size < 1) return 0;
    const int sender = int(int8_t(data[0]));
    const uint8_t* body = data + 1;
    const auto length = int32_t(size - 1);

    test::RecordingTopLayer top;
    setTopLayerInterface(&top);
    GameActionController controller;
    controller.receiveMessage(sender, GameActionController::kChatMessage, body, length);
    if (top.calls.size() > 1) std::abort();
    if (!top.calls.empty()) {
        chatFuzzCheckText(chatFuzzShownText(top.calls[0], GameActionController::chatLineFrom(sender, "")));
    }

    const std::string raw(reinterpret_cast<const char*>(body), size_t(length));
    const std::string cut = GameActionController::cutChatText(raw);
    if (cut.size() > 63 || raw.compare(0, cut.size(), cut) != 0) std::abort();
    top.calls.clear();
    controller.sendChatMessage(raw, (data[0] & 1) != 0);
    if (top.calls.size() != 1) std::abort();
    const std::string shown = chatFuzzShownText(top.calls[0], "You: ");
    if (shown.size() > 63) std::abort();
    if (fuzzStrictUtf8(raw)) chatFuzzCheckText(shown);
    setTopLayerInterface(nullptr);
    return 0;
}
