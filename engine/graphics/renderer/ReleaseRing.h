#pragma once
// Deferred release of GPU objects: three lists used in turn. An object
// released during a frame lands in the current list and is freed by the third
// advance after it, when the GPU can no longer use it. Any thread may release;
// the ring's own lock orders releases against the frame's advance.

#include <vector>

#include "engine/core/os/Mutex.h"

namespace keld {

template <class T>
class ReleaseRing {
public:
    ReleaseRing() = default;
    ReleaseRing(const ReleaseRing&) = delete;
    ReleaseRing& operator=(const ReleaseRing&) = delete;
    ~ReleaseRing() {
        for (int i = 0; i < 3; ++i) advance();
    }

    // Null does nothing and leaves the ring alone.
    void release(T* object) {
        if (!object) return;
        ScopedLock hold(lock_);
        lists_[index_].push_back(object);
    }

    // Moves to the next list and frees everything in it. The lists keep their
    // capacity, so steady frames do not allocate.
    void advance() {
        ScopedLock hold(lock_);
        index_ = (index_ + 1) % 3;
        std::vector<T*>& list = lists_[index_];
        // Freeing may release more objects into the ring (into the current
        // list); walk by index so growth is safe.
        for (size_t i = 0; i < list.size(); ++i) delete list[i];
        list.clear();
    }

    // Objects waiting in all three lists.
    size_t pending() const {
        ScopedLock hold(lock_);
        return lists_[0].size() + lists_[1].size() + lists_[2].size();
    }

private:
    mutable Mutex lock_;
    int index_ = 0;
    std::vector<T*> lists_[3];
};

}  // namespace keld
