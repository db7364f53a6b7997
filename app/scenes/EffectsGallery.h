#pragma once
// The effects gallery: each page is a launch scene "effects-<page>" that
// shows game effects at stations on a lit grey ground under a fixed camera,
// each station's label on a 2D layer beneath it. A station re-spawns its
// effect every period, timed so that at frame 60 its latest effect is the
// station's age; a page is looked at in its frame 60
// (skarnveld --headless --scene effects-<page> --frames 60 --screenshot ...).
// Each spawn logs "effects: <page> <station> at frame <n>". While a page
// runs the gallery is the current battle world: its camera, and a stand-in
// hero at the camera's focus (EffectsGalleryWorld).
//
// Pages register before the command line is read (registerEffectsPages);
// later effects add their own pages with registerEffectsPage.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/KeldApplication.h"
#include "engine/core/math/MathTypes.h"
#include "engine/core/object/Reference.h"
#include "framework/app/ScenePassJoin.h"

namespace keld {
class Effect;
class Layer2D;
class Layer3D;
class Light;
class TextField;
}  // namespace keld

namespace keld::app {

struct EffectsStation {
    std::string label;
    // Where the effect stands; the label goes beneath it.
    Vector3 point;
    // Makes, places at the point and starts an effect, and adds it to the
    // layer given; returns it (null: nothing shown).
    std::function<Effect*(Layer3D& layer, const Vector3& point)> spawn;
    // Seconds between spawns.
    float period = 2.0f;
    // Seconds its latest effect has run at frame 60.
    float ageAtFrame60 = 0.1f;
    // Its effect is over by then: the cell shows the bare ground.
    bool endedAtFrame60 = false;
    // How far its cell reaches, as a factor of the usual one: an effect
    // wider than its cell with an empty middle (a large ring) is read over
    // a wider cell.
    float reach = 1.0f;
};

// The usual view of a page. World units, y up; the ground's top is y = 0.
struct EffectsGalleryLayout {
    static constexpr Vector3 kCameraPosition{0.0f, 520.0f, 700.0f};
    // Degrees down.
    static constexpr float kCameraPitch = 34.0f;
    static constexpr float kGroundHalfSize = 2000.0f;
    static constexpr Vector3 kSunDirection{-0.35f, -0.85f, -0.4f};
    // The frame the page is looked at in.
    static constexpr int kLookFrame = 60;
    static constexpr float kFrameRate = 30.0f;
    static constexpr int32_t kSeed = 2024;
    // A station's grid cell: column x and row z of the usual layout.
    static constexpr float kColumnSpacing = 160.0f;
    static constexpr float kRowSpacing = 170.0f;
    static constexpr uint32_t kLabelRgb = 0x101010;
    static constexpr int32_t kLabelSize = 4;
};

// Where a page's camera stands and how far it looks down (degrees); it
// looks along -z.
struct EffectsCamera {
    Vector3 position = EffectsGalleryLayout::kCameraPosition;
    float pitch = EffectsGalleryLayout::kCameraPitch;
    // 0: the camera's own.
    float farDistance = 0.0f;
};

struct EffectsPage {
    std::string name;  // without "effects-"
    std::string summary;
    std::vector<EffectsStation> stations;
    EffectsCamera camera{};
};

// The world point of a station in a grid of `columns` x `rows`, centred on
// the origin, row 0 farthest.
Vector3 effectsGridPoint(int column, int row, int columns, int rows);
// A station of a page laid out on a grid: its cell, period and age.
struct EffectsGridStation {
    const char* label;
    int column, row;
    float period, age;
    Effect* (*spawn)(Layer3D&, const Vector3&);
};
// The stations of such a table at their grid points.
std::vector<EffectsStation> effectsGridStations(const EffectsGridStation* table, size_t count, int columns, int rows);
// The pixel (from the bottom left) where a world point shows on a screen of
// width x height pixels under the gallery's camera (or a page's).
Vector2 effectsScreenPixel(const Vector3& point, int width, int height);
Vector2 effectsScreenPixel(const EffectsCamera& camera, const Vector3& point, int width, int height);
// The ground point (y = 0) the camera looks at: its focus, where the
// gallery's battle world keeps its stand-in hero; below the camera when it
// looks at no ground.
Vector3 effectsCameraFocus(const EffectsCamera& camera);
// When a station spawns: on frame `first` (1 or later) and every `period`
// frames after it.
struct EffectsSpawnTimes {
    int first = 1;
    int period = 1;
    bool due(int frame) const;
};
EffectsSpawnTimes effectsSpawnTimes(const EffectsStation& station);
// The frames on which a station spawns, up to `lastFrame`.
std::vector<int> effectsSpawnFrames(const EffectsStation& station, int lastFrame);

// Adds the launch scene "effects-<name>"; false for a taken name, an empty
// page or once every page slot is used.
bool registerEffectsPage(const std::string& name, const std::string& summary, std::vector<EffectsStation> stations,
                         const EffectsCamera& camera = EffectsCamera{});
// The registered pages, in registration order.
const std::vector<EffectsPage>& effectsPages();
const EffectsPage* findEffectsPage(const std::string& name);
// Every page of the gallery; idempotent.
void registerEffectsPages();
// The page "effects-bursts"; idempotent.
void registerBurstsPage();
// The page "effects-shots"; idempotent.
void registerShotsPage();
// The pages "effects-sky" and "effects-weather"; idempotent.
void registerSkyPage();
void registerWeatherPage();

class EffectsGalleryWorld;
// The page "effects-fire"; idempotent.
void registerFirePage();

// The pages "effects-auras" and "effects-shields"; idempotent.
void registerAurasPages();
// The page "effects-spawned"; idempotent.
void registerSpawnedPage();
// The page "effects-combatants"; idempotent.
void registerCombatantsPage();

class EffectsGallery : public KeldApplication {
public:
    explicit EffectsGallery(const EffectsPage& page);
    ~EffectsGallery() override;

    // Spawns what is due this frame, then the frame.
    void update() override;

    const EffectsPage& page() const { return page_; }
    Layer3D* world() const;
    Layer2D* labels() const;
    int frame() const { return frame_; }
    // The label of station i, null once gone. Labels follow their stations'
    // screen points every frame (the screen may change size).
    TextField* label(int i) const;
    // The gallery's battle world (current while the gallery lives).
    EffectsGalleryWorld* battleWorld() const { return battleWorld_.get(); }

private:
    void addWorld();
    void addLabels();
    void placeLabels();

    EffectsPage page_;
    std::vector<EffectsSpawnTimes> spawnTimes_;
    TypedReference<Layer3D> world_;
    TypedReference<Layer2D> labels_;
    std::vector<TypedReference<TextField>> labelFields_;
    std::unique_ptr<EffectsGalleryWorld> battleWorld_;
    int frame_ = 0;
    ScenePassJoin passJoin_;
};

}  // namespace keld::app
