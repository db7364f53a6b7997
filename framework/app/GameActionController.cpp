#include "framework/app/GameActionController.h"

#include <algorithm>
#include <cstring>

#include "engine/app/GameNetwork.h"
#include "engine/core/object/TopLayerForwarders.h"
#include "engine/localisation/Labels.h"
#include "engine/network/Lockstep.h"
#include "engine/sound/SoundManager.h"

namespace keld {

GameActionController::GameActionController() { className_ = "GameActionController"; }

GameActionController::~GameActionController() = default;

IGameNetwork* GameActionController::lockstepNetwork() {
    if (auto* matched = dynamic_cast<Lockstep*>(&lockstep())) return matched->network();
    return IGameNetwork::instance();
}

void GameActionController::showChatLine(const std::string& line) const {
    showNotification(line, chatNotificationKind, kChatSeconds);
    const auto* matched = dynamic_cast<const Lockstep*>(&lockstep());
    if (matched && !matched->chatSoundName.empty()) SoundManager::play(matched->chatSoundName);
}

// --- Writing -------------------------------------------------------------------

void GameActionController::writeMessage(int kind) {
    if (kind == kChatMessage) writeChatBody(lockstep().recordSequence());
}

void GameActionController::writeChatBody(int32_t sequence) {
    std::string line;
    if (sequence == 0) {
        if (!unreliableLines_.empty()) {
            line = std::move(unreliableLines_.front());
            unreliableLines_.pop_front();
        }
    } else {
        const auto sent = sentLines_.find(sequence);
        if (sent != sentLines_.end()) {
            line = sent->second;
        } else {
            if (!reliableLines_.empty()) {
                line = std::move(reliableLines_.front());
                reliableLines_.pop_front();
            }
            // Only the oldest pending record goes out, so every older
            // sequence has been acknowledged by now.
            sentLines_.erase(sentLines_.begin(), sentLines_.lower_bound(sequence));
            sentLines_[sequence] = line;
        }
    }
    uint8_t body[kChatBodyBytes] = {};
    std::memcpy(body, line.data(), std::min(line.size(), size_t(kChatTextBytes)));
    if (IGameNetwork* network = lockstepNetwork()) network->appendToMessage(body, kChatBodyBytes, false);
}

void GameActionController::sendChatMessage(const std::string& text, bool reliable) {
    const std::string line = cutChatText(text);
    IGameNetwork* network = lockstepNetwork();
    if (network && network->isInMatch()) {
        std::deque<std::string>& lines = reliable ? reliableLines_ : unreliableLines_;
        if (lines.size() >= kChatQueueLimit) lines.pop_front();
        lines.push_back(line);
        lockstep().sendActions(kChatMessage, reliable);
    }
    showChatLine("You: " + escapeLabelArgument(line));
}

// --- Reading -------------------------------------------------------------------

void GameActionController::receiveMessage(int sender, int kind, const uint8_t* bytes, int32_t length) {
    if (kind != kChatMessage) {
        readMessage(sender, kind, bytes, length);
        return;
    }
    std::string text;
    if (!readChatText(bytes, length, text)) return;
    showChatLine(chatLineFrom(sender, text));
}

std::string GameActionController::chatLineFrom(int sender, const std::string& text) {
    std::string name;
    IGameNetwork* network = lockstepNetwork();
    if (const GameNetworkPlayer* player = network ? network->findPlayerByNumber(sender, true) : nullptr) {
        name = escapeLabelArgument(player->displayName.empty() ? player->alias : player->displayName);
    }
    // A peer that never named itself reads like an unknown one.
    if (name.empty()) name = "Player " + std::to_string(sender);
    return name + ": " + escapeLabelArgument(text);
}

bool GameActionController::readChatText(const uint8_t* bytes, int32_t length, std::string& text) {
    text.clear();
    if (!bytes || length <= 0) return false;
    const size_t limit = size_t(std::min(length, kChatBodyBytes));
    const void* nul = std::memchr(bytes, 0, limit);
    const size_t size = nul ? size_t(static_cast<const uint8_t*>(nul) - bytes) : limit;
    const std::string_view raw(reinterpret_cast<const char*>(bytes), size);
    if (raw.empty() || !isValidUtf8(raw)) return false;
    text = cutChatText(raw);
    return !text.empty();
}

// --- Text ------------------------------------------------------------------------

namespace {

// The byte length of the UTF-8 sequence that starts with `lead`; 0 for a
// byte that cannot start one.
size_t chatSequenceLength(uint8_t lead) {
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

}  // namespace

bool GameActionController::isValidUtf8(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        const auto lead = uint8_t(text[i]);
        const size_t n = chatSequenceLength(lead);
        if (n == 0 || n > text.size() - i) return false;
        for (size_t k = 1; k < n; ++k) {
            if ((uint8_t(text[i + k]) & 0xC0) != 0x80) return false;
        }
        if (n >= 3) {
            const auto second = uint8_t(text[i + 1]);
            // Overlong forms, surrogates and code points past U+10FFFF.
            if (lead == 0xE0 && second < 0xA0) return false;
            if (lead == 0xED && second > 0x9F) return false;
            if (lead == 0xF0 && second < 0x90) return false;
            if (lead == 0xF4 && second > 0x8F) return false;
        }
        i += n;
    }
    return true;
}

std::string GameActionController::cutChatText(std::string_view text) {
    // Whole characters: a sequence cut short, or a byte that starts none,
    // ends the line there.
    size_t end = 0;
    int characters = 0;
    while (end < text.size() && characters < kChatTextBytes) {
        const size_t n = chatSequenceLength(uint8_t(text[end]));
        if (n == 0 || n > text.size() - end || end + n > size_t(kChatTextBytes)) break;
        bool whole = true;
        for (size_t k = 1; k < n; ++k) whole = whole && (uint8_t(text[end + k]) & 0xC0) == 0x80;
        if (!whole) break;
        end += n;
        ++characters;
    }
    return std::string(text.substr(0, end));
}

}  // namespace keld
