#include "engine/core/object/Object.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdio>
#include <vector>

#include "engine/core/os/Log.h"
#include "engine/core/os/Mutex.h"

namespace keld {

namespace {

std::atomic<int32_t> nextSerialId{1};

// Objects waiting for the deferred-delete pass, in queue order from `next`;
// never destroyed. A vector emptied only when the pass has taken everything
// keeps its capacity: a steady frame's deferred deletes allocate nothing
// (a deque allocated a block every so many objects).
struct DeferredObjects {
    Mutex lock;
    std::vector<Object*> objects;
    size_t next = 0;
};
DeferredObjects& deferredObjects() {
    static auto* d = new DeferredObjects;
    return *d;
}

const char* const kDeleted = "deleted";

}  // namespace

struct Object::PointerWatch : ReferenceObject {
    void* slot = nullptr;
    void (*clear)(void*) = nullptr;
    Reference target;
    void onDeleted() {
        target.reset();
        if (slot) clear(slot);
    }
};

Object* Property::objectValue() const {
    return type_ == PropertyType::Object && object_.get() ? objectPointer_ : nullptr;
}

Object::Object() : id_(nextSerialId.fetch_add(1, std::memory_order_relaxed)) {}

Object::~Object() {
    released_ = true;
    destroying_ = true;
    if (queuedForDeletion_) {
        // Deleted directly while queued: the pass must not see it again.
        auto& d = deferredObjects();
        ScopedLock g(d.lock);
        for (size_t i = d.next; i < d.objects.size(); ++i) {
            if (d.objects[i] == this) {
                d.objects.erase(d.objects.begin() + std::ptrdiff_t(i));
                break;
            }
        }
        queuedForDeletion_ = false;
    }
    if (registry_) {
        // Watchers of "deleted" hear of the death while the object is still readable.
        if (auto p = lookupShared(kDeleted); p && p->type_ == PropertyType::Int) assign<int32_t>(p, id_, true);
        registry_.reset();
    }
}

std::string Object::getIdString() const {
    return std::to_string(id_);
}

std::string Object::toString() const {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%p", static_cast<const void*>(this));
    return std::string(buf) + ":" + className_;
}

void Object::destroy(bool deferred) {
    if (released_) return;
    released_ = true;
    if (!deferred) {
        delete this;
        return;
    }
    auto& d = deferredObjects();
    ScopedLock g(d.lock);
    queuedForDeletion_ = true;
    d.objects.push_back(this);
}

void releaseLater(Object* object) {
    if (object) object->destroy(true);
}

int deleteDeferredObjects() {
    auto& d = deferredObjects();
    int deleted = 0;
    for (;;) {
        Object* o;
        {
            ScopedLock g(d.lock);
            if (d.next == d.objects.size()) {
                d.objects.clear();
                d.next = 0;
                break;
            }
            o = d.objects[d.next++];
            o->queuedForDeletion_ = false;
        }
        delete o;
        ++deleted;
    }
    return deleted;
}

// --- Registry ----------------------------------------------------------

Object::Registry& Object::registry() {
    if (!registry_) {
        registry_ = std::make_unique<Registry>();
        Property* p = create(kDeleted, PropertyType::Int).get();
        p->value_ = p->initial_ = p->lastNotified_ = int32_t{-1};
    }
    return *registry_;
}

Property* Object::lookup(std::string_view name) const {
    if (!registry_) return nullptr;
    auto it = registry_->properties.find(name);
    return it == registry_->properties.end() ? nullptr : it->second.get();
}

std::shared_ptr<Property> Object::lookupShared(std::string_view name) const {
    if (!registry_) return nullptr;
    auto it = registry_->properties.find(name);
    return it == registry_->properties.end() ? nullptr : it->second;
}

Property* Object::findProperty(std::string_view name) const {
    return lookup(name);
}

const std::shared_ptr<Property>& Object::create(std::string_view name, PropertyType type) {
    return *createOrRefuse(name, type, false);
}

const std::shared_ptr<Property>* Object::createOrRefuse(std::string_view name, PropertyType type,
                                                        bool refuseOtherType) {
    auto& props = registry().properties;
    // Bindings mostly come in name order (a stat table's keys, for every
    // record made): a name past the last goes at the end without a search.
    auto it = props.empty() || NameLess()(props.rbegin()->first, name) ? props.end() : props.lower_bound(name);
    if (it == props.end() || it->first != name) {
        auto p = std::make_shared<Property>();
        p->name_ = std::string(name);
        const std::string_view key = p->name_;
        it = props.emplace_hint(it, key, std::move(p));
    }
    PropertyType& current = it->second->type_;
    if (current == PropertyType::Untyped) {
        current = type;
    } else if (refuseOtherType && current != type) {
        return nullptr;
    }
    return &it->second;
}

template <class V>
void Object::notify(const std::shared_ptr<Property>& p, const V& value) {
    Reference self(this);
    p->listeners_.forEach([&](const GenericFunctor& f) {
        f.call(value);
        return self.get() != nullptr;
    });
    if (self.get()) notifyChange(p);
}

void Object::notifyChange(const std::shared_ptr<Property>& p) {
    if (!registry_ || registry_->changeListeners.empty()) return;
    Reference self(this);
    registry_->changeListeners.forEach([&](const GenericFunctor& f) {
        f.call(p->name_);
        return self.get() != nullptr;
    });
}

template <class V>
bool Object::assign(const std::shared_ptr<Property>& p, const V& value, bool force) {
    if (p->isLocked()) {
        if (!force) return false;
        notify(p, value);
        return true;
    }
    const V& current = p->ref<V>();
    const auto* last = std::get_if<V>(&p->lastNotified_);
    bool differs = !(current == value) || !last || !(*last == value);
    if (!differs && !force) return false;
    // Listeners get a copy: one of them may set the property again.
    V told = value;
    p->write(told);
    p->lastNotified_ = told;
    notify(p, told);
    return true;
}

template <class V>
Property* Object::addTyped(std::string_view name, PropertyType type, const V& value, bool force) {
    auto p = lookupShared(name);
    if (p && p->type_ != PropertyType::Untyped) {
        if (p->type_ != type) return nullptr;
        assign(p, value, force);
        return p.get();
    }
    // Held: a listener may remove the property while it is told.
    const std::shared_ptr<Property> created = create(name, type);
    created->value_ = value;
    created->initial_ = value;
    created->lastNotified_ = value;
    notify(created, value);
    return created.get();
}

template <class V>
Property* Object::bindTyped(std::string_view name, PropertyType type, V* member, const V& initial,
                            PropertyFlags flags) {
    if (!member) return nullptr;
    const std::shared_ptr<Property>* slot = createOrRefuse(name, type, true);
    if (!slot) return nullptr;
    const std::shared_ptr<Property>& p = *slot;
    p->type_ = type;
    p->bound_ = member;
    const bool wasSaved = p->isSaved();
    p->flags_ = flags;
    if (p->isSaved() != wasSaved) trackSaved(p.get(), !wasSaved);
    p->value_ = V{};
    p->initial_ = initial;
    p->lastNotified_ = initial;
    *member = initial;
    if (!hasFlag(flags, PropertyFlags::Notify)) return p.get();
    // Held: a listener may remove the property while it is told.
    const std::shared_ptr<Property> held = p;
    notify(held, initial);
    return held.get();
}

template <class V>
bool Object::setTyped(std::string_view name, PropertyType type, const V& value, bool force) {
    if (!registry_) return false;
    auto it = registry_->properties.find(name);
    if (it == registry_->properties.end() || it->second->type_ != type) return false;
    // A listener may remove the property: hold it while it notifies.
    const std::shared_ptr<Property> p = it->second;
    return assign(p, value, force);
}

Property* Object::addIntProperty(std::string_view n, int32_t v, bool f) { return addTyped(n, PropertyType::Int, v, f); }
Property* Object::addInt64Property(std::string_view n, int64_t v, bool f) {
    return addTyped(n, PropertyType::Int64, v, f);
}
Property* Object::addFloatProperty(std::string_view n, float v, bool f) { return addTyped(n, PropertyType::Float, v, f); }
Property* Object::addDoubleProperty(std::string_view n, double v, bool f) {
    return addTyped(n, PropertyType::Double, v, f);
}
Property* Object::addStringProperty(std::string_view n, const std::string& v, bool f) {
    return addTyped(n, PropertyType::String, v, f);
}
Property* Object::addBigNumberProperty(std::string_view n, const BigNumber& v, bool f) {
    return addTyped(n, PropertyType::BigNumber, v, f);
}

Property* Object::bindIntProperty(std::string_view n, int32_t* m, int32_t i, PropertyFlags f) {
    return bindTyped(n, PropertyType::Int, m, i, f);
}
Property* Object::bindInt64Property(std::string_view n, int64_t* m, int64_t i, PropertyFlags f) {
    return bindTyped(n, PropertyType::Int64, m, i, f);
}
Property* Object::bindFloat(std::string_view n, float* m, float i, PropertyFlags f) {
    return bindTyped(n, PropertyType::Float, m, i, f);
}
Property* Object::bindDoubleProperty(std::string_view n, double* m, double i, PropertyFlags f) {
    return bindTyped(n, PropertyType::Double, m, i, f);
}
Property* Object::bindStringProperty(std::string_view n, std::string* m, const std::string& i, PropertyFlags f) {
    return bindTyped(n, PropertyType::String, m, i, f);
}
Property* Object::bindBigNumberProperty(std::string_view n, BigNumber* m, const BigNumber& i, PropertyFlags f) {
    return bindTyped(n, PropertyType::BigNumber, m, i, f);
}

bool Object::setIntProperty(std::string_view n, int32_t v, bool f) { return setTyped(n, PropertyType::Int, v, f); }
bool Object::setInt64Property(std::string_view n, int64_t v, bool f) { return setTyped(n, PropertyType::Int64, v, f); }
bool Object::setFloatProperty(std::string_view n, float v, bool f) { return setTyped(n, PropertyType::Float, v, f); }
bool Object::setDoubleProperty(std::string_view n, double v, bool f) {
    return setTyped(n, PropertyType::Double, v, f);
}
bool Object::setStringProperty(std::string_view n, const std::string& v, bool f) {
    return setTyped(n, PropertyType::String, v, f);
}
bool Object::setBigNumberProperty(std::string_view n, const BigNumber& v, bool f) {
    return setTyped(n, PropertyType::BigNumber, v, f);
}

int32_t Object::getIntProperty(std::string_view n) const {
    const Property* p = lookup(n);
    return p ? p->intValue() : 0;
}
int64_t Object::getInt64Property(std::string_view n) const {
    const Property* p = lookup(n);
    return p ? p->int64Value() : 0;
}
float Object::getFloatProperty(std::string_view n) const {
    const Property* p = lookup(n);
    return p ? p->floatValue() : 0.0f;
}
double Object::getDoubleProperty(std::string_view n) const {
    const Property* p = lookup(n);
    return p ? p->doubleValue() : 0.0;
}
std::string Object::getStringProperty(std::string_view n) const {
    const Property* p = lookup(n);
    return p ? p->stringValue() : std::string();
}
BigNumber Object::getBigNumberProperty(std::string_view n) const {
    const Property* p = lookup(n);
    return p ? p->bigNumberValue() : BigNumber();
}

void Object::setObjectProperty(std::string_view name, Object* object) {
    auto p = lookupShared(name);
    if (p && p->type_ != PropertyType::Untyped && p->type_ != PropertyType::Object) return;
    if (!p) p = create(name, PropertyType::Object);
    p->type_ = PropertyType::Object;
    if (p->objectValue() == object) return;
    p->objectPointer_ = object;
    p->object_.reset(object);
    Reference self(this);
    p->listeners_.forEach([&](const GenericFunctor& f) {
        f.call();
        return self.get() != nullptr;
    });
    if (self.get()) notifyChange(p);
}

Object* Object::getObjectProperty(std::string_view name) const {
    const Property* p = lookup(name);
    return p ? p->objectValue() : nullptr;
}

void Object::removeProperty(std::string_view name) {
    if (!registry_) return;
    auto it = registry_->properties.find(name);
    if (it == registry_->properties.end()) return;
    if (it->second->isSaved()) trackSaved(it->second.get(), false);
    registry_->properties.erase(it);
    ++propertyRemovals_;
}

void Object::trackSaved(Property* p, bool saved) {
    std::vector<Property*>& list = registry_->saved;
    auto at = std::lower_bound(list.begin(), list.end(), p,
                               [](const Property* a, const Property* b) { return a->name() < b->name(); });
    if (saved) {
        list.insert(at, p);
    } else if (at != list.end() && *at == p) {
        list.erase(at);
    }
}

void Object::clearProperties() {
    if (!registry_) return;
    registry_->saved.clear();
    registry_->properties.clear();
    ++propertyRemovals_;
    if (!destroying_) {
        Property* p = create(kDeleted, PropertyType::Int).get();
        p->value_ = p->initial_ = p->lastNotified_ = int32_t{-1};
    }
}

// Sets one property to its initial value (or again to its current value).
bool Object::resetOne(const std::shared_ptr<Property>& p, bool toInitial) {
    switch (p->type_) {
        case PropertyType::Int:
            return assign<int32_t>(p, toInitial ? std::get<int32_t>(p->initial_) : p->ref<int32_t>(), false);
        case PropertyType::Int64:
            return assign<int64_t>(p, toInitial ? std::get<int64_t>(p->initial_) : p->ref<int64_t>(), false);
        case PropertyType::Float:
            return assign<float>(p, toInitial ? std::get<float>(p->initial_) : p->ref<float>(), false);
        case PropertyType::Double:
            return assign<double>(p, toInitial ? std::get<double>(p->initial_) : p->ref<double>(), false);
        case PropertyType::String:
            return assign<std::string>(p, toInitial ? std::get<std::string>(p->initial_) : p->ref<std::string>(),
                                       false);
        case PropertyType::BigNumber:
            return assign<BigNumber>(p, toInitial ? std::get<BigNumber>(p->initial_) : p->ref<BigNumber>(), false);
        case PropertyType::Untyped:
        case PropertyType::Object:
            return false;
    }
    return false;
}

// Walks a copy of the property list: listeners may add or remove properties.
template <class Map, class Visit>
static void forEachShared(const Map& props, const Reference& self, Visit&& visit) {
    std::vector<std::shared_ptr<Property>> all;
    all.reserve(props.size());
    for (const auto& [n, p] : props) all.push_back(p);
    for (const auto& p : all) {
        if (!self.get()) return;
        visit(p);
    }
}

void Object::resetProperties() {
    if (!registry_) return;
    Reference self(this);
    forEachShared(registry_->properties, self, [&](const std::shared_ptr<Property>& p) {
        if (p->name_ != kDeleted) resetOne(p, true);
    });
}

void Object::refreshProperties(std::string_view name) {
    if (!registry_) return;
    if (!name.empty()) {
        if (auto p = lookupShared(name)) resetOne(p, false);
        return;
    }
    Reference self(this);
    forEachShared(registry_->properties, self, [&](const std::shared_ptr<Property>& p) { resetOne(p, false); });
}

// --- Listeners ---------------------------------------------------------

void Object::addPropertyListener(std::string_view name, const GenericFunctor& functor) {
    registry();
    Property* p = lookup(name);
    if (!p) p = create(name, PropertyType::Untyped).get();
    p->listeners_.add(functor);
}

void Object::removePropertyListener(std::string_view name, const GenericFunctor& functor) {
    if (Property* p = lookup(name)) p->listeners_.remove(functor);
}

void Object::removePropertyListenersOf(const ReferenceObject* target) {
    if (!registry_) return;
    for (auto& [n, p] : registry_->properties) p->listeners_.removeOf(target);
}

void Object::removeNamedEventListenersOf(std::string_view name, const ReferenceObject* target) {
    if (Property* p = lookup(name)) p->listeners_.removeOf(target);
}

bool Object::hasPropertyListener(std::string_view name, const ReferenceObject* target) const {
    const Property* p = lookup(name);
    return p && p->listeners_.hasOf(target);
}

void Object::addChangeListener(const GenericFunctor& functor) {
    registry().changeListeners.add(functor);
}

void Object::removeChangeListener(const GenericFunctor& functor) {
    if (registry_) registry_->changeListeners.remove(functor);
}

bool Object::hasChangeListener(const ReferenceObject* target) const {
    return registry_ && registry_->changeListeners.hasOf(target);
}

void Object::removeListenersOf(const ReferenceObject* target) {
    if (!registry_) return;
    removePropertyListenersOf(target);
    registry_->changeListeners.removeOf(target);
}

// --- Watched pointers ----------------------------------------------------

void Object::watchSlot(void* slot, Object* target, void (*clear)(void*)) {
    auto& watches = registry().watches;
    PointerWatch* watch = nullptr;
    for (auto& w : watches) {
        if (w->slot == slot) watch = w.get();
    }
    if (watch) {
        if (auto* old = watch->target.as<Object>()) {
            old->removePropertyListener(kDeleted, SpecificFunctor(watch, &PointerWatch::onDeleted));
        }
    } else if (target) {
        watches.push_back(std::make_unique<PointerWatch>());
        watch = watches.back().get();
        watch->slot = slot;
        watch->clear = clear;
    }
    if (!watch) return;
    watch->target.reset(target);
    if (target) {
        target->addPropertyListener(kDeleted, SpecificFunctor(watch, &PointerWatch::onDeleted));
    } else {
        for (auto it = watches.begin(); it != watches.end(); ++it) {
            if (it->get() == watch) {
                watches.erase(it);
                break;
            }
        }
    }
}

// --- Children ------------------------------------------------------------

void Object::bindChildObject(std::string_view name, Object* child) {
    auto& children = registry().children;
    for (auto it = children.begin(); it != children.end(); ++it) {
        if (it->name == name) {
            children.erase(it);
            break;
        }
    }
    if (!child || child == this) return;
    children.push_back({std::string(name), child, Reference(child)});
}

}  // namespace keld
