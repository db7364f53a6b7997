#pragma once
// Per-draw uniform buffers, recycled: three lists, one per frame slot. A draw
// takes the next buffer of the current list (made on first need, with a
// 112-byte block it owns); the end of each frame moves to the next list and
// trims it when it grew well past what the last frame used.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace keld {

class KdUniformBuffer;

class UniformBufferPool {
public:
    static constexpr uint32_t kGrowStep = 64;
    static constexpr uint32_t kTrimAbove = 128;
    static constexpr uint32_t kBlockBytes = 112;

    UniformBufferPool() = default;
    UniformBufferPool(const UniformBufferPool&) = delete;
    UniformBufferPool& operator=(const UniformBufferPool&) = delete;

    // The next buffer of the current list; null without a factory.
    KdUniformBuffer* acquire();
    // Next list; trims it to n + 64 entries (n = the current list's length)
    // when it holds more than 128 and more than n + 64, releasing the rest.
    void advance();
    // Hands every buffer to the deferred release and empties the lists.
    void releaseAll();

    int currentList() const { return current_; }
    uint32_t used() const { return used_; }
    size_t listLength(int list) const { return lists_[list % 3].size(); }
    // For tests: a list of `length` entries (null, made on acquire).
    void setListLength(int list, size_t length) { lists_[list % 3].resize(length, nullptr); }

private:
    std::vector<KdUniformBuffer*> lists_[3];
    int current_ = 0;
    uint32_t used_ = 0;
};

}  // namespace keld
