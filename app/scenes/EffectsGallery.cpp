#include "app/scenes/EffectsGallery.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "app/scenes/EffectsGalleryWorld.h"
#include "engine/core/math/Random.h"
#include "engine/core/os/FrameClock.h"
#include "engine/core/os/Log.h"
#include "engine/display/Layer2D.h"
#include "engine/display/Layer3D.h"
#include "engine/localisation/CharacterSet.h"
#include "engine/particles/Effect.h"
#include "engine/particles/ParticleModule.h"
#include "engine/display/text/TextField.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Light.h"
#include "engine/scene/primitive/Box.h"
#include "game/effects/GameEffects.h"
#include "platform/linux/LaunchScenes.h"

namespace keld::app {

namespace {

using GL = EffectsGalleryLayout;

constexpr float kGalleryRadiansPerDegree = 3.14159265f / 180.0f;
// Launch scenes are plain factories: one per page slot.
constexpr int kPageSlots = 16;
constexpr const char* kLabelFontName = "Arial.ttf";
// Stage units from a station's point down to its label's top.
constexpr float kLabelDrop = 14.0f;
constexpr float kLabelWidth = 150.0f;
// Stage units left of the point where a label's text starts: short labels
// sit roughly centred under their station.
constexpr float kLabelLead = 18.0f;
constexpr float kLabelHeight = 12.0f;
constexpr const char* kGroundTexture = "effects_gallery_ground.png";
constexpr float kGroundTile = 100.0f;

std::vector<EffectsPage>& pageTable() {
    static std::vector<EffectsPage> pages;
    return pages;
}

template <int I>
KeldApplication* newGalleryPage() {
    return new EffectsGallery(pageTable()[size_t(I)]);
}

template <int... I>
constexpr std::array<linux_platform::LaunchSceneFactory, sizeof...(I)> pageFactories(std::integer_sequence<int, I...>) {
    return {&newGalleryPage<I>...};
}

constexpr auto kPageFactories = pageFactories(std::make_integer_sequence<int, kPageSlots>());

}  // namespace

Vector3 effectsGridPoint(int column, int row, int columns, int rows) {
    return Vector3{(float(column) - 0.5f * float(columns - 1)) * GL::kColumnSpacing, 0.0f,
                   (float(row) - 0.5f * float(rows - 1)) * GL::kRowSpacing};
}

std::vector<EffectsStation> effectsGridStations(const EffectsGridStation* table, size_t count, int columns, int rows) {
    std::vector<EffectsStation> stations;
    stations.reserve(count);
    for (size_t k = 0; k < count; ++k) {
        const EffectsGridStation& s = table[k];
        EffectsStation e;
        e.label = s.label;
        e.point = effectsGridPoint(s.column, s.row, columns, rows);
        e.spawn = s.spawn;
        e.period = s.period;
        e.ageAtFrame60 = s.age;
        stations.push_back(std::move(e));
    }
    return stations;
}

Vector2 effectsScreenPixel(const Vector3& point, int width, int height) {
    return effectsScreenPixel(EffectsCamera{}, point, width, height);
}

Vector2 effectsScreenPixel(const EffectsCamera& camera, const Vector3& point, int width, int height) {
    // The camera looks along -z, pitched down; the vertical field of view is
    // the camera's base one, the horizontal one follows the aspect.
    const float pitch = camera.pitch * kGalleryRadiansPerDegree;
    const Vector3 d{point.x - camera.position.x, point.y - camera.position.y, point.z - camera.position.z};
    const float up = d.y * std::cos(pitch) - d.z * std::sin(pitch);
    const float depth = -d.y * std::sin(pitch) - d.z * std::cos(pitch);
    if (depth <= 0.0f) return Vector2{-1.0f, -1.0f};
    const float tanHalf = std::tan(0.5f * Camera::kBaseFieldOfView * kGalleryRadiansPerDegree);
    const float aspect = float(width) / float(std::max(height, 1));
    const float nx = d.x / (depth * tanHalf * aspect);
    const float ny = up / (depth * tanHalf);
    return Vector2{(nx * 0.5f + 0.5f) * float(width), (ny * 0.5f + 0.5f) * float(height)};
}

Vector3 effectsCameraFocus(const EffectsCamera& camera) {
    const float pitch = camera.pitch * kGalleryRadiansPerDegree;
    const float down = std::sin(pitch);
    const Vector3& eye = camera.position;
    if (down <= 1e-3f || eye.y <= 0.0f) return Vector3{eye.x, 0.0f, eye.z};
    const float along = eye.y / down;
    return Vector3{eye.x, 0.0f, eye.z - along * std::cos(pitch)};
}

EffectsSpawnTimes effectsSpawnTimes(const EffectsStation& station) {
    EffectsSpawnTimes t;
    t.period = std::max(1, int(std::lround(station.period * GL::kFrameRate)));
    // A spawn on frame s has run (look - s + 1) frames at the look frame.
    t.first = GL::kLookFrame + 1 - std::max(1, int(std::lround(station.ageAtFrame60 * GL::kFrameRate)));
    while (t.first - t.period >= 1) t.first -= t.period;
    while (t.first < 1) t.first += t.period;
    return t;
}

bool EffectsSpawnTimes::due(int frame) const { return frame >= first && (frame - first) % period == 0; }

std::vector<int> effectsSpawnFrames(const EffectsStation& station, int lastFrame) {
    std::vector<int> frames;
    const EffectsSpawnTimes t = effectsSpawnTimes(station);
    for (int f = t.first; f <= lastFrame; f += t.period) frames.push_back(f);
    return frames;
}

const std::vector<EffectsPage>& effectsPages() { return pageTable(); }

const EffectsPage* findEffectsPage(const std::string& name) {
    for (const EffectsPage& p : pageTable()) {
        if (p.name == name) return &p;
    }
    return nullptr;
}

bool registerEffectsPage(const std::string& name, const std::string& summary, std::vector<EffectsStation> stations,
                         const EffectsCamera& camera) {
    std::vector<EffectsPage>& pages = pageTable();
    if (name.empty() || stations.empty() || findEffectsPage(name) || pages.size() >= size_t(kPageSlots)) return false;
    const std::string scene = "effects-" + name;
    const linux_platform::LaunchSceneFactory make = kPageFactories[pages.size()];
    pages.push_back(EffectsPage{name, summary, std::move(stations), camera});
    if (!linux_platform::registerLaunchScene(scene, summary, make)) {
        pages.pop_back();
        return false;
    }
    return true;
}

// --- The page ------------------------------------------------------------------------------

EffectsGallery::EffectsGallery(const EffectsPage& page) : page_(page) {
    setFrameRate(GL::kFrameRate);
    // The same picture every run; effects draw only from the local stream.
    seedLocalRandom(GL::kSeed);
    // The game's application sets the particles' blend mode.
    setDefaultBlendMode(1);
    for (const EffectsStation& s : page_.stations) spawnTimes_.push_back(effectsSpawnTimes(s));
    addWorld();
    battleWorld_ = std::make_unique<EffectsGalleryWorld>(*world_.get(), effectsCameraFocus(page_.camera));
    addLabels();
    setScene(labels_.get(), world_.get());
    passJoin_.update(sceneLayer2D(), sceneLayer3D());
}

EffectsGallery::~EffectsGallery() {
    // A page that spawned through the game's effects installed them.
    uninstallGameEffects();
    battleWorld_.reset();
    set2DLayer(nullptr);
    set3DLayer(nullptr);
    if (Layer2D* labels = labels_.get()) labels->destroy();
    if (Layer3D* world = world_.get()) {
        world->destroyAllChildren();
        world->destroy();
    }
    deleteDeferredObjects();
}

Layer3D* EffectsGallery::world() const { return world_.get(); }
Layer2D* EffectsGallery::labels() const { return labels_.get(); }
TextField* EffectsGallery::label(int i) const {
    return i >= 0 && size_t(i) < labelFields_.size() ? labelFields_[size_t(i)].get() : nullptr;
}

void EffectsGallery::addWorld() {
    auto* world = new Layer3D();
    world->setDestroyWhenReplaced(false);
    world->camera->setPortraitFieldOfView(false);
    world->followScreenSize();
    const EffectsCamera& view = page_.camera;
    world->camera->setPosition(view.position.x, view.position.y, view.position.z);
    world->camera->setRotation(view.pitch, 0.0f, 0.0f);
    if (view.farDistance > 0.0f) world->camera->setFarDistance(view.farDistance);
    world->camera->updateMatrices();
    auto* sun = new Light(Light::Directional);
    const Vector3 d = GL::kSunDirection;
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    sun->direction[0] = d.x / length;
    sun->direction[1] = d.y / length;
    sun->direction[2] = d.z / length;
    world->addLight(sun);
    // Grey tiles (a tinted material would blend).
    const float side = 2.0f * GL::kGroundHalfSize;
    const float tiles = side / kGroundTile;
    auto* ground = new Box(kGroundTexture, Box::kUvTiled, false, side, 20.0f, side, tiles, 1.0f, tiles);
    ground->setPosition(-GL::kGroundHalfSize, -20.0f, -GL::kGroundHalfSize);
    world->addChild(ground);
    world_.reset(world);
}

void EffectsGallery::addLabels() {
    auto* labels = new Layer2D();
    labels->setDestroyWhenReplaced(false);
    if (languageCharacters().empty()) languageCharacters().addAscii();
    for (const EffectsStation& s : page_.stations) {
        auto* field = new TextField(kLabelFontName, GL::kLabelSize);
        field->width = kLabelWidth;
        field->height = kLabelHeight;
        field->setColorHex(int32_t(GL::kLabelRgb));
        field->setText(s.label);
        labels->addChild(field);
        labelFields_.emplace_back(field);
    }
    labels_.reset(labels);
}

void EffectsGallery::placeLabels() {
    Layer3D* world = world_.get();
    if (!world) return;
    world->camera->updateMatrices();
    for (size_t i = 0; i < labelFields_.size(); ++i) {
        TextField* field = labelFields_[i].get();
        if (!field) continue;
        const Vector3& p = page_.stations[i].point;
        const Vector2 at = world->camera->worldToScreen(false, p.x, p.y, p.z);
        field->setPosition(at.x - kLabelLead, at.y - kLabelDrop, 0.0f);
    }
}

void EffectsGallery::update() {
    ++frame_;
    Layer3D* world = world_.get();
    for (size_t i = 0; world && i < page_.stations.size(); ++i) {
        if (!spawnTimes_[i].due(frame_)) continue;
        const EffectsStation& s = page_.stations[i];
        if (s.spawn) s.spawn(*world, s.point);
        logMessage("effects: %s %s at frame %d", page_.name.c_str(), s.label.c_str(), frame_);
    }
    KeldApplication::update();
    placeLabels();
    passJoin_.update(sceneLayer2D(), sceneLayer3D());
}

}  // namespace keld::app
