#pragma once
// A selectable row standing for one data object: a label toggle that
// builds its look from a template object of a data file, keeps a weak
// reference to the object it shows, reports an integer property of that
// object as its sort key and copies itself for another object.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/object/Reference.h"
#include "engine/ui/button/LabelToggle.h"

namespace keld {

class Object;

class ListItem : public LabelToggle {
public:
    // With a template scene and object, the row's children are built from
    // that object of the scene (in templateFile, else the current data
    // file, which is current again afterwards); then setData.
    ListItem(Object* dataObject, std::string templateScene, std::string templateObject, std::string templateFile);
    ~ListItem() override;

    // -1 without a data object; otherwise the data object's integer property
    // of the name the list keeps its positions under (0 when it has none).
    virtual int32_t sortValue(std::string_view listProperty) const;
    // Re-targets the weak reference, then onDataChanged.
    virtual void setData(Object* dataObject);
    // For derived rows; nothing here.
    virtual void onDataChanged() {}
    // A new row with the same template for the data object.
    virtual ListItem* clone(Object* dataObject) const;

    // Nothing at all when the state already equals the request; otherwise
    // the label toggle's, then onDataChanged.
    void setState(bool value) override;

    Object* getData() const { return data.get(); }

    std::string templateScene;
    std::string templateObject;
    std::string templateFile;
    TypedReference<Object> data;
};

}  // namespace keld
