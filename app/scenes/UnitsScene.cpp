#include "app/scenes/UnitsScene.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/math/Random.h"
#include "engine/core/os/Log.h"
#include "engine/display/Layer2D.h"
#include "engine/display/Layer3D.h"
#include "engine/display/text/TextField.h"
#include "engine/localisation/CharacterSet.h"
#include "engine/particles/ParticleModule.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Light.h"
#include "engine/scene/model/Model.h"
#include "game/effects/GameEffects.h"
#include "game/services/IGameState.h"
#include "game/units/UnitData.h"
#include "game/units/UnitTable.h"
#include "game/units/kinds/UnitContentLog.h"
#include "game/units/unit/Unit.h"
#include "platform/linux/LaunchScenes.h"

namespace keld::app {

namespace {

using UL = UnitsSceneLayout;

constexpr float kUnitsRadiansPerDegree = 3.14159265f / 180.0f;
constexpr const char* kUnitsGroundModel = "ground.rkm2";
constexpr const char* kUnitsLabelFont = "Arial.ttf";
constexpr int32_t kUnitsLabelSize = 3;
constexpr float kUnitsLabelWidth = 40.0f;
constexpr float kUnitsLabelHeight = 12.0f;
// Half a four-digit id's width, and the drop below its point.
constexpr float kUnitsLabelLead = 10.0f;
constexpr float kUnitsLabelDrop = 4.0f;

bool inUnitsGrid(int32_t type) { return type >= UL::kFirstType && type <= UL::kLastType; }

// Widens lo/hi by the object's place and the visible meshes of its models
// and those under it, in its parent's space (offsets and scales; turns are left out, a
// bound is near enough).
void growUnitsBounds(DisplayObject& o, const Vector3& offset, const Vector3& scale, float lo[3], float hi[3]) {
    const Vector3 at{offset.x + o.x * scale.x, offset.y + o.y * scale.y, offset.z + o.z * scale.z};
    const Vector3 s{scale.x * std::fabs(o.scaleX), scale.y * std::fabs(o.scaleY), scale.z * std::fabs(o.scaleZ)};
    // A holder without meshes (a floating light's) still places what it holds.
    const float place[3] = {at.x, at.y, at.z};
    for (int i = 0; i < 3; ++i) {
        lo[i] = std::min(lo[i], place[i]);
        hi[i] = std::max(hi[i], place[i]);
    }
    if (auto* model = dynamic_cast<Model*>(&o)) {
        float a[3], b[3];
        model->getBounds(a, b);
        if (a[0] <= b[0]) {
            const float origin[3] = {at.x, at.y, at.z}, factor[3] = {s.x, s.y, s.z};
            for (int i = 0; i < 3; ++i) {
                lo[i] = std::min(lo[i], origin[i] + a[i] * factor[i]);
                hi[i] = std::max(hi[i], origin[i] + b[i] * factor[i]);
            }
        }
    }
    for (int32_t i = 0; i < o.getNumChildren(); ++i) {
        if (DisplayObject* child = o.getChildAt(i)) growUnitsBounds(*child, at, s, lo, hi);
    }
}

// The magnification that keeps the unit (at its own scale) within reach of
// its cell's centre, at most the layout's.
float unitsMagnification(Unit& u) {
    float lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1e9f, -1e9f, -1e9f};
    const float s = u.unitScale;
    for (int32_t i = 0; i < u.getNumChildren(); ++i) {
        if (DisplayObject* child = u.getChildAt(i)) growUnitsBounds(*child, Vector3{}, Vector3{s, s, s}, lo, hi);
    }
    float own[3], ownHi[3];
    u.getBounds(own, ownHi);
    if (own[0] <= ownHi[0]) {
        for (int i = 0; i < 3; ++i) {
            lo[i] = std::min(lo[i], own[i] * s);
            hi[i] = std::max(hi[i], ownHi[i] * s);
        }
    }
    if (lo[0] > hi[0]) return UL::kUnitMagnification;
    float reach = std::max(hi[1], 0.0f);
    for (int i : {0, 2}) reach = std::max({reach, 2.0f * std::fabs(lo[i]), 2.0f * std::fabs(hi[i])});
    if (reach <= 0.0f) return UL::kUnitMagnification;
    return std::min(UL::kUnitMagnification, UL::kUnitReach / reach);
}

}  // namespace

UnitLevelRecords::UnitLevelRecords(int32_t level) : level_(level) {}

UnitLevelRecords::~UnitLevelRecords() = default;

