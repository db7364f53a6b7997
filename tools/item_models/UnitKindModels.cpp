#include "tools/item_models/UnitKindModels.h"

#include <array>
#include <memory>

#include "engine/resources/model/Rkm2Collection.h"
#include "tools/stand_in_models/StandInBuild.h"
#include "tools/stand_in_models/StandInModels.h"

namespace keld::itemmodels {

namespace {

constexpr float kKindBodyPositionScale = 256.0f;
constexpr const char* kKindBodyTexture = "item_stand_in.png";
constexpr int kClipFrames = 12;

// Clips the kinds' attacks and stances play on a race body.
constexpr const char* kRaceBodyClips[] = {"attack",          "attack1",           "heavyattack",
                                          "bow_shoot_unit",  "unit_2handed_attack", "unit_2handed_walk",
                                          "unit_2handed_idle"};

struct Box {
    const char* mesh;
    std::array<float, 3> centre;
    std::array<float, 3> half;
};

struct Point {
    const char* name;
    std::array<float, 3> at;
};

struct KindBody {
    const char* file;
    std::vector<Box> boxes;
    std::vector<Point> points;
    std::vector<const char*> clips;
};

// Rough shapes in model units: what matters is the names and where the
// points sit (the elephant's riders on its back, the turret's swivel on
// top of its base).
const std::vector<KindBody>& kindBodies() {
    static const std::vector<KindBody> bodies = {
        {"cannon.rkm2",
         {{"carriage", {0, 3, 0}, {6, 3, 8}}, {"barrel", {0, 8, 4}, {2, 2, 10}}},
         {{"shoot", {0, 8, 14}}},
         {"idle", "walk", "shoot", "death"}},
        {"catapult.rkm2",
         {{"frame", {0, 6, 0}, {10, 6, 14}}, {"arm", {0, 14, -4}, {1.5f, 1.5f, 12}}, {"evil_addons", {0, 13, 8}, {8, 1, 2}}},
         {{"shoot", {0, 24, -14}}},
         {"idle", "walk", "shoot", "shoot1", "shoot2", "death"}},
        {"treeman.rkm2",
         {{"trunk", {0, 16, 0}, {5, 16, 4}}, {"crown", {0, 36, 0}, {10, 6, 10}}},
         {{"head", {0, 30, 0}}},
         {"idle", "walk", "attack1", "death"}},
        {"sapling.rkm2", {{"stem", {0, 6, 0}, {1, 6, 1}}, {"leaves", {0, 13, 0}, {4, 2, 4}}}, {}, {"idle", "death"}},
        {"rhino.rkm2",
         {{"body", {0, 12, 0}, {8, 8, 18}}, {"horn", {0, 14, 22}, {1, 4, 3}}},
         {{"head", {0, 14, 20}}},
         {"idle", "walk", "run", "run_attack", "death"}},
        {"elephant.rkm2",
         {{"body", {0, 30, 0}, {14, 14, 24}}, {"tower", {0, 50, -4}, {8, 6, 8}}},
         {{"arrow1", {-5, 56, -8}}, {"arrow2", {5, 56, -8}}, {"arrow3", {-5, 56, 0}}, {"arrow4", {5, 56, 0}}},
         {"idle", "walk", "attack1", "death"}},
        {"auto_turret_base.rkm2", {{"base", {0, 5, 0}, {6, 5, 6}}}, {{"swivel", {0, 10, 0}}}, {}},
        {"auto_turret.rkm2", {{"gun", {0, 3, 3}, {2, 2, 6}}}, {{"shoot", {0, 3, 10}}}, {"idle", "attack1"}},
    };
    return bodies;
}

std::unique_ptr<Rkm2Collection> build(const KindBody& body) {
    namespace b = standin::build;
    auto c = b::newCollection(body.file, kKindBodyPositionScale);
    const int frames = std::max<int>(1, int(body.clips.size()) * kClipFrames);
    c->setTimeline(1, frames);
    c->timeline.frameOfKey = {0};
    b::addMaterial(*c, "skin");
    for (const Box& box : body.boxes) b::addBox(*c, box.mesh, box.centre, box.half);
    b::setBounds(*c);
    for (const Point& p : body.points) b::addDummy(*c, p.name, {{{p.at[0], p.at[1], p.at[2], 0.0f, 0.0f, 0.0f}}});
    return c;
}

std::string sideFile(const KindBody& body) {
    namespace b = standin::build;
    std::string ranges;
    int frame = 0;
    for (const char* clip : body.clips) {
        ranges += b::rangeMarkup(clip, frame, frame + kClipFrames - 1);
        frame += kClipFrames;
    }
    const std::string set = b::text("texture", kKindBodyTexture);
    std::string inner = b::text("materialSets", b::materialMarkup("skin", kKindBodyTexture)) + b::text("textureSets", set);
    if (!ranges.empty()) inner += b::text("animations", ranges);
    return b::text("model", inner) + "\n";
}

}  // namespace

void addUnitKindItemModels(std::vector<ItemModel>& table) {
    // Meshes the kinds show or hide on models the item tables already make.
    const std::pair<const char*, const char*> extraMeshes[] = {
        {"dwarf_equipment_helmet1.rkm2", "NEW_LOW_import"},
        {"dwarf_equipment_helmet3.rkm2", "NEW_LOW_import"},
        {"dwarf_equipment_helmet4.rkm2", "NEW_LOW_import"},
        {"crossbow.rkm2", "addon_scope"},
    };
    for (const auto& [file, mesh] : extraMeshes) {
        for (ItemModel& m : table) {
            if (m.file == file) m.meshes.emplace_back(mesh);
        }
    }
    table.push_back({"equipment_standard_good1.rkm2", {"banner"}, {}});
    table.push_back({"elf_hair.rkm2", {"hair"}, {}});
    table.push_back({"elf_ears.rkm2", {"ears"}, {}});
}

std::vector<Clip> unitKindBodyClips(int firstFrame) {
    std::vector<Clip> clips;
    int frame = firstFrame;
    for (const char* name : kRaceBodyClips) {
        clips.push_back({name, frame, frame + kClipFrames - 1});
        frame += kClipFrames;
    }
    return clips;
}

int unitKindBodyClipFrames() { return int(std::size(kRaceBodyClips)) * kClipFrames; }

int raceBodyTextureSets(const std::string& file) {
    if (file.rfind("dwarf", 0) == 0) return 12;
    if (file.rfind("elf", 0) == 0) return 13;
    return 2;
}

std::vector<std::pair<std::string, std::string>> unitKindBodyFiles() {
    std::vector<std::pair<std::string, std::string>> files;
    for (const KindBody& body : kindBodies()) {
        std::string bytes = build(body)->writeToBytes();
        if (bytes.empty()) return {};
        files.emplace_back(body.file, std::move(bytes));
        files.emplace_back(Rkm2Collection::sideFileName(body.file), sideFile(body));
    }
    return files;
}

}  // namespace keld::itemmodels
