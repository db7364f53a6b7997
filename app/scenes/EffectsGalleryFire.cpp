// The gallery page "effects-fire": lightning bolts of the three kinds and a
// bolt that flickers (each at 0.1 s), a static ball, sparks in white and
// orange (0.3 s), a flame of one tongue and one of four (1.2 s), a building
// collapsing on earth and one on snow (2 s), and the menu's motes drifting
// in on the 2D layer (2 s). Bolts run left to right across their cells;
// flames are told to stop before the next one comes; each collapse lets its
// stand-in box building go after 2.5 s. A ball strikes on half the frames
// and a bolt of it lasts three: one is lit every half second for 1.4 s, so
// that a few overlap and the ball is seldom dark. The motes come down from
// the top edge of the stage (the effect turned half round), over the far
// ground where the menu's station stands, clear of the other cells.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/scenes/EffectsGallery.h"
#include "engine/app/Device.h"
#include "engine/core/object/Reference.h"
#include "engine/display/Layer2D.h"
#include "engine/display/Layer3D.h"
#include "engine/scene/model/Model.h"
#include "game/effects/dust/BuildingCollapseEffect.h"
#include "game/effects/dust/MenuEffect.h"
#include "game/effects/fire/FlameEffect.h"
#include "game/effects/fire/LightningEffect.h"
#include "game/effects/fire/SparkEffect.h"
#include "game/services/IGameState.h"

