#include "engine/data/DataCollection.h"

#include <algorithm>
#include <charconv>

#include "engine/core/object/Functor.h"

namespace keld {

namespace {
const char* const kDeleted = "deleted";
const char* const kSize = "size";
}  // namespace

// One member slot. A slot whose member left during a walk stays linked with
// a null object until the walks end, so iterators standing on it stay valid.
// `alive` guards against a member that died without telling ("deleted"
// listeners dropped by Object::clearProperties): it is never touched again.
struct DataCollection::Node : ReferenceObject {
    DataCollection* owner = nullptr;
    Object* object = nullptr;
    Reference alive;
    int32_t id = 0;
    Node* previous = nullptr;
    Node* next = nullptr;

    bool isMember() const { return object && alive.get(); }
    void onDeleted() {
        if (!isMember() || object->getIntProperty(kDeleted) == -1) return;
        owner->removeNode(this);
    }
};

// A sub-collection's listener on the filtered property of one parent member.
struct DataCollection::Watch : ReferenceObject {
    DataCollection* collection = nullptr;
    Object* object = nullptr;
    Reference alive;
    // Parked while the member is out of the parent but still in the root.
    bool active = true;

    void onValue() {
        if (active && alive.get()) collection->reconsider(object);
    }
};

DataCollection::DataCollection() {
    className_ = "DataCollection";
    bindIntProperty(kSize, &size_, 0, PropertyFlags::Locked);
}

DataCollection::DataCollection(DataCollection* parent, std::string name, int32_t value, int comparison)
    : DataCollection() {
    parent_ = parent;
    filterName_ = std::move(name);
    filterValue_ = value;
    comparison_ = comparison;
}

DataCollection::~DataCollection() {
    filters_.clear();
    for (auto& [id, watch] : watches_) {
        if (watch->alive.get()) watch->object->removeNamedEventListenersOf(filterName_, watch.get());
    }
    watches_.clear();
    Node* n = first_;
    while (n) {
        Node* next = n->next;
        if (n->isMember() && !parent_) n->object->removeNamedEventListenersOf(kDeleted, n);
        delete n;
        n = next;
    }
    for (Node* spare : spareNodes_) delete spare;
    spareNodes_.clear();
    first_ = last_ = nullptr;
    byId_.clear();
}

bool DataCollection::passes(const Object* object) const {
    if (!parent_) return true;
    int32_t v = object->getIntProperty(filterName_);
    switch (comparison_) {
        case Equal:
            return v == filterValue_;
        case NotEqual:
            return v != filterValue_;
        case Less:
            return v < filterValue_;
        case LessOrEqual:
            return v <= filterValue_;
        case Greater:
            return v > filterValue_;
        case GreaterOrEqual:
            return v >= filterValue_;
        default:
            return false;
    }
}

bool DataCollection::add(Object* object, int flags) {
    if (!object || object->isReleased() || object == this) return false;
    if (auto it = byId_.find(object->getId()); it != byId_.end() && it->second) return false;
    if (parent_ && (!parent_->contains(object) || !passes(object))) return false;
    append(object);
    return true;
}

DataCollection::Node* DataCollection::newNode() {
    if (spareNodes_.empty()) {
        if (parent_ && spareNodes_.capacity() < ++nodesMade_) spareNodes_.reserve(std::max<size_t>(16, 2 * nodesMade_));
        return new Node;
    }
    Node* node = spareNodes_.back();
    spareNodes_.pop_back();
    return node;
}

void DataCollection::freeNode(Node* node) {
    // Only a sub-collection's slots are reused: the root's carry a "deleted"
    // listener, and a delivery already under way could still reach one.
    if (parent_) {
        spareNodes_.push_back(node);
    } else {
        delete node;
    }
}

void DataCollection::append(Object* object) {
    Node* node = newNode();
    node->owner = this;
    node->object = object;
    node->alive.reset(object);
    node->id = object->getId();
    node->previous = last_;
    node->next = nullptr;
    if (last_) {
        last_->next = node;
    } else {
        first_ = node;
    }
    last_ = node;
    byId_[node->id] = node;
    // Sub-collections hear of a member's death through their parent.
    if (!parent_) object->addPropertyListener(kDeleted, SpecificFunctor(node, &Node::onDeleted));
    for (auto& [key, filter] : filters_) filter->watchParentMember(object);
    setSize(size_ + 1);
}

bool DataCollection::remove(Object* object) {
    if (!object) return false;
    auto it = byId_.find(object->getId());
    if (it == byId_.end() || !it->second || it->second->object != object) return false;
    removeNode(it->second);
    return true;
}

void DataCollection::memberLeft(Node* node) {
    // Null when the member died without telling.
    Object* object = node->alive.get() ? node->object : nullptr;
    // Only the one property it listens to: a fighter has hundreds.
    if (object && !parent_) object->removeNamedEventListenersOf(kDeleted, node);
    if (parent_) {
        if (auto it = byId_.find(node->id); it != byId_.end()) it->second = nullptr;
    } else {
        byId_.erase(node->id);
    }
    node->object = nullptr;
    node->alive.reset();
    for (auto& [key, filter] : filters_) filter->forgetParentMember(node->id, object);
    if (walks_ > 0) {
        ++leftDuringWalk_;
    } else {
        unlink(node);
        freeNode(node);
    }
}

void DataCollection::removeNode(Node* node) {
    if (!node->object) return;
    memberLeft(node);
    setSize(size_ - 1);
}

void DataCollection::unlink(Node* node) {
    if (node->previous) {
        node->previous->next = node->next;
    } else {
        first_ = node->next;
    }
    if (node->next) {
        node->next->previous = node->previous;
    } else {
        last_ = node->previous;
    }
    node->previous = node->next = nullptr;
}

void DataCollection::clear() {
    if (size_ == 0) return;
    ++walks_;
    for (Node* n = first_; n; n = n->next) {
        if (n->object) memberLeft(n);
    }
    endWalk();
    setSize(0);
}

bool DataCollection::contains(const Object* object) const {
    if (!object) return false;
    auto it = byId_.find(object->getId());
    return it != byId_.end() && it->second && it->second->object == object && it->second->isMember();
}

Object* DataCollection::findById(int32_t id) const {
    auto it = byId_.find(id);
    return it != byId_.end() && it->second && it->second->isMember() ? it->second->object : nullptr;
}

std::vector<Object*> DataCollection::members() const {
    std::vector<Object*> out;
    out.reserve(static_cast<size_t>(size_));
    for (Node* n = first_; n; n = n->next) {
        if (n->isMember()) out.push_back(n->object);
    }
    return out;
}

std::vector<Object*> DataCollection::membersWithInt(std::string_view name, int32_t value) const {
    std::vector<Object*> out;
    for (Node* n = first_; n; n = n->next) {
        if (n->isMember() && n->object->getIntProperty(name) == value) out.push_back(n->object);
    }
    return out;
}

DataCollection* DataCollection::filterByInt(std::string_view name, int32_t value, int comparison) {
    if (name.empty() || comparison < Equal || comparison > GreaterOrEqual) return nullptr;
    // The value is part of the key: filters on one property with different
    // values are different collections.
    // Built in a kept buffer: fighters ask for their views on every team change.
    char digits[16];
    keyScratch_.clear();
    keyScratch_.append(digits, std::to_chars(digits, digits + sizeof digits, comparison).ptr);
    keyScratch_ += "//";
    keyScratch_ += name;
    keyScratch_ += "//";
    keyScratch_.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
    auto it = filters_.find(keyScratch_);
    if (it != filters_.end()) return it->second.get();
    auto* filter = new DataCollection(this, std::string(name), value, comparison);
    filters_.emplace(keyScratch_, std::unique_ptr<DataCollection>(filter));
    for (Object* member : members()) filter->watchParentMember(member);
    return filter;
}

void DataCollection::watchParentMember(Object* object) {
    auto& watch = watches_[object->getId()];
    if (!watch) {
        watch = std::make_unique<Watch>();
        watch->collection = this;
        watch->object = object;
        watch->alive.reset(object);
        object->addPropertyListener(filterName_, SpecificFunctor(watch.get(), &Watch::onValue));
    }
    watch->active = true;
    reconsider(object);
}

bool DataCollection::rootContains(const Object* object) const {
    const DataCollection* root = this;
    while (root->parent_) root = root->parent_;
    return root->contains(object);
}

void DataCollection::forgetParentMember(int32_t id, Object* object) {
    // Out of the parent but still in the root (a filter above changed its
    // mind): keep the watch and the slot entry for its return.
    const bool stays = object && rootContains(object);
    auto w = watches_.find(id);
    if (w != watches_.end()) {
        if (stays) {
            w->second->active = false;
        } else {
            if (object && w->second->alive.get()) object->removeNamedEventListenersOf(filterName_, w->second.get());
            watches_.erase(w);
        }
    }
    auto it = byId_.find(id);
    if (it == byId_.end()) return;
    const bool parked = it->second == nullptr;
    if (!parked) removeNode(it->second);
    if (stays) return;
    byId_.erase(id);
    // Its parked entries further down go with it.
    if (parked) {
        for (auto& [key, filter] : filters_) filter->forgetParentMember(id, object);
    }
}

void DataCollection::reconsider(Object* object) {
    auto it = byId_.find(object->getId());
    bool in = it != byId_.end() && it->second;
    bool pass = passes(object);
    if (pass && !in) {
        append(object);
    } else if (!pass && in) {
        removeNode(it->second);
    }
}

void DataCollection::setSize(int size) {
    size_ = size;
    ++revision_;
    // "size" is locked to the member: a forced set only tells the listeners.
    setIntProperty(kSize, size_, true);
}

void DataCollection::endWalk() {
    if (--walks_ > 0 || leftDuringWalk_ == 0) return;
    Node* n = first_;
    while (n) {
        Node* next = n->next;
        if (!n->object) {
            unlink(n);
            freeNode(n);
        }
        n = next;
    }
    leftDuringWalk_ = 0;
}

// --- Iterator ----------------------------------------------------------

DataCollection::Iterator DataCollection::begin() {
    return Iterator(this, first_);
}

DataCollection::Iterator::Iterator(DataCollection* owner, Node* node) : owner_(owner), node_(node) {
    attach();
    skipLeft();
}

DataCollection::Iterator::Iterator(const Iterator& other) : owner_(other.owner_), node_(other.node_) {
    attach();
}

DataCollection::Iterator& DataCollection::Iterator::operator=(const Iterator& other) {
    if (this == &other) return *this;
    detach();
    owner_ = other.owner_;
    node_ = other.node_;
    attach();
    return *this;
}

DataCollection::Iterator::~Iterator() {
    detach();
}

void DataCollection::Iterator::attach() {
    if (owner_ && node_) {
        ++owner_->walks_;
    } else {
        owner_ = nullptr;
    }
}

void DataCollection::Iterator::detach() {
    if (owner_) owner_->endWalk();
    owner_ = nullptr;
}

void DataCollection::Iterator::skipLeft() {
    while (node_ && !node_->isMember()) {
        // A member that died without telling leaves now.
        if (node_->object) owner_->removeNode(node_);
        node_ = node_->next;
    }
    // At the end the walk is over.
    if (!node_) detach();
}

Object* DataCollection::Iterator::operator*() const {
    return node_ && node_->isMember() ? node_->object : nullptr;
}

DataCollection::Iterator& DataCollection::Iterator::operator++() {
    if (node_) {
        node_ = node_->next;
        skipLeft();
    }
    return *this;
}

// --- Global collection -------------------------------------------------

DataCollection& globalObjectCollection() {
    static auto* collection = new DataCollection;
    return *collection;
}

Object* findObjectById(int32_t id) {
    return globalObjectCollection().findById(id);
}

}  // namespace keld
