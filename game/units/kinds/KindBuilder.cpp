// The recipe steps on the combatant, each content name looked up first.
#include "game/units/kinds/KindBuilder.h"

#include <algorithm>

#include "engine/core/math/Random.h"
#include "engine/data/DataCollection.h"
#include "engine/files/BundleIndex.h"
#include "engine/scene/model/Model.h"
#include "game/combat/SVModel.h"
#include "game/units/UnitData.h"
#include "game/units/kinds/UnitLevels.h"
#include "game/weapons/SVWeapon.h"

namespace keld {

namespace {

using ContentKind = UnitContentLog::Kind;

constexpr float kFastVariantFactor = 1.35f;

// The kind flags and priorities a recipe sets by name.
struct KindValueSlot {
    const char* name;
    int32_t SVModel::*intMember;
    float SVModel::*floatMember;
};
constexpr KindValueSlot kKindValueSlots[] = {
    {"siegePriority", &SVModel::siegePriority, nullptr},
    {"heroPriority", &SVModel::heroPriority, nullptr},
    {"buildingPriority", &SVModel::buildingPriority, nullptr},
    {"wallUnitPriority", &SVModel::wallUnitPriority, nullptr},
    {"armorPriority", nullptr, &SVModel::armorPriority},
    {"rangedUnitPriority", nullptr, &SVModel::rangedUnitPriority},
    {"speedyAttackPriority", nullptr, &SVModel::speedyAttackPriority},
    {"hasGunPowderWeapon", &SVModel::hasGunPowderWeapon, nullptr},
    {"isArtillery", &SVModel::isArtillery, nullptr},
    {"magicImmune", &SVModel::magicImmune, nullptr},
    {"heroImmune", &SVModel::heroImmune, nullptr},
};

// A material frame count of 0 is a model of one texture set.
int32_t variantCount(const Model& model) { return std::max(1, model.getMaterialFrameCount()); }

}  // namespace

KindBuilder::KindBuilder(SVModel& model, UnitKindFields& fields, const UnitData* record, int32_t level)
    : model_(model), fields_(fields), record_(record), level_(level), tier_(unitTier(level)) {}

float KindBuilder::cooldown(float base) const { return float(double(base) - levelCooldownStep(level_)); }

float KindBuilder::param(int32_t index) const {
    if (!record_ || index < 1 || index > SVData::kParamCount) return 0.0f;
    return record_->params[index - 1];
}

// --- Class and type ------------------------------------------------------------

void KindBuilder::targetingMode(int32_t mode) { model_.targetingMode = mode; }
void KindBuilder::race(int32_t race) { model_.raceTypeId = race; }
void KindBuilder::scale(float factor) { model_.unitScale = factor; }
void KindBuilder::moveAnimSpeed(float factor) { model_.moveAnimSpeedMultiplier = factor; }

bool KindBuilder::kindValue(std::string_view name, float value) {
    for (const KindValueSlot& slot : kKindValueSlots) {
        if (name != slot.name) continue;
        if (slot.intMember) {
            model_.*slot.intMember = int32_t(value);
        } else {
            model_.*slot.floatMember = value;
        }
        return true;
    }
    return false;
}

void KindBuilder::targetPriority(int32_t code) { fields_.targetPriorities.push_back(code); }

void KindBuilder::allowTargetType(int32_t type) {
    std::vector<int32_t>& types = model_.extraTargetTypes;
    if (std::find(types.begin(), types.end(), type) == types.end()) types.push_back(type);
}

void KindBuilder::wallUnit() { fields_.wallUnitRequested = 1; }
void KindBuilder::announceArrival() { fields_.announceArrival = 1; }
bool KindBuilder::syncChance(float p) { return p > 0.0f && randomChance(p); }
float KindBuilder::syncFloat(float low, float high) { return randomFloat(low, high); }
bool KindBuilder::localChance(float p) { return p > 0.0f && localRandomChance(p); }

// --- Content look-ups ---------------------------------------------------------

std::string KindBuilder::bodyName() const { return model_.modelName; }

bool KindBuilder::checkModelFile(const std::string& file) {
    UnitContentLog::used(ContentKind::Model, {}, file);
    if (File::isBundleResource(file)) return true;
    UnitContentLog::missed(ContentKind::Model, {}, file);
    return false;
}

bool KindBuilder::checkPoint(Model* on, const std::string& point) {
    const std::string where = on ? on->modelName : std::string();
    UnitContentLog::used(ContentKind::Point, where, point);
    if (on && on->hasAttachPoint(point)) return true;
    UnitContentLog::missed(ContentKind::Point, where, point);
    return false;
}

bool KindBuilder::checkAnimation(const std::string& name) {
    if (name.empty()) return true;
    UnitContentLog::used(ContentKind::Animation, bodyName(), name);
    if (model_.hasAnimationNamed(name)) return true;
    UnitContentLog::missed(ContentKind::Animation, bodyName(), name);
    return false;
}

bool KindBuilder::checkSound(const std::string& file) {
    UnitContentLog::used(ContentKind::Sound, {}, file);
    if (File::isBundleResource(file)) return true;
    UnitContentLog::missed(ContentKind::Sound, {}, file);
    return false;
}

// --- Body and equipment -------------------------------------------------------

void KindBuilder::body(const std::string& file, int32_t variant) {
    if (!checkModelFile(file)) return;
    model_.loadBody(file, 0);
    UnitContentLog::used(ContentKind::Variant, file, std::to_string(variant));
    if (variant < 0 || variant >= variantCount(model_)) {
        UnitContentLog::missed(ContentKind::Variant, file, std::to_string(variant));
        return;
    }
    model_.setMaterialFrame(variant);
}

Model* KindBuilder::bone(const std::string& file, const std::string& boneName) {
    if (!checkModelFile(file) || !checkPoint(&model_, boneName)) return nullptr;
    return model_.attachToBone(file, boneName, true);
}

Model* KindBuilder::part(const std::string& file) {
    if (!checkModelFile(file)) return nullptr;
    return model_.addPart(file, true);
}

Model* KindBuilder::clone(Model* on, const std::string& file, const std::string& point) {
    if (!on || !checkModelFile(file) || !checkPoint(on, point)) return nullptr;
    Model* copy = on->cloneAs(file, true);
    if (copy) on->attach(point, copy);
    return copy;
}

void KindBuilder::subMesh(Model* on, const std::string& name) {
    if (!on) return;
    UnitContentLog::used(ContentKind::SubMesh, on->modelName, name);
    if (!on->hasMesh(name)) {
        UnitContentLog::missed(ContentKind::SubMesh, on->modelName, name);
        return;
    }
    on->setAllMeshesVisible(false);
    on->setMeshVisible(name, true);
}

void KindBuilder::showMesh(Model* on, const std::string& name, bool shown) {
    if (!on) return;
    UnitContentLog::used(ContentKind::SubMesh, on->modelName, name);
    if (!on->hasMesh(name)) {
        UnitContentLog::missed(ContentKind::SubMesh, on->modelName, name);
        return;
    }
    on->setMeshVisible(name, shown);
}

void KindBuilder::variant(Model* on, int32_t index) {
    if (!on) return;
    UnitContentLog::used(ContentKind::Variant, on->modelName, std::to_string(index));
    if (index < 0 || index >= variantCount(*on)) {
        UnitContentLog::missed(ContentKind::Variant, on->modelName, std::to_string(index));
        return;
    }
    on->setMaterialFrame(index);
}

void KindBuilder::lastVariant(Model* on) {
    if (on) on->setMaterialFrame(variantCount(*on) - 1);
}

void KindBuilder::mirror(Model* on) {
    if (on) on->setScale(-on->scaleX, on->scaleY, on->scaleZ);
}

void KindBuilder::scaleModel(Model* on, float sx, float sy, float sz) {
    if (on) on->setScale(sx, sy, sz);
}

void KindBuilder::colour(Model* on, int32_t rgb) {
    if (on) on->setColorHex(rgb);
}

void KindBuilder::unlit(Model* on) {
    if (on) on->setIgnoreLighting(true);
}

void KindBuilder::effectAnchor(Model* on) { fields_.effectAnchor.reset(on); }
void KindBuilder::bowModel(Model* on) { fields_.bowModel.reset(on); }
void KindBuilder::headModel(DisplayObject* on) { model_.headHolder.reset(on); }
void KindBuilder::spriteAnchor(DisplayObject* on) { fields_.spriteAnchor.reset(on); }

// --- Stats, voices, animations ----------------------------------------------------

void KindBuilder::stat(std::string_view name, float value) { model_.setStat(name, value); }
void KindBuilder::scaleStat(std::string_view name, float factor) {
    model_.setStat(name, model_.getStat(name) * factor);
}

void KindBuilder::attackSound(const std::string& file) {
    checkSound(file);
    model_.attackShouts.push_back(file);
}

void KindBuilder::heavyAttackSound(const std::string& file) {
    checkSound(file);
    model_.heavyAttackShouts.push_back(file);
}

void KindBuilder::attackSoundChance(float p) { model_.attackShoutChance = p; }
void KindBuilder::heavyAttackSoundChance(float p) { model_.heavyAttackShoutChance = p; }

void KindBuilder::frameSound(const std::string& animation, const std::string& file) {
    checkAnimation(animation);
    checkSound(file);
}

void KindBuilder::animation(std::string& slot, const std::string& name) {
    checkAnimation(name);
    slot = name;
}

// --- Auras, AI ----------------------------------------------------------------------

void KindBuilder::aura(const std::string& name, bool friendly, const std::string& property, int32_t value, bool self,
                       float radius, float duration) {
    DataCollection* members = Game3DModel::models ? Game3DModel::models->filterByInt(property, value) : nullptr;
    model_.addAura(name, friendly, members, self, radius, duration);
}

void KindBuilder::auraStat(const std::string& name, const std::string& stat, int32_t mode, float amount) {
    model_.addAuraModification(name, mode, stat, amount);
}

void KindBuilder::ai(int32_t type, float p1, float p2, float p3, float p4, float p5) {
    model_.addAI(type, p1, p2, p3, p4, p5);
}

// --- Weapons --------------------------------------------------------------------------

SVWeapon* KindBuilder::weapon() { return new SVWeapon; }

void KindBuilder::meleeArc(SVWeapon* weapon, bool shootThrough, float arc) {
    if (weapon) weapon->setConeStrike(arc, shootThrough ? 1.0f : 0.0f);
}

void KindBuilder::attackAnimation(SVWeapon* weapon, const std::string& name, int32_t variants) {
    if (!weapon) return;
    weapon->attackAnimation = name;
    if (variants <= 0) {
        checkAnimation(name);
        return;
    }
    for (int32_t i = 1; i <= variants; ++i) checkAnimation(name + std::to_string(i));
}

void KindBuilder::addWeapon(SVWeapon* weapon) {
    if (weapon) model_.addWeapon(weapon, true);
}

void KindBuilder::addSpecialWeapon(SVWeapon* weapon) {
    if (weapon) model_.addSpecialWeapon(weapon, true);
}

bool KindBuilder::fastVariant(float p) {
    if (!syncChance(p)) return false;
    model_.moveAnimSpeedMultiplier = kFastVariantFactor;
    scaleStat("speedStat", kFastVariantFactor);
    return true;
}

}  // namespace keld
