// The gallery page "effects-sky": the camera, low and looking almost level,
// faces the battle's sun (size 1, intensity 0.75, its screen halo off, hour
// 10 on a circle of 3000), turned and placed so that the sun stands a little
// above and right of the screen centre: its glare, the flare chain through
// the centre and its rainbow ring show. On the ground, the stand-in hero at
// the camera's focus and three torch blooms (size 0.25) on posts: one beside
// the hero, one 2375 sizes from it (half faded) and one 2600 sizes from it
// (gone).
#include <cmath>
#include <string>
#include <vector>

#include "app/scenes/EffectsGallery.h"
#include "engine/display/Layer3D.h"
#include "engine/scene/primitive/Box.h"
#include "game/effects/sky/SunEffect.h"
#include "game/effects/sky/SunRing.h"
#include "game/effects/sky/TorchLightBloom.h"

namespace keld::app {

namespace {

constexpr float kSkyRadiansPerDegree = 3.14159265f / 180.0f;
constexpr float kSkyHour = 10.0f;
constexpr float kSkySunDistance = 3000.0f;
// The sun seen from the camera: degrees above its view and right of it, and
// how far away.
constexpr float kSunAboveView = 12.0f;
constexpr float kSunRightOfView = 3.0f;
constexpr float kSunFromCamera = 8000.0f;
// Far enough to hold the sun's halo.
constexpr float kSkyFarDistance = 10000.0f;
constexpr float kTorchSize = 0.25f;
constexpr float kTorchHeight = 40.0f;
constexpr float kPostSide = 8.0f;
constexpr float kHeroMarkerSide = 24.0f;
constexpr float kHeroMarkerHeight = 50.0f;
constexpr const char* kSkyPostTexture = "effects_gallery_ground.png";
// Spawned once, at frame 1: each station's object lives through the run.
constexpr float kSkyPeriod = 100.0f;
constexpr float kSkyAge = 2.0f;

EffectsCamera skyCamera() {
    EffectsCamera c;
    c.position = Vector3{0.0f, 160.0f, 700.0f};
    c.pitch = 8.0f;
    c.farDistance = kSkyFarDistance;
    return c;
}

Vector3 skyHero() { return effectsCameraFocus(skyCamera()); }

// The sun's world point: from the camera, above and right of its view.
Vector3 skySunPoint() {
    const EffectsCamera c = skyCamera();
    const float up = (kSunAboveView - c.pitch) * kSkyRadiansPerDegree;
    const float right = kSunRightOfView * kSkyRadiansPerDegree;
    const Vector3 d{std::sin(right) * std::cos(up), std::sin(up), -std::cos(right) * std::cos(up)};
    return Vector3{c.position.x + d.x * kSunFromCamera, c.position.y + d.y * kSunFromCamera,
                   c.position.z + d.z * kSunFromCamera};
}

// Where the hour puts the sun from the effect (x stays).
Vector3 skySunOffset() {
    const float a = (kSkyHour / 24.0f * 360.0f - 90.0f) * kSkyRadiansPerDegree;
    return Vector3{0.0f, std::sin(a) * kSkySunDistance, std::cos(a) * kSkySunDistance};
}

void addPost(Layer3D& layer, const Vector3& at, float side, float height) {
    auto* post = new Box(kSkyPostTexture, Box::kUvTiled, false, side, height, side);
    post->setPosition(at.x - side / 2.0f, 0.0f, at.z - side / 2.0f);
    layer.addChild(post);
}

Effect* spawnSun(Layer3D& layer, const Vector3& at) {
    auto* sun = new SunEffect(1.0f, 0.75f);
    sun->withHaloSprite = 0;
    sun->hour = kSkyHour;
    sun->distance = kSkySunDistance;
    // Turned half round, the hour's offset points away from the camera.
    const Vector3 offset = skySunOffset();
    sun->setRotation(0.0f, 180.0f, 0.0f);
    sun->setPosition(at.x - offset.x, at.y - offset.y, at.z + offset.z);
    layer.addChild(sun);
    auto* ring = new SunRing(sun, 1.5f);
    ring->setPosition(offset.x, offset.y, offset.z);
    sun->addChild(ring);
    sun->play(0.0f);
    sun->setOccluded(false);
    return sun;
}

Effect* spawnTorch(Layer3D& layer, const Vector3& at) {
    addPost(layer, at, kPostSide, at.y);
    auto* bloom = new TorchLightBloom(kTorchSize);
    bloom->setPositionVec(at);
    layer.addChild(bloom);
    return nullptr;
}

Effect* spawnHeroMarker(Layer3D& layer, const Vector3& at) {
    addPost(layer, at, kHeroMarkerSide, kHeroMarkerHeight);
    return nullptr;
}

// A torch flame `sizes` torch sizes from the hero, `towardCamera` of its
// ground offset toward the camera and the rest sideways (`side` -1 left).
Vector3 torchPoint(float sizes, float towardCamera, float side) {
    const Vector3 hero = skyHero();
    const float gap = sizes * kTorchSize;
    const float ground = std::sqrt(gap * gap - kTorchHeight * kTorchHeight);
    const float along = ground * towardCamera;
    const float across = std::sqrt(ground * ground - along * along) * side;
    return Vector3{hero.x + across, kTorchHeight, hero.z + along};
}

std::vector<EffectsStation> skyStations() {
    struct Row {
        const char* label;
        Vector3 point;
        Effect* (*spawn)(Layer3D&, const Vector3&);
        bool ended;
    };
    const Row rows[] = {
        {"sun and ring", skySunPoint(), &spawnSun, false},
        {"hero", skyHero(), &spawnHeroMarker, false},
        {"torch by the hero", torchPoint(400.0f, 0.3f, -1.0f), &spawnTorch, false},
        {"torch 2375 S", torchPoint(2375.0f, 0.75f, -1.0f), &spawnTorch, false},
        {"torch 2600 S", torchPoint(2600.0f, 0.75f, 1.0f), &spawnTorch, true},
    };
    std::vector<EffectsStation> stations;
    for (const Row& r : rows) {
        EffectsStation s;
        s.label = r.label;
        s.point = r.point;
        s.spawn = r.spawn;
        s.period = kSkyPeriod;
        s.ageAtFrame60 = kSkyAge;
        s.endedAtFrame60 = r.ended;
        stations.push_back(std::move(s));
    }
    return stations;
}

}  // namespace

void registerSkyPage() {
    if (findEffectsPage("sky")) return;
    registerEffectsPage("sky", "the sun with its glare, flares and ring, and torch blooms fading from the hero",
                        skyStations(), skyCamera());
}

}  // namespace keld::app
