#include "tools/combat_models/NpcModels.h"

#include <memory>

#include "engine/resources/model/Rkm2Collection.h"
#include "tools/stand_in_models/StandInBuild.h"
#include "tools/stand_in_models/StandInModels.h"

namespace keld::combatmodels {

namespace {
namespace npcmodels {

constexpr float kPositionScale = 1024.0f;
constexpr const char* kTexture = "npc_stand_in.png";
constexpr int kIdleFrames = 30;
constexpr int kTransitionFrames = 10;

struct Range {
    std::string name;
    int first;
    int last;
};

// "idle", then for each further idle its way in, the loop and its way out.
std::vector<Range> idleClips(int furthest) {
    std::vector<Range> out = {{"idle", 0, kIdleFrames - 1}};
    int frame = kIdleFrames;
    for (int n = 2; n <= furthest; ++n) {
        const std::string idle = "idle" + std::to_string(n);
        out.push_back({"idle_to_" + idle, frame, frame + kTransitionFrames - 1});
        frame += kTransitionFrames;
        out.push_back({idle, frame, frame + kIdleFrames - 1});
        frame += kIdleFrames;
        out.push_back({idle + "_to_idle", frame, frame + kTransitionFrames - 1});
        frame += kTransitionFrames;
    }
    return out;
}

std::vector<Range> chestClips() {
    return {{"close_idle", 0, 19}, {"open", 20, 39}, {"open_idle", 40, 59}};
}

int frameCount(const std::vector<Range>& clips) { return clips.empty() ? 1 : clips.back().last + 1; }

std::unique_ptr<Rkm2Collection> collection(const std::string& name, int frames) {
    auto c = standin::build::newCollection(name, kPositionScale);
    c->setTimeline(1, frames);
    c->timeline.frameOfKey = {0};
    standin::build::addMaterial(*c, "skin");
    return c;
}

std::string sideFile(int textureSets, const std::vector<Range>& clips) {
    namespace build = standin::build;
    std::string sets;
    for (int i = 0; i < textureSets; ++i) sets += build::text("texture", kTexture);
    std::string ranges;
    for (const Range& r : clips) ranges += build::rangeMarkup(r.name, r.first, r.last);
    std::string body = build::text("materialSets", build::materialMarkup("skin", kTexture)) +
                       build::text("textureSets", sets);
    if (!ranges.empty()) body += build::text("animations", ranges);
    return build::text("model", body) + "\n";
}

// Every bone an NPC's table dresses, each a point a little higher up.
const std::vector<std::string>& npcBones() {
    static const std::vector<std::string> bones = {
        "head",         "waist", "r_hand", "l_hand", "back", "back2", "back3", "back_weapon1", "back_weapon2-2",
        "l_shoulder",   "r_shoulder"};
    return bones;
}

void addBones(Rkm2Collection& c, float top) {
    float height = top * 0.3f;
    for (const std::string& bone : npcBones()) {
        standin::build::addDummy(c, bone, {{{0.0f, height, 0.0f, 0.0f, 0.0f, 0.0f}}});
        height += top * 0.05f;
    }
}

// A standing figure of the height, with a "broom" beside it when asked.
std::unique_ptr<Rkm2Collection> figure(const std::string& name, float height, float breadth, bool broom,
                                       const std::vector<Range>& clips) {
    namespace build = standin::build;
    auto c = collection(name, frameCount(clips));
    const float torso = height * 0.4f;
    build::addBox(*c, "body", {0.0f, torso, 0.0f}, {breadth, torso, breadth * 0.5f});
    build::addBox(*c, "head", {0.0f, height * 0.9f, 0.0f}, {breadth * 0.5f, height * 0.1f, breadth * 0.5f});
    if (broom) build::addBox(*c, "broom", {breadth * 1.5f, height * 0.45f, 0.0f}, {0.3f, height * 0.45f, 0.3f});
    build::setBounds(*c);
    addBones(*c, height);
    return c;
}

// A box with its lid.
std::unique_ptr<Rkm2Collection> chest() {
    namespace build = standin::build;
    auto c = collection("treasure_chest.rkm2", frameCount(chestClips()));
    build::addBox(*c, "box", {0.0f, 3.0f, 0.0f}, {6.0f, 3.0f, 4.0f});
    build::addBox(*c, "lid", {0.0f, 7.0f, 0.0f}, {6.2f, 1.0f, 4.2f});
    build::setBounds(*c);
    return c;
}

std::unique_ptr<Rkm2Collection> part(const std::string& name, const std::vector<std::string>& meshes) {
    namespace build = standin::build;
    auto c = collection(name, 1);
    float offset = 0.0f;
    for (const std::string& mesh : meshes) {
        build::addBox(*c, mesh, {offset, 0.5f, 0.0f}, {0.5f, 0.5f, 0.5f});
        offset += 1.0f;
    }
    build::setBounds(*c);
    return c;
}

}  // namespace npcmodels
}  // namespace

std::vector<std::pair<std::string, std::string>> npcModelFiles() {
    using namespace npcmodels;
    struct Entry {
        std::unique_ptr<Rkm2Collection> model;
        std::string side;
    };
    const std::vector<Range> human = idleClips(5);
    const std::vector<Range> dwarf = idleClips(2);
    const std::vector<Range> scribe = idleClips(1);
    const std::vector<Range> peasant = idleClips(5);
    std::vector<Entry> entries;
    entries.push_back({figure("human_castle_idle.rkm2", 12.0f, 2.0f, false, human),
                       sideFile(kCastleBodyVariants, human)});
    entries.push_back({figure("dwarf_castle_idle.rkm2", 8.0f, 2.4f, false, dwarf), sideFile(2, dwarf)});
    entries.push_back({figure("scribe.rkm2", 12.0f, 2.0f, false, scribe), sideFile(2, scribe)});
    entries.push_back({figure("female_peasant.rkm2", 11.0f, 1.8f, true, peasant), sideFile(3, peasant)});
    entries.push_back({chest(), sideFile(4, chestClips())});
    entries.push_back({part("human_head.rkm2", {"head"}), sideFile(2, {})});
    entries.push_back({part("NPC_equipment_blacksmith.rkm2", {"apron"}), sideFile(2, {})});
    entries.push_back({part("elf_equipment_back_cloak1.rkm2", {"cloak"}), sideFile(2, {})});

    std::vector<std::pair<std::string, std::string>> files;
    for (Entry& e : entries) {
        std::string bytes = e.model->writeToBytes();
        if (bytes.empty()) return {};
        files.emplace_back(e.model->name, std::move(bytes));
        files.emplace_back(Rkm2Collection::sideFileName(e.model->name), std::move(e.side));
    }
    const std::vector<uint8_t> texture = standin::boxTexture();
    files.emplace_back(kTexture, std::string(texture.begin(), texture.end()));
    return files;
}

}  // namespace keld::combatmodels
