#include "app/scenes/CheckScene.h"

#include <cmath>

#include "app/scenes/CheckSceneTextures.h"
#include "engine/display/Layer2D.h"
#include "engine/display/Layer3D.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/providers/RenderLayer.h"
#include "engine/graphics/renderer/IGraphics.h"
#include "engine/localisation/Labels.h"
#include "engine/localisation/Languages.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Light.h"
#include "engine/scene/model/Model.h"
#include "engine/scene/primitive/Box.h"
#include "engine/scene/primitive/Sphere.h"
#include "engine/scene/sky/SkyBox.h"

namespace keld::app {

namespace {

using L = CheckSceneLayout;

constexpr float kRadiansPerDegree = 3.14159265f / 180.0f;
// Fine enough that the per-vertex light shades it smoothly.
constexpr int32_t kSphereSegments = 64;
constexpr int32_t kSphereRings = 48;

}  // namespace

CheckScene::CheckScene(bool withUiWindow) {
    // The program's labels: the loading window and the top layer's prompts
    // show them.
    if (checkSceneStartsLoading() && labelStoreSize() == 0) initLocalization(nullptr);
    addWorld();
    addSun();
    addSky();
    addGround();
    addSphere();
    addWalker();
    addFog();
    addShadows();
    addParticles();
    addOverlay();
    addInputAnswers();
    addButtons();
    addStick();
    addPadMap();
    // Its window takes the keys and the pointer over much of the screen:
    // only the scene that shows the UI opens it.
    if (withUiWindow) addUiCheck();
    setScene(overlay_.get(), world_.get());
    // The top layer: the loading window, the transitions and the text window
    // the form field opens.
    setTopLayer(createTopLayer());
    useMainPass();
    constructed_ = true;
    // Behind the loading window until it has closed.
    addLoadingWindow();
}

CheckScene::~CheckScene() = default;

Camera* CheckScene::camera() const {
    Layer3D* world = world_.get();
    return world ? world->camera : nullptr;
}

void CheckScene::addWorld() {
    auto* world = new Layer3D();
    // The camera keeps its place; the screen gives it its aspect.
    world->followScreenSize();
    // Back from the target along the view direction.
    const float yaw = L::kCameraYaw * kRadiansPerDegree, pitch = L::kCameraPitch * kRadiansPerDegree;
    const Vector3 forward{std::sin(yaw) * std::cos(pitch), -std::sin(pitch), -std::cos(yaw) * std::cos(pitch)};
    const Vector3 eye = L::kCameraTarget - forward * L::kCameraDistance;
    world->camera->setPosition(eye.x, eye.y, eye.z);
    world->camera->setRotation(L::kCameraPitch, L::kCameraYaw, 0.0f);
    world->camera->updateMatrices();
    world_.reset(world);
}

void CheckScene::addSun() {
    auto* sun = new Light(Light::Directional);
    const Vector3 d = L::kSunDirection;
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    sun->direction[0] = d.x / length;
    sun->direction[1] = d.y / length;
    sun->direction[2] = d.z / length;
    world_->addLight(sun);
    sun_.reset(sun);
}

void CheckScene::addSky() {
    auto* sky = new SkyBox(kSkyCubeName);
    world_->addChild(sky);
    sky_.reset(sky);
}

void CheckScene::addGround() {
    // One checker tile per kGroundTile units.
    const Vector3 size = L::kGroundSize;
    auto* ground = new Box(kGroundTextureFile, Box::kUvTiled, false, size.x, size.y, size.z,
                           size.x / L::kGroundTile, size.y / L::kGroundTile, size.z / L::kGroundTile);
    ground->setPosition(L::kGroundMin.x, L::kGroundMin.y, L::kGroundMin.z);
    world_->addChild(ground);
}

void CheckScene::addSphere() {
    auto* sphere = new Sphere(kSphereSegments, kSphereRings, L::kSphereRadius);
    sphere->setPosition(L::kSphereCentre.x, L::kSphereCentre.y, L::kSphereCentre.z);
    sphere->setTexture(kSphereTextureFile);
    world_->addChild(sphere);
    sphere_.reset(sphere);
}

void CheckScene::addWalker() {
    auto* walker = new Model(kWalkerModel);
    walker->setPosition(L::kWalkerFeet.x, L::kWalkerFeet.y, L::kWalkerFeet.z);
    walker->setScale(L::kWalkerScale, L::kWalkerScale, L::kWalkerScale);
    walker->playAnimationLooping(kWalkAnimation, true, 0.0f);
    // Choosing the animation does not start the clock.
    walker->play();
    world_->addChild(walker);
    walker_.reset(walker);
}

void CheckScene::addFog() {
    IGraphics* graphics = graphicsInstance();
    if (!graphics) return;
    // The forward pass clears to the fog colour behind a fogged 3D layer and
    // the sky box stands down while fog is on.
    graphics->setLinearFog(L::kFogRgb, L::kFogStart, L::kFogEnd);
}

void CheckScene::useMainPass() {
    IGraphics* graphics = graphicsInstance();
    if (!graphics) return;
    // The layers' queues join the renderer's lighting pass.
    attachLayerQueues(graphics->mainPass());
    // Deferred lighting shows its glow, unless the effects level is low.
    if (RenderPass* deferred = graphics->deferredLightingPass()) {
        if (graphics->optionValueText("effects_level") == "0") deferred->disableBloom();
        else deferred->enableBloom();
    }
    graphics->dispatchEvent(IGraphics::EVENT_MAIN_PASS_REPLACED);
}

KeldApplication* newCheckSceneApplication() { return new CheckScene(false); }
KeldApplication* newCheckUiSceneApplication() { return new CheckScene(true); }

}  // namespace keld::app
