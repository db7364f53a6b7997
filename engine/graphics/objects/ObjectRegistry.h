#pragma once
// Small numeric ids for the renderer's GPU objects. Every numbered class
// (buffers, textures, texture sets, framebuffers, renderables, shaders) keeps
// one registry: an array of object pointers and a lowest-free hint. An object
// takes the lowest free id when it is made and gives it back when it dies, so
// ids are reused lowest first; the array starts with 1024 entries and doubles
// when full. Id 0 names the default object the driver makes first.
//
// Registries are made on first use and never destroyed. They change only
// under the graphics lock, which add and remove take themselves, so loader
// threads may create and delete objects while frames run.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/os/Log.h"
#include "engine/graphics/context/GraphicsContext.h"

namespace keld {

// Stops the program with a message naming the class: ids are 16 bits wide and
// 0xFFFF stays unused, so a class holds at most 65,535 live objects.
[[noreturn]] void registryExhausted(const char* className);

template <class T>
class ObjectRegistry {
public:
    static constexpr size_t kInitialSize = 1024;
    static constexpr uint32_t kMaxObjects = 0xFFFF;

    explicit ObjectRegistry(const char* className) : className_(className), entries_(kInitialSize, nullptr) {}
    ObjectRegistry(const ObjectRegistry&) = delete;
    ObjectRegistry& operator=(const ObjectRegistry&) = delete;

    // Enters the object at the lowest free id and returns the id.
    uint16_t add(T* object) {
        GraphicsLockGuard hold;
        const uint32_t id = nextFree_;
        if (id >= kMaxObjects) registryExhausted(className_);
        entries_[id] = object;
        ++live_;
        uint32_t next = id + 1;
        while (next < entries_.size() && entries_[next]) ++next;
        if (next >= entries_.size()) {
            next = static_cast<uint32_t>(entries_.size() > id + 1 ? entries_.size() : id + 1);
            if (entries_.size() < kMaxObjects + 1) entries_.resize(entries_.size() * 2, nullptr);
        }
        nextFree_ = next;
        return static_cast<uint16_t>(id);
    }

    // Clears the object's entry (only when the entry still names it).
    void remove(uint16_t id, const T* object) {
        GraphicsLockGuard hold;
        if (id >= entries_.size() || entries_[id] != object) return;
        entries_[id] = nullptr;
        --live_;
        if (id < nextFree_) nextFree_ = id;
    }

    // The object of an id; null for a free or unknown id.
    T* find(uint32_t id) const { return id < entries_.size() ? entries_[id] : nullptr; }

    size_t size() const { return entries_.size(); }
    uint32_t nextFree() const { return nextFree_; }
    uint32_t liveCount() const { return live_; }

    // Every live object, lowest id first. For teardown and tests.
    std::vector<T*> liveObjects() const {
        GraphicsLockGuard hold;
        std::vector<T*> out;
        for (T* object : entries_) {
            if (object) out.push_back(object);
        }
        return out;
    }

private:
    const char* className_;
    std::vector<T*> entries_;
    uint32_t nextFree_ = 0;
    uint32_t live_ = 0;
};

}  // namespace keld