SVData* UnitLevelRecords::getTeamData(int32_t team, int32_t id) {
    if (!findUnitEntry(id)) return nullptr;
    std::unique_ptr<UnitData>& r = records_[{team, id}];
    if (!r) {
        r = std::make_unique<UnitData>(id);
        r->level = level_;
        r->setUpData();
    }
    return r.get();
}

Vector3 unitsCellCentre(int32_t type) {
    if (!inUnitsGrid(type)) return Vector3{0.0f, 0.0f, 0.0f};
    const int32_t index = type - UL::kFirstType;
    const float middle = 0.5f * float(UL::kColumns - 1);
    const float column = float(index % UL::kColumns) - middle;
    const float row = float(index / UL::kColumns) - middle;
    return Vector3{column * UL::kSpacing, 0.0f, row * UL::kSpacing};
}

Vector2 unitsScreenPixel(const Vector3& point, int width, int height) {
    // The camera looks along -z, pitched down; the vertical field of view is
    // the camera's base one over the zoom, the horizontal one follows the
    // aspect.
    const float pitch = UL::kCameraPitch * kUnitsRadiansPerDegree;
    const Vector3 eye{UL::kCameraTarget.x, UL::kCameraTarget.y + UL::kCameraDistance * std::sin(pitch),
                      UL::kCameraTarget.z + UL::kCameraDistance * std::cos(pitch)};
    const Vector3 d{point.x - eye.x, point.y - eye.y, point.z - eye.z};
    const float up = d.y * std::cos(pitch) - d.z * std::sin(pitch);
    const float depth = -d.y * std::sin(pitch) - d.z * std::cos(pitch);
    if (depth <= 0.0f) return Vector2{-1.0f, -1.0f};
    const float tanHalf = std::tan(0.5f * Camera::kBaseFieldOfView / UL::kCameraZoom * kUnitsRadiansPerDegree);
    const float aspect = float(width) / float(height > 0 ? height : 1);
    const float nx = d.x / (depth * tanHalf * aspect);
    const float ny = up / (depth * tanHalf);
    return Vector2{(nx * 0.5f + 0.5f) * float(width), (0.5f - ny * 0.5f) * float(height)};
}

int32_t unitsSceneTeam(int32_t type) {
    const UnitEntry* entry = findUnitEntry(type);
    return entry && entry->side == 1 ? 1 : 3;
}

UnitsScene::UnitsScene(int32_t level) : level_(level), records_(std::make_unique<UnitLevelRecords>(level)) {
    // The kinds' glows and auras are the game's effects, blended as the
    // game's application blends particles.
    installGameEffects();
    setDefaultBlendMode(1);
    stateBefore_ = &gameState();
    setGameState(records_.get());
    addWorld();
    addUnits();
    addLabels();
    setScene(labels_.get(), world_.get());
    passJoin_.update(sceneLayer2D(), sceneLayer3D());
}

UnitsScene::~UnitsScene() {
    set2DLayer(nullptr);
    set3DLayer(nullptr);
    if (Layer2D* labels = labels_.get()) labels->destroy();
    if (Layer3D* world = world_.get()) {
        world->destroyAllChildren();
        world->destroy();
    }
    // The units go now, while their records and the game state they ask
    // still live.
    deleteDeferredObjects();
    setGameState(stateBefore_);
    uninstallGameEffects();
}

Layer3D* UnitsScene::world() const { return world_.get(); }
Layer2D* UnitsScene::labels() const { return labels_.get(); }
Model* UnitsScene::ground() const { return ground_.get(); }
Unit* UnitsScene::unit(int32_t type) const {
    return inUnitsGrid(type) ? units_[size_t(type - UL::kFirstType)].get() : nullptr;
}
TextField* UnitsScene::label(int32_t type) const {
    return inUnitsGrid(type) ? labelFields_[size_t(type - UL::kFirstType)].get() : nullptr;
}

