#include "engine/sound/DefinedSound.h"

#include <vector>

#include "engine/core/math/Random.h"
#include "engine/display/text/SoundDefinition.h"
#include "engine/sound/ISoundEngine.h"
#include "engine/sound/Sound.h"
#include "engine/sound/SoundManager.h"

namespace keld {

namespace {

// Counts are signed bytes in the data files: above 127 reads as negative,
// that is no variant.
int32_t variantCount(const SoundDefinition& definition) { return static_cast<int8_t>(definition.variantCount); }

int32_t firstVariant(const SoundDefinition& definition) {
    const int32_t first = static_cast<int8_t>(definition.firstVariant);
    return first < 1 ? 1 : first;
}

}  // namespace

std::string DefinedSound::fileName(const SoundDefinition& definition, int32_t variant) {
    const std::string& name = definition.fileName;
    if (name.empty()) return std::string();
    std::vector<std::string> pieces;
    size_t from = 0;
    for (size_t dot = name.find('.'); dot != std::string::npos; dot = name.find('.', from)) {
        pieces.push_back(name.substr(from, dot - from));
        from = dot + 1;
    }
    pieces.push_back(name.substr(from));
    std::string result = name;
    if (pieces.size() < 2) {
        result += ".wav";
        pieces.push_back("wav");
    }
    if (variant < 0) return result;
    result = pieces.front();
    for (size_t i = 1; i + 1 < pieces.size(); ++i) result += "." + pieces[i];
    result += std::to_string(variant) + "." + pieces.back();
    return result;
}

int32_t DefinedSound::chooseVariant(const SoundDefinition& definition) {
    const int32_t count = variantCount(definition);
    const int32_t first = firstVariant(definition);
    if (count < 1) return -1;
    if (count == 1) return first;
    auto found = lastVariants.find(definition.fileName);
    if (found != lastVariants.end()) return found->second;
    const int32_t chosen = localRandomInt(first, first + count - 1);
    lastVariants[definition.fileName] = chosen;
    return chosen;
}

void DefinedSound::advanceVariant(const SoundDefinition& definition) {
    const int32_t count = variantCount(definition);
    const int32_t first = firstVariant(definition);
    if (count < 1) return;
    if (count == 1) {
        lastVariants[definition.fileName] = first;
        return;
    }
    auto found = lastVariants.find(definition.fileName);
    if (found == lastVariants.end()) {
        lastVariants[definition.fileName] = localRandomInt(first, first + count - 1);
        return;
    }
    int32_t step = 1;
    if (count == 3) step = localRandomInt(1, 2);
    if (count >= 4) step = localRandomInt(1, 3);
    const int32_t next = found->second + step;
    found->second = next < first + count ? next : first;
}

Sound* DefinedSound::play(const SoundDefinition& definition) {
    if (definition.hasOffset) {
        return playAt(definition, definition.loop != 0, 0.0f, 0.0f, 0.0f, SoundManager::defaultReferenceDistance);
    }
    const float* at = ISoundEngine::current()->listenerPosition;
    return playAt(definition, definition.loop != 0, at[0], at[1], at[2], SoundManager::kNonPositionalDistance);
}

Sound* DefinedSound::playAt(const SoundDefinition& definition, bool loop, float x, float y, float z,
                            float referenceDistance) {
    if (definition.fileName.empty() || !definition.enabled) return nullptr;
    if (definition.chance < 1.0f && !localRandomChance(definition.chance)) return nullptr;
    if (definition.relativeToListener & 1) {
        const float* at = ISoundEngine::current()->listenerPosition;
        x = at[0];
        y = at[1];
        z = at[2];
    }
    if (definition.hasOffset) {
        x += definition.offsetX;
        y += definition.offsetY;
        z += definition.offsetZ;
    }
    const std::string name = fileName(definition, chooseVariant(definition));
    const int32_t remembered = SoundManager::currentVolumeGroup;
    if (definition.volumeGroup >= 0) SoundManager::currentVolumeGroup = definition.volumeGroup;
    loop = loop || definition.loop != 0;
    Sound* sound = nullptr;
    const auto finishPlay = [&](Sound* made) {
        if (!made) return;
        made->setGain(definition.volume);
        if (referenceDistance == SoundManager::kNonPositionalDistance) made->nonPositional = true;
        advanceVariant(definition);
    };
    if (definition.cooldown > 0.0f) {
        const std::string& key = definition.cooldownKey.empty() ? definition.fileName : definition.cooldownKey;
        const bool blocked = key.empty() || SoundManager::throttleTable.count(key) != 0;
        if (!blocked && definition.delay > 0.0f) {
            SoundManager::throttleTable[key] = definition.cooldown;
            SoundManager::playSoundDelayed(name, loop, definition.delay, x, y, z, referenceDistance, -1.0f);
            advanceVariant(definition);
        } else if (!blocked) {
            sound = SoundManager::playSound(name, loop, x, y, z, SoundManager::defaultReferenceDistance, -1.0f);
            if (sound) SoundManager::throttleTable[key] = definition.cooldown;
            finishPlay(sound);
        }
    } else if (definition.delay > 0.0f) {
        SoundManager::playSoundDelayed(name, loop, definition.delay, x, y, z, referenceDistance, -1.0f);
        advanceVariant(definition);
    } else {
        sound = SoundManager::playSound(name, loop, x, y, z, referenceDistance, -1.0f);
        finishPlay(sound);
    }
    SoundManager::currentVolumeGroup = remembered;
    return sound;
}

}  // namespace keld
