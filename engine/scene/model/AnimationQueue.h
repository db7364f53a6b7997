// A model's queue of animations to play next. Its slots are kept when
// animations leave, names and all, so a fighter that queues and plays the
// same few animations all battle long does not touch the heap.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace keld {

struct QueuedAnimation {
    std::string name;
    float startFraction = 0.0f;
    float speed = 0.0f;  // 0 keeps the current speed
    uint8_t loop = 0;
};

class AnimationQueue {
public:
    bool empty() const { return count_ == 0; }
    size_t size() const { return count_; }
    const QueuedAnimation& front() const { return slots_.front(); }
    const QueuedAnimation& back() const { return slots_[count_ - 1]; }
    void clear() { count_ = 0; }

    void push_back(const std::string& name, float startFraction, float speed, bool loop) {
        if (count_ == slots_.size()) slots_.emplace_back();
        QueuedAnimation& q = slots_[count_++];
        q.name.assign(name);
        q.startFraction = startFraction;
        q.speed = speed;
        q.loop = loop ? 1 : 0;
    }
    // Moves the front into `out` (its string keeps its room) and drops it.
    void pop_front(QueuedAnimation& out) {
        out.name.assign(slots_.front().name);
        out.startFraction = slots_.front().startFraction;
        out.speed = slots_.front().speed;
        out.loop = slots_.front().loop;
        std::rotate(slots_.begin(), slots_.begin() + 1, slots_.begin() + std::ptrdiff_t(count_));
        --count_;
    }

private:
    std::vector<QueuedAnimation> slots_;
    size_t count_ = 0;
};

}  // namespace keld