void UnitsScene::addWorld() {
    auto* world = new Layer3D();
    world->setDestroyWhenReplaced(false);
    world->camera->setPortraitFieldOfView(false);
    world->followScreenSize();
    const float pitch = UL::kCameraPitch * kUnitsRadiansPerDegree;
    world->camera->setPosition(UL::kCameraTarget.x, UL::kCameraTarget.y + UL::kCameraDistance * std::sin(pitch),
                               UL::kCameraTarget.z + UL::kCameraDistance * std::cos(pitch));
    world->camera->setRotation(UL::kCameraPitch, 0.0f, 0.0f);
    world->camera->setZoom(UL::kCameraZoom);
    world->camera->updateMatrices();
    auto* sun = new Light(Light::Directional);
    const Vector3 d = UL::kSunDirection;
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    sun->direction[0] = d.x / length;
    sun->direction[1] = d.y / length;
    sun->direction[2] = d.z / length;
    world->addLight(sun);
    auto* ground = new Model(kUnitsGroundModel);
    ground->setScale(UL::kGroundScale, UL::kGroundScale, UL::kGroundScale);
    // The stand-in ground's floor carries a block (terrain for the movement
    // tests) that would stand under the grid's near right cells. Turned over,
    // the block hangs beneath the floor and the floor's underside, brought
    // down to height 0, is the top: flat under every cell.
    ground->setRotation(180.0f, 0.0f, 0.0f);
    float lo[3], hi[3];
    ground->getBounds(lo, hi);
    if (lo[1] <= hi[1]) ground->setPosition(0.0f, lo[1] * UL::kGroundScale, 0.0f);
    world->addChild(ground);
    ground_.reset(ground);
    world_.reset(world);
}

void UnitsScene::addUnits() {
    Layer3D* world = world_.get();
    UnitContentLog::reset();
    int built = 0;
    for (int32_t type = UL::kFirstType; type <= UL::kLastType; ++type) {
        seedRandom(UL::kSeed);
        seedLocalRandom(UL::kSeed);
        auto* u = new Unit(type, unitsSceneTeam(type), 0);
        const Vector3 at = unitsCellCentre(type);
        u->setPosition(at.x, at.y, at.z);
        // Facing the camera; the scale spawning would give it, magnified.
        u->setRotation(0.0f, 180.0f, 0.0f);
        const float scale = u->unitScale * unitsMagnification(*u);
        u->setScale(u->mirrored ? -scale : scale, scale, scale);
        world->addChild(u);
        if (u->hasAnimationNamed(u->idleAnimationName)) {
            u->playAnimationLooping(u->idleAnimationName, true, 0.0f);
            u->play();
        }
        units_.emplace_back(u);
        ++built;
    }
    logMessage("units: built %d", built);
    logMessage("units: content misses %d", int(UnitContentLog::misses().size()));
    for (const std::string& miss : UnitContentLog::misses()) logMessage("units: content miss %s", miss.c_str());
}

void UnitsScene::addLabels() {
    auto* labels = new Layer2D();
    labels->setDestroyWhenReplaced(false);
    if (languageCharacters().empty()) languageCharacters().addAscii();
    for (int32_t type = UL::kFirstType; type <= UL::kLastType; ++type) {
        auto* field = new TextField(kUnitsLabelFont, kUnitsLabelSize);
        field->width = kUnitsLabelWidth;
        field->height = kUnitsLabelHeight;
        field->setColorHex(int32_t(UL::kLabelRgb));
        field->setText(std::to_string(type));
        labels->addChild(field);
        labelFields_.emplace_back(field);
    }
    labels_.reset(labels);
    placeLabels();
}

void UnitsScene::placeLabels() {
    Layer3D* world = world_.get();
    if (!world) return;
    world->camera->updateMatrices();
    for (int32_t type = UL::kFirstType; type <= UL::kLastType; ++type) {
        TextField* field = label(type);
        if (!field) continue;
        const Vector3 c = unitsCellCentre(type);
        const Vector2 at = world->camera->worldToScreen(false, c.x, c.y, c.z + UL::kLabelForward);
        field->setPosition(at.x - kUnitsLabelLead, at.y - kUnitsLabelDrop, 0.0f);
    }
}

void UnitsScene::update() {
    KeldApplication::update();
    // The screen may change size.
    placeLabels();
    passJoin_.update(sceneLayer2D(), sceneLayer3D());
}

KeldApplication* newUnitsSceneApplication() { return new UnitsScene(5); }
KeldApplication* newUnitsLevel3SceneApplication() { return new UnitsScene(3); }
KeldApplication* newUnitsLevel1SceneApplication() { return new UnitsScene(1); }

void registerUnitsScenes() {
    if (linux_platform::isLaunchScene(kUnitsSceneName)) return;
    linux_platform::registerLaunchScene(kUnitsSceneName, "every unit kind at level 5 on a grid, each with its id",
                                        &newUnitsSceneApplication);
    linux_platform::registerLaunchScene(kUnitsLevel3SceneName, "every unit kind at level 3 on a grid, each with its id",
                                        &newUnitsLevel3SceneApplication);
    linux_platform::registerLaunchScene(kUnitsLevel1SceneName, "every unit kind at level 1 on a grid, each with its id",
                                        &newUnitsLevel1SceneApplication);
}

}  // namespace keld::app
