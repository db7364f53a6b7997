#pragma once
// Event records handed to listeners.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace keld {

class EventDispatcher;
struct InputEvent;

class Event {
public:
    // The type under which listeners for every type are kept.
    static constexpr int ANY_TYPE = -987654321;
    // Dispatched on a dispatcher that is destroyed while someone listens for it.
    static constexpr int DELETED = 7584938;

    explicit Event(int type, void* data = nullptr) : type(type), data(data) {}
    Event(int type, EventDispatcher* target, void* data) : type(type), target(target), data(data) {}
    virtual ~Event();

    int type;
    // The dispatcher that delivers the event when none was set before.
    EventDispatcher* target = nullptr;
    // Whatever the sender attaches; never touched by the dispatcher.
    void* data = nullptr;
    // A listener clears it to stop the listeners after it.
    bool propagate = true;
};

// An event with value maps by text key; a missing key reads as 0 or empty.
class DataEvent : public Event {
public:
    explicit DataEvent(int type, void* data = nullptr) : Event(type, data) {}

    void setInt(std::string_view key, int32_t v) { put(ints, key, v); }
    void setInt64(std::string_view key, int64_t v) { put(int64s, key, v); }
    void setFloat(std::string_view key, float v) { put(floats, key, v); }
    void setDouble(std::string_view key, double v) { put(doubles, key, v); }
    void setString(std::string_view key, std::string v) { put(strings, key, std::move(v)); }
    void setPointer(std::string_view key, void* v) { put(pointers, key, v); }

    int32_t getInt(std::string_view key) const { return get(ints, key); }
    int64_t getInt64(std::string_view key) const { return get(int64s, key); }
    float getFloat(std::string_view key) const { return get(floats, key); }
    double getDouble(std::string_view key) const { return get(doubles, key); }
    std::string getString(std::string_view key) const { return get(strings, key); }
    void* getPointer(std::string_view key) const { return get(pointers, key); }

    template <class V>
    using Map = std::map<std::string, V, std::less<>>;
    Map<int32_t> ints;
    Map<int64_t> int64s;
    Map<float> floats;
    Map<double> doubles;
    Map<std::string> strings;
    Map<void*> pointers;

private:
    template <class V, class W>
    static void put(Map<V>& m, std::string_view key, W&& v) {
        auto it = m.find(key);
        if (it != m.end()) {
            it->second = std::forward<W>(v);
        } else {
            m.emplace(std::string(key), std::forward<W>(v));
        }
    }
    template <class V>
    static V get(const Map<V>& m, std::string_view key) {
        auto it = m.find(key);
        return it == m.end() ? V{} : it->second;
    }
};

// A button's event: tap count, position and the input record that caused it.
class ButtonEvent : public Event {
public:
    explicit ButtonEvent(int type, void* data = nullptr) : Event(type, data) {}

    int32_t tapCount = 0;
    float x = 0.0f;
    float y = 0.0f;
    InputEvent* inputEvent = nullptr;
};

}  // namespace keld
