#pragma once
// The engine's base object: serial id, tag, class name, name, named typed
// properties with listeners, deferred deletion and type tests.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "engine/core/math/BigNumber.h"
#include "engine/core/object/Functor.h"
#include "engine/core/object/NameLess.h"
#include "engine/core/object/Reference.h"

namespace keld {

class Object;
// A data-tree node (engine/data), handed to the attribute hooks below; the
// core only passes it on.
class Data;

enum class PropertyType : uint8_t { Untyped, Int, Int64, Float, Double, String, BigNumber, Object };

// How a property behaves; combine with |.
enum class PropertyFlags : uint8_t {
    None = 0,
    // Written by serializeProperties and read back by deserializeProperties.
    Saved = 1,
    // Owned by its member: changes through the property interface only
    // notify (when forced) and never write.
    Locked = 2,
    // Binding tells the listeners the initial value.
    Notify = 4,
};
constexpr PropertyFlags operator|(PropertyFlags a, PropertyFlags b) {
    return static_cast<PropertyFlags>(static_cast<uint8_t>(a) | static_cast<uint8_t>(b));
}
constexpr bool hasFlag(PropertyFlags set, PropertyFlags flag) {
    return (static_cast<uint8_t>(set) & static_cast<uint8_t>(flag)) != 0;
}

// One named property; bound properties live in a member of their object.
class Property {
public:
    const std::string& name() const { return name_; }
    PropertyType type() const { return type_; }
    PropertyFlags flags() const { return flags_; }
    bool isBound() const { return bound_ != nullptr; }
    bool isSaved() const { return hasFlag(flags_, PropertyFlags::Saved); }
    bool isLocked() const { return hasFlag(flags_, PropertyFlags::Locked); }

    // The current value (through the member when bound); 0, empty or null
    // when the property has another type.
    int32_t intValue() const { return read<int32_t>(PropertyType::Int); }
    int64_t int64Value() const { return read<int64_t>(PropertyType::Int64); }
    float floatValue() const { return read<float>(PropertyType::Float); }
    double doubleValue() const { return read<double>(PropertyType::Double); }
    std::string stringValue() const { return read<std::string>(PropertyType::String); }
    BigNumber bigNumberValue() const { return read<BigNumber>(PropertyType::BigNumber); }
    Object* objectValue() const;

private:
    friend class Object;
    using Value = std::variant<std::monostate, int32_t, int64_t, float, double, std::string, BigNumber>;

    template <class V>
    V read(PropertyType t) const {
        if (type_ != t) return V{};
        if (bound_) return *static_cast<const V*>(bound_);
        return std::get<V>(value_);
    }
    template <class V>
    const V& ref() const {
        return bound_ ? *static_cast<const V*>(bound_) : std::get<V>(value_);
    }
    template <class V>
    void write(const V& v) {
        if (bound_) {
            *static_cast<V*>(bound_) = v;
        } else {
            std::get<V>(value_) = v;
        }
    }

    Value value_;
    std::string name_;
    PropertyType type_ = PropertyType::Untyped;
    PropertyFlags flags_ = PropertyFlags::None;
    void* bound_ = nullptr;
    Value initial_;
    Value lastNotified_;
    Reference object_;
    Object* objectPointer_ = nullptr;
    ListenerList listeners_;
};

class Object : public ReferenceObject {
public:
    Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    ~Object() override;

    int32_t getId() const { return id_; }
    // The serial id as decimal text.
    std::string getIdString() const;
    const std::string& getClassName() const { return className_; }
    const std::string& getName() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    int16_t getTag() const { return tag_; }
    virtual void setTag(int16_t tag) { tag_ = tag; }
    // Set once destroy was called or the destructor started.
    bool isReleased() const { return released_; }

    // The address and the class name: "0x55d0c0:Object".
    virtual std::string toString() const;

    virtual bool isEventDispatcher() const { return false; }
    virtual bool isDisplayObject() const { return false; }
    virtual bool isSprite() const { return false; }
    virtual bool isModel() const { return false; }
    virtual bool isEffect() const { return false; }
    virtual bool isTextField() const { return false; }
    virtual bool isUIComponent() const { return false; }
    virtual bool isLayout() const { return false; }
    virtual bool isButton() const { return false; }
    virtual bool isLabelBox() const { return false; }

    // Attribute hooks: configure the object from a data node (a definition or
    // a layout entry). Both do nothing here; display objects, lights and
    // effects override them, and an override runs its base's version first.
    virtual void applyAttributes(const Data& node) {}
    virtual void setProperties(const Data& node) {}

    // Marks the object released, once; deletes it now or, deferred, in the
    // frame's deferred-delete pass (it stays readable until then). A second
    // call does nothing. Only for objects made with new.
    virtual void destroy(bool deferred = false);
    void destroyLater() { destroy(true); }

