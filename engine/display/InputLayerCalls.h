#pragma once
// What the display list's layer managers ask of the input-action controller,
// which stands above the display list. The input module installs the calls at
// start; until then (and for every entry left null) the managers only keep
// their lists.

#include <string_view>

namespace keld {

struct InputLayerCalls {
    // Moves the entry (layer, owner) to the position on the controller's
    // stack (negative: just below the mouse-mode layer); false when refused.
    bool (*acquire)(int layer, const void* owner, int position) = nullptr;
    // Removes every (layer, owner) entry; false when there was none.
    bool (*release)(int layer, const void* owner) = nullptr;
    // The top entry is (layer, owner).
    bool (*isTop)(int layer, const void* owner) = nullptr;
    // The layer id of the action of that name; false when no action has it.
    bool (*actionLayer)(std::string_view name, int& layer) = nullptr;
};

// Installs the calls (copied); an empty set removes them. Set at start on the
// game thread, before frames run.
void setInputLayerCalls(const InputLayerCalls& calls);
const InputLayerCalls& inputLayerCalls();

}  // namespace keld
