#pragma once
// The program's check scene: what the engine draws, laid out where a person
// (and a test) can tell at a glance that it is right. A lit 3D world: a
// camera looking over a ground box at a lit sphere and the skinned stand-in
// tube playing its walk, a directional light from the upper right, a sky box
// whose six faces each have their own colour and a linear fog that hides it
// (the fog colour fills the empty sky and swallows the far ground); over it a
// 2D layer with sprites from a sprite sheet and a text label. Its layers'
// queues join the renderer's main pass (3D lists, then the 2D layer's list).
// To hear: the sound check's music loop and walking tone.
//
// Each part is added by one step of the constructor.

#include <memory>

#include "engine/app/KeldApplication.h"
#include "engine/core/math/MathTypes.h"
#include "engine/core/object/Reference.h"
#include "engine/ui/windows/UILayer2D.h"
#include "app/scenes/CheckSceneTextures.h"
#include "platform/linux/SoundCheck.h"

namespace keld {
class Camera;
class Layer2D;
class Layer3D;
class Light;
class AnalogStick;
class Button;
class GamePadMap;
class Model;
class SkyBox;
class Sphere;
class Sprite;
class TextField;
class TopLayer;
class Window;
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
    // Fog from beyond the sphere and the walker to short of the ground's far
    // edge: the near world keeps its colours, the horizon melts into the
    // fog. A pale blue-grey no sky face, sprite or ground texel comes near.
    static constexpr uint32_t kFogRgb = 0xA8B4C0;
    static constexpr float kFogStart = 700.0f;
    static constexpr float kFogEnd = 2200.0f;
    // The overlay, in UI units (stage units at UI scale 1) from its top-left
    // corner: the sprites in a row along the top edge, the label beside
    // them; clear of the sphere below and of the lower-left quarter.
    static constexpr float kOverlayMargin = 8.0f;
    static constexpr float kSpriteGap = 8.0f;
    static constexpr int32_t kLabelSize = 8;
    static constexpr float kLabelWidth = 160.0f;
    static constexpr float kLabelHeight = 20.0f;
    // The row of buttons in the lower-right corner, from the layer's
    // bottom-right corner by the overlay margin.
    static constexpr float kButtonWidth = 52.0f;
    static constexpr float kButtonHeight = 24.0f;
    static constexpr float kButtonGap = 6.0f;
    // The stick at the right edge, above the buttons; the pad map above it
    // on the right half, below the badges, scaled down to fit that box.
    static constexpr float kStickSize = 72.0f;
    static constexpr float kKnobSize = 32.0f;
};

inline constexpr int kCheckSceneButtonCount = 3;

inline constexpr const char* kCheckSceneName = "lit-3d";
inline constexpr const char* kCheckUiSceneName = "check-ui";
inline constexpr const char* kWalkerModel = "tube.rkm2";
inline constexpr const char* kWalkAnimation = "walk";
inline constexpr const char* kLabelFont = "Arial.ttf";
inline constexpr const char* kLabelText = "Keld check scene";
inline constexpr uint32_t kLabelRgb = 0x202830;

class CheckScene : public KeldApplication {
public:
    // With the UI window (CheckSceneUi.cpp) open from the start.
    explicit CheckScene(bool withUiWindow = false);
    // The pass leaves the renderer before the frame releases the layer.
    ~CheckScene() override;

