// The gallery page "effects-weather": each weather kind in its own cell,
// 2 s after it began. A cell is one weather effect of radius factor 0.1 (R
// 180) around a still camera of its own at the station, with `followCamera`
// off (a whole circle), a wind of (2, 0, 1) and the worlds' streak length
// 0.35. Each kind's particles are drawn at a size of their own (the size is
// the worlds' to set) so that they show from the gallery's camera: the rain
// and the dust larger, the wind streaks smaller and at a quarter of their
// length, so that they stay near their cell. The rain's camera stands half
// a volume high, so that its whole fall shows above the ground; it falls
// tilted 15 degrees.
#include <memory>
#include <string>
#include <vector>

#include "app/scenes/EffectsGallery.h"
#include "engine/display/DisplayObject.h"
#include "engine/display/Layer3D.h"
#include "engine/scene/Camera.h"
#include "game/effects/weather/EnvironmentEffects.h"

namespace keld::app {

namespace {

constexpr float kWeatherRadiusFactor = 0.1f;
constexpr float kWeatherDensity = 1.0f;
constexpr float kWeatherStreakLength = 0.35f;
constexpr float kWeatherStreakWidth = 0.25f;
constexpr float kWeatherRainTilt = 15.0f;
const Vector3 kWeatherWind{2.0f, 0.0f, 1.0f};
constexpr float kWeatherPeriod = 100.0f;
constexpr float kWeatherAge = 2.0f;

// A weather cell: the still camera its effect centres on, kept as long as
// the cell, and the effect, unmoved at the origin, as its child.
class WeatherCell : public DisplayObject {
public:
    explicit WeatherCell(const Vector3& at) : camera(std::make_unique<Camera>(nullptr)) {
        className_ = "WeatherCell";
        camera->setPosition(at.x, at.y, at.z);
        camera->updateMatrices();
    }
    std::unique_ptr<Camera> camera;
};

struct WeatherKind {
    const char* label;
    float size;
    // The still camera's height over the station, in volume heights.
    float lift;
    void (*on)(EnvironmentEffects&);
};

const WeatherKind kWeatherKinds[] = {
    {"rain", 1.0f, 0.5f,
     [](EnvironmentEffects& e) {
         e.withRain = 1;
         e.rainTilt = kWeatherRainTilt;
     }},
    {"snow", 0.5f, 0.0f, [](EnvironmentEffects& e) { e.withSnow = 1; }},
    {"leaves", 0.5f, 0.0f, [](EnvironmentEffects& e) { e.withLeaves = 1; }},
    {"embers", 0.5f, 0.0f, [](EnvironmentEffects& e) { e.withEmbers = 1; }},
    {"motes", 0.5f, 0.0f, [](EnvironmentEffects& e) { e.withMotes = 1; }},
    {"dust", 2.0f, 0.0f, [](EnvironmentEffects& e) { e.withDust = 1; }},
    {"wind streaks", 0.25f, 0.0f, [](EnvironmentEffects& e) { e.withWindStreaks = 1; }},
};

Effect* weatherCell(Layer3D& layer, const Vector3& at, const WeatherKind& kind) {
    auto* cell = new WeatherCell(at);
    layer.addChild(cell);
    auto* weather = new EnvironmentEffects(cell->camera.get(), kWeatherRadiusFactor, kWeatherDensity);
    cell->camera->setPosition(at.x, at.y + kind.lift * weather->volumeHeight(), at.z);
    cell->camera->updateMatrices();
    weather->setSize(kind.size);
    weather->followCamera = 0;
    weather->wind = kWeatherWind;
    weather->streakLength = kWeatherStreakLength;
    weather->streakWidth = kWeatherStreakWidth;
    kind.on(*weather);
    weather->play(0.0f);
    cell->addChild(weather);
    return weather;
}

// Four cells behind, three in front, a volume's width apart.
Vector3 weatherPoint(int i) {
    if (i < 4) return Vector3{-450.0f + 300.0f * float(i), 0.0f, -250.0f};
    return Vector3{-300.0f + 300.0f * float(i - 4), 0.0f, 100.0f};
}

std::vector<EffectsStation> weatherStations() {
    std::vector<EffectsStation> stations;
    for (int i = 0; i < int(std::size(kWeatherKinds)); ++i) {
        EffectsStation s;
        s.label = kWeatherKinds[i].label;
        s.point = weatherPoint(i);
        s.spawn = [i](Layer3D& layer, const Vector3& at) { return weatherCell(layer, at, kWeatherKinds[i]); };
        s.period = kWeatherPeriod;
        s.ageAtFrame60 = kWeatherAge;
        stations.push_back(std::move(s));
    }
    return stations;
}

}  // namespace

void registerWeatherPage() {
    if (findEffectsPage("weather")) return;
    registerEffectsPage("weather", "rain, snow, leaves, embers, motes, dust and wind streaks, each in its cell after 2 s",
                        weatherStations());
}

}  // namespace keld::app