    // --- Properties -----------------------------------------------------
    // add: creates the property, or sets an existing one of the same type when
    // the value differs or when forced; a property of another type is left
    // alone (null result).
    Property* addIntProperty(std::string_view name, int32_t value, bool force = false);
    Property* addInt64Property(std::string_view name, int64_t value, bool force = false);
    Property* addFloatProperty(std::string_view name, float value, bool force = false);
    Property* addDoubleProperty(std::string_view name, double value, bool force = false);
    Property* addStringProperty(std::string_view name, const std::string& value, bool force = false);
    Property* addBigNumberProperty(std::string_view name, const BigNumber& value, bool force = false);

    // bind: creates the property on the member (or takes over an untyped one
    // or one of the same type), writes the initial value into the member and
    // keeps it as the value resetProperties restores. Null when a property of
    // another type has the name.
    Property* bindIntProperty(std::string_view name, int32_t* member, int32_t initial,
                              PropertyFlags flags = PropertyFlags::None);
    Property* bindInt64Property(std::string_view name, int64_t* member, int64_t initial,
                                PropertyFlags flags = PropertyFlags::None);
    Property* bindFloat(std::string_view name, float* member, float initial, PropertyFlags flags = PropertyFlags::None);
    Property* bindDoubleProperty(std::string_view name, double* member, double initial,
                                 PropertyFlags flags = PropertyFlags::None);
    Property* bindStringProperty(std::string_view name, std::string* member, const std::string& initial,
                                 PropertyFlags flags = PropertyFlags::None);
    Property* bindBigNumberProperty(std::string_view name, BigNumber* member, const BigNumber& initial,
                                    PropertyFlags flags = PropertyFlags::None);

    // set: changes an existing property of that type only. Unforced, an equal
    // value (equal to the stored and to the last notified value) does
    // nothing; a locked property only notifies, and only when forced. True
    // when listeners were told.
    virtual bool setIntProperty(std::string_view name, int32_t value, bool force = false);
    virtual bool setInt64Property(std::string_view name, int64_t value, bool force = false);
    virtual bool setFloatProperty(std::string_view name, float value, bool force = false);
    virtual bool setDoubleProperty(std::string_view name, double value, bool force = false);
    virtual bool setStringProperty(std::string_view name, const std::string& value, bool force = false);
    virtual bool setBigNumberProperty(std::string_view name, const BigNumber& value, bool force = false);
    bool changeFloat(std::string_view name, float value, bool force = false) {
        return setFloatProperty(name, value, force);
    }
    bool changeDouble(std::string_view name, double value, bool force = false) {
        return setDoubleProperty(name, value, force);
    }

    // Values; 0, empty or null when missing or of another type.
    int32_t getIntProperty(std::string_view name) const;
    int64_t getInt64Property(std::string_view name) const;
    float getFloatProperty(std::string_view name) const;
    double getDoubleProperty(std::string_view name) const;
    std::string getStringProperty(std::string_view name) const;
    BigNumber getBigNumberProperty(std::string_view name) const;

    // A weak reference to another object, created when missing; reads null
    // once that object died. Listeners are called without argument.
    void setObjectProperty(std::string_view name, Object* object);
    Object* getObjectProperty(std::string_view name) const;

    Property* findProperty(std::string_view name) const;
    void removeProperty(std::string_view name);
    // Removes every property, then adds "deleted" (-1) again unless the
    // object is being destroyed.
    void clearProperties();
    // Every property back to the value it was created or bound with.
    void resetProperties();
    // Sets the named property, or every property for an empty name, again to
    // its current value without forcing, so listeners hear of direct member writes.
    void refreshProperties(std::string_view name = {});
    // Visits the properties in name order.
    template <class Visit>
    void forEachProperty(Visit&& visit) const {
        if (!registry_) return;
        for (const auto& [n, p] : registry_->properties) visit(*p);
    }
    // Visits the saved properties in name order (a save need not walk the rest).
    template <class Visit>
    void forEachSavedProperty(Visit&& visit) const {
        if (!registry_) return;
        for (Property* p : registry_->saved) visit(*p);
    }

