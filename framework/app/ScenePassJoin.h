#pragma once
// Scene layers made after the main pass was chosen join it: all of them
// again, so that the top layer's queues stay last. Nothing happens while the
// scene's layers stay the ones last joined. The framework's application runs
// it after each update.
namespace keld {

class LayerSlot;

class ScenePassJoin {
public:
    void update(const LayerSlot* layer2D, const LayerSlot* layer3D);

private:
    const LayerSlot* joined_[2] = {nullptr, nullptr};
};

}  // namespace keld
