#pragma once
// Plays a SoundDefinition: the file name with its numbered variants, volume,
// delay, chance, cool-down, volume group and offset. Game thread.

#include <cstdint>
#include <map>
#include <string>

namespace keld {

class Sound;
struct SoundDefinition;

class DefinedSound {
public:
    // File name -> the variant last chosen for it.
    static inline std::map<std::string, int32_t> lastVariants;

    // With an offset: at the offset with the default reference distance;
    // otherwise at the listener, not positional.
    static Sound* play(const SoundDefinition& definition);
    // Null when nothing plays at once (a delayed sound included).
    static Sound* playAt(const SoundDefinition& definition, bool loop, float x, float y, float z,
                         float referenceDistance);
    // The file name with `variant` before its extension ("hit.wav", 3 ->
    // "hit3.wav"); a name without one ends in ".wav". No variant below 0.
    static std::string fileName(const SoundDefinition& definition, int32_t variant);
    // The variant the next play uses; -1 none.
    static int32_t chooseVariant(const SoundDefinition& definition);
    // Steps the remembered variant after a play, never to the same one.
    static void advanceVariant(const SoundDefinition& definition);
};

}  // namespace keld
