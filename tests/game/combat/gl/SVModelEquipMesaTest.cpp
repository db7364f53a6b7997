// An equipped combatant drawn on Mesa through the effects kit's 3D layer
// (128 x 128, cleared to a mid grey, lit by one sun, the camera looking down
// at it from behind): a body whose hands and back stand out from it wears a
// red shield in its left hand, an armour with a green cape and a short bow
// that needs arrows, so a quiver hangs on its back. The shield shows red
// beside the body, the cape green below the quiver, and the quiver goes
// when the bow does. The bundle is the test bundle with the item models
// beside it; every picture is kept as an artifact.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/game/effects/gl/EffectMesaTest.h"
#include "engine/resources/model/Rkm2Collection.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Light.h"
#include "engine/scene/model/Model.h"
#include "game/combat/SVModel.h"
#include "game/equipment/Equipment.h"
#include "support/GameDoubles.h"
#include "support/TestFolder.h"
#include "tools/item_models/ItemModels.h"
#include "tools/stand_in_models/StandInBuild.h"

namespace keld::testing {
namespace {

constexpr const char* kPictureBody = "equip_picture_body.rkm2";
// The camera close behind the body, looking at its middle.
constexpr float kPictureCameraHeight = 9.0f;
constexpr float kPictureCameraDistance = 24.0f;
constexpr float kPictureMiddle = 5.0f;

// The body's bones in its own units: the hands out to the sides, the back
// and the waist behind it.
struct PictureBone {
    const char* name;
    float x, y, z;
};
constexpr PictureBone kPictureBones[] = {
    {"l_hand", -3.5f, 4.5f, 0.0f}, {"l_hand_bow", 3.5f, 4.5f, 0.0f}, {"r_hand", 3.5f, 4.5f, 0.0f},
    {"back", 2.8f, 7.0f, -1.5f},   {"waist", -0.5f, 2.0f, -1.6f},    {"head", 0.0f, 11.0f, 0.0f},
};

std::string pictureBodyBytes() {
    namespace build = standin::build;
    Rkm2Collection c;
    c.name = kPictureBody;
    c.version = 1.03f;
    c.positionScale = 1024.0f;
    c.positionScaleInverse = 1.0f / 1024.0f;
    c.setTimeline(1, 1);
    c.timeline.frameOfKey = {0};
    build::addMaterial(c, "skin");
    build::addBox(c, "body", {0.0f, 5.0f, 0.0f}, {2.0f, 5.0f, 1.0f});
    build::setBounds(c);
    for (const PictureBone& b : kPictureBones) build::addDummy(c, b.name, {{{b.x, b.y, b.z, 0.0f, 0.0f, 0.0f}}});
    return c.writeToBytes();
}

class PictureCombatant : public SVModel {
public:
    PictureCombatant() : SVModel(kPictureBody, 0) {}
};

class SVModelEquipMesaTest : public EffectMesaTest {
protected:
    SVModelEquipMesaTest() : EffectMesaTest("equipped") {}

    // The test bundle's files seen through links, the item models and the
    // picture body written beside them.
    void beforeGraphics() override {
        namespace fs = std::filesystem;
        EffectMesaTest::beforeGraphics();
        folder_ = freshTestFolder("equip_picture");
        for (const fs::directory_entry& entry : fs::directory_iterator(KELD_TEST_BUNDLE_DIR)) {
            fs::create_symlink(entry.path(), folder_ / entry.path().filename());
        }
        auto write = [&](const std::string& name, const std::string& bytes) {
            fs::remove(folder_ / name);
            std::ofstream out(folder_ / name, std::ios::binary);
            out.write(bytes.data(), std::streamsize(bytes.size()));
        };
        for (const auto& [name, bytes] : itemmodels::itemModelFiles()) write(name, bytes);
        write(kPictureBody, pictureBodyBytes());
        write(Rkm2Collection::sideFileName(kPictureBody),
              standin::build::sideFile("skin", "item_stand_in.png", std::string()) + "\n");
        File::setResourceRoot(folder_.string());
    }
    void afterGraphics() override {
        EffectMesaTest::afterGraphics();
        std::filesystem::remove_all(folder_);
    }

    // The pixels within r of where a world point shows that pass the test.
    template <class Test>
    int pixelsNear(const Bytes& pixels, const std::array<float, 3>& at, int r, Test test) {
        int x = 0, y = 0;
        pixelOf(at[0], at[1], at[2], x, y);
        int n = 0;
        for (int py = std::max(y - r, 0); py <= std::min(y + r, kEffectSide - 1); ++py) {
            for (int px = std::max(x - r, 0); px <= std::min(x + r, kEffectSide - 1); ++px) {
                if (test(&pixels[(size_t(py) * kEffectSide + size_t(px)) * 4])) ++n;
            }
        }
        return n;
    }

