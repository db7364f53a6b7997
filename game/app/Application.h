#pragma once
// The game's application (class "Application"), made once by the boot-up
// object. Its constructor configures the engine and the services for this
// game in a fixed order: localisation, the default fonts, the data file,
// the web service, store, multiplayer and cross-promotion identities, the
// tuning values of sound, particles, graphics, input and focus, the atlas
// frames and text styles, the framework's screens and the settings check,
// and last the game's set-up, which makes the player's profile.

#include <array>
#include <cstdint>
#include <memory>

#include "framework/app/GameApplication.h"

namespace keld {

class Application : public GameApplication {
public:
    static constexpr const char* kClassName = "Application";
    static constexpr const char* kDisplayFont = "lionv2c.ttf";
    static constexpr const char* kTextFont = "FjallaOne-Regular.ttf";
    static constexpr const char* kDataFile = "skarnveld2.keld";
    static constexpr const char* kGameId = "sv2";
    static constexpr const char* kGameVersion = "140";
    static constexpr float kFrameRate = 60.0f;
    static constexpr int kCrossPromoThreshold = 3;
    static constexpr uint8_t kParticleBlendMode = 1;
    static constexpr float kSoundMaxDistance = 1000.0f;
    static constexpr float kSoundReferenceDistance = 100.0f;
    static constexpr int kGraphicsQualityLimit = 1;
    static constexpr int kDefaultShadowQuality = 1;
    static constexpr int kOptionQualitySteps = 3;
    static constexpr float kLightIntensityScale = 2.25f;
    static constexpr float kSpecularIntensity = 1.0f;
    static constexpr float kAmbient[3] = {0.7f, 0.8f, 0.9f};
    static constexpr int32_t kLockstepLogLimit = 2000;
    static constexpr int kFocusAnchorX = 6;
    static constexpr int kFocusAnchorY = 0;
    static constexpr const char* kDamageNumbersStyle = "damageNumbers";
    static constexpr const char* kCueGlowFrame = "hero_glow2";
    static constexpr const char* kCuePointerFrame = "pointer";
    static constexpr const char* kCueArrowFrame = "big_arrow2";
    static constexpr int32_t kCueColor = 0xE3CF7E;
    static constexpr int kInputBaseLayer = 8;
    static constexpr const char* kCrystals = "crystals";

    struct CrystalPack {
        const char* suffix;
        int64_t crystals;
    };
    static constexpr std::array<CrystalPack, 5> kCrystalPacks{{
        {".crystals1", 30}, {".crystals2", 75}, {".crystals3", 200}, {".crystals4", 500}, {".crystals5", 1250}}};

    Application();
    // Takes back the screens and the settings check it installed.
    ~Application() override;

    static Application* current();

    // The game's action controller (the game's actions 200 to 209 and its
    // chat); the lockstep is bound to it when the battle binds it.
    static std::unique_ptr<ILockstepController> createActionController();

    // The frame's drawing; the first one logs the time since the start-up
    // began.
    void draw() override;

    // The game's saved profile: a Player, after the developer settings are read.
    Profile* createProfile() override;
    // A match makes nothing free, whatever the developer settings say.
    void afterMatchStarted(Event* event) override;

    // What the constructor registered.
    int textStyleCount() const { return textStyles_; }
    int atlasRegistrations() const { return atlasFrames_; }

private:
    int textStyles_ = 0;
    int atlasFrames_ = 0;
    bool firstFrameLogged_ = false;
};

}  // namespace keld
