// Markers on combatants in the effects kit over the test bundle (its
// reticle, disarm sign and stand-in rocks): fake combatants of radius 20
// with their centre 20 high. Reticle and disarm widths, spin, fades and
// early removal; the world overlay and its mask; the steadfast rocks per
// foot point; nothing on a dead combatant or with the texture or model
// missing.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/display/Layer3D.h"
#include "engine/display/sprite/Sprite.h"
#include "engine/files/BundleIndex.h"
#include "engine/scene/model/Model.h"
#include "framework/fighters/Game3DModel.h"
#include "game/effects/GameEffects.h"
#include "game/effects/auras/AuraEffect.h"
#include "game/effects/combatants/CombatantMarkers.h"
#include "support/EffectTestKit.h"
#include "support/GameDoubles.h"

namespace keld::testing {
namespace {

// A combatant whose body has the foot points "dirt" 1 to feet.
class FootedCombatant : public test::FakeCombatant {
public:
    int32_t feet = 0;
    bool hasAttachPoint(const std::string& name) override {
        for (int32_t i = 1; i <= feet; ++i) {
            if (name == "dirt" + std::to_string(i)) return true;
        }
        return false;
    }
};

class CombatantMarkersTest : public EffectKitTest {
protected:
    void SetUp() override {
        File::setResourceRoot(KELD_TEST_BUNDLE_DIR);
        EffectKitTest::SetUp();
        installGameEffects();
    }
    void TearDown() override {
        uninstallGameEffects();
        EffectKitTest::TearDown();
        File::setResourceRoot("");
    }
    FootedCombatant* fighterAt(float x, float y, float z, float radius = 20.0f) {
        auto* f = kit().add(new FootedCombatant(), x, y, z);
        f->radius = radius;
        f->centerOffset[1] = 20.0f;
        f->width = 40.0f;
        return f;
    }
    template <class E>
    std::vector<E*> named(const std::string& name) {
        std::vector<E*> out;
        DisplayObject& layer = kit().layer3D();
        for (int32_t i = 0; i < layer.getNumChildren(); ++i) {
            auto* e = dynamic_cast<E*>(layer.getChildAt(i));
            if (e && e->getName() == name) out.push_back(e);
        }
        return out;
    }
};

TEST_F(CombatantMarkersTest, MarkersAreSizedByRadiusAndOnlyTheReticleSpins) {
    struct Row {
        bool target;
        float radius;
        float width;
    };
    const Row rows[] = {{true, 40.0f, 66.0f}, {true, 20.0f, 44.0f}, {false, 40.0f, 55.0f}, {false, 20.0f, 33.0f}};
    for (const Row& row : rows) {
        auto* f = fighterAt(0, 0, 0, row.radius);
        if (row.target) addTargetMarker(f, 5.0f);
        else addDisarmMarker(f, 5.0f);
        const auto marks = named<Sprite>((row.target ? "markTarget" : "disarm") + f->getIdString());
        ASSERT_EQ(marks.size(), 1u) << "radius " << row.radius;
        Sprite* mark = marks[0];
        EXPECT_NEAR(mark->width * mark->scaleX, row.width, 1e-3f) << "radius " << row.radius;
        EXPECT_EQ(mark->billboardMode, 2);
        EXPECT_FLOAT_EQ(mark->alpha, 0.0f) << "fades in";
        kit().stepFrames(9);
        EXPECT_NEAR(mark->alpha, 1.0f, 1e-3f);
        EXPECT_EQ(mark->rotationZ != 0.0f, row.target) << "radius " << row.radius;
        EXPECT_NEAR(mark->getPosition().y, 20.0f, 1e-3f) << "at the centre";
    }
}

TEST_F(CombatantMarkersTest, OneRemoveFadesEveryMarkerFromItsCurrentAlpha) {
    auto* f = fighterAt(0, 0, 0);
    addTargetMarker(f, 5.0f);
    addTargetMarker(f, 5.0f);
    const auto marks = named<Sprite>("markTarget" + f->getIdString());
    ASSERT_EQ(marks.size(), 2u);
    kit().stepFrames(3);
    const float partway = marks[0]->alpha;
    EXPECT_GT(partway, 0.0f);
    EXPECT_LT(partway, 1.0f);
    TypedReference<Sprite> a(marks[0]), b(marks[1]);
    // Another combatant's marker stays.
    auto* other = fighterAt(60, 0, 0);
    addTargetMarker(other, 5.0f);
    removeTargetMarker(f);
    EXPECT_TRUE(named<Sprite>("markTarget" + f->getIdString()).empty());
    EXPECT_EQ(named<Sprite>("markTarget" + other->getIdString()).size(), 1u);
    kit().stepFrames(1);
    EXPECT_LT(a->alpha, partway) << "from the current alpha, never back up";
    kit().stepFrames(9);
    EXPECT_FALSE(a);
    EXPECT_FALSE(b);
}

TEST_F(CombatantMarkersTest, AMarkerFadesByItselfAfterItsDuration) {
    auto* f = fighterAt(0, 0, 0);
    addDisarmMarker(f, 1.0f);
    TypedReference<Sprite> mark(named<Sprite>("disarm" + f->getIdString()).at(0));
    kit().stepFrames(30);
    ASSERT_TRUE(mark);
    kit().stepFrames(10);
    EXPECT_FALSE(mark);
}

TEST_F(CombatantMarkersTest, TheWorldOverlayTintsAroundTheMaskedCombatant) {
    auto* f = fighterAt(0, 0, 0);
    addWorldOverlay(f, 2.0f);
    const auto overlays = named<Sprite>("worldOverlay" + f->getIdString());
    ASSERT_EQ(overlays.size(), 1u);
    Sprite* overlay = overlays[0];
    EXPECT_FLOAT_EQ(overlay->width, 999999.0f);
    EXPECT_EQ(overlay->cullMode, 1);
    EXPECT_TRUE(overlay->hasMaskOwner());
    EXPECT_EQ(overlay->maskInverted, 1);
    EXPECT_EQ(f->maskSkipsSubtree, 1) << "the combatant is the mask";
    EXPECT_EQ(overlay->getColor(), 0xA8B2C4);
    kit().stepFrames(9);
    EXPECT_NEAR(overlay->alpha, 0.35f, 1e-3f);
    AuraEffect* aura = nullptr;
    DisplayObject& layer = kit().layer3D();
    for (int32_t i = 0; i < layer.getNumChildren(); ++i) {
        auto* a = dynamic_cast<AuraEffect*>(layer.getChildAt(i));
        if (a && a->hasAura("a1")) aura = a;
    }
    ASSERT_NE(aura, nullptr);
    EXPECT_FLOAT_EQ(aura->findAura("a3")->size, 0.5f);
    EXPECT_EQ(aura->findAura("a2")->type, 11u);

    auto* dead = fighterAt(50, 0, 0);
    dead->dead = 1;
    const int32_t children = layer.getNumChildren();
    addWorldOverlay(dead, 2.0f);
    addTargetMarker(dead, 2.0f);
    addSteadfastRocks(dead, 2.0f);
    EXPECT_EQ(layer.getNumChildren(), children) << "nothing on a dead combatant";
}

TEST_F(CombatantMarkersTest, RocksStandOnEveryFootOrAtTheCombatant) {
    struct Row {
        int32_t feet;
        size_t rocks;
    };
    for (const Row& row : {Row{4, 4}, Row{0, 1}, Row{1, 1}}) {
        auto* f = fighterAt(0, 0, 0);
        f->feet = row.feet;
        addSteadfastRocks(f, 2.0f);
        const auto rocks = named<Model>("steadFast" + f->getIdString());
        ASSERT_EQ(rocks.size(), row.rocks) << row.feet << " feet";
        for (Model* rock : rocks) {
            EXPECT_FLOAT_EQ(rock->scaleX, 0.0f) << "grows from nothing";
            int shown = 0;
            for (const char* shape : {"1", "2", "3"}) {
                const MeshSettings* mesh = rock->findMeshSettings(shape);
                ASSERT_NE(mesh, nullptr) << shape;
                shown += mesh->visible ? 1 : 0;
            }
            EXPECT_EQ(shown, 1) << "one rock shape";
        }
        kit().stepFrames(9);
        for (Model* rock : rocks) {
            const float scale = rock->scaleX * rock->width / f->width;
            EXPECT_GE(scale, 1.1f - 1e-3f);
            EXPECT_LE(scale, 1.3f + 1e-3f);
        }
        TypedReference<Model> first(rocks[0]);
        removeSteadfastRocks(f);
        EXPECT_TRUE(named<Model>("steadFast" + f->getIdString()).empty());
        kit().stepFrames(9);
        EXPECT_FALSE(first) << "shrunk and released";
    }
}

TEST_F(CombatantMarkersTest, AMissingTextureOrModelMakesNoMarkerOrRock) {
    File::setResourceRoot("");
    auto* f = fighterAt(0, 0, 0);
    DisplayObject& layer = kit().layer3D();
    const int32_t children = layer.getNumChildren();
    addTargetMarker(f, 2.0f);
    addDisarmMarker(f, 2.0f);
    addSteadfastRocks(f, 2.0f);
    kit().stepFrames(2);
    EXPECT_EQ(layer.getNumChildren(), children);
}

}  // namespace
}  // namespace keld::testing
