#pragma once
// A sound to play, as text fields, focus managers and progress bars embed it.
// Plain data: the sound subsystem plays it.
#include <cstdint>
#include <string>

namespace keld {

struct SoundDefinition {
    SoundDefinition() = default;
    SoundDefinition(const std::string& file, int32_t volumeGroup, const std::string& cooldownKey, uint8_t loop,
                    uint8_t hasOffset, float volume, float delay, float cooldown, float chance, float offsetX,
                    float offsetY, float offsetZ)
        : name(file),
          fileName(file),
          volume(volume),
          delay(delay),
          volumeGroup(volumeGroup),
          loop(loop),
          chance(chance),
          cooldownKey(cooldownKey),
          cooldown(cooldown),
          hasOffset(hasOffset),
          offsetX(offsetX),
          offsetY(offsetY),
          offsetZ(offsetZ) {}

    std::string name;
    // Empty: no sound.
    std::string fileName;
    float volume = 1.0f;
    // Seconds; above 0 the play is delayed.
    float delay = 0.0f;
    // Negative: the current group.
    int32_t volumeGroup = -1;
    uint8_t loop = 0;
    uint8_t enabled = 1;
    // 1 or more always plays.
    float chance = 1.0f;
    // Empty: the file name.
    std::string cooldownKey;
    // Least time between plays of the same key.
    float cooldown = 0.0f;
    uint8_t hasOffset = 0;
    float offsetX = 0.0f, offsetY = 0.0f, offsetZ = 0.0f;
    uint8_t variantCount = 0;
    uint8_t firstVariant = 1;
    uint8_t flags = 255;
    // Bit 0: play at the listener.
    int32_t relativeToListener = 0;
};

}  // namespace keld
