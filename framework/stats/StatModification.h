#pragma once
// One change of one named stat of one stat holder: flat or a fraction of the
// current value, from a named source, in an application group, with what
// its last application really changed. A linked modification takes its value
// from a float property of another object and tells its holder when that
// value changes or the object dies. The holder owns and applies it.

#include <cstdint>
#include <string>

#include "engine/core/object/EventDispatcher.h"
#include "engine/core/object/Reference.h"

namespace keld {

class StatModification : public EventDispatcher {
public:
    // Dispatched with the record as data.
    static constexpr int LINKED_OBJECT_DELETED = 0;
    static constexpr int LINKED_VALUE_CHANGED = 1;
    // The group of percent modifications whose order is -1, so that by
    // default percentages act before flat changes.
    static constexpr int32_t defaultPercentOrder = -2;

    StatModification();
    ~StatModification() override;

    // A handle only: drawn from the process-wide counter, which local
    // objects use too, so never sorted, sent, saved or checksummed.
    int32_t id;
    // -1 is the default group.
    int32_t order = -1;
    std::string source;
    std::string statName;
    // The holder's stat table index of the stat as last found; checked
    // against the name before use.
    int32_t statIndex = -1;
    // The flat amount, or for a percent modification the factor minus 1.
    float value = 0.0f;
    // What the last application really changed (after clamping).
    float appliedAmount = 0.0f;
    float scale = 1.0f;
    bool isPercent = false;
    // Reads null once the linked object died or the link was dropped.
    TypedReference<Object> linkedObject;
    std::string linkedProperty;

    // The listeners the holder puts on the linked object.
    void linkedValueChanged(float value);
    void linkedObjectDeleted(int32_t id);

    // Removes every event listener first, so the holder hears nothing more.
    void destroy(bool deferred = false) override;
};

// The delayed call that ends a timed modification. Its event type is fixed,
// so a holder cancelling its own timers by type never takes it: ids come from
// the process-wide counter and would meet those types on one device and not
// on another. The id rides in the event.
class StatModificationExpiry : public Event {
public:
    static constexpr int TYPE = 4110;
    explicit StatModificationExpiry(int32_t id) : Event(TYPE), id(id) {}
    int32_t id;
};

}  // namespace keld
