// The particle shape of an emitter: the shape text read at the first trigger
// and the object each particle of a solid shape shows.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "engine/core/string/TextParse.h"
#include "engine/particles/ParticleEmitter.h"
#include "engine/scene/model/Model.h"
#include "engine/scene/primitive/Box.h"
#include "engine/scene/primitive/Cylinder.h"
#include "engine/scene/primitive/Sphere.h"
#include "engine/scene/primitive/Tube.h"

namespace keld {

namespace {

constexpr int32_t kShapeParamSlots = 9;

int32_t shapeWordKind(std::string_view word) {
    if (word == "box") return kShapeObjectBox;
    if (word == "tube") return kShapeObjectTube;
    if (word == "sphere") return kShapeObjectSphere;
    if (word == "cylinder") return kShapeObjectCylinder;
    return kShapeObjectQuad;
}

}  // namespace

void ParticleEmitter::parseShape() {
    shapeKind = kShapeObjectQuad;
    if (shapeText.find(".rkm2") != std::string::npos) {
        shapeKind = kShapeObjectModel;
        return;
    }
    if (shapeText.find(',') == std::string::npos) return;
    std::string text = shapeText;
    for (char& ch : text) {
        if (ch >= 'A' && ch <= 'Z') ch = char(ch - 'A' + 'a');
    }
    std::vector<std::string_view> words;
    std::string_view rest(text);
    while (!rest.empty()) {
        const size_t comma = rest.find(',');
        const std::string_view word = rest.substr(0, comma);
        if (!word.empty()) words.push_back(word);
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    if (words.empty()) return;
    const int32_t kind = shapeWordKind(words[0]);
    if (kind == kShapeObjectQuad) return;
    shapeKind = kind;
    int32_t numbers = 0;
    for (size_t i = 1; i < words.size(); ++i) {
        ++shapeParamCount;
        if (isNumber(words[i])) {
            // Nine slots: further numbers are counted but not kept.
            if (numbers < kShapeParamSlots) shapeParams[numbers++] = std::strtof(std::string(words[i]).c_str(), nullptr);
        } else {
            shapeMaterial = std::string(words[i]);
        }
    }
}

// The shape parameters in the argument orders of the primitives' constructors.
DisplayObject* ParticleEmitter::makeShapeObject() {
    const int32_t c = shapeParamCount;
    const float* p = shapeParams;
    const auto given = [c](int32_t index) { return c > index; };
    const auto count = [](float v) { return truncateToInt32(v); };
    switch (shapeKind) {
        case kShapeObjectModel: {
            auto* model = new Model(shapeText);
            if (!shapeModelParts.empty()) {
                model->setAllMeshesVisible(false);
                for (const std::string& part : shapeModelParts) {
                    if (model->hasMesh(part)) model->setMeshVisible(part, true);
                }
            }
            return model;
        }
        case kShapeObjectSphere: {
            const float radius = given(0) ? p[0] : 1.0f;
            const int32_t segments = given(1) ? count(p[1]) : 6;
            const int32_t rings = given(2) ? count(p[2]) : 6;
            return new Sphere(segments, rings, radius);
        }
        case kShapeObjectBox: {
            const std::string texture = given(3) ? shapeMaterial : std::string();
            const int32_t uv = given(4) ? std::clamp(count(p[3]), 0, 255) : 0;
            const bool inverted = given(5) && p[4] != 0.0f;
            return new Box(texture, uint8_t(uv), inverted, given(0) ? p[0] : 1.0f, given(1) ? p[1] : 1.0f,
                           given(2) ? p[2] : 1.0f, given(6) ? p[5] : 1.0f, given(7) ? p[6] : 1.0f,
                           given(8) ? p[7] : 1.0f);
        }
        case kShapeObjectTube:
            return new Tube(given(3) ? count(p[3]) : 6, given(8) && p[8] != 0.0f, given(0) ? p[0] : 1.0f,
                            given(1) ? p[1] : 1.0f, given(2) ? p[2] : 1.0f, given(4) ? p[4] : 1.0f,
                            given(5) ? p[5] : 1.0f, given(6) ? p[6] : 0.0f, given(7) ? p[7] : 0.0f);
        case kShapeObjectCylinder:
            return new Cylinder(given(3) ? count(p[3]) : 6, true, true, given(0) ? p[0] : 1.0f,
                                given(1) ? p[1] : 1.0f, given(2) ? p[2] : 1.0f, 0.0f, 0.0f);
        default:
            return nullptr;
    }
}

}  // namespace keld
