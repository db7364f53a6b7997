#pragma once
// A recording stand-in for the game's visual effects behind the fighter's
// seam: installed while it lives (the default comes back after), it makes
// plain engine effects for rings, answers ring-layer questions from
// `layers`, and keeps every call.
//
//   test::RecordingFighterEffects effects;
//   effects.layers = {"poison"};
//   fighter->getAuraEffect(); effects.auraSizes ...

#include <set>
#include <string>
#include <vector>

#include "engine/display/DisplayObject.h"
#include "engine/particles/Effect.h"
#include "framework/fighters/FighterEffects.h"

namespace keld::test {

class RecordingFighterEffects : public IFighterEffects {
public:
    struct Dirt {
        float x, y, z, size, runTime;
    };

    RecordingFighterEffects() { setFighterEffects(this); }
    ~RecordingFighterEffects() override { setFighterEffects(nullptr); }
    RecordingFighterEffects(const RecordingFighterEffects&) = delete;
    RecordingFighterEffects& operator=(const RecordingFighterEffects&) = delete;

    Effect* makeAuraEffect(float size) override {
        auraSizes.push_back(size);
        return IFighterEffects::makeAuraEffect(size);
    }
    bool hasAuraLayer(Effect* effect, const std::string& name) override {
        layerQueries.push_back(name);
        return effect && layers.count(name) > 0;
    }
    void spawnDirtExplosion(float x, float y, float z, float size, float runTime) override {
        dirt.push_back({x, y, z, size, runTime});
    }
    void hideLabel(DisplayObject* label) override { hiddenLabels.push_back(label); }

    std::set<std::string> layers;
    std::vector<float> auraSizes;
    std::vector<std::string> layerQueries;
    std::vector<Dirt> dirt;
    std::vector<DisplayObject*> hiddenLabels;
};

}  // namespace keld::test
