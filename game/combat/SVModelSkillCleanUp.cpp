// The combatant's clean-up of what its skills, kinds and effects hung on it
// or in the world: called by the destructor, on death and on removal. Each
// step finds its effect by reference or by name, so a second clean-up finds
// nothing left to do. Presentation only: it draws from no stream.
#include <map>
#include <string>

#include "engine/particles/Effect.h"
#include "engine/sound/Sound.h"
#include "game/combat/SVModel.h"
#include "game/effects/auras/AuraEffect.h"
#include "game/effects/combatants/CombatantAuras.h"
#include "game/effects/combatants/CombatantMarkers.h"
#include "game/services/IBattleHud.h"
#include "game/services/IGameEffects.h"
#include "game/skills/SkillData.h"

namespace keld {

void SVModel::cleanUp() {
    // 1: the glow aura.
    if (AuraEffect* glow = glowAura.get()) glow->stop();
    // 2: the looping sound goes back to the housekeeping.
    if (Sound* loop = loopingSound.get()) {
        Sound::allowAutoFree(loop);
        loop->stop();
        loopingSound.reset();
    }
    // 3: the label fades out.
    if (WorldLabel* label = screenLabel.get()) label->setFade(0.0f);
    // 4: the markers.
    removeDisarmMarker(this);
    removeTargetMarker(this);
    // 5: the attached effect.
    if (Effect* attached = attachedEffect.get()) attached->stop();
    attachedEffect.reset();
    // 6: the shields.
    IGameEffects& effects = gameEffects();
    effects.removeShieldAura(this, "madDoc");
    effects.removeShieldAura(this, "natureShield");
    // 7: the named effects.
    const std::map<std::string, TypedReference<Effect>> named = std::move(namedEffects);
    namedEffects.clear();
    for (const auto& [name, effect] : named) {
        if (Effect* e = effect.get()) e->stop();
    }
    // 8: the skills' charge orbs, by the skill's serial id.
    for (const auto& [id, skill] : skills) {
        if (skill) removeNamedEffect(skill->getIdString(), false);
    }
}

}  // namespace keld
