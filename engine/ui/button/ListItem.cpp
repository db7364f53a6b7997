// List rows for data objects.
#include "engine/ui/button/ListItem.h"

#include <utility>

#include "engine/core/object/Object.h"
#include "engine/data/DataFile.h"
#include "engine/ui/component/ComponentBuilder.h"

namespace keld {

ListItem::ListItem(Object* dataObject, std::string scene, std::string object, std::string file)
    : templateScene(std::move(scene)), templateObject(std::move(object)), templateFile(std::move(file)) {
    className_ = "ListItem";
    useDefaultSounds = true;
    if (!templateScene.empty() && !templateObject.empty()) {
        // Whatever the builder does with the current file, it is ours again.
        const ScopedDataFile keepCurrent;
        buildDataFileObject(templateScene, templateObject, templateFile, this);
    }
    setData(dataObject);
}

ListItem::~ListItem() { data.reset(); }

int32_t ListItem::sortValue(std::string_view listProperty) const {
    const Object* shown = data.get();
    return shown ? shown->getIntProperty(listProperty) : -1;
}

void ListItem::setData(Object* dataObject) {
    data.reset(dataObject);
    onDataChanged();
}

ListItem* ListItem::clone(Object* dataObject) const {
    return new ListItem(dataObject, templateScene, templateObject, templateFile);
}

void ListItem::setState(bool value) {
    if (on == value) return;
    LabelToggle::setState(value);
    onDataChanged();
}

}  // namespace keld
