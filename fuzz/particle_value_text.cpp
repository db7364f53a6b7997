// Keyframe value texts from definitions: the first byte picks the track, the
// rest is split at newlines into texts. Each text is parsed and its terms are
// applied with operands taken from the input; the parse keeps its ranges
// ordered and the track order a permutation.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/string/Strings.h"
#include "engine/core/string/Utf8.h"
#include "engine/graphics/recording/RecordingGraphics.h"
#include "engine/particles/ParticleEmitter.h"
#include "fuzz/FuzzTarget.h"

namespace {

std::vector<int32_t> namedTracks() {
    std::vector<int32_t> order;
    for (int32_t id = 0; id < keld::kTrackCount; ++id) {
        if (id != 14) order.push_back(id);
    }
    return order;
}

// A range holds a variable reference when a piece begins with "var".
bool hasVariableReference(std::string_view text) {
    for (const std::string& piece : keld::splitString(keld::removeCharacters(text, " "), ",")) {
        if (piece.size() >= 3 && piece.starts_with("var")) return true;
    }
    return false;
}

}  // namespace

KELD_FUZZ_TARGET(particle_value_text)(const uint8_t* data, size_t size) {
    static keld::ParticleEmitter* emitter = [] {
        keld::startRecordingGraphics(keld::RecordingProfile::MesaEs3, 64, 64);
        auto* e = new keld::ParticleEmitter();
        e->setVariable("speed", 2.0f);
        e->setVariable("varneg", -1.5f);
        e->setVariable("big", 3.0e38f);
        return e;
    }();
    if (size < 1) return 0;
    const int32_t track = int32_t(data[0] % keld::kTrackCount);
    const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::vector<int32_t> named = namedTracks();
    emitter->trackOrder = named;
    emitter->currentTrack = track;

    uint32_t mix = 2166136261u;
    for (size_t i = 0; i < size; ++i) mix = (mix ^ data[i]) * 16777619u;
    keld::RandomState state{int32_t(mix), int32_t(mix >> 7)};
    emitter->currentRandomState = &state;

    for (const std::string& text : keld::splitString(input, "\n")) {
        float minimum = 0.0f;
        float maximum = 0.0f;
        keld::TermList terms;
        emitter->parseValueText(text, minimum, maximum, terms);
        if (!hasVariableReference(text) && !(minimum <= maximum)) std::abort();
        std::vector<int32_t> sorted = emitter->trackOrder;
        std::sort(sorted.begin(), sorted.end());
        if (sorted != named) std::abort();

        keld::Term whole;
        keld::parseTerm(whole, text);
        terms.push_back(whole);
        float value = minimum;
        for (const keld::Term& term : terms) {
            mix = mix * 1664525u + 1013904223u;
            float operand;
            const uint32_t bits = mix;
            std::memcpy(&operand, &bits, sizeof operand);
            emitter->size = (mix & 1u) ? 2.0f : -0.5f;
            keld::applyTerm(term, *emitter, value, (mix & 2u) != 0, operand);
            keld::applyTerm(term, *emitter, maximum, (mix & 4u) != 0, float(int32_t(mix >> 16)));
        }
    }
    emitter->currentRandomState = nullptr;
    return 0;
}