namespace keld::app {

namespace {

constexpr float kBoltHalfSpan = 60.0f;
constexpr float kBoltHeight = 40.0f;
constexpr float kBallHeight = 50.0f;
constexpr float kSparkHeight = 30.0f;
constexpr float kFirePeriod = 2.0f;
constexpr const char* kBuildingModel = "box.rkm2";
// The box is 2 units across: a building 60 wide and high.
constexpr float kBuildingScale = 30.0f;
// Drawn this far below its origin, in the box's own units: its base 40
// below the ground, two thirds of it sunk.
constexpr float kBuildingSink = (40.0f - (kBuildingScale - BuildingCollapseEffect::kWalkDrop)) / kBuildingScale;

// The land a collapse is made on: full effects, and the terrain asked for.
class GalleryLand : public IGameState {
public:
    explicit GalleryLand(int32_t terrain) : terrain_(terrain) {}
    int32_t profileInt(std::string_view key) override { return key == "effectsSetting" ? 1 : 0; }
    int32_t currentTerrainType() override { return terrain_; }

private:
    int32_t terrain_;
};

template <class E>
E* startedAt(E* effect, Layer3D& layer, const Vector3& at) {
    effect->setPositionVec(at);
    effect->play(0.0f);
    layer.addChild(effect);
    return effect;
}

// Bolts between world points stand at the layer's origin.
LightningEffect* boltAcross(Layer3D& layer, const Vector3& at, int32_t kind) {
    auto* e = new LightningEffect(at.x - kBoltHalfSpan, at.y + kBoltHeight, at.z, at.x + kBoltHalfSpan,
                                  at.y + kBoltHeight, at.z, 0.8f);
    e->kind = kind;
    e->displacement = 30.0f;
    e->segmentLength = 8.0f;
    return startedAt(e, layer, Vector3{});
}

Effect* staticBall(Layer3D& layer, const Vector3& at) {
    auto* e = new LightningEffect(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.8f);
    e->setStatic(2, 40.0f, 0.5f);
    e->strikeTimer = 1.4f;
    return startedAt(e, layer, Vector3{at.x, at.y + kBallHeight, at.z});
}

Effect* sparkStation(Layer3D& layer, const Vector3& at, uint32_t rgb) {
    auto* e = new SparkEffect(1.0f);
    e->setColor1Packed(rgb, 0.9f);
    return startedAt(e, layer, Vector3{at.x, at.y + kSparkHeight, at.z});
}

Effect* flameStation(Layer3D& layer, const Vector3& at, bool fourTongues) {
    auto* e = new FlameEffect(30.0f, 0.4f, -1.0f);
    e->fourTongues = uint8_t(fourTongues);
    // Out before the next one is lit.
    e->scheduleStop(kFirePeriod - 0.1f);
    return startedAt(e, layer, at);
}

// One building a station, made with the station's first collapse.
Model* buildingAt(Layer3D& layer, const Vector3& at, TypedReference<Model>& kept) {
    Model* b = kept.get();
    if (b && b->parent == &layer) return b;
    b = new Model(kBuildingModel);
    b->setScale(kBuildingScale, kBuildingScale, kBuildingScale);
    // Its origin 24 above the ground, where the dust's outline runs; drawn
    // sunk two thirds into the ground, as a collapsing building sinks.
    b->setPosition(at.x, at.y + BuildingCollapseEffect::kWalkDrop, at.z);
    b->setPivot(0.0f, kBuildingSink, 0.0f);
    layer.addChild(b);
    kept.reset(b);
    return b;
}

TypedReference<Model> gEarthBuilding, gSnowBuilding;

Effect* collapseStation(Layer3D& layer, const Vector3& at, int32_t terrain, TypedReference<Model>& kept) {
    Model* building = buildingAt(layer, at, kept);
    GalleryLand land(terrain);
    IGameState* before = &gameState();
    setGameState(&land);
    auto* e = new BuildingCollapseEffect(building, -1.0f);
    setGameState(before);
    e->setDuration(2.5f);
    e->play(0.0f);
    layer.addChild(e);
    return e;
}

// Motes drifting in from the y = 0 edge of a window half the stage's width
// at the middle of the stage's top edge: the effect at half size, turned
// half round (the stage's y runs up).
Effect* menuMotes(Layer3D&, const Vector3&) {
    auto* gallery = dynamic_cast<EffectsGallery*>(KeldApplication::current());
    Layer2D* stage = gallery ? gallery->labels() : nullptr;
    if (!stage) return nullptr;
    auto* e = new MenuEffect();
    e->setPosition(0.75f * stageWidth(), stageHeight(), 0.0f);
    e->setRotation(0.0f, 0.0f, 180.0f);
    e->setScale(0.5f, 0.5f, 1.0f);
    e->emitting = 1;
    stage->addChild(e);
    return e;
}

// Row 0 farthest: the bolts; then the ball and the sparks; nearest the
// flames and the collapses.
const EffectsGridStation kFireStations[] = {
    {"bolt", 0, 0, 0.5f, 0.1f, [](Layer3D& l, const Vector3& at) -> Effect* { return boltAcross(l, at, 0); }},
    {"bolt up", 1, 0, 0.5f, 0.1f, [](Layer3D& l, const Vector3& at) -> Effect* { return boltAcross(l, at, 1); }},
    {"bolt down", 2, 0, 0.5f, 0.1f, [](Layer3D& l, const Vector3& at) -> Effect* { return boltAcross(l, at, 2); }},
    {"bolt flickers", 3, 0, 1.0f, 0.1f,
     [](Layer3D& l, const Vector3& at) -> Effect* {
         LightningEffect* e = boltAcross(l, at, 0);
         e->addFlickers(3);
         return e;
     }},
    {"static ball", 0, 1, 0.5f, 0.2f, &staticBall},
    {"sparks white", 1, 1, 1.0f, 0.3f, [](Layer3D& l, const Vector3& at) { return sparkStation(l, at, 0xFFFFFF); }},
    {"sparks orange", 2, 1, 1.0f, 0.3f, [](Layer3D& l, const Vector3& at) { return sparkStation(l, at, 0xFF9900); }},
    {"flame", 0, 2, kFirePeriod, 1.2f, [](Layer3D& l, const Vector3& at) { return flameStation(l, at, false); }},
    {"flame four tongues", 1, 2, kFirePeriod, 1.2f,
     [](Layer3D& l, const Vector3& at) { return flameStation(l, at, true); }},
    {"collapse earth", 2, 2, 3.0f, 2.0f,
     [](Layer3D& l, const Vector3& at) { return collapseStation(l, at, 0, gEarthBuilding); }},
    {"collapse snow", 3, 2, 3.0f, 2.0f,
     [](Layer3D& l, const Vector3& at) {
         return collapseStation(l, at, BuildingCollapseEffect::kSnowTerrain, gSnowBuilding);
     }},
};
// Far behind the grid, near the top of the picture.
constexpr Vector3 kMenuPoint{0.0f, 0.0f, -1170.0f};

std::vector<EffectsStation> fireStations() {
    constexpr int kColumns = 4, kRows = 3;
    std::vector<EffectsStation> stations =
        effectsGridStations(kFireStations, std::size(kFireStations), kColumns, kRows);
    EffectsStation menu;
    menu.label = "menu motes";
    menu.point = kMenuPoint;
    menu.spawn = &menuMotes;
    // Once: it never ends.
    menu.period = 10.0f;
    menu.ageAtFrame60 = 2.0f;
    stations.push_back(std::move(menu));
    return stations;
}

}  // namespace

void registerFirePage() {
    if (findEffectsPage("fire")) return;
    registerEffectsPage("fire", "lightning, sparks, flames, building collapse and the menu's motes", fireStations());
}

}  // namespace keld::app
