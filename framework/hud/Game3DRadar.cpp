// The battle radar: pooled dots of the fighters around the character.
#include "framework/hud/Game3DRadar.h"

#include "engine/core/object/ApplicationEvents.h"
#include "engine/core/object/Event.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/data/DataCollection.h"
#include "engine/display/sprite/Sprite.h"
#include "engine/scene/Camera.h"
#include "framework/fighters/BattleWorld.h"
#include "framework/fighters/Game3DModel.h"

namespace keld {

namespace {

constexpr uint32_t kRadarBoxColor = 0x444444;
constexpr float kRadarBoxAlpha = 0.8f;

// Writes only what changed: a steady radar queues no invalidations.
void radarSetAlpha(Sprite& dot, float value) {
    if (dot.alpha == value) return;
    dot.alpha = value;
    dot.invalidateAnimated(AnimatedProperty::Alpha);
}

void radarSetScale(Sprite& dot, float value) {
    if (dot.scaleX == value && dot.scaleY == value) return;
    dot.setScale(value, value, 1.0f);
}

void radarSetRotation(Sprite& dot, float degrees) {
    if (dot.rotationZ != degrees) dot.setRotationZ(degrees);
}

}  // namespace

Game3DRadar::Game3DRadar(Game3DModel* model, DataCollection* candidates, float rangeIn) : range(rangeIn) {
    className_ = "Game3DRadar";
    character.reset(model);
    candidates_.reset(candidates);
    defaultCandidates_ = candidates == nullptr;

    setChildColorAlpha(kBackgroundId, int32_t(kRadarBoxColor), kRadarBoxAlpha, kSide, kSide);
    auto* dots = new Sprite();
    dots->setDimensions(width > 0.0f ? width : kSide, height > 0.0f ? height : kSide);
    // Dots sit about the container's centre (its pivot), not its corner.
    dots->setPivotAppliesToChildren(false);
    addChildWithId(kBlipLayerId, dots);
    blipLayer_.reset(dots);
    layout();
    GlobalEvents::addEventListener(GlobalEvents::UPDATE_SCENE,
                                   SpecificFunctor<Game3DRadar, Event*>(this, &Game3DRadar::onRadarFrame));
}

Game3DRadar::~Game3DRadar() {
    GlobalEvents::removeEventListener(GlobalEvents::UPDATE_SCENE,
                                      SpecificFunctor<Game3DRadar, Event*>(this, &Game3DRadar::onRadarFrame));
    // The dots are children of the container and go with the display tree.
    blips.clear();
    teamColors.clear();
}

void Game3DRadar::layout() {
    Button::layout();
    Sprite* dots = blipLayer_.get();
    if (!dots) return;
    if (dots->width != width || dots->height != height) dots->setDimensions(width, height);
    dots->setPivotAlign(6, 6);
    if (dots->x != width * 0.5f || dots->y != height * 0.5f) dots->setPosition(width * 0.5f, height * 0.5f, 0.0f);
}

void Game3DRadar::press(InputEvent* event, bool viaAction) {
    Button::press(event, viaAction);
    applicationEvents().dispatchEvent(RADAR_TAPPED);
}

void Game3DRadar::setCharacter(Game3DModel* model) { character.reset(model); }

DataCollection* Game3DRadar::shownCandidates() {
    if (DataCollection* given = candidates_.get()) return given;
    if (!defaultCandidates_ || !Game3DModel::models) return nullptr;
    // Made once per fighter collection; the reference empties when the
    // collection (and with it the filter) is deleted.
    DataCollection* targetable = Game3DModel::models->filterByInt("targetable", 1);
    candidates_.reset(targetable);
    return targetable;
}

void Game3DRadar::dressBlip(Sprite& dot) {
    if (blipTexture.empty()) {
        dot.setTexture(std::string(), kBlipSide, kBlipSide);
        dot.setUntextured(true);
    } else {
        dot.setUntextured(false);
        dot.setTexture(blipTexture);
    }
    dot.setPivotAlign(6, 6);
}

void Game3DRadar::setBlipTexture(const std::string& textureName) {
    blipTexture = textureName;
    for (Sprite* dot : blips) dressBlip(*dot);
}

Sprite* Game3DRadar::acquireBlip() {
    if (nextFree_ < blips.size()) return blips[nextFree_++];
    auto* dot = new Sprite();
    dressBlip(*dot);
    dot->alpha = 0.0f;
    dot->invalidateAnimated(AnimatedProperty::Alpha);
    if (Sprite* dots = blipLayer_.get()) dots->addChild(dot);
    blips.push_back(dot);
    nextFree_ = blips.size();
    return dot;
}

void Game3DRadar::styleBlip(Sprite* dot, Game3DModel* model) {
    if (!dot || !model) return;
    radarSetScale(*dot, model->attackCount != 0 ? kAttackingScale : 1.0f);
    const Game3DModel* own = character.get();
    uint32_t rgb = 0;  // 0xRRGGBB
    if (model->radarColor >= 0) {
        rgb = uint32_t(model->radarColor);
    } else if (auto listed = teamColors.find(model->team); listed != teamColors.end()) {
        rgb = listed->second;
    } else if (model->team == Game3DModel::NO_TEAM) {
        rgb = neutralColor;
    } else if (own && model->team == own->team) {
        rgb = ownTeamColor;
    } else {
        rgb = enemyColor;
    }
    rgb &= 0xFFFFFFu;
    if (uint32_t(dot->getColor()) != rgb) dot->setColorHex(int32_t(rgb));
    if (model == own) radarSetAlpha(*dot, showOwnBlip ? 1.0f : 0.0f);
}

void Game3DRadar::onRadarFrame(Event*) { refresh(); }

void Game3DRadar::refresh() {
    Sprite* dots = blipLayer_.get();
    if (!dots) return;
    float yaw = 0.0f;
    // The battle world's camera: the top of the radar looks where it looks.
    if (IBattleWorld* world = currentBattleWorld()) {
        if (Camera* cam = world->camera()) yaw = cam->rotationY();
    }
    radarSetRotation(*dots, -yaw);

    nextFree_ = 0;
    walkCandidates(yaw);
    // The dots not taken this frame are free: hidden, kept for later.
    for (size_t i = nextFree_; i < blips.size(); ++i) radarSetAlpha(*blips[i], 0.0f);
}

void Game3DRadar::walkCandidates(float yaw) {
    const Game3DModel* own = character.get();
    DataCollection* shown = shownCandidates();
    // Positions divide by the range: none at all shows nothing.
    if (!own || !shown || !(range > 0.0f)) return;

    if (shownMembersOf_.get() != shown || shown->revision() != shownMembersRevision_) {
        shownMembers_.clear();
        // Candidate collections hold fighters only.
        for (Object* member : *shown) {
            auto* model = static_cast<Game3DModel*>(member);
            shownMembers_.push_back({model, &model->dead});
        }
        shownMembersOf_.reset(shown);
        shownMembersRevision_ = shown->revision();
    }

    const float cx = own->x, cz = own->z;
    const float limit = range * range;
    const float toX = width * 0.5f / range, toY = height * 0.5f / range;
    for (const ShownMember& member : shownMembers_) {
        Game3DModel* model = member.model;
        // The distance first: it reads the fields next to the position, and
        // most of a large battle lies out of range.
        const float dx = model->x - cx, dz = cz - model->z;
        if (dx * dx + dz * dz > limit) continue;
        if (*member.dead != 0 || model->hiddenFromRadar || model->isReleased()) continue;
        Sprite* dot = acquireBlip();
        radarSetAlpha(*dot, 1.0f);
        const float px = dx * toX, py = dz * toY;
        if (dot->x != px || dot->y != py) dot->setPosition(px, py, 0.0f);
        radarSetRotation(*dot, yaw);
        styleBlip(dot, model);
    }
}

}  // namespace keld
