#include "game/panes/map/MapAmbience.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/animation/Animation.h"
#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/math/Easing.h"
#include "engine/core/math/Random.h"
#include "engine/display/DisplayObject.h"
#include "engine/display/sprite/Sprite.h"
#include "engine/scene/model/Model.h"

namespace keld {

namespace {
namespace mapambience {

constexpr int kInitialClouds = 8;
constexpr float kKeyStep = 0.01f;
constexpr float kBorderKey = 0.25f;
constexpr float kDegreesPerRadian = 57.29578f;

const char* const kCloudTextures[] = {"pvrc_clouds1.pvr", "pvrc_clouds2.pvr", "pvrc_clouds3.pvr"};

// Endless drift of one coordinate at `rate` units per thirtieth of a second.
void drift(DisplayObject* object, float* value, float rate) {
    Animation* a = animateProperty(object, value, *value + rate, 1.0f, kEaseLinear, 0.0f, AnimatedProperty::Position);
    if (!a) return;
    a->setContinuous(rate);
    a->setKind(MapAmbience::kDriftKind);
}

// The model's default animation from a frame: a skeletal one takes the
// frame as a share of its length (it ignores frame times).
void startAnimationAt(Model& model, int32_t frame) {
    if (model.hasSkeletalAnimation()) {
        const float frames = model.getAnimationDuration("") * float(Model::kFramesPerSecond);
        model.playAnimation("", frames > 0.0f ? std::min(float(frame) / frames, 1.0f) : 0.0f);
    } else {
        model.playAnimation("", 0.0f);
        model.setFrame(float(frame));
    }
    model.play();
}

template <class T>
float freeKey(const std::map<float, T>& taken, float key) {
    while (taken.count(key) != 0) key += kKeyStep;
    return key;
}

}  // namespace mapambience
}  // namespace

MapAmbience::MapAmbience(DisplayObject& mapContent, DisplayObject& mapImage)
    : mapContent_(mapContent), mapImage_(mapImage) {}

MapAmbience::~MapAmbience() = default;

float MapAmbience::mapWidth() const { return mapImage_.width * std::fabs(mapImage_.scaleX); }

float MapAmbience::mapHeight() const { return mapImage_.height * std::fabs(mapImage_.scaleY); }

void MapAmbience::addClouds(bool initial) {
    using namespace mapambience;
    int count = 1;
    if (initial) {
        for (auto& [key, cloud] : clouds_) {
            if (Sprite* s = cloud.get()) s->destroy(true);
        }
        clouds_.clear();
        count = kInitialClouds;
    }
    const float contentWidth = mapContent_.width, contentHeight = mapContent_.height;
    for (int i = 0; i < count; ++i) {
        const size_t k = clouds_.size();
        auto* cloud = new Sprite(kCloudTextures[k % 3], 0.0f, 0.0f);
        cloud->setPivotAlign(6, 6, -1);
        const float stretch = k % 3 == 0 ? 2.5f : 2.0f;
        const float size = localRandomFloat(0.2f, 0.3f);
        cloud->setScale(stretch * size, size, size);
        cloud->alpha = localRandomFloat(0.35f, 0.5f);
        float x;
        if (initial) {
            x = contentWidth * localRandomFloat(-0.1f, 1.1f);
        } else {
            x = -(cloud->width * std::fabs(cloud->scaleX) * 0.5f) - localRandomFloat(0.0f, 10.0f);
        }
        const float y = contentHeight * localRandomFloat(-0.1f, 1.0f);
        cloud->setPosition(x, y, cloud->z);
        const float mirrorX = localRandomSign();
        const float mirrorY = localRandomSign();
        cloud->setScale(cloud->scaleX * mirrorX, cloud->scaleY * mirrorY, cloud->scaleZ);
        mapContent_.addChild(cloud);
        drift(cloud, &cloud->x, localRandomFloat(0.05f, 0.2f));
        clouds_.emplace(freeKey(clouds_, localRandomFloat(0.15f, 0.16f)), TypedReference<Sprite>(cloud));
    }
    if (!initial) return;
    const float mw = mapWidth(), mh = mapHeight();
    auto* border = new Sprite("pvrc_cloud_border.pvr", 0.0f, 0.0f);
    border->setDimensions(mw * 1.25f, mh * 1.25f);
    border->alpha = 0.8f;
    border->setPosition((mw - border->width) * 0.5f, (mh - border->height) * 0.5f + 20.0f, border->z);
    mapContent_.addChild(border);
    clouds_.emplace(freeKey(clouds_, kBorderKey), TypedReference<Sprite>(border));
}

void MapAmbience::addBirdFlock() {
    using namespace mapambience;
    const int n = std::min(kMaxBirds - int(birds_.size()), localRandomInt(3, 6));
    if (n < 1) return;
    ++flocksStarted_;
    const float mw = mapWidth(), mh = mapHeight();
    float startX, startY, dirX, dirY;
    if (localRandomChance(0.5f)) {
        startX = mw - localRandomFloat(0.0f, mw * 0.75f);
        startY = -20.0f;
        dirX = -localRandomFloat(0.2f, 0.6f);
        dirY = localRandomFloat(0.4f, 1.0f);
    } else {
        startX = mw + 20.0f;
        startY = localRandomFloat(0.0f, mh * 0.75f);
        dirX = -localRandomFloat(0.4f, 1.0f);
        dirY = localRandomFloat(0.2f, 0.6f);
    }
    float length = std::sqrt(dirX * dirX + dirY * dirY);
    if (length == 0.0f) length = 1.0f;
    const float dx = dirX / length, dy = dirY / length;
    const float heading = std::atan2(std::fabs(dy), std::fabs(dx)) * kDegreesPerRadian - 90.0f;
    for (int i = 0; i < n; ++i) {
        auto* bird = new Model("bird.rkm2");
        bird->setRotation(-90.0f, bird->rotationY, bird->rotationZ);
        const float size = localRandomFloat(0.15f, 0.3f);
        bird->setScale(size, size, size);
        bird->setPosition(startX, startY, 0.0f);
        bird->playbackSpeed = localRandomFloat(0.8f, 1.1f);
        startAnimationAt(*bird, localRandomInt(0, 5));
        const float a = localRandomFloat(8.0f, 10.0f);
        const float b = localRandomFloat(8.0f, 10.0f);
        const float side = i % 2 == 1 ? -1.0f : 1.0f;
        bird->translate(a * float(i / 2) * side, -dy * b * float(i), 0.0f);
        mapContent_.addChildAfter(bird, &mapImage_);
        bird->setRotation(bird->rotationX, heading, bird->rotationZ);
        const float speed = localRandomFloat(0.95f, 1.05f);
        drift(bird, &bird->x, dx * speed);
        drift(bird, &bird->y, dy * speed);
        birds_.emplace(freeKey(birds_, localRandomFloat(0.1f, 0.2f)), TypedReference<Model>(bird));
    }
}

void MapAmbience::removeBirds() {
    for (auto& [key, bird] : birds_) {
        if (Model* m = bird.get()) m->destroy(true);
    }
    birds_.clear();
}

void MapAmbience::updateAmbience() {
    const float contentWidth = mapContent_.width, contentHeight = mapContent_.height;
    const float scrollX = -mapContent_.x, scrollY = -mapContent_.y;
    for (auto it = clouds_.begin(); it != clouds_.end();) {
        Sprite* cloud = it->second.get();
        if (!cloud) {
            // Taken away by someone else: nothing left to move.
            it = clouds_.erase(it);
            continue;
        }
        if (cloud->x - cloud->width * std::fabs(cloud->scaleX) * 0.5f > contentWidth) {
            cloud->destroy(true);
            it = clouds_.erase(it);
            // The newcomer may land after this point; it is then given its
            // pivot in this same pass.
            addClouds(false);
            continue;
        }
        cloud->setPivot(scrollX * it->first, scrollY * it->first, 0.0f);
        ++it;
    }
    if (randomEventThisFrame(0.12f, 1.0f, -1.0f)) addBirdFlock();
    for (auto it = birds_.begin(); it != birds_.end();) {
        Model* bird = it->second.get();
        if (!bird) {
            it = birds_.erase(it);
            continue;
        }
        const bool leftOfMap = bird->x + bird->width * std::fabs(bird->scaleX) * 0.5f < 0.0f;
        const bool aboveMap = bird->y - bird->height * std::fabs(bird->scaleY) * 0.5f > contentHeight;
        if (leftOfMap || aboveMap) {
            bird->destroy(true);
            it = birds_.erase(it);
            continue;
        }
        bird->setPivot(scrollX * it->first, scrollY * it->first, 0.0f);
        ++it;
    }
}

}  // namespace keld