    // Null once the layer has let them go.
    Layer3D* world() const { return world_.get(); }
    Camera* camera() const;
    Light* sun() const { return sun_.get(); }
    SkyBox* sky() const { return sky_.get(); }
    Sphere* sphere() const { return sphere_.get(); }
    Model* walker() const { return walker_.get(); }
    // The 2D layer drawn over the world, its sprites (one per sheet frame,
    // in the sheet's order) and its label.
    UILayer2D* overlay() const { return overlay_.get(); }
    // The answers to keys, pointer and game pad (CheckSceneInput.h).
    CheckSceneInput* input() const { return input_.get(); }
    Sprite* badge(int index) const { return badges_[index].get(); }
    TextField* label() const { return label_.get(); }
    // The row of buttons (CheckSceneButtons.cpp), left to right.
    Button* button(int index) const { return buttons_[index].get(); }
    // The on-screen stick bound to "Move" (CheckSceneStick.cpp).
    AnalogStick* stick() const { return stick_.get(); }
    // The game-pad map (CheckScenePadMap.cpp), shown while a pad is attached.
    GamePadMap* padMap() const { return padMap_.get(); }
    // The widgets' window (CheckSceneUi.cpp), open from the start.
    Window* uiWindow() const { return uiWindow_.get(); }
    // A button's lower-left corner in the layer's units.
    static Vector2 buttonCorner(int index, float screenWidthUnits);
    // The stick's lower-left corner in the layer's units.
    static Vector2 stickCorner(float screenWidthUnits);
    // The top-left corner of a badge or of the label in the overlay's units
    // (stage units at UI scale 1) from its top-left corner.
    static Vector2 badgeCorner(int index);
    static Vector2 labelCorner();
    // The overlay layer's size in its own units: the UI bounds (the safe
    // area, over the UI scale), the stage without bounds. Its corners are
    // the screen's at every drawable size.
    static Vector2 overlaySize();
    const linux_platform::SoundCheck& soundCheck() const { return sound_; }

    // Keeps the overlay at the screen's top edge; sets the sprite sheet's
    // sampling once it has loaded; plays the sound check.
    void update() override;

    // The top layer (CheckSceneTopLayer.cpp): a TopLayer, released when
    // replaced; it fades between states in the program, and changes them at
    // once in scenes made in-process.
    LayerSlot* createTopLayer() override;
    TopLayer* topLayerUi() const;
    // Asks for the state after the current one (the key N); false when the
    // frame refuses it (a transition runs or the loading window is open).
    bool requestNextState();
    // Once a frame: N pressed this frame asks for the next state.
    void answerStateKey();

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
    void addButtons();       // CheckSceneButtons.cpp
    void addStick();         // CheckSceneStick.cpp
    void addPadMap();        // CheckScenePadMap.cpp
    void addLoadingWindow(); // CheckSceneTopLayer.cpp
    void addUiCheck();       // CheckSceneUi.cpp
    void placeOverlay();     // CheckSceneOverlay.cpp
    void placeLowerRight();  // CheckSceneOverlay.cpp
    void useMainPass();

    TypedReference<Layer3D> world_;
    TypedReference<Light> sun_;
    TypedReference<SkyBox> sky_;
    TypedReference<Sphere> sphere_;
    TypedReference<Model> walker_;
    TypedReference<UILayer2D> overlay_;
    std::unique_ptr<CheckSceneInput, CheckSceneInputDeleter> input_;
    TypedReference<Sprite> badges_[kAtlasFrameCount];
    TypedReference<TextField> label_;
    TypedReference<Button> buttons_[kCheckSceneButtonCount];
    TypedReference<AnalogStick> stick_;
    TypedReference<GamePadMap> padMap_;
    TypedReference<Window> uiWindow_;
    float overlayTop_ = -1.0f;
    float lowerRightWidth_ = -1.0f, lowerRightHeight_ = -1.0f;
    bool sheetSampled_ = false;
    bool loadingShown_ = false;
    // A top layer made later joins the main pass by itself.
    bool constructed_ = false;
    // Stops its music before the frame removes the sound engine.
    linux_platform::SoundCheck sound_;
};

KeldApplication* newCheckSceneApplication();
KeldApplication* newCheckUiSceneApplication();

// Whether a check scene made from now on starts behind a loading window. The
// program turns it on (main.cpp); scenes made in-process start at once.
void setCheckSceneStartsLoading(bool on);
bool checkSceneStartsLoading();

}  // namespace keld::app
