#pragma once
// What the stamina, blocking, running and dash tests add to the combat kit:
// a body whose clips are the locomotion names those operations play (each
// ten frames, four feet "dirt1" ... "dirt4"), the shield and dash sounds in
// the harness's bundle, and a combatant that keeps as lines the one-shots
// it plays, the state machine's restarts and the skills it is asked or
// ends, and lacks any clip named in `missing`.
//
//   test::CombatHarness h(seed);
//   test::writeStaminaBundle();
//   auto* c = h.place(new test::StaminaCombatant(), 1, 0, 0);
//   c->startRun(true);
//   c->lines;   // {"play idle_to_run 0", ...}

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/files/File.h"
#include "engine/resources/model/Rkm2Collection.h"
#include "game/data/ISVCharacterStats.h"
#include "game/skills/SkillData.h"
#include "tests/engine/sound/WavBuilder.h"
#include "tests/support/CombatHarness.h"
#include "tools/stand_in_models/StandInBuild.h"

namespace keld::test {

inline const std::vector<std::string>& staminaBodyClips() {
    static const std::vector<std::string> clips = {
        "idle", "walk", "strafe", "run", "run_left", "run_right", "idle_to_run", "run_to_idle", "run_to_walk",
        "run_left_to_walk_left", "run_right_to_walk_right", "walk_left_to_run_left", "walk_right_to_run_right",
        "block", "block_idle", "block_walk", "block_strafe", "block_impact"};
    return clips;
}

constexpr const char* kStaminaBody = "stamina_body.rkm2";
constexpr int32_t kStaminaFeet = 4;

// The body, its side file and the three sounds beside the harness's files.
inline void writeStaminaBundle() {
    namespace build = standin::build;
    const std::filesystem::path root = File::resourceRoot();
    auto write = [&](const std::string& name, const std::string& bytes) {
        std::ofstream out(root / name, std::ios::binary);
        out.write(bytes.data(), std::streamsize(bytes.size()));
    };
    Rkm2Collection c;
    c.name = kStaminaBody;
    c.version = 1.03f;
    c.positionScale = 1024.0f;
    c.positionScaleInverse = 1.0f / 1024.0f;
    const int32_t frames = int32_t(staminaBodyClips().size()) * 10;
    c.setTimeline(1, frames);
    c.timeline.frameOfKey = {0};
    build::addMaterial(c, "skin");
    build::addBox(c, "body", {0.0f, 5.0f, 0.0f}, {2.0f, 5.0f, 1.0f});
    build::setBounds(c);
    for (int32_t foot = 1; foot <= kStaminaFeet; ++foot) {
        build::addDummy(c, "dirt" + std::to_string(foot), {{{float(foot) * 2.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f}}});
    }
    std::string ranges;
    int32_t first = 0;
    for (const std::string& clip : staminaBodyClips()) {
        ranges += build::rangeMarkup(clip, first, first + 9);
        first += 10;
    }
    write(kStaminaBody, c.writeToBytes());
    write(Rkm2Collection::sideFileName(kStaminaBody), build::sideFile("skin", "item_stand_in.png", ranges) + "\n");
    const std::string tone = wavFile(1, 22050, 16, std::string(4410, '\x18'));
    for (const char* name : {"raise_shield.wav", "lower_shield.wav", "dash1.wav", "dash_voice1.wav",
                             "dash_voice2.wav"}) {
        write(name, tone);
    }
    File::scanResourceRoot();
}

// A skill of level 1 whose first parameter is the given one.
class LearnedSkill : public SkillData {
public:
    LearnedSkill(int32_t id, float param1) : SkillData(id, 0, 1) {
        registerStat("param1", &param1_, -ISVCharacterStats::kNoLimit, ISVCharacterStats::kNoLimit, param1);
    }

private:
    float param1_ = 0.0f;
};

class StaminaCombatant : public StandInCombatant {
public:
    StaminaCombatant() : StandInCombatant(StandIn::Melee, kStaminaBody) {}
    ~StaminaCombatant() override {
        for (auto& [id, skill] : learned) skill->destroy(false);
    }

    std::set<std::string> missing;
    std::vector<std::string> lines;
    // Skill ids the combatant has learned (getSkill answers them), with
    // their first parameter.
    std::map<int32_t, SkillData*> learned;
    // What modifyValueBySkill multiplies by, per skill (none: unchanged).
    std::map<int32_t, float> factors;
    // applySkill of 697 makes the combatant tireless (a dash's Quickness).
    bool quickness = false;
    // Something stands right ahead: a dash's corrected end lies behind it.
    bool blockedAhead = false;

    void learn(int32_t id, float param1) { learned[id] = new LearnedSkill(id, param1); }
    float resolveMoveTarget(float point[3], bool snapToMesh, bool avoidFighters) override {
        if (!blockedAhead) return StandInCombatant::resolveMoveTarget(point, snapToMesh, avoidFighters);
        point[0] = x - (point[0] - x);
        point[2] = z - (point[2] - z);
        return 0.0f;
    }
    bool hasAnimationNamed(const std::string& name) const override {
        return missing.count(name) == 0 && StandInCombatant::hasAnimationNamed(name);
    }
    bool playOneShot(const std::string& name, bool pickVariant, float speed) override {
        lines.push_back("play " + name + " " + std::to_string(int32_t(speed)));
        return StandInCombatant::playOneShot(name, pickVariant, speed);
    }
    bool updateAnimationState(bool reset) override {
        if (reset) lines.push_back("restart");
        return StandInCombatant::updateAnimationState(reset);
    }
    // The per-frame update's hooks, asked every frame: not kept as lines
    // unless a test takes them out of here.
    std::set<int32_t> unrecorded = {734, 722, 709, 690, 641, 627, 651, 736, 712, 658};
    bool applySkill(int32_t id) override {
        if (!unrecorded.count(id)) lines.push_back("skill " + std::to_string(id));
        if (id == 697 && quickness) unlimitedStamina = 1;
        return learned.count(id) > 0;
    }
    float modifyValueBySkill(int32_t id, float value, int32_t) override {
        const auto it = factors.find(id);
        return it == factors.end() ? value : value * it->second;
    }
    SkillData* getSkill(int32_t id) const override {
        const auto it = learned.find(id);
        return it == learned.end() ? nullptr : it->second;
    }
    bool endSkill(int32_t id) override {
        if (!unrecorded.count(id)) lines.push_back("end " + std::to_string(id));
        return true;
    }
    void endCharges() override { lines.push_back("endCharges"); }
    // The lines that are not one of these.
    std::vector<std::string> linesWithout(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const std::string& line : lines) {
            if (line.rfind(prefix, 0) != 0) out.push_back(line);
        }
        return out;
    }
};

}  // namespace keld::test
