// Every ability that shows an effect through the game's effects seam, used
// on fighters in an application's 3D layer once with the seam's recording
// double and twice with the game's effects installed (the second time from
// another local seed): the fighters' values after every frame, the lines
// the battle's doubles keep and the synchronised draws are the same, and
// the installed effects showed. The named-effect lines the effects write on
// a combatant are left out: they are the effects' own, which the double
// never makes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/app/Device.h"
#include "engine/app/KeldApplication.h"
#include "engine/core/math/Random.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/data/DataCollection.h"
#include "engine/display/Layer2D.h"
#include "engine/display/Layer3D.h"
#include "engine/files/BundleIndex.h"
#include "engine/files/File.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/recording/RecordingGraphics.h"
#include "engine/particles/Effect.h"
#include "engine/particles/ParticleModule.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/particles/SharedQuadIndices.h"
#include "engine/scene/Camera.h"
#include "framework/behaviour/GameBehaviorRegistry.h"
#include "framework/teams/GameTeam.h"
#include "game/abilities/SVAbility.h"
#include "game/effects/GameEffects.h"
#include "game/effects/auras/FortifyEffects.h"
#include "support/FrameworkTestSupport.h"
#include "support/GameDoubles.h"
#include "support/HeroOnlyWorld.h"
#include "support/ServiceDoubles.h"
#include "support/TeamDoubles.h"

