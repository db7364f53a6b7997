#include "framework/fighters/StateSnapshot.h"

#include <cmath>
#include <cstring>

namespace keld {

namespace {

void putWord(uint8_t* at, uint32_t word) {
    for (int i = 0; i < 4; ++i) at[i] = uint8_t(word >> (8 * i));
}

uint32_t takeWord(const uint8_t* at) {
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

void putFloat(uint8_t* at, float value) {
    uint32_t word = 0;
    std::memcpy(&word, &value, 4);
    putWord(at, word);
}

float takeFloat(const uint8_t* at) {
    const uint32_t word = takeWord(at);
    float value = 0.0f;
    std::memcpy(&value, &word, 4);
    return value;
}

constexpr int32_t kNameOffset = 44;

}  // namespace

void StateSnapshot::write(uint8_t* bytes) const {
    putWord(bytes, uint32_t(unitNumber));
    putWord(bytes + 4, uint32_t(targetUnit));
    for (int i = 0; i < 3; ++i) putFloat(bytes + 8 + 4 * i, position[i]);
    for (int i = 0; i < 3; ++i) putFloat(bytes + 20 + 4 * i, rotation[i]);
    putFloat(bytes + 32, hp);
    putFloat(bytes + 36, frame);
    putFloat(bytes + 40, speed);
    // Always terminated, even when a caller filled all 32 characters.
    const size_t length = strnlen(name, kNameLength);
    std::memcpy(bytes + kNameOffset, name, length);
    std::memset(bytes + kNameOffset + length, 0, sizeof name - length);
}

bool StateSnapshot::read(const uint8_t* bytes, int32_t length) {
    if (!bytes || length != kBytes) return false;
    StateSnapshot r;
    r.unitNumber = int32_t(takeWord(bytes));
    r.targetUnit = int32_t(takeWord(bytes + 4));
    for (int i = 0; i < 3; ++i) r.position[i] = takeFloat(bytes + 8 + 4 * i);
    for (int i = 0; i < 3; ++i) r.rotation[i] = takeFloat(bytes + 20 + 4 * i);
    r.hp = takeFloat(bytes + 32);
    r.frame = takeFloat(bytes + 36);
    r.speed = takeFloat(bytes + 40);
    if (!r.isFinite()) return false;
    const auto* text = reinterpret_cast<const char*>(bytes + kNameOffset);
    std::memcpy(r.name, text, strnlen(text, kNameLength));
    *this = r;
    return true;
}

bool StateSnapshot::isFinite() const {
    for (float v : {position[0], position[1], position[2], rotation[0], rotation[1], rotation[2], hp, frame, speed}) {
        if (!std::isfinite(v)) return false;
    }
    return true;
}

void StateSnapshot::setName(const std::string& text) {
    std::memset(name, 0, sizeof name);
    std::memcpy(name, text.c_str(), strnlen(text.c_str(), kNameLength));
}

std::string StateSnapshot::nameText() const { return std::string(name, strnlen(name, kNameLength)); }

}  // namespace keld
