#pragma once
// The program's check scene: what the engine draws, laid out where a person
// (and a test) can tell at a glance that it is right. So far a lit 3D world:
// a camera looking over a ground box at a lit sphere and the skinned
// stand-in tube playing its walk, a directional light from the upper right,
// and a sky box whose six faces each have their own colour. It installs the
// screen-queues pass as the renderer's main pass to draw its layer, as the
// display-list scene does, until the forward pass takes that place.
//
// Each part is added by one step of the constructor, so further parts (fog,
// a 2D layer, text) join as further steps.

#include <memory>

#include "engine/app/KeldApplication.h"
#include "engine/core/math/MathTypes.h"
#include "engine/core/object/Reference.h"

namespace keld {
class Camera;
class Layer2D;
class Layer3D;
class Light;
class Model;
class SkyBox;
class Sphere;
}  // namespace keld

namespace keld::app {

class CheckSceneInput;
// Defined beside the answers, so that this header needs only the name.
struct CheckSceneInputDeleter {
    void operator()(CheckSceneInput* input) const;
};

// World units; y is up. The camera looks at the target from the front
// right, turned so that the sky behind shows two of its faces.
struct CheckSceneLayout {
    static constexpr Vector3 kCameraTarget{0.0f, 50.0f, 0.0f};
    static constexpr float kCameraDistance = 470.0f;
    // Degrees: the turn towards +x (negative: towards -x) and the pitch down.
    static constexpr float kCameraYaw = -30.0f;
    static constexpr float kCameraPitch = 14.0f;
    // The direction the sunlight travels: it comes from the upper right of
    // the view, a little from behind the scene.
    static constexpr Vector3 kSunDirection{-0.55f, -0.6f, 0.55f};
    // The ground's top face is y = 0.
    static constexpr Vector3 kGroundMin{-1500.0f, -20.0f, -1500.0f};
    static constexpr Vector3 kGroundSize{3000.0f, 20.0f, 2400.0f};
    static constexpr float kGroundTile = 100.0f;
    // Left of the target as the camera sees it.
    static constexpr Vector3 kSphereCentre{-104.0f, 70.0f, 60.0f};
    static constexpr float kSphereRadius = 70.0f;
    // The tube stands right of the target, 2 model units tall.
    static constexpr Vector3 kWalkerFeet{104.0f, 0.0f, -60.0f};
    static constexpr float kWalkerScale = 70.0f;
    // Around the feet, a box that holds the walker in every pose of its
    // walk: this far to each side, this high.
    static constexpr float kWalkerReach = 60.0f;
    static constexpr float kWalkerHeight = 150.0f;
};

inline constexpr const char* kCheckSceneName = "lit-3d";
inline constexpr const char* kWalkerModel = "tube.rkm2";
inline constexpr const char* kWalkAnimation = "walk";

class CheckScene : public KeldApplication {
public:
    CheckScene();
    // The pass leaves the renderer before the frame releases the layer.
    ~CheckScene() override;

    // Null once the layer has let them go.
    Layer3D* world() const { return world_.get(); }
    Camera* camera() const;
    Light* sun() const { return sun_.get(); }
    SkyBox* sky() const { return sky_.get(); }
    Sphere* sphere() const { return sphere_.get(); }
    Model* walker() const { return walker_.get(); }
    // The 2D layer drawn over the world.
    Layer2D* overlay() const { return overlay_.get(); }
    // The answers to keys, pointer and game pad (CheckSceneInput.h).
    CheckSceneInput* input() const { return input_.get(); }

private:
    void addWorld();
    void addSun();
    void addSky();
    void addGround();
    void addSphere();
    void addWalker();
    void addFog();
    // Each in its own source file, beside this one.
    void addOverlay();       // CheckSceneOverlay.cpp
    void addShadows();       // CheckSceneShadows.cpp
    void addInputAnswers();  // CheckSceneInput.cpp
    void addParticles();     // CheckSceneParticles.cpp
    void useMainPass();

    TypedReference<Layer3D> world_;
    TypedReference<Light> sun_;
    TypedReference<SkyBox> sky_;
    TypedReference<Sphere> sphere_;
    TypedReference<Model> walker_;
    TypedReference<Layer2D> overlay_;
    std::unique_ptr<CheckSceneInput, CheckSceneInputDeleter> input_;
};

KeldApplication* newCheckSceneApplication();

}  // namespace keld::app
