#include "tools/stand_in_models/StandInEffectProps.h"

#include "engine/resources/model/KeldModel.h"
#include "engine/resources/model/Rkm2Collection.h"
#include "tools/stand_in_models/StandInModels.h"

namespace keld::standin {

std::vector<std::pair<std::string, std::string>> effectPropFiles() {
    std::vector<std::pair<std::string, std::string>> files;
    auto rocks = texturedBox({1, 3});
    const char* shapes[] = {"1", "2", "3"};
    for (size_t i = 0; i < rocks->meshes.size() && i < 3; ++i) rocks->meshes[i]->name = shapes[i];
    rocks->name = "detail_rocks.rkm2";
    auto ice = texturedBox();
    ice->name = "ice.rkm2";
    auto bramble = texturedBox();
    bramble->name = "bramble.rkm2";
    for (auto* model : {rocks.get(), ice.get(), bramble.get()}) {
        std::string bytes = model->writeToBytes();
        if (bytes.empty()) return {};
        files.emplace_back(model->name, std::move(bytes));
        files.emplace_back(Rkm2Collection::sideFileName(model->name), boxSideFile("box.png"));
    }
    return files;
}

}  // namespace keld::standin
