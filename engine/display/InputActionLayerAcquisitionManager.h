#pragma once
// The input-action layers one owner holds on the input-action controller's
// stack. Every display object and every focus manager embeds one: a window
// acquires its layers when shown, a focus manager those of the menu actions
// it uses, and the manager gives them all back when its owner dies, so a
// destroyed widget never leaves a layer on the stack. The owner the
// controller sees is the manager itself.

#include <cstdint>
#include <string_view>
#include <vector>

namespace keld {

class InputActionLayerAcquisitionManager {
public:
    InputActionLayerAcquisitionManager() = default;
    // Releases every listed layer at the controller.
    ~InputActionLayerAcquisitionManager();
    InputActionLayerAcquisitionManager(const InputActionLayerAcquisitionManager&) = delete;
    InputActionLayerAcquisitionManager& operator=(const InputActionLayerAcquisitionManager&) = delete;

    // Every listed layer acquired again, forced, just below the mouse-mode
    // layer (brings them back on top).
    void reacquireAll();
    // On: acquire(layer, force, -1); off: release(layer).
    void setAcquired(int layer, bool on, bool force);
    // Acquires the layer of the action of that name; nothing when no action
    // has the name.
    void acquireForAction(std::string_view name, bool force);
    // A listed layer (-1 counts as listed) is left alone without force, and
    // with force when it already is this manager's top entry. Otherwise the
    // layer is listed and acquired at the position; it stays listed when the
    // controller refuses it, so reacquireAll tries again.
    void acquire(int layer, bool force, int position);
    // A listed layer leaves the list and is released at the controller; an
    // unlisted one is ignored.
    void release(int layer);
    void releaseAll();

    int count() const { return static_cast<int>(layers_.size()); }
    bool lists(int layer) const;
    // In acquisition order.
    const std::vector<int32_t>& layers() const { return layers_; }

private:
    std::vector<int32_t> layers_;
};

}  // namespace keld