    // Property listeners are called with the new value of the property
    // (adding one to a missing property creates it untyped); change listeners
    // with the name of every property that changes.
    void addPropertyListener(std::string_view name, const GenericFunctor& functor);
    void removePropertyListener(std::string_view name, const GenericFunctor& functor);
    // Every property listener bound to the target; all of them for null.
    void removePropertyListenersOf(const ReferenceObject* target);
    bool hasPropertyListener(std::string_view name, const ReferenceObject* target) const;
    void addChangeListener(const GenericFunctor& functor);
    void removeChangeListener(const GenericFunctor& functor);
    bool hasChangeListener(const ReferenceObject* target) const;
    // True when setting the property would tell anyone (its listeners or the
    // object's change listeners): hot paths write an unobserved bound member
    // directly and skip the look-up.
    bool isObserved(const Property* p) const {
        return p && (!p->listeners_.empty() || (registry_ && !registry_->changeListeners.empty()));
    }
    // Writes a member bound as the property p: through the property (its
    // listeners and change events) only when someone observes it.
    void writeBoundFloat(const Property* p, std::string_view name, float& member, float value, bool force) {
        if (isObserved(p)) {
            Object::setFloatProperty(name, value, force);
        } else {
            member = value;
        }
    }
    void writeBoundInt(const Property* p, std::string_view name, int32_t& member, int32_t value, bool force) {
        if (isObserved(p)) {
            Object::setIntProperty(name, value, force);
        } else {
            member = value;
        }
    }
    // setFloatProperty's own part for a property found earlier that nobody
    // observes (isObserved false): the same write, last told value and result,
    // without the search. A holder caching a Property* checks
    // propertyRemovals() first: it changes whenever a property leaves.
    bool setUnobservedFloat(Property* p, float value, bool force) {
        if (p->type_ != PropertyType::Float) return false;
        if (p->isLocked()) return force;
        const float* last = std::get_if<float>(&p->lastNotified_);
        if (p->ref<float>() == value && last && *last == value && !force) return false;
        p->write(value);
        p->lastNotified_ = value;
        return true;
    }
    uint32_t propertyRemovals() const { return propertyRemovals_; }
    // Property and change listeners bound to the target.
    void removeListenersOf(const ReferenceObject* target);

    // Named events are the notifications of the property of that name
    // ("deleted" among them).
    void addNamedEventListener(std::string_view name, const GenericFunctor& f) { addPropertyListener(name, f); }
    void removeNamedEventListener(std::string_view name, const GenericFunctor& f) { removePropertyListener(name, f); }
    void removeNamedEventListenersOf(std::string_view name, const ReferenceObject* target);

    // The saved properties and the named child objects as one packed string
    // map; the reader sets the saved properties and children the text names.
    virtual std::string serializeProperties() const;
    virtual void deserializeProperties(std::string_view packed);
    // A named child whose own packed properties are written under the name;
    // null removes it.
    void bindChildObject(std::string_view name, Object* child);

    // Stores the target in *slot and nulls *slot when the target dies; a
    // later call for the same slot replaces the watched target.
    template <class T>
    void watchPointer(T** slot, T* target) {
        static_assert(std::is_base_of_v<Object, T>, "only objects can be watched");
        *slot = target;
        watchSlot(slot, target, [](void* s) { *static_cast<T**>(s) = nullptr; });
    }

protected:
    std::string className_ = "Object";
    std::string name_;

private:
    struct PointerWatch;
    struct Registry {
        // Keyed by a view of the property's own name: one string per property.
        std::map<std::string_view, std::shared_ptr<Property>, NameLess> properties;
        // The saved ones among them, in name order; each is held by the map.
        std::vector<Property*> saved;
        ListenerList changeListeners;
        struct Child {
            std::string name;
            Object* object;
            Reference alive;
        };
        std::vector<Child> children;
        std::vector<std::unique_ptr<PointerWatch>> watches;
    };

    Registry& registry();
    // Keeps Registry::saved in step with a property's saved flag.
    void trackSaved(Property* p, bool saved);
    Property* lookup(std::string_view name) const;
    std::shared_ptr<Property> lookupShared(std::string_view name) const;
    // The property of that name, made untyped when missing, with the type
    // when it was untyped; one search. Null when refusing and the property
    // has another type.
    const std::shared_ptr<Property>& create(std::string_view name, PropertyType type);
    const std::shared_ptr<Property>* createOrRefuse(std::string_view name, PropertyType type, bool refuseOtherType);
    template <class V>
    Property* addTyped(std::string_view name, PropertyType type, const V& value, bool force);
    template <class V>
    Property* bindTyped(std::string_view name, PropertyType type, V* member, const V& initial, PropertyFlags flags);
    template <class V>
    bool setTyped(std::string_view name, PropertyType type, const V& value, bool force);
    template <class V>
    bool assign(const std::shared_ptr<Property>& p, const V& value, bool force);
    template <class V>
    void notify(const std::shared_ptr<Property>& p, const V& value);
    void notifyChange(const std::shared_ptr<Property>& p);
    bool resetOne(const std::shared_ptr<Property>& p, bool toInitial);
    bool assignFromText(const std::shared_ptr<Property>& p, std::string_view text);
    void watchSlot(void* slot, Object* target, void (*clear)(void*));

    friend int deleteDeferredObjects();

    std::unique_ptr<Registry> registry_;
    int32_t id_;
    int16_t tag_ = -9999;
    uint32_t propertyRemovals_ = 0;
    bool released_ = false;
    bool destroying_ = false;
    bool queuedForDeletion_ = false;
};

// Queues the object for the deferred-delete pass (destroy with deferred).
void releaseLater(Object* object);
// Deletes every object queued for deferred deletion, including those queued
// while the pass runs. Returns how many were deleted.
int deleteDeferredObjects();

}  // namespace keld
