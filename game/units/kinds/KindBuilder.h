#pragma once
// The steps a unit kind's recipe is made of, on the combatant and the
// unit's recipe fields: class and type, body and equipment, weapons,
// stats, voices, animations, auras, AI behaviours and the fast variant.
// Every content name a step uses is looked up first (the model file in the
// bundle, a point, sub-mesh, texture variant or animation on its model, a
// sound in the bundle); a miss goes to UnitContentLog and the step does
// what it can without it (no model: nothing attached, null returned).
//
// Synchronised draws only where a recipe rolls (syncChance, syncFloat,
// fastVariant); a chance of 0 or below draws nothing. Looks draw locally.

#include <cstdint>
#include <string>
#include <string_view>

#include "game/units/kinds/UnitContentLog.h"
#include "game/units/kinds/UnitKindFields.h"

namespace keld {

class DisplayObject;
class GameWeapon;
class Model;
class SVModel;
class SVWeapon;
class UnitData;

class KindBuilder {
public:
    // record may be null (a unit without a data record); level is the
    // unit's after the record was applied.
    KindBuilder(SVModel& model, UnitKindFields& fields, const UnitData* record, int32_t level);

    SVModel& model() { return model_; }
    UnitKindFields& fields() { return fields_; }
    int32_t level() const { return level_; }
    // 0 none, 1 levels 1-2, 2 levels 3-4, 3 level 5 and above.
    int32_t tier() const { return tier_; }
    bool inTier(int32_t tier) const { return tier_ == tier; }
    // The level-based cooldown: base - 0.5 x min(5, level - 1).
    float cooldown(float base) const;
    // The record's "param1" .. "param7" (index 1 to 7); 0 without a record
    // or outside the range.
    float param(int32_t index) const;
    bool hasRecord() const { return record_ != nullptr; }

    // --- Class and type --------------------------------------------------
    void targetingMode(int32_t mode);
    void race(int32_t race);
    // The model's size factor (the finish rolls it once more).
    void scale(float factor);
    void moveAnimSpeed(float factor);
    // A kind flag or priority by its property name ("siegePriority",
    // "heroPriority", "buildingPriority", "wallUnitPriority", "armorPriority",
    // "rangedUnitPriority", "speedyAttackPriority", "hasGunPowderWeapon",
    // "isArtillery", "magicImmune", "heroImmune"); false for another name.
    bool kindValue(std::string_view name, float value);
    void targetPriority(int32_t code);
    void allowTargetType(int32_t type);
    void wallUnit();
    void announceArrival();
    // Synchronised rolls of a variant.
    bool syncChance(float p);
    float syncFloat(float low, float high);
    // A look's roll.
    bool localChance(float p);

    // --- Body and equipment -----------------------------------------------
    // The body and its texture variant; a missing file loads nothing.
    void body(const std::string& file, int32_t variant);
    // A mesh on a bone of the body (registered as equipment); null when the
    // file or the bone is missing.
    Model* bone(const std::string& file, const std::string& boneName);
    // A whole-body part (tunics, capes).
    Model* part(const std::string& file);
    // A further model at a named point of an attached one (a blade at the
    // handle's "blade" point).
    Model* clone(Model* on, const std::string& file, const std::string& point);
    // Only the named sub-mesh of a multi-variant model is shown.
    void subMesh(Model* on, const std::string& name);
    // Shows or hides one sub-mesh, the others as they are.
    void showMesh(Model* on, const std::string& name, bool shown);
    // The texture variant (material frame), or the model's last one.
    void variant(Model* on, int32_t index);
    void lastVariant(Model* on);
    // x scale -1 (a right shoulder pad worn on the left).
    void mirror(Model* on);
    void scaleModel(Model* on, float sx, float sy, float sz);
    // A packed 0xRRGGBB tint.
    void colour(Model* on, int32_t rgb);
    void unlit(Model* on);
    // The anchors the later update and the shots read.
    void effectAnchor(Model* on);
    void bowModel(Model* on);
    void headModel(DisplayObject* on);
    void spriteAnchor(DisplayObject* on);

    // --- Stats, voices, animations -----------------------------------------
    void stat(std::string_view name, float value);
    void scaleStat(std::string_view name, float factor);
    void attackSound(const std::string& file);
    void heavyAttackSound(const std::string& file);
    void attackSoundChance(float p);
    void heavyAttackSoundChance(float p);
    // A sound the body plays at a frame of one of its animations.
    void frameSound(const std::string& animation, const std::string& file);
    // Replaces one of the model's animation names; an empty name plays none.
    void animation(std::string& slot, const std::string& name);

    // --- Auras, AI -------------------------------------------------------
    // Over the living models whose int property equals value, of the own
    // team (friendly) or the others, within radius; duration 0 permanent.
    void aura(const std::string& name, bool friendly, const std::string& property, int32_t value, bool self,
              float radius, float duration);
    // Mode 0 adds the amount, 1 multiplies by it.
    void auraStat(const std::string& name, const std::string& stat, int32_t mode, float amount);
    void ai(int32_t type, float p1 = 0.0f, float p2 = 0.0f, float p3 = 0.0f, float p4 = 0.0f, float p5 = 0.0f);

    // --- Weapons -----------------------------------------------------------
    // A new weapon for the recipe to set up, then hand to addWeapon or
    // addSpecialWeapon (which take it over).
    SVWeapon* weapon();
    // Melee: the hit arc in degrees, every target in it or only one, and
    // damage type 8 when none is set.
    void meleeArc(SVWeapon* weapon, bool shootThrough, float arc);
    // The attack animation, with numbered variants "name1" .. "nameN" when
    // variants is above 0; each name is looked up on the body.
    void attackAnimation(SVWeapon* weapon, const std::string& name, int32_t variants = 0);
    void addWeapon(SVWeapon* weapon);
    void addSpecialWeapon(SVWeapon* weapon);

    // --- Fast variant ---------------------------------------------------------
    // One synchronised roll; on success "moveAnimSpeedMultiplier" 1.35 and
    // "speedStat" x 1.35. p of 0 or below draws nothing.
    bool fastVariant(float p);

private:
    bool checkModelFile(const std::string& file);
    bool checkPoint(Model* on, const std::string& point);
    bool checkAnimation(const std::string& name);
    bool checkSound(const std::string& file);
    std::string bodyName() const;

    SVModel& model_;
    UnitKindFields& fields_;
    const UnitData* record_;
    int32_t level_;
    int32_t tier_;
};

}  // namespace keld