namespace keld {
namespace {

// Counts the hits it takes instead of showing them; with a footprint it
// stands on that square (a building's outline to fortify).
class SeamFighter : public test::AbilityCombatant {
public:
    void onHitByWeapon(GameWeapon*, Game3DModel*, float, float, float) override { ++hits; }
    void getBounds(float minOut[3], float maxOut[3]) override {
        if (footprint <= 0.0f) return AbilityCombatant::getBounds(minOut, maxOut);
        for (int k = 0; k < 3; ++k) {
            minOut[k] = -footprint;
            maxOut[k] = footprint;
        }
    }
    int hits = 0;
    float footprint = 0.0f;
};

// One use of an ability: its stats set, then the frames it runs for.
struct SeamCase {
    int32_t id;
    int32_t level;
    std::vector<std::pair<const char*, float>> stats;
    float seconds;
};

const std::vector<SeamCase>& seamCases() {
    static const std::vector<SeamCase> cases = {
        {102, 1, {}, 0.5f},                                                          // hand shockwave
        {107, 1, {}, 0.5f},                                                          // light beam, sphere burst
        {111, 1, {{"aoe", 30.0f}}, 0.5f},                                            // ice shards
        {121, 1, {{"param1", 60.0f}, {"param2", 40.0f}, {"duration", 0.5f}}, 0.8f},  // model aura
        {123, 1, {{"range", 200.0f}, {"stunTime", 0.5f}}, 0.8f},                     // dirt burst
        {124, 1, {{"param1", 1.0f}, {"param2", 3.0f}}, 0.5f},                        // charge ring
        {125, 1, {{"range", 200.0f}, {"param1", 15.0f}, {"param2", 2.0f}, {"duration", 0.5f}}, 0.8f},  // rocks
        {140, 1, {{"range", 200.0f}, {"param1", 20.0f}}, 0.5f},                      // silent bursts
        {104, 1, {{"range", 550.0f}, {"param1", 0.5f}, {"duration", 0.5f}}, 0.8f},   // taunt aura
        {105, 1, {{"aoe", 200.0f}, {"duration", 0.5f}}, 0.8f},                       // taunt aura, sphere burst
        {114, 1, {{"duration", 0.5f}}, 0.8f},                                        // shield aura
        {116, 2, {{"param1", 20.0f}, {"duration", 0.5f}}, 0.8f},                     // fortification
        {122, 1, {{"duration", 0.5f}}, 0.8f},                                        // model aura
        {126, 1, {{"param1", 15.0f}, {"param3", 4.0f}, {"duration", 0.5f}}, 0.8f},   // aura, charge rings
        {131, 1, {{"param1", 0.4f}, {"duration", 0.5f}}, 0.8f},                      // world overlay
        {136, 1, {{"duration", 0.5f}}, 0.8f},                                        // shield aura
        {137, 1, {{"param1", 0.5f}, {"duration", 0.5f}}, 0.8f},                      // model aura, burst
    };
    return cases;
}

struct SeamOutcome {
    // Each frame's values of every fighter, the side and the stream.
    std::vector<std::string> frames;
    std::vector<std::string> lines;
    int32_t syncDraws = 0;
    // The most display objects and particles a frame held.
    int32_t shown = 0;
    // What the recording double kept.
    std::vector<std::string> effectCalls;
};

int32_t objectsUnder(const DisplayObject& o) {
    int32_t n = 1;
    for (int32_t i = 0; i < o.getNumChildren(); ++i) n += objectsUnder(*o.getChildAt(i));
    return n;
}

int32_t particlesAlive() {
    int32_t n = 0;
    for (ParticleSystem* s = ParticleSystem::firstSystem(); s; s = s->nextSystem) n += s->getParticleCount();
    return n;
}

bool isNamedEffectLine(const std::string& line) {
    return line.rfind("setNamedEffect ", 0) == 0 || line.rfind("eraseNamedEffect ", 0) == 0;
}

// One use in a fresh battle: the owner among an ally, a shielded tower and
// three armed opponents, in an application's 3D layer.
SeamOutcome useInBattle(const SeamCase& c, bool installed, int32_t localSeed) {
    SeamOutcome out;
    test::SimStepper sim;
    test::SyncDraws draws;
    seedLocalRandom(localSeed);
    Effect::resetGlobals();
    resetParticleSettings();
    setDefaultBlendMode(1);
    test::TestGameState state;
    test::TestCampaign campaignDouble;
    test::RecordingTopLayer top;
    test::TopLayerScope topScope{&top};
    test::TeamGameDouble game;
    test::TeamGameScope gameScope{&game};
    test::AbilityBattleServices services;
    std::unique_ptr<test::RecordingGameEffects> recording;
    if (installed) installGameEffects();
    else recording = std::make_unique<test::RecordingGameEffects>();

    auto app = std::make_unique<KeldApplication>();
    auto* layer = new Layer3D();
    layer->camera->setPortraitFieldOfView(false);
    layer->camera->setPosition(0.0f, 160.0f, 320.0f);
    layer->camera->setRotation(26.5f, 0.0f, 0.0f);
    layer->camera->updateMatrices();
    app->setScene(new Layer2D(), layer);
    DataCollection collection;
    DataCollection* keptModels = Game3DModel::models;
    Game3DModel::models = &collection;
    std::vector<SeamFighter*> fighters;
    auto fighter = [&](int32_t team, float x, float z) {
        auto* f = new SeamFighter();
        f->team = team;
        f->x = x;
        f->z = z;
        f->radius = 20.0f;
        f->centerOffset[1] = 20.0f;
        f->width = 40.0f;
        f->maxHp = 10.0f;
        f->hp = 10.0f;
        layer->addChild(f);
        collection.add(f);
        fighters.push_back(f);
        return f;
    };
    SeamFighter* owner = fighter(1, 0.0f, 0.0f);
    owner->hp = 5.0f;
    owner->manaValue = 40.0f;
    SeamFighter* ally = fighter(1, 100.0f, 0.0f);
    ally->subType = 1;
    ally->setIntProperty("modelSubType", 1);
    SeamFighter* tower = fighter(1, 100.0f, 40.0f);
    tower->subType = 3;
    tower->setIntProperty("modelSubType", 3);
    tower->setIntProperty("modelType", 2);
    tower->addIntProperty("shieldCount", 1);
    tower->footprint = 15.0f;
    for (float x : {60.0f, 110.0f, -90.0f}) {
        SeamFighter* enemy = fighter(2, x, x * -0.3f);
        enemy->armed = 1;
        enemy->attackCount = 1;
        enemy->durations[enemy->knockdownAnimationName] = 1.0f;
    }
    test::HeroOnlyWorld world(layer->camera, owner);
    layer->addChild(new FortifyEffects());
    auto* side = new GameTeam(1, false);
    state.teams[1] = side;

    auto ability = std::make_unique<SVAbility>(c.id, c.level);
    ability->setOwner(owner);
    ability->ownerModel.reset(owner);
    for (const auto& [stat, value] : c.stats) ability->setStat(stat, value);
    ability->onStartDelay();
    ability->onStart();
    ability->onEffect();
    ability->stopUse();

    const int frames = int(std::lround(c.seconds * frameRate()));
    for (int f = 0; f < frames; ++f) {
        tower->lastRenderFrame = renderFrameNumber();
        app->tick();
        app->update();
        GameBehaviorRegistry::updateAll();
        app->runDeferredDeletes();
        app->postUpdate();
        std::ostringstream text;
        text << std::setprecision(9);
        for (SeamFighter* s : fighters) {
            text << s->hp << ' ' << s->x << ' ' << s->y << ' ' << s->z << ' ' << s->manaValue;
            for (const char* stat : {"damageStat", "armorStat", "defenseStat", "speedStat", "runSpeedStat",
                                     "weightStat", "baseDamageReductionPercent"}) {
                text << ' ' << s->getStat(stat);
            }
            text << ' ' << s->getIntProperty("dead") << s->isStunned() << ' ' << s->state << ' ' << s->aiType()
                 << ' ' << s->movementMode << s->chase << s->retarget << (s->targetModel == owner) << ' ' << s->hits
                 << ' ' << s->timeScale << ' ' << s->ownInvulnerableCount << " | ";
        }
        text << side->fortifyTime << ' ' << ability->getStat("counter") << ' ' << draws.count();
        out.frames.push_back(text.str());
        out.shown = std::max(out.shown, objectsUnder(*layer) + particlesAlive());
    }
    for (SeamFighter* s : fighters) {
        for (const std::string& line : s->calls) {
            if (!isNamedEffectLine(line)) out.lines.push_back(line);
        }
        out.lines.push_back("perks " + std::to_string(s->perks.size()));
    }
    for (const auto* kept : {&services.calls, &top.calls, &campaignDouble.calls}) {
        out.lines.insert(out.lines.end(), kept->begin(), kept->end());
    }
    out.syncDraws = draws.count();
    if (recording) out.effectCalls = recording->calls;

    ability->removeSummons();
    ability->setOwner(nullptr);
    for (SeamFighter* s : fighters) s->interruptAttack(false);
    ability.reset();
    Game3DModel::models = keptModels;
    collection.clear();
    app.reset();
    DisplayObject::flushInvalidations();
    deleteDeferredObjects();
    side->destroy();
    deleteDeferredObjects();
    state.teams.clear();
    if (installed) uninstallGameEffects();
    Effect::resetGlobals();
    resetParticleSettings();
    return out;
}

void expectSameBattle(const SeamOutcome& a, const SeamOutcome& b, const char* which) {
    SCOPED_TRACE(which);
    EXPECT_EQ(a.syncDraws, b.syncDraws);
    EXPECT_EQ(a.lines, b.lines);
    ASSERT_EQ(a.frames.size(), b.frames.size());
    for (size_t i = 0; i < a.frames.size(); ++i) {
        if (a.frames[i] == b.frames[i]) continue;
        ADD_FAILURE() << "frame " << i << ":\n  " << a.frames[i] << "\n  " << b.frames[i];
        break;
    }
}

class AbilitySeamDeterminismTest : public ::testing::Test {
protected:
    void SetUp() override {
        File::setResourceRoot(KELD_TEST_BUNDLE_DIR);
        resetDeviceValues();
        startRecordingGraphics(RecordingProfile::MesaEs3, 128, 128);
    }
    void TearDown() override {
        GlobalEvents::dispatchEvent(GlobalEvents::UNLOAD_TEXTURES);
        releaseSharedQuadIndexBuffer();
        stopRecordingGraphics();
        resetDeviceValues();
        File::setResourceRoot("");
    }
};

TEST_F(AbilitySeamDeterminismTest, TheGamesEffectsLeaveEveryAbilitysBattleAsTheRecordingDoubleDoes) {
    for (const SeamCase& c : seamCases()) {
        SCOPED_TRACE(c.id);
            const SeamOutcome recorded = useInBattle(c, false, 1234);
            const SeamOutcome installed = useInBattle(c, true, 1234);
            const SeamOutcome reseeded = useInBattle(c, true, 987);
            EXPECT_FALSE(recorded.effectCalls.empty()) << "the use reaches the seam";
        EXPECT_GT(installed.shown, recorded.shown) << "the effects showed";
        expectSameBattle(recorded, installed, "installed");
        expectSameBattle(recorded, reseeded, "another local seed");
    }
}

}  // namespace
}  // namespace keld