    test::TestGameState state_;

private:
    std::filesystem::path folder_;
};

INSTANTIATE_TEST_SUITE_P(Versions, SVModelEquipMesaTest, ::testing::Values(30), versionName);

TEST_P(SVModelEquipMesaTest, AShieldACapeAndAQuiverShowOnTheBody) {
    EffectKit& k = makeKit();
    auto* sun = new Light(Light::Directional);
    sun->direction[0] = 0.0f, sun->direction[1] = -0.6f, sun->direction[2] = -0.8f;
    k.layer3D().addLight(sun);
    Camera* camera = k.layer3D().camera;
    const float pitch = std::atan2(kPictureCameraHeight - kPictureMiddle, kPictureCameraDistance) * 180.0f / 3.14159265f;
    camera->setPosition(0.0f, kPictureCameraHeight, kPictureCameraDistance);
    camera->setRotation(pitch, 0.0f, 0.0f);
    camera->updateMatrices();
    auto* c = k.add(new PictureCombatant());
    c->ownsItems = false;
    // Its back to the camera.
    c->setRotation(0.0f, 180.0f, 0.0f);

    auto* shield = new Equipment();
    shield->slotName = "lhand";
    shield->baseType = Equipment::kLeftHand;
    shield->modelName = "human_equipment_shield.rkm2";
    shield->extraColor = 0xFF2020;
    shield->extraScale = 3.0f;
    auto* coat = new Equipment();
    coat->slotName = "armor";
    coat->baseType = Equipment::kArmour;
    coat->imbuedCape = 1;
    Equipment* cape = coat->addPiece("human_equipment_addon_cape.rkm2", "waist");
    cape->extraColor = 0x20FF20;
    cape->extraScale = 2.0f;
    auto* bow = new Equipment();
    bow->slotName = "rhand";
    bow->baseType = Equipment::kRightHand;
    bow->family = 5;
    bow->usesArrows = 1;
    bow->modelName = "stand_in_weapon.rkm2";
    c->equip(coat);
    c->equip(shield);
    c->equip(bow);
    ASSERT_NE(c->quiver.get(), nullptr);

    // Seen from behind, the body's left is on the picture's right.
    const auto world = [&](float bx, float by, float bz) {
        return std::array<float, 3>{-bx, by, -bz};
    };
    // The left hand stands at the body's side; the shield's box round it.
    const auto shieldAt = world(-2.8f, 4.0f, 0.5f);
    const auto capeAt = world(-0.5f, 3.0f, -2.6f);
    const auto quiverAt = world(3.0f, 7.5f, -2.0f);
    const Bytes worn = frameAfter(2, "shield_cape_quiver");
    const MeanColour quiver = meanAt(worn, quiverAt[0], quiverAt[1], quiverAt[2], 1);
    const auto redNear = [&](const Bytes& frame) {
        return pixelsNear(frame, shieldAt, 8, [](const uint8_t* p) { return p[0] > p[1] + 60 && p[0] > p[2] + 60; });
    };
    const int redWorn = redNear(worn);
    EXPECT_GT(pixelsNear(worn, capeAt, 6, [](const uint8_t* p) { return p[1] > p[0] + 30 && p[1] > p[2] + 30; }), 12)
        << "a green cape on the back";
    EXPECT_GT(std::abs(quiver.sum() - kEffectBare), 30.0f) << "the quiver on the back";
    EXPECT_NEAR(meanColour(worn, 4, kEffectSide - 5, 2).sum(), kEffectBare, 6.0f) << "the corner stays bare";

    c->unequip(bow);
    EXPECT_EQ(c->quiver.get(), nullptr);
    const Bytes without = frameAfter(2, "shield_cape");
    EXPECT_NEAR(meanAt(without, quiverAt[0], quiverAt[1], quiverAt[2], 1).sum(), kEffectBare, 6.0f)
        << "the quiver went with the bow";
    c->unequip(shield);
    // Other gear may be reddish too: the shield is what goes with it.
    EXPECT_GT(redWorn, redNear(frameAfter(2, "cape")) + 12) << "a red shield in the left hand";
    c->unequip(coat);
    for (Equipment* e : {shield, coat, bow}) e->destroy();
    c->destroy();
}

}  // namespace
}  // namespace keld::testing
