#include "tools/stand_in_models/StandInFighter.h"

#include <cmath>
#include <memory>

#include "engine/resources/model/Rkm2Collection.h"
#include "engine/resources/model/Rkm2Model.h"
#include "tools/stand_in_models/AnimFileWriter.h"
#include "tools/stand_in_models/StandInBuild.h"
#include "tools/stand_in_models/StandInModels.h"

namespace keld::standin {

namespace {

// Fine enough for the fighter (10 high), wide enough for the ground (±255).
constexpr float kFighterPositionScale = 1024.0f;
constexpr float kGroundPositionScale = 128.0f;

struct ClipFrames {
    const char* name;
    int start;
    int end;
};

// Each clip `seconds x 30` frames long, one frame apart from the next.
std::vector<ClipFrames> clipFrames() {
    std::vector<ClipFrames> out;
    int start = 0;
    for (const FighterClip& clip : fighterClips()) {
        const int span = int(std::lround(clip.seconds * 30.0f));
        out.push_back({clip.name, start, start + span});
        start += span + 1;
    }
    return out;
}

int lastFrame() { return clipFrames().back().end; }

std::string clipRanges() {
    std::string ranges;
    for (const ClipFrames& clip : clipFrames()) ranges += build::rangeMarkup(clip.name, clip.start, clip.end);
    return ranges;
}

std::unique_ptr<Rkm2Collection> newCollection(const std::string& name, float positionScale, int frames) {
    auto c = std::make_unique<Rkm2Collection>();
    c->name = name;
    c->version = 1.03f;
    c->positionScale = positionScale;
    c->positionScaleInverse = 1.0f / positionScale;
    c->setTimeline(1, frames);
    c->timeline.frameOfKey = {0};
    build::addMaterial(*c, "skin");
    return c;
}

constexpr std::array<float, 3> kLegsCentre{0.0f, 2.5f, 0.0f}, kLegsHalf{2.0f, 2.5f, 1.5f};
constexpr std::array<float, 3> kBodyCentre{0.0f, 7.0f, 0.0f}, kBodyHalf{3.0f, 2.0f, 2.0f};
constexpr std::array<float, 3> kShootPoint{0.0f, 7.0f, 3.0f};
constexpr float kSpineHeight = 5.0f;

std::unique_ptr<Rkm2Collection> skinnedFighter() {
    auto c = newCollection("fighter.rkm2", kFighterPositionScale, lastFrame() + 1);
    c->bones.resize(2);
    c->bones[0].index = 0;
    c->bones[0].name = "root";
    c->bones[1].index = 1;
    c->bones[1].name = "spine";
    c->bones[1].parentName = "root";
    c->bones[1].position[1] = kSpineHeight;
    build::addBox(*c, "body", kBodyCentre, kBodyHalf);
    build::bindToBones(*c->meshes.back(), 1);
    build::addBox(*c, "legs", kLegsCentre, kLegsHalf);
    build::bindToBones(*c->meshes.back(), 0);
    c->pointNames = {"shoot"};
    c->pointBones = {1};
    c->pointPositions = {{{kShootPoint[0], kShootPoint[1] - kSpineHeight, kShootPoint[2]}}};
    c->pointRotations = {{{0, 0, 0}}};
    build::setBounds(*c);
    return c;
}

std::unique_ptr<Rkm2Collection> frameFighter() {
    auto c = newCollection("fighter_frames.rkm2", kFighterPositionScale, lastFrame() + 1);
    build::addBox(*c, "body", kBodyCentre, kBodyHalf);
    build::addBox(*c, "legs", kLegsCentre, kLegsHalf);
    build::setBounds(*c);
    build::addDummy(*c, "shoot", {{{kShootPoint[0], kShootPoint[1], kShootPoint[2], 0, 0, 0}}});
    return c;
}

std::unique_ptr<Rkm2Collection> groundModel() {
    auto c = newCollection("ground.rkm2", kGroundPositionScale, 1);
    std::vector<build::Vertex> vertices;
    std::vector<uint16_t> triangles;
    build::boxGeometry({0.0f, -0.5f, 0.0f}, {200.0f, 0.5f, 200.0f}, vertices, triangles);
    build::boxGeometry({100.0f, 5.0f, 100.0f}, {20.0f, 5.0f, 20.0f}, vertices, triangles);
    build::fillMesh(*c, build::addMesh(*c, "ground"), vertices, triangles);
    build::setBounds(*c);
    return c;
}

std::unique_ptr<Rkm2Collection> partModel() {
    auto c = newCollection("part.rkm2", build::kPositionScale, 1);
    build::addBox(*c, "part", {0.0f, 1.0f, 0.0f}, {1.0f, 1.0f, 1.0f});
    build::setBounds(*c);
    return c;
}

// Two texture sets, so that a part's variant can be told.
std::string partSideFile() {
    const std::string set = build::text("texture", "ground.png");
    return build::text("model", build::text("materialSets", build::materialMarkup("skin", "ground.png")) +
                                    build::text("textureSets", set + set)) +
           "\n";
}

// Each clip sways the spine about y and nods it about x once over its length.
AnimFile fighterAnimation() {
    AnimFile file;
    file.bones = {{"root", "root"}, {"spine", "spine"}};
    const float pi = 3.14159265f;
    file.angles.resize(size_t(lastFrame() + 1), {Angles{0, 0, 0}, Angles{0, 0, 0}});
    file.rootOffsets.resize(file.angles.size(), Angles{0, 0, 0});
    int index = 0;
    for (const ClipFrames& clip : clipFrames()) {
        const float amplitude = 5.0f + float(index++ % 4) * 5.0f;
        for (int f = clip.start; f <= clip.end; ++f) {
            const float t = float(f - clip.start) / float(clip.end - clip.start);
            file.angles[size_t(f)][1] = {amplitude * std::sin(pi * t), amplitude * std::sin(2.0f * pi * t), 0.0f};
        }
    }
    return file;
}

}  // namespace

const std::vector<FighterClip>& fighterClips() {
    static const std::vector<FighterClip> clips = {
        {"idle", 1.0f},   {"walk", 0.8f},     {"walk_right", 0.8f}, {"strafe", 0.8f},       {"hit", 0.4f},
        {"hit1", 0.4f},   {"attack", 0.6f},   {"attack1", 0.6f},    {"death", 1.2f},        {"knockback", 0.5f},
        {"knockdown", 0.8f}, {"getup", 0.6f}, {"dash", 0.3f},       {"dig", 0.5f},          {"stun", 1.0f},
        {"idle_to_stun", 0.3f}, {"stun_to_idle", 0.3f},
        // Variants: "hit" numbered with a gap after 2, "cheer" only numbered.
        {"hit2", 0.4f},   {"hit4", 0.4f},     {"cheer1", 0.5f},
    };
    return clips;
}

std::vector<std::pair<std::string, std::string>> fighterFiles() {
    std::vector<std::pair<std::string, std::string>> files;
    const std::string ranges = clipRanges();
    const std::pair<std::unique_ptr<Rkm2Collection>, std::string> models[] = {
        {skinnedFighter(), build::sideFile("skin", "fighter.png", ranges)},
        {frameFighter(), build::sideFile("skin", "fighter.png", ranges)},
        {groundModel(), build::sideFile("skin", "ground.png", "")},
        {partModel(), partSideFile()},
    };
    for (const auto& [model, side] : models) {
        std::string bytes = model->writeToBytes();
        if (bytes.empty()) return {};
        files.emplace_back(model->name, std::move(bytes));
        files.emplace_back(Rkm2Collection::sideFileName(model->name), side);
    }
    files.emplace_back("fighter.anim", writeAnimFile(fighterAnimation()));
    const std::vector<uint8_t> fighter = tubeTexture();
    const std::vector<uint8_t> ground = boxTexture();
    files.emplace_back("fighter.png", std::string(fighter.begin(), fighter.end()));
    files.emplace_back("ground.png", std::string(ground.begin(), ground.end()));
    return files;
}

}  // namespace keld::standin
