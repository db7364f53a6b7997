#pragma once
// The stencil mask table: display objects that clip others through the
// stencil buffer, by their 16-bit mask id. Id 0 is never given; a new mask
// takes the lowest free id, and the table grows 256 entries at a time.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace keld {

class DisplayObject;

class StencilMaskTable {
public:
    static constexpr uint32_t kGrowth = 256;
    // Ids are 16 bits wide.
    static constexpr uint32_t kMaxEntries = 0x10000;

    // The lowest free id from 1, the object stored there; 0 when every id is
    // taken.
    uint16_t assign(DisplayObject* object);
    // Frees the id (nothing for 0 or an id past the end).
    void clear(uint16_t id);
    // The object of an id, or null.
    DisplayObject* find(uint16_t id) const { return id < entries_.size() ? entries_[id] : nullptr; }
    size_t size() const { return entries_.size(); }

private:
    std::vector<DisplayObject*> entries_;
};

// The process-wide table.
StencilMaskTable& stencilMaskTable();

}  // namespace keld
