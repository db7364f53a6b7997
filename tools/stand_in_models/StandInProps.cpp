#include "tools/stand_in_models/StandInProps.h"

#include "engine/resources/model/KeldModel.h"
#include "engine/resources/model/Rkm2Collection.h"
#include "tools/stand_in_models/StandInModels.h"

namespace keld::standin {

namespace {

std::string range(const char* name, int start, int end) {
    return "<" + std::string(name) + "><start>" + std::to_string(start) + "</start><end>" + std::to_string(end) +
           "</end></" + name + ">";
}

std::string propSideFile() {
    std::string side = boxSideFile("box.png");
    const std::string close = "</model>";
    side.insert(side.rfind(close), "<animations>" + range("walk", 10, 20) + range("back", 20, 10) + "</animations>");
    return side;
}

}  // namespace

std::vector<std::pair<std::string, std::string>> propFiles() {
    std::vector<std::pair<std::string, std::string>> files;
    auto full = texturedBox({1, 3});
    const char* names[] = {"armour_left", "left_arm", "body"};
    for (size_t i = 0; i < full->meshes.size() && i < 3; ++i) full->meshes[i]->name = names[i];
    auto medium = texturedBox({1, 2});
    medium->meshes[0]->name = "armour_left";
    medium->meshes[1]->name = "body";
    for (auto* model : {full.get(), medium.get()}) model->name = "prop.rkm2";
    std::string fullBytes = full->writeToBytes();
    std::string mediumBytes = medium->writeToBytes();
    if (fullBytes.empty() || mediumBytes.empty()) return {};
    files.emplace_back("prop.rkm2", std::move(fullBytes));
    files.emplace_back(Rkm2Collection::sideFileName("prop.rkm2"), propSideFile());
    files.emplace_back("mq_prop.rkm2", std::move(mediumBytes));
    files.emplace_back(Rkm2Collection::sideFileName("mq_prop.rkm2"), propSideFile());
    return files;
}

}  // namespace keld::standin
