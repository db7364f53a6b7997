#include "game/panes/hero/UIHeroViewer.h"

#include <string>
#include <utility>
#include <vector>

#include "engine/core/animation/AnimationTemplated.h"
#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/math/Easing.h"
#include "engine/display/sprite/Sprite.h"
#include "framework/screens/look/ScreenLook.h"
#include "game/app/state/GameGlobals.h"
#include "game/combat/SVModel.h"
#include "game/equipment/Equipment.h"
#include "game/heroes/HeroData.h"
#include "game/heromodels/Hero.h"
#include "game/services/IBattleState.h"

namespace keld {

namespace {
namespace hero_viewer {

constexpr int32_t kHitAreaId = 1000;
constexpr int32_t kCentred = 6;
constexpr int32_t kKeepColor = -1;
constexpr float kAutoRotateStep = 0.2f;
constexpr float kRuneScale = 1.75f, kGlowScale = 4.0f;
constexpr float kRuneTurn = 0.5f, kGlowTurn = -0.5f;
constexpr int32_t kStarterRarity = 1;
constexpr const char* kLookDocument = "panes_equipment";
constexpr const char* kLookTemplate = "heroViewer";

void setObjectAlpha(DisplayObject& object, float value) {
    object.alpha = value;
    object.invalidateAnimated(AnimatedProperty::Alpha);
}

Equipment* equippedAt(const SVModel& hero, const char* slot) {
    return dynamic_cast<Equipment*>(hero.getEquippedItem(slot));
}

// Puts the item on the hero; one the hero refuses is not kept.
void wear(SVModel& hero, Equipment* item, bool owned) {
    if (!hero.equip(item) && owned) item->destroy();
}

// Taking an item off clears its wearer: the inventory's own items worn by
// a preview get theirs back, or the profile would lose who wears what.
void takeOffKeepingWearers(SVModel& hero) {
    std::vector<std::pair<Equipment*, int32_t>> worn;
    for (const auto& [slot, item] : hero.equippedItems) {
        if (auto* piece = dynamic_cast<Equipment*>(item)) worn.emplace_back(piece, piece->equippedOnUnitId);
    }
    hero.unequipAll();
    for (const auto& [piece, wearer] : worn) piece->equippedOnUnitId = wearer;
}

}  // namespace hero_viewer
}  // namespace

UIHeroViewer::UIHeroViewer(float viewerWidth, float viewerHeight) {
    namespace hv = hero_viewer;
    className_ = "UIHeroViewer";
    minZoom = maxZoom = kZoom;
    modelOffsetX = 0.0f;
    modelOffsetY = -kModelDrop * viewerHeight;
    modelOffsetZ = 0.0f;
    autoRotateSpeed = hv::kAutoRotateStep;
    minTilt = maxTilt = 0.0f;
    restTilt = 0.0f;
    setChildColorAlpha(hv::kHitAreaId, 0xFF0000, 0.0f, viewerWidth, viewerHeight);
    setAutoRotate(false, 1.0f);
    // Each goes in where the hit area is, so the stack reads back to front:
    // rune circle, outer glow, inner glow, then the viewer's own children.
    runeCircle.reset(addBackdropSprite({"runeCircle", "rune_circle", kRuneCircleColor, hv::kRuneScale, hv::kRuneTurn}));
    outerGlow.reset(addBackdropSprite({"outerGlow", "hero_glow2", hv::kKeepColor, hv::kGlowScale, hv::kGlowTurn}));
    innerGlow.reset(addBackdropSprite({"innerGlow", "hero_glow1", hv::kKeepColor, hv::kGlowScale, hv::kGlowTurn}));
}

UIHeroViewer::~UIHeroViewer() { releaseInventoryItems(); }

void UIHeroViewer::releaseInventoryItems() {
    SVModel* hero = heroModel.get();
    if (hero && !dressWithCopies_) hero_viewer::takeOffKeepingWearers(*hero);
}

Sprite* UIHeroViewer::addBackdropSprite(const BackdropLook& fallback) {
    namespace hv = hero_viewer;
    const ScreenLook look(hv::kLookDocument, hv::kLookDocument, hv::kLookTemplate, fallback.part);
    auto* sprite = new Sprite(look.text("frame", fallback.frame), 0.0f, 0.0f);
    const int32_t rgb = look.rgb("color", fallback.rgb);
    if (rgb >= 0) sprite->setColorHex(rgb);
    const float scale = look.number("scale", fallback.scale);
    sprite->setScale(scale, scale, scale);
    sprite->setPivotAlign(hv::kCentred, hv::kCentred, -1);
    sprite->setPosition(width / 2.0f, height / 2.0f, 0.0f);
    auto* turn = AnimationTemplated<FloatRotationTransform>::allocate();
    turn->setAnimationTarget(sprite);
    turn->setValueAddress(&sprite->rotationZ);
    turn->setContinuous(look.number("turn", fallback.turnPerTick));
    globalAnimator().addAnimation(turn, kEaseLinear, 1, 1.0f, 0.0f, 0.0f);
    const int32_t at = getChildIndex(getHitArea());
    if (at >= 0) addChildAt(sprite, at);
    else addChild(sprite);
    return sprite;
}

void UIHeroViewer::hideBackdrop() {
    for (Sprite* sprite : {runeCircle.get(), outerGlow.get(), innerGlow.get()}) {
        if (sprite) hero_viewer::setObjectAlpha(*sprite, 0.0f);
    }
}

void UIHeroViewer::setBackdropColor(int32_t rgb) {
    for (Sprite* sprite : {runeCircle.get(), outerGlow.get(), innerGlow.get()}) {
        if (sprite) sprite->setColorHex(rgb);
    }
}

void UIHeroViewer::setModel(DisplayObject* newModel) { ModelViewer::setModel(newModel, true); }

SVModel* UIHeroViewer::createPreviewHero(HeroData* data, bool dressWithCopies) {
    if (!data) return nullptr;
    releaseInventoryItems();
    // A preview: no unit number, no team, no place in the battle's turn.
    auto* hero = new Hero(data->type, true);
    // Out of the fighters' update group too: a preview with a parent would
    // otherwise run a fighter's update inside the battle's turns.
    hero->stopUpdating();
    hero->setUpFromData(data);
    hero->playAnimation("idle", 0.0f);
    hero->play();
    heroModel.reset(hero);
    previewHeroId_ = data->heroId;
    idlePose_.clear();
    dressWithCopies_ = dressWithCopies;
    // Items worn as themselves stay the inventory's: taking them off the
    // preview (or the preview going) must never destroy them.
    hero->ownsItems = dressWithCopies;
    const float zoomed = kZoom * hero->unitScale;
    minZoom = maxZoom = zoomed;
    setModel(hero);
    setRotationY(kFacing, 0.0f);
    hero->resume();
    dressPreviewHero();
    return hero;
}

void UIHeroViewer::refreshPreview() {
    SVModel* hero = heroModel.get();
    if (!hero) return;
    hero->resume();
    const Equipment* right = hero_viewer::equippedAt(*hero, "rhand");
    const Equipment* left = hero_viewer::equippedAt(*hero, "lhand");
    // A hero the battle counts as fallen idles stunned.
    std::string pose = "idle";
    if (previewHeroId_ >= 0 && battleState().isHeroFallen(previewHeroId_)) {
        pose = "stun";
    } else if (right && !left && right->twoHanded && !right->usesLeftHand) {
        pose = "unit_2handed_idle";
    }
    hero->idleAnimationName = pose;
    idlePose_ = pose;
    if (hero->currentAnimationName() == pose) return;
    hero->playAnimation(pose, 0.0f);
    hero->play();
    ++posesStarted_;
}

void UIHeroViewer::dressPreviewHero() {
    SVModel* hero = heroModel.get();
    if (!hero) return;
    // Collected first: the items themselves lose their wearer when taken off.
    if (dressWithCopies_) hero->unequipAll();
    else hero_viewer::takeOffKeepingWearers(*hero);
    // A copy of the inventory first: equipping never changes it, but the
    // walk must not depend on that.
    const std::vector<Equipment*> inventory = gameGlobals().inventory;
    for (Equipment* item : inventory) {
        if (!item || item->equippedOnUnitId != hero->unitId) continue;
        if (dressWithCopies_) {
            auto* copy = new Equipment(item->serializeProperties());
            copy->slotName = item->slotName;
            hero_viewer::wear(*hero, copy, true);
        } else {
            hero_viewer::wear(*hero, item, false);
        }
    }
    hero->setNotifiesLayerQueueRecursive(false);
}

void UIHeroViewer::giveStarterGear() {
    auto* shown = dynamic_cast<SVModel*>(getModel());
    if (!shown) return;
    // The generated gear belongs to the model: the inventory's own items
    // come off first, so the model may own what it wears.
    if (shown == heroModel.get() && !dressWithCopies_) {
        hero_viewer::takeOffKeepingWearers(*shown);
        shown->ownsItems = true;
    }
    const int32_t race = shown->raceTypeId;
    auto* armour = new Equipment();
    armour->raceType = race;
    armour->starterEquipmentForRace = race;
    armour->generate(hero_viewer::kStarterRarity, Equipment::kArmour);
    hero_viewer::wear(*shown, armour, true);
    auto* weapon = new Equipment();
    weapon->starterEquipmentForRace = race;
    weapon->generate(hero_viewer::kStarterRarity, Equipment::kRightHand);
    hero_viewer::wear(*shown, weapon, true);
    heroModel.reset();
}

}  // namespace keld
