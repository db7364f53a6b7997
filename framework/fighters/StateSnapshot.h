#pragma once
// A fighter's visible state as one lockstep state record: 76 bytes,
// little-endian, as peers send it. Records come from other devices, so
// reading checks them: exactly kBytes, every float finite, the animation
// name cut at 31 characters (its NUL is never looked for past the record).

#include <cstdint>
#include <string>

namespace keld {

struct StateSnapshot {
    static constexpr int32_t kBytes = 76;
    // Characters of the name, its NUL not counted.
    static constexpr int32_t kNameLength = 31;

    int32_t unitNumber = 0;
    // -1 without a target.
    int32_t targetUnit = -1;
    float position[3] = {0.0f, 0.0f, 0.0f};
    // Degrees about x, y and z.
    float rotation[3] = {0.0f, 0.0f, 0.0f};
    float hp = 0.0f;
    // -1 while blended (bone-controller) animations play.
    float frame = -1.0f;
    // Playback speed; negative plays backwards.
    float speed = 1.0f;
    // NUL-terminated; the bytes after the NUL are 0.
    char name[32] = {};

    // The record's kBytes bytes.
    void write(uint8_t* bytes) const;
    // False, leaving the record unchanged, for a length other than kBytes or
    // any float that is not finite.
    bool read(const uint8_t* bytes, int32_t length);

    // Whether every float is finite.
    bool isFinite() const;
    // At most kNameLength characters; a longer name is cut.
    void setName(const std::string& text);
    // The name up to its NUL, at most kNameLength characters.
    std::string nameText() const;
};

}  // namespace keld
