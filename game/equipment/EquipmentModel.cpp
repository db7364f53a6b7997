// The item's 3D part: for armour a body (the wearer's, or a preview hero)
// dressed with the pieces; for hand items the item's model with its pieces.

#include <cmath>

#include "engine/display/DisplayObject.h"
#include "engine/scene/model/Model.h"
#include "game/equipment/Equipment.h"
#include "game/services/IBattleServices.h"
#include "game/services/ICombatant.h"

namespace keld {

namespace {

constexpr const char* kCapePrefix = "human_equipment_addon_cape";

float lookScale(float scale) { return std::isfinite(scale) && scale > 0.0f ? scale : 1.0f; }

bool fileNameHas(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// Scale, tint and variant of the look; pivot and mirroring only for armour
// pieces.
void applyLook(Model& part, const Equipment& look, bool placement) {
    const float s = lookScale(look.extraScale);
    part.setScale(s, s, s);
    part.setColorHex(look.extraColor, -1.0f);
    part.setMaterialFrame(look.extraInt);
    if (!placement) return;
    part.setPivot(-look.offsetX, -look.offsetY, -look.offsetZ);
    if (look.mirrored) part.setScale(-part.scaleX, part.scaleY, part.scaleZ);
}

void applyMeshes(Model& part, const Equipment& look) {
    const auto& shown = look.extraTables[0];
    const auto& hidden = look.extraTables[1];
    if (!shown.empty() && hidden.empty()) part.setAllMeshesVisible(false);
    for (const auto& [mesh, unused] : shown) part.setMeshVisible(mesh, true);
    for (const auto& [mesh, unused] : hidden) part.setMeshVisible(mesh, false);
}

void applyQuiver(Model& part, const Equipment& look, const ICombatant* combatant) {
    if (!look.hidesQuiver) return;
    part.addIntProperty("quiverHide", 1, true);
    if (combatant && combatant->needsQuiver()) part.hide();
}

void attachTo(Model& holder, Model* part, const std::string& bone) {
    if (!bone.empty()) {
        holder.attach(bone, part);
    } else {
        holder.addChild(part);
    }
}

}  // namespace

DisplayObject* Equipment::createModel(Object* wearer) {
    auto* wearerModel = dynamic_cast<Model*>(wearer);
    const auto* combatant = dynamic_cast<const ICombatant*>(wearer);
    if (baseType == kArmour) {
        Model* body = nullptr;
        if (wearerModel) {
            body = cloneModelAs(combatant ? combatant->bodyModelName() : wearerModel->modelName, wearerModel);
            // The pieces show on the wearer's own body; the copy only holds them.
            body->setCullMode(2, false);
        } else {
            body = battleServices().createPreviewHero(raceType);
            if (!body) return nullptr;
            body->playAnimation("idle", 0.0f);
            body->setRotation(0.0f, 180.0f, 0.0f);
            body->play();
            // What the piece covers of the bare body is not drawn under it.
            if (auto* hero = dynamic_cast<ICombatant*>(body)) hero->setPiecesHidden(hidesEars != 0, hidesHair != 0);
        }
        body->setMaterialFrame(extraInt);
        const bool rangedBody = fileNameHas(body->modelName, "_ranged");
        for (Equipment* piece : pieces) {
            std::string file = piece->modelName;
            if (file.rfind(kCapePrefix, 0) == 0) {
                if (rangedBody && !fileNameHas(file, "_ranged")) file = "human_equipment_addon_cape_ranged.rkm2";
                if (!rangedBody && fileNameHas(file, "_ranged")) file = "human_equipment_addon_cape.rkm2";
            }
            Model* part = cloneModelAs(file, body);
            part->setName(file);
            applyLook(*part, *piece, true);
            if (wearerModel && fileNameHas(file, "equipment_shield") && wearerModel->scaleX != 0.0f) {
                part->scaleBy(1.0f / wearerModel->scaleX);
            }
            applyMeshes(*part, *piece);
            attachTo(*body, part, piece->extraText2);
            applyQuiver(*part, *piece, combatant);
        }
        return body;
    }
    if (baseType != kRightHand && baseType != kLeftHand) return nullptr;

    if (baseType == kLeftHand) {
        extraText2 = "l_hand";
    } else if (family == 5 || family == 6) {
        extraText2 = "l_hand_bow";
    } else {
        extraText2 = slotName == "rhand" ? "r_hand" : "l_hand";
    }
    if (wearerModel && baseType == kRightHand && fileNameHas(extraText2, "bow") && !wearerModel->hasAttachPoint(extraText2)) {
        extraText2 = "l_hand";
    }
    Model* part = nullptr;
    if (wearerModel) {
        part = cloneModelAs(modelName, wearerModel);
        // Items not made for dwarves sit further out in a dwarf's hand.
        if (combatant && combatant->raceType() == 1 && raceType != 1) part->setPivot(2.0f, 0.0f, 0.0f);
    } else {
        part = new Model(modelName);
        if (baseType == kLeftHand) part->setRotation(0.0f, 180.0f, 0.0f);
    }
    applyLook(*part, *this, false);
    applyMeshes(*part, *this);
    applyQuiver(*part, *this, combatant);
    for (Equipment* piece : pieces) {
        Model* child = cloneModelAs(piece->modelName, part);
        child->setName(piece->modelName);
        applyLook(*child, *piece, false);
        applyMeshes(*child, *piece);
        attachTo(*part, child, piece->extraText2);
        applyQuiver(*child, *piece, combatant);
    }
    if (baseType == kRightHand) part->setScale(-part->scaleX, part->scaleY, part->scaleZ);
    return part;
}

}  // namespace keld
