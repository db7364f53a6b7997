#pragma once
// One cell of the equipment panes' item grid: a square toggle showing an
// inventory item by its icon in its rarity's colour, with an "E" when a
// hero wears it. The pane gives its list one button without an item as the
// prototype; the list copies it per visible cell and binds each copy to an
// item (held weakly: an item that dies leaves its button empty).
#include <cstdint>

#include "engine/ui/button/ListItem.h"

namespace keld {

class Equipment;

class EquipmentButton : public ListItem {
public:
    // The black cell's side.
    static constexpr float kCellSide = 30.0f;
    // A long press raises the hold event (the list's item-held) instead of a click.
    static constexpr float kHoldSeconds = 0.5f;
    // The "E" of an item the shown hero wears, and of one another hero wears.
    static constexpr int32_t kOwnMarkColor = 0x7FA67C;
    static constexpr int32_t kOtherMarkColor = 0xFFFFFF;

    explicit EquipmentButton(Object* dataObject);

    ListItem* clone(Object* dataObject) const override;
    // The label toggle's layout, then both labels back on the bottom edge.
    void layoutLabels() override;
    // Redraws from the item.
    void onDataChanged() override;

    Equipment* item() const;
};

}  // namespace keld
