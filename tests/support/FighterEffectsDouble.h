#pragma once
// A recording stand-in for the game's visual effects behind the fighter's
// seam: installed while it lives (the default comes back after), it makes
// plain engine effects for rings, answers ring-layer questions from
// `layers`, and keeps every call. `log` holds every call in order with its
// effect and its numbers (packed colours and counts as floats); the battle
// effects' make calls answer null unless `makeEffects` is set, then a plain
// engine Effect owned by the caller.
//
//   test::RecordingFighterEffects effects;
//   effects.layers = {"poison"};
//   fighter->getAuraEffect(); effects.auraSizes ...
//   effects.callsNamed("emitBlood")[0].args[0]  // the count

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
    struct Call {
        std::string name;
        const void* effect = nullptr;  // the effect or camera passed or made
        std::vector<float> args;
    };

    RecordingFighterEffects() { setFighterEffects(this); }
    ~RecordingFighterEffects() override { setFighterEffects(nullptr); }
    RecordingFighterEffects(const RecordingFighterEffects&) = delete;
    RecordingFighterEffects& operator=(const RecordingFighterEffects&) = delete;

    Effect* makeAuraEffect(float size) override {
        auraSizes.push_back(size);
        Effect* e = IFighterEffects::makeAuraEffect(size);
        record("makeAuraEffect", e, {size});
        return e;
    }
    bool hasAuraLayer(Effect* effect, const std::string& name) override {
        layerQueries.push_back(name);
        record("hasAuraLayer", effect, {});
        return effect && layers.count(name) > 0;
    }
    void spawnDirtExplosion(float x, float y, float z, float size, float runTime) override {
        dirt.push_back({x, y, z, size, runTime});
        record("spawnDirtExplosion", nullptr, {x, y, z, size, runTime});
    }
    // Numbers: kind, a, b, c, size, seconds, fade; the layer's name in auraNames.
    void addAura(Effect* effect, const std::string& name, int32_t kind, int32_t a, int32_t b, int32_t c, float size,
                 float seconds, float fade) override {
        auraNames.push_back(name);
        record("addAura", effect, {float(kind), float(a), float(b), float(c), size, seconds, fade});
    }
    void removeAllAuras(Effect* effect) override { record("removeAllAuras", effect, {}); }
    void hideLabel(DisplayObject* label) override {
        hiddenLabels.push_back(label);
        record("hideLabel", label, {});
    }

    Effect* makeBloodEffects() override { return made("makeBloodEffects", 1.0f, {}); }
    void emitBlood(Effect* effect, int32_t count, float x, float y, float z, float size, float r, float g, float b,
                   float amount, float rotation) override {
        record("emitBlood", effect, {float(count), x, y, z, size, r, g, b, amount, rotation});
    }
    Effect* makeShootingEffects(float value) override { return made("makeShootingEffects", 1.0f, {value}); }
    void addBolt(Effect* effect, float r, float g, float b, float fromX, float fromY, float fromZ, float toX,
                 float toY, float toZ, float width, float strength, float extra) override {
        record("addBolt", effect, {r, g, b, fromX, fromY, fromZ, toX, toY, toZ, width, strength, extra});
    }
    Effect* makeEnvironmentEffects(Camera* camera, float a, float b, float c) override {
        Effect* e = makeEffects ? new Effect(1.0f, 1.0f) : nullptr;
        record("makeEnvironmentEffects", camera, {a, b, c});
        return e;
    }
    Effect* makeLightningEffect(float fromX, float fromY, float fromZ, float toX, float toY, float toZ,
                                float width) override {
        return made("makeLightningEffect", 1.0f, {fromX, fromY, fromZ, toX, toY, toZ, width});
    }
    void setLightningLook(Effect* effect, uint32_t colour1, uint32_t colour2, float strength, float v1, float v2,
                          float v3, float v4, float v5) override {
        record("setLightningLook", effect, {float(colour1), float(colour2), strength, v1, v2, v3, v4, v5});
    }
    Effect* makeSwirlingEnergyEffect(float size, float value) override {
        return made("makeSwirlingEnergyEffect", size, {size, value});
    }
    void fadeOutAfter(Effect* effect, float seconds) override { record("fadeOutAfter", effect, {seconds}); }
    void spawnImpactExplosion(int32_t kind, int32_t tint, float x, float y, float z, float size,
                              float delay) override {
        record("spawnImpactExplosion", nullptr, {float(kind), float(tint), x, y, z, size, delay});
    }
    void spawnEnergyExplosion(uint32_t colour1, uint32_t colour2, float x, float y, float z, float size,
                              float delay) override {
        record("spawnEnergyExplosion", nullptr, {float(colour1), float(colour2), x, y, z, size, delay});
    }

    // The calls of that name, in order.
    std::vector<Call> callsNamed(const std::string& name) const {
        std::vector<Call> out;
        for (const Call& c : log)
            if (c.name == name) out.push_back(c);
        return out;
    }

    bool makeEffects = false;
    std::set<std::string> layers;
    std::vector<Call> log;
    std::vector<float> auraSizes;
    std::vector<std::string> layerQueries;
    std::vector<std::string> auraNames;
    std::vector<Dirt> dirt;
    std::vector<DisplayObject*> hiddenLabels;

private:
    void record(const char* name, const void* effect, std::vector<float> args) {
        log.push_back({name, effect, std::move(args)});
    }
    Effect* made(const char* name, float size, std::vector<float> args) {
        Effect* e = makeEffects ? new Effect(size, 1.0f) : nullptr;
        record(name, e, std::move(args));
        return e;
    }
};

}  // namespace keld::test
